"""The end-to-end harness: the real build/kestrelon under Xvfb in a throwaway
desktop (temporary HOME, XDG_DATA_HOME, XDG_RUNTIME_DIR, a private D-Bus),
reached through its control socket with build/kestrelon-cli, optionally
through WebKitWebDriver, with an automation pad and an X window that records
the keys it receives.

    from harness import KestrelonApp, AppError

    with KestrelonApp(webdriver=True) as app:                # automation on
        state = app.app("invoke", "get_engine_state")        # parsed JSON
        app.pad_connect()                                    # "Kestrelon Automation Pad"
        with app.key_window() as window:                     # takes the X focus
            app.pad_press("south")                           # down, then up
            window.wait_for_keys(["Return"])
        app.bridge("get_controller_state")                   # the page's own bridge call
        app.driver.find_css("[data-testid=...]")             # plain WebDriver

API (keep it small; tests/e2e/*_e2e.py build on it):
- KestrelonApp(automation=True, webdriver=False, secret_service=False,
  extra_env=None, before_start=None): a context manager. With `webdriver`
  the WebDriver session starts the app (automation is then required);
  `before_start(app)` runs after the throwaway desktop exists and before the
  app starts (to seed settings or leave a stale socket). On exit the app,
  the driver, Xvfb and the bus are stopped and the folders removed.
- app.app(*args, check=True): runs `kestrelon-cli app ARGS...` and returns its
  standard output parsed as JSON; on a non-zero exit raises AppError (with
  .status, .stdout, .stderr) unless check=False, which returns the
  CompletedProcess instead.
- app.pad_connect(name=None), app.pad_set(**inputs) (values as numbers:
  south=1, left_x=-0.5), app.pad_press(button), app.pad_disconnect().
- app.controller_state(), app.engine_state(): the live records.
- app.bridge(cmd, args=None): a call through the page's bridge (needs
  webdriver); returns {"ok": ..., "value"/"error": ...}.
- app.engine(): the engine state through the page's bridge; app.js(script,
  *args), app.text(selector), app.attr(selector, name), app.click(selector)
  (naming what covers the element when the click fails), app.wait_attr(...),
  app.pick_profile(profile), app.open_settings(), app.close_settings().
- screenshot(app, name) (the window as the screen shows it, into build/),
  resize(app, width, height), idle_changes(app, seconds) (DOM mutations and
  animations while nothing happens), wait_settled(app) (no animation runs),
  focus_app_window(app) (the X focus on the app's own window).
- app.key_window(): an X window that takes the focus and records key
  presses; .keys() is the list of ("down"|"up", keysym) so far,
  .wait_for_keys(keysyms) waits until the key-downs are exactly those.
- app.output(): what the app printed so far (standard output and error;
  with webdriver, the driver's log). Leaving the context on an exception
  prints its last 3000 characters.
- KestrelonApp(desktop=D) runs the app on another desktop with the same
  shape (tests/wayland/wayland_desktops.py: KWin, GNOME Shell); the caller
  enters and leaves D itself, so one desktop can outlive several app runs.
  With webdriver, the run goes inside `with D.webdriver():` (the driver
  starts the app as a client of that desktop).
- app.env, app.driver (None without webdriver), app.socket_path, app.pid().
- wait_for(description, predicate, timeout=10): re-exported from
  webdriver_client.
- skip_setup_wizard(driver): waits for the setup wizard, which covers the
  window 1.5 s after a start without a controller, and closes it with
  "Skip setup".
- check(desc, condition, detail=""): prints "ok   desc" or "FAIL desc:
  detail"; a failed check is added to `failures`, the list a test's main()
  reports and exits on.
- run_checks(body, passed, binaries=(APP, CLI)): a test program's main():
  refuses to start without the built binaries, runs `body()` (an exception
  is one more failed check), prints the summary and returns the exit status.
"""

import json
import os
import re
import socket
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from webdriver_client import ThrowawayDesktop, wait_for  # noqa: E402,F401

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
APP = os.path.join(ROOT, "build", "kestrelon")
CLI = os.path.join(ROOT, "build", "kestrelon-cli")

# Calls the shell's bridge the way the page's bridge module does.
BRIDGE_CALL = """
const [cmd, args, done] = arguments;
window.webkit.messageHandlers.kestrelon.postMessage(JSON.stringify({cmd, args}))
  .then(done, (e) => done({ok: false, error: 'postMessage rejected: ' + e}));
"""

KEY_WINDOW = r"""
import sys, tkinter as tk
root = tk.Tk()
root.title("kestrelon-e2e-keys")
root.geometry("320x120+20+20")
def say(*words):
    print(*words, flush=True)
root.bind("<KeyPress>", lambda e: say("down", e.keysym))
root.bind("<KeyRelease>", lambda e: say("up", e.keysym))
root.bind("<FocusIn>", lambda e: say("focus"))
def command(*_):
    line = sys.stdin.readline()
    if not line:
        root.destroy()
    elif line.strip() == "focus":
        root.focus_force()
root.tk.createfilehandler(sys.stdin, tk.READABLE, command)
root.after(50, root.focus_force)
root.mainloop()
"""


# The failed checks of this test program, in order.
failures = []


def check(desc, condition, detail=""):
    print(("ok   " if condition else "FAIL ") + desc + ("" if condition else f": {detail}"))
    if not condition:
        failures.append(desc)


def run_checks(body, passed, binaries=(APP, CLI)):
    for binary in binaries:
        if not os.access(binary, os.X_OK):
            print(f"missing {binary}: build it first", file=sys.stderr)
            return 1
    try:
        body()
    except Exception as error:  # reported as a failed check
        failures.append(f"error: {error}")
        print(f"FAIL {error}")
    if failures:
        print(f"{len(failures)} check(s) failed")
        return 1
    print(passed)
    return 0


def skip_setup_wizard(driver, timeout=10):
    wait_for("the setup wizard", lambda: driver.execute(
        "return document.querySelector('[data-testid=setup-wizard]') !== null"), timeout)
    driver.execute("""const skip = [...document.querySelectorAll('[data-testid=setup-wizard] button')]
                        .find((b) => b.textContent.trim() === 'Skip setup');
                      skip.click();""")
    wait_for("the setup wizard to close",
             lambda: driver.execute("return document.querySelector('[data-testid=setup-wizard]') === null"))


class AppError(RuntimeError):
    def __init__(self, args, result):
        super().__init__(f"kestrelon-cli app {' '.join(args)} exited {result.returncode}: "
                         f"{result.stdout.strip()} {result.stderr.strip()}")
        self.status = result.returncode
        self.stdout = result.stdout
        self.stderr = result.stderr


class KeyWindow:
    """A Tk window in its own process that reports the keys it receives."""

    def __init__(self, env):
        self.process = subprocess.Popen([sys.executable, "-c", KEY_WINDOW], env=env, text=True,
                                        stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        self.lines = []
        self.lock = threading.Lock()
        threading.Thread(target=self._read, daemon=True).start()
        wait_for("the key window's focus", lambda: "focus" in self._snapshot())

    def _read(self):
        for line in self.process.stdout:
            with self.lock:
                self.lines.append(line.strip())

    def _snapshot(self):
        with self.lock:
            return list(self.lines)

    def focus(self):
        count = self._snapshot().count("focus")
        self.process.stdin.write("focus\n")
        self.process.stdin.flush()
        wait_for("the key window's focus", lambda: self._snapshot().count("focus") > count)

    def keys(self):
        return [tuple(line.split(" ", 1)) for line in self._snapshot() if line.startswith(("down ", "up "))]

    def downs(self):
        return [key for kind, key in self.keys() if kind == "down"]

    def wait_for_keys(self, keysyms, timeout=5, settle=0.3):
        """Waits until the key-downs are `keysyms`, then a little longer to
        catch any extra one; returns the key-downs seen."""
        wait_for(f"keys {keysyms}", lambda: len(self.downs()) >= len(keysyms), timeout)
        time.sleep(settle)
        return self.downs()

    def close(self):
        if self.process.poll() is None:
            self.process.stdin.close()
            try:
                self.process.wait(timeout=5)
            except subprocess.TimeoutExpired:
                self.process.kill()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
        return False


class KestrelonApp:
    def __init__(self, automation=True, webdriver=False, secret_service=False, extra_env=None,
                 before_start=None, app=APP, cli=CLI, desktop=None):
        if webdriver and not automation:
            raise ValueError("WebDriver needs KESTRELON_AUTOMATION=1")
        self.automation = automation
        self.webdriver = webdriver
        self.before_start = before_start
        self.binary = app
        self.cli_binary = cli
        self.owns_desktop = desktop is None
        self.desktop = desktop or ThrowawayDesktop(extra_env=extra_env, secret_service=secret_service,
                                                   webdriver=webdriver)
        self.env = self.desktop.env
        if not automation:
            self.env.pop("KESTRELON_AUTOMATION", None)
        self.socket_path = os.path.join(self.env["XDG_RUNTIME_DIR"], "dev.kestrelon.app", "control.sock")
        self.driver = None
        self.process = None
        self.log_path = os.path.join(self.desktop.work, "app.log")

    # Starting and stopping.

    def __enter__(self):
        if self.owns_desktop:
            self.desktop.__enter__()
        try:
            if self.before_start:
                self.before_start(self)
            self.start()
        except BaseException:
            self.__exit__(None, None, None)
            raise
        return self

    def start(self):
        if self.webdriver:
            self.driver = self.desktop.driver
            self.driver.start(self.binary)
        else:
            log = open(self.log_path, "w")
            self.process = subprocess.Popen([self.binary], env=self.env, stdout=log, stderr=log)
        wait_for("the control socket", self._answers, timeout=30)
        if self.webdriver:
            wait_for("the page", lambda: self.driver.execute(
                "return !!(window.webkit && window.webkit.messageHandlers.kestrelon)"))

    def _answers(self):
        if self.process and self.process.poll() is not None:
            raise RuntimeError(f"the app exited with {self.process.returncode}: {self.output()[-2000:]}")
        return self.app("invoke", "dictation_capability", check=False).returncode == 0

    def stop(self):
        if self.driver:
            self.driver.quit()
            self.driver = None
        if self.process and self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.process.kill()

    def __exit__(self, exc_type, *exc):
        try:
            if exc_type is not None and issubclass(exc_type, Exception):
                # What the app printed is what a failure needs beside it.
                print(self.output()[-3000:])
            self.stop()
        finally:
            if self.owns_desktop:
                self.desktop.__exit__(exc_type, *exc)
        return False

    # Talking to the app.

    def cli(self, *args):
        return subprocess.run([self.cli_binary, *args], env=self.env, capture_output=True, text=True,
                              timeout=60)

    def app(self, *args, check=True):
        result = self.cli("app", *args)
        if not check:
            return result
        if result.returncode != 0:
            raise AppError(args, result)
        return json.loads(result.stdout)

    def controller_state(self):
        return self.app("invoke", "get_controller_state")

    def engine_state(self):
        return self.app("invoke", "get_engine_state")

    def bridge(self, cmd, args=None):
        if not self.driver:
            raise RuntimeError("bridge() needs KestrelonApp(webdriver=True)")
        return self.driver.execute_async(BRIDGE_CALL, cmd, args or {})

    def engine(self):
        """The engine state as the page's bridge reports it now."""
        reply = self.bridge("get_engine_state")
        if not reply.get("ok"):
            raise RuntimeError(f"get_engine_state: {reply}")
        return reply["value"]

    # The page (needs webdriver).

    def js(self, script, *args):
        return self.driver.execute(script, *args)

    def attr(self, selector, name):
        return self.js("const e = document.querySelector(arguments[0]); return e && e.getAttribute(arguments[1]);",
                       selector, name)

    def text(self, selector):
        return self.js("const e = document.querySelector(arguments[0]); return e && e.textContent;", selector)

    def click(self, selector):
        try:
            self.driver.click(self.driver.find_css(selector))
        except Exception:
            # Name what covers the element: that is what a failure needs to say.
            cover = self.js("""const e = document.querySelector(arguments[0]);
                if (!e) return 'no element';
                const r = e.getBoundingClientRect();
                const top = document.elementFromPoint(r.x + r.width / 2, r.y + r.height / 2);
                return top ? top.outerHTML.slice(0, 300) : 'nothing';""", selector)
            print(f"clicking {selector} failed; on top of it: {cover}")
            raise

    def wait_attr(self, selector, name, value, timeout=5):
        return wait_for(f"{selector} {name}={value}", lambda: self.attr(selector, name) == value, timeout)

    def pick_profile(self, profile):
        self.click("[data-testid=profile-picker]")
        wait_for("the profile menu", lambda: self.js(
            "return document.querySelector('[role=menu][aria-label=\"Tool profiles\"]') !== null"))
        self.click(f"[role=menuitem][data-profile={profile}]")
        wait_for("the menu to close", lambda: self.js("return document.querySelector('[role=menu]') === null"))

    # The Settings dialog among the page's dialogs: Help, once opened, stays
    # in the page as a hidden dialog of its own.
    SETTINGS_DIALOG = ("[...document.querySelectorAll('[role=dialog][aria-labelledby]')].find(d => "
                       "document.getElementById(d.getAttribute('aria-labelledby'))?.textContent === 'Settings')")

    def open_settings(self):
        self.click("button[aria-label=Settings]")
        wait_for("the Settings dialog", lambda: self.js(f"return {self.SETTINGS_DIALOG} !== undefined"))

    def close_settings(self):
        label = self.js(f"return {self.SETTINGS_DIALOG}.getAttribute('aria-labelledby')")
        self.click(f'[role=dialog][aria-labelledby="{label}"] button[aria-label=Close]')
        wait_for("the dialog to close", lambda: self.js(f"return {self.SETTINGS_DIALOG} === undefined"))

    # The automation pad.

    def pad_connect(self, name=None):
        return self.app("pad", "connect", *([name] if name else []))

    def pad_set(self, **inputs):
        return self.app("pad", "set", *[f"{name}={value}" for name, value in inputs.items()])

    def pad(self, **inputs):
        """Sets inputs of the pad (south=1, left_x=-0.5)."""
        self.pad_set(**inputs)

    def pad_press(self, button, hold=0.05):
        """Presses and releases a button, holding it long enough for several
        engine ticks to see it down."""
        self.pad_set(**{button: 1})
        time.sleep(hold)
        self.pad_set(**{button: 0})

    def pad_disconnect(self):
        return self.app("pad", "disconnect")

    # The desktop.

    def key_window(self):
        return KeyWindow(self.env)

    def output(self):
        if self.process is None:
            return self.desktop.driver_output()
        with open(self.log_path, errors="replace") as f:
            return f.read()

    def pid(self):
        """The app's process id (the one serving the control socket)."""
        for pid in app_pids(self.binary, self.env["XDG_RUNTIME_DIR"]):
            return pid
        return None


def screenshot(app, name):
    """The app's window as the screen shows it (WebDriver's own screenshot
    needs the compositing renderer, which the app turns off)."""
    width, height = app.js("return [window.innerWidth, window.innerHeight]")
    tree = subprocess.run(["xwininfo", "-root", "-tree"], env=app.desktop.env, capture_output=True, text=True).stdout
    # Lines read: 0x1a00003 "Kestrelon": ("dev.kestrelon.app" ...)  1200x800+40+0  +40+0
    match = re.search(rf'"Kestrelon".*?\s{width}x{height}[+-]-?\d+[+-]-?\d+\s+\+(-?\d+)\+(-?\d+)', tree)
    x, y = (int(match.group(1)), int(match.group(2))) if match else (0, 0)
    path = os.path.join(ROOT, "build", name)
    subprocess.run(["import", "-window", "root", "-crop", f"{width}x{height}+{x}+{y}", "+repage", path],
                   env=app.desktop.env, check=True, timeout=30)
    return path


def resize(app, width, height):
    # At the screen's corner, so that a window as large as the screen is shot whole.
    app.driver.request("POST", app.driver.s("/window/rect"), {"x": 0, "y": 0, "width": width, "height": height})
    wait_for(f"a {width} x {height} page", lambda: app.js(
        "return window.innerWidth === arguments[0] && window.innerHeight === arguments[1]", width, height))


def idle_changes(app, seconds=2.0):
    """DOM mutations and running animations while nothing happens."""
    app.driver.request("POST", app.driver.s("/timeouts"), {"script": int(seconds * 1000) + 5000})
    return app.driver.execute_async("""
const [ms, done] = arguments;
let mutations = 0;
const seen = [];
const observer = new MutationObserver((records) => {
  mutations += records.length;
  for (const r of records.slice(0, 3)) seen.push(r.type + ' ' + (r.attributeName || '') + ' on ' + r.target.nodeName + ' ' + (r.target.className || ''));
});
observer.observe(document.body, {subtree: true, childList: true, attributes: true, characterData: true});
setTimeout(() => {
  observer.disconnect();
  const animations = document.getAnimations().length;
  done(mutations || animations ? {mutations, animations, seen: seen.slice(0, 6)} : {mutations, animations});
}, ms);
""", int(seconds * 1000))


SETTLED = """
const done = arguments[0];
requestAnimationFrame(() => requestAnimationFrame(() => done(document.getAnimations().length === 0)));
"""


def wait_settled(app):
    """Waits until the page has drawn two frames (a resize's layout is done)
    and no animation or transition runs."""
    wait_for("the page to settle", lambda: app.driver.execute_async(SETTLED))


def focus_app_window(app):
    """Gives the X focus to the app's own window, as a click on it would."""
    tree = subprocess.run(["xwininfo", "-root", "-tree"], env=app.desktop.env, capture_output=True, text=True).stdout
    # The toplevel reads: 0x200002 "Kestrelon": ("dev.kestrelon.app" "Kestrelon")  1200x800+360+140 ...
    match = re.search(r'(0x[0-9a-f]+) "Kestrelon": \("dev.kestrelon.app" "Kestrelon"\)', tree)
    if not match:
        raise RuntimeError("the app's window is not on the screen")
    subprocess.run(["xdotool", "windowfocus", "--sync", match.group(1)],
                   env=app.desktop.env, check=True, timeout=30, capture_output=True)


def app_pids(binary, runtime_dir):
    """Processes running `binary` with XDG_RUNTIME_DIR=runtime_dir."""
    found = []
    wanted = f"XDG_RUNTIME_DIR={runtime_dir}".encode()
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            if os.readlink(f"/proc/{entry}/exe") != os.path.realpath(binary):
                continue
            with open(f"/proc/{entry}/environ", "rb") as f:
                if wanted in f.read().split(b"\0"):
                    found.append(int(entry))
        except OSError:
            continue
    return found


def raw_connection(app):
    """A plain connection to the app's control socket."""
    connection = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    connection.connect(app.socket_path)
    return connection
