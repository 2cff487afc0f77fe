#!/usr/bin/env python3
"""Reads the terminal in raw mode and logs every read as hex, labelled with
the key the driver says it is sending (the first line of LABEL_FILE)."""
import os
import sys
import termios
import tty

log_path, label_path = sys.argv[1], sys.argv[2]
fd = sys.stdin.fileno()
saved = termios.tcgetattr(fd)
tty.setraw(fd)
try:
    with open(log_path, "a", buffering=1) as log:
        log.write("ready\n")
        while True:
            data = os.read(fd, 64)
            if not data or data == b"\x04\x04":
                break
            try:
                label = open(label_path).read().strip()
            except OSError:
                label = "?"
            log.write(f"{label}\t{data.hex(' ')}\n")
finally:
    termios.tcsetattr(fd, termios.TCSADRAIN, saved)
