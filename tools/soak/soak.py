#!/usr/bin/env python3
"""Soak run: the real program on its own Xvfb display with a window manager
(openbox), connected to a hostile host on 127.0.0.1, with a scripted user at
it, for a number of minutes; one run per seed, the runs side by side.

    tools/soak/soak.py [--minutes M] [--seeds N ...] [--program PATH]

A run reports what it finds and stops there:
  CRASH      the program ended before its time (exit status or signal)
  SANITIZER  an AddressSanitizer or UndefinedBehaviorSanitizer report on its
             standard error
  STALL      the host blocked in send for more than --stall seconds while the
             program is up and has read nothing from its link for as long (or,
             reading on too slowly, for more than --slow seconds, and as long
             when ss gives no reading of what it read); the verdict names the
             box that holds it (one of the program's), or says that none is
             up, and lists the windows that were
  USER       the same, while a box the scripted user opened has been up longer
             than that: the user's fault, not the program's
  MEMORY     the program's resident memory above --rss-mb
  SETUP      the display, the host or the program did not start, or the
             program never connected
Each run prints one summary line (with what the host received from the
program, and how often ss gave no reading); the exit status is 1 when any run found
something (its work folder is kept and named), else 0."""
import argparse
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xwindows  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))

STOPPING = threading.Event()  # the soak run was told to stop

SANITIZER_MARKERS = re.compile(
    r'ERROR: (?:Address|Leak|Memory|Thread)Sanitizer|runtime error:|SUMMARY: (?:Address|UndefinedBehavior)Sanitizer')


# ---- The judgements (pure; tools/soak/test_soak.py checks them) --------------

def sanitizer_report(text):
    """The first line of a sanitizer report in text, or None."""
    for line in text.splitlines():
        if SANITIZER_MARKERS.search(line):
            return line.strip()
    return None


def describe_exit(returncode):
    """How the program ended, from subprocess's return code."""
    if returncode is None:
        return 'running'
    if returncode < 0:
        try:
            name = signal.Signals(-returncode).name
        except ValueError:
            name = 'unknown'
        return f'killed by signal {-returncode} ({name})'
    return f'exit status {returncode}'


def blocked_seconds(status, now):
    """How long the host's send has waited on the program (0 when it is not waiting)."""
    if not status or status.get('waiting_since') is None:
        return 0.0
    return max(0.0, now - status['waiting_since'])


def window_list(windows):
    """The windows that are up, for a verdict: title and what each is."""
    if not windows:
        return 'no window is up'
    parts = []
    for w in windows:
        what = w.get('kind', '?') if w.get('program', True) else 'not the program\'s'
        if w.get('modal'):
            what += ', modal'
        parts.append(f'"{w.get("title") or ""}" ({what})')
    return 'up: ' + ', '.join(parts)


def stall(blocked, sent, windows, user_state, now, stall_limit, idle=None):
    """(kind, detail) for a host blocked in send for longer than the limit: which window holds it.
    windows are those up (None when they could not be listed); user_state is the scripted user's
    (the box of its own that is up, and since when); idle is how long ago the program last read
    from its link (None: not known, ss gave no reading)."""
    held = f'host blocked in send for {blocked:.0f} s, {sent} bytes sent'
    if idle is None:
        held += ', what the program read from its link is not known (ss gave no reading)'
    elif idle <= stall_limit:
        held += f', the program reading its link too slowly (it last read {idle:.0f} s ago)'
    up = window_list(windows) if windows is not None else 'the windows could not be listed'
    windows = windows or []
    boxes = [w for w in windows if w.get('program', True) and w.get('kind') == 'box']
    own = (user_state or {}).get('box')
    since = (user_state or {}).get('box_since')
    if own and since is not None and now - since > stall_limit and any(w.get('title') == own for w in boxes):
        return ('USER', f'{held}, under "{own}", a box the user opened {now - since:.0f} s ago and left open '
                        f'(not a stall of the program); {up}')
    if boxes:
        box = next((w for w in boxes if w.get('modal')), boxes[0])
        return ('STALL', f'{held}, held by the box "{box.get("title") or ""}"; {up}')
    if idle is None or idle <= stall_limit:
        return ('STALL', f'{held}, no box up; {up}')
    return ('STALL', f'{held}, no box up: the program does not read its link; {up}')


def findings(returncode, stderr_text, status, now, rss_mb, rss_limit_mb, stall_limit, windows=None,
             user_state=None, idle=None, slow_limit=None):
    """What one look at a run finds: a list of (kind, detail); empty when all is well.
    returncode is None while the program is up; windows and user_state name what holds a
    blocked host (see stall()). A host blocked longer than stall_limit is a stall when the
    program has read nothing from its link for as long (idle seconds); a program that reads
    on, at the pace its work allows, holds the host as flow control does, up to slow_limit
    seconds (default four times stall_limit). When what it read is not known (idle None: ss
    gave no reading, as on a loaded machine) only slow_limit holds."""
    found = []
    report = sanitizer_report(stderr_text)
    if report:
        found.append(('SANITIZER', report))
    if returncode is not None:
        found.append(('CRASH', describe_exit(returncode)))
    else:
        blocked = blocked_seconds(status, now)
        slow = slow_limit if slow_limit is not None else 4 * stall_limit
        if blocked > stall_limit and ((idle is not None and idle > stall_limit) or blocked > slow):
            found.append(stall(blocked, status.get('sent', 0), windows, user_state, now, stall_limit, idle))
        if rss_mb is not None and rss_mb > rss_limit_mb:
            found.append(('MEMORY', f'resident {rss_mb:.0f} MB above {rss_limit_mb} MB'))
    return found


def parse_taken(text):
    """What the program has read from each of its connections, by local address, from
    `ss -tniH`: the bytes the socket received less those still queued for the program."""
    taken, local, queued = {}, None, 0
    for line in text.splitlines():
        fields = line.split()
        if not fields:
            continue
        if not line[0].isspace() and len(fields) >= 4 and fields[0].isdigit():
            local, queued = fields[2], int(fields[0])
            taken[local] = 0
        elif local is not None:
            m = re.search(r'\bbytes_received:(\d+)', line)
            if m:
                taken[local] = int(m.group(1)) - queued
    return taken


def link_reading(returncode, text, connected=True):
    """parse_taken() of ss's output, or None when it is no reading: ss failed, or listed no
    connection while the host holds one (connected)."""
    if returncode != 0:
        return None
    taken = parse_taken(text)
    return None if connected and not taken else taken


def taken_from_link(port, connected):
    """(link_reading() for the program's connections to the host on port, why there is none)."""
    try:
        p = subprocess.run(['ss', '-tniH', 'state', 'established', f'( dport = :{port} )'],
                           capture_output=True, text=True, timeout=10)
    except subprocess.TimeoutExpired:
        return None, 'ss took more than 10 s'
    except OSError as e:
        return None, f'ss did not run: {e}'
    taken = link_reading(p.returncode, p.stdout, connected)
    if taken is not None:
        return taken, ''
    if p.returncode != 0:
        return None, f'ss failed with status {p.returncode}: {" ".join(p.stderr.split())[:200]}'
    return None, 'ss listed no connection'


def took_more(before, now):
    """Whether the program read from its link between two parse_taken() looks."""
    return any(v > before.get(k, 0) for k, v in now.items())


def rss_megabytes(pid):
    """The process's resident memory in MB, or None when it is gone."""
    try:
        with open(f'/proc/{pid}/status') as f:
            for line in f:
                if line.startswith('VmRSS:'):
                    return int(line.split()[1]) / 1024.0
    except OSError:
        return None
    return None


def default_program():
    for p in ('build-san/morvex', 'build/morvex'):
        if os.path.exists(os.path.join(ROOT, p)):
            return os.path.join(ROOT, p)
    return os.path.join(ROOT, 'build/morvex')


# ---- One run --------------------------------------------------------------------

class Run:
    def __init__(self, args, seed, display, port):
        self.args = args
        self.seed = seed
        self.display = display  # None: Xvfb picks a free one
        self.port = port        # 0: the host picks a free one
        self.procs = []         # (name, Popen), each in a process group of its own
        self.work = tempfile.mkdtemp(prefix=f'morvex-soak-{seed}-', dir=args.work)
        self.found = []
        self.status = {}
        self.peak_rss = 0.0
        self.taken = {}         # what the program had read from each connection at the last look
        self.read_at = None     # when it last read from its link (None: not known)
        self.looks = 0          # looks at the link with ss
        self.no_reading = 0     # of them, those where ss gave no reading
        self.longest_wait = 0.0
        self.started = None
        self.elapsed = 0.0
        self.user_counts = ''
        self.user_before = []

    def log(self, name):
        return open(os.path.join(self.work, name), 'wb')

    def spawn(self, name, argv, env=None, out=None, err=None, **kw):
        p = subprocess.Popen(argv, env=env, stdin=subprocess.DEVNULL,
                             stdout=out if out is not None else self.log(name + '.out'),
                             stderr=err if err is not None else subprocess.STDOUT,
                             start_new_session=True, **kw)
        self.procs.append((name, p))
        return p

    def env(self):
        e = dict(os.environ)
        e['DISPLAY'] = f':{self.display}'
        e['HOME'] = os.path.join(self.work, 'home')
        e['MORVEX_HOME'] = os.path.join(self.work, 'morvex')
        e['XDG_RUNTIME_DIR'] = os.path.join(self.work, 'runtime')
        e.pop('QT_QPA_PLATFORM', None)
        # What the program asks the desktop to open (the trace when it stops,
        # the manual, a web address) is written down, not opened: no other
        # program comes onto the display.
        e['PATH'] = os.path.join(self.work, 'bin') + os.pathsep + e.get('PATH', '')
        e['ASAN_OPTIONS'] = 'detect_leaks=0:' + e.get('ASAN_OPTIONS', '')
        e['UBSAN_OPTIONS'] = 'print_stacktrace=1:' + e.get('UBSAN_OPTIONS', '')
        for d in ('home', 'morvex', 'runtime', 'bin'):
            os.makedirs(os.path.join(self.work, d), mode=0o700, exist_ok=True)
        os.chmod(os.path.join(self.work, 'runtime'), 0o700)
        opener = os.path.join(self.work, 'bin', 'xdg-open')
        with open(opener, 'w') as f:
            f.write('#!/bin/sh\necho "$(date +%s) $*" >> "' + os.path.join(self.work, 'opened.txt') + '"\n')
        os.chmod(opener, 0o700)
        return e

    def openbox_config(self):
        """The window manager's settings without its key bindings and commands: a key the user
        presses reaches the program, and no key or click closes a window or starts a program."""
        src = '/etc/xdg/openbox/rc.xml'
        try:
            with open(src) as f:
                text = f.read()
        except OSError:
            return None
        text = re.sub(r'<keybind\b.*?</keybind>', '', text, flags=re.S)
        text = re.sub(r'<action name="Execute">.*?</action>', '', text, flags=re.S)
        path = os.path.join(self.work, 'openbox-rc.xml')
        with open(path, 'w') as f:
            f.write(text)
        return path

    def settings(self):
        """The program's settings: its Telnet host is the soak host, so that Connection Settings'
        OK and Connect go back to it."""
        config = os.path.join(self.work, 'morvex', 'config')
        os.makedirs(config, mode=0o700, exist_ok=True)
        # The keys begin at byte 501, after the file's 500-byte header (here one blank line).
        with open(os.path.join(config, 'default.mvd'), 'wb') as f:
            f.write(b' ' * 498 + b'\r\n' +
                    f'Connect Type = 1\r\nNetwork Type = 0\r\nTelnet Port = {self.port}\r\n'
                    f'TelnetAddr1 = 127.0.0.1\r\n'.encode())

    def start_display(self):
        argv = ['Xvfb', '-screen', '0', '1280x1024x24', '-nolisten', 'tcp']
        if self.display is None:
            r, w = os.pipe()
            self.spawn('xvfb', argv + ['-displayfd', str(w)], pass_fds=(w,))
            os.close(w)
            got = b''
            deadline = time.time() + 20
            while time.time() < deadline and not got.endswith(b'\n'):
                import select
                ready, _, _ = select.select([r], [], [], deadline - time.time())
                if not ready:
                    break
                piece = os.read(r, 64)
                if not piece:
                    break
                got += piece
            os.close(r)
            if not got.strip().isdigit():
                raise RuntimeError('Xvfb gave no display number')
            self.display = int(got)
        else:
            if os.path.exists(f'/tmp/.X11-unix/X{self.display}') or os.path.exists(f'/tmp/.X{self.display}-lock'):
                raise RuntimeError(f'display :{self.display} is in use')
            self.spawn('xvfb', ['Xvfb', f':{self.display}'] + argv[1:])
            deadline = time.time() + 20
            while not os.path.exists(f'/tmp/.X11-unix/X{self.display}'):
                if time.time() > deadline or self.procs[-1][1].poll() is not None:
                    raise RuntimeError(f'Xvfb :{self.display} did not start')
                time.sleep(0.1)

    def read_status(self):
        try:
            with open(os.path.join(self.work, 'host.status')) as f:
                return json.load(f)
        except (OSError, ValueError):
            return self.status

    def start(self):
        a = self.args
        forms = os.path.join(self.work, 'forms')
        subprocess.run([sys.executable, os.path.join(HERE, 'forms_gen.py'), forms, str(self.seed), str(a.forms)],
                       check=True, timeout=600, stdout=subprocess.DEVNULL,
                       env=dict(os.environ, MORVEX_SRC=ROOT))
        self.start_display()
        env = self.env()
        rc = self.openbox_config()
        self.spawn('openbox', ['openbox'] + (['--config-file', rc] if rc else []), env=env)
        self.spawn('host', [sys.executable, os.path.join(HERE, 'hostile_host.py'), '--work', self.work,
                            '--forms', forms, '--seed', str(self.seed), '--port', str(self.port),
                            '--megabytes', str(a.megabytes), '--src', ROOT])
        deadline = time.time() + 20
        while not self.read_status().get('port'):
            if time.time() > deadline:
                raise RuntimeError('the host did not start')
            time.sleep(0.1)
        self.status = self.read_status()
        self.port = self.status['port']
        self.settings()
        script = os.path.join(self.work, 'soak.mvt')
        with open(script, 'wb') as f:
            f.write(f'ADDR 127.0.0.1:{self.port}\r\nEXIT\r\n'.encode())
        time.sleep(1)  # the window manager's start
        # The program works in the run's folder: its file dialog opens there.
        self.program = self.spawn('morvex', [a.program, script], env=env, out=self.log('morvex.out'),
                                  err=self.log('morvex.err'), cwd=self.work)
        self.started = time.time()
        seconds = str(int(a.minutes * 60) + 5)
        self.spawn('user', [sys.executable, os.path.join(HERE, 'user.py'), '--pid', str(self.program.pid),
                            '--seconds', seconds, '--seed', str(self.seed), '--work', self.work,
                            '--shots', str(a.shots)], env=env)

    def read_user_state(self):
        try:
            with open(os.path.join(self.work, 'user.state')) as f:
                return json.load(f)
        except (OSError, ValueError):
            return {}

    def windows_up(self):
        """The display's windows, the program's marked, or None when they cannot be listed."""
        try:
            return xwindows.windows(display=f':{self.display}', owner=self.program.pid)
        except Exception:  # noqa: BLE001 - the verdict then says so
            return None

    def watch(self):
        a = self.args
        end = self.started + a.minutes * 60
        connect_by = self.started + 60
        while time.time() < end and not STOPPING.is_set():
            time.sleep(1)
            now = time.time()
            self.status = self.read_status()
            taken, why = taken_from_link(self.port, self.status.get('connected', True))
            self.looks += 1
            if taken is None:
                # Not known this time; the next reading tells whether it read meanwhile.
                self.no_reading += 1
                with open(os.path.join(self.work, 'reads.txt'), 'a') as f:
                    f.write(f'{now - self.started:.0f} no reading: {why}\n')
            else:
                if took_more(self.taken, taken) or self.read_at is None:
                    self.read_at = now
                self.taken = taken
            blocked = blocked_seconds(self.status, now)
            self.longest_wait = max(self.longest_wait, blocked)
            if taken is not None:
                # The reading's course, kept with the run: seconds, bytes read a connection, host wait.
                with open(os.path.join(self.work, 'reads.txt'), 'a') as f:
                    f.write(f'{now - self.started:.0f} ' + ' '.join(f'{k}={v}' for k, v in sorted(taken.items())) +
                            f' wait={blocked:.0f}\n')
            rss = rss_megabytes(self.program.pid)
            if rss:
                self.peak_rss = max(self.peak_rss, rss)
            with open(os.path.join(self.work, 'morvex.err'), errors='replace') as f:
                err = f.read()
            returncode = self.program.poll()
            windows = user_state = None
            idle = now - self.read_at if taken is not None and self.read_at is not None else None
            if returncode is None and blocked > a.stall:
                windows, user_state = self.windows_up(), self.read_user_state()
            self.found = findings(returncode, err, self.status, now, rss, a.rss_mb, a.stall, windows, user_state,
                                  idle, a.slow)
            if not self.found and now > connect_by and not self.status.get('connections'):
                self.found = [('SETUP', 'the program never connected to the host')]
            if self.found:
                self.evidence()
                break
        self.elapsed = time.time() - self.started

    def evidence(self):
        """A picture of the screen and the socket queues, kept with the run."""
        if shutil.which('import'):
            subprocess.run(['import', '-window', 'root', '-display', f':{self.display}',
                            os.path.join(self.work, 'screen.png')], timeout=30,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if shutil.which('gdb') and self.program.poll() is None:
            # Where the program's thread stands: a stall's cause is in its stack.
            with self.log('stacks.txt') as f:
                try:
                    subprocess.run(['gdb', '-batch', '-nx', '-p', str(self.program.pid), '-ex', 'thread apply all bt 40'],
                                   stdout=f, stderr=subprocess.STDOUT, timeout=120)
                except subprocess.TimeoutExpired:
                    pass
        if shutil.which('ss'):
            with self.log('sockets.txt') as f:
                subprocess.run(['ss', '-tn', f'( sport = :{self.port} or dport = :{self.port} )'], stdout=f,
                               stderr=subprocess.DEVNULL, timeout=30)

    def stop(self):
        for name, p in reversed(self.procs):
            if p.poll() is None:
                try:
                    os.killpg(p.pid, signal.SIGTERM)
                except ProcessLookupError:
                    pass
        deadline = time.time() + 10
        for name, p in reversed(self.procs):
            try:
                p.wait(max(0.1, deadline - time.time()))
            except subprocess.TimeoutExpired:
                pass
            try:
                os.killpg(p.pid, signal.SIGKILL)  # what is left of the group
            except (ProcessLookupError, PermissionError):
                pass
            p.wait()
        try:
            with open(os.path.join(self.work, 'user.out'), errors='replace') as f:
                counts = [line.strip() for line in f if line.startswith('user:')]
            self.user_counts += ''.join(' ' + c for c in counts[-1:])
        except OSError:
            pass
        if self.found:
            try:  # what the user did last, for the finding
                with open(os.path.join(self.work, 'user.log'), errors='replace') as f:
                    self.user_before = [' '.join(line.split()) for line in f][-4:]
            except OSError:
                pass

    def execute(self):
        try:
            self.start()
            self.watch()
        except Exception as e:  # noqa: BLE001 - any failure to set up is reported as such
            self.found = [('SETUP', str(e))]
        finally:
            self.stop()
        if not self.found and not self.args.keep:
            shutil.rmtree(self.work, ignore_errors=True)

    def summary(self):
        s = self.status or {}
        result = 'OK' if not self.found else '; '.join(f'{k} {d}' for k, d in self.found)
        line = (f'soak seed {self.seed}: {result} | {self.elapsed / 60:.1f} of {self.args.minutes:g} min, '
                f'display :{self.display}, port {self.port}, sent {s.get("sent", 0) / 1e6:.1f} MB, '
                f'received {s.get("received", 0)} bytes, '
                f'ss gave no reading {self.no_reading} of {self.looks} times, peak RSS {self.peak_rss:.0f} MB, longest host wait {self.longest_wait:.0f} s,{self.user_counts}')
        if self.user_before:
            line += ' | the user before: ' + '; '.join(self.user_before)
        if self.found or self.args.keep:
            line += f' | kept {self.work}'
        return line


def main(argv=None):
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument('--minutes', type=float, default=20)
    p.add_argument('--seeds', type=int, nargs='+', default=[101])
    p.add_argument('--program', default=default_program(),
                   help='the program (default build-san/morvex when built, else build/morvex)')
    p.add_argument('--display', type=int, help='first X display number (default: free ones, Xvfb picks)')
    p.add_argument('--port', type=int, default=0, help='first host port on 127.0.0.1 (default: free ones)')
    p.add_argument('--stall', type=float, default=30,
                   help='seconds the host may wait in send while the program reads nothing from its link (30)')
    p.add_argument('--slow', type=float,
                   help='seconds the host may wait in send while the program reads on slowly (4 times --stall)')
    p.add_argument('--rss-mb', type=int, default=4096, help='resident memory bound in MB (4096)')
    p.add_argument('--megabytes', type=int,
                   help='what the host sends in all (default 100 MB a minute of the run, so that it sends '
                        'until the run ends)')
    p.add_argument('--forms', type=int, default=300, help='hostile form scripts made for a run (300)')
    p.add_argument('--work', help='where the runs\' work folders go (default: the temporary folder)')
    p.add_argument('--keep', action='store_true', help='keep every run\'s work folder')
    p.add_argument('--shots', type=int, default=0,
                   help='the user keeps a picture of the screen with each of its first N boxes up (in the '
                        'work folder\'s shots/; with --keep)')
    args = p.parse_args(argv)
    if args.megabytes is None:
        args.megabytes = max(150, int(100 * args.minutes))
    args.program = os.path.abspath(args.program)
    if not os.access(args.program, os.X_OK):
        p.error(f'no program at {args.program}')
    for tool in ('Xvfb', 'openbox', 'xdotool', 'xprop', 'wmctrl', 'xclip'):
        if not shutil.which(tool):
            p.error(f'{tool} is not installed (scripts/setup.sh installs it)')

    # A stop of the soak run (SIGTERM, Ctrl+C) stops its runs, whose finally
    # blocks end what they started. The handler only says so: an exception
    # raised into the main thread's join would mark a run's thread as ended
    # while it still runs, and the soak run would leave without its clean-up.
    def interrupted(signum, frame):
        STOPPING.set()
    signal.signal(signal.SIGTERM, interrupted)
    signal.signal(signal.SIGINT, interrupted)

    runs = [Run(args, seed, None if args.display is None else args.display + i, args.port + i if args.port else 0)
            for i, seed in enumerate(args.seeds)]
    threads = [threading.Thread(target=r.execute) for r in runs]
    print(f'soak: {len(runs)} run(s) of {args.minutes:g} min, program {args.program}', flush=True)
    for t in threads:
        t.start()
    while any(t.is_alive() for t in threads):
        time.sleep(0.5)
    for t in threads:
        t.join()
    if STOPPING.is_set():
        print('soak: stopped', flush=True)
    for r in runs:
        print(r.summary(), flush=True)
    return 1 if any(r.found for r in runs) else 0


if __name__ == '__main__':
    sys.exit(main())
