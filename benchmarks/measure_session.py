#!/usr/bin/env python3
"""Whole-program measurements of Morvex beside other X terminals, under Xvfb,
against one loopback telnetd.

    ./scripts/build.sh
    benchmarks/measure_session.py [--morvex build/morvex] [--runs 5]
                                  [--peers xterm,urxvt,st,alacritty | --xterm]

Morvex connects by a script (ADDR 127.0.0.1:<port>); each peer runs the
telnet client (`<peer> -e telnet 127.0.0.1 <port>`) against the same telnetd
(inetutils, a shell behind it). The peers are Debian's xterm, rxvt-unicode
(urxvt), st (stterm) and alacritty (drawn by Mesa's software renderer);
--peers chooses among them (default: every one installed; `none` for Morvex
alone) and --xterm is short for --peers xterm. A peer that cannot run here
is said so and left out. Each one is started once before the runs, not
measured; then the runs take the programs in turn, rotated (each starts a
run in its turn).

What it measures (medians over the runs; everything on 127.0.0.1):
  mapped      from starting the program to its window being mapped;
  prompt      from starting the program to the host's first prompt drawn:
              the start before the runs finds the rows of the prompt's line
              (where a typed letter's echo goes) and their pictures once the
              prompt is up (the cursor's states, with and without the
              keyboard); after the window is mapped those rows are read in a
              tight loop and the first picture that is one of them counts
              (the middle between the start of the read before and the end
              of that read). Before the prompt those rows are empty or hold
              the cursor alone: a telnet client's own lines go above them;
  idle cpu    the processor time of the terminal's own process, in ms a
              second, over 5 s (--idle-seconds) with the keyboard given to
              its window and nothing on the link (the kernel's run time of
              each of its threads, /proc/<pid>/task/*/schedstat);
  idle wakes  how many times a second, over the same 5 s, the terminal's
              threads were woken and run (schedstat's count of runs): an
              idle Morvex wakes for its cursor's blink steps, one every
              150 ms, and for nothing else;
  quiet cpu   the same two, over the next 5 s, with nothing to blink: the
  quiet wakes shell behind telnetd has hidden the cursor, in the terminal's
              own language (Morvex ESC *dR, the peers ESC [?25l), and shows
              it again after;
  memory      the terminal process's anonymous memory (smaps_rollup) when
              idle after connecting, and 5 s after the escape-dense flood;
  echo        from a key press (XTest) to the echoed character being drawn:
              the rows the echo is drawn in (found once, from a typed and
              erased letter) are read (XGetImage) in a tight loop and the
              first picture that is neither of the cursor's two blink states
              counts; the time is the middle between the start of the read
              before it and the end of that read. Only those rows are read:
              a whole window takes the X server milliseconds to read, and
              would hold up the key and the echo it measures;
  floods      10 MB (--megabytes) of plain text, and escape-dense text (a
              cursor address, an inverse short text and another letter, an
              erase to the end of the line every tenth time) as 10 MB of
              Morvex's sequences (ESC &a<r>r<c>C, ESC &dB, ESC &d@, ESC K)
              and the same screen work in the peers' (ESC [ r ; c H,
              ESC [ 7 m, ESC [ 0 m, ESC [ K), written by the shell behind
              telnetd, until the terminal has answered the status request
              sent after them: a helper under bash takes the time, asks and
              reads the reply (Morvex: ESC ^ DC1, a reply ending with a
              carriage return; the peers: ESC [ 6 n, read -d R up to the
              last letter of ESC [ r ; c R).

It prints each one's figures (median, least, most) and the side-by-side
table: Morvex's medians, and for each peer its time ÷ Morvex's (below 1, the
peer is quicker) and its own memory and idle processor time.

Needs Xvfb, socat, telnetd (inetutils-telnetd at /usr/sbin/telnetd) and
libX11/libXtst; the peers need the telnet client (inetutils-telnet) and bash."""

import argparse
import ctypes
import ctypes.util
import hashlib
import os
import shutil
import signal
import socket
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)


# ---------------------------------------------------------------- X access

class XWindowAttributes(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int), ("height", ctypes.c_int),
                ("border_width", ctypes.c_int), ("depth", ctypes.c_int), ("visual", ctypes.c_void_p),
                ("root", ctypes.c_ulong), ("c_class", ctypes.c_int), ("bit_gravity", ctypes.c_int),
                ("win_gravity", ctypes.c_int), ("backing_store", ctypes.c_int),
                ("backing_planes", ctypes.c_ulong), ("backing_pixel", ctypes.c_ulong),
                ("save_under", ctypes.c_int), ("colormap", ctypes.c_ulong),
                ("map_installed", ctypes.c_int), ("map_state", ctypes.c_int),
                ("all_event_masks", ctypes.c_long), ("your_event_mask", ctypes.c_long),
                ("do_not_propagate_mask", ctypes.c_long), ("override_redirect", ctypes.c_int),
                ("screen", ctypes.c_void_p)]


class XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.POINTER(ctypes.c_char)),
                ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
                ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int),
                ("bits_per_pixel", ctypes.c_int)]


class X:
    IS_VIEWABLE = 2
    Z_PIXMAP = 2

    def __init__(self, display):
        self.x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
        self.xtst = ctypes.CDLL(ctypes.util.find_library("Xtst") or "libXtst.so.6")
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x11.XDefaultRootWindow.restype = ctypes.c_ulong
        self.x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.x11.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                                        ctypes.POINTER(ctypes.c_ulong),
                                        ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)),
                                        ctypes.POINTER(ctypes.c_uint)]
        self.x11.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong,
                                                  ctypes.POINTER(XWindowAttributes)]
        self.x11.XFree.argtypes = [ctypes.c_void_p]
        self.x11.XGetImage.restype = ctypes.POINTER(XImage)
        self.x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                       ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        self.x11.XDestroyImage = None
        self.x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.x11.XKeysymToKeycode.restype = ctypes.c_ubyte
        self.x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
        self.x11.XStringToKeysym.restype = ctypes.c_ulong
        self.x11.XFlush.argtypes = [ctypes.c_void_p]
        self.x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        self.xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        self.x11.XSetInputFocus.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_ulong]
        self.x11.XWarpPointer.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_int,
                                          ctypes.c_int, ctypes.c_uint, ctypes.c_uint, ctypes.c_int, ctypes.c_int]
        self.dpy = None
        for _ in range(200):
            self.dpy = self.x11.XOpenDisplay(display.encode())
            if self.dpy:
                break
            time.sleep(0.02)
        if not self.dpy:
            raise RuntimeError("cannot open display " + display)
        self.root = self.x11.XDefaultRootWindow(self.dpy)
        # A window may go between listing it and asking for its attributes
        # (a peer's start-up window, a terminal that ends): Xlib's own
        # handler would end the measurement; the request then just fails.
        handler_type = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)
        self._error_handler = handler_type(lambda dpy, event: 0)
        self.x11.XSetErrorHandler(self._error_handler)

    def viewable_windows(self):
        """(window, width, height) of the mapped top-level windows."""
        root, parent = ctypes.c_ulong(), ctypes.c_ulong()
        children, n = ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
        if not self.x11.XQueryTree(self.dpy, self.root, ctypes.byref(root), ctypes.byref(parent),
                                   ctypes.byref(children), ctypes.byref(n)):
            return []
        out = []
        for i in range(n.value):
            a = XWindowAttributes()
            if self.x11.XGetWindowAttributes(self.dpy, children[i], ctypes.byref(a)) and \
                    a.map_state == self.IS_VIEWABLE:
                out.append((children[i], a.width, a.height))
        if children:
            self.x11.XFree(children)
        return out

    def pixels(self, window, width, height, top=0):
        """The rows top..top+height of the window's picture, as bytes (4 per pixel)."""
        img = self.x11.XGetImage(self.dpy, window, 0, top, width, height, 0xFFFFFFFF, self.Z_PIXMAP)
        if not img:
            return None
        size = img.contents.bytes_per_line * img.contents.height
        data = ctypes.string_at(img.contents.data, size)
        # XDestroyImage is a macro; its data and the structure go with XFree.
        self.x11.XFree(img.contents.data)
        self.x11.XFree(img)
        return data

    def picture(self, window, width, height, top=0):
        """A digest of the window's picture (of its rows top..top+height)."""
        data = self.pixels(window, width, height, top)
        return None if data is None else hashlib.blake2b(data, digest_size=16).digest()

    def park_pointer(self, x, y):
        """Moves the pointer to (x, y) on the root window, away from the terminals'
        windows, so that none of them has the keyboard until it is given."""
        self.x11.XWarpPointer(self.dpy, 0, self.root, 0, 0, 0, 0, x, y)
        self.x11.XSync(self.dpy, 0)

    def focus(self, window):
        """Gives the keyboard to a window (there is no window manager)."""
        self.x11.XSetInputFocus(self.dpy, window, 1, 0)  # RevertToPointerRoot, CurrentTime
        self.x11.XSync(self.dpy, 0)

    def key(self, name):
        code = self.x11.XKeysymToKeycode(self.dpy, self.x11.XStringToKeysym(name.encode()))
        self.xtst.XTestFakeKeyEvent(self.dpy, code, 1, 0)
        self.xtst.XTestFakeKeyEvent(self.dpy, code, 0, 0)
        self.x11.XFlush(self.dpy)

    def type_text(self, text):
        names = {" ": "space", "/": "slash", ".": "period", "-": "minus", ";": "semicolon", ">": "greater",
                 "$": "dollar", "_": "underscore", "\n": "Return", "'": "apostrophe", "&": "ampersand",
                 "%": "percent", "+": "plus", "=": "equal", ",": "comma", "|": "bar", "\\": "backslash"}
        shifted = set(">$_&%+|")
        shift = self.x11.XKeysymToKeycode(self.dpy, self.x11.XStringToKeysym(b"Shift_L"))
        for ch in text:
            name = names.get(ch, ch)
            code = self.x11.XKeysymToKeycode(self.dpy, self.x11.XStringToKeysym(name.encode()))
            if ch in shifted:
                self.xtst.XTestFakeKeyEvent(self.dpy, shift, 1, 0)
            self.xtst.XTestFakeKeyEvent(self.dpy, code, 1, 0)
            self.xtst.XTestFakeKeyEvent(self.dpy, code, 0, 0)
            if ch in shifted:
                self.xtst.XTestFakeKeyEvent(self.dpy, shift, 0, 0)
            self.x11.XSync(self.dpy, 0)
            time.sleep(0.01)


# ---------------------------------------------------------------- helpers

def free_port():
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    return port


def wait_for(predicate, timeout, step=0.001):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        value = predicate()
        if value:
            return value
        time.sleep(step)
    return None


def anonymous_kb(pid):
    with open(f"/proc/{pid}/smaps_rollup") as f:
        for line in f:
            if line.startswith("Anonymous:"):
                return int(line.split()[1])
    return 0


def runs_on_processor(pid):
    """How many times the process's threads were put on a processor so far:
    each wake-up from a wait is one (the third field of schedstat)."""
    total = 0
    try:
        for tid in os.listdir(f"/proc/{pid}/task"):
            try:
                with open(f"/proc/{pid}/task/{tid}/schedstat") as f:
                    total += int(f.read().split()[2])
            except (OSError, ValueError, IndexError):
                pass
    except OSError:
        pass
    return total


def cpu_seconds(pid):
    """The processor time the process has had so far (all its threads).

    The kernel's run time of each thread (/proc/<pid>/task/*/schedstat) is
    kept in nanoseconds; /proc/<pid>/stat's utime + stime, read where that
    is missing, counts 10 ms ticks, too coarse for a millisecond a second."""
    total, found = 0, False
    try:
        for tid in os.listdir(f"/proc/{pid}/task"):
            try:
                with open(f"/proc/{pid}/task/{tid}/schedstat") as f:
                    total += int(f.read().split()[0])
                    found = True
            except (OSError, ValueError, IndexError):
                pass
    except OSError:
        pass
    if found:
        return total / 1e9
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    # Fields 14 and 15 (utime, stime); the split starts at field 3.
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def dense_units(language):
    """The escape-dense stream's units: the same screen work in each language.

    A cursor address, an inverse short text, the end of the inverse and one
    more letter; an erase to the end of the line every tenth time."""
    texts = [b"ab", b"xyz", b"q", b"field"]
    n = 0
    while True:
        row, col, text = n % 24, (n * 11) % 76, texts[n % 4]
        if language == "hp":
            unit = b"\x1b&a%dr%dC\x1b&dB%s\x1b&d@z" % (row, col, text)
            if n % 10 == 0:
                unit += b"\x1bK"
        else:
            unit = b"\x1b[%d;%dH\x1b[7m%s\x1b[0mz" % (row + 1, col + 1, text)
            if n % 10 == 0:
                unit += b"\x1b[K"
        yield unit
        n += 1


def write_dense(path, size, language, units=None):
    """Writes whole units only (a cut sequence would swallow the status
    request): as many as fit in size, or the given number; gives the number."""
    out = bytearray()
    n = 0
    for unit in dense_units(language):
        if (units is None and len(out) + len(unit) > size) or (units is not None and n == units):
            break
        out += unit
        n += 1
    with open(path, "wb") as f:
        f.write(bytes(out))
    return n


def write_plain(path, size):
    line = b"The quick brown fox jumps over the lazy dog 0123456789 ABCDEFGHIJKLMNOPQRSTUVWXYZ\r\n"
    with open(path, "wb") as f:
        f.write((line * (size // len(line) + 1))[:size])


# ---------------------------------------------------------------- terminals

class Terminal:
    """How one terminal is started and asked for its status."""

    def __init__(self, key, title, names=(), env=None, language="vt"):
        self.key, self.title, self.names = key, title, names
        self.env = env or {}
        self.language = language
        self.path = None
        self.min_width = 200

    def find(self):
        for name in self.names:
            path = shutil.which(name)
            if path:
                return path
        return None


def morvex_terminal(path):
    t = Terminal("morvex", "Morvex", language="hp")
    t.path = path
    t.min_width = 600  # the terminal window, not the smaller start-up picture
    return t


PEERS = {
    "xterm": Terminal("xterm", "xterm", ("xterm",)),
    "urxvt": Terminal("urxvt", "rxvt-unicode", ("urxvt", "rxvt-unicode")),
    "st": Terminal("st", "st", ("stterm", "st")),
    # Under Xvfb there is no GPU: Mesa's software renderer draws it.
    "alacritty": Terminal("alacritty", "alacritty", ("alacritty",),
                          env={"LIBGL_ALWAYS_SOFTWARE": "1", "WINIT_X11_SCALE_FACTOR": "1"}),
}


class Session:
    """Xvfb, telnetd behind socat, and the terminals connected to it."""

    def __init__(self, args, work):
        self.args, self.work = args, work
        self.procs = []
        self.display = args.display
        if os.path.exists("/tmp/.X11-unix/X" + self.display.lstrip(":")):
            raise RuntimeError(f"display {self.display} is in use: choose another with --display")
        self.start(["Xvfb", self.display, "-screen", "0", "1280x1024x24", "-nolisten", "tcp"])
        self.x = X(self.display)
        # No window manager: the keyboard goes where the pointer is until a
        # window is given it. The pointer waits in a corner no window covers.
        self.x.park_pointer(1279, 1023)
        self.port = free_port()
        self.start(["socat", f"TCP-LISTEN:{self.port},bind=127.0.0.1,reuseaddr,fork",
                    "EXEC:/usr/sbin/telnetd -h -E /bin/sh,nofork"])
        wait_for(lambda: self._listening(), 5, 0.01)

    def _listening(self):
        try:
            socket.create_connection(("127.0.0.1", self.port), 0.2).close()
            return True
        except OSError:
            return False

    def start(self, cmd, **kw):
        p = subprocess.Popen(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, **kw)
        self.procs.append(p)
        return p

    def launch(self, terminal):
        """Starts the terminal connecting to telnetd.

        Gives (process, (window, width, height), the start time, the time it
        was seen mapped)."""
        env = dict(os.environ, DISPLAY=self.display)
        for name in ("WAYLAND_DISPLAY", "QT_QPA_PLATFORM"):
            env.pop(name, None)
        env.update(terminal.env)
        if terminal.key == "morvex":
            home = tempfile.mkdtemp(dir=self.work)
            script = os.path.join(home, "connect.txt")
            with open(script, "w") as f:
                f.write(f"ADDR 127.0.0.1:{self.port}\r\n")
            env["MORVEX_HOME"] = home
            cmd = [terminal.path, script]
        else:
            cmd = [terminal.path, "-e", self.args.telnet_path, "127.0.0.1", str(self.port)]
        before = {w for w, _, _ in self.x.viewable_windows()}
        t0 = time.monotonic()
        p = self.start(cmd, env=env)
        found = wait_for(lambda: [w for w in self.x.viewable_windows()
                                  if w[0] not in before and w[1] >= terminal.min_width] or p.poll() is not None,
                         20, 0.0005)
        t1 = time.monotonic()
        if found is True or not found:
            if p.poll() is None:
                p.kill()
            p.wait()
            raise RuntimeError("its window did not appear" if not found else f"it exited with status {p.returncode}")
        return p, found[0], t0, t1

    def stop(self, p):
        p.terminate()
        try:
            p.wait(10)
        except subprocess.TimeoutExpired:
            p.kill()
            p.wait()

    def close(self):
        for p in reversed(self.procs):
            if p.poll() is None:
                p.send_signal(signal.SIGTERM)
                try:
                    p.wait(5)
                except subprocess.TimeoutExpired:
                    p.kill()
                    p.wait()


# ---------------------------------------------------------------- pictures

def band_of(data, width, band):
    """The digest of rows band[0]..band[0]+band[1] of a whole picture."""
    line = width * 4
    return hashlib.blake2b(data[band[0] * line:(band[0] + band[1]) * line], digest_size=16).digest()


def stable_pictures(x, win, seconds, band):
    """The band's distinct pictures over a while (the cursor's blink states)."""
    seen = set()
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        seen.add(x.picture(win[0], win[1], band[1], band[0]))
        time.sleep(0.01)
    return seen


def echo_band(x, win):
    """The rows the echo of a typed character is drawn in: (top, height).

    A letter is typed and the first group of rows that changed is found in
    the whole picture (a few pixels more above and below, to hold the
    cursor). The
    samples then read only those rows: reading a whole large window takes
    the X server milliseconds, during which it can neither deliver the key
    nor draw the echo, and the read's length would count in the time."""
    w, width, height = win
    time.sleep(0.7)
    before = x.pixels(w, width, height)
    x.key("z")
    time.sleep(0.5)
    after = x.pixels(w, width, height)
    x.key("BackSpace")
    time.sleep(0.5)
    line = width * 4
    rows = [y for y in range(height) if before[y * line:(y + 1) * line] != after[y * line:(y + 1) * line]]
    if not rows:
        return 0, height
    # The first group of changed rows is the typed line; a status line
    # further down that shows the cursor's place changes too, later.
    last = rows[0]
    for y in rows[1:]:
        if y > last + 2:
            break
        last = y
    top = max(0, rows[0] - 4)
    return top, min(height, last + 5) - top


class PromptPicture:
    """What the host's first prompt looks like in one terminal's window.

    Found by a start before the measured runs: once the prompt has been
    drawn and nothing else comes, the rows the typed text goes in (the
    prompt's line, found as for the echo) are taken in every picture seen
    for a while, with and without the keyboard (the cursor's states). In a
    measured start the first picture of those rows that is one of them is
    the prompt drawn. The prompt is the last thing the host sends, and
    before it those rows are empty or hold the cursor alone; a telnet
    client's own lines (Trying…, Connected…) go in the rows above."""

    def __init__(self, session, terminal):
        x = session.x
        p, win, _, _ = session.launch(terminal)
        try:
            time.sleep(2.5)
            wholes = {}
            for focused in (False, True):
                if focused:
                    x.focus(win[0])
                    time.sleep(0.3)
                end = time.monotonic() + 1.5
                while time.monotonic() < end:
                    data = x.pixels(win[0], win[1], win[2])
                    if data is not None:
                        wholes[hashlib.blake2b(data, digest_size=16).digest()] = data
                    time.sleep(0.03)
            self.band = echo_band(x, win)
            self.settled = {band_of(data, win[1], self.band) for data in wholes.values()}
            self.size = win[1:]
        finally:
            session.stop(p)

    def wait(self, x, win, t_mapped, timeout=15):
        """The time the prompt was first seen drawn: the middle between the
        start of the read before and the end of the read that saw it."""
        if win[1:] != self.size:
            return None
        last = t_mapped
        while True:
            start = time.monotonic()
            pic = x.picture(win[0], win[1], self.band[1], self.band[0])
            end = time.monotonic()
            if pic in self.settled:
                return (last + end) / 2
            if start - t_mapped > timeout:
                return None
            last = start


def measure_echo(x, win, samples):
    times = []
    letters = "abcdefghij"
    band = echo_band(x, win)
    for i in range(samples):
        base = stable_pictures(x, win, 0.7, band)
        if len(base) > 3:
            continue  # something else is changing the window; try again
        # The clock is read before the key goes: a pause of this program
        # between the two would otherwise leave the echo out of the time.
        t0 = time.monotonic()
        x.key(letters[i % len(letters)])
        last = t0  # the start of the read before
        while True:
            start = time.monotonic()
            pic = x.picture(win[0], win[1], band[1], band[0])
            end = time.monotonic()
            if pic not in base:
                # Drawn after the read before began and before this one ended.
                times.append(((last + end) / 2 - t0) * 1000)
                break
            last = start
            if start - t0 > 2:
                break
    # Clear the typed line.
    x.key("Return")
    return times


def idle(p, seconds, results, name):
    """The process's processor time (ms a second) and wake-ups (a second)
    over the next seconds, as results[name + " cpu"] and [name + " wakes"]."""
    c0, r0, w0 = cpu_seconds(p.pid), runs_on_processor(p.pid), time.monotonic()
    time.sleep(seconds)
    c1, r1, w1 = cpu_seconds(p.pid), runs_on_processor(p.pid), time.monotonic()
    results[name + " cpu"].append((c1 - c0) * 1000 / (w1 - w0))
    results[name + " wakes"].append((r1 - r0) / (w1 - w0))


def cursor(x, work, terminal, shown):
    """Has the shell behind telnetd show or hide the terminal's cursor, in
    the terminal's own language (Morvex: ESC * d Q / ESC * d R; the peers:
    ESC [ ? 25 h / ESC [ ? 25 l)."""
    if terminal.language == "hp":
        sequence = "\\033*dQ" if shown else "\\033*dR"
    else:
        sequence = "\\033[?25h" if shown else "\\033[?25l"
    helper = os.path.join(work, f"cursor-{terminal.key}-{'on' if shown else 'off'}.sh")
    with open(helper, "w") as f:
        f.write(f"printf '{sequence}'\n")
    x.type_text(f"bash {helper}\n")


def run_flood(x, data, work, label, terminal):
    """Has the shell write the file, ask for the status and read the reply; seconds.

    The helper runs under bash. Morvex is asked with its own status request
    (ESC ^ DC1), whose reply ends with a carriage return; the others with the
    cursor position report (ESC [ 6 n), whose reply ESC [ r ; c R has no end
    of line: read -d R reads it up to its last letter, without line editing."""
    done = os.path.join(work, f"done-{label}")
    if os.path.exists(done):
        os.unlink(done)
    helper = os.path.join(work, f"flood-{label}.sh")
    if terminal.language == "hp":
        before, request, read, after = "stty -echo", "\\033^\\021", "read -r r", "stty echo"
    else:
        before, request, read, after = ("stty -echo -icanon min 1", "\\033[6n", "read -r -s -d R r",
                                        "stty echo icanon")
    with open(helper, "w") as f:
        f.write(f"{before}\n"
                f"s=$(date +%s.%N); cat {data}; printf '{request}'; {read}; e=$(date +%s.%N)\n"
                f"{after}\n"
                f"echo \"$s $e\" > {done}.tmp; mv {done}.tmp {done}\n")
    x.type_text(f"bash {helper}\n")
    if not wait_for(lambda: os.path.exists(done), 180, 0.05):
        raise RuntimeError("the flood did not finish: " + label)
    s, e = open(done).read().split()
    return float(e) - float(s)


# ---------------------------------------------------------------- the runs

# (name, unit, row of the table)
CASES = [
    ("mapped", "ms", "start-up to the window mapped"),
    ("prompt", "ms", "start-up to the host's first prompt drawn"),
    ("echo", "ms", "key → echo drawn"),
    ("plain", "s", "{mb} MB plain text until a status request is answered"),
    ("dense", "s", "escape-dense, the same screen work in each one's language"),
    ("memory", "MB", "memory idle, anonymous"),
    ("idle cpu", "ms a second", "processor time while idle"),
    ("idle wakes", "a second", "wake-ups while idle"),
    ("quiet cpu", "ms a second", "processor time while idle, nothing to blink (cursor hidden)"),
    ("quiet wakes", "a second", "wake-ups while idle, nothing to blink (cursor hidden)"),
    ("memory after", "MB", "memory 5 s after the escape-dense flood, anonymous"),
]


def measure_run(session, terminal, prompt, run, work, files, args, results):
    p, win, t0, t_mapped = session.launch(terminal)
    try:
        measure_started(session, terminal, prompt, run, work, files, args, results, p, win, t0, t_mapped)
    finally:
        session.stop(p)


def measure_started(session, terminal, prompt, run, work, files, args, results, p, win, t0, t_mapped):
    x = session.x
    results["mapped"].append((t_mapped - t0) * 1000)
    t_prompt = prompt.wait(x, win, t_mapped)
    if t_prompt is None:
        print(f"  {terminal.title}: the first prompt was not recognised in run {run + 1}", flush=True)
    else:
        results["prompt"].append((t_prompt - t0) * 1000)
    x.focus(win[0])
    time.sleep(1.0)
    idle(p, args.idle_seconds, results, "idle")
    results["memory"].append(anonymous_kb(p.pid) / 1024)
    # The same with nothing to blink: the host hides the cursor (its own
    # language's sequence), and shows it again after.
    cursor(x, work, terminal, False)
    time.sleep(1.5)
    idle(p, args.idle_seconds, results, "quiet")
    cursor(x, work, terminal, True)
    time.sleep(0.5)
    results["echo"] += measure_echo(x, win, args.echo_samples)
    plain, dense = files["plain"], files[terminal.language]
    label = f"{terminal.key}{run}"
    results["plain"].append(run_flood(x, plain, work, "plain" + label, terminal))
    results["dense"].append(run_flood(x, dense, work, "dense" + label, terminal))
    time.sleep(5)
    results["memory after"].append(anonymous_kb(p.pid) / 1024)
    shown = f"{results['prompt'][-1]:.0f} ms" if t_prompt is not None else "-"
    print(f"run {run + 1} {terminal.title}: mapped {results['mapped'][-1]:.0f} ms, prompt {shown}, "
          f"idle {results['idle cpu'][-1]:.2f} ms/s, plain {results['plain'][-1]:.2f} s, "
          f"dense {results['dense'][-1]:.2f} s", flush=True)


def figure(value, unit):
    if unit == "s":
        return f"{value:.2f} s"
    if unit == "ms":
        return f"{value:.0f} ms" if value >= 10 else f"{value:.2f} ms"
    if unit == "MB":
        return f"{value:.1f} MB"
    if unit == "a second":
        return f"{value:.1f} a second"
    return f"{value:.2f} ms a second"


def report(terminals, results, args, loads):
    morvex = terminals[0]
    print(f"\n{morvex.path}, {args.runs} runs, {args.megabytes} MB floods, load average "
          f"{loads[0][0]:.1f} / {loads[0][1]:.1f} / {loads[0][2]:.1f} before, "
          f"{loads[1][0]:.1f} / {loads[1][1]:.1f} / {loads[1][2]:.1f} after ({os.cpu_count()} processors)")
    for t in terminals:
        print(f"\n{t.title} ({t.path})")
        for key, unit, _ in CASES:
            values = results[t.key][key]
            if values:
                print(f"  {key:14} median {statistics.median(values):9.2f}   min {min(values):9.2f}   "
                      f"max {max(values):9.2f}   {unit} (n={len(values)})")
    if len(terminals) < 2:
        return
    print("\nside by side, medians: for the peers the times are peer's ÷ Morvex's (below 1, the peer "
          "is quicker), memory and processor time their own")
    print("| case | " + " | ".join(t.title for t in terminals) + " |")
    print("|---" * (len(terminals) + 1) + "|")
    for key, unit, row in CASES:
        base = results[morvex.key][key]
        cells = [figure(statistics.median(base), unit) if base else "-"]
        for t in terminals[1:]:
            values = results[t.key][key]
            if not values:
                cells.append("-")
            elif unit in ("ms", "s") and base and statistics.median(base) > 0:
                cells.append(f"{statistics.median(values) / statistics.median(base):.2f}")
            else:
                cells.append(figure(statistics.median(values), unit))
        print(f"| {row.format(mb=args.megabytes)} | " + " | ".join(cells) + " |")


def choose_peers(args):
    """The peers to measure: those asked for, or every one installed."""
    if args.xterm:
        wanted, asked = ["xterm"], True
    elif args.peers is None:
        wanted, asked = list(PEERS), False
    elif args.peers.strip().lower() in ("", "none"):
        return []
    else:
        wanted, asked = [name.strip() for name in args.peers.split(",") if name.strip()], True
        unknown = [name for name in wanted if name not in PEERS]
        if unknown:
            sys.exit(f"unknown peer {', '.join(unknown)}: choose from {', '.join(PEERS)}")
    if args.xterm_path != "xterm":
        PEERS["xterm"].names = (args.xterm_path,)
    chosen = []
    for name in wanted:
        t = PEERS[name]
        t.path = t.find()
        if t.path:
            chosen.append(t)
        elif asked:
            sys.exit(f"{t.title} is not installed ({' or '.join(t.names)})")
        else:
            print(f"{t.title} is not installed: left out", flush=True)
    if chosen and not shutil.which(args.telnet_path):
        if asked:
            sys.exit(f"the telnet client ({args.telnet_path}) is not installed")
        print(f"the telnet client ({args.telnet_path}) is not installed: the peers are left out", flush=True)
        return []
    return chosen


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--morvex", default=os.path.join(ROOT, "build", "morvex"))
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--display", default=":57")
    ap.add_argument("--echo-samples", type=int, default=15)
    ap.add_argument("--megabytes", type=int, default=10)
    ap.add_argument("--idle-seconds", type=float, default=5.0)
    ap.add_argument("--peers", help="comma-separated, from " + ", ".join(PEERS) +
                    "; 'none' for Morvex alone (default: every one installed)")
    ap.add_argument("--xterm", action="store_true", help="the same as --peers xterm")
    ap.add_argument("--xterm-path", default="xterm")
    ap.add_argument("--telnet-path", default="telnet")
    args = ap.parse_args()
    for tool in ["Xvfb", "socat"]:
        if not shutil.which(tool):
            sys.exit(f"{tool} is not installed")
    if not os.access("/usr/sbin/telnetd", os.X_OK):
        sys.exit("telnetd (inetutils-telnetd) is not installed")
    args.morvex = os.path.abspath(args.morvex)
    if not os.access(args.morvex, os.X_OK):
        sys.exit(f"{args.morvex} is not built")
    terminals = [morvex_terminal(args.morvex)] + choose_peers(args)

    work = tempfile.mkdtemp(prefix="morvex-measure-")
    files = {"plain": os.path.join(work, "plain.bin"), "hp": os.path.join(work, "dense-hp.bin"),
             "vt": os.path.join(work, "dense-vt.bin")}
    write_plain(files["plain"], args.megabytes << 20)
    units = write_dense(files["hp"], args.megabytes << 20, "hp")
    write_dense(files["vt"], 0, "vt", units)
    loads = [os.getloadavg()]
    session = Session(args, work)
    try:
        # A first start of each, not measured, finds its prompt's picture
        # (and brings its files into the page cache); one that cannot run
        # here is left out.
        prompts = {}
        for t in list(terminals):
            try:
                prompts[t.key] = PromptPicture(session, t)
            except RuntimeError as e:
                if t.key == "morvex":
                    raise
                print(f"{t.title} cannot run here ({e}): left out", flush=True)
                terminals.remove(t)
        results = {t.key: {key: [] for key, _, _ in CASES} for t in terminals}
        for run in range(args.runs):
            # Rotated: each one starts a run in its turn.
            k = run % len(terminals)
            for t in terminals[k:] + terminals[:k]:
                try:
                    measure_run(session, t, prompts[t.key], run, work, files, args, results[t.key])
                except RuntimeError as e:
                    print(f"run {run + 1} {t.title}: {e}", flush=True)
    finally:
        session.close()
        shutil.rmtree(work, ignore_errors=True)
    loads.append(os.getloadavg())
    report(terminals, results, args, loads)


if __name__ == "__main__":
    main()
