#!/usr/bin/env python3
"""Keys, text, the mouse, the window context and the profile following the
focused tool, through the real app in a headless sway: build/kestrelon runs
with WAYLAND_DISPLAY and no DISPLAY, the automation pad presses buttons,
foot terminals running a byte logger record exactly what a terminal program
reads, and foot terminals running a shell, a stand-in for Claude Code and
tmux are focused through swaymsg.

    python3 tests/wayland/sway_check.py
"""

import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "e2e"))
sys.path.insert(0, HERE)
from harness import KestrelonApp, wait_for  # noqa: E402
from key_checks import check_profile_follows  # noqa: E402
from terminals import engine_profile_reader  # noqa: E402
from wayland_desktops import SwayDesktop  # noqa: E402

# A focus change reaches the follower as sway's pushed event; a tmux pane
# switch is seen by the follower's look every second.
FOCUS_LIMIT = 2.0
PANE_LIMIT = 3.5

failures = []


def check(desc, condition, detail=""):
    print(("ok   " if condition else "FAIL ") + desc + ("" if condition else f": {detail!r}"))
    if not condition:
        failures.append(desc)


def bytes_after(term, action, want, timeout=5):
    """Runs `action` and waits until the log grew by `want` (or by something else)."""
    start = len(term.read())
    action()
    try:
        wait_for("bytes in the terminal", lambda: len(term.read()) >= start + len(want), timeout=timeout)
    except RuntimeError:
        pass
    time.sleep(0.2)  # anything extra would show now
    return term.read()[start:]


def read(path):
    with open(path, "rb") as f:
        return f.read()


def without_display(app):
    app.env.pop("DISPLAY", None)


def fake_tools(folder):
    """`claude` and `codex` that answer --version like the real ones, so that
    their adapters install and the optimized bindings apply."""
    for name, version in (("claude", "2.1.347 (Claude Code)"), ("codex", "codex-cli 0.145.0")):
        script = os.path.join(folder, name)
        with open(script, "w") as f:
            f.write(f"#!/bin/sh\necho '{version}'\n")
        os.chmod(script, 0o755)
    return folder


def check_keys(sway, app, term):
    sway.focus("logtty-a")
    check("the route line names the wlroots virtual keyboard",
          "⌨ Keys go to the focused window through: the wlroots virtual keyboard" in app.output(),
          app.output()[-1500:])
    app.app("invoke", "set_active_profile", '{"profileId":"claude"}')
    app.pad_connect()
    wait_for("the pad", lambda: app.controller_state()["connected"], timeout=15)
    got = bytes_after(term, lambda: app.pad_press("south"), b"\r")
    check("south types \\r in the focused foot", got == b"\r", got)
    # Interrupt fires once west is held for 350 ms.
    got = bytes_after(term, lambda: app.pad_press("west", hold=0.6), b"\x03")
    check("Ctrl+C (west held, interrupt) arrives as 0x03", got == b"\x03", got)
    got = bytes_after(term, lambda: app.app(
        "invoke", "synthesize_key", '{"key":"n","modifiers":["alt","shift"]}'), b"\x1bN")
    check("Alt+Shift+N arrives as ESC N", got == b"\x1bN", got)


def check_optimized_keys(sway, app, term):
    """The optimized bindings: Alt+Shift+N, the new line of both claude and codex, from the pad."""
    for profile, want, desc in (("claude", b"\x1bN", "Alt+Shift+N from the pad (claude newline)"),
                                ("codex", b"\x1bN", "Alt+Shift+N from the pad (codex newline)")):
        app.app("invoke", "set_active_profile", f'{{"profileId":"{profile}"}}')
        installed = app.app("invoke", "install_tool_adapter", f'{{"profileId":"{profile}"}}', check=False)
        state = app.app("invoke", "get_engine_state")
        if state.get("activeAdapterMode") != "optimized":
            print(f"SKIPPED {desc}: the {profile} adapter could not be installed here ({installed.stdout.strip()})")
            continue

        def newline():
            app.pad_set(left_trigger=1)
            time.sleep(0.05)
            app.pad_press("south")
            app.pad_set(left_trigger=0)
        got = bytes_after(term, newline, want)
        check(desc, got == want, got)


def check_text(sway, app, term):
    text = "héllo → 世界"
    got = bytes_after(term, lambda: app.app(
        "invoke", "type_text", '{"text":"' + text + '"}'), text.encode())
    check("type_text arrives byte for byte", got == text.encode(), got)
    again = bytes_after(term, lambda: app.app(
        "invoke", "type_text", '{"text":"' + text + '"}'), text.encode())
    check("the same text again (no new keymap) arrives byte for byte", again == text.encode(), again)


def context(app):
    return app.app("invoke", "get_window_context")


def check_window_context(sway, app):
    for app_id, name, title in (("logtty-a", "Terminal", "logger A"), ("logtty-b", "Terminal", "logger B")):
        sway.focus(app_id)
        got = wait_for(f"the context of {app_id}", lambda: (c := context(app))["window_title"] == title and c,
                       timeout=5)
        check(f"get_window_context names {app_id} (through its pid)",
              got and got["app_name"] == name and got["app_id"] == "terminal", got)
    sway.focus("wev")
    got = wait_for("the context of wev", lambda: (c := context(app))["app_name"] == "wev" and c, timeout=5)
    check("get_window_context follows the focus to wev", bool(got), context(app))


def check_foreign_toplevel(sway, app):
    """Without SWAYSOCK the focus comes from zwlr_foreign_toplevel_manager_v1,
    as on other wlroots compositors: kestrelon-cli window-context asks it."""
    env = dict(app.env)
    env.pop("SWAYSOCK")
    for app_id, title in (("logtty-b", "logger B"), ("logtty-a", "logger A")):
        sway.focus(app_id)
        result = subprocess.run([app.cli_binary, "window-context"], env=env, capture_output=True, text=True,
                                timeout=30)
        got = json.loads(result.stdout) if result.returncode == 0 else result
        # No desktop entry is named logtty-*: the app id itself is the name.
        check(f"foreign toplevels name {app_id} by its app id and title",
              isinstance(got, dict) and got["window_title"] == title and got["app_name"] == app_id, got)


def check_mouse(sway, app, wev_log):
    # Into the top left corner (wev's window, the first one opened), then a known step.
    app.app("invoke", "synthesize_mouse_move", '{"dx":-4000,"dy":-4000}')
    time.sleep(0.2)
    before = len(read(wev_log))
    app.app("invoke", "synthesize_mouse_move", '{"dx":40,"dy":30}')
    got = wait_for("wev to see the pointer", lambda: b"motion" in read(wev_log)[before:], timeout=5)
    tail = read(wev_log)[before:].decode(errors="replace")
    # wev: "motion: time: T; x, y: 40.000000, 30.000000" (surface coordinates)
    check("a mouse move moves the pointer over wev by its step",
          got and re.search(r"x, y: 40\.0+, 30\.0+", tail), tail[-600:])


def stand_in_claude(folder):
    """A program whose process shows as Claude Code's does (its process
    name, all the walk reads of it): a copy of sleep named claude."""
    path = os.path.join(folder, "claude")
    shutil.copy("/bin/sleep", path)
    return path


def becomes(read, want, limit):
    """Whether the engine's profile is `want` within `limit` seconds."""
    deadline = time.monotonic() + limit
    while time.monotonic() < deadline:
        if read() == want:
            return True
        time.sleep(0.02)
    return False


def stays(read, want, seconds):
    """Whether the profile stays `want` for `seconds` (past a look or two)."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if read() != want:
            return False
        time.sleep(0.05)
    return True


def check_profile_following(sway, app, claude):
    """Native foot windows, focused through swaymsg: the profile follows the
    tool in the focused one, and a choice by hand holds while its window
    stays in front."""
    read = engine_profile_reader(app)
    sway.terminal("follow-shell", program=["bash", "--norc"])
    sway.terminal("follow-claude", program=[claude, "infinity"])
    try:
        check_profile_follows(app, lambda: sway.focus("follow-shell"))
        failed = None
    except (AssertionError, RuntimeError) as error:
        failed = error
    check("a profile chosen by hand, then a foot with bash focused -> terminal", failed is None, failed)
    for app_id, want, reason in (("follow-claude", "claude", "Following: Claude Code in foot"),
                                 ("follow-shell", "terminal", "Following: Terminal in foot")):
        sway.focus(app_id)
        check(f"{app_id} focused -> {want} within {FOCUS_LIMIT:g} s", becomes(read, want, FOCUS_LIMIT), read())
        state = app.controller_state()
        check(f"the header's reason for {app_id}", state["profile_reason"] == reason, state["profile_reason"])

    app.app("invoke", "set_active_profile", '{"profileId":"gemini"}')
    check("a choice by hand holds while the shell's foot stays in front", stays(read, "gemini", 2.5), read())
    check("the header says it was chosen by hand", app.controller_state()["profile_reason"] == "Chosen by hand",
          app.controller_state()["profile_reason"])
    sway.focus("follow-claude")
    check("the next window focused is followed again", becomes(read, "claude", FOCUS_LIMIT), read())


def check_tmux_following(sway, app, claude):
    """foot running tmux, its active pane switched between the stand-in and
    bash: the profile follows the pane (asked of tmux once foot has woken)."""
    read = engine_profile_reader(app)
    socket = os.path.join(sway.work, "tmux.sock")
    tmux = ["tmux", "-S", socket]
    try:
        sway.terminal("follow-tmux", program=[*tmux, "new-session", "-s", "follow", claude, "infinity"])
        wait_for("the tmux session", lambda: subprocess.run([*tmux, "has-session", "-t", "follow"],
                                                            capture_output=True).returncode == 0, timeout=20)
        subprocess.run([*tmux, "split-window", "-t", "follow", "bash", "--norc"], check=True)
        panes = subprocess.run([*tmux, "list-panes", "-t", "follow", "-F", "#{pane_id}"], check=True,
                               capture_output=True, text=True).stdout.split()
        sway.focus("follow-tmux")
        for pane, want in ((panes[0], "claude"), (panes[1], "terminal"), (panes[0], "claude")):
            subprocess.run([*tmux, "select-pane", "-t", pane], check=True)
            check(f"tmux's active pane switched -> {want} within {PANE_LIMIT:g} s",
                  becomes(read, want, PANE_LIMIT), read())
    finally:
        subprocess.run([*tmux, "kill-server"], capture_output=True)


def main():
    with SwayDesktop() as sway:
        wev_log = os.path.join(sway.work, "wev.log")
        sway.spawn(["stdbuf", "-oL", "wev", "-f", "wl_pointer:motion"], "wev", log=wev_log)
        term_a = sway.terminal("logtty-a", title="logger A")
        sway.terminal("logtty-b", title="logger B")
        tools = fake_tools(tempfile.mkdtemp(prefix="kestrelon-fake-tools-", dir=sway.work))
        tools_of_follow = tempfile.mkdtemp(prefix="kestrelon-stand-in-", dir=sway.work)
        env = {**sway.app_env(), "PATH": tools + os.pathsep + os.environ["PATH"]}
        with KestrelonApp(extra_env=env, before_start=without_display) as app:
            wait_for("the app's window", lambda: sway.window("dev.kestrelon.app"), timeout=30)
            for step in (check_keys, check_optimized_keys, check_text):
                step(sway, app, term_a)
            check_window_context(sway, app)
            check_foreign_toplevel(sway, app)
            check_mouse(sway, app, wev_log)
            claude = stand_in_claude(tools_of_follow)
            check_profile_following(sway, app, claude)
            if shutil.which("tmux"):
                check_tmux_following(sway, app, claude)
            else:
                print("SKIPPED following tmux's active pane: tmux is not installed")
            if failures:
                print(app.output()[-3000:])
    if failures:
        print(f"{len(failures)} sway check(s) failed")
        return 1
    print("all sway checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
