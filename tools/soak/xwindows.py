"""The windows on the soak run's display, as xdotool and xprop see them.

Used by the scripted user (what to act on) and by the soak run (which window
was up when the host was held). Every call is bounded in time; a window that
went meanwhile is simply left out."""
import re
import subprocess

# The terminal window's captions: the program's name, with the host's
# address while a Telnet connection is up.
TERMINAL_TITLE = re.compile(r'^(?:\S+ - )?Morvex$')
STARTUP_SIZE = (502, 316)  # the start-up window's fixed size


def run(argv, timeout=5, display=None, text=True, input=None):
    """A command's standard output ('' when it failed or took too long)."""
    env = None
    if display is not None:
        import os
        env = dict(os.environ, DISPLAY=display)
    try:
        p = subprocess.run(argv, capture_output=True, text=text, timeout=timeout, env=env, input=input)
    except (subprocess.TimeoutExpired, OSError):
        return ''
    return p.stdout if p.returncode == 0 else ''


def window_ids(pid=None, display=None):
    """The visible (mapped) windows: the program's (its pid) or all that have a name."""
    argv = ['xdotool', 'search', '--onlyvisible']
    argv += ['--pid', str(pid)] if pid is not None else ['--name', '.']
    return [int(w) for w in run(argv, display=display).split() if w.isdigit()]


def parse_xprop(text):
    """The title, type, state and transient owner of one window from xprop's output."""
    info = {'title': None, 'types': [], 'states': [], 'transient_for': None, 'pid': None, 'managed': False}
    for line in text.splitlines():
        name, _, value = line.partition(' = ')
        if not value and ':' in line:
            name, _, value = line.partition(':')
        name = name.strip()
        value = value.strip()
        if name.startswith('_NET_WM_NAME') and value.startswith('"'):
            info['title'] = decode_quoted(value)
        elif name.startswith('WM_NAME') and value.startswith('"') and info['title'] is None:
            info['title'] = decode_quoted(value)
        elif name.startswith('_NET_WM_WINDOW_TYPE'):
            info['types'] = [t.strip() for t in value.split(',') if t.strip().startswith('_NET_')]
        elif name.startswith('_NET_WM_STATE'):
            info['states'] = [t.strip() for t in value.split(',') if t.strip().startswith('_NET_')]
        elif name.startswith('WM_TRANSIENT_FOR') and 'window id' in value:
            m = re.search(r'0x[0-9a-fA-F]+', value)
            if m:
                info['transient_for'] = int(m.group(0), 16)
        elif name.startswith('WM_STATE') and 'window state' in text:
            info['managed'] = True  # a client window (the window manager's frames have no WM_STATE)
        elif name.startswith('_NET_WM_PID'):
            m = re.search(r'\d+', value)
            if m:
                info['pid'] = int(m.group(0))
    return info


def decode_quoted(value):
    """xprop's quoted string, its escapes undone."""
    s = value[1:]
    if s.endswith('"'):
        s = s[:-1]
    return re.sub(r'\\(.)', r'\1', s)


POPUP_TYPES = {'_NET_WM_WINDOW_TYPE_' + t for t in ('DROPDOWN_MENU', 'POPUP_MENU', 'MENU', 'TOOLTIP', 'COMBO', 'DND')}
TOOL_TYPES = {'_NET_WM_WINDOW_TYPE_' + t for t in ('UTILITY', 'NOTIFICATION', 'SPLASH', 'TOOLBAR')}


def classify(info, size):
    """What a window of the program is: 'popup' (a menu, a list, a tip: one the window manager does
    not manage), 'tool' (the forms debug panel), 'box' (a dialog or message box), 'startup',
    'terminal', 'loader' (the Resource Loader) or 'forms' (the forms window)."""
    title = info.get('title') or ''
    modal = '_NET_WM_STATE_MODAL' in info.get('states', [])
    if POPUP_TYPES & set(info.get('types', [])) or not info.get('managed', True):
        return 'popup'
    if TOOL_TYPES & set(info.get('types', [])):
        return 'tool'
    if modal or '_NET_WM_WINDOW_TYPE_DIALOG' in info.get('types', []):
        return 'box'
    if title == 'Morvex' and tuple(size) == STARTUP_SIZE:
        return 'startup'
    if TERMINAL_TITLE.match(title):
        return 'terminal'
    if title == 'Resource Loader':
        return 'loader'
    return 'forms'


def describe(window_id, display=None, pid=None):
    """One window's facts (a dict), or None when it is gone."""
    text = run(['xprop', '-id', str(window_id), '_NET_WM_NAME', 'WM_NAME', '_NET_WM_WINDOW_TYPE',
                '_NET_WM_STATE', 'WM_TRANSIENT_FOR', '_NET_WM_PID', 'WM_STATE'], display=display)
    if not text:
        return None
    info = parse_xprop(text)
    geo = run(['xdotool', 'getwindowgeometry', '--shell', str(window_id)], display=display)
    g = dict(line.split('=', 1) for line in geo.splitlines() if '=' in line)
    try:
        info.update(x=int(g['X']), y=int(g['Y']), width=int(g['WIDTH']), height=int(g['HEIGHT']))
    except (KeyError, ValueError):
        return None
    info['id'] = window_id
    info['kind'] = classify(info, (info['width'], info['height']))
    info['modal'] = '_NET_WM_STATE_MODAL' in info['states']
    info['program'] = pid is None or info['pid'] == pid
    return info


def windows(pid=None, display=None, owner=None):
    """The visible windows (the program's when pid is given, else all that have a name), each as
    describe() gives it; 'program' says whether the window is owner's (pid's)."""
    out = []
    for w in window_ids(pid, display):
        d = describe(w, display, owner if owner is not None else pid)
        if d and (d['managed'] or d['program']):
            out.append(d)
    return out


def active_window(display=None):
    text = run(['xdotool', 'getactivewindow'], display=display).strip()
    return int(text) if text.isdigit() else None
