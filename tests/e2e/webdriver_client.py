"""A small WebDriver client and the throwaway desktop the end-to-end test
and scripts/measure-startup run the app in: Xvfb on a free display, a
temporary HOME and XDG folders, and WebKitWebDriver on a free port."""

import base64
import json
import os
import shutil
import socket
import subprocess
import tempfile
import time
import urllib.error
import urllib.request

import process_tree


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def free_display():
    for number in range(90, 140):
        if not os.path.exists(f"/tmp/.X11-unix/X{number}") and not os.path.exists(f"/tmp/.X{number}-lock"):
            return number
    raise RuntimeError("no free X display number")


class WebDriver:
    def __init__(self, port):
        self.base = f"http://127.0.0.1:{port}"
        self.session = None

    def request(self, method, path, body=None, timeout=30):
        data = None if body is None else json.dumps(body).encode()
        req = urllib.request.Request(self.base + path, data=data, method=method,
                                     headers={"Content-Type": "application/json"})
        try:
            with urllib.request.urlopen(req, timeout=timeout) as response:
                return json.loads(response.read() or b"{}").get("value")
        except urllib.error.HTTPError as error:
            raise RuntimeError(f"{method} {path}: {error.code} {error.read().decode(errors='replace')}")

    def wait_ready(self, deadline):
        while time.time() < deadline:
            try:
                return self.request("GET", "/status", timeout=2)
            except (OSError, RuntimeError):
                time.sleep(0.1)
        raise RuntimeError("WebKitWebDriver did not start")

    def start(self, binary):
        capabilities = {"capabilities": {"alwaysMatch": {
            "webkitgtk:browserOptions": {"binary": binary, "args": []}}}}
        self.session = self.request("POST", "/session", capabilities, timeout=60)["sessionId"]

    def s(self, path):
        return f"/session/{self.session}{path}"

    def execute(self, script, *args):
        return self.request("POST", self.s("/execute/sync"), {"script": script, "args": list(args)})

    def execute_async(self, script, *args):
        return self.request("POST", self.s("/execute/async"), {"script": script, "args": list(args)})

    def find_css(self, selector):
        element = self.request("POST", self.s("/element"), {"using": "css selector", "value": selector})
        return next(iter(element.values()))

    def click(self, element):
        self.request("POST", self.s(f"/element/{element}/click"), {})

    def text(self, element):
        return self.request("GET", self.s(f"/element/{element}/text"))

    def screenshot(self, path):
        with open(path, "wb") as f:
            f.write(base64.b64decode(self.request("GET", self.s("/screenshot"))))

    def quit(self):
        if self.session:
            try:
                self.request("DELETE", self.s(""), timeout=10)
            except (OSError, RuntimeError):
                pass
            self.session = None



def launch_webdriver(env, log_path):
    """WebKitWebDriver on a free port with `env` (which the app it starts
    inherits), its output and the app's in `log_path`: (process, WebDriver)."""
    port = free_port()
    with open(log_path, "w") as log:
        process = subprocess.Popen(["WebKitWebDriver", f"--port={port}"], env=env, stdout=log, stderr=log)
    driver = WebDriver(port)
    try:
        driver.wait_ready(time.time() + 15)
    except RuntimeError:
        process.kill()
        process.wait()
        raise
    return process, driver


def wait_for(description, predicate, timeout=10):
    deadline = time.time() + timeout
    last = None
    while time.time() < deadline:
        try:
            last = predicate()
            if last:
                return last
        except RuntimeError as error:
            last = error
        time.sleep(0.05)
    raise RuntimeError(f"timed out waiting for {description}: {last}")


class ThrowawayDesktop:
    """Xvfb, a temporary home, a private session bus and WebKitWebDriver; the
    app starts with automation allowed. With `secret_service` an unlocked
    GNOME Keyring serves the bus; without it the bus address leads nowhere,
    as on a desktop with no session bus. Use as a context manager."""

    def __init__(self, extra_env=None, secret_service=False, webdriver=True, screen="1920x1080x24"):
        self.screen = screen
        self.secret_service = secret_service
        self.webdriver = webdriver
        self.work = tempfile.mkdtemp(prefix="kestrelon-desktop-")
        self.env = dict(os.environ)
        for name in ("HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"):
            self.env[name] = os.path.join(self.work, name.lower())
            os.makedirs(self.env[name], mode=0o700)
        self.display = free_display()
        self.env["DISPLAY"] = f":{self.display}"
        self.env["KESTRELON_AUTOMATION"] = "1"
        self.env.pop("WAYLAND_DISPLAY", None)
        self.env["DBUS_SESSION_BUS_ADDRESS"] = f"unix:path={self.work}/no-session-bus"
        self.env["NO_AT_BRIDGE"] = "1"  # no accessibility bus to outlive the test
        # No sound server answers there: dictation is unavailable unless a
        # test brings its own.
        self.env["PULSE_SERVER"] = f"unix:{self.work}/no-sound-server"
        self.env.update(extra_env or {})
        self.processes = []
        self.driver = None
        self.driver_log = os.path.join(self.work, "driver.log")

    def __enter__(self):
        self.processes.append(subprocess.Popen(
            ["Xvfb", f":{self.display}", "-screen", "0", self.screen, "-nolisten", "tcp"],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        wait_for("Xvfb", lambda: os.path.exists(f"/tmp/.X11-unix/X{self.display}"))
        if self.secret_service:
            self.start_keyring()
        if self.webdriver:
            self.start_webdriver()
        return self

    def start_webdriver(self):
        self.driver_process, self.driver = launch_webdriver(self.env, self.driver_log)
        self.processes.append(self.driver_process)

    def start_keyring(self):
        bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                               env=self.env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        self.processes.append(bus)
        self.env["DBUS_SESSION_BUS_ADDRESS"] = bus.stdout.readline().strip()
        keyring = subprocess.Popen(["gnome-keyring-daemon", "--foreground", "--unlock", "--components=secrets"],
                                   env=self.env, stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
        keyring.stdin.write(b"throwaway-password")
        keyring.stdin.close()
        self.processes.append(keyring)
        probe = ["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus", "/",
                 "org.freedesktop.DBus.NameHasOwner", "string:org.freedesktop.secrets"]
        wait_for("the keyring", lambda: "true" in subprocess.run(
            probe, env=self.env, capture_output=True, text=True).stdout)

    def app_pids(self, binary):
        """The running copies of `binary` this desktop's WebDriver started."""
        def runs_binary(pid):
            try:
                return os.path.realpath(f"/proc/{pid}/exe") == os.path.realpath(binary)
            except OSError:
                return False
        return [pid for pid in process_tree.tree(self.driver_process.pid) if runs_binary(pid)]

    def driver_output(self):
        return open(self.driver_log).read() if os.path.exists(self.driver_log) else ""

    def __exit__(self, *exc):
        if self.driver:
            self.driver.quit()
        for process in reversed(self.processes):
            process.terminate()
            try:
                process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                process.kill()
        shutil.rmtree(self.work, ignore_errors=True)
        return False
