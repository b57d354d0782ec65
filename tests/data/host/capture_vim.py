#!/usr/bin/env python3
"""Captures what vim draws on an 80x24 hp70092 terminal into vim_hp70092.bin.

Run once from anywhere (needs vim); the capture is checked in, so the tests
do not need vim. Opens a small file, types a line at its end, and keeps every
byte vim sent up to that point.
"""
import fcntl, os, pty, select, struct, sys, tempfile, termios, time

here = os.path.dirname(os.path.abspath(__file__))
out_path = os.path.join(here, "vim_hp70092.bin")

work = tempfile.mkdtemp()
doc = os.path.join(work, "notes.txt")
with open(doc, "w") as f:
    f.write("alpha line\nbeta line\ngamma line\n")


def read_for(fd, seconds, sink):
    end = time.time() + seconds
    while time.time() < end:
        r, _, _ = select.select([fd], [], [], 0.05)
        if r:
            try:
                data = os.read(fd, 4096)
            except OSError:
                return
            if not data:
                return
            sink.extend(data)


pid, fd = pty.fork()
if pid == 0:
    os.environ["TERM"] = "hp70092"
    os.environ["LINES"] = "24"
    os.environ["COLUMNS"] = "80"
    os.execvp("vim", ["vim", "-u", "NONE", "-i", "NONE", "-N", "--noplugin", doc])

fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 24, 80, 0, 0))
captured = bytearray()
read_for(fd, 2.0, captured)
os.write(fd, b"Goinserted by test\x1b")
read_for(fd, 1.0, captured)
os.write(fd, b":set ruler\r")
read_for(fd, 1.0, captured)
with open(out_path, "wb") as f:
    f.write(bytes(captured))
os.write(fd, b":q!\r")
read_for(fd, 1.0, bytearray())
os.waitpid(pid, 0)
print("wrote", out_path, len(captured), "bytes")
