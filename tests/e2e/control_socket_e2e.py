#!/usr/bin/env python3
"""The running app's control socket end to end, with the real build/kestrelon
under Xvfb: kestrelon-cli app answers as the page does, one instance per
user (also when the control folder cannot be used), a stale socket replaced,
silent clients and a crowd of idle ones holding up nobody, and the
automation pad driving the real engine thread into a focused X window.

    tests/e2e/control_socket_e2e.py
"""

import os
import socket
import subprocess
import sys
import time

from harness import APP, KestrelonApp, app_pids, check, failures, raw_connection, run_checks, wait_for


def check_commands_match_the_page(app):
    page = app.bridge("get_engine_state")
    check("app invoke get_engine_state equals the page's", page == {"ok": True, "value": app.engine_state()},
          page)
    changed = app.app("invoke", "set_active_profile", '{"profileId":"codex"}')
    page = app.bridge("get_engine_state")
    check("a change through the socket is what the page sees",
          changed["activeProfile"] == "codex" and page["value"] == changed, (changed, page))
    result = app.app("invoke", "set_active_profile", '{"profileId":"Codex"}', check=False)
    check("a command's error exits 1 with its text",
          (result.returncode, result.stdout) == (1, '"Unknown profile id: Codex"\n'), result)
    result = app.app("invoke", "Get_engine_state", check=False)
    check("an unknown command exits 2", result.returncode == 2 and "not found" in result.stdout, result)
    result = app.app("invoke", "set_active_profile", "[1]", check=False)
    check("arguments that are not an object exit 2", result.returncode == 2, result)
    check("app show prints true", app.app("show") is True)


def check_single_instance(app):
    second = subprocess.run([APP], env=app.env, capture_output=True, text=True, timeout=30)
    check("a second start exits 0", second.returncode == 0, second)
    check("a second start says so", second.stderr == "Kestrelon is already running; showing its window.\n",
          second.stderr)
    check("a second start prints nothing else", second.stdout == "", second.stdout)
    check("one app process remains", len(app_pids(APP, app.env["XDG_RUNTIME_DIR"])) == 1,
          app_pids(APP, app.env["XDG_RUNTIME_DIR"]))
    check("the first app still answers", app.app("invoke", "dictation_capability") is False)


def check_silent_clients(app):
    silent = raw_connection(app)
    half = raw_connection(app)
    half.sendall(b'{"cmd": "get_engine')
    started = time.monotonic()
    state = app.engine_state()
    elapsed = time.monotonic() - started
    check("a silent client does not delay another", "activeProfile" in state and elapsed < 2, elapsed)
    bad = raw_connection(app)
    bad.sendall(b'not json\n{"cmd":"get_engine_state"}\n')
    lines = read_lines(bad, 2)
    check("a bad line is answered and the next one served",
          lines[0] == '{"ok":false,"error":"Invalid request: not JSON","kind":"request"}'
          and '"ok":true' in lines[1], lines)
    for connection in (silent, half, bad):
        connection.close()


def check_idle_crowd(app):
    crowd = [raw_connection(app) for _ in range(200)]
    for connection in crowd[::2]:
        connection.sendall(b'{"cmd": "get_engine')
    check("with 200 idle connections held, app show still answers", app.app("show") is True)
    second = subprocess.run([APP], env=app.env, capture_output=True, text=True, timeout=30)
    check("with 200 idle connections held, a second start shows the first",
          (second.returncode, second.stderr) == (0, "Kestrelon is already running; showing its window.\n"),
          second)
    for connection in crowd:
        connection.close()


class AppWithoutSocket(KestrelonApp):
    """An app whose control folder cannot be used: it runs without the socket."""

    def _answers(self):
        if self.process.poll() is not None:
            raise RuntimeError(f"the app exited with {self.process.returncode}: {self.output()[-2000:]}")
        return "Control socket not available" in self.output()


def file_in_place_of_the_folder(app):
    with open(os.path.dirname(app.socket_path), "w") as f:
        f.write("not a folder")


def folder_of_another_user(app):
    folder = os.path.dirname(app.socket_path)
    os.makedirs(folder, mode=0o700)
    os.chown(folder, 65534, 65534)


def check_one_engine_without_the_socket(app):
    second = subprocess.run([APP], env=app.env, capture_output=True, text=True, timeout=15)
    check("a second start exits 1", second.returncode == 1, second)
    check("a second start says the app runs and why it was not shown",
          second.stderr.startswith("Kestrelon is already running, but it could not be asked to show its "
                                   "window: "), second.stderr)
    check("one app process remains", len(app_pids(APP, app.env["XDG_RUNTIME_DIR"])) == 1,
          app_pids(APP, app.env["XDG_RUNTIME_DIR"]))


def read_lines(connection, count, timeout=5):
    connection.settimeout(timeout)
    data = b""
    while data.count(b"\n") < count:
        chunk = connection.recv(65536)
        if not chunk:
            break
        data += chunk
    return data.decode().splitlines()


def check_pad(app):
    check("pad connect prints true", app.pad_connect() is True)
    state = wait_for("the pad to connect", lambda: (s := app.controller_state())["connected"] and s)
    check("the controller state shows the pad with its name", state["name"] == "Kestrelon Automation Pad",
          state)
    result = app.app("pad", "connect", check=False)
    check("a second connect is refused",
          (result.returncode, result.stdout) == (2, '"the automation pad is already connected"\n'), result)
    result = app.app("pad", "set", "jump=1", check=False)
    check("an unknown input is refused", (result.returncode, result.stdout) == (2, '"Unknown pad input: jump"\n'),
          result)
    result = app.app("pad", "set", "left_x=2", check=False)
    check("a value out of range is refused", result.returncode == 2 and "left_x" in result.stdout, result)
    app.pad_set(left_x=-1)
    state = wait_for("the stick to move", lambda: (s := app.controller_state())["axes"]["left_x"] < -0.9 and s)
    check("the stick reads as set", state["axes"]["left_x"] < -0.9, state)
    app.pad_set(left_x=0)
    wait_for("the stick to centre", lambda: abs(app.controller_state()["axes"]["left_x"]) < 0.1)

    with app.key_window() as window:
        app.pad_press("south")
        keys = window.wait_for_keys(["Return"])
        check("south down and up types Return exactly once", keys == ["Return"], window.keys())
    check("the engine logged the pad's connection", "Controller connected" in app.output(), app.output()[-1500:])
    check("pad disconnect prints true", app.pad_disconnect() is True)
    wait_for("the pad to disconnect", lambda: not app.controller_state()["connected"])
    result = app.app("pad", "set", "south=1", check=False)
    check("set without a pad is refused", result.returncode == 2, result)


def check_pad_needs_the_switch(app):
    result = app.app("pad", "connect", check=False)
    check("the pad is refused without KESTRELON_AUTOMATION=1",
          (result.returncode, result.stdout) == (2, '"the automation pad needs KESTRELON_AUTOMATION=1"\n'),
          result)


def leave_stale_socket(app):
    folder = os.path.dirname(app.socket_path)
    os.makedirs(folder, mode=0o700)
    stale = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    stale.bind(app.socket_path)
    stale.close()  # the file stays, nobody listens


def check_not_running(app):
    app.stop()
    wait_for("the app to exit", lambda: not app_pids(APP, app.env["XDG_RUNTIME_DIR"]))
    result = app.app("invoke", "get_engine_state", check=False)
    check("with no app, exit 3 and the text",
          (result.returncode, result.stdout, result.stderr) == (3, "", "Kestrelon is not running\n"), result)


def run(name, function, app_class=KestrelonApp, **options):
    try:
        with app_class(**options) as app:
            function(app)
    except Exception as error:  # reported as a failed check
        failures.append(f"{name}: {error}")
        print(f"FAIL {name}: {error}")


def checks():
    run("commands", check_commands_match_the_page, webdriver=True)
    run("single instance", lambda app: (check_single_instance(app), check_silent_clients(app),
                                        check_idle_crowd(app), check_not_running(app)),
        before_start=leave_stale_socket)
    run("a file in place of the control folder", check_one_engine_without_the_socket,
        app_class=AppWithoutSocket, before_start=file_in_place_of_the_folder)
    if os.geteuid() == 0:
        run("a control folder of another user", check_one_engine_without_the_socket,
            app_class=AppWithoutSocket, before_start=folder_of_another_user)
    else:
        print("SKIPPED a control folder of another user: changing a folder's owner needs root")
    run("pad", check_pad)
    run("pad switch", check_pad_needs_the_switch, automation=False)


if __name__ == "__main__":
    sys.exit(run_checks(checks, "all control socket checks passed", binaries=(APP, APP + "-cli")))
