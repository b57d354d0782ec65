#!/usr/bin/env python3
# A Hayes-style modem for the serial tests: every command line (ended by CR)
# is written to the log file given as the argument; "at...dt..." is answered
# with CONNECT 19200, any other command with OK.
import os
import sys

log = open(sys.argv[1], "ab", buffering=0)
line = b""
while True:
    data = os.read(0, 1024)
    if not data:
        break
    for b in data:
        if b == 13:
            log.write(line + b"\n")
            if line.lower().startswith(b"at") and b"dt" in line.lower():
                os.write(1, b"\r\nCONNECT 19200\r\n")
            elif line:
                os.write(1, b"\r\nOK\r\n")
            line = b""
        elif b != 10:
            line += bytes([b])
