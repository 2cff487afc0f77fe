#!/usr/bin/env python3
"""End-to-end test of the pushed controller record: the real build/kestrelon
under Xvfb, its page watched through WebKitWebDriver, its controller the
automation pad. The web-process extension tells the page of each changed
record with one "kestrelon:controller-state" event at the next animation
frame: a change reaches the page once, the engine's many equal records
(it publishes one every tick) dispatch nothing, and a burst of changes
gives at most one event a frame, the last of which carries the final record.
The foreground window is pushed too: the X11 focus watch tells the app of a
focus change and the page receives a "window-context" event, and none while
the focus stays put.

    tests/e2e/live_record_e2e.py [path/to/kestrelon]
"""

import json
import os
import socket
import sys
import time

from harness import KestrelonApp, check, run_checks, skip_setup_wizard, wait_for

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
APP = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build", "kestrelon"))
CLI = os.path.join(os.path.dirname(APP), "kestrelon-cli")

# Records each pushed event with the animation frame it came in, counted by
# a frame loop of the page's own.
RECORD = """
window.__pushed = [];
window.__frame = 0;
const count = () => { window.__frame += 1; requestAnimationFrame(count); };
requestAnimationFrame(count);
window.addEventListener('kestrelon:controller-state',
  (e) => window.__pushed.push({frame: window.__frame, text: e.detail}));
"""

BURST = [round(-1 + i * 0.05, 2) for i in range(41)]  # left_x from -1 to 1


def pushed(app):
    return [dict(event, record=json.loads(event["text"])) for event in app.driver.execute("return window.__pushed")]


def take_pushed(app):
    events = pushed(app)
    app.driver.execute("window.__pushed = []")
    return events


def pad_lines(app, settings):
    """Sends several pad settings in one write, faster than the engine ticks."""
    with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as connection:
        connection.connect(app.socket_path)
        lines = "".join(json.dumps({"cmd": "app:pad_set", "args": {"inputs": inputs}}) + "\n"
                        for inputs in settings)
        connection.sendall(lines.encode())
        replies = b""
        while replies.count(b"\n") < len(settings):
            replies += connection.recv(65536)
    return [json.loads(line) for line in replies.splitlines()]


def check_pushes(app):
    check("the page has the extension's reader",
          app.driver.execute("return typeof window.__KESTRELON_LIVE__?.controllerState === 'function'"))
    app.driver.execute("document.activeElement && document.activeElement.blur()")
    app.driver.execute(RECORD)

    app.pad_connect()
    wait_for("the pad's record", lambda: any(e["record"]["connected"] for e in pushed(app)))
    time.sleep(0.3)
    take_pushed(app)

    time.sleep(1.5)
    idle = take_pushed(app)
    check("an idle pad pushes nothing (equal records signal nothing)", idle == [], idle[:3])

    app.pad_set(south=1)
    wait_for("south's record", lambda: any(e["record"]["buttons"].get("south") for e in pushed(app)))
    time.sleep(0.5)
    press = take_pushed(app)
    check("a press reaches the page once", len(press) == 1 and press[0]["record"]["buttons"]["south"],
          [(e["frame"], e["record"]["buttons"].get("south")) for e in press])
    app.pad_set(south=0)
    wait_for("south's release", lambda: any(not e["record"]["buttons"].get("south") for e in pushed(app)))
    time.sleep(0.3)
    take_pushed(app)

    replies = pad_lines(app, [{"left_x": x} for x in BURST])
    check("the burst's settings are taken", all(reply.get("ok") for reply in replies), replies[:2])
    wait_for("the burst's last record", lambda: any(
        abs(e["record"]["axes"].get("left_x", 0) - BURST[-1]) < 0.01 for e in pushed(app)))
    time.sleep(0.5)
    burst = take_pushed(app)
    frames = [e["frame"] for e in burst]
    check("a burst of changes gives at most one event a frame", len(frames) == len(set(frames)), frames)
    check("a burst of changes is coalesced", 1 <= len(burst) < len(BURST), len(burst))
    texts = [e["text"] for e in burst]
    check("no event repeats the one before it", all(a != b for a, b in zip(texts, texts[1:])))
    check("the last event carries the final record",
          burst and abs(burst[-1]["record"]["axes"]["left_x"] - BURST[-1]) < 0.01,
          burst[-1]["record"]["axes"] if burst else None)


WINDOW_RECORD = """
window.__contexts = [];
const handlers = window.__KESTRELON__.listeners.get('window-context');
if (!handlers) return false;
handlers.add((context) => window.__contexts.push(context.window_title));
return true;
"""


def contexts(app):
    return app.driver.execute("return window.__contexts")


def check_window_context_push(app):
    check("the shell says it pushes the window context",
          app.driver.execute("return window.__KESTRELON__.os.window_context_pushed") is True)
    check("the page listens for window-context events", app.driver.execute(WINDOW_RECORD))
    with app.key_window():
        wait_for("the key window's context", lambda: "kestrelon-e2e-keys" in contexts(app))
        wait_for("the page to show the key window",
                 lambda: app.driver.execute("return !!document.querySelector('[title=\"kestrelon-e2e-keys\"]')"))
        check("a focus change reaches the page as one event", contexts(app).count("kestrelon-e2e-keys") == 1,
              contexts(app))
        seen = len(contexts(app))
        time.sleep(1.5)
        check("an unchanged focus pushes nothing", len(contexts(app)) == seen, contexts(app)[seen:])
    wait_for("the context after the key window closed", lambda: contexts(app)[-1] != "kestrelon-e2e-keys")
    check("the closed window's focus change reaches the page", contexts(app)[-1] != "kestrelon-e2e-keys",
          contexts(app))


def checks():
    with KestrelonApp(webdriver=True, app=APP, cli=CLI) as app:
        skip_setup_wizard(app.driver)
        check_pushes(app)
        check_window_context_push(app)


if __name__ == "__main__":
    sys.exit(run_checks(checks, "all pushed-record checks passed", binaries=(APP, CLI)))
