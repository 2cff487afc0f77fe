"""A headless sway for tests: the wlroots headless backend with the pixman
renderer, run as `nobody` (sway refuses to run as root; root clients may
connect), in a runtime folder of its own under a temporary directory.
Clients get `client_env()`; the app gets `app_env()` (an absolute
WAYLAND_DISPLAY, so it may keep a runtime folder of its own).

    with SwaySession() as sway:
        logger = sway.terminal("logtty-a", "a.log")   # foot running byte_logger.py
        sway.focus("logtty-a")
        sway.read(logger)                              # the bytes it read so far
"""

import glob
import json
import os
import shutil
import subprocess
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))

CONFIG = """xwayland disable
output HEADLESS-1 resolution 1280x720 position 0,0
focus_follows_mouse no
default_border none
"""


def wait_for(description, predicate, timeout=15, interval=0.05):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        value = predicate()
        if value:
            return value
        time.sleep(interval)
    raise TimeoutError(f"timed out waiting for {description}")


class SwaySession:
    def __init__(self):
        self.work = tempfile.mkdtemp(prefix="kestrelon-sway-")
        os.chmod(self.work, 0o755)
        self.runtime = os.path.join(self.work, "xdg")
        os.mkdir(self.runtime, 0o700)
        shutil.chown(self.runtime, "nobody", "nogroup")
        self.config = os.path.join(self.work, "sway.conf")
        with open(self.config, "w") as f:
            f.write(CONFIG)
        os.chmod(self.config, 0o644)
        self.processes = []
        self.sway = None
        self.display = None
        self.ipc = None

    def __enter__(self):
        env = {"PATH": "/usr/bin:/bin", "HOME": self.runtime, "XDG_RUNTIME_DIR": self.runtime,
               "WLR_BACKENDS": "headless", "WLR_RENDERER": "pixman", "WLR_HEADLESS_OUTPUTS": "1",
               "WLR_LIBINPUT_NO_DEVICES": "1"}
        self.sway_log = open(os.path.join(self.work, "sway.log"), "w")
        self.sway = subprocess.Popen(
            ["setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups", "sway", "-c", self.config],
            env=env, stdout=self.sway_log, stderr=self.sway_log)
        try:
            self.ipc = wait_for("sway's IPC socket", lambda: next(iter(
                glob.glob(os.path.join(self.runtime, "sway-ipc.*.sock"))), None))
            self.display = wait_for("sway's Wayland socket", lambda: next(iter(
                sorted(glob.glob(os.path.join(self.runtime, "wayland-*[0-9]")))), None))
            wait_for("sway to answer", lambda: self.msg("-t", "get_version", check=False).returncode == 0)
        except BaseException:
            self.__exit__(None, None, None)
            raise
        return self

    def __exit__(self, *exc):
        for process in reversed(self.processes):
            if process.poll() is None:
                process.terminate()
        for process in self.processes:
            try:
                process.wait(timeout=5)
            except subprocess.TimeoutExpired:
                process.kill()
        if self.sway and self.sway.poll() is None:
            self.sway.terminate()
            try:
                self.sway.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.sway.kill()
        shutil.rmtree(self.work, ignore_errors=True)
        return False

    def client_env(self):
        env = dict(os.environ)
        env.pop("DISPLAY", None)
        env.update({"XDG_RUNTIME_DIR": self.runtime, "WAYLAND_DISPLAY": os.path.basename(self.display),
                    "SWAYSOCK": self.ipc, "XDG_CURRENT_DESKTOP": "sway"})
        return env

    def app_env(self):
        """What the app's environment takes from the session."""
        return {"WAYLAND_DISPLAY": self.display, "SWAYSOCK": self.ipc, "XDG_CURRENT_DESKTOP": "sway",
                "XDG_SESSION_TYPE": "wayland", "GDK_BACKEND": "wayland"}

    def msg(self, *args, check=True):
        result = subprocess.run(["swaymsg", "-s", self.ipc, *args], env=self.client_env(),
                                capture_output=True, text=True, timeout=10)
        if check and result.returncode != 0:
            raise RuntimeError(f"swaymsg {args}: {result.stdout}{result.stderr}")
        return result

    def tree(self):
        return json.loads(self.msg("-t", "get_tree").stdout)

    def windows(self):
        found = []

        def walk(node):
            if node.get("pid") and node.get("type") in ("con", "floating_con"):
                found.append(node)
            for child in node.get("nodes", []) + node.get("floating_nodes", []):
                walk(child)
        walk(self.tree())
        return found

    def window(self, app_id):
        return next((w for w in self.windows() if w.get("app_id") == app_id), None)

    def spawn(self, args, app_id, log=None):
        out = open(log, "w") if log else subprocess.DEVNULL
        process = subprocess.Popen(args, env=self.client_env(), stdout=out, stderr=subprocess.STDOUT)
        self.processes.append(process)
        wait_for(f"the window {app_id}", lambda: self.window(app_id))
        return process

    def terminal(self, app_id, log_name, title=None):
        """A foot window running the byte logger; returns the log's path."""
        path = os.path.join(self.work, log_name)
        open(path, "wb").close()
        self.spawn(["foot", f"--app-id={app_id}", "python3", os.path.join(HERE, "byte_logger.py"), path,
                    *([title] if title else [])], app_id)
        if title:
            wait_for(f"{app_id}'s title", lambda: self.window(app_id).get("name") == title)
        return path

    def focus(self, app_id):
        self.msg(f'[app_id="{app_id}"]', "focus")
        wait_for(f"{app_id} to have the focus", lambda: (self.window(app_id) or {}).get("focused"))

    @staticmethod
    def read(path):
        with open(path, "rb") as f:
            return f.read()
