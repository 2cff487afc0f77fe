"""Real xterm and kitty windows (and one that is no terminal) for the focused-tool
tests and measurements: each is found by its own instance name and takes the
input focus through xdotool (XSetInputFocus: the harness's Xvfb has no
window manager).

    from terminals import Kitty, Xterm, engine_profile_reader, real_tool
    with Xterm(app.env, ["bash", "--norc"]) as shell:
        shell.focus()
    with Kitty(app.env, ["bash", "--norc"]) as kitty:   # kitty.open_tab([...])
    read = engine_profile_reader(app)     # the engine's profile, on one socket
    codex = real_tool("codex")            # None when the real-tools cache lacks it
"""

import itertools
import json
import os
import subprocess

from harness import raw_connection, wait_for

REAL_TOOLS = os.path.join(os.environ.get("KESTRELON_REAL_TOOLS_CACHE")
                          or os.path.expanduser("~/.cache/kestrelon-real-tools"), "node_modules", ".bin")
_names = itertools.count()


def real_tool(name):
    """The pinned real tool from scripts/check-real-tools' cache, or None."""
    path = os.path.join(REAL_TOOLS, name)
    return path if os.access(path, os.X_OK) else None


def descendants(pid):
    """The pids of every process below `pid` (children first)."""
    found, queue = [], [pid]
    while queue:
        parent = queue.pop(0)
        try:
            with open(f"/proc/{parent}/task/{parent}/children") as f:
                children = [int(c) for c in f.read().split()]
        except OSError:
            children = []
        found += children
        queue += children
    return found


def command_name(pid):
    try:
        with open(f"/proc/{pid}/comm") as f:
            return f.read().strip()
    except OSError:
        return None


class XWindow:
    """An X program's window, found by the instance name given with -name."""

    name_option = "-name"

    def __init__(self, env, program, arguments, cwd=None):
        self.env = env
        self.name = f"kestrelon-follow-{os.getpid()}-{next(_names)}"
        self.process = subprocess.Popen([program, self.name_option, self.name, *arguments], env=env, cwd=cwd,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.window = None
        wait_for(f"the window {self.name}", self._find, timeout=20)

    def _find(self):
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--classname", self.name], env=self.env,
                               capture_output=True, text=True).stdout.split()
        self.window = found[0] if found else None
        return self.window is not None

    def focus(self):
        subprocess.run(["xdotool", "windowfocus", "--sync", self.window], env=self.env, check=True,
                       timeout=10)

    def runs(self, comm):
        """Whether a process named `comm` runs below the xterm."""
        return any(command_name(pid) == comm for pid in descendants(self.process.pid))

    def close(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(timeout=5)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
        return False


def engine_profile_reader(app):
    """A function that answers the engine's active profile, asked over one
    open control-socket connection (a round trip is well under a
    millisecond, so a poll sees a change as it happens)."""
    connection = raw_connection(app)
    reader = connection.makefile("rb")

    def read():
        connection.sendall(b'{"cmd":"get_engine_state"}\n')
        answer = json.loads(reader.readline())
        return answer["value"]["activeProfile"]

    return read


class Xterm(XWindow):
    """An xterm running `command`."""

    def __init__(self, env, command, cwd=None):
        super().__init__(env, "xterm", ["-e", *command], cwd)


class Kitty(XWindow):
    """A kitty window running `command`: a kitty process of its own, with
    kitty's prewarm helper beside the command's session. open_tab(command)
    adds a tab through kitty's remote control."""

    name_option = "--name"

    def __init__(self, env, command, cwd=None):
        self.socket = f"/tmp/kestrelon-kitty-{os.getpid()}-{next(_names)}"
        super().__init__(env, "kitty", ["--config", "NONE", "-o", "allow_remote_control=yes",
                                        "--listen-on", f"unix:{self.socket}", *command], cwd)

    def open_tab(self, command):
        subprocess.run(["kitty", "@", "--to", f"unix:{self.socket}", "launch", "--type=tab", *command],
                       env=self.env, check=True, capture_output=True, timeout=20)

    def close(self):
        super().close()
        if os.path.exists(self.socket):
            os.unlink(self.socket)


class NoTerminal(XWindow):
    """A window of a program that is no terminal (xmessage)."""

    def __init__(self, env):
        super().__init__(env, "xmessage", ["no terminal"])
