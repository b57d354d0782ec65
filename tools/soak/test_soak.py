#!/usr/bin/env python3
"""Checks of the soak run's judgements, and of the host's report of a send
that waits on a terminal that does not read (no display needed)."""
import json
import os
import re
import socket
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import endrequest  # noqa: E402
import soak  # noqa: E402
import xwindows  # noqa: E402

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
                found = soak.findings(returncode, err, status, now, rss, 4096, 30, idle=40)
                self.assertEqual([k for k, _ in found], kinds)

    def test_a_program_that_reads_on_holds_the_host_as_flow_control_does(self):
        now = 1000.0
        cases = [
            # host waiting for, program last read ago, slow limit, kinds, words
            (31, 31, None, ['STALL'], ['does not read its link']),
            (31, 5, None, [], []),
            (119, 1, None, [], []),
            (121, 1, None, ['STALL'], ['reading its link too slowly (it last read 1 s ago)']),
            (61, 1, 60, ['STALL'], ['too slowly']),
        ]
        for wait, idle, slow, kinds, words in cases:
            with self.subTest(wait=wait, idle=idle, slow=slow):
                found = soak.findings(None, '', {'waiting_since': now - wait, 'sent': 5}, now, 100, 4096, 30,
                                      [], {}, idle, slow)
                self.assertEqual([k for k, _ in found], kinds)
                for w in words:
                    self.assertIn(w, found[0][1])

    def test_without_a_reading_from_ss_only_the_slow_limit_holds_and_the_verdict_says_so(self):
        now = 1000.0
        cases = [
            # host waiting for, slow limit, kinds
            (45, None, []),
            (119, None, []),
            (121, None, ['STALL']),
            (61, 60, ['STALL']),
        ]
        for wait, slow, kinds in cases:
            with self.subTest(wait=wait, slow=slow):
                found = soak.findings(None, '', {'waiting_since': now - wait, 'sent': 5}, now, 100, 4096, 30,
                                      [], {}, None, slow)
                self.assertEqual([k for k, _ in found], kinds)
                if found:
                    self.assertIn('what the program read from its link is not known (ss gave no reading)',
                                  found[0][1])
                    self.assertNotIn('does not read its link', found[0][1])

    def test_a_failed_or_empty_ss_is_no_reading(self):
        text = '0      0      127.0.0.1:50470 127.0.0.1:44731\n\t cubic rto:200 bytes_received:7 segs_in:2\n'
        self.assertEqual(soak.link_reading(0, text), {'127.0.0.1:50470': 7})
        self.assertIsNone(soak.link_reading(1, text))
        self.assertIsNone(soak.link_reading(255, ''))
        self.assertIsNone(soak.link_reading(0, ''))   # no connection listed while the host holds one
        self.assertEqual(soak.link_reading(0, '', connected=False), {})   # none to list
        self.assertIsNone(soak.link_reading(1, '', connected=False))

    def test_what_the_program_read_is_told_from_ss(self):
        text = ('99000  0      127.0.0.1:50468 127.0.0.1:44731\n'
                '\t bbr wscale:10,10 rto:200 bytes_acked:1 bytes_received:100000 segs_out:4\n'
                '0      0      127.0.0.1:50470 127.0.0.1:44731\n'
                '\t cubic rto:200 bytes_received:7 segs_in:2\n'
                '0      0      127.0.0.1:50472 127.0.0.1:44731\n')
        taken = soak.parse_taken(text)
        self.assertEqual(taken, {'127.0.0.1:50468': 1000, '127.0.0.1:50470': 7, '127.0.0.1:50472': 0})
        self.assertFalse(soak.took_more(taken, taken))
        self.assertTrue(soak.took_more(taken, dict(taken, **{'127.0.0.1:50468': 1001})))
        self.assertTrue(soak.took_more(taken, {'127.0.0.1:50474': 3}))   # a new connection that read
        self.assertFalse(soak.took_more(taken, {'127.0.0.1:50474': 0}))


class StallVerdicts(unittest.TestCase):
    """A held host's verdict names the window that holds it, and tells a box the user left open
    from a stall of the program."""

    def test_the_window_that_holds_the_host(self):
        now = 1000.0
        terminal = {'title': '127.0.0.1 - Morvex', 'kind': 'terminal', 'program': True, 'modal': False}
        forms = {'title': 'Order Entry', 'kind': 'forms', 'program': True, 'modal': False}
        setup = {'title': 'Printer Setup', 'kind': 'box', 'program': True, 'modal': True}
        error = {'title': 'Morvex Error', 'kind': 'box', 'program': True, 'modal': False}
        other = {'title': 'xterm', 'kind': 'forms', 'program': False, 'modal': False}
        users_setup = {'box': 'Printer Setup', 'box_since': now - 40}
        users_fresh = {'box': 'Printer Setup', 'box_since': now - 5}
        cases = [
            # windows, user state, kind, words the verdict holds, words it must not
            ([terminal], {}, 'STALL', ['no box up', 'does not read its link', '"127.0.0.1 - Morvex" (terminal)'],
             ['held by']),
            ([], {}, 'STALL', ['no box up', 'no window is up'], []),
            (None, {}, 'STALL', ['could not be listed'], []),
            ([forms, setup], {}, 'STALL', ['held by the box "Printer Setup"', '"Order Entry" (forms)',
                                           '"Printer Setup" (box, modal)'], ['user']),
            # the program's own box answered by nobody: still the program's stall
            ([terminal, error, setup], {}, 'STALL', ['held by the box "Printer Setup"'], []),
            ([terminal, error], {}, 'STALL', ['held by the box "Morvex Error"'], []),
            # the user's box, up longer than the limit: the user's fault
            ([terminal, setup], users_setup, 'USER', ['"Printer Setup", a box the user opened 40 s ago',
                                                       'not a stall of the program'], ['held by']),
            # the user's box just opened: the host was held before it
            ([terminal, setup], users_fresh, 'STALL', ['held by the box "Printer Setup"'], []),
            # the user thinks its box is up, but it is gone
            ([terminal], users_setup, 'STALL', ['no box up'], []),
            ([terminal, other], {}, 'STALL', ['"xterm" (not the program\'s)'], []),
        ]
        for windows, user, kind, words, absent in cases:
            with self.subTest(windows=[w['title'] for w in windows or []], user=user):
                found = soak.findings(None, '', {'waiting_since': now - 45, 'sent': 7}, now, 100, 4096, 30,
                                      windows, user, idle=45)
                self.assertEqual([k for k, _ in found], [kind])
                detail = found[0][1]
                self.assertIn('host blocked in send for 45 s, 7 bytes sent', detail)
                for w in words:
                    self.assertIn(w, detail)
                for w in absent:
                    self.assertNotIn(w, detail)

    def test_windows_are_read_from_xprop(self):
        text = ('_NET_WM_NAME(UTF8_STRING) = "Save \\"x\\" File"\n'
                'WM_NAME(STRING) = "ignored"\n'
                '_NET_WM_WINDOW_TYPE(ATOM) = _NET_WM_WINDOW_TYPE_DIALOG, _NET_WM_WINDOW_TYPE_NORMAL\n'
                '_NET_WM_STATE(ATOM) = _NET_WM_STATE_MODAL\n'
                'WM_TRANSIENT_FOR(WINDOW): window id # 0x1400007\n'
                '_NET_WM_PID(CARDINAL) = 4242\n'
                'WM_STATE(WM_STATE):\n\t\twindow state: Normal\n\t\ticon window: 0x0\n')
        info = xwindows.parse_xprop(text)
        self.assertTrue(info['managed'])
        self.assertFalse(xwindows.parse_xprop('WM_NAME(STRING) = "frame"\nWM_STATE:  not found.\n')['managed'])
        self.assertEqual(info['title'], 'Save "x" File')
        self.assertEqual(info['transient_for'], 0x1400007)
        self.assertEqual(info['pid'], 4242)
        self.assertEqual(xwindows.classify(info, (300, 200)), 'box')
        plain = xwindows.parse_xprop('WM_NAME(STRING) = "Morvex"\n_NET_WM_STATE(ATOM) = \n'
                                     'WM_STATE(WM_STATE):\n\t\twindow state: Normal\n')
        cases = [
            (plain, (502, 316), 'startup'),
            (plain, (800, 600), 'terminal'),
            (dict(plain, title='127.0.0.1 - Morvex'), (800, 600), 'terminal'),
            (dict(plain, title='Resource Loader'), (400, 300), 'loader'),
            (dict(plain, title='Morvex Forms'), (817, 623), 'forms'),
            (dict(plain, title='Order Entry'), (502, 316), 'forms'),
            (dict(plain, title='', types=['_NET_WM_WINDOW_TYPE_DROPDOWN_MENU']), (120, 300), 'popup'),
            (dict(plain, title='Morvex', types=['_NET_WM_WINDOW_TYPE_POPUP_MENU']), (120, 300), 'popup'),
            (dict(plain, title='Debug', types=['_NET_WM_WINDOW_TYPE_UTILITY']), (216, 150), 'tool'),
            # an open menu: a window of the program's the window manager does not manage
            (dict(plain, title='morvex', managed=False), (398, 314), 'popup'),
        ]
        for info, size, kind in cases:
            with self.subTest(title=info['title'], size=size):
                self.assertEqual(xwindows.classify(info, size), kind)


def end_requests(data):
    """The ESC %k sequences in data that end with E, read as the program reads them."""
    found = []
    for m in re.finditer(rb'\x1b%k', data):
        end = re.compile(rb'[!@-^]').search(data, m.end())
        if end and data[end.start()] == ord('E'):
            found.append(data[m.start():end.end()])
    return found


class NoEndOfProgramRequest(unittest.TestCase):
    """The host's bytes never ask the program to end: a hostile form or a random piece that
    would make an ESC %k sequence end with E is ended with D."""

    def test_the_filter(self):
        cases = [
            # pieces as the host sends them, what goes out
            ([b'ab\x1b%k1\xad~3\xfaE\x17J'], b'ab\x1b%k1\xad~3\xfaD\x17J'),   # seed 1046's form
            ([b'\x1b%kE'], b'\x1b%kD'),
            ([b'\x1b%k0U\x1b%kR\x1b%k1F/BOX\x1b%kC\x1b%kX\x1b%k0FE'],
             b'\x1b%k0U\x1b%kR\x1b%k1F/BOX\x1b%kC\x1b%kX\x1b%k0FE'),             # the host's own, and E as text
            ([b'E\x1b&kE\x1b%cE\x1bE\x1b%K1E'], b'E\x1b&kE\x1b%cE\x1bE\x1b%K1E'),   # other sequences
            ([b'\x1b%k1\x1b&a5', b'yE'], b'\x1b%k1\x1b&a5yD'),     # ESC is a parameter like any byte
            ([b'\x1b%k1', b'23', b'', b'E1E'], b'\x1b%k123D1E'),    # the end in a later piece
            ([b'x\x1b', b'%', b'kE'], b'x\x1b%kD'),               # the start split
            ([b'\x1b%', b'k7E'], b'\x1b%k7D'),
            ([b'\x1b%k1\xffE2E'], b'\x1b%k1\xffD2D'),            # an end after IAC may go to Telnet
            ([b'\x1b%k1\xff', b'@2E'], b'\x1b%k1\xff@2D'),
        ]
        for pieces, want in cases:
            with self.subTest(pieces=pieces):
                f = endrequest.EndRequestFilter()
                got = b''.join(f.feed(p) for p in pieces)
                self.assertEqual(got, want)
                self.assertEqual(f.count, want.count(b'D') - b''.join(pieces).count(b'D'))
                self.assertEqual(end_requests(got), [])

    def test_the_forms_of_seed_1046(self):
        # Its 60th form holds ESC %k1 0xAD ~3 0xFA E in a line of random bytes.
        with tempfile.TemporaryDirectory() as out:
            subprocess.run([sys.executable, os.path.join(HERE, 'forms_gen.py'), out, '1046', '60'], check=True,
                           timeout=120)
            names = sorted(n for n in os.listdir(out) if n.endswith(('.txt', '.val')))
            self.assertIn('f00059.txt', names)
            for name in names:
                with open(os.path.join(out, name), 'rb') as f:
                    self.assertEqual(end_requests(f.read()), [], name)


def start_host(work):
    """The soak host on a free port, with one small form, in a session of its own."""
    forms = os.path.join(work, 'forms')
    os.makedirs(forms)
    with open(os.path.join(forms, 'f.txt'), 'wb') as f:
        f.write(b'/BOX (10 10 100 100)\r\n')
    return subprocess.Popen([sys.executable, os.path.join(HERE, 'hostile_host.py'), '--work', work,
                             '--forms', forms, '--seed', '1', '--megabytes', '50'],
                            start_new_session=True)


def host_status(work):
    """The host's status file, or {} while it is not (yet) whole."""
    try:
        with open(os.path.join(work, 'host.status')) as f:
            return json.load(f)
    except (OSError, ValueError):
        return {}


class HostReportsAWaitingSend(unittest.TestCase):
    """The host's status says since when its send waits while the terminal reads nothing, and
    clears it once the terminal reads again."""

    def test_waiting_send(self):
        with tempfile.TemporaryDirectory() as work:
            host = start_host(work)
            try:
                def status():
                    return host_status(work)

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

    def test_the_host_reads_everything_the_terminal_sends(self):
        """Also while its own send waits on a terminal that reads nothing, and over a second
        connection; the count is in its status and its log."""
        with tempfile.TemporaryDirectory() as work:
            host = start_host(work)
            try:
                def status():
                    return host_status(work)

                def wait_for(cond, what, seconds=30):
                    end = time.time() + seconds
                    while time.time() < end:
                        s = status()
                        if s and cond(s):
                            return s
                        time.sleep(0.1)
                    self.fail(f'{what}: {status()}')

                port = wait_for(lambda s: s.get('port'), 'no port')['port']
                pieces = [b'\x1b&p', b'typed text\r', b'y' * 3_000_000, b'\x05']   # a reply, text, a paste
                total = 0
                for connection in (1, 2):
                    client = socket.socket()
                    client.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
                    client.connect(('127.0.0.1', port))
                    client.settimeout(15)
                    for piece in pieces:
                        try:
                            client.sendall(piece)   # the terminal reads nothing meanwhile
                        except socket.timeout:
                            self.fail(f'connection {connection}: the host stopped reading: {status()}')
                        time.sleep(0.2)
                        total += len(piece)
                    wait_for(lambda s: s['received'] == total and s['waiting_since'] is not None,
                             f'connection {connection}: not all of {total} bytes received while the send waits')
                    client.close()
                wait_for(lambda s: s['connections'] == 2, 'no second connection')
                end = time.time() + 20
                while time.time() < end:
                    with open(os.path.join(work, 'host.log')) as f:
                        if f'received {total}' in f.read():
                            break
                    time.sleep(0.2)
                else:
                    self.fail(f'host.log does not say it received {total} bytes')
            finally:
                os.killpg(host.pid, 9)
                host.wait()


if __name__ == '__main__':
    unittest.main()
