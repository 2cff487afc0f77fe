"""Real Wayland desktops for the end-to-end tests, each started headless in a
throwaway folder with its own session bus: KWin 5.27 (KDE Plasma) and GNOME
Shell 43 (Mutter). Each stands in for harness.ThrowawayDesktop (same env,
work, driver_output and context-manager shape), so KestrelonApp(desktop=...)
runs the real app on it, and adds what a test of keys and focus needs:

    with KwinDesktop() as desktop, KestrelonApp(desktop=desktop) as app:
        term = desktop.terminal("logtty-a")        # kitty running byte_logger.py
        desktop.focus(term)
        app.pad_connect(); app.pad_press("south")
        term.wait_for_bytes(b"\\r")

A desktop that cannot start raises DesktopUnavailable with the reason, which
the test turns into SKIPPED.
"""

import os
import shutil
import signal
import subprocess
import tempfile
import time

from webdriver_client import wait_for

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
        path = os.path.join(self.env["XDG_RUNTIME_DIR"], self.socket)
        deadline = time.time() + timeout
        while time.time() < deadline:
            if compositor.poll() is not None:
                raise DesktopUnavailable(f"{self.name} exited with {compositor.returncode}: "
                                         + self.compositor_output()[-1500:])
            if os.path.exists(path):
                self.env["WAYLAND_DISPLAY"] = self.socket
                return
            time.sleep(0.1)
        raise DesktopUnavailable(f"{self.name} did not open its socket in {timeout} s")

    def compositor_output(self):
        with open(self.log_path, errors="replace") as f:
            return f.read()

    def driver_output(self):
        return ""

    def terminal(self, app_id):
        """A terminal window; waits until the desktop lists it (on GNOME
        Shell, until it has the focus: the extension reports only that)."""
        log_path = os.path.join(self.work, f"{app_id}.bytes")
        open(log_path, "wb").close()
        process = subprocess.Popen(self.terminal_command(app_id, log_path), env=self.env,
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

    def terminal_command(self, app_id, log_path):
        return ["kitty", "--config", "NONE", "--class", app_id, "--title", app_id,
                "-o", "linux_display_server=wayland",
                "python3", BYTE_LOGGER, log_path]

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

    def focus(self, terminal):
        """Activates the terminal's window through a KWin script."""
        self.run_script("for (const c of workspace.clientList())"
                        f" if (c.resourceClass == '{terminal.app_id}') workspace.activeClient = c;\n")
        wait_for(f"{terminal.app_id} to be active", lambda: any(
            app_id == terminal.app_id and active for app_id, _, _, active in self.windows()))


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

    def terminal_command(self, app_id, log_path):
        return ["foot", "--config", "/dev/null", f"--app-id={app_id}", f"--title={app_id}",
                "python3", BYTE_LOGGER, log_path]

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
