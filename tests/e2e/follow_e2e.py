#!/usr/bin/env python3
"""The profile follows the tool in the focused terminal, in the real app under
Xvfb (through WebDriver for the page's header and Settings): real xterm
windows are focused one after another and the engine's profile is read over
the control socket.

- an xterm with bash -> terminal, within a second; the header says why;
- an xterm running the pinned real Codex -> codex, within a second;
- a window that is no terminal -> the profile stays;
- a kitty window with bash -> terminal; the same kitty with a second tab
  leaves a profile chosen by hand (which tab shows cannot be told);
- a profile chosen by hand (the page's own call) holds while the focus
  stays, and the next window the user focuses is followed again;
- tmux in an xterm, its active pane switched between the real Claude Code
  and a shell -> the profile follows the active pane;
- "Follow the focused tool" switched off in Settings -> a focus change no
  longer moves the profile.

The real tools come from scripts/check-real-tools' cache; without them (the
npm registry unreachable) their checks say SKIPPED and the rest still runs.

    tests/e2e/follow_e2e.py [path/to/kestrelon]
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time

from harness import KestrelonApp, check, run_checks, skip_setup_wizard, wait_for
from terminals import REAL_TOOLS, Kitty, NoTerminal, Xterm, engine_profile_reader, real_tool

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
FOLLOW_LIMIT = 1.0


def becomes(read, want, limit):
    """Seconds until the engine's profile is `want`, or None past `limit`."""
    started = time.monotonic()
    while time.monotonic() - started < limit:
        if read() == want:
            return time.monotonic() - started
        time.sleep(0.005)
    return None


def stays(read, want, seconds):
    """Whether the profile stays `want` for `seconds` (past a recheck or two)."""
    started = time.monotonic()
    while time.monotonic() - started < seconds:
        if read() != want:
            return False
        time.sleep(0.05)
    return True


def header_reason(app):
    return app.driver.execute(
        "const e = document.querySelector('[data-testid=profile-reason]'); return e ? e.textContent : null")


def check_focus_follows(app, read, shell, scratch):
    shell.focus()
    took = becomes(read, "terminal", FOLLOW_LIMIT)
    check("an xterm with bash focused -> terminal within 1 s", took is not None, read())
    wait_for("the header's reason", lambda: header_reason(app) == "Following: Terminal in xterm", timeout=5)

    codex_path = real_tool("codex")
    if not codex_path:
        print("SKIPPED real Codex: not in the real-tools cache (scripts/check-real-tools installs it; "
              "the npm registry may be unreachable)")
        return None
    home = os.path.join(scratch, "codex-home")
    os.makedirs(home, exist_ok=True)
    codex = Xterm(dict(app.env, HOME=home), [codex_path], cwd=scratch)
    wait_for("the real codex binary", lambda: codex.runs("codex"), timeout=30)
    codex.focus()
    took = becomes(read, "codex", FOLLOW_LIMIT)
    check("an xterm running the real codex focused -> codex within 1 s", took is not None, read())
    wait_for("the header's reason", lambda: header_reason(app) == "Following: Codex in xterm", timeout=5)
    return codex


def check_other_window_and_hand_choice(app, read, shell, codex):
    with NoTerminal(app.env) as other:
        other.focus()
        before = read()
        check("a window that is no terminal leaves the profile", stays(read, before, 1.5), read())

    shell.focus()
    check("back in the shell's xterm -> terminal", becomes(read, "terminal", FOLLOW_LIMIT) is not None, read())
    reply = app.bridge("set_active_profile", {"profileId": "gemini"})
    check("the page's choice by hand is taken", reply.get("ok"), reply)
    check("a choice by hand holds while the focus stays", stays(read, "gemini", 2.5), read())
    wait_for("the header's reason", lambda: header_reason(app) == "Chosen by hand", timeout=5)
    if codex:
        codex.focus()
        check("the next window focused is followed again", becomes(read, "codex", FOLLOW_LIMIT) is not None,
              read())
    else:
        with Xterm(app.env, ["bash", "--norc"]) as other_shell:
            other_shell.focus()
            check("the next window focused is followed again",
                  becomes(read, "terminal", FOLLOW_LIMIT) is not None, read())


def check_kitty(app, read, shell):
    """A kitty window with one shell (beside it kitty's prewarm helper) is
    followed like an xterm; once the kitty has a second tab its tree cannot
    say which tab shows, so a choice by hand stays."""
    def choose_gemini_in_xterm():
        # Chosen while a window of the user's is in front (one chosen in the
        # app's own window would be for the window focused next).
        shell.focus()
        check("back in the shell's xterm -> terminal", becomes(read, "terminal", FOLLOW_LIMIT) is not None, read())
        app.bridge("set_active_profile", {"profileId": "gemini"})

    with Kitty(app.env, ["bash", "--norc"]) as kitty:
        choose_gemini_in_xterm()
        kitty.focus()
        took = becomes(read, "terminal", FOLLOW_LIMIT)
        check("a kitty with bash focused -> terminal within 1 s", took is not None, read())
        wait_for("the header's reason", lambda: (header_reason(app) or "").startswith("Following: Terminal in "),
                 timeout=5)
        kitty.open_tab(["bash", "--norc"])
        choose_gemini_in_xterm()
        kitty.focus()
        check("a kitty with two tabs focused leaves a choice by hand", stays(read, "gemini", 2.5), read())


def check_tmux_panes(app, read, scratch):
    claude_path = real_tool("claude")
    if not claude_path:
        print("SKIPPED tmux with the real Claude Code: not in the real-tools cache")
        return
    server = f"kestrelon-follow-{os.getpid()}"
    # A home in which Claude Code starts offline into its prompt and stays.
    home, project = os.path.join(scratch, "claude-home"), os.path.join(scratch, "project")
    tool_home = os.path.join(ROOT, "scripts", "terminal-keys", "tool-home")
    subprocess.run([tool_home, "claude", home, project], check=True, capture_output=True,
                   env=dict(os.environ, KESTRELON_CLI=os.path.join(ROOT, "build", "kestrelon-cli"),
                            KESTRELON_REAL_TOOLS_CACHE=os.path.dirname(os.path.dirname(REAL_TOOLS))))
    cache = os.path.dirname(os.path.dirname(REAL_TOOLS))
    env = dict(app.env, KESTRELON_REAL_TOOLS_CACHE=cache)
    env.pop("TMUX", None)
    tmux = ["tmux", "-L", server]
    try:
        terminal = Xterm(env, [*tmux, "new-session", "-s", "follow", tool_home, "--run", "claude", home, project],
                         cwd=scratch)
        wait_for("the tmux session", lambda: subprocess.run([*tmux, "has-session", "-t", "follow"], env=env,
                                                            capture_output=True).returncode == 0, timeout=20)
        subprocess.run([*tmux, "split-window", "-t", "follow", "bash", "--norc"], env=env, check=True)
        panes = subprocess.run([*tmux, "list-panes", "-t", "follow", "-F", "#{pane_id}"], env=env, check=True,
                               capture_output=True, text=True).stdout.split()
        with terminal:
            terminal.focus()
            for pane, want in [(panes[0], "claude"), (panes[1], "terminal"), (panes[0], "claude")]:
                subprocess.run([*tmux, "select-pane", "-t", pane], env=env, check=True)
                # A pane switch is no focus change: the once-a-second look sees it.
                took = becomes(read, want, 2 * FOLLOW_LIMIT + 0.5)
                check(f"tmux's active pane switched -> {want}", took is not None, read())
    finally:
        subprocess.run([*tmux, "kill-server"], env=env, capture_output=True)


def check_setting_off(app, read, shell):
    app.driver.click(app.driver.find_css("button[aria-label=Settings]"))
    wait_for("the follow setting", lambda: app.driver.execute(
        "return document.querySelector('[data-setting=followFocusedTool]') !== null"), timeout=10)
    box = "document.querySelector('[data-setting=followFocusedTool]')"
    check("Follow the focused tool is on by default", app.driver.execute(f"return {box}.checked") is True)
    app.driver.execute(f"{box}.scrollIntoView({{block: 'center'}})")
    app.driver.click(app.driver.find_css("[data-setting=followFocusedTool]"))
    wait_for("the setting in the backend's store", lambda: app.bridge("plugin:store|get", {
        "path": "kestrelon-settings.json", "key": "followFocusedTool"}) == {"ok": True, "value": [False, True]},
             timeout=5)
    app.bridge("set_active_profile", {"profileId": "gemini"})
    with Xterm(app.env, ["bash", "--norc"]) as other_shell:
        other_shell.focus()
        check("with the setting off a focus change leaves the profile", stays(read, "gemini", 2.0), read())
    shell.focus()


def checks():
    # Outside /tmp where the cache is: Codex refuses its helper folder under /tmp.
    cache = os.path.dirname(os.path.dirname(REAL_TOOLS))
    scratch = tempfile.mkdtemp(prefix="follow-", dir=cache if os.path.isdir(cache) else None)
    try:
        with KestrelonApp(webdriver=True) as app:
            skip_setup_wizard(app.driver)
            read = engine_profile_reader(app)
            with Xterm(app.env, ["bash", "--norc"]) as shell:
                codex = check_focus_follows(app, read, shell, scratch)
                try:
                    check_other_window_and_hand_choice(app, read, shell, codex)
                    check_kitty(app, read, shell)
                    check_tmux_panes(app, read, scratch)
                    check_setting_off(app, read, shell)
                finally:
                    if codex:
                        codex.close()
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(run_checks(checks, "all focused-tool checks passed"))
