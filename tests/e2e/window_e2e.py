#!/usr/bin/env python3
"""End-to-end test of the window as a user meets it, in the real
build/kestrelon under Xvfb through WebKitWebDriver:

- axe-core (pinned in ui/package-lock.json) finds no violation in the setup
  wizard, the main view, the Settings dialog and the help dialog;
- the keyboard: the wizard and the help dialog keep Tab inside, the wizard
  closes on Escape; the Settings and help dialogs and the profile menu give
  the focus back to what opened them;
- the layout: at 800 x 500, 1200 x 800 and 1920 x 1080, for every profile in
  both layers, no two label boxes intersect and nothing clickable is covered,
  and the drawing grows with the window;
- a link the desktop cannot open ("Not loading? Open help in a new tab",
  the webview's own new-window request) shows its address with a Copy button;
- screenshots of each view at 800 x 500 and 1920 x 1080 land in build/.

    tests/e2e/window_e2e.py
"""

import itertools
import json
import os
import subprocess
import sys

from harness import (ROOT, KestrelonApp, check, focus_app_window, resize, run_checks, screenshot,
                     skip_setup_wizard, wait_for, wait_settled)

AXE = os.path.join(ROOT, "ui", "node_modules", "axe-core", "axe.min.js")
PROFILES = ["claude", "gemini", "codex", "terminal"]
SIZES = [(800, 500), (1200, 800), (1920, 1080)]

AXE_RUN = """
const done = arguments[0];
axe.run(document, {resultTypes: ['violations']}).then(
  (result) => done(result.violations.map((v) => ({
    id: v.id, impact: v.impact, help: v.help,
    nodes: v.nodes.slice(0, 4).map((n) => n.target.join(' ') + ' :: ' + n.failureSummary.replace(/\\s+/g, ' '))}))),
  (error) => done([{id: 'axe-error', help: String(error), nodes: []}]));
"""

# Boxes of the visible labels, and which pairs intersect.
LABEL_OVERLAPS = """
const boxes = [...document.querySelectorAll('[data-label]')].map((e) => {
  const r = e.getBoundingClientRect();
  return {id: e.dataset.label, l: r.left, t: r.top, r: r.right, b: r.bottom};
});
const hits = [];
for (let i = 0; i < boxes.length; i++)
  for (let j = i + 1; j < boxes.length; j++) {
    const a = boxes[i], b = boxes[j];
    const w = Math.min(a.r, b.r) - Math.max(a.l, b.l), h = Math.min(a.b, b.b) - Math.max(a.t, b.t);
    if (w > 0.5 && h > 0.5) hits.push(`${a.id}/${b.id} ${w.toFixed(1)}x${h.toFixed(1)}`);
  }
return {count: boxes.length, hits};
"""

# Clickable elements whose visible centre belongs to something else.
COVERED = """
const clickable = document.querySelectorAll('button, a[href], input, select, [role=button], [role=switch], [role=radio], [role=combobox], [role=slider]');
const covered = [];
for (const e of clickable) {
  const r = e.getBoundingClientRect();
  if (r.width === 0 || r.height === 0) continue;
  const style = getComputedStyle(e);
  if (style.visibility === 'hidden' || style.pointerEvents === 'none') continue;
  // Only what lies inside the viewport and inside its scrolling parent is reachable as drawn.
  let x = r.left + r.width / 2, y = r.top + r.height / 2;
  let clip = e.parentElement, hidden = false;
  while (clip && clip !== document.body) {
    const cs = getComputedStyle(clip);
    if (/(auto|scroll|hidden)/.test(cs.overflow + cs.overflowY + cs.overflowX)) {
      const c = clip.getBoundingClientRect();
      if (x < c.left || x > c.right || y < c.top || y > c.bottom) { hidden = true; break; }
    }
    clip = clip.parentElement;
  }
  if (hidden || x < 0 || y < 0 || x > innerWidth || y > innerHeight) continue;
  const top = document.elementFromPoint(x, y);
  if (!top || e.contains(top) || top.contains(e)) continue;
  // An open modal covers the page behind it on purpose.
  const modal = document.querySelector('[aria-modal=true]');
  if (modal && !modal.contains(e)) continue;
  covered.push((e.getAttribute('aria-label') || e.textContent.trim().slice(0, 30) || e.tagName) +
               ' under ' + (top.getAttribute('aria-label') || top.className.toString().slice(0, 40) || top.tagName));
}
return covered;
"""


def run_axe(app, view):
    app.driver.request("POST", app.driver.s("/timeouts"), {"script": 120000})
    if not app.js("return typeof window.axe === 'object'"):
        with open(AXE) as f:
            app.js(f.read() + "\nreturn true;")
    violations = app.driver.execute_async(AXE_RUN)
    check(f"axe finds no violation in {view}", violations == [], json.dumps(violations, indent=1))
    return violations


def press_keys(app, *keys):
    """Real key presses into the focused X window (the app's)."""
    subprocess.run(["xdotool", "key", "--delay", "60", *keys], env=app.desktop.env, check=True, timeout=30)


def focused(app):
    return app.js("""const e = document.activeElement;
        return e ? (e.getAttribute('aria-label') || e.getAttribute('data-testid') || e.textContent.trim().slice(0, 40)) : null;""")


def inside(app, selector):
    return app.js("const d = document.querySelector(arguments[0]); return !!d && d.contains(document.activeElement);",
                  selector)


def shoot_small_and_large(app, view):
    """Screenshots of the view at the smallest size and a large one, then
    back to 1200 x 800."""
    for width, height in ((800, 500), (1920, 1080)):
        resize(app, width, height)
        wait_settled(app)
        screenshot(app, f"window-{view}-{width}x{height}.png")
    resize(app, 1200, 800)


def check_wizard(app):
    wait_for("the setup wizard", lambda: app.js("return document.querySelector('[data-testid=setup-wizard]') !== null"),
             timeout=15)
    wait_settled(app)
    for width, height in ((800, 500), (1920, 1080)):
        resize(app, width, height)
        wait_settled(app)
        screenshot(app, f"window-wizard-{width}x{height}.png")
        covered = app.js(COVERED)
        check(f"nothing clickable is covered in the wizard at {width}x{height}", covered == [], covered)
    resize(app, 1200, 800)
    run_axe(app, "the setup wizard")
    app.js("""[...document.querySelectorAll('[data-testid=setup-wizard] button')]
              .find((b) => b.textContent.trim() === 'Check connection').click();""")
    said = []
    wait_for("the check's outcome", lambda: said.append(app.text("[data-testid=connection-check]")) or
             said[-1] == "Still no controller found", timeout=10)
    check("Check connection says Checking…, then that no controller was found",
          "Checking…" in said and said[-1] == "Still no controller found", said)
    focus_app_window(app)
    app.js("document.querySelector('[data-testid=setup-wizard] button').focus()")
    escaped = []
    for _ in range(12):
        press_keys(app, "Tab")
        if not inside(app, "[data-testid=setup-wizard]"):
            escaped.append(focused(app))
    check("Tab stays inside the wizard", escaped == [], escaped)
    press_keys(app, "Escape")
    try:
        wait_for("Escape to close the wizard",
                 lambda: app.js("return document.querySelector('[data-testid=setup-wizard]') === null"), timeout=5)
        check("Escape closes the wizard", True)
    except RuntimeError as error:
        check("Escape closes the wizard", False, error)
        skip_setup_wizard(app)


def check_console_errors_reach_the_log(app):
    app.js("console.error('window test marker:', {code: 7}, 'line one\\nline two')")
    want = '🌐 Page console: window test marker: {"code":7} line one line two'
    try:
        wait_for("the page's console error in the app's log", lambda: want in app.desktop.driver_output(), timeout=5)
        check("a console error of the page is one line of the app's log", True)
    except RuntimeError:
        check("a console error of the page is one line of the app's log", False, app.desktop.driver_output()[-600:])


def check_main_view(app):
    check_console_errors_reach_the_log(app)
    run_axe(app, "the main view")
    check("the page has one h1", app.js("return document.querySelectorAll('h1').length") == 1)
    mode = app.text("[data-testid=sidebar-input-mode]")
    check("Input mode names the path keys take", mode == "XTest on the X display", mode)
    shoot_small_and_large(app, "main")


def check_profile_menu(app):
    """The picker's menu: 8 px below the button, right-aligned and kept 8 px
    inside the window; the keyboard opens it on its first item, Up wraps,
    Escape closes it and gives the focus back."""
    focus_app_window(app)
    app.js("document.querySelector('[data-testid=profile-picker]').focus()")
    press_keys(app, "Return")
    wait_for("the profile menu", lambda: app.js(
        "return document.querySelector('[role=menu][aria-label=\"Tool profiles\"]') !== null"))
    wait_settled(app)
    placed = app.js("""const b = document.querySelector('[data-testid=profile-picker]').getBoundingClientRect();
        const m = document.querySelector('[role=menu]').getBoundingClientRect();
        return {gap: m.top - b.bottom, right: b.right - m.right, edge: window.innerWidth - m.right};""")
    check("the profile menu opens 8 px below the picker, right-aligned inside the window",
          abs(placed["gap"] - 8) <= 1 and (abs(placed["right"]) <= 1 or abs(placed["edge"] - 8) <= 1), placed)
    focused_profile = lambda: app.js(  # noqa: E731
        "return document.activeElement && document.activeElement.getAttribute('data-profile')")
    check("the keyboard opens the menu on its first item", focused_profile() == "claude", focused_profile())
    press_keys(app, "Up")
    check("Up from the first item wraps to the last", focused_profile() == "terminal", focused_profile())
    run_axe(app, "the profile menu")
    screenshot(app, "window-profile-menu-1200x800.png")
    press_keys(app, "Escape")
    wait_for("the menu to close", lambda: app.js("return document.querySelector('[role=menu]') === null"))
    check("Escape gives the focus back to the picker", app.js(
        "return document.activeElement === document.querySelector('[data-testid=profile-picker]')"), focused(app))


def check_settings(app):
    focus_app_window(app)
    app.js("document.querySelector('button[aria-label=Settings]').focus()")
    press_keys(app, "Return")
    wait_for("the Settings dialog", lambda: app.js("return document.querySelector('[role=dialog]') !== null"))
    wait_settled(app)
    shoot_small_and_large(app, "settings")
    run_axe(app, "the Settings dialog")
    press_keys(app, "Escape")
    wait_for("the dialog to close", lambda: app.js("return document.querySelector('[role=dialog]') === null"))
    check("closing Settings gives the focus back to the gear", focused(app) == "Settings", focused(app))


def desktop_opens_web_links(app):
    answer = subprocess.run(["gio", "mime", "x-scheme-handler/https"], env=app.desktop.env,
                            capture_output=True, text=True)
    return answer.returncode == 0 and "No default" not in answer.stdout


def wait_unopened_link(app, url, how):
    wait_for(f"the address of {how}", lambda: app.js(
        "const f = document.querySelector('[data-testid=unopened-link-address]'); return f && f.value") == url)
    check(f"{how}: the address is shown, selected", app.js(
        "const f = document.querySelector('[data-testid=unopened-link-address]');"
        "return document.activeElement === f && f.selectionStart === 0 && f.selectionEnd === f.value.length"))


def close_unopened_link(app):
    press_keys(app, "Escape")
    wait_for("the address to close", lambda: app.js("return !document.querySelector('[data-testid=unopened-link]')"))


def check_unopened_links(app):
    """In the help dialog: the "new tab" link; then window.open from the page."""
    if desktop_opens_web_links(app):
        print("SKIP the unopened-link checks: this desktop has a handler for web links")
        return
    url = app.js("return document.querySelector('[data-testid=support-frame]').src")
    app.js("[...document.querySelectorAll('a')].find((a) => a.textContent.includes('Open help in a new tab')).click()")
    wait_unopened_link(app, url, "Open help in a new tab")
    # WebDriver's click is a user's gesture, which copying needs.
    app.click("[data-testid=unopened-link-copy]")
    wait_for("the copy's answer", lambda: app.text("[data-testid=unopened-link-copied]") != "")
    check("Copy says it copied", app.text("[data-testid=unopened-link-copied]") == "Copied",
          app.text("[data-testid=unopened-link-copied]"))
    run_axe(app, "the unopened-link dialog")
    close_unopened_link(app)
    check("Escape closes the address, not the help dialog below it",
          app.attr("[data-testid=help-button]", "aria-expanded") == "true")
    # A link with a target asks for a new window; the shell tries the desktop, then tells the page.
    # It goes inside the help dialog: a modal dialog leaves the page behind it no pointer.
    app.js("""const a = document.createElement('a');
              a.id = 'new-window-link'; a.target = '_blank'; a.textContent = 'new window';
              a.href = 'https://example.com/kestrelon-new-window';
              a.style.cssText = 'position:fixed;left:4px;top:4px;z-index:1000;background:#fff;color:#000';
              document.querySelector('[data-testid=help-layer] [role=dialog]').appendChild(a);""")
    app.click("#new-window-link")
    app.js("document.getElementById('new-window-link').remove()")
    wait_unopened_link(app, "https://example.com/kestrelon-new-window", "a new-window request")
    close_unopened_link(app)


def check_help(app):
    focus_app_window(app)
    app.js("document.querySelector('[data-testid=help-button]').focus()")
    press_keys(app, "Return")
    wait_for("the help dialog", lambda: app.js("return document.querySelector('[role=dialog]') !== null"))
    wait_settled(app)
    dialog = "[data-testid=help-layer] [role=dialog]"
    check("opening help moves the focus into it", inside(app, dialog), focused(app))
    escaped = []
    for _ in range(8):
        press_keys(app, "Tab")
        if not inside(app, dialog):
            escaped.append(focused(app))
    check("Tab stays inside the help dialog", escaped == [], escaped)
    shoot_small_and_large(app, "help")
    run_axe(app, "the help dialog")
    check_unopened_links(app)
    focus_app_window(app)
    app.js("document.querySelector('[aria-label=\"Close help\"]').focus()")
    press_keys(app, "Escape")
    # The dialog stays in the page, hidden, so that its frame stays loaded.
    wait_for("the help dialog to close", lambda: app.attr("[data-testid=help-button]", "aria-expanded") == "false")
    check("closing help gives the focus back to the Help button", app.js(
        "return document.activeElement === document.querySelector('[data-testid=help-button]')"), focused(app))
    # The closed dialog stays in the page for its frame; the page is no longer hidden behind it.
    check("closed, help hides nothing of the page", app.js(
        "return document.querySelectorAll('[aria-hidden=true] button, [aria-hidden=true] a[href]').length") == 0)
    run_axe(app, "the main view after help closed")


def check_layout(app):
    drawing = {}
    for profile, layer in itertools.product(PROFILES, ("base", "command")):
        app.pick_profile(profile)
        app.pad(left_trigger=1 if layer == "command" else 0)
        wait_for(f"the {layer} layer", lambda: ("L2 command layer" in (app.text("[data-chip=layer]") or "")) ==
                 (layer == "command"))
        for width, height in SIZES:
            resize(app, width, height)
            wait_settled(app)
            result = app.js(LABEL_OVERLAPS)
            check(f"{profile} {layer} {width}x{height}: 13 labels, none intersecting",
                  result["count"] == 13 and result["hits"] == [], result)
            covered = app.js(COVERED)
            check(f"{profile} {layer} {width}x{height}: nothing clickable is covered", covered == [], covered)
            drawing[(width, height)] = app.js(
                "return document.querySelector('.kd-drawing').getBoundingClientRect().width")
            if profile == "terminal" and layer == "command" and width != 1200:
                screenshot(app, f"window-terminal-command-{width}x{height}.png")
    app.pad(left_trigger=0)
    check("the drawing grows from 1200x800 to 1920x1080",
          drawing[(1920, 1080)] >= 1.35 * drawing[(1200, 800)], drawing)
    resize(app, 1200, 800)


def main():
    if not os.path.exists(AXE):
        print(f"missing {AXE}: run npm ci in ui/ first", file=sys.stderr)
        return 1

    def body():
        with KestrelonApp(webdriver=True) as app:
            wait_for("the page", lambda: app.js("return document.querySelector('[data-testid=status-bar]') !== null"))
            resize(app, 1200, 800)
            check_wizard(app)
            check_main_view(app)
            resize(app, 1200, 800)
            check_profile_menu(app)
            check_settings(app)
            check_help(app)
            app.pad_connect()
            check_layout(app)

    return run_checks(body, "all window checks passed")


if __name__ == "__main__":
    sys.exit(main())
