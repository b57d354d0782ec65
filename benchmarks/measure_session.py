#!/usr/bin/env python3
"""Whole-program measurements of Morvex under Xvfb against a loopback telnetd.

    ./scripts/build.sh
    benchmarks/measure_session.py [--morvex build/morvex] [--runs 5] [--xterm]

What it measures (medians over the runs; everything on 127.0.0.1):
  start-up    from starting the program with a script that connects
              (ADDR 127.0.0.1:<port>) to the terminal window being mapped;
  echo        from a key press (XTest) to the echoed character being drawn:
              the rows the echo is drawn in (found once, from a typed and
              erased letter) are read (XGetImage) in a tight loop and the
              first picture that is neither of the cursor's two blink states
              counts; the time is the middle between the start of the read
              before it and the end of that read. Only those rows are read:
              a whole window takes the X server milliseconds to read, and
              would hold up the key and the echo it measures;
  flood       20 MB of plain text and 20 MB of escape-dense text (cursor
              addressing, enhancements, erase) written by the shell behind
              telnetd, until the terminal has answered the status request
              sent after them (the shell reads the reply and takes the time);
  memory      the program's anonymous memory (smaps_rollup) when idle after
              connecting, and 5 s after the 20 MB escape-dense flood.

With --xterm the same is measured, run by run in turn, for xterm running the
telnet client (`xterm -e telnet 127.0.0.1 <port>`) against the same telnetd,
and both medians are printed with their ratio (Morvex / xterm). xterm's
status request is ESC [ 5 n, whose reply (ESC [ 0 n) the shell reads as four
bytes.
xterm's memory is that of the xterm process (the telnet client runs apart).

Needs Xvfb, socat, telnetd (inetutils-telnetd at /usr/sbin/telnetd) and
libX11/libXtst; --xterm also needs xterm and a telnet client.
"""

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
        self.dpy = None
        for _ in range(200):
            self.dpy = self.x11.XOpenDisplay(display.encode())
            if self.dpy:
                break
            time.sleep(0.02)
        if not self.dpy:
            raise RuntimeError("cannot open display " + display)
        self.root = self.x11.XDefaultRootWindow(self.dpy)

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


def write_dense(path, size):
    out = bytearray()
    texts = [b"ab", b"xyz", b"q", b"field"]
    n = 0
    while True:
        unit = b"\x1b&a%dr%dC\x1b&dB%s\x1b&d@z" % (n % 24, (n * 11) % 76, texts[n % 4])
        if n % 10 == 0:
            unit += b"\x1bK"
        # Whole sequences only: a cut one would swallow the status request.
        if len(out) + len(unit) > size:
            break
        out += unit
        n += 1
    with open(path, "wb") as f:
        f.write(bytes(out))


def write_plain(path, size):
    line = b"The quick brown fox jumps over the lazy dog 0123456789 ABCDEFGHIJKLMNOPQRSTUVWXYZ\r\n"
    with open(path, "wb") as f:
        f.write((line * (size // len(line) + 1))[:size])


class Session:
    """Xvfb, telnetd behind socat, and the program connected to it."""

    def __init__(self, args, work):
        self.args, self.work = args, work
        self.procs = []
        self.display = args.display
        if os.path.exists("/tmp/.X11-unix/X" + self.display.lstrip(":")):
            raise RuntimeError(f"display {self.display} is in use: choose another with --display")
        self.start(["Xvfb", self.display, "-screen", "0", "1280x1024x24", "-nolisten", "tcp"])
        self.x = X(self.display)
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

    def launch(self, terminal="morvex"):
        """Starts the terminal connecting to telnetd; (process, (window, width, height), seconds)."""
        if terminal == "xterm":
            return self.launch_xterm()
        home = tempfile.mkdtemp(dir=self.work)
        script = os.path.join(home, "connect.txt")
        with open(script, "w") as f:
            f.write(f"ADDR 127.0.0.1:{self.port}\r\n")
        env = dict(os.environ, DISPLAY=self.display, MORVEX_HOME=home)
        env.pop("QT_QPA_PLATFORM", None)
        before = {w for w, _, _ in self.x.viewable_windows()}
        t0 = time.monotonic()
        p = self.start([self.args.morvex, script], env=env)
        # The terminal window is the big one (the start-up picture is small).
        found = wait_for(lambda: [w for w in self.x.viewable_windows() if w[0] not in before and w[1] >= 600],
                         20, 0.0005)
        t1 = time.monotonic()
        if not found:
            raise RuntimeError("the terminal window did not appear")
        return p, found[0], t1 - t0

    def launch_xterm(self):
        env = dict(os.environ, DISPLAY=self.display)
        before = {w for w, _, _ in self.x.viewable_windows()}
        t0 = time.monotonic()
        p = self.start([self.args.xterm_path, "-e", self.args.telnet_path, "127.0.0.1", str(self.port)], env=env)
        found = wait_for(lambda: [w for w in self.x.viewable_windows() if w[0] not in before and w[1] >= 200],
                         20, 0.0005)
        t1 = time.monotonic()
        if not found:
            raise RuntimeError("the xterm window did not appear")
        self.x.focus(found[0][0])
        return p, found[0], t1 - t0

    def close(self):
        for p in reversed(self.procs):
            if p.poll() is None:
                p.send_signal(signal.SIGTERM)
                try:
                    p.wait(5)
                except subprocess.TimeoutExpired:
                    p.kill()
                    p.wait()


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


def measure_echo(x, win, samples):
    times = []
    letters = "abcdefghij"
    band = echo_band(x, win)
    for i in range(samples):
        base = stable_pictures(x, win, 0.7, band)
        if len(base) > 3:
            continue  # something else is changing the window; try again
        x.key(letters[i % len(letters)])
        t0 = time.monotonic()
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


def run_flood(x, data, work, label, terminal="morvex"):
    """Has the shell write the file, ask for the status and read the reply; seconds."""
    done = os.path.join(work, f"done-{label}")
    if os.path.exists(done):
        os.unlink(done)
    helper = os.path.join(work, f"flood-{label}.sh")
    if terminal == "xterm":
        # The status report (ESC [ 5 n), answered by the four bytes ESC [ 0 n
        # with no end of line: read without line editing.
        before, request, read, after = "stty -echo -icanon min 1", "\\033[5n", "head -c 4 >/dev/null", "stty echo icanon"
    else:
        before, request, read, after = "stty -echo", "\\033^\\021", "read -r r", "stty echo"
    with open(helper, "w") as f:
        f.write(f"{before}\n"
                f"s=$(date +%s.%N); cat {data}; printf '{request}'; {read}; e=$(date +%s.%N)\n"
                f"{after}\n"
                f"echo \"$s $e\" > {done}.tmp; mv {done}.tmp {done}\n")
    x.type_text(f"sh {helper}\n")
    if not wait_for(lambda: os.path.exists(done), 120, 0.05):
        raise RuntimeError("the flood did not finish: " + label)
    s, e = open(done).read().split()
    return float(e) - float(s)


NAMES = ["start-up (ms)", "echo (ms)", "plain flood (s)", "dense flood (s)",
         "idle anonymous (MB)", "after dense flood (MB)"]


def measure_run(session, terminal, run, work, plain, dense, args, results):
    p, win, startup = session.launch(terminal)
    results["start-up (ms)"].append(startup * 1000)
    time.sleep(1.5)  # the shell's prompt
    results["idle anonymous (MB)"].append(anonymous_kb(p.pid) / 1024)
    results["echo (ms)"] += measure_echo(session.x, win, args.echo_samples)
    label = f"{terminal}{run}"
    results["plain flood (s)"].append(run_flood(session.x, plain, work, "plain" + label, terminal))
    results["dense flood (s)"].append(run_flood(session.x, dense, work, "dense" + label, terminal))
    time.sleep(5)
    results["after dense flood (MB)"].append(anonymous_kb(p.pid) / 1024)
    p.terminate()
    p.wait(10)
    print(f"run {run + 1} {terminal}: start-up {startup * 1000:.0f} ms, "
          f"plain {results['plain flood (s)'][-1]:.2f} s, dense {results['dense flood (s)'][-1]:.2f} s",
          flush=True)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--morvex", default=os.path.join(ROOT, "build", "morvex"))
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--display", default=":57")
    ap.add_argument("--echo-samples", type=int, default=15)
    ap.add_argument("--megabytes", type=int, default=20)
    ap.add_argument("--xterm", action="store_true", help="measure xterm with the telnet client in turn")
    ap.add_argument("--xterm-path", default="xterm")
    ap.add_argument("--telnet-path", default="telnet")
    args = ap.parse_args()
    tools = ["Xvfb", "socat"] + ([args.xterm_path, args.telnet_path] if args.xterm else [])
    for tool in tools:
        if not shutil.which(tool):
            sys.exit(f"{tool} is not installed")
    if not os.access("/usr/sbin/telnetd", os.X_OK):
        sys.exit("telnetd (inetutils-telnetd) is not installed")
    args.morvex = os.path.abspath(args.morvex)
    terminals = ["morvex"] + (["xterm"] if args.xterm else [])

    work = tempfile.mkdtemp(prefix="morvex-measure-")
    plain, dense = os.path.join(work, "plain.bin"), os.path.join(work, "dense.bin")
    write_plain(plain, args.megabytes << 20)
    write_dense(dense, args.megabytes << 20)
    results = {t: {name: [] for name in NAMES} for t in terminals}
    session = Session(args, work)
    try:
        for run in range(args.runs):
            # Alternating, and each program first in every other run.
            order = terminals if run % 2 == 0 else list(reversed(terminals))
            for terminal in order:
                measure_run(session, terminal, run, work, plain, dense, args, results[terminal])
    finally:
        session.close()
        shutil.rmtree(work, ignore_errors=True)
    print(f"\n{args.morvex}, {args.runs} runs, {args.megabytes} MB floods")
    for name, values in results["morvex"].items():
        if values:
            print(f"  {name:24} median {statistics.median(values):8.2f}   "
                  f"min {min(values):8.2f}   max {max(values):8.2f}   (n={len(values)})")
    if args.xterm:
        print("\nside by side (medians; ratio = Morvex / xterm, below 1 is quicker or smaller)")
        print(f"  {'case':24} {'Morvex':>9} {'xterm':>9} {'ratio':>7}")
        for name in NAMES:
            m, x = results["morvex"][name], results["xterm"][name]
            if m and x:
                mm, xm = statistics.median(m), statistics.median(x)
                ratio = f"{mm / xm:7.2f}" if xm > 0 else "      -"
                print(f"  {name:24} {mm:9.2f} {xm:9.2f} {ratio}")


if __name__ == "__main__":
    main()
