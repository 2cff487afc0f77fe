#!/usr/bin/env python3
"""End-to-end test of the main window: the real build/kestrelon under Xvfb with
a throwaway HOME, its page driven through WebKitWebDriver and its controller
through the automation pad (`kestrelon-cli app pad ...`). Picks each profile
from the menu, presses and holds buttons and watches the dashboard follow,
pauses the mapping, chooses a terminal shell, installs an adapter with a fake
tool on PATH, and checks that an idle window changes nothing. Saves a
screenshot of each profile at 1200 x 800 and 800 x 500 under build/.

    tests/e2e/ui_main_e2e.py [path/to/kestrelon]
"""

import json
import os
import re
import subprocess
import sys
import tempfile
import time

from harness import KeyWindow, check, failures, skip_setup_wizard
from webdriver_client import ThrowawayDesktop, wait_for

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
APP = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build", "kestrelon"))
CLI = os.path.join(os.path.dirname(APP), "kestrelon-cli")
SHOTS = os.path.join(ROOT, "build")
PROFILES = ["claude", "gemini", "codex", "terminal"]


class App:
    """The running app: its page through WebDriver, its backend and pad
    through the control socket."""

    def __init__(self, desktop):
        self.desktop = desktop
        self.driver = desktop.driver

    def cli(self, *args):
        done = subprocess.run([CLI, "app", *args], env=self.desktop.env, capture_output=True, text=True,
                              timeout=30)
        if done.returncode != 0:
            raise RuntimeError(f"kestrelon-cli app {' '.join(args)}: {done.returncode} {done.stdout} {done.stderr}")
        return json.loads(done.stdout.strip().splitlines()[-1])

    def has_pad(self):
        """Whether this build's CLI drives the app's automation pad."""
        done = subprocess.run([CLI, "app", "pad", "disconnect"], env=self.desktop.env, capture_output=True,
                              text=True, timeout=30)
        return "Unknown verb" not in done.stdout + done.stderr

    def engine(self):
        """The engine state as the backend reports it now."""
        reply = self.driver.execute_async(
            "const done = arguments[0];"
            "window.webkit.messageHandlers.kestrelon.postMessage(JSON.stringify({cmd: 'get_engine_state', args: {}}))"
            ".then(done, (e) => done({ok: false, error: String(e)}));")
        if not reply.get("ok"):
            raise RuntimeError(f"get_engine_state: {reply}")
        return reply["value"]

    def pad(self, **inputs):
        self.cli("pad", "set", *[f"{name}={value}" for name, value in inputs.items()])

    def js(self, script, *args):
        return self.driver.execute(script, *args)

    def attr(self, selector, name):
        return self.js("const e = document.querySelector(arguments[0]); return e && e.getAttribute(arguments[1]);",
                       selector, name)

    def text(self, selector):
        return self.js("const e = document.querySelector(arguments[0]); return e && e.textContent;", selector)

    def click(self, selector):
        try:
            self.driver.click(self.driver.find_css(selector))
        except Exception:
            # Name what covers the element: that is what a failure needs to say.
            cover = self.js("""const e = document.querySelector(arguments[0]);
                if (!e) return 'no element';
                const r = e.getBoundingClientRect();
                const top = document.elementFromPoint(r.x + r.width / 2, r.y + r.height / 2);
                return top ? top.outerHTML.slice(0, 300) : 'nothing';""", selector)
            print(f"clicking {selector} failed; on top of it: {cover}")
            raise

    def wait_attr(self, selector, name, value, timeout=5):
        return wait_for(f"{selector} {name}={value}", lambda: self.attr(selector, name) == value, timeout)

    def pick_profile(self, profile):
        self.click("[data-testid=profile-picker]")
        wait_for("the profile menu", lambda: self.js(
            "return document.querySelector('[role=menu][aria-label=\"Tool profiles\"]') !== null"))
        self.click(f"[role=menuitem][data-profile={profile}]")
        wait_for("the menu to close", lambda: self.js("return document.querySelector('[role=menu]') === null"))

    def open_settings(self):
        self.click("button[aria-label=Settings]")
        wait_for("the Settings dialog", lambda: self.js(
            "const d = document.querySelector('[role=dialog]');"
            "return d && d.getAttribute('aria-labelledby') && "
            "document.getElementById(d.getAttribute('aria-labelledby')).textContent === 'Settings';"))

    def close_settings(self):
        self.click("[role=dialog] button[aria-label=Close]")
        wait_for("the dialog to close", lambda: self.js("return document.querySelector('[role=dialog]') === null"))


def screenshot(app, name):
    """The app's window as the screen shows it (WebDriver's own screenshot
    needs the compositing renderer, which the app turns off)."""
    width, height = app.js("return [window.innerWidth, window.innerHeight]")
    tree = subprocess.run(["xwininfo", "-root", "-tree"], env=app.desktop.env, capture_output=True, text=True).stdout
    # Lines read: 0x1a00003 "Kestrelon": ("dev.kestrelon.app" ...)  1200x800+40+0  +40+0
    match = re.search(rf'"Kestrelon".*?\s{width}x{height}[+-]-?\d+[+-]-?\d+\s+\+(-?\d+)\+(-?\d+)', tree)
    x, y = (int(match.group(1)), int(match.group(2))) if match else (0, 0)
    path = os.path.join(SHOTS, name)
    subprocess.run(["import", "-window", "root", "-crop", f"{width}x{height}+{x}+{y}", "+repage", path],
                   env=app.desktop.env, check=True, timeout=30)
    return path


def resize(app, width, height):
    # At the screen's corner, so that a window as large as the screen is shot whole.
    app.driver.request("POST", app.driver.s("/window/rect"), {"x": 0, "y": 0, "width": width, "height": height})
    wait_for(f"a {width} x {height} page", lambda: app.js(
        "return window.innerWidth === arguments[0] && window.innerHeight === arguments[1]", width, height))


def idle_changes(app, seconds=2.0):
    """DOM mutations and running animations while nothing happens."""
    app.driver.request("POST", app.driver.s("/timeouts"), {"script": int(seconds * 1000) + 5000})
    return app.driver.execute_async("""
const [ms, done] = arguments;
let mutations = 0;
const seen = [];
const observer = new MutationObserver((records) => {
  mutations += records.length;
  for (const r of records.slice(0, 3)) seen.push(r.type + ' ' + (r.attributeName || '') + ' on ' + r.target.nodeName + ' ' + (r.target.className || ''));
});
observer.observe(document.body, {subtree: true, childList: true, attributes: true, characterData: true});
setTimeout(() => {
  observer.disconnect();
  const animations = document.getAnimations().length;
  done(mutations || animations ? {mutations, animations, seen: seen.slice(0, 6)} : {mutations, animations});
}, ms);
""", int(seconds * 1000))


def check_profiles_and_screenshots(app):
    for profile in PROFILES:
        app.pick_profile(profile)
        state = wait_for(f"the engine on {profile}", lambda: (lambda s: s if s["activeProfile"] == profile else None)(
            app.engine()))
        check(f"picking {profile} sets the engine's profile", state["activeProfile"] == profile, state)
        check(f"the sidebar shows {profile}", app.text("[data-testid=sidebar-profile]") == profile)
        time.sleep(0.7)  # the theme's 500 ms transition
        for width, height in ((1200, 800), (800, 500)):
            resize(app, width, height)
            time.sleep(0.3)
            path = screenshot(app, f"ui-{profile}-{width}x{height}.png")
            check(f"screenshot {os.path.basename(path)}", os.path.getsize(path) > 1000)
        resize(app, 1200, 800)


def check_live_dashboard(app):
    app.pick_profile("claude")
    # The engine types into the focused window, here the app itself: south's
    # Return would press whatever button holds the focus (the profile picker).
    app.js("document.activeElement && document.activeElement.blur()")
    app.cli("pad", "connect")
    wait_for("the status bar to name the pad",
             lambda: app.text("[data-testid=status-controller]") == "Kestrelon Automation Pad")
    check("the controller card shows the pad", "Kestrelon Automation Pad" in (app.text("[data-card=controller]") or ""))

    changes = idle_changes(app)
    check("an idle pad changes nothing on screen", changes == {"mutations": 0, "animations": 0}, changes)

    app.pad(south=1)
    try:
        app.wait_attr("#button-south", "data-lit", "true")
        app.wait_attr("[data-label=south]", "data-lit", "true")
        check("south lights its region and its label", True)
    except RuntimeError as error:
        check("south lights its region and its label", False, error)
    app.pad(south=0)
    app.wait_attr("[data-label=south]", "data-lit", "false")

    app.pad(left_trigger=1)
    try:
        wait_for("the command layer", lambda: "Page up" in (app.text("[data-label=L1]") or ""))
        check("holding L2 shows the command layer's labels",
              "Page down" in app.text("[data-label=R1]") and "L2 command layer" in app.text("[data-chip=layer]"),
              app.text("[data-chip=layer]"))
    except RuntimeError as error:
        check("holding L2 shows the command layer's labels", False, error)
    app.pad(left_trigger=0)
    wait_for("the base layer", lambda: "Previous" in (app.text("[data-label=L1]") or ""))

    # The page samples the bar at each frame for 2 s, so the check does not
    # depend on how fast WebDriver round trips are on a busy machine.
    app.js("""window.__holdSeen = []; window.__holdDrawn = [];
              const until = performance.now() + 2000;
              const sample = () => {
                const bar = document.querySelector('[data-testid=interrupt-hold]');
                const match = /(\\d+)%/.exec(bar ? bar.textContent : '');
                if (match) {
                  window.__holdSeen.push(Number(match[1]));
                  const fill = bar.querySelector('[data-testid=interrupt-hold-fill]');
                  const track = fill && fill.parentElement.getBoundingClientRect();
                  if (fill) window.__holdDrawn.push([Number(match[1]),
                    Math.round(fill.getBoundingClientRect().width / track.width * 100)]);
                }
                if (performance.now() < until) requestAnimationFrame(sample);
              };
              requestAnimationFrame(sample);""")
    app.pad(west=1)
    time.sleep(1.0)
    app.pad(west=0)
    time.sleep(1.2)
    seen = app.js("return window.__holdSeen") or []
    check("holding west fills the hold bar", len(set(seen)) >= 2 and max(seen) > seen[0], seen[:40])
    drawn = app.js("return window.__holdDrawn") or []
    apart = [pair for pair in drawn if abs(pair[0] - pair[1]) > 3]
    check("the hold bar draws the percentage it reads", drawn and not apart, apart[:10] or drawn[:10])


def check_pause_sends_nothing(app):
    """Mapping paused: a press reaches no window; resumed: it does."""
    app.pick_profile("claude")
    with KeyWindow(app.desktop.env) as window:
        app.click("[data-testid=mapping-switch]")
        wait_for("the engine paused", lambda: app.engine()["enabled"] is False)
        check("the switch reads paused", app.text("[data-testid=mapping-switch]") == "Mapping paused")
        app.pad(south=1)
        time.sleep(0.2)
        app.pad(south=0)
        time.sleep(0.5)
        app.click("[data-testid=mapping-switch]")
        wait_for("the engine on", lambda: app.engine()["enabled"] is True)
        app.pad(east=1)  # "Correct": Backspace
        time.sleep(0.2)
        app.pad(east=0)
        keys = window.wait_for_keys(["BackSpace"])
    check("a paused engine sends nothing and a resumed one sends the press", keys == ["BackSpace"], keys)


def focus_app_window(app):
    """Gives the X focus to the app's own window, as a click on it would."""
    tree = subprocess.run(["xwininfo", "-root", "-tree"], env=app.desktop.env, capture_output=True, text=True).stdout
    # The toplevel reads: 0x200002 "Kestrelon": ("dev.kestrelon.app" "Kestrelon")  1200x800+360+140 ...
    match = re.search(r'(0x[0-9a-f]+) "Kestrelon": \("dev.kestrelon.app" "Kestrelon"\)', tree)
    if not match:
        raise RuntimeError("the app's window is not on the screen")
    subprocess.run(["xdotool", "windowfocus", "--sync", match.group(1)],
                   env=app.desktop.env, check=True, timeout=30, capture_output=True)


def check_own_window_previews(app):
    """With the app's own window focused the pad drives nothing: not the
    page's focused button, not another window. Presses still light. An X
    window focused afterwards gets the keys again."""
    app.pick_profile("claude")
    with KeyWindow(app.desktop.env) as window:
        check("no preview chip while another window has the focus",
              app.js("return document.querySelector('[data-chip=preview]') === null"))
        focus_app_window(app)
        try:
            wait_for("the preview chip", lambda: app.text("[data-chip=preview]") == "Preview: keys go to other windows")
            check("the header says keys go to other windows", True)
        except RuntimeError as error:
            check("the header says keys go to other windows", False, error)
        # Tab through the page onto the mapping switch, then activate it:
        # the presses that paused the mapping when the pad drove the window.
        app.js("document.querySelector('[data-testid=mapping-switch]').focus()")
        app.pad(south=1)
        lit = wait_for("south lit in preview", lambda: app.attr("[data-label=south]", "data-lit") == "true")
        check("a press lights its label in preview", lit)
        app.pad(south=0)
        for button in ("north", "south", "start", "select"):
            app.pad(**{button: 1})
            time.sleep(0.1)
            app.pad(**{button: 0})
            time.sleep(0.1)
        time.sleep(0.5)
        check("the mapping is still on", app.engine()["enabled"] is True)
        check("no dialog opened", app.js("return document.querySelector('[role=dialog]') === null"))
        check("the app's own window received no key", window.downs() == [], window.downs())
        window.focus()
        wait_for("the preview chip to go", lambda: app.js("return document.querySelector('[data-chip=preview]') === null"))
        app.pad(east=1)  # "Correct": Backspace
        time.sleep(0.2)
        app.pad(east=0)
        keys = window.wait_for_keys(["BackSpace"])
    check("a window focused afterwards gets the keys again", keys == ["BackSpace"], keys)


def check_terminal_shell(app):
    app.pick_profile("terminal")
    check("without a shell, Commands is unavailable",
          app.attr("[data-label=start]", "data-available") == "false", app.attr("[data-label=start]", "title"))
    app.open_settings()
    app.click("[data-testid=terminal-variant]")
    wait_for("the shell choices", lambda: app.js("return document.querySelector('[role=option][data-variant=zsh]') !== null"))
    app.click("[role=option][data-variant=zsh]")
    wait_for("the engine's variant", lambda: app.engine()["terminalVariant"] == "zsh")
    check("the selector shows Zsh", app.text("[data-testid=terminal-variant]") == "Zsh",
          app.text("[data-testid=terminal-variant]"))
    app.close_settings()
    try:
        app.wait_attr("[data-label=start]", "data-available", "true")
        check("with zsh chosen, the terminal labels change", "Search history" in app.text("[data-label=start]"))
    except RuntimeError as error:
        check("with zsh chosen, the terminal labels change", False, error)


def check_adapter_install(app, home):
    app.open_settings()
    card = "[data-adapter=claude]"
    wait_for("the claude card", lambda: app.attr(card, "data-mode") is not None)
    check("the claude card starts native", app.attr(card, "data-mode") == "native")
    clicked = app.js("""
const button = [...document.querySelectorAll(arguments[0] + ' button')]
  .find((b) => b.textContent.includes('Install optimized bindings'));
if (button) button.click();
return !!button;""", card)
    check("the card offers the install", clicked)
    app.wait_attr(card, "data-mode", "optimized", timeout=20)
    path = os.path.join(home, ".claude", "keybindings.json")
    check("the install wrote the tool's key bindings", os.path.exists(path))
    check("the card offers removal now", "Remove Kestrelon bindings" in (app.text(card) or ""))
    check("no error is shown", app.js("return document.querySelector('[data-testid=adapter-error]') === null"))
    app.close_settings()
    app.pick_profile("claude")
    check("the header shows the optimized adapter", app.text("[data-chip=adapter]") == "Optimized adapter",
          app.text("[data-chip=adapter]"))

    # The user edits the tool's file by hand: reopening Settings reads the
    # statuses again, and the header and the engine follow.
    with open(path, "w") as f:
        f.write("{}\n")
    app.open_settings()
    try:
        wait_for("the card to read the edited file", lambda: app.attr(card, "data-mode") == "native")
        check("reopening Settings shows the hand-edited file's mode", True)
    except RuntimeError as error:
        check("reopening Settings shows the hand-edited file's mode", False, error)
    app.close_settings()
    check("the header no longer claims the optimized adapter", app.text("[data-chip=adapter]") == "Native keys",
          app.text("[data-chip=adapter]"))
    check("the engine runs native", app.engine()["activeAdapterMode"] == "native", app.engine())


def fake_claude(bin_dir):
    """A `claude` that answers --version like Claude Code does."""
    script = os.path.join(bin_dir, "claude")
    with open(script, "w") as f:
        f.write("#!/bin/sh\necho '2.1.347 (Claude Code)'\n")
    os.chmod(script, 0o755)
    return bin_dir


def main():
    for binary in (APP, CLI):
        if not os.access(binary, os.X_OK):
            print(f"missing {binary}: build it first", file=sys.stderr)
            return 1
    try:
        with tempfile.TemporaryDirectory(prefix="kestrelon-fake-tools-") as tools, \
                ThrowawayDesktop({"PATH": fake_claude(tools) + os.pathsep + os.environ["PATH"]}) as desktop:
            try:
                desktop.driver.start(APP)
                app = App(desktop)
                wait_for("the page", lambda: app.js("return document.querySelector('[data-testid=status-bar]') !== null"))
                # The setup wizard opens 1.5 s after a start without a controller.
                wait_for("the setup wizard, opened and still", lambda: app.js(
                    "return document.querySelector('[data-testid=setup-wizard]') !== null"
                    " && document.getAnimations().length === 0"))
                changes = idle_changes(app)
                check("an idle window without a controller changes nothing", changes == {"mutations": 0, "animations": 0},
                      changes)
                skip_setup_wizard(app.driver)
                check_profiles_and_screenshots(app)
                check_adapter_install(app, desktop.env["HOME"])
                check_terminal_shell(app)
                if app.has_pad():
                    check_live_dashboard(app)
                    check_pause_sends_nothing(app)
                    check_own_window_previews(app)
                else:
                    print("SKIP the live dashboard and the mapping pause: this kestrelon-cli has no automation pad")
            except Exception:
                print(desktop.driver_output()[-3000:])
                raise
    except Exception as error:  # reported as a failed check
        failures.append(f"error: {error}")
        print(f"FAIL {error}")
    if failures:
        print(f"{len(failures)} check(s) failed")
        return 1
    print("all main-window checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
