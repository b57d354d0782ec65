#!/usr/bin/env python3
"""The soak run's user: a person's day at the program on $DISPLAY.

    user.py --pid PID --seconds S --seed N --work DIR [--pdf FILE] [--shots N]

Types, presses keys and clicks in the terminal and forms windows; opens the
dialogs of the menus and cancels or confirms them (Connection Settings,
Terminal Preferences with another screen width, Define Function Keys, Find,
and Find with a replacement followed by Edit › Replace, which opens no box,
About, Printer Setup and Print, the record's file dialog) and the tab ruler;
changes the colour scheme and the font size; selects, copies and pastes
while the host floods; switches the log, record mode and the trace on and
off; resets (soft and hard); disconnects and connects; resizes, maximises,
minimises and restores the terminal and the forms window; closes the forms
window and the Resource Loader and answers their warnings both ways; scrolls
display memory; and answers every box the program opens.

It acts only on the program's own windows (found by its pid), never ends the
program or the display, and leaves no box of its own open for long: each
step is bounded in time. DIR/user.log has one line a step (seconds since the
start, the step, what came of it); DIR/user.state (JSON) says which box of
its own is up and since when, for the soak run's verdict. With --shots N it
keeps a picture of the screen (DIR/shots/) of each of its first N boxes,
taken while the box is up. At the end it
prints one line: `user: N actions (kind count, ...), B boxes answered, ...`."""
import argparse
import json
import os
import random
import re
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xwindows  # noqa: E402

# The boxes of the program the user opens from the menus, by title.
TITLES = {
    'connection': 'Connection Settings',
    'preferences': 'Terminal Preferences',
    'user-keys': 'User Function Key Definitions',
    'find': 'Find String',
    'about': 'About Morvex',
    'printer-setup': 'Printer Setup',
    'print': 'Print',
    'file-dialog': 'Save Record File As',
}
# Keys for the terminal and the forms window. Neither Escape (which ends the
# start-up window) nor x (File › Exit when the File menu is open) is pressed.
KEYS = ['Tab', 'Return', 'F1', 'F2', 'F3', 'F4', 'F5', 'F6', 'F7', 'F8', 'F9', 'F10', 'F11', 'F12', 'Left', 'Right',
        'Up', 'Down', 'Home', 'Prior', 'Next', 'BackSpace', 'Delete', 'shift+Tab', 'a', 'b', 'c', '1', '2', 'space']
STEP_SECONDS = 20  # no step keeps a box of its own up longer than this


class Stop(Exception):
    pass


class User:
    def __init__(self, args):
        self.pid = args.pid
        self.rnd = random.Random(args.seed)
        self.work = args.work
        self.pdf = args.pdf or os.path.join(args.work, 'print.pdf')
        self.start = time.time()
        self.end = self.start + args.seconds
        self.counts = {}
        self.boxes = 0        # the program's boxes answered
        self.forced = 0       # boxes of its own the keys did not close (closed through the window manager)
        self.missed = 0       # boxes asked for that did not come
        self.log = open(os.path.join(args.work, 'user.log'), 'a', buffering=1)
        self.state_path = os.path.join(args.work, 'user.state')
        self.own = None       # the box of its own that is up: (title, since)
        self.record_to_file = False  # what the user believes of To File
        self.pdf_set = False  # Printer Setup was confirmed with the PDF file
        self.shots = args.shots
        self.shot_count = 0
        self.write_state()

    # ---- bookkeeping -----------------------------------------------------------

    def note(self, step, what=''):
        self.log.write(f'{time.time() - self.start:8.1f} {step} {what}\n'.rstrip() + '\n')

    def write_state(self, step=None):
        data = {'time': time.time(), 'step': step,
                'box': self.own[0] if self.own else None, 'box_since': self.own[1] if self.own else None}
        tmp = self.state_path + '.tmp'
        with open(tmp, 'w') as f:
            json.dump(data, f)
        os.replace(tmp, self.state_path)

    def summary(self):
        kinds = ', '.join(f'{k} {n}' for k, n in sorted(self.counts.items()))
        return (f'user: {sum(self.counts.values())} actions ({kinds}), {self.boxes} boxes answered, '
                f'{self.forced} closed by the window manager, {self.missed} boxes that did not come')

    def alive(self):
        try:
            os.kill(self.pid, 0)
        except OSError:
            return False
        return True

    def check(self):
        if not self.alive() or time.time() > self.end:
            raise Stop

    # ---- the display -----------------------------------------------------------

    def xdo(self, *argv, timeout=10):
        return xwindows.run(['xdotool', *map(str, argv)], timeout=timeout)

    def wm(self, *argv):
        return xwindows.run(['wmctrl', *map(str, argv)])

    def key(self, *keys, delay=40):
        self.xdo('key', '--delay', delay, *keys)

    def windows(self):
        return xwindows.windows(self.pid)

    def find(self, kind):
        return [w for w in self.windows() if w['kind'] == kind]

    def activate(self, w):
        """Brings one of the program's windows to the front; True when it has the focus."""
        self.xdo('windowactivate', w['id'], timeout=5)
        for _ in range(10):
            if xwindows.active_window() == w['id']:
                return True
            time.sleep(0.1)
        return False

    def focused_on(self, kinds):
        """The program's window that has the focus, when it is of one of the kinds."""
        a = xwindows.active_window()
        for w in self.windows():
            if w['id'] == a and w['kind'] in kinds:
                return w
        return None

    def main_window(self, kinds=('terminal', 'forms')):
        ws = [w for w in self.windows() if w['kind'] in kinds]
        if not ws:
            return None
        return self.bring(self.rnd.choice(ws)['id'])

    def terminal(self):
        # A box of the program's up (the modal ones keep the keyboard and
        # the menus from the terminal window) is answered first.
        self.answer_boxes()
        ws = self.find('terminal')
        return self.bring(ws[0]['id']) if ws else None

    def bring(self, window_id):
        """The window in front with the focus; a box of the program's that keeps it (the modal
        ones do) is answered first. None when the window went or does not get the focus."""
        for _ in range(3):
            for w in self.windows():
                if w['id'] == window_id and self.activate(w):
                    return w
            self.answer_boxes()
        return None

    def wait_box(self, title, seconds=8, before=()):
        """The program's box of that title that comes within the time (not one of before)."""
        end = time.time() + seconds
        while time.time() < end:
            for w in self.windows():
                if w['kind'] == 'box' and w['title'] == title and w['id'] not in before:
                    return w
            time.sleep(0.2)
        return None

    def box_ids(self):
        return {w['id'] for w in self.windows() if w['kind'] == 'box'}

    def gone(self, w, seconds=5):
        """Whether the window has gone within the time: two looks in a row without it (a look
        that finds no window at all says nothing)."""
        end = time.time() + seconds
        missing = 0
        while True:
            ids = xwindows.window_ids(self.pid)
            missing = missing + 1 if ids and w['id'] not in ids else 0
            if missing >= 2:
                return True
            if time.time() >= end:
                return False
            time.sleep(0.2)

    def own_box(self, step, w, keys):
        """Closes a box of its own with keys (the box activated first); through the window manager
        when they did not close it."""
        self.own = (w['title'], time.time())
        self.write_state(step)
        try:
            if self.activate(w):
                time.sleep(0.3)
                self.shot(step, w['title'])
                for k in keys:
                    if isinstance(k, tuple):  # text to type
                        self.xdo('type', '--delay', 20, k[0])
                    else:
                        self.key(k)
                    time.sleep(0.15)
            if self.gone(w):
                return True
            # A box of its own that stays up would hold the program: the
            # window manager's close (the box's cancel) takes it down.
            self.forced += 1
            self.note(step, f'"{w["title"]}" stayed up after its keys: closed by the window manager')
            end = time.time() + STEP_SECONDS
            while time.time() < end and not self.gone(w, 2):
                self.wm('-i', '-c', hex(w['id']))
                self.answer_boxes(keep={w['id']})
            return self.gone(w, 0.5)
        finally:
            self.own = None
            self.write_state()

    def shot(self, step, title):
        if self.shot_count >= self.shots:
            return
        self.shot_count += 1
        folder = os.path.join(self.work, 'shots')
        os.makedirs(folder, exist_ok=True)
        name = re.sub(r'[^A-Za-z0-9]+', '-', f'{self.shot_count:03d} {step} {title}').strip('-') + '.png'
        xwindows.run(['import', '-window', 'root', os.path.join(folder, name)], timeout=15)

    def answer_boxes(self, keep=()):
        """Return on every box of the program's (errors, warnings, notices, questions: their default),
        the one in front first; a box that stays up after three answers is closed through the
        window manager."""
        tries = {}
        end = time.time() + STEP_SECONDS
        while time.time() < end:
            boxes = [w for w in self.windows() if w['kind'] == 'box' and w['id'] not in keep]
            if not boxes:
                return
            active = xwindows.active_window()
            w = next((b for b in boxes if b['id'] == active), boxes[-1])
            tries[w['id']] = tries.get(w['id'], 0) + 1
            if tries[w['id']] > 3:
                self.wm('-i', '-c', hex(w['id']))
                self.forced += 1
                self.note('box', f'"{w["title"]}" stayed up after Return: closed by the window manager')
                keep = set(keep) | {w['id']}
                continue
            if w['id'] == active or self.activate(w):
                self.key('Return')
                self.boxes += 1
                self.note('box', f'"{w["title"]}" answered')
            time.sleep(0.2)

    def menu(self, letter, item):
        """A menu of the terminal window by its underlined letters (Alt+letter, then the item's
        once the menu is up)."""
        if not self.terminal():
            return False
        self.key(f'alt+{letter}')
        end = time.time() + 4
        while time.time() < end:
            if any(w['kind'] == 'popup' for w in self.windows()):
                time.sleep(0.1)
                self.key(item)
                return True
            time.sleep(0.1)
        self.note('menu', f'Alt+{letter.upper()} opened no menu')
        self.shot('menu', f'Alt+{letter.upper()} no menu')
        return False

    def fkeys(self, *keys):
        """Function keys on the terminal window (the system keys' paths start at F11)."""
        if not self.terminal():
            return False
        self.key(*keys, delay=150)
        return True

    def dialog(self, step, letter, item, title, keys):
        """Opens a box from a menu and closes it with keys; what came of it is noted."""
        before = self.box_ids()
        if not self.menu(letter, item):
            return 'no terminal window'
        w = self.wait_box(title, before=before)
        if not w:
            self.missed += 1
            return f'"{title}" did not come'
        time.sleep(self.rnd.uniform(0.3, 1.5))  # the person reads it
        closed = self.own_box(step, w, keys)
        return f'"{title}" {"closed" if closed else "STAYED UP"}'

    # ---- what a person does -----------------------------------------------------

    def act_type(self):
        w = self.main_window()
        if w:
            self.xdo('type', '--delay', 5, f'hello{self.rnd.randrange(100000)}')

    def act_keys(self):
        w = self.main_window()
        if w:
            self.key(*(self.rnd.choice(KEYS) for _ in range(self.rnd.randrange(1, 4))), delay=20)

    def act_click(self):
        ws = [w for w in self.windows() if w['kind'] in ('terminal', 'forms', 'loader')]
        if not ws:
            return
        w = self.rnd.choice(ws)
        # The terminal's status bar is left alone: its pause button holds the
        # display (the program stops taking the host's text, as it should)
        # until it is pressed again, which the stall check would take for a
        # program that no longer reads its link.
        bottom = 36 if w['kind'] == 'terminal' else 20
        if w['width'] > 40 and w['height'] > 40 + bottom:
            self.xdo('mousemove', '--window', w['id'], self.rnd.randrange(20, w['width'] - 20),
                     self.rnd.randrange(40, w['height'] - bottom), 'click', 1)

    def act_switch(self):
        ws = [w for w in self.windows() if w['kind'] in ('terminal', 'forms', 'loader')]
        if ws:
            self.activate(self.rnd.choice(ws))

    def act_connection(self):
        # OK connects again, to the host of the settings (the soak host on 127.0.0.1).
        if self.rnd.random() < 0.5:
            return self.dialog('connection', 'c', 's', TITLES['connection'], ['Escape'])
        return self.dialog('connection', 'c', 's', TITLES['connection'], ['Return'])

    def act_preferences(self):
        if self.rnd.random() < 0.4:
            return self.dialog('preferences', 't', 'p', TITLES['preferences'], ['Escape'])
        # Another screen width: from OK through Cancel into the width group,
        # one option on, back to OK and press it.
        move = self.rnd.choice(['Up', 'Down'])
        return self.dialog('preferences', 't', 'p', TITLES['preferences'],
                           ['Tab', 'Tab', move, 'shift+Tab', 'shift+Tab', 'space'])

    def act_user_keys(self):
        r = self.rnd.random()
        if r < 0.4:  # Cancel (after OK in the tab order)
            return self.dialog('user-keys', 't', 'f', TITLES['user-keys'], ['Tab', 'Return'])
        if r < 0.6:
            return self.dialog('user-keys', 't', 'f', TITLES['user-keys'], ['Return'])
        # f1's caption: past the three buttons and f1's attribute, typed over, back to OK.
        return self.dialog('user-keys', 't', 'f', TITLES['user-keys'],
                           ['Tab', 'Tab', 'Tab', 'Tab', (f'k{self.rnd.randrange(1000)}',),
                            'shift+Tab', 'shift+Tab', 'shift+Tab', 'shift+Tab', 'Return'])

    WORDS = ['hello', 'a', 'Morvex', 'zz', '1', 'END-OF']

    def act_find(self):
        r = self.rnd.random()
        if r < 0.4:
            return self.dialog('find', 'e', 'f', TITLES['find'], ['Escape'])
        if r < 0.75:
            return self.dialog('find', 'e', 'f', TITLES['find'], [(self.rnd.choice(self.WORDS),), 'Return'])
        if self.menu('e', 'd'):  # do the same find again
            return 'find again'

    def act_replace(self):
        """Find with the replacement filled in selects the word; Edit › Replace, which opens no box,
        then puts the replacement in its place. Without a match the program says so in a box of
        Find's title, and there is nothing to replace."""
        word, new = self.rnd.choice(self.WORDS), self.rnd.choice(self.WORDS)
        before = self.box_ids()
        if not self.menu('e', 'f'):
            return 'no terminal window'
        w = self.wait_box(TITLES['find'], before=before)
        if not w:
            self.missed += 1
            return f'"{TITLES["find"]}" did not come'
        time.sleep(self.rnd.uniform(0.3, 1.5))  # the person reads it
        forced = self.forced
        if not self.own_box('replace', w, ['ctrl+a', (word,), 'Tab', (new,), 'Return']):
            return f'"{TITLES["find"]}" STAYED UP'
        if self.forced > forced:  # cancelled: nothing was found
            return f'"{TITLES["find"]}" cancelled, nothing to replace'
        notice = self.wait_box(TITLES['find'], seconds=3, before=before | {w['id']})
        if notice:
            self.answer_boxes()
            return f'"{word}" not found, nothing to replace'
        if not self.menu('e', 'r'):
            return f'"{word}" found, no terminal window for Replace'
        return f'"{word}" found, Edit › Replace with "{new}"'

    def act_about(self):
        return self.dialog('about', 'h', 'a', TITLES['about'], [self.rnd.choice(['Escape', 'Return'])])

    def act_printer_setup(self):
        if self.rnd.random() < 0.5:
            return self.dialog('printer-setup', 'f', 'r', TITLES['printer-setup'], ['Escape'])
        # The PDF file (the list's last entry) in the run's own folder: a
        # print then has somewhere to go without a print server.
        result = self.dialog('printer-setup', 'f', 'r', TITLES['printer-setup'],
                             ['End', 'Tab', 'ctrl+a', (self.pdf,), 'Return'])
        if result and result.endswith('closed'):
            self.pdf_set = True
        return result

    def act_print(self):
        if not self.pdf_set or self.rnd.random() < 0.6:
            return self.dialog('print', 'f', 'p', TITLES['print'], ['Escape'])
        # The whole range (display memory), to the PDF file.
        return self.dialog('print', 'f', 'p', TITLES['print'], ['Return'])

    def act_tab_ruler(self):
        # System keys, Margins/Tabs/Col: the panel opens on its ok button.
        if not self.fkeys('F11', 'F2'):
            return 'no terminal window'
        time.sleep(self.rnd.uniform(0.5, 2))
        how = self.rnd.choice(['Escape', 'Return', 'toggle'])
        if how == 'toggle':
            self.fkeys('F11', 'F2')
        else:
            self.key(how)
        return f'tab ruler, {how}'

    def act_screen(self):
        # The colour schemes and the font sizes, by shortcut or by menu.
        choice = self.rnd.choice(['ctrl+F12', 'ctrl+F11', 'ctrl+F9', 'ctrl+F1', 'ctrl+F2', 'ctrl+F4',
                                  ('s', 'n'), ('s', 'p'), ('s', 'i'), ('s', 'f'), ('s', 'd')])
        if isinstance(choice, tuple):
            self.menu(*choice)
        elif self.terminal():
            self.key(choice)
        return str(choice)

    def act_select_copy(self):
        w = self.terminal()
        if not w or w['width'] < 100 or w['height'] < 100:
            return 'no terminal window'
        x1, y1 = self.rnd.randrange(10, w['width'] - 10), self.rnd.randrange(30, w['height'] - 60)
        x2, y2 = self.rnd.randrange(10, w['width'] - 10), self.rnd.randrange(30, w['height'] - 60)
        rect = self.rnd.random() < 0.3
        self.xdo('mousemove', '--window', w['id'], x1, y1)
        if rect:
            self.xdo('keydown', 'ctrl')
        self.xdo('mousedown', 1)
        self.xdo('mousemove', '--window', w['id'], x2, y2)
        time.sleep(0.2)
        self.xdo('mouseup', 1)
        if rect:
            self.xdo('keyup', 'ctrl')
        how = self.rnd.choice(['ctrl+c', 'menu', 'right click'])
        if how == 'ctrl+c':
            self.key('ctrl+c')
        elif how == 'menu':
            self.menu('e', 'c')
        else:
            self.xdo('click', 3)
        return f'{"rectangle" if rect else "lines"}, {how}'

    def act_paste(self):
        # Text of its own on the clipboard, or all of display memory copied,
        # then pasted while the host goes on sending.
        if self.rnd.random() < 0.5:
            lines = [f'paste {i} ' + 'abcdefghij' * self.rnd.randrange(1, 7) for i in range(self.rnd.randrange(5, 400))]
            # xclip keeps the selection until another program takes it (bounded by the run).
            subprocess.Popen(['xclip', '-selection', 'clipboard', '-i'], stdin=subprocess.PIPE,
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).communicate(
                ('\n'.join(lines) + '\n').encode(), timeout=10)
            source = f'{len(lines)} lines of its own'
        else:
            if not self.menu('e', 'a'):
                return 'no terminal window'
            time.sleep(0.3)
            self.menu('e', 'c')
            source = 'all of display memory'
        time.sleep(0.3)
        how = self.rnd.choice(['ctrl+v', 'menu', 'right click'])
        if how == 'menu':
            self.menu('e', 'p')
        elif self.terminal():
            if how == 'ctrl+v':
                self.key('ctrl+v')
            else:
                self.key('Escape')  # no selection: the right click pastes
                w = self.find('terminal')
                if w:
                    self.xdo('mousemove', '--window', w[0]['id'], w[0]['width'] // 2, w[0]['height'] // 2,
                             'click', 3)
        return f'{source}, {how}'

    def act_log(self):
        # System keys › Device Control › Device Modes: F3 Log Bottom, F4 Log Top
        # (on, off, or the other while one is on).
        key = self.rnd.choice(['F3', 'F4'])
        if not self.fkeys('F11', 'F1', 'F1', key):
            return 'no terminal window'
        return f'log {key}'

    def act_record(self):
        # To File sometimes switched (System keys › Device Control › F4), then
        # Record Mode on (Device Modes › F2) for a while and off again (F2):
        # with To File on the file dialog asks where the record goes.
        if self.rnd.random() < 0.5:
            if not self.fkeys('F11', 'F1', 'F4'):
                return 'no terminal window'
            self.record_to_file = not self.record_to_file
        if not self.fkeys('F11', 'F1', 'F1', 'F2'):
            return 'no terminal window'
        time.sleep(self.rnd.uniform(0.5, 4))
        before = self.box_ids()
        if not self.fkeys('F2'):
            return 'record on, no terminal window to end it'
        w = self.wait_box(TITLES['file-dialog'], seconds=6, before=before)
        if not w:
            return f'record on and off (To File {"on" if self.record_to_file else "off"}, no file dialog)'
        self.record_to_file = True
        if self.rnd.random() < 0.4:
            closed = self.own_box('record', w, ['Escape'])
            return f'record, file dialog cancelled ({"closed" if closed else "STAYED UP"})'
        name = f'record{self.rnd.randrange(5)}.txt'
        replace_before = self.box_ids()
        closed = self.own_box('record', w, ['ctrl+a', (os.path.join(self.work, name),), 'Return'])
        q = self.wait_box('Save Record File', seconds=3, before=replace_before)
        if q:  # the file is there already: replace it, or choose again and cancel
            yes = self.rnd.random() < 0.5
            self.own_box('record', q, ['alt+y' if yes else 'alt+n'])
            if not yes:
                again = self.wait_box(TITLES['file-dialog'], seconds=4)
                if again:
                    self.own_box('record', again, ['Escape'])
            return f'record saved as {name}, exists: {"replaced" if yes else "chose again, cancelled"}'
        return f'record saved as {name} ({"closed" if closed else "STAYED UP"})'

    def act_trace(self):
        # Terminal › Debug Trace, on now and off a little later.
        if not self.menu('t', 'd'):
            return 'no terminal window'
        time.sleep(self.rnd.uniform(0.5, 5))
        self.menu('t', 'd')
        return 'trace on and off'

    def act_reset(self):
        if self.rnd.random() < 0.5:
            self.menu('t', 'r')
            return 'soft'
        self.menu('t', 'a')
        return 'hard'

    def act_connect(self):
        if not self.menu('c', 'd'):
            return 'no terminal window'
        time.sleep(self.rnd.uniform(0.5, 3))
        self.menu('c', 'c')
        return 'disconnect, connect'

    def act_window(self):
        ws = [w for w in self.windows() if w['kind'] in ('terminal', 'forms')]
        if not ws:
            return 'no window'
        w = self.rnd.choice(ws)
        how = self.rnd.choice(['resize', 'maximise', 'minimise'])
        if how == 'resize':
            self.xdo('windowsize', w['id'], self.rnd.randrange(200, 1260), self.rnd.randrange(150, 1000))
        elif how == 'maximise':
            self.wm('-i', '-r', hex(w['id']), '-b', 'add,maximized_vert,maximized_horz')
            time.sleep(self.rnd.uniform(0.5, 3))
            self.wm('-i', '-r', hex(w['id']), '-b', 'remove,maximized_vert,maximized_horz')
        else:
            self.xdo('windowminimize', w['id'])
            time.sleep(self.rnd.uniform(0.5, 3))
            self.wm('-i', '-a', hex(w['id']))  # restored: the window manager maps it again
        return f'{w["kind"]} {how}'

    def act_close_forms(self):
        # The forms window's or the Resource Loader's close box. While the
        # host application runs the warning comes (OK); a second close soon
        # after asks for a hard reset, answered yes or no.
        ws = [w for w in self.windows() if w['kind'] in ('forms', 'loader')]
        if not ws:
            return 'no forms window'
        w = self.rnd.choice(ws)
        if w['kind'] not in ('forms', 'loader') or xwindows.TERMINAL_TITLE.match(w['title'] or ''):
            return 'no forms window'
        before = self.box_ids()
        self.wm('-i', '-c', hex(w['id']))
        warning = self.wait_box('Improper Exit Warning', seconds=3, before=before)
        if not warning:
            return f'{w["kind"]} closed' if self.gone(w, 1) else f'{w["kind"]} close: nothing came'
        self.own_box('close-forms', warning, ['Return'])
        if w['kind'] != 'forms' or self.rnd.random() < 0.3:
            return f'{w["kind"]} close, warning answered'
        time.sleep(self.rnd.uniform(0.2, 2))
        before = self.box_ids()
        self.wm('-i', '-c', hex(w['id']))
        q = self.wait_box('Hard Reset', seconds=3, before=before)
        if not q:
            return 'forms close twice, no hard reset question'
        yes = self.rnd.random() < 0.5
        self.own_box('close-forms', q, ['alt+y' if yes else 'alt+n'])
        return f'forms close twice, hard reset {"yes" if yes else "no"}'

    def act_scroll(self):
        w = self.terminal()
        if not w:
            return 'no terminal window'
        how = self.rnd.choice(['wheel', 'pages'])
        if how == 'wheel':
            self.xdo('mousemove', '--window', w['id'], w['width'] // 2, w['height'] // 3)
            self.xdo('click', '--repeat', self.rnd.randrange(3, 30), '--delay', 30, self.rnd.choice([4, 5]))
        else:
            k = self.rnd.choice(['Prior', 'Next', 'shift+Prior', 'shift+Next', 'shift+Up', 'shift+Down'])
            self.key(*([k] * self.rnd.randrange(2, 20)), delay=30)
        return how

    # (kind, weight): with the terminal window up, and with the forms window
    # only (the terminal window is hidden while a form is up).
    ACTIONS = [
        ('type', 6), ('keys', 6), ('click', 5), ('switch', 2),
        ('connection', 3), ('preferences', 4), ('user-keys', 3), ('find', 3), ('replace', 2), ('about', 3),
        ('printer-setup', 3), ('print', 3), ('tab-ruler', 3), ('screen', 4),
        ('select-copy', 4), ('paste', 4), ('log', 3), ('record', 3), ('trace', 3),
        ('reset', 2), ('connect', 2), ('window', 4), ('close-forms', 3), ('scroll', 5),
    ]
    FORMS_ACTIONS = [('type', 6), ('keys', 6), ('click', 6), ('switch', 2), ('window', 4), ('close-forms', 4)]

    def run(self):
        escapes = 0
        while True:
            self.check()
            self.answer_boxes()
            ws = self.windows()
            active = xwindows.active_window()
            if (any(w['kind'] == 'popup' for w in ws) and escapes < 3 and
                    not any(w['id'] == active and w['kind'] == 'startup' for w in ws)):
                # A menu left open (its item came before it) has the keyboard:
                # Escape closes it and gives the keyboard back to the terminal.
                escapes += 1
                self.key('Escape')
                self.note('menu', 'a menu left open: Escape')
                time.sleep(0.3)
                continue
            escapes = 0
            if not any(w['kind'] in ('terminal', 'forms', 'loader') for w in ws):
                time.sleep(0.5)
                continue
            table = self.ACTIONS if any(w['kind'] == 'terminal' for w in ws) else self.FORMS_ACTIONS
            if not any(w['kind'] in ('forms', 'loader') for w in ws):
                table = [(k, n) for k, n in table if k != 'close-forms']
            kind = self.rnd.choices([k for k, _ in table], [w for _, w in table])[0]
            self.write_state(kind)
            what = getattr(self, 'act_' + kind.replace('-', '_'))()
            self.counts[kind] = self.counts.get(kind, 0) + 1
            self.note(kind, what or '')
            self.write_state()
            time.sleep(0.2)


def main(argv=None):
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument('--pid', type=int, required=True)
    p.add_argument('--seconds', type=float, required=True)
    p.add_argument('--seed', type=int, default=1)
    p.add_argument('--work', required=True)
    p.add_argument('--pdf', help='where a confirmed Printer Setup prints (default WORK/print.pdf)')
    p.add_argument('--shots', type=int, default=0, help='pictures of the screen with its first N boxes up')
    user = User(p.parse_args(argv))

    def stop(signum, frame):
        raise Stop
    signal.signal(signal.SIGTERM, stop)
    try:
        user.run()
    except Stop:
        pass
    print(user.summary(), flush=True)
    return 0


if __name__ == '__main__':
    sys.exit(main())
