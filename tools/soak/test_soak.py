#!/usr/bin/env python3
"""Checks of the soak run's judgements, and of the host's report of a send
that waits on a terminal that does not read (no display needed)."""
import json
import os
import socket
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import soak  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))

ASAN_REPORT = """some output
=================================================================
==4242==ERROR: AddressSanitizer: heap-use-after-free on address 0x6020 at pc 0x55 bp 0x7f sp 0x7f
READ of size 8 at 0x6020 thread T0
"""
UBSAN_REPORT = "src/forms/ValueDrawing.cpp:180:12: runtime error: signed integer overflow: 2147483647 + 1\n"


class Judgements(unittest.TestCase):
    def test_sanitizer_reports_are_found_and_plain_output_is_not(self):
        cases = [
            (ASAN_REPORT, '==4242==ERROR: AddressSanitizer: heap-use-after-free on address 0x6020 at pc 0x55 bp 0x7f '
                          'sp 0x7f'),
            (UBSAN_REPORT, UBSAN_REPORT.strip()),
            ('SUMMARY: UndefinedBehaviorSanitizer: undefined-behavior x.cpp:1:1\n',
             'SUMMARY: UndefinedBehaviorSanitizer: undefined-behavior x.cpp:1:1'),
            ('qt.qpa.xcb: could not connect\nTELNET Connect Error: refused\n', None),
            ('', None),
        ]
        for text, want in cases:
            with self.subTest(text=text[:30]):
                self.assertEqual(soak.sanitizer_report(text), want)

    def test_exits_are_described(self):
        self.assertEqual(soak.describe_exit(-11), 'killed by signal 11 (SIGSEGV)')
        self.assertEqual(soak.describe_exit(-6), 'killed by signal 6 (SIGABRT)')
        self.assertEqual(soak.describe_exit(1), 'exit status 1')
        self.assertEqual(soak.describe_exit(0), 'exit status 0')
        self.assertEqual(soak.describe_exit(None), 'running')

    def test_findings(self):
        now = 1000.0
        waiting = {'waiting_since': now - 31, 'sent': 5}
        short_wait = {'waiting_since': now - 29, 'sent': 5}
        flowing = {'waiting_since': None, 'sent': 5}
        cases = [
            # returncode, stderr, status, rss, kinds
            (None, '', flowing, 100, []),
            (None, '', short_wait, 100, []),
            (None, '', waiting, 100, ['STALL']),
            (None, '', {}, 100, []),
            (None, '', flowing, 5000, ['MEMORY']),
            (None, '', flowing, None, []),
            (-11, '', flowing, None, ['CRASH']),
            (0, '', flowing, None, ['CRASH']),           # it ended before its time
            (-11, '', waiting, None, ['CRASH']),         # a host waiting on a dead program is no stall
            (1, ASAN_REPORT, flowing, None, ['SANITIZER', 'CRASH']),
            (None, UBSAN_REPORT, waiting, 5000, ['SANITIZER', 'STALL', 'MEMORY']),
        ]
        for returncode, err, status, rss, kinds in cases:
            with self.subTest(returncode=returncode, status=status, rss=rss):
                found = soak.findings(returncode, err, status, now, rss, 4096, 30)
                self.assertEqual([k for k, _ in found], kinds)


class HostReportsAWaitingSend(unittest.TestCase):
    """The host's status says since when its send waits while the terminal reads nothing, and
    clears it once the terminal reads again."""

    def test_waiting_send(self):
        with tempfile.TemporaryDirectory() as work:
            forms = os.path.join(work, 'forms')
            os.makedirs(forms)
            with open(os.path.join(forms, 'f.txt'), 'wb') as f:
                f.write(b'/BOX (10 10 100 100)\r\n')
            host = subprocess.Popen([sys.executable, os.path.join(HERE, 'hostile_host.py'), '--work', work,
                                     '--forms', forms, '--seed', '1', '--megabytes', '50'],
                                    start_new_session=True)
            try:
                path = os.path.join(work, 'host.status')

                def status():
                    try:
                        with open(path) as f:
                            return json.load(f)
                    except (OSError, ValueError):
                        return {}

                def wait_for(cond, seconds=20):
                    end = time.time() + seconds
                    while time.time() < end:
                        s = status()
                        if cond(s):
                            return s
                        time.sleep(0.1)
                    self.fail(f'host status never matched: {status()}')

                port = wait_for(lambda s: s.get('port'))['port']
                client = socket.socket()
                client.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
                client.connect(('127.0.0.1', port))
                s = wait_for(lambda s: soak.blocked_seconds(s, time.time()) > 1.5)
                self.assertEqual(s['connections'], 1)
                sent = s['sent']
                client.settimeout(5)
                got = 0
                while got < sent + 1_000_000:
                    got += len(client.recv(1 << 20))
                wait_for(lambda s: s['waiting_since'] is None or s['sent'] > sent + 500_000)
                client.close()
            finally:
                os.killpg(host.pid, 9)
                host.wait()


if __name__ == '__main__':
    unittest.main()
