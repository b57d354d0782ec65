#!/usr/bin/env python3
"""A hostile host on 127.0.0.1: sends random and escape-dense bytes, form
downloads of mutated form scripts, forms command lines, hand-backs and Telnet
option junk to whoever connects, and drains what the terminal sends.

    hostile_host.py --work DIR --forms DIR --seed N [--port P] [--megabytes M]

--port 0 (the default) takes a free port. The host writes DIR/host.status
(JSON, once a second): its port, the bytes sent and received, whether a send
is waiting on the terminal and since when. A send that waits is a terminal
that does not read its link."""
import argparse
import json
import os
import random
import select
import socket
import sys
import threading
import time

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
        self.data = {'port': port, 'connections': 0, 'sent': 0, 'received': 0, 'waiting_since': None,
                     'done': False, 'error': None, 'time': time.time()}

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
    log = open(os.path.join(args.work, 'host.log'), 'a', buffering=1)
    log.write(f'listening 127.0.0.1:{port} seed {args.seed}\n')
    stream = Stream(args.seed, args.forms, src)
    total = args.megabytes * 1024 * 1024
    while True:
        conn, addr = srv.accept()
        status.add('connections', 1)
        log.write(f'{time.time():.0f} connect {addr}\n')
        stop = threading.Event()

        def drain(c=conn):
            try:
                while not stop.is_set():
                    d = c.recv(65536)
                    if not d:
                        break
                    status.add('received', len(d))
            except OSError:
                pass

        threading.Thread(target=drain, daemon=True).start()
        try:
            conn.setblocking(False)
            last = time.time()
            while status.data['sent'] < total:
                send_all(conn, stream.chunk(), status)
                if time.time() - last > 5:
                    log.write(f'{time.time():.0f} sent {status.data["sent"]} received {status.data["received"]}\n')
                    last = time.time()
            log.write(f'{time.time():.0f} done, sent {status.data["sent"]}\n')
            send_all(conn, ESC + b'%k0U' + ESC + b'%kR' + b'\r\nEND-OF-HOSTILE-STREAM\r\n', status)
            status.update(done=True)
            time.sleep(30)
        except OSError as e:
            log.write(f'{time.time():.0f} error {e}\n')
            status.update(error=str(e), waiting_since=None)
        stop.set()
        conn.close()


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
