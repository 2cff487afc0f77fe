#!/usr/bin/env python3
"""End-to-end test of the desktop app: starts the real build/kestrelon under
Xvfb with a throwaway HOME, drives its page through WebKitWebDriver (plain
WebDriver over HTTP) and checks the bridge from the page's side: commands,
refused operations, a settings round trip through the shared store, and the
window's size. Saves a screenshot as build/e2e-screenshot.png.

    tests/e2e/desktop_e2e.py [path/to/kestrelon]
"""

import base64
import json
import os
import subprocess
import sys
import time

from harness import check, failures
from webdriver_client import ThrowawayDesktop, wait_for

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
APP = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build", "kestrelon"))
SCREENSHOT = os.path.join(ROOT, "build", "e2e-screenshot.png")


# Calls the shell's bridge the way the page's bridge module does; answers
# {"ok": ..., "value"/"error": ...}.
BRIDGE_CALL = """
const [cmd, args, done] = arguments;
window.webkit.messageHandlers.kestrelon.postMessage(JSON.stringify({cmd, args}))
  .then(done, (e) => done({ok: false, error: 'postMessage rejected: ' + e}));
"""


def call(driver, cmd, args=None):
    return driver.execute_async(BRIDGE_CALL, cmd, args or {})


def run_checks(driver, data_home):
    wait_for("the page", lambda: driver.execute("return document.querySelector('[data-testid=status-bar]') !== null"))

    # The page's start-up read the engine and sent its own profile through invoke().
    profile = driver.find_css("[data-testid=sidebar-profile]")
    check("the page shows its selected profile", driver.text(profile) == "claude", driver.text(profile))
    reply = call(driver, "start_dictation")
    check("a failing command answers its error text",
          reply == {"ok": False, "error": "Dictation is unavailable: No sound server for the microphone: "
                                          "Connection refused"}, reply)

    # Commands straight through the bridge.
    reply = call(driver, "set_active_profile", {"profileId": "gemini"})
    check("set_active_profile answers the engine state",
          reply.get("ok") and reply["value"]["activeProfile"] == "gemini", reply)
    reply = call(driver, "set_active_profile", {"profileId": "Gemini"})
    check("an unknown profile id fails with its text",
          reply == {"ok": False, "error": "Unknown profile id: Gemini"}, reply)
    reply = call(driver, "Get_engine_state")
    check("a command name in the wrong case is not handled", reply.get("ok") is False, reply)
    reply = call(driver, "dictation_capability")
    check("dictation_capability is false without a sound server", reply == {"ok": True, "value": False}, reply)
    reply = call(driver, "get_controller_state")
    check("the controller state is readable", reply.get("ok") and "connected" in reply["value"], reply)

    # Refused operations.
    reply = call(driver, "plugin:window|set_title", {"title": "hacked"})
    check("changing the window title is refused",
          reply == {"ok": False, "error": "Not allowed: plugin:window|set_title is not granted to the main window"},
          reply)
    reply = call(driver, "plugin:shell|execute", {"program": "sh", "args": ["-c", "true"], "sidecar": False})
    check("executing anything but the sidecar is refused",
          not reply.get("ok") and reply["error"].startswith("Not allowed: only the sidecar"), reply)
    reply = call(driver, "plugin:shell|open", {"path": "file:///etc/passwd"})
    check("opening a file link is refused", not reply.get("ok") and reply["error"].startswith("Not allowed"), reply)
    reply = call(driver, "plugin:store|load", {"path": "../escape.json"})
    check("a store file outside the data folder is refused", not reply.get("ok"), reply)

    # Granted shell operations.
    reply = call(driver, "plugin:window|title")
    check("the window title reads Kestrelon", reply == {"ok": True, "value": "Kestrelon"}, reply)
    reply = call(driver, "plugin:os|platform")
    check("the platform is linux", reply == {"ok": True, "value": "linux"}, reply)
    size = driver.execute("return [window.innerWidth, window.innerHeight, window.__KESTRELON__.os.platform]")
    check("the page fills a 1200 x 800 window", size == [1200, 800, "linux"], size)

    # Settings round trip: the page's store and the backend share one instance.
    settings = "kestrelon-settings.json"
    reply = call(driver, "plugin:store|set", {"path": settings, "key": "telemetryEnabled", "value": False})
    check("store set", reply.get("ok"), reply)
    reply = call(driver, "set_terminal_variant", {"variantId": "zsh"})
    check("set_terminal_variant succeeds", reply.get("ok") and reply["value"]["terminalVariant"] == "zsh", reply)
    reply = call(driver, "plugin:store|get", {"path": settings, "key": "terminalVariant"})
    check("the page sees the backend's key at once", reply == {"ok": True, "value": ["zsh", True]}, reply)
    reply = call(driver, "plugin:store|get", {"path": settings, "key": "absent"})
    check("an absent key reads as absent", reply == {"ok": True, "value": [None, False]}, reply)
    reply = call(driver, "plugin:store|save", {"path": settings})
    check("store save", reply.get("ok"), reply)
    path = os.path.join(data_home, "dev.kestrelon.app", settings)
    on_disk = json.load(open(path)) if os.path.exists(path) else None
    # The page writes its AI settings at first start (with a fresh device id).
    ai = (on_disk or {}).pop("aiSettings", {})
    # ... and the two enhancement services' base addresses, at their defaults.
    addresses = {key: (on_disk or {}).pop(key, None) for key in ("geminiApiBaseUrl", "enhancementServiceBaseUrl")}
    check("the page stored the service addresses",
          addresses == {"geminiApiBaseUrl": "https://generativelanguage.googleapis.com",
                        "enhancementServiceBaseUrl": "https://kestrelon.dev"}, addresses)
    check("the page stored its AI settings without a key",
          ai.get("userApiKey") == "" and ai.get("deviceId", "").startswith("kestrelon_"), ai)
    check("the settings file holds both sides' keys",
          {k: (on_disk or {}).get(k) for k in ("terminalVariant", "telemetryEnabled")}
          == {"terminalVariant": "zsh", "telemetryEnabled": False}, on_disk)
    reply = call(driver, "plugin:store|keys", {"path": settings})
    check("store keys", reply.get("ok") and {"aiSettings", "telemetryEnabled", "terminalVariant"} <= set(reply["value"]),
          reply)
    keys_before = len(reply["value"]) if reply.get("ok") else 0
    reply = call(driver, "plugin:store|delete", {"path": settings, "key": "telemetryEnabled"})
    check("store delete answers true", reply == {"ok": True, "value": True}, reply)
    reply = call(driver, "plugin:store|length", {"path": settings})
    check("store length after delete", reply == {"ok": True, "value": keys_before - 1}, reply)



FAKE_KEY = "AIza" + "e2eTestKeyThatIsNotReal_0123456789ab"


def check_credentials(driver, data_home):
    reply = call(driver, "plugin:credentials|set_gemini_api_key", {"key": FAKE_KEY})
    check("the key is stored in the keyring", reply == {"ok": True, "value": None}, reply)
    reply = call(driver, "plugin:credentials|get_gemini_api_key")
    check("the key reads back", reply == {"ok": True, "value": FAKE_KEY}, reply)
    call(driver, "plugin:store|save", {"path": "kestrelon-settings.json"})
    settings = open(os.path.join(data_home, "dev.kestrelon.app", "kestrelon-settings.json")).read()
    check("the key never reaches the settings file", FAKE_KEY not in settings, settings)
    reply = call(driver, "plugin:credentials|delete_gemini_api_key")
    check("the key is deleted", reply == {"ok": True, "value": None}, reply)
    reply = call(driver, "plugin:credentials|get_gemini_api_key")
    check("a deleted key reads as null", reply == {"ok": True, "value": None}, reply)
    reply = call(driver, "plugin:credentials|set_gemini_api_key", {"key": ""})
    check("an empty key is refused", reply.get("ok") is False, reply)


def check_without_secret_service(driver):
    reply = call(driver, "plugin:credentials|get_gemini_api_key")
    check("no Secret Service gives a clear error",
          reply.get("ok") is False and reply["error"].startswith("Could not read the Gemini API key: "), reply)
    reply = call(driver, "dictation_capability")
    check("the app carries on without a Secret Service", reply == {"ok": True, "value": False}, reply)


def check_clean_exit(desktop):
    """Ending the session closes the window; the app must go without a
    GLib critical or a crash on the way out."""
    pids = desktop.app_pids(APP)
    check("the app runs under this desktop's WebDriver", len(pids) == 1, pids)
    desktop.driver.quit()
    wait_for("the app to exit", lambda: not any(os.path.exists(f"/proc/{pid}") for pid in pids), timeout=15)
    output = desktop.driver_output()
    check("the app exits cleanly", "CRITICAL" not in output and "Segmentation" not in output, output[-1500:])


def save_screenshot(desktop):
    """The Xvfb screen as the user sees it (WebDriver's own screenshot needs
    the compositing renderer, which the app turns off by default)."""
    subprocess.run(["import", "-window", "root", SCREENSHOT], env=desktop.env, check=True, timeout=30)
    check("screenshot saved", os.path.getsize(SCREENSHOT) > 1000)


def main():
    if not os.access(APP, os.X_OK):
        print(f"missing {APP}: build it first", file=sys.stderr)
        return 1
    try:
        with ThrowawayDesktop(secret_service=True) as desktop:
            try:
                desktop.driver.start(APP)
                run_checks(desktop.driver, desktop.env["XDG_DATA_HOME"])
                check_credentials(desktop.driver, desktop.env["XDG_DATA_HOME"])
                save_screenshot(desktop)
                check_clean_exit(desktop)
            except Exception:
                print(desktop.driver_output()[-3000:])
                raise
        with ThrowawayDesktop(secret_service=False) as desktop:
            desktop.driver.start(APP)
            check_without_secret_service(desktop.driver)
    except Exception as error:  # reported as a failed check
        failures.append(f"error: {error}")
        print(f"FAIL {error}")
    if failures:
        print(f"{len(failures)} check(s) failed")
        return 1
    print("all end-to-end checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
