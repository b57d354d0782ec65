#!/usr/bin/env python3
"""A hostile host on 127.0.0.1: sends random and escape-dense bytes, form
downloads of mutated form scripts, forms command lines, hand-backs and Telnet
option junk to whoever connects, and reads everything the terminal sends
for as long as the connection lasts.

    hostile_host.py --work DIR --forms DIR --seed N [--port P] [--megabytes M]

--port 0 (the default) takes a free port. The host writes DIR/host.status
(JSON, once a second): its port, whether a connection is up, the bytes sent
and received, whether a send
is waiting on the terminal and since when. A send that waits is a terminal
that does not read its link. The host never asks the program to end: an
ESC %k sequence that its bytes would end with E is ended with D instead
(endrequest.py); host.log says how many were."""
import argparse
import json
import os
import random
import select
import socket
import sys
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from endrequest import EndRequestFilter  # noqa: E402

ESC = b'\x1b'
NUMS = [b'0', b'1', b'-1', b'2147483647', b'-2147483648', b'4294967296', b'9' * 40, b'65535', b'255', b'256', b'999']


class Stream:
    """The host's output, piece by piece, from one seed."""

    def __init__(self, seed, forms_dir, src):
        self.rnd = random.Random(seed)
        self.forms_dir = forms_dir
        forms = sorted(f for f in os.listdir(forms_dir) if f.endswith('.txt'))
        self.small_forms = [f for f in forms if os.path.getsize(os.path.join(forms_dir, f)) < 200000]
        with open(os.path.join(src, 'scripts/sample-form.txt'), 'rb') as f:
            self.sample = f.read().replace(b'\n', b'\r\n')
        with open(os.path.join(src, 'scripts/sample-form-values.txt'), 'rb') as f:
            self.values = f.read().replace(b'\n', b'\r')

    def num(self):
        return self.rnd.choice(NUMS)

    def escapes(self):
        rnd, num = self.rnd, self.num
        parts = []
        for _ in range(rnd.randrange(50, 400)):
            parts.append(ESC + rnd.choice([
                b'&a' + num() + b'y' + num() + b'C', b'&d' + bytes([rnd.choice(b'@ABCDEFGHIJKLMNO')]),
                b'&f' + num() + b'a' + num() + b'k' + num() + b'd' + num() + b'L' + b'xy',
                b'&p' + num() + b'd' + num() + b'u' + b'S', b'&j' + num() + b'L', b'&s' + num() + b'A',
                b'&k' + num() + b'B', b'&w' + num() + b'f' + num() + b'a' + num() + b'F', b'*s' + num() + b'^',
                b'%f' + num() + b'k' + num() + b'L', bytes([rnd.choice(b'HJKLMPQRSTUVhidj^~a`bc@12345[]{WX')]),
                b'&x' + num() + b'C', b')B', b')@', b'%x' + num() + b'S', b'&a' + num() + b'c' + num() + b'R',
                b'&q' + num() + b'L']))
            if rnd.random() < 0.3:
                parts.append(bytes(rnd.randrange(32, 127) for _ in range(rnd.randrange(1, 60))))
            if rnd.random() < 0.05:
                parts.append(rnd.choice([b'\x05', b'\x11', b'\x13', b'\x0e', b'\x0f', b'\r\n', b'\x07']))
        return b''.join(parts)

    def sample_form_session(self):
        rnd = self.rnd
        lines = []
        for _ in range(rnd.randrange(1, 30)):
            lines.append(rnd.choice([
                b'customer:' + b'x' * rnd.randrange(1, 3000) + b'\r', b'GOTO:colour\r',
                b'colour:|' + b'|'.join(b'c%d' % i for i in range(rnd.randrange(1, 3000))) + b'|*|c1|\r',
                b'size:3\r', b'\x05']))
        end = rnd.choice([ESC + b'%k0U' + ESC + b'%kR', ESC + b'%kR', b'', ESC + b'%kX'])
        return ESC + b'%k1U' + ESC + b'%kF' + self.sample + ESC + b'%kC' + self.values + b''.join(lines) + end

    def chunk(self):
        rnd = self.rnd
        k = rnd.randrange(10)
        if k == 0:  # random bytes
            return bytes(rnd.getrandbits(8) for _ in range(rnd.randrange(1, 4096)))
        if k in (1, 2):  # escape-dense
            return self.escapes()
        if k == 3:  # a form download of a hostile script
            with open(os.path.join(self.forms_dir, rnd.choice(self.small_forms)), 'rb') as f:
                body = f.read()
            end = rnd.choice([b'', ESC + b'%kR', ESC + b'%kX', ESC + b'%k0U' + ESC + b'%kR'])
            return ESC + b'%k1U' + ESC + b'%k1F' + body + ESC + b'%kC' + self.values + end
        if k == 4:  # the sample form, values and command lines, a hand-back
            return self.sample_form_session()
        if k == 5:  # forms command lines in terminal mode
            return b''.join(rnd.choice([b'customer:x\r', b'GOTO:x\r', ESC + b'%kX', ESC + b'%kR', ESC + b'%k1U',
                                        ESC + b'%k0U']) for _ in range(rnd.randrange(1, 40)))
        if k == 6:  # a display flood
            return (bytes(rnd.randrange(32, 127) for _ in range(79)) + b'\r\n') * rnd.randrange(10, 400)
        if k == 7:  # Telnet option junk
            return bytes(rnd.choice([255, 250, 240, 251, 252, 253, 254, 24, 31, 1, 3, 0, 39])
                         for _ in range(rnd.randrange(1, 200)))
        if k == 8:  # a garbage form download
            return (ESC + b'%k0F' + bytes(rnd.getrandbits(8) for _ in range(rnd.randrange(1, 20000))) + ESC + b'%kC' +
                    ESC + b'%kR')
        return ESC + b'%k0U' + ESC + b'%kR' + ESC + b'g' + b'\x11'


class Status:
    """What the host reports to the soak run, written atomically."""

    def __init__(self, path, port):
        self.path = path
        self.lock = threading.Lock()
        self.data = {'port': port, 'connections': 0, 'connected': False, 'sent': 0, 'received': 0,
                     'waiting_since': None, 'done': False, 'error': None, 'time': time.time()}

    def update(self, **kw):
        with self.lock:
            self.data.update(kw)

    def add(self, key, n):
        with self.lock:
            self.data[key] += n

    def write(self):
        with self.lock:
            self.data['time'] = time.time()
            text = json.dumps(self.data)
        tmp = self.path + '.tmp'
        with open(tmp, 'w') as f:
            f.write(text)
        os.replace(tmp, self.path)


def send_all(conn, data, status):
    """Sends data; while the terminal takes nothing, waiting_since holds when it stopped taking."""
    view = memoryview(data)
    while view:
        asked = time.time()
        _, writable, _ = select.select([], [conn], [], 1.0)
        if not writable:
            with status.lock:
                if status.data['waiting_since'] is None:
                    status.data['waiting_since'] = asked
            continue
        n = conn.send(view)
        view = view[n:]
        status.add('sent', n)
        status.update(waiting_since=None)


def drain(conn, status, stop, log):
    """Reads what the terminal sends until the connection ends or stop is set. The sender makes
    the socket non-blocking, so each read waits in select first."""
    while not stop.is_set():
        try:
            readable, _, _ = select.select([conn], [], [], 0.2)
            if not readable:
                continue
            data = conn.recv(65536)
        except (BlockingIOError, InterruptedError):
            continue
        except (OSError, ValueError) as e:  # ValueError: the socket was closed meanwhile
            if not stop.is_set():
                log(f'read error {e}, received {status.data["received"]}')
            return
        if not data:
            log(f'the terminal closed its side, received {status.data["received"]}')
            return
        status.add('received', len(data))


def serve(args):
    src = args.src or os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    srv = socket.socket()
    srv.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    srv.bind(('127.0.0.1', args.port))
    srv.listen(5)
    port = srv.getsockname()[1]
    status = Status(os.path.join(args.work, 'host.status'), port)
    status.write()

    def report():
        while True:
            status.write()
            time.sleep(1)

    threading.Thread(target=report, daemon=True).start()
    log_file = open(os.path.join(args.work, 'host.log'), 'a', buffering=1)
    log_lock = threading.Lock()

    def log(text):
        with log_lock:
            log_file.write(f'{time.time():.0f} {text}\n')

    log(f'listening 127.0.0.1:{port} seed {args.seed}')
    stream = Stream(args.seed, args.forms, src)
    ends = EndRequestFilter()

    def counts():
        return (f'sent {status.data["sent"]} received {status.data["received"]}, '
                f'{ends.count} end-of-program requests left out')
    total = args.megabytes * 1024 * 1024
    while True:
        conn, addr = srv.accept()
        status.add('connections', 1)
        status.update(connected=True)
        log(f'connect {addr}')
        stop = threading.Event()
        reader = threading.Thread(target=drain, args=(conn, status, stop, log), daemon=True)
        reader.start()
        try:
            conn.setblocking(False)
            last = time.time()
            while status.data['sent'] < total:
                send_all(conn, ends.feed(stream.chunk()), status)
                if time.time() - last > 5:
                    log(counts())
                    last = time.time()
            log(f'done, {counts()}')
            send_all(conn, ends.feed(ESC + b'%k0U' + ESC + b'%kR' + b'\r\nEND-OF-HOSTILE-STREAM\r\n'), status)
            status.update(done=True)
            time.sleep(30)
        except OSError as e:
            log(f'error {e}')
            status.update(error=str(e), waiting_since=None)
        stop.set()
        reader.join(5)
        log(f'connection closed, {counts()}')
        conn.close()
        status.update(connected=False)


def main(argv=None):
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument('--work', required=True, help='folder for host.status and host.log')
    p.add_argument('--forms', required=True, help='folder of form scripts (forms_gen.py)')
    p.add_argument('--seed', type=int, required=True)
    p.add_argument('--port', type=int, default=0)
    p.add_argument('--megabytes', type=int, default=150)
    p.add_argument('--src', help='project root (default: two folders up)')
    serve(p.parse_args(argv))


if __name__ == '__main__':
    sys.exit(main())
