"""Keys and the focused window on GNOME under Wayland, end to end: GNOME
Shell 43 headless with Kestrelon's shell extension enabled before it starts,
native foot windows each running a byte logger, and the real build/kestrelon
(opted in to Mutter's internal remote-desktop interface) with the automation
pad. Prints SKIPPED (and exits 0) when the shell cannot start here.

Usage: python3 tests/wayland/gnome_keys.py [build/kestrelon]
"""

import json
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "e2e"))
sys.path.insert(0, HERE)
from harness import APP, ROOT, KestrelonApp, wait_for  # noqa: E402
from key_checks import check_focus_follows, check_keys, context_of  # noqa: E402
from wayland_desktops import FOCUS_EXTENSION, DesktopUnavailable, GnomeDesktop  # noqa: E402

EXTENSION = os.path.join(ROOT, "build", "gnome-shell-extension", "legacy", FOCUS_EXTENSION)


def opt_in_to_mutter(app):
    """Mutter's own remote desktop instead of the portal (no consent dialog)."""
    folder = os.path.join(app.env["XDG_DATA_HOME"], "dev.kestrelon.app")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "kestrelon-settings.json"), "w") as f:
        json.dump({"gnomeInternalRemoteDesktop": True}, f)


def focus_by_switching(desktop, app):
    """Alt+Tab until the window has the focus, sent by a one-shot
    kestrelon-cli with a remote-desktop session of its own (the shell offers
    a test no other way to move the focus)."""
    def focus(app_id):
        if desktop.focused()[0] != app_id:
            result = app.cli("invoke", "synthesize_key", json.dumps({"key": "Tab", "modifiers": ["alt"]}))
            assert result.returncode == 0, result.stdout + result.stderr
    return focus


def check_missing_pieces_are_explained(binary):
    """Without the extension and without the opt-in the app still runs and
    says at start what the user must do about each."""
    with GnomeDesktop() as desktop:
        with KestrelonApp(desktop=desktop, app=binary) as app:
            wait_for("the start-up checks", lambda: "gnome-extensions enable" in app.output(),
                     timeout=20)
            output = app.output()
            assert f"gnome-extensions enable {FOCUS_EXTENSION}" in output, output
            assert "log out and back in" in output, output
            assert "Kestrelon cannot send keys on GNOME yet" in output, output
            assert app.app("invoke", "get_window_context")["app_name"] == "Unknown"


def main():
    binary = sys.argv[1] if len(sys.argv) > 1 else APP
    if not os.path.isdir(EXTENSION):
        print(f"the shell extension was not built at {EXTENSION}", file=sys.stderr)
        return 1
    try:
        desktop = GnomeDesktop(extension_folder=EXTENSION).__enter__()
    except DesktopUnavailable as reason:
        print(f"SKIPPED: GNOME Shell could not start: {reason}")
        return 0
    try:
        with KestrelonApp(desktop=desktop, app=binary, before_start=opt_in_to_mutter) as app:
            # The app's window maps late on a loaded machine: a terminal opened
            # before it would lose the focus to it.
            wait_for("the app's window", lambda: desktop.focused()[0] == "dev.kestrelon.app",
                     timeout=60)
            first = desktop.terminal("logtty-a")
            context_of(app, first.app_id)
            check_keys(app, first)
            print("ok - south, Ctrl+C, Alt+Shift+N and typed text reach a native terminal")
            second = desktop.terminal("logtty-b")
            check_focus_follows(app, [second, first], focus_by_switching(desktop, app))
            print("ok - the window context follows the focus between two native windows")
    finally:
        desktop.__exit__(None, None, None)
    check_missing_pieces_are_explained(binary)
    print("ok - without the extension and the opt-in the app runs and says what to do")
    return 0


if __name__ == "__main__":
    sys.exit(main())
