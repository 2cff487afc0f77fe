"""Press-to-bytes latency on the Wayland desktops: the automation pad's south
button pressed through the control socket, until the byte logger in a native
terminal has read the carriage return. Prints the median and the 95th
percentile per desktop, and the same on Xvfb with an xterm (XTest) for
comparison. GNOME is measured twice: through Mutter's internal interface
(gnome) and through the remote-desktop portal (gnome-portal). With --paste,
a type_text of a text the layout lacks ("→", pasted on KDE and GNOME) is
measured instead: until the terminal has read it, and until the command
has answered (the user's clipboard back in place). With --type, the same
for a type_text of "a", which the layout has (typed as a key).
Usage: measure_keys.py [kwin|gnome|gnome-portal|x11 ...] [--presses N] [--paste|--type]"""

import json
import os
import statistics
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "e2e"))
sys.path.insert(0, HERE)
from harness import APP, CLI, ROOT, KestrelonApp, raw_connection, wait_for  # noqa: E402
from wayland_desktops import FOCUS_EXTENSION, DesktopUnavailable, GnomeDesktop, KwinDesktop  # noqa: E402

import subprocess  # noqa: E402


def ask(connection, command, args):
    connection.sendall((json.dumps({"cmd": command, "args": args}) + "\n").encode())
    answer = b""
    while not answer.endswith(b"\n"):
        answer += connection.recv(4096)
    return answer


def set_south(connection, value):
    ask(connection, "app:pad_set", {"inputs": {"south": value}})


def percentiles(samples):
    samples = sorted(samples)
    return statistics.median(samples), samples[max(int(len(samples) * 0.95) - 1, 0)]


def measure(app, term, presses):
    app.pad_connect()
    connection = raw_connection(app)
    samples = []
    for _ in range(presses):
        term.clear()
        started = time.perf_counter()
        set_south(connection, 1)
        while term.read() != b"\r":
            time.sleep(0.0002)
        samples.append((time.perf_counter() - started) * 1000)
        set_south(connection, 0)
        time.sleep(0.05)
    connection.close()
    median, p95 = percentiles(samples)
    return f"press to bytes median {median:.1f} ms, p95 {p95:.1f} ms ({presses} presses)"


PASTED = "→"


TYPED = "a"


def measure_paste(app, term, runs, text=PASTED):
    """type_text of `text` (by default a character the layout lacks),
    through the control socket."""
    connection = raw_connection(app)
    to_bytes, to_answer = [], []
    for _ in range(runs):
        term.clear()
        started = time.perf_counter()
        connection.sendall((json.dumps({"cmd": "type_text", "args": {"text": text}}) + "\n").encode())
        while term.read() != text.encode():
            time.sleep(0.0002)
        to_bytes.append((time.perf_counter() - started) * 1000)
        answer = b""
        while not answer.endswith(b"\n"):
            answer += connection.recv(4096)
        to_answer.append((time.perf_counter() - started) * 1000)
        assert b"error" not in answer.lower(), answer
        time.sleep(0.05)
    connection.close()
    (bytes_median, bytes_p95), (answer_median, answer_p95) = percentiles(to_bytes), percentiles(to_answer)
    what = "pasted text" if text == PASTED else f"typed {text!r}"
    return (f"{what} to bytes median {bytes_median:.1f} ms, p95 {bytes_p95:.1f} ms; command answered "
            f"median {answer_median:.1f} ms, p95 {answer_p95:.1f} ms ({runs} runs)")


def on_kwin(presses, run=measure):
    with KwinDesktop() as desktop:
        term = desktop.terminal("logtty")
        subprocess.run([os.path.join(ROOT, "scripts", "grant-kde-input"), APP], env=desktop.env,
                       check=True, capture_output=True)
        time.sleep(2.5)
        with KestrelonApp(desktop=desktop) as app:
            desktop.focus(term.app_id)
            return run(app, term, presses)


def gnome_settings(opted_in):
    """Settings for a start on GNOME: Mutter's internal interface or the portal."""
    def write(app):
        folder = os.path.join(app.env["XDG_DATA_HOME"], "dev.kestrelon.app")
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, "kestrelon-settings.json"), "w") as f:
            json.dump({"gnomeInternalRemoteDesktop": opted_in, "startMinimized": opted_in}, f)
    return write


def on_gnome(presses, run=measure, portal=False):
    """Mutter's internal interface, or (portal) the remote-desktop portal
    with its dialog allowed through keys sent by Mutter's interface."""
    extension = os.path.join(ROOT, "build", "gnome-shell-extension", "legacy", FOCUS_EXTENSION)
    with GnomeDesktop(extension_folder=extension) as desktop:
        with KestrelonApp(desktop=desktop, before_start=gnome_settings(not portal)) as app:
            if portal:
                desktop.answer_portal_dialog(
                    CLI, allow=True, asked=lambda: "GNOME is asking" in app.output())
                wait_for("the portal's answer", lambda: "Remote interaction allowed" in app.output(),
                         timeout=30)
            term = desktop.terminal("logtty")
            return run(app, term, presses)


def on_gnome_portal(presses, run=measure):
    return on_gnome(presses, run, portal=True)


def on_x11(presses, run=measure):
    """The same press on Xvfb into an xterm, for comparison (XTest)."""
    with KestrelonApp() as app:
        log_path = os.path.join(app.desktop.work, "xterm.bytes")
        open(log_path, "wb").close()
        xterm = subprocess.Popen(["xterm", "-title", "logtty", "-e", "python3",
                                  os.path.join(HERE, "byte_logger.py"), log_path], env=app.env)
        try:
            time.sleep(3)
            subprocess.run(["xdotool", "search", "--sync", "--name", "logtty",
                            "windowfocus", "--sync"], env=app.env, check=True, timeout=20)

            class Term:
                def read(self):
                    with open(log_path, "rb") as f:
                        return f.read()

                def clear(self):
                    open(log_path, "wb").close()

            return run(app, Term(), presses)
        finally:
            xterm.terminate()


def main():
    args = sys.argv[1:]
    presses = 50
    if "--presses" in args:
        index = args.index("--presses")
        presses = int(args[index + 1])
        del args[index:index + 2]
    run = measure
    if "--paste" in args:
        args.remove("--paste")
        run = measure_paste
    if "--type" in args:
        args.remove("--type")
        run = lambda app, term, runs: measure_paste(app, term, runs, TYPED)  # noqa: E731
    desktops = {"kwin": on_kwin, "gnome": on_gnome, "gnome-portal": on_gnome_portal, "x11": on_x11}
    for name in args or list(desktops):
        try:
            print(f"{name}: {desktops[name](presses, run)}")
        except DesktopUnavailable as reason:
            print(f"{name}: SKIPPED ({reason})")


if __name__ == "__main__":
    main()
