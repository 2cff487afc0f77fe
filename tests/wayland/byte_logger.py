"""A terminal program that records every byte it reads: the raw-mode tty is
what a terminal AI tool reads, so what lands in the log is exactly what the
tool would see. Usage: byte_logger.py LOG"""

import os
import sys
import tty

tty.setraw(0)
with open(sys.argv[1], "ab", buffering=0) as log:
    while True:
        data = os.read(0, 4096)
        if not data:
            break
        log.write(data)
