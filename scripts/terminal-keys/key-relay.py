#!/usr/bin/env python3
"""Runs a program on a pseudo-terminal of its own between it and the
terminal emulator, passing every byte through unchanged both ways, so that
the program sets its keyboard modes (kitty's protocol, xterm's
modifyOtherKeys) and the emulator answers them as if nothing sat between.
Logs every read from the emulator as hex, labelled with the first line of
LABEL_FILE, and appends everything the program writes to SCREEN_LOG (a
replay of it shows the program's screen).

Usage: key-relay.py INPUT_LOG LABEL_FILE SCREEN_LOG -- PROGRAM [ARGS...]"""
import fcntl
import os
import pty
import select
import signal
import struct
import sys
import termios
import tty

input_log, label_path, screen_log = sys.argv[1:4]
command = sys.argv[sys.argv.index("--") + 1:]
fd = sys.stdin.fileno()


def copy_size(_signal=None, _frame=None):
    size = fcntl.ioctl(fd, termios.TIOCGWINSZ, struct.pack("HHHH", 0, 0, 0, 0))
    fcntl.ioctl(master, termios.TIOCSWINSZ, size)


pid, master = pty.fork()
if pid == 0:
    os.execvp(command[0], command)
copy_size()
signal.signal(signal.SIGWINCH, copy_size)
saved = termios.tcgetattr(fd)
tty.setraw(fd)
try:
    with open(input_log, "a", buffering=1) as log, open(screen_log, "ab", buffering=0) as screen:
        log.write("ready\n")
        while True:
            try:
                readable, _, _ = select.select([fd, master], [], [])
            except InterruptedError:
                continue
            if master in readable:
                try:
                    data = os.read(master, 65536)
                except OSError:
                    break
                if not data:
                    break
                screen.write(data)
                os.write(sys.stdout.fileno(), data)
            if fd in readable:
                data = os.read(fd, 1024)
                try:
                    label = open(label_path).read().strip()
                except OSError:
                    label = "?"
                log.write(f"{label}\t{data.hex(' ')}\n")
                os.write(master, data)
finally:
    termios.tcsetattr(fd, termios.TCSADRAIN, saved)
    try:
        os.kill(pid, signal.SIGHUP)
    except ProcessLookupError:
        pass
