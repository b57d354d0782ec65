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
             program is up (the program no longer reads its link)
  MEMORY     the program's resident memory above --rss-mb
  SETUP      the display, the host or the program did not start, or the
             program never connected
Each run prints one summary line; the exit status is 1 when any run found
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


def findings(returncode, stderr_text, status, now, rss_mb, rss_limit_mb, stall_limit):
    """What one look at a run finds: a list of (kind, detail); empty when all is well.
    returncode is None while the program is up."""
    found = []
    report = sanitizer_report(stderr_text)
    if report:
        found.append(('SANITIZER', report))
    if returncode is not None:
        found.append(('CRASH', describe_exit(returncode)))
    else:
        blocked = blocked_seconds(status, now)
        if blocked > stall_limit:
            found.append(('STALL', f'host blocked in send for {blocked:.0f} s, {status.get("sent", 0)} bytes sent'))
        if rss_mb is not None and rss_mb > rss_limit_mb:
            found.append(('MEMORY', f'resident {rss_mb:.0f} MB above {rss_limit_mb} MB'))
    return found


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
        self.started = None
        self.elapsed = 0.0
        self.user_counts = ''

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
        e['ASAN_OPTIONS'] = 'detect_leaks=0:' + e.get('ASAN_OPTIONS', '')
        e['UBSAN_OPTIONS'] = 'print_stacktrace=1:' + e.get('UBSAN_OPTIONS', '')
        for d in ('home', 'morvex', 'runtime'):
            os.makedirs(os.path.join(self.work, d), mode=0o700, exist_ok=True)
        return e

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
        self.spawn('openbox', ['openbox'], env=env)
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
        script = os.path.join(self.work, 'soak.mvt')
        with open(script, 'wb') as f:
            f.write(f'ADDR 127.0.0.1:{self.port}\r\nEXIT\r\n'.encode())
        time.sleep(1)  # the window manager's start
        self.program = self.spawn('morvex', [a.program, script], env=env, out=self.log('morvex.out'),
                                  err=self.log('morvex.err'))
        self.started = time.time()
        seconds = str(int(a.minutes * 60) + 5)
        self.spawn('user', [os.path.join(HERE, 'user.sh'), str(self.program.pid), seconds, str(self.seed)], env=env)
        self.spawn('dismiss', [os.path.join(HERE, 'dismiss.sh'), seconds], env=env)

    def watch(self):
        a = self.args
        end = self.started + a.minutes * 60
        connect_by = self.started + 60
        while time.time() < end and not STOPPING.is_set():
            time.sleep(1)
            now = time.time()
            self.status = self.read_status()
            rss = rss_megabytes(self.program.pid)
            if rss:
                self.peak_rss = max(self.peak_rss, rss)
            with open(os.path.join(self.work, 'morvex.err'), errors='replace') as f:
                err = f.read()
            self.found = findings(self.program.poll(), err, self.status, now, rss, a.rss_mb, a.stall)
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
        for name in ('user', 'dismiss'):
            try:
                with open(os.path.join(self.work, name + '.out'), errors='replace') as f:
                    counts = [line.strip() for line in f if line.startswith(name + ':')]
                self.user_counts += ''.join(' ' + c for c in counts[-1:])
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
                f'peak RSS {self.peak_rss:.0f} MB,{self.user_counts}')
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
    p.add_argument('--stall', type=float, default=30, help='seconds the host may wait in send (30)')
    p.add_argument('--rss-mb', type=int, default=4096, help='resident memory bound in MB (4096)')
    p.add_argument('--megabytes', type=int,
                   help='what the host sends in all (default 100 MB a minute of the run, so that it sends '
                        'until the run ends)')
    p.add_argument('--forms', type=int, default=300, help='hostile form scripts made for a run (300)')
    p.add_argument('--work', help='where the runs\' work folders go (default: the temporary folder)')
    p.add_argument('--keep', action='store_true', help='keep every run\'s work folder')
    args = p.parse_args(argv)
    if args.megabytes is None:
        args.megabytes = max(150, int(100 * args.minutes))
    args.program = os.path.abspath(args.program)
    if not os.access(args.program, os.X_OK):
        p.error(f'no program at {args.program}')
    for tool in ('Xvfb', 'openbox', 'xdotool'):
        if not shutil.which(tool):
            p.error(f'{tool} is not installed (scripts/setup.sh installs it)')

    # A stop of the soak run stops its runs (their finally blocks clean up).
    def interrupted(signum, frame):
        raise KeyboardInterrupt
    signal.signal(signal.SIGTERM, interrupted)

    runs = [Run(args, seed, None if args.display is None else args.display + i, args.port + i if args.port else 0)
            for i, seed in enumerate(args.seeds)]
    threads = [threading.Thread(target=r.execute) for r in runs]
    print(f'soak: {len(runs)} run(s) of {args.minutes:g} min, program {args.program}', flush=True)
    for t in threads:
        t.start()
    try:
        for t in threads:
            while t.is_alive():
                t.join(0.5)
    except KeyboardInterrupt:
        STOPPING.set()
        for t in threads:
            t.join()
        print('soak: stopped', flush=True)
    for r in runs:
        print(r.summary(), flush=True)
    return 1 if any(r.found for r in runs) else 0


if __name__ == '__main__':
    sys.exit(main())
