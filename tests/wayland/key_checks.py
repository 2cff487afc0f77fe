"""The key and focus checks every Wayland desktop passes through the real
app: each raises AssertionError with what the terminal read instead.

    check_keys(app, term)                          # south, Ctrl+C, Alt+Shift+N, text
    check_focus_follows(app, [a, b, a], focus)     # focus(app_id) moves the focus
    check_profile_follows(app, open_shell)         # open_shell() focuses a shell
"""

import json
import time

from webdriver_client import wait_for


def check_keys(app, term):
    app.pad_connect()
    app.pad_press("south")
    term.wait_for_bytes(b"\r")
    # West held past the interrupt threshold: Ctrl+C in a plain terminal.
    app.pad_set(west=1)
    time.sleep(0.6)
    app.pad_set(west=0)
    term.wait_for_bytes(b"\x03")
    app.app("invoke", "synthesize_key", json.dumps({"key": "n", "modifiers": ["alt", "shift"]}))
    term.wait_for_bytes(b"\x1bN")
    app.app("invoke", "type_text", json.dumps({"text": "Hi, ok!\n"}))
    term.wait_for_bytes(b"Hi, ok!\r")


def context_of(app, title):
    """The window context once it names the window titled `title`."""
    return wait_for(f"the window context of {title}", lambda: (
        lambda c: c if c["window_title"] == title else None)(app.app("invoke", "get_window_context")))


def check_focus_follows(app, terms, focus):
    """Each terminal in turn takes the focus; the context then names it and
    its keys reach it. Each terminal's title is its app id; "Terminal" is
    the name the app gives the terminal's executable, which it can only know
    from the window's pid."""
    for term in terms:
        focus(term.app_id)
        context = context_of(app, term.app_id)
        assert (context["app_name"], context["app_id"]) == ("Terminal", "terminal"), context
        app.pad_press("south")
        term.wait_for_bytes(b"\r")


def check_profile_follows(app, open_shell):
    """A profile chosen by hand, then a shell in a native terminal takes the
    focus: the engine's profile follows it to terminal and says why. The
    follower finds the shell under the window's pid."""
    app.app("invoke", "set_active_profile", json.dumps({"profileId": "claude"}))
    open_shell()
    state = wait_for("the profile to follow the shell", lambda: (
        lambda s: s if s["active_profile"] == "terminal" else None)(app.controller_state()), timeout=10)
    assert state["profile_reason"].startswith("Following: Terminal in "), state
