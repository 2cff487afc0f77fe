#!/usr/bin/env python3
"""A terminal program that records every byte it reads: the terminal is put
in raw mode (no echo, no line editing, no signals, so Ctrl+C arrives as 0x03)
and each read is appended to the log file at once.

    foot --app-id=logtty python3 byte_logger.py out.log [TITLE]
"""

import os
import sys
import termios
import tty


def main():
    log = open(sys.argv[1], "ab", buffering=0)
    if len(sys.argv) > 2:
        # The window title, through the terminal's OSC 2.
        os.write(1, f"\033]2;{sys.argv[2]}\007".encode())
    fd = sys.stdin.fileno()
    saved = termios.tcgetattr(fd)
    tty.setraw(fd)
    try:
        while True:
            data = os.read(fd, 4096)
            if not data:
                break
            log.write(data)
    finally:
        termios.tcsetattr(fd, termios.TCSADRAIN, saved)


if __name__ == "__main__":
    main()
