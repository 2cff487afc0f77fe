#!/usr/bin/env python3
"""End-to-end test of the main window: the real build/kestrelon under Xvfb with
a throwaway HOME, its page driven through WebKitWebDriver and its controller
through the automation pad (`kestrelon-cli app pad ...`). Picks each profile
from the menu, presses and holds buttons and watches the dashboard follow,
pauses the mapping, chooses a terminal shell, installs an adapter with a fake
tool on PATH, and checks that an idle window changes nothing. Saves a
screenshot of each profile at 1200 x 800 and 800 x 500 under build/.

    tests/e2e/ui_main_e2e.py
"""

import glob
import json
import os
import sys
import tempfile
import time

from harness import (KestrelonApp, KeyWindow, check, focus_app_window, idle_changes, resize, run_checks, screenshot,
                     skip_setup_wizard, wait_for, wait_settled)

PROFILES = ["claude", "gemini", "codex", "terminal"]


def check_profiles_and_screenshots(app):
    for profile in PROFILES:
        app.pick_profile(profile)
        state = wait_for(f"the engine on {profile}", lambda: (lambda s: s if s["activeProfile"] == profile else None)(
            app.engine()))
        check(f"picking {profile} sets the engine's profile", state["activeProfile"] == profile, state)
        check(f"the sidebar shows {profile}", app.text("[data-testid=sidebar-profile]") == profile)
        wait_settled(app)  # the theme's 500 ms transition
        for width, height in ((1200, 800), (800, 500)):
            resize(app, width, height)
            wait_settled(app)
            path = screenshot(app, f"ui-{profile}-{width}x{height}.png")
            check(f"screenshot {os.path.basename(path)}", os.path.getsize(path) > 1000)
        resize(app, 1200, 800)


def check_live_dashboard(app):
    app.pick_profile("claude")
    # The engine types into the focused window, here the app itself: south's
    # Return would press whatever button holds the focus (the profile picker).
    app.js("document.activeElement && document.activeElement.blur()")
    app.pad_connect()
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
                else window.__holdDone = true;
              };
              requestAnimationFrame(sample);""")
    app.pad(west=1)
    time.sleep(1.0)  # a one-second hold
    app.pad(west=0)
    wait_for("the end of the sampling", lambda: app.js("return window.__holdDone === true"))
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
        # Keys arrive in order: had the paused press sent Return, it would
        # come before the BackSpace below.
        app.pad_press("south", hold=0.2)
        app.click("[data-testid=mapping-switch]")
        wait_for("the engine on", lambda: app.engine()["enabled"] is True)
        app.pad_press("east", hold=0.2)  # "Correct": Backspace
        keys = window.wait_for_keys(["BackSpace"])
    check("a paused engine sends nothing and a resumed one sends the press", keys == ["BackSpace"], keys)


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
        # Each press is seen by the engine (its label lights and goes dark)
        # before the next one.
        for button in ("north", "south", "start", "select"):
            app.pad(**{button: 1})
            app.wait_attr(f"[data-label={button}]", "data-lit", "true")
            app.pad(**{button: 0})
            app.wait_attr(f"[data-label={button}]", "data-lit", "false")
        check("the mapping is still on", app.engine()["enabled"] is True)
        check("no dialog opened", app.js("return document.querySelector('[role=dialog]') === null"))
        check("the app's own window received no key", window.downs() == [], window.downs())
        window.focus()
        wait_for("the preview chip to go", lambda: app.js("return document.querySelector('[data-chip=preview]') === null"))
        app.pad_press("east", hold=0.2)  # "Correct": Backspace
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


def settings_file_path(app):
    """The settings file the app wrote under the throwaway desktop, or None."""
    for root in {app.env.get("XDG_DATA_HOME"), app.env["HOME"]} - {None}:
        for path in glob.glob(os.path.join(root, "**", "kestrelon-settings.json"), recursive=True):
            return path
    return None


def settings_file_value(app, key):
    """`key` in the settings file the app wrote under the throwaway desktop."""
    path = settings_file_path(app)
    if path is None:
        return None
    with open(path) as f:
        return json.load(f).get(key)


def check_input_tuning(app):
    """The Trigger Threshold slider reaches the file and the engine's layer trigger."""
    app.open_settings()
    thumb = "[role=slider][aria-label='Trigger Threshold']"
    check("the Trigger Threshold starts at 0.5", app.attr(thumb, "aria-valuenow") == "0.5",
          app.attr(thumb, "aria-valuenow"))
    for _ in range(6):
        app.js("document.querySelector(arguments[0]).dispatchEvent("
               "new KeyboardEvent('keydown', {key: 'ArrowRight', bubbles: true}))", thumb)
    try:
        wait_for("the stored threshold", lambda: settings_file_value(app, "triggerThreshold") == 0.8)
        check("the slider's 0.8 reaches the settings file", True)
    except RuntimeError as error:
        check("the slider's 0.8 reaches the settings file", False, error)
    app.close_settings()
    app.pad(left_trigger=0.7)
    time.sleep(0.5)
    check("at 0.8, L2 at 0.7 no longer shifts the layer", "Previous" in (app.text("[data-label=L1]") or ""),
          app.text("[data-label=L1]"))
    app.pad(left_trigger=1)
    try:
        wait_for("the command layer", lambda: "Page up" in (app.text("[data-label=L1]") or ""))
        check("at 0.8, L2 pulled fully shifts the layer", True)
    except RuntimeError as error:
        check("at 0.8, L2 pulled fully shifts the layer", False, error)
    app.pad(left_trigger=0)
    app.open_settings()
    check("reopened Settings shows the stored 80%", app.attr(thumb, "aria-valuenow") == "0.8",
          app.attr(thumb, "aria-valuenow"))
    app.close_settings()


def check_input_tuning_refused(app):
    """A save that fails puts the slider back and says why under the sliders;
    the next change that is saved takes the line away. The save is made to
    fail by a folder where the settings file's lock belongs: permission bits
    would not stop a test run as root."""
    settings = settings_file_path(app)
    lock = os.path.join(os.path.dirname(settings), "." + os.path.basename(settings) + ".lock")
    thumb = "[role=slider][aria-label='Trigger Threshold']"
    error_line = "[data-testid=tuning-error]"
    step_left = ("document.querySelector(arguments[0]).dispatchEvent("
                 "new KeyboardEvent('keydown', {key: 'ArrowLeft', bubbles: true}))")
    app.open_settings()
    check("no refusal is shown before one happens", app.text(error_line) is None, app.text(error_line))
    if os.path.exists(lock):
        os.remove(lock)
    os.mkdir(lock)
    try:
        app.js(step_left, thumb)
        said = wait_for("the refusal under the sliders", lambda: app.text(error_line))
        check("the refusal names the failed save",
              said.startswith("Not changed: Could not save the input settings:") and lock in said, said)
        check("the refusal is announced", app.attr(error_line, "role") == "alert", app.attr(error_line, "role"))
        check("the slider is back at the engine's 0.8", app.attr(thumb, "aria-valuenow") == "0.8",
              app.attr(thumb, "aria-valuenow"))
        check("the settings file keeps 0.8", settings_file_value(app, "triggerThreshold") == 0.8,
              settings_file_value(app, "triggerThreshold"))
        size = app.js("return [window.innerWidth, window.innerHeight]")
        for width, height in ((800, 500), (1920, 1080)):
            resize(app, width, height)
            app.js("document.querySelector(arguments[0]).scrollIntoView({block: 'nearest'})", error_line)
            wait_settled(app)
            screenshot(app, f"ui-main-tuning-refused-{width}x{height}.png")
        resize(app, *size)
    finally:
        os.rmdir(lock)
    app.js(step_left, thumb)
    try:
        wait_for("the stored 0.75", lambda: settings_file_value(app, "triggerThreshold") == 0.75)
        wait_for("the refusal line to go", lambda: app.text(error_line) is None)
        check("the next saved change takes the refusal away", True)
    except RuntimeError as error:
        check("the next saved change takes the refusal away", False, f"{error}: {app.text(error_line)}")
    app.close_settings()


def fake_claude(bin_dir):
    """A `claude` that answers --version like Claude Code does."""
    script = os.path.join(bin_dir, "claude")
    with open(script, "w") as f:
        f.write("#!/bin/sh\necho '2.1.347 (Claude Code)'\n")
    os.chmod(script, 0o755)
    return bin_dir


def checks():
    with tempfile.TemporaryDirectory(prefix="kestrelon-fake-tools-") as tools, \
            KestrelonApp(webdriver=True, extra_env={"PATH": fake_claude(tools) + os.pathsep + os.environ["PATH"]}) as app:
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
        check_adapter_install(app, app.env["HOME"])
        check_terminal_shell(app)
        check_live_dashboard(app)
        check_pause_sends_nothing(app)
        check_own_window_previews(app)
        check_input_tuning(app)
        check_input_tuning_refused(app)


if __name__ == "__main__":
    sys.exit(run_checks(checks, "all main-window checks passed"))
