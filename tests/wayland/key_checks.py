"""The key and focus checks every Wayland desktop passes through the real
app: each raises AssertionError with what the terminal read instead.

    check_keys(app, term)                          # south, Ctrl+C, Alt+Shift+N, text
    check_focus_follows(app, [a, b, a], focus)     # focus(app_id) moves the focus
    check_profile_follows(app, open_shell)         # open_shell() focuses a shell
    check_pasted_text(desktop, app, term)          # text outside the layout
"""

import json
import subprocess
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


# Outside a US layout: typed where the layout has keys, pasted elsewhere.
TEXT_OUTSIDE_LAYOUT = "héllo → 世界"
USERS_CLIPBOARD = "the user's own words"


def set_clipboard(desktop, text):
    # wl-copy stays behind serving the text: its streams must not be ours.
    subprocess.run(["wl-copy", "--", text], env=desktop.env, check=True, timeout=10,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def clipboard(desktop):
    return subprocess.run(["wl-paste", "--no-newline"], env=desktop.env, capture_output=True,
                          timeout=10).stdout.decode()


def check_pasted_text(desktop, app, term):
    """Characters the layout lacks arrive through the clipboard (Ctrl+Shift+V
    in the terminal), byte for byte, and the user's clipboard is the same
    afterwards."""
    set_clipboard(desktop, USERS_CLIPBOARD)
    app.app("invoke", "type_text", json.dumps({"text": TEXT_OUTSIDE_LAYOUT}))
    term.wait_for_bytes(TEXT_OUTSIDE_LAYOUT.encode())
    assert clipboard(desktop) == USERS_CLIPBOARD, clipboard(desktop)


def check_unpastable_text_fails(app, term):
    """Where no clipboard can paste, text the layout lacks fails in one line
    and types nothing at all."""
    result = app.app("invoke", "type_text", json.dumps({"text": TEXT_OUTSIDE_LAYOUT}), check=False)
    said = (result.stdout + result.stderr).strip()
    assert result.returncode != 0, said
    assert "é" in said and "has no key on this keyboard layout" in said, said
    assert "offers no clipboard to paste it" in said, said
    assert "\n" not in said, said
    time.sleep(0.3)
    assert term.read() == b"", term.read()
