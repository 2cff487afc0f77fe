"""The key and focus checks every Wayland desktop passes through the real
app: each raises AssertionError with what the terminal read instead.

    check_keys(app, term)                          # south, Ctrl+C, Alt+Shift+N, text
    check_focus_follows(app, [a, b, a], focus)     # focus(app_id) moves the focus
    check_profile_follows(app, open_shell)         # open_shell() focuses a shell
    check_pasted_text(app, term, clipboard)        # text outside the layout
    check_focus_is_pushed(app, [a_id, b_id], focus)  # told, not asked on a timer
    check_rich_clipboard_kept(app, term, clipboard) # every type of it (KWin)
    check_empty_clipboard_kept(app, term, clipboard)
"""

import base64
import json
import os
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
        lambda s: s if s["active_profile"] == "terminal" else None)(app.controller_state()), timeout=20)
    assert state["profile_reason"].startswith("Following: Terminal in "), state


# What the app says at start about who waits for the desktop's focus events
# (desktop_app.cpp's focus_events_line).
FOCUS_EVENTS_USED = ("Focus changes: the profile follower is woken by the desktop's focus events; "
                     "the page is sent each change")
FOCUS_EVENTS_MISSING = "Focus changes: the profile follower looks once a second; the page polls for it"


def check_focus_is_pushed(app, app_ids, focus):
    """The desktop tells the app of focus changes instead of being asked on
    a timer: the app says at start that the profile follower and the page
    wait for its focus events, the page says it is told
    (window_context_pushed), and each focus(app_id) reaches the page as a
    "window-context" event naming that window. Needs KestrelonApp(webdriver=True)."""
    from live_record_e2e import WINDOW_RECORD, contexts
    assert FOCUS_EVENTS_USED in app.output(), app.output()
    assert app.js("return window.__KESTRELON__.os.window_context_pushed") is True
    assert app.js(WINDOW_RECORD), "the page listens for window-context events"
    for app_id in app_ids:
        focus(app_id)
        wait_for(f"the pushed context of {app_id}", lambda: (contexts(app) or [None])[-1] == app_id)


# Outside a US layout: typed where the layout has keys, pasted elsewhere.
TEXT_OUTSIDE_LAYOUT = "héllo → 世界"
USERS_CLIPBOARD = "the user's own words"


class WlClipboard:
    """The clipboard through wl-clipboard, where the compositor lets any
    client set and read it (KWin)."""

    def __init__(self, desktop):
        self.env = desktop.env

    def set(self, text):
        # wl-copy stays behind serving the text: its streams must not be ours.
        subprocess.run(["wl-copy", "--", text], env=self.env, check=True, timeout=10,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def expect(self, text):
        got = subprocess.run(["wl-paste", "--no-newline"], env=self.env, capture_output=True,
                             timeout=10).stdout.decode()
        assert got == text, got

    def set_types(self, keeper, content):
        """Content of several types at once, which wl-copy cannot offer: set
        by the app's clipboard keeper (`keeper`, fed its documented input),
        and checked with wl-paste before a test relies on it."""
        encoded = b"".join(b"%d %d\n" % (len(t.encode()), len(d)) + t.encode() + d
                           for t, d in content.items())
        subprocess.run([keeper], input=encoded, env=self.env, check=True, timeout=10,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.expect_types(content)

    def expect_types(self, content):
        listed = subprocess.run(["wl-paste", "--list-types"], env=self.env, capture_output=True,
                                timeout=10, check=True).stdout.decode().split()
        assert sorted(listed) == sorted(content), listed
        for mime_type, data in content.items():
            got = subprocess.run(["wl-paste", "--no-newline", "--type", mime_type], env=self.env,
                                 capture_output=True, timeout=10, check=True).stdout
            assert got == data, (mime_type, got)

    def clear(self):
        subprocess.run(["wl-copy", "--clear"], env=self.env, check=True, timeout=10)

    def expect_empty(self):
        """KWin announces no selection at all while the clipboard is empty,
        so wl-paste waits; one that names types within 2 s means content."""
        try:
            listed = subprocess.run(["wl-paste", "--list-types"], env=self.env,
                                    capture_output=True, timeout=2)
        except subprocess.TimeoutExpired:
            return
        assert listed.returncode != 0 and not listed.stdout, listed


class TerminalClipboard:
    """The clipboard as the program in a terminal sees it (foot): set with
    OSC 52, which the terminal turns into a copy of its own, and read back by
    pasting it there with Ctrl+Shift+V sent as plain keys. No clipboard code
    of Kestrelon's is in between."""

    def __init__(self, app, term):
        self.app = app
        self.term = term

    def set(self, text):
        write_as_program(self.term, b"\x1b]52;c;" + base64.b64encode(text.encode()) + b"\x07")

    def expect(self, text):
        self.app.app("invoke", "synthesize_key", json.dumps({"key": "v", "modifiers": ["ctrl", "shift"]}))
        self.term.wait_for_bytes(text.encode())


def write_as_program(term, data):
    """Writes to the terminal's screen as the program running in it would."""
    with open(f"/proc/{term.process.pid}/task/{term.process.pid}/children") as f:
        program = int(f.read().split()[0])
    fd = os.open(f"/proc/{program}/fd/1", os.O_WRONLY | os.O_NOCTTY)
    try:
        os.write(fd, data)
    finally:
        os.close(fd)


def check_pasted_text(app, term, clipboard):
    """Characters the layout lacks arrive through the clipboard (Ctrl+Shift+V
    in the terminal), byte for byte, and the user's clipboard, set and read
    through `clipboard`, is the same afterwards."""
    clipboard.set(USERS_CLIPBOARD)
    clipboard.expect(USERS_CLIPBOARD)
    app.app("invoke", "type_text", json.dumps({"text": TEXT_OUTSIDE_LAYOUT}))
    term.wait_for_bytes(TEXT_OUTSIDE_LAYOUT.encode())
    clipboard.expect(USERS_CLIPBOARD)


RICH_CLIPBOARD = {"text/html": b"<b>the user's</b> words", "text/plain": b"the user's words",
                  "image/png": bytes(range(256)) * 4}


def check_rich_clipboard_kept(app, term, clipboard, keeper):
    """A user's content of several types (rich text and an image) comes
    back with every type and every byte after a paste."""
    clipboard.set_types(keeper, RICH_CLIPBOARD)
    term.clear()
    app.app("invoke", "type_text", json.dumps({"text": TEXT_OUTSIDE_LAYOUT}))
    term.wait_for_bytes(TEXT_OUTSIDE_LAYOUT.encode())
    clipboard.expect_types(RICH_CLIPBOARD)


def check_empty_clipboard_kept(app, term, clipboard):
    """An empty clipboard is empty again after a paste."""
    clipboard.clear()
    clipboard.expect_empty()
    term.clear()
    app.app("invoke", "type_text", json.dumps({"text": TEXT_OUTSIDE_LAYOUT}))
    term.wait_for_bytes(TEXT_OUTSIDE_LAYOUT.encode())
    clipboard.expect_empty()


def check_unpastable_text_fails(type_text, reason):
    """Where no clipboard can paste, text the layout lacks fails in one line
    that gives `reason` (that nothing is typed then is the core's tests'
    matter). `type_text(arguments)` runs the command, returning its process."""
    result = type_text(json.dumps({"text": TEXT_OUTSIDE_LAYOUT}))
    output = result.stdout + result.stderr
    assert result.returncode != 0, output
    # A one-shot command logs as it goes too: the failure is one line of it,
    # which must say all of this.
    said = next((line for line in output.splitlines() if "has no key on this keyboard layout" in line),
                output)
    assert "é" in said and reason in said, output
