#!/usr/bin/env python3
"""End-to-end test of dictation and the AI settings in the real app: starts
build/kestrelon under Xvfb (WebKitWebDriver, throwaway home, a keyring) with
the Gemini base address pointed at a local server on 127.0.0.1, then checks
that the Voice Input card says why dictation is unavailable while the
backend answers no (the throwaway desktop has no sound server), that a
malformed key gets the format error without a request,
that a well-formed key is validated against the local server and turns the
section to "Validated", that the key lands in the keyring and never in the
settings file, and that the page may reach exactly its two service origins.
Saves build/dictation-e2e.png.

    tests/e2e/dictation_e2e.py
"""

import http.server
import json
import os
import subprocess
import sys
import threading

from harness import ROOT, KestrelonApp, check, run_checks, skip_setup_wizard, wait_for
from webdriver_client import free_port

SCREENSHOT = os.path.join(ROOT, "build", "dictation-e2e.png")

NO_SOUND_SERVER = "Voice dictation is unavailable: No sound server for the microphone"
MAPPINGS_WORK = "Gamepad mappings work now."
GOOD_KEY = "AIza" + "e2eDictationKey_not-real_0123456789"
BAD_KEY = "AIzaTooShort"


class FakeGemini(http.server.BaseHTTPRequestHandler):
    """Answers the model list like Google's API, with the CORS headers a page
    on kestrelon://localhost needs; records every request."""

    seen = []

    def cors(self):
        self.send_header("Access-Control-Allow-Origin", "*")
        self.send_header("Access-Control-Allow-Headers", "Content-Type")
        self.send_header("Access-Control-Allow-Methods", "GET, POST, OPTIONS")

    def do_OPTIONS(self):
        self.seen.append(("OPTIONS", self.path))
        self.send_response(204)
        self.cors()
        self.end_headers()

    def do_GET(self):
        self.seen.append(("GET", self.path))
        body = json.dumps({"models": [{"name": "models/gemini-3.5-flash-lite"}]}).encode()
        self.send_response(200)
        self.cors()
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


# Sets an input's value the way typing does, so React sees the change.
SET_INPUT = """
const [selector, value] = arguments;
const input = document.querySelector(selector);
const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set;
setter.call(input, value);
input.dispatchEvent(new Event('input', {bubbles: true}));
"""

# Fetches an address and reports whether the content-security policy refused it.
PROBE = """
const [address, done] = arguments;
let refused = false;
const listener = () => { refused = true; };
document.addEventListener('securitypolicyviolation', listener);
fetch(address).then(
  (r) => ({status: r.status}),
  (e) => ({error: String(e)}),
).then((answer) => setTimeout(() => {
  document.removeEventListener('securitypolicyviolation', listener);
  done({...answer, refused});
}, 100));
"""


def text_of(driver, selector):
    return driver.execute("const e = document.querySelector(arguments[0]); return e ? e.textContent : null",
                          selector)


def check_dictation_and_key(app, server_url):
    driver = app.driver
    data_home = app.env["XDG_DATA_HOME"]
    wait_for("the sidebar", lambda: text_of(driver, "[data-card=voice]"), timeout=20)
    # Until the backend answers, the card says what it says for no backend.
    try:
        voice = wait_for("the backend's reason",
                         lambda: (t := text_of(driver, "[data-card=voice]")) and NO_SOUND_SERVER in t and t)
    except RuntimeError:
        voice = text_of(driver, "[data-card=voice]")
    check("the Voice Input card says there is no sound server",
          NO_SOUND_SERVER in voice and MAPPINGS_WORK in voice, voice)
    check("the lock hint is not shown without a capable backend", "Double-tap R2 to lock" not in voice, voice)

    skip_setup_wizard(driver)
    driver.click(driver.find_css("button[aria-label=Settings]"))
    wait_for("the AI settings", lambda: text_of(driver, "[data-testid=ai-settings]"))
    driver.execute("document.querySelector('[data-testid=ai-settings]').scrollIntoView()")

    driver.execute(SET_INPUT, "#gemini-api-key", BAD_KEY)
    driver.click(driver.find_css("[data-testid=validate-api-key]"))
    error = wait_for("the format error", lambda: text_of(driver, "[data-testid=ai-validation-error]"))
    check("a malformed key gets the format error",
          error.startswith("Invalid API key format. Should start with 'AIza'"), error)
    check("a malformed key sends no request", FakeGemini.seen == [], FakeGemini.seen)

    driver.execute(SET_INPUT, "#gemini-api-key", GOOD_KEY)
    check("a new key clears the error", text_of(driver, "[data-testid=ai-validation-error]") is None)
    driver.click(driver.find_css("[data-testid=validate-api-key]"))
    button = wait_for("Validated", lambda: (t := text_of(driver, "[data-testid=validate-api-key]")) == "Validated" and t,
                      timeout=10)
    check("a well-formed key turns the section to Validated", button == "Validated", button)
    section = text_of(driver, "[data-testid=ai-settings]")
    check("the section reads Ready to enhance", "Ready to enhance" in section, section)
    check("the local server got the model list request with the key",
          ("GET", f"/v1beta/models?key={GOOD_KEY}") in FakeGemini.seen, FakeGemini.seen)
    card = text_of(driver, "[data-card=ai]")
    check("the AI Enhancement card reads Gemini connected", "Gemini connected" in card, card)

    settings_path = os.path.join(data_home, "dev.kestrelon.app", "kestrelon-settings.json")
    wait_for("the settings file", lambda: os.path.exists(settings_path) and "aiSettings" in open(settings_path).read())
    stored = json.load(open(settings_path))
    check("the settings file holds the record with an empty key",
          stored["aiSettings"]["userApiKey"] == "" and stored["aiSettings"]["enabled"] is True, stored)
    check("the key never reaches the settings file", GOOD_KEY not in open(settings_path).read())
    check("the key is in the keyring", app.bridge("plugin:credentials|get_gemini_api_key").get("value") == GOOD_KEY)
    local = driver.execute("return JSON.stringify(Object.assign({}, window.localStorage))")
    check("the key never reaches web storage", GOOD_KEY not in local, local)

    allowed = driver.execute_async(PROBE, server_url + "/v1beta/models?key=x")
    check("the page may reach the configured Gemini origin", allowed.get("status") == 200 and not allowed["refused"],
          allowed)
    other = f"http://127.0.0.1:{free_port()}/"
    refused = driver.execute_async(PROBE, other)
    check("the page may not reach any other origin", refused.get("refused") is True, refused)


def save_screenshot(app):
    subprocess.run(["import", "-window", "root", SCREENSHOT], env=app.env, check=True, timeout=30)
    check("screenshot saved", os.path.getsize(SCREENSHOT) > 1000)


def checks():
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), FakeGemini)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    server_url = f"http://127.0.0.1:{server.server_address[1]}"

    def point_gemini_at_the_server(app):
        folder = os.path.join(app.env["XDG_DATA_HOME"], "dev.kestrelon.app")
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, "kestrelon-settings.json"), "w") as f:
            json.dump({"geminiApiBaseUrl": server_url}, f)

    try:
        with KestrelonApp(webdriver=True, secret_service=True, before_start=point_gemini_at_the_server) as app:
            check_dictation_and_key(app, server_url)
            save_screenshot(app)
    finally:
        server.shutdown()


if __name__ == "__main__":
    sys.exit(run_checks(checks, "all dictation end-to-end checks passed"))
