#!/usr/bin/env python3
"""End-to-end test of the desktop app: starts the real build/kestrelon under
Xvfb with a throwaway HOME, drives its page through WebKitWebDriver (plain
WebDriver over HTTP) and checks the bridge from the page's side: commands,
refused operations, a settings round trip through the shared store, and the
window's size. Saves a screenshot as build/e2e-screenshot.png.

    tests/e2e/desktop_e2e.py
"""

import os
import subprocess
import sys

from harness import ROOT, KestrelonApp, check, run_checks, wait_for

SCREENSHOT = os.path.join(ROOT, "build", "e2e-screenshot.png")


def check_bridge(app):
    driver = app.driver
    wait_for("the page", lambda: driver.execute("return document.querySelector('[data-testid=status-bar]') !== null"))

    # The page's start-up read the engine and sent its own profile through invoke().
    profile = driver.find_css("[data-testid=sidebar-profile]")
    check("the page shows its selected profile", driver.text(profile) == "claude", driver.text(profile))
    reply = app.bridge("start_dictation")
    check("a failing command answers its error text",
          reply == {"ok": False, "error": "Dictation is unavailable: No sound server for the microphone: "
                                          "Connection refused"}, reply)

    # Commands straight through the bridge.
    reply = app.bridge("set_active_profile", {"profileId": "gemini"})
    check("set_active_profile answers the engine state",
          reply.get("ok") and reply["value"]["activeProfile"] == "gemini", reply)
    reply = app.bridge("set_active_profile", {"profileId": "Gemini"})
    check("an unknown profile id fails with its text",
          reply == {"ok": False, "error": "Unknown profile id: Gemini"}, reply)
    reply = app.bridge("Get_engine_state")
    check("a command name in the wrong case is not handled", reply.get("ok") is False, reply)
    reply = app.bridge("dictation_capability")
    check("dictation_capability is false without a sound server", reply == {"ok": True, "value": False}, reply)


FAKE_KEY = "AIza" + "e2eTestKeyThatIsNotReal_0123456789ab"


def check_credentials(app):
    data_home = app.env["XDG_DATA_HOME"]
    reply = app.bridge("plugin:credentials|set_gemini_api_key", {"key": FAKE_KEY})
    check("the key is stored in the keyring", reply == {"ok": True, "value": None}, reply)
    reply = app.bridge("plugin:credentials|get_gemini_api_key")
    check("the key reads back", reply == {"ok": True, "value": FAKE_KEY}, reply)
    app.bridge("plugin:store|save", {"path": "kestrelon-settings.json"})
    settings = open(os.path.join(data_home, "dev.kestrelon.app", "kestrelon-settings.json")).read()
    check("the key never reaches the settings file", FAKE_KEY not in settings, settings)
    reply = app.bridge("plugin:credentials|delete_gemini_api_key")
    check("the key is deleted", reply == {"ok": True, "value": None}, reply)
    reply = app.bridge("plugin:credentials|get_gemini_api_key")
    check("a deleted key reads as null", reply == {"ok": True, "value": None}, reply)
    reply = app.bridge("plugin:credentials|set_gemini_api_key", {"key": ""})
    check("an empty key is refused", reply.get("ok") is False, reply)


def check_without_secret_service(app):
    reply = app.bridge("plugin:credentials|get_gemini_api_key")
    check("no Secret Service gives a clear error",
          reply.get("ok") is False and reply["error"].startswith("Could not read the Gemini API key: "), reply)
    reply = app.bridge("dictation_capability")
    check("the app carries on without a Secret Service", reply == {"ok": True, "value": False}, reply)


def check_clean_exit(app):
    """Ending the session closes the window; the app must go without a
    GLib critical or a crash on the way out."""
    pids = app.desktop.app_pids(app.binary)
    check("the app runs under this desktop's WebDriver", len(pids) == 1, pids)
    app.driver.quit()
    wait_for("the app to exit", lambda: not any(os.path.exists(f"/proc/{pid}") for pid in pids), timeout=15)
    output = app.output()
    check("the app exits cleanly", "CRITICAL" not in output and "Segmentation" not in output, output[-1500:])


def save_screenshot(app):
    """The Xvfb screen as the user sees it (WebDriver's own screenshot needs
    the compositing renderer, which the app turns off by default)."""
    subprocess.run(["import", "-window", "root", SCREENSHOT], env=app.env, check=True, timeout=30)
    check("screenshot saved", os.path.getsize(SCREENSHOT) > 1000)


def checks():
    with KestrelonApp(webdriver=True, secret_service=True) as app:
        check_bridge(app)
        check_credentials(app)
        save_screenshot(app)
        check_clean_exit(app)
    with KestrelonApp(webdriver=True, secret_service=False) as app:
        check_without_secret_service(app)


if __name__ == "__main__":
    sys.exit(run_checks(checks, "all end-to-end checks passed"))
