"""Keys and the focused window on GNOME under Wayland, end to end: GNOME
Shell 43 headless with Kestrelon's shell extension enabled before it starts,
native foot windows each running a byte logger, and the real build/kestrelon
with the automation pad. Keys go through the remote-desktop portal, whose
consent dialog the test answers with keys sent through Mutter's internal
interface; then through that internal interface itself, which the user can
opt in to. Prints SKIPPED (and exits 0) when the shell cannot start here.

Usage: python3 tests/wayland/gnome_keys.py [build/kestrelon]
"""

import json
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "e2e"))
sys.path.insert(0, HERE)
from harness import APP, CLI, ROOT, KestrelonApp, skip_setup_wizard, wait_for  # noqa: E402
from key_checks import (FOCUS_EVENTS_MISSING, TerminalClipboard, check_focus_follows,  # noqa: E402
                        check_focus_is_pushed, check_keys, check_pasted_text, check_profile_follows,
                        check_unpastable_text_fails, context_of)
from wayland_desktops import FOCUS_EXTENSION, DesktopUnavailable, GnomeDesktop  # noqa: E402

EXTENSION = os.path.join(ROOT, "build", "gnome-shell-extension", "legacy", FOCUS_EXTENSION)
REFUSED = "Kestrelon cannot send keys until you allow remote interaction"
ALLOWED = "Remote interaction allowed"
ASKING = "GNOME is asking whether Kestrelon may use remote interaction"
CONSENT_LINE = "[data-testid=input-consent]"
ASK_AGAIN = "[data-testid=input-consent-ask]"


def opt_in_to_mutter(app):
    """Mutter's own remote desktop instead of the portal (no consent dialog)."""
    folder = os.path.join(app.env["XDG_DATA_HOME"], "dev.kestrelon.app")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "kestrelon-settings.json"), "w") as f:
        json.dump({"gnomeInternalRemoteDesktop": True}, f)


def focus_by_switching(desktop):
    """Alt+Tab until the window has the focus (the shell offers a test no
    other way to move the focus)."""
    def focus(app_id):
        if desktop.focused()[0] != app_id:
            desktop.press_through_mutter(CLI, ("Tab", ["alt"]))
    return focus


def check_portal_keys(desktop, binary):
    """The portal path, allowed in its dialog: keys reach a native terminal
    and follow the focus between two."""
    with KestrelonApp(desktop=desktop, app=binary) as app:
        desktop.answer_portal_dialog(CLI, allow=True, asked=lambda: ASKING in app.output())
        wait_for("the portal's answer", lambda: ALLOWED in app.output(), timeout=30)
        assert "the remote-desktop portal (org.freedesktop.portal.RemoteDesktop)" in app.output()
        first = desktop.terminal("logtty-a")
        context_of(app, first.app_id)
        check_keys(app, first)
        print("ok - through the portal: south, Ctrl+C, Alt+Shift+N and typed text reach a native terminal")
        check_unread_offer_is_not_pasted(desktop)
        check_pasted_text(app, first, TerminalClipboard(app, first))
        print("ok - through the portal: text outside the layout is pasted byte for byte;"
              " the clipboard is kept; an offer no window reads is not taken for a paste")
        second = desktop.terminal("logtty-b")
        check_focus_follows(app, [second, first], focus_by_switching(desktop))
        print("ok - the window context follows the focus between two native windows")
        shells = []
        check_profile_follows(app, lambda: shells.append(
            desktop.terminal("shell-g", program=["bash", "--norc", "--noprofile"])))
        shells[0].process.terminate()
        shells[0].process.wait(timeout=10)
        print("ok - a shell focused in a native terminal turns the profile to terminal")
        return first


def check_unread_offer_is_not_pasted(desktop):
    """Mutter copies every new clipboard owner's text at once; that read is
    no paste: an offer no window asks for fails at the deadline."""
    def call(method, *args):
        return desktop.gdbus("-d", "org.gnome.Shell", "-o", "/dev/kestrelon/Paste", "-m",
                             f"dev.kestrelon.Paste.{method}", *args)
    offered = call("Offer", "nobody pastes this")
    assert offered.returncode == 0, offered.stderr
    waited = call("WaitPasted", "300")
    assert waited.returncode != 0 and "no window asked for the text within 300 ms" in waited.stderr, waited
    restored = call("Restore")
    assert restored.returncode == 0, restored.stderr


def check_portal_refusal(desktop, binary, term):
    """Refusing the dialog leaves the app running; the page and the log say
    why keys cannot be sent, and so does every command that would send one.
    The page's Ask again opens the dialog again; allowed, keys reach the
    terminal. WebKitWebDriver drives the page: it starts the app as a
    Wayland client of this shell like any other start."""
    with desktop.webdriver(), KestrelonApp(desktop=desktop, app=binary, webdriver=True) as app:
        desktop.answer_portal_dialog(CLI, allow=False, asked=lambda: ASKING in app.output())
        wait_for("the refusal", lambda: REFUSED in app.output(), timeout=30)
        output = app.output()
        assert output.index(ASKING) < output.index(REFUSED), output
        app.wait_attr(CONSENT_LINE, "data-state", "refused", timeout=10)
        assert app.text("[data-testid=input-consent-text]") == REFUSED
        assert app.text(ASK_AGAIN) == "Ask again"
        sent = app.app("invoke", "synthesize_key", json.dumps({"key": "a", "modifiers": []}), check=False)
        assert sent.returncode != 0 and REFUSED in sent.stdout + sent.stderr, sent
        assert isinstance(app.engine_state(), dict), "the app still answers"
        assert app.pid(), "the app is still running"

        skip_setup_wizard(app.driver)  # it covers the window without a controller
        app.click(ASK_AGAIN)
        desktop.answer_portal_dialog(CLI, allow=True,
                                     asked=lambda: app.attr(CONSENT_LINE, "data-state") == "asking")
        wait_for("the consent line to go", lambda: app.js(
            f"return document.querySelector('{CONSENT_LINE}') === null"), timeout=30)
        assert ALLOWED in app.output()
        focus_by_switching(desktop)(term.app_id)
        context_of(app, term.app_id)
        app.pad_connect()
        app.pad_press("south")
        term.wait_for_bytes(b"\r")


def check_one_shot_command_asks(desktop, term):
    """A one-shot kestrelon-cli on the portal path opens the dialog when it
    first sends a key, waits for the answer, then sends it."""
    focus_by_switching(desktop)(term.app_id)
    command = subprocess.Popen([CLI, "invoke", "synthesize_key", json.dumps({"key": "Return", "modifiers": []})],
                               env=desktop.env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    try:
        desktop.answer_portal_dialog(CLI, allow=True, asked=lambda: True)
        output, _ = command.communicate(timeout=60)
    finally:
        command.kill()
    assert command.returncode == 0, output
    term.wait_for_bytes(b"\r")


def check_mutter_keys(desktop, binary, term):
    """The opt-in path: Mutter's internal interface, no dialog."""
    with KestrelonApp(desktop=desktop, app=binary, before_start=opt_in_to_mutter) as app:
        wait_for("the app's window", lambda: desktop.focused()[0] == "dev.kestrelon.app", timeout=60)
        focus_by_switching(desktop)(term.app_id)
        context_of(app, term.app_id)
        check_keys(app, term)
        check_pasted_text(app, term, TerminalClipboard(app, term))
        assert "Mutter's internal remote desktop" in app.output()
        assert ASKING not in app.output()


def check_focus_events(desktop, binary):
    """Each new terminal takes the focus: the extension's signal wakes the
    follower and the change reaches the page unasked."""
    with desktop.webdriver(), KestrelonApp(desktop=desktop, app=binary, webdriver=True,
                                           before_start=opt_in_to_mutter) as app:
        check_focus_is_pushed(app, ["logtty-c", "logtty-d"], desktop.terminal)


def check_missing_extension_is_explained(binary):
    """Without the extension the app still runs and says at start what the
    user must do; the portal path asks for consent all the same; text the
    layout lacks fails, naming the extension."""
    with GnomeDesktop() as desktop:
        with KestrelonApp(desktop=desktop, app=binary) as app:
            wait_for("the start-up checks", lambda: "gnome-extensions enable" in app.output(),
                     timeout=20)
            output = app.output()
            assert f"gnome-extensions enable {FOCUS_EXTENSION}" in output, output
            assert "log out and back in" in output, output
            assert FOCUS_EVENTS_MISSING in output, output
            assert app.app("invoke", "get_window_context")["app_name"] == "Unknown"
            wait_for("the portal's dialog to be asked for", lambda: ASKING in app.output(), timeout=60)
        # Keys through Mutter's interface (no dialog to answer): the text the
        # layout lacks fails in one line that names the missing extension.
        check_unpastable_text_fails(lambda arguments: subprocess.run(
            [CLI, "invoke", "type_text", arguments], env=desktop.mutter_env(), capture_output=True,
            text=True, timeout=60), f"gnome-extensions enable {FOCUS_EXTENSION}")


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
        term = check_portal_keys(desktop, binary)
        check_portal_refusal(desktop, binary, term)
        print("ok - refusing the portal's dialog leaves the app running and its page saying why;"
              " Ask again opens the dialog, and allowed, keys reach the terminal")
        check_one_shot_command_asks(desktop, term)
        print("ok - a one-shot command asks through the portal's dialog, then sends its key")
        check_mutter_keys(desktop, binary, term)
        print("ok - opted in to Mutter's internal interface, the keys and pasted text reach the terminal")
        check_focus_events(desktop, binary)
        print("ok - the shell's focus events wake the profile follower and reach the page")
    finally:
        desktop.__exit__(None, None, None)
    check_missing_extension_is_explained(binary)
    print("ok - without the extension the app runs, says what to do and looks on a timer; text to paste "
          "fails in one line")
    return 0


if __name__ == "__main__":
    sys.exit(main())
