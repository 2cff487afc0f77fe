"""Real Wayland desktops for the end-to-end tests, each started headless in a
throwaway folder: sway (wlroots), KWin 5.27 (KDE Plasma) and GNOME Shell 43
(Mutter). KWin and GNOME Shell stand in for harness.ThrowawayDesktop (same
env, work, driver_output and context-manager shape, with a session bus of
their own), so KestrelonApp(desktop=...) runs the real app on them; the app
joins sway through KestrelonApp(extra_env=sway.app_env()) instead, since
sway's runtime folder belongs to the user sway runs as. Each adds what a
test of keys and focus needs:

    with KwinDesktop() as desktop, KestrelonApp(desktop=desktop) as app:
        term = desktop.terminal("logtty-a")        # kitty running byte_logger.py
        desktop.focus(term.app_id)
        app.pad_connect(); app.pad_press("south")
        term.wait_for_bytes(b"\\r")

For one app run whose page a test drives, `with desktop.webdriver():`
starts WebKitWebDriver there and KestrelonApp(desktop=desktop,
webdriver=True) the app through it.

A desktop that cannot start raises DesktopUnavailable with the reason, which
the test turns into SKIPPED.
"""

import contextlib
import glob
import json
import os
import shutil
import signal
import subprocess
import tempfile
import time

from webdriver_client import launch_webdriver, wait_for

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
BYTE_LOGGER = os.path.join(HERE, "byte_logger.py")


class DesktopUnavailable(Exception):
    pass


class Terminal:
    """A native terminal window running the byte logger."""

    def __init__(self, app_id, log_path, process):
        self.app_id = app_id
        self.log_path = log_path
        self.process = process

    def read(self):
        with open(self.log_path, "rb") as f:
            return f.read()

    def clear(self):
        open(self.log_path, "wb").close()

    def wait_for_bytes(self, expected, timeout=5):
        """Waits until the log holds exactly `expected`, then clears it."""
        deadline = time.time() + timeout
        while time.time() < deadline:
            got = self.read()
            if got == expected:
                self.clear()
                return
            if len(got) > len(expected) or not expected.startswith(got):
                break
            time.sleep(0.02)
        time.sleep(0.1)
        got = self.read()
        if got != expected:
            raise AssertionError(f"{self.app_id} read {got!r}, expected {expected!r}")
        self.clear()


class WaylandDesktop:
    """What both desktops share: the folders, the session bus, the processes."""

    socket = None
    driver = None  # inside webdriver()
    driver_log = None

    def __init__(self):
        self.work = tempfile.mkdtemp(prefix="kestrelon-wayland-")
        self.env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "LANG": "C.UTF-8",
            "KESTRELON_AUTOMATION": "1",
            "NO_AT_BRIDGE": "1",
            "PULSE_SERVER": f"unix:{self.work}/no-sound-server",
        }
        for name in ("HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"):
            self.env[name] = os.path.join(self.work, name.lower())
            os.makedirs(self.env[name], mode=0o700)
        self.processes = []
        self.log_path = os.path.join(self.work, "compositor.log")

    def start_bus(self):
        bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                               env=self.env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        self.processes.append(bus)
        self.env["DBUS_SESSION_BUS_ADDRESS"] = bus.stdout.readline().strip()

    def wait_for_socket(self, compositor, timeout=30):
        self.env["WAYLAND_DISPLAY"] = os.path.basename(
            self.wait_for_file(compositor, self.socket, "its socket", timeout))

    def wait_for_file(self, compositor, pattern, what, timeout):
        """The first file in the runtime folder matching `pattern`, once the
        compositor has made it."""
        deadline = time.time() + timeout
        while time.time() < deadline:
            if compositor.poll() is not None:
                raise DesktopUnavailable(f"{self.name} exited with {compositor.returncode}: "
                                         + self.compositor_output()[-1500:])
            found = sorted(glob.glob(os.path.join(self.env["XDG_RUNTIME_DIR"], pattern)))
            if found:
                return found[0]
            time.sleep(0.1)
        raise DesktopUnavailable(f"{self.name} did not open {what} in {timeout} s")

    def compositor_output(self):
        with open(self.log_path, errors="replace") as f:
            return f.read()

    def driver_output(self):
        if not self.driver_log:
            return ""
        with open(self.driver_log, errors="replace") as f:
            return f.read()

    @contextlib.contextmanager
    def webdriver(self):
        """WebKitWebDriver for one app run on this desktop: inside it,
        KestrelonApp(desktop=self, webdriver=True) starts the app through it
        (a Wayland client of this compositor like any other start), drives
        its page, and app.output() is what this run printed."""
        self.driver_log = os.path.join(self.work, f"driver-{time.monotonic_ns()}.log")
        process, self.driver = launch_webdriver(self.env, self.driver_log)
        try:
            yield self.driver
        finally:
            self.driver = None
            process.terminate()
            try:
                process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                process.kill()

    def terminal(self, app_id, title=None, program=None):
        """A terminal window; waits until the desktop lists it (on GNOME
        Shell, until it has the focus: the extension reports only that).
        It runs the byte logger, or `program` (a list) instead. With `title`
        the logger sets the window's title itself."""
        log_path = os.path.join(self.work, f"{app_id}.bytes")
        open(log_path, "wb").close()
        inside = program or ["python3", BYTE_LOGGER, log_path] + ([title] if title else [])
        process = subprocess.Popen(self.terminal_command(app_id) + inside, env=self.env,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.processes.append(process)
        terminal = Terminal(app_id, log_path, process)
        wait_for(f"the terminal {app_id}", lambda: self.window_pid(app_id), timeout=60)
        return terminal

    def gdbus(self, *args):
        return subprocess.run(["gdbus", "call", "--session", *args], env=self.env,
                              capture_output=True, text=True, timeout=20)

    def __enter__(self):
        try:
            self.start()
        except BaseException:
            self.__exit__(None, None, None)
            raise
        return self

    def __exit__(self, *exc):
        for process in reversed(self.processes):
            if process.poll() is None:
                process.send_signal(signal.SIGTERM)
        for process in reversed(self.processes):
            try:
                process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                process.kill()
        shutil.rmtree(self.work, ignore_errors=True)
        return False


class KwinDesktop(WaylandDesktop):
    """KWin 5.27 headless (--virtual) from a plain copy of its binary: the
    installed one carries a file capability these machines cannot grant.
    Desktop entries under XDG_DATA_HOME/applications grant KWin's
    privileged globals; grant(executable) writes one."""

    name = "KWin"
    socket = "wayland-kestrelon"

    def start(self):
        installed = shutil.which("kwin_wayland")
        if not installed or not shutil.which("kitty"):
            raise DesktopUnavailable("kwin_wayland or kitty is not installed")
        binary = os.path.join(self.work, "kwin_wayland")
        shutil.copy(installed, binary)  # the copy has no file capability
        self.env.update({"XDG_SESSION_TYPE": "wayland", "XDG_CURRENT_DESKTOP": "KDE",
                         "KDE_FULL_SESSION": "true", "QT_QPA_PLATFORM": "wayland"})
        self.start_bus()
        log = open(self.log_path, "w")
        compositor = subprocess.Popen(
            [binary, "--virtual", "--width", "1280", "--height", "720", "--no-lockscreen",
             "--socket", self.socket], env=self.env, stdout=log, stderr=log)
        self.processes.append(compositor)
        self.wait_for_socket(compositor)

    def grant(self, executable, name):
        """A desktop entry granting KWin's privileged globals to `executable`."""
        folder = os.path.join(self.env["XDG_DATA_HOME"], "applications")
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, f"{name}.desktop"), "w") as f:
            f.write("[Desktop Entry]\nType=Application\nName=" + name + "\nNoDisplay=true\n"
                    f"Exec={executable}\n"
                    "X-KDE-Wayland-Interfaces=org_kde_kwin_fake_input,org_kde_plasma_window_management\n")

    def terminal_command(self, app_id):
        return ["kitty", "--config", "NONE", "--class", app_id, "--title", app_id,
                "-o", "linux_display_server=wayland"]

    def run_script(self, source):
        """Runs a KWin script; returns the lines it printed."""
        token = f"kestrelon-{time.monotonic_ns()}"
        path = os.path.join(self.work, f"{token}.js")
        with open(path, "w") as f:
            f.write(source.replace("print(", f"print('{token}', "))
        loaded = self.gdbus("-d", "org.kde.KWin", "-o", "/Scripting", "-m",
                            "org.kde.kwin.Scripting.loadScript", path, token)
        if loaded.returncode != 0:
            raise RuntimeError("KWin would not load a script: " + loaded.stderr)
        script_id = loaded.stdout.strip().strip("(),")
        ran = self.gdbus("-d", "org.kde.KWin", "-o", f"/{script_id}", "-m", "org.kde.kwin.Script.run")
        if ran.returncode != 0:
            raise RuntimeError("KWin would not run a script: " + ran.stderr)
        time.sleep(0.2)
        self.gdbus("-d", "org.kde.KWin", "-o", "/Scripting", "-m", "org.kde.kwin.Scripting.unloadScript",
                   token)
        return [line.split(token + " ", 1)[1] for line in self.compositor_output().splitlines()
                if token + " " in line]

    def windows(self):
        """(app id, pid, title, active) of every window."""
        lines = self.run_script(
            "for (const c of workspace.clientList()) print(c.resourceClass + '\\t' + c.pid + '\\t' +"
            " (workspace.activeClient == c ? 1 : 0) + '\\t' + c.caption);\n")
        rows = []
        for line in lines:
            app_id, pid, active, title = line.split("\t", 3)
            rows.append((app_id, int(pid), title, active == "1"))
        return rows

    def window_pid(self, app_id):
        for found, pid, _, _ in self.windows():
            if found == app_id:
                return pid
        return None

    def focus(self, app_id):
        """Activates the window through a KWin script, again while it is not
        active: a window still mapping is not in KWin's list yet."""
        activate = ("for (const c of workspace.clientList())"
                    f" if (c.resourceClass == '{app_id}') workspace.activeClient = c;\n")

        def active():
            if any(found == app_id and is_active for found, _, _, is_active in self.windows()):
                return True
            self.run_script(activate)
            return False

        self.run_script(activate)
        wait_for(f"{app_id} to be active", active, timeout=20)


SWAY_CONFIG = """xwayland disable
output HEADLESS-1 resolution 1280x720 position 0,0
focus_follows_mouse no
default_border none
"""


class SwayDesktop(WaylandDesktop):
    """sway on the wlroots headless backend with the pixman renderer, run as
    `nobody` (sway refuses to run as root; root clients may connect), so its
    runtime folder belongs to nobody. The app gets app_env() (an absolute
    WAYLAND_DISPLAY, so it keeps a runtime folder of its own)."""

    name = "sway"
    socket = "wayland-*[0-9]"

    def start(self):
        if not shutil.which("sway") or not shutil.which("foot"):
            raise DesktopUnavailable("sway or foot is not installed")
        os.chmod(self.work, 0o755)  # nobody reaches its runtime folder through it
        runtime = self.env["XDG_RUNTIME_DIR"]
        shutil.chown(runtime, "nobody", "nogroup")
        config = os.path.join(self.work, "sway.conf")
        with open(config, "w") as f:
            f.write(SWAY_CONFIG)
        os.chmod(config, 0o644)
        env = {"PATH": "/usr/bin:/bin", "HOME": runtime, "XDG_RUNTIME_DIR": runtime,
               "WLR_BACKENDS": "headless", "WLR_RENDERER": "pixman", "WLR_HEADLESS_OUTPUTS": "1",
               "WLR_LIBINPUT_NO_DEVICES": "1"}
        log = open(self.log_path, "w")
        compositor = subprocess.Popen(
            ["setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups", "sway", "-c", config],
            env=env, stdout=log, stderr=log)
        self.processes.append(compositor)
        self.ipc = self.wait_for_file(compositor, "sway-ipc.*.sock", "its IPC socket", 15)
        self.wait_for_socket(compositor, timeout=15)
        self.env.update({"SWAYSOCK": self.ipc, "XDG_CURRENT_DESKTOP": "sway"})
        wait_for("sway to answer", lambda: self.msg("-t", "get_version", check=False).returncode == 0,
                 timeout=15)

    def app_env(self):
        """What the app's environment takes from the session."""
        return {"WAYLAND_DISPLAY": os.path.join(self.env["XDG_RUNTIME_DIR"], self.env["WAYLAND_DISPLAY"]),
                "SWAYSOCK": self.ipc, "XDG_CURRENT_DESKTOP": "sway", "XDG_SESSION_TYPE": "wayland",
                "GDK_BACKEND": "wayland"}

    def msg(self, *args, check=True):
        result = subprocess.run(["swaymsg", "-s", self.ipc, *args], env=self.env,
                                capture_output=True, text=True, timeout=10)
        if check and result.returncode != 0:
            raise RuntimeError(f"swaymsg {args}: {result.stdout}{result.stderr}")
        return result

    def windows(self):
        found = []

        def walk(node):
            if node.get("pid") and node.get("type") in ("con", "floating_con"):
                found.append(node)
            for child in node.get("nodes", []) + node.get("floating_nodes", []):
                walk(child)
        walk(json.loads(self.msg("-t", "get_tree").stdout))
        return found

    def window(self, app_id):
        return next((w for w in self.windows() if w.get("app_id") == app_id), None)

    def window_pid(self, app_id):
        return (self.window(app_id) or {}).get("pid")

    def spawn(self, args, app_id, log):
        """A client whose output goes to `log`; waits for its window."""
        process = subprocess.Popen(args, env=self.env, stdout=open(log, "w"), stderr=subprocess.STDOUT)
        self.processes.append(process)
        wait_for(f"the window {app_id}", lambda: self.window(app_id), timeout=15)
        return process

    def terminal_command(self, app_id):
        return ["foot", f"--app-id={app_id}"]

    def terminal(self, app_id, title=None, program=None):
        terminal = super().terminal(app_id, title, program)
        if title:
            wait_for(f"{app_id}'s title", lambda: self.window(app_id).get("name") == title, timeout=15)
        return terminal

    def focus(self, app_id):
        self.msg(f'[app_id="{app_id}"]', "focus")
        wait_for(f"{app_id} to have the focus", lambda: (self.window(app_id) or {}).get("focused"),
                 timeout=15)


SYSTEM_BUS_CONFIG = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path={socket}</listen>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
    <allow user="*"/>
  </policy>
</busconfig>
"""

FOCUS_EXTENSION = "kestrelon-focus@kestrelon.dev"


class GnomeDesktop(WaylandDesktop):
    """GNOME Shell 43 headless with a virtual monitor. The shell needs a
    system bus, so a permissive stand-in serves it; settings live in a key
    file (no dconf service here). Kestrelon's shell extension is installed
    and enabled before the shell starts (a running shell ignores new
    extensions), and the overview the shell starts in is closed."""

    name = "GNOME Shell"
    socket = "wayland-kestrelon"

    def __init__(self, extension_folder=None):
        super().__init__()
        self.extension_folder = extension_folder

    def start(self):
        if not shutil.which("gnome-shell") or not shutil.which("foot"):
            raise DesktopUnavailable("gnome-shell or foot is not installed")
        self.env.update({"XDG_SESSION_TYPE": "wayland", "XDG_CURRENT_DESKTOP": "GNOME",
                         "GSETTINGS_BACKEND": "keyfile"})
        self.start_system_bus()
        self.start_bus()
        if self.extension_folder:
            target = os.path.join(self.env["XDG_DATA_HOME"], "gnome-shell", "extensions", FOCUS_EXTENSION)
            shutil.copytree(self.extension_folder, target)
            subprocess.run(["gsettings", "set", "org.gnome.shell", "enabled-extensions",
                            f"['{FOCUS_EXTENSION}']"], env=self.env, check=True)
        log = open(self.log_path, "w")
        compositor = subprocess.Popen(
            ["gnome-shell", "--headless", "--wayland", "--no-x11", "--virtual-monitor", "1280x720",
             "--wayland-display", self.socket], env=self.env, stdout=log, stderr=log)
        self.processes.append(compositor)
        self.wait_for_socket(compositor, timeout=60)
        wait_for("the shell on the bus", lambda: self.gdbus(
            "-d", "org.gnome.Shell", "-o", "/org/gnome/Shell", "-m", "org.freedesktop.DBus.Properties.Get",
            "org.gnome.Shell", "OverviewActive").returncode == 0, timeout=60)
        # The shell opens the overview once its start-up animation ends, which
        # on a loaded machine can come well after it is on the bus.
        settled = 0
        deadline = time.time() + 60
        while settled < 3 and time.time() < deadline:
            self.gdbus("-d", "org.gnome.Shell", "-o", "/org/gnome/Shell", "-m",
                       "org.freedesktop.DBus.Properties.Set", "org.gnome.Shell", "OverviewActive", "<false>")
            time.sleep(1)
            settled = settled + 1 if "false" in self.overview_active() else 0
        # The portal's GNOME backend, started by the bus on first use, draws
        # its consent dialog on this display.
        self.gdbus("-d", "org.freedesktop.DBus", "-o", "/org/freedesktop/DBus", "-m",
                   "org.freedesktop.DBus.UpdateActivationEnvironment",
                   f"{{'WAYLAND_DISPLAY': '{self.socket}'}}")

    def press_through_mutter(self, cli, *chords):
        """Presses each (key, modifiers) chord through Mutter's internal
        remote desktop, which needs no consent: a one-shot kestrelon-cli
        opted in to it through settings of its own (so the app under test
        keeps its own choice). How a test answers the portal's dialog."""
        for key, modifiers in chords:
            result = subprocess.run(
                [cli, "invoke", "synthesize_key", json.dumps({"key": key, "modifiers": modifiers})],
                env=self.mutter_env(), capture_output=True, text=True, timeout=60)
            if result.returncode != 0:
                raise RuntimeError(f"{key} through Mutter: {result.stdout}{result.stderr}")
            time.sleep(0.3)

    def mutter_env(self):
        """The session's environment with settings of its own that opt in
        to Mutter's internal remote desktop, for a one-shot kestrelon-cli."""
        data_home = os.path.join(self.work, "mutter-keys")
        settings = os.path.join(data_home, "dev.kestrelon.app", "kestrelon-settings.json")
        if not os.path.exists(settings):
            os.makedirs(os.path.dirname(settings))
            with open(settings, "w") as f:
                f.write('{"gnomeInternalRemoteDesktop": true}')
        return {**self.env, "XDG_DATA_HOME": data_home}

    def answer_portal_dialog(self, cli, allow, asked):
        """Once the app has asked (`asked()` is true) and its dialog has
        taken the focus from the app's window (the extension names no app for
        it), turns on "Allow remote interaction" and shares (Tab, Space,
        Shift+Tab twice, Return), or cancels it (Escape)."""
        wait_for("the portal's dialog", lambda: asked() and self.focused()[0] not in (
            "dev.kestrelon.app", "logtty-a", "logtty-b"), timeout=60)
        # The dialog takes keys once its opening animation has ended, which
        # the shell tells no client; on a loaded machine that took over 1 s.
        time.sleep(3)
        if allow:
            self.press_through_mutter(cli, ("Tab", []), ("Space", []), ("Tab", ["shift"]),
                                      ("Tab", ["shift"]), ("Return", []))
        else:
            self.press_through_mutter(cli, ("Escape", []))

    def overview_active(self):
        return self.gdbus("-d", "org.gnome.Shell", "-o", "/org/gnome/Shell", "-m",
                          "org.freedesktop.DBus.Properties.Get", "org.gnome.Shell", "OverviewActive").stdout

    def start_system_bus(self):
        socket_path = os.path.join(self.work, "system_bus_socket")
        config = os.path.join(self.work, "system-bus.conf")
        with open(config, "w") as f:
            f.write(SYSTEM_BUS_CONFIG.format(socket=socket_path))
        self.processes.append(subprocess.Popen(["dbus-daemon", "--config-file", config, "--nofork"],
                                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        wait_for("the stand-in system bus", lambda: os.path.exists(socket_path))
        self.env["DBUS_SYSTEM_BUS_ADDRESS"] = f"unix:path={socket_path}"

    def terminal_command(self, app_id):
        return ["foot", "--config", "/dev/null", f"--app-id={app_id}", f"--title={app_id}"]

    def focused(self):
        """(app id, pid, title, kind) from the extension."""
        result = self.gdbus("-d", "org.gnome.Shell", "-o", "/dev/kestrelon/Focus", "-m",
                            "dev.kestrelon.Focus.GetFocused")
        if result.returncode != 0:
            raise RuntimeError(result.stderr.strip())
        app_id, pid, title, kind = (part.strip().strip("'") for part in
                                    result.stdout.strip()[1:-1].split(","))
        return app_id, int(pid.replace("uint32 ", "")), title, kind

    def window_pid(self, app_id):
        try:
            found, pid, _, _ = self.focused()
        except RuntimeError:
            return None
        return pid if found == app_id else None
