"""Keys and the foreground window on KDE Plasma under Wayland, end to end:
KWin 5.27 headless, two native kitty windows each running a byte logger, and
the real build/kestrelon with the automation pad. Prints SKIPPED (and exits
0) when KWin cannot start here.

Usage: python3 tests/wayland/kwin_keys.py [build/kestrelon]
"""

import json
import os
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "e2e"))
sys.path.insert(0, HERE)
from harness import APP, ROOT, KestrelonApp, wait_for  # noqa: E402
from key_checks import (FOCUS_EVENTS_MISSING, WlClipboard, check_empty_clipboard_kept,  # noqa: E402
                        check_focus_follows, check_focus_is_pushed, check_keys,
                        check_pasted_text, check_profile_follows, check_rich_clipboard_kept)
from wayland_desktops import DesktopUnavailable, KwinDesktop  # noqa: E402


def check_missing_grant_is_explained(desktop, binary):
    """Without the desktop entry KWin hides fake input and the window list:
    the app still starts, says at start why it cannot send keys, and looks
    at the focused window on a timer."""
    with KestrelonApp(desktop=desktop, app=binary) as app:
        wait_for("the start-up check", lambda: "KWin did not offer keyboard input" in app.output(),
                 timeout=15)
        output = app.output()
        assert "X-KDE-Wayland-Interfaces=org_kde_kwin_fake_input" in output, output
        assert os.path.realpath(binary) in output, output
        sent = app.app("invoke", "synthesize_key", json.dumps({"key": "Return", "modifiers": []}),
                       check=False)
        assert sent.returncode == 1 and "KWin did not offer" in sent.stdout + sent.stderr, sent
        wait_for("the line about focus changes", lambda: FOCUS_EVENTS_MISSING in app.output())


def check_shell_in_kitty_is_followed(app, desktop):
    """A kitty window of its own process, with kitty's prewarm helper beside
    the shell, is walked like any terminal: the shell decides."""
    shells = []

    def open_shell():
        shells.append(desktop.terminal("shell-k", program=["bash", "--norc", "--noprofile"]))
        desktop.focus("shell-k")

    check_profile_follows(app, open_shell)
    shells[0].process.terminate()
    shells[0].process.wait(timeout=10)


def grant(desktop, binary):
    result = subprocess.run([os.path.join(ROOT, "scripts", "grant-kde-input"), binary],
                            env=desktop.env, capture_output=True, text=True, check=True)
    assert "KWin offers keyboard input" in result.stdout, result.stdout
    time.sleep(2.5)  # KWin rereads desktop entries about 2 s after a change


def check_commands_in_order(app, term):
    """The direct commands share one fake-input connection: the keys of
    commands sent one after another reach the terminal in their order."""
    app.app("invoke", "type_text", json.dumps({"text": "ab"}))
    app.app("invoke", "synthesize_key", json.dumps({"key": "c", "modifiers": ["shift"]}))
    app.app("invoke", "type_text", json.dumps({"text": "d"}))
    term.wait_for_bytes(b"abCd")


def keeper_beside(binary):
    return os.path.join(os.path.dirname(os.path.abspath(binary)), "kestrelon-clipboard-keeper")


def main():
    binary = sys.argv[1] if len(sys.argv) > 1 else APP
    try:
        desktop = KwinDesktop().__enter__()
    except DesktopUnavailable as reason:
        print(f"SKIPPED: KWin could not start: {reason}")
        return 0
    try:
        first = desktop.terminal("logtty-a")
        second = desktop.terminal("logtty-b")
        check_missing_grant_is_explained(desktop, binary)
        print("ok - without the grant the app starts, says why it cannot send keys and looks on a timer")
        grant(desktop, binary)
        with KestrelonApp(desktop=desktop, app=binary) as app:
            assert "KWin did not offer" not in app.output(), app.output()
            desktop.focus(first.app_id)
            check_keys(app, first)
            print("ok - south, Ctrl+C, Alt+Shift+N and typed text reach a native terminal")
            check_commands_in_order(app, first)
            print("ok - consecutive commands on the one shared connection arrive in order")
            check_pasted_text(app, first, WlClipboard(desktop))
            print("ok - text outside the layout is pasted byte for byte; the clipboard is kept")
            check_rich_clipboard_kept(app, first, WlClipboard(desktop), keeper_beside(binary))
            print("ok - a clipboard of several types comes back with every type")
            check_empty_clipboard_kept(app, first, WlClipboard(desktop))
            print("ok - an empty clipboard is empty again after a paste")
            check_focus_follows(app, [first, second, first], desktop.focus)
            print("ok - the window context follows the focus between two native windows")
            check_shell_in_kitty_is_followed(app, desktop)
            print("ok - a shell focused in a kitty window turns the profile to terminal")
        with desktop.webdriver(), KestrelonApp(desktop=desktop, app=binary, webdriver=True) as app:
            check_focus_is_pushed(app, [second.app_id, first.app_id], desktop.focus)
            print("ok - KWin's focus events wake the profile follower and reach the page")
    finally:
        desktop.__exit__(None, None, None)
    return 0


if __name__ == "__main__":
    sys.exit(main())
