#!/usr/bin/env python3
"""End to end: the Controller Setup wizard, the help widget and the local
usage counts in the real build/kestrelon under Xvfb, with the automation pad
(kestrelon-cli app pad) for the controller and a local support page on
127.0.0.1 set as the support site. Screenshots go to build/e2e-wizard.png and
build/e2e-help.png.

    tests/e2e/help_e2e.py
"""

import http.server
import json
import os
import subprocess
import sys
import threading
import time

from harness import APP, CLI, ROOT, KestrelonApp, check, run_checks, wait_for
from webdriver_client import free_port

SHOTS = os.path.join(ROOT, "build")

SUPPORT_PAGE = b"""<!doctype html>
<html><head><title>Kestrelon support</title></head>
<body style="font-family: sans-serif; padding: 16px">
<h1 id="greeting">Support for Kestrelon</h1>
<p>Ask us anything.</p>
</body></html>"""


class SupportSite:
    """A stand-in for the maker's support site: serves one page and keeps the
    requests it saw."""

    def __init__(self):
        self.requests = []
        site = self

        class Handler(http.server.BaseHTTPRequestHandler):
            def do_GET(self):
                site.requests.append({"path": self.path, "headers": dict(self.headers)})
                self.send_response(200)
                self.send_header("Content-Type", "text/html; charset=utf-8")
                self.send_header("Content-Length", str(len(SUPPORT_PAGE)))
                self.end_headers()
                self.wfile.write(SUPPORT_PAGE)

            def log_message(self, *args):
                pass

        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", free_port()), Handler)
        self.origin = f"http://127.0.0.1:{self.server.server_address[1]}"
        threading.Thread(target=self.server.serve_forever, daemon=True).start()

    def close(self):
        self.server.shutdown()
        self.server.server_close()


def screenshot(app, name):
    path = os.path.join(SHOTS, name)
    subprocess.run(["import", "-window", "root", path], env=app.env, check=True, timeout=30)


def present(driver, selector):
    return driver.execute("return document.querySelector(arguments[0]) !== null", selector)


def wizard_shown(driver):
    return present(driver, "[data-testid=setup-wizard] [role=dialog]")


def click_text(driver, text, selector="button"):
    """Clicks the first element matching `selector` whose text begins with `text`."""
    clicked = driver.execute(
        """const [selector, text] = arguments;
        const hit = [...document.querySelectorAll(selector)].find((e) => e.textContent.trim().startsWith(text));
        if (hit) hit.click();
        return !!hit;""",
        selector,
        text,
    )
    if not clicked:
        raise RuntimeError(f"no {selector} reading {text!r}")


def still(description, predicate, seconds):
    """True when `predicate` stays true for `seconds`."""
    deadline = time.time() + seconds
    while time.time() < deadline:
        if not predicate():
            print(f"     ({description} changed)")
            return False
        time.sleep(0.1)
    return True


def check_wizard(app):
    driver = app.driver
    # The wizard's timer starts with the page; the page notes when it mounted.
    shown_at = wait_for("the wizard", lambda: driver.execute(
        "return document.querySelector('[data-testid=setup-wizard] [role=dialog]') ? performance.now() : null"),
        timeout=20)
    text = driver.execute("return document.querySelector('[data-testid=setup-wizard]').innerText")
    check("with no controller the wizard opens at the welcome page", "Welcome to Kestrelon" in text, text)
    check("it names the system", "Linux detected" in text, text)
    check("it opened no sooner than 1.5 s after the page started", shown_at >= 1500, shown_at)
    screenshot(app, "e2e-wizard.png")

    click_text(driver, "I have a controller")
    text = driver.execute("return document.querySelector('[data-testid=setup-wizard]').innerText")
    check("the Linux page shows the udev block", "Linux Setup" in text and "sudo udevadm trigger" in text, text[:300])

    app.pad_connect()
    wait_for("the wizard to close on connection", lambda: not wizard_shown(driver), timeout=2)
    check("connecting the pad closes the wizard", True)

    app.pad_disconnect()
    wait_for("the wizard to open again", lambda: wizard_shown(driver), timeout=5)
    click_text(driver, "Skip setup")
    check("Skip setup closes it", not wizard_shown(driver))
    app.pad_connect()
    time.sleep(0.3)
    app.pad_disconnect()
    check("after Skip setup it stays closed through a reconnect",
          still("wizard closed", lambda: not wizard_shown(driver), 3))

    click_text(driver, "Setup Help")
    wait_for("Setup Help to open the wizard", lambda: wizard_shown(driver), timeout=2)
    check("Setup Help opens it again after a skip", True)
    click_text(driver, "Skip setup")
    return 2  # connections of the pad so far


def switch_to_frame(driver, selector):
    element = driver.request("POST", driver.s("/element"), {"using": "css selector", "value": selector})
    driver.request("POST", driver.s("/frame"), {"id": element})


def switch_to_top(driver):
    driver.request("POST", driver.s("/frame"), {"id": None})


def help_open(driver):
    return driver.execute("const l = document.querySelector('[data-testid=help-layer]'); return !!l && !l.hidden")


def check_help(app, site):
    driver = app.driver
    driver.click(driver.find_css("[data-testid=help-button]"))
    wait_for("the support page request", lambda: any(r["path"].startswith("/support/") for r in site.requests))
    request = next(r for r in site.requests if r["path"].startswith("/support/"))
    check("the frame asks for /support/kestrelon?locale=en", request["path"] == "/support/kestrelon?locale=en",
          request["path"])
    check("the frame sends no referrer", "Referer" not in request["headers"], request["headers"])
    frame = "[data-testid=support-frame]"
    switch_to_frame(driver, frame)
    greeting = wait_for("the support page in the frame", lambda: driver.execute(
        "const h = document.getElementById('greeting'); return h && h.textContent"))
    check("the frame shows the support page", greeting == "Support for Kestrelon", greeting)
    switch_to_top(driver)
    screenshot(app, "e2e-help.png")

    driver.execute("window.postMessage({type: 'support:close'}, '*')")
    check("support:close from another origin leaves the dialog open",
          still("help dialog open", lambda: help_open(driver), 1))

    switch_to_frame(driver, frame)
    driver.execute("parent.postMessage({type: 'support:close'}, '*')")
    switch_to_top(driver)
    wait_for("the dialog to close", lambda: not help_open(driver), timeout=3)
    check("support:close from the support page closes the dialog", True)
    focused = driver.execute("return document.activeElement && document.activeElement.dataset.testid")
    check("focus returns to the Help button", focused == "help-button", focused)

    requests = len(site.requests)
    driver.click(driver.find_css("[data-testid=help-button]"))
    check("a second opening keeps the loaded frame", still("no reload", lambda: len(site.requests) == requests, 1))
    driver.execute("document.dispatchEvent(new KeyboardEvent('keydown', {key: 'Escape', bubbles: true}))")
    wait_for("Escape to close the dialog", lambda: not help_open(driver), timeout=3)


def stored_counts(settings_path):
    try:
        with open(settings_path) as f:
            return json.load(f).get("localTelemetryAggregates")
    except (OSError, ValueError):
        return None


PRESSES = (("dpad_down", "cursor_down", 3), ("dpad_up", "cursor_up", 2))


def check_counts(app, settings_path, connections):
    app.pad_connect()
    connections += 1
    # The keys the presses send go to a window of their own, not the app's page.
    with app.key_window() as window:
        for button, _, times in PRESSES:
            for _ in range(times):
                app.pad_press(button, hold=0.1)
                time.sleep(0.1)
        window.wait_for_keys(["Down"] * 3 + ["Up"] * 2)
    presses = sum(times for _, _, times in PRESSES)
    expected = {f"claude__{action}__available__native__base": times for _, action, times in PRESSES}

    def settled():
        record = stored_counts(settings_path)
        if record and record.get("events", {}).get("controller_action") == presses:
            return record
        return None

    record = wait_for("the counts in the settings file", settled, timeout=5)
    check("the settings file holds a version-1 record", record.get("version") == 1, record)
    check("each press is one controller action by its five-part key",
          record.get("controllerActions") == expected, record.get("controllerActions"))
    events = record.get("events", {})
    check("app_open is counted once", events.get("app_open") == 1, events)
    check("every connection of the pad is counted", events.get("controller_connected") == connections, events)


def checks():
    site = SupportSite()
    settings = {}

    def seed(app):
        folder = os.path.join(app.env["XDG_DATA_HOME"], "dev.kestrelon.app")
        os.makedirs(folder, exist_ok=True)
        settings["path"] = os.path.join(folder, "kestrelon-settings.json")
        with open(settings["path"], "w") as f:
            json.dump({"supportSettings": {"supportBaseUrl": site.origin,
                                           "supportContact": "mailto:help@example.com"}}, f)

    try:
        with KestrelonApp(webdriver=True, before_start=seed) as app:
            connections = check_wizard(app)
            check_help(app, site)
            check_counts(app, settings["path"], connections)
    finally:
        site.close()


if __name__ == "__main__":
    sys.exit(run_checks(checks, "all help end-to-end checks passed", binaries=(APP, CLI)))
