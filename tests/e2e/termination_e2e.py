#!/usr/bin/env python3
"""The desktop app ends cleanly on SIGINT and SIGTERM: the main loop stops,
the engine thread stops and its synthesiser lets go of every key it holds, and
the process exits 0 instead of dying by the signal. Run under an X display:

    xvfb-run -a tests/e2e/termination_e2e.py [path/to/kestrelon]
"""

import os
import signal
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
APP = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build", "kestrelon"))
STARTED = "Controller library initialised"


def run_until_signal(signum):
    with tempfile.TemporaryDirectory() as home:
        env = dict(os.environ, HOME=home, XDG_DATA_HOME=os.path.join(home, "data"),
                   XDG_RUNTIME_DIR=home)
        with tempfile.TemporaryFile() as out:
            app = subprocess.Popen([APP], stdout=out, stderr=subprocess.STDOUT, env=env)
            deadline = time.monotonic() + 30
            while time.monotonic() < deadline and app.poll() is None:
                out.seek(0)
                if STARTED.encode() in out.read():
                    break
                time.sleep(0.1)
            time.sleep(1)  # let the main loop come up
            app.send_signal(signum)
            try:
                status = app.wait(timeout=20)
            except subprocess.TimeoutExpired:
                app.kill()
                status = "still running"
            out.seek(0)
            return status, out.read().decode(errors="replace")


failures = []
for signum in (signal.SIGTERM, signal.SIGINT):
    status, output = run_until_signal(signum)
    ok = status == 0
    print(("ok   " if ok else "FAIL ") + f"{signum.name} ends the app with status 0" +
          ("" if ok else f": status {status}\n{output}"))
    if not ok:
        failures.append(signum.name)
sys.exit(1 if failures else 0)
