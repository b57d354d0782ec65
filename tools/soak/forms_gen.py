#!/usr/bin/env python3
"""Writes hostile form scripts (mutated from the sample form and the fuzz
corpus, or made up: thousands of objects, huge polygons, fonts and captions,
odd pictures), some host command-line files and odd pictures in cache/.

    forms_gen.py OUT_DIR [SEED] [COUNT]

Used by the soak run's host; the scripts also suit morvex-formshot. None
holds the host's end-of-program request (endrequest.py): a form's bytes
reach the terminal as host data when a marker in them ends the download."""
import os, random, re, sys, struct, zlib
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from endrequest import without_end_requests  # noqa: E402
rnd = random.Random(int(sys.argv[2]) if len(sys.argv) > 2 else 12345)
out = sys.argv[1]
os.makedirs(out, exist_ok=True)
src = os.environ.get('MORVEX_SRC') or os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sample = open(f'{src}/scripts/sample-form.txt', 'rb').read().decode('latin-1').splitlines()
corpus_lines = []
for f in os.listdir(f'{src}/fuzz/corpus'):
    data = open(f'{src}/fuzz/corpus/{f}', 'rb').read().decode('latin-1')
    for l in re.split(r'[\r\n]+', data):
        i = l.find('/')
        if i >= 0 and l[i+1:i+2].isalpha():
            corpus_lines.append(l[i:].split('\x1b')[0])
base_lines = [l for l in sample if l.startswith('/')] + corpus_lines
EDGE = ['0', '-1', '1', '2147483647', '-2147483648', '2147483648', '-2147483649', '4294967296', '4294967295',
        '1e308', '9' * 400, '-' + '9' * 400, 'NaN', 'inf', '-inf', '.', '+', '-', '', '0.5', '2147483647.5',
        '-2147483648.5', '1073741824', '65535', '65536', '32767', '32768', '10000', '10001', '16384', '16385',
        '99999', '-99999', '1.5', '0x7fffffff', '1' + '0' * 30, '1.7976931348623157e308', '00000000000000000001',
        '2147483646', '-2147483647', '46341', '715827883', '536870912', '268435456']
KEYWORDS = ["ALTDOWN", "ALTLEFT", "ALTRIGHT", "ALTUP", "ANGLE", "BLEND", "BOLD", "CLICKAFFECT", "COLOR", "DISPLAYLINES",
            "DOWN", "EMBOSSED", "END", "ENTRYCOLOR", "FACE", "FIELDCOLOR", "FIELDPENWIDTH", "FIELDSTYLE", "FILL",
            "FOCUSAFFECT", "GOTO", "HEIGHT", "HOME", "ITALICS", "LEFT", "LINE", "MASK", "MAXCHARS", "NEXT", "NEXTCR",
            "NOBLEND", "NOBOLD", "NOITALICS", "NOSHADOW", "NOSTRIKEOUT", "NOUNDERLINE", "PASSIVE", "PASSWORD",
            "PENCOLOR", "PENWIDTH", "PREVIOUS", "RECESSED", "RIGHT", "SHADOW", "SIZE", "STRIKEOUT", "TEXTCOLOR",
            "UNDERLINE", "USER", "WIDTH", "XSIZE", "YSIZE", "LJ", "RJ", "CJ", "solid", "outline", "underline", "none",
            "box", "MORVEX1", "MORVEX2", "MORVEX3", "MORVEX4"]
CMDS = ['/BACKGROUND', '/BOX', '/POLYGON', '/POLYLINE', '/OVAL', '/LINE', '/FONT', '/TEXT', '/IMAGE', '/GRID',
        '/BUTTON', '/CHECK', '/ENTRYBOX', '/PICKLIST', '/MULTIPICK', '/RADIO', '/MAP', '/DISPLAYFIELD', '/CAPTION',
        '/TABORDER', '/F1', '/F12', '/F13', '/F0', '/RESOURCES', '/RESOURCESERVER', '/PURGE']
ODD = ['\x00', '\x1b', '\x7f', '\xff', '\xfe', '\x80', '\r', '\n', '\t', '(', ')', '"', '|', '\\', '%', '/', ' ', '\x1b%kC', '\x1b%kR']

def edge():
    return rnd.choice(EDGE)

def mutate_line(l):
    toks = l.split(' ')
    k = rnd.randrange(12)
    if k <= 3:  # numbers -> edges
        toks = [(edge() if re.fullmatch(r'\(?-?\d+\)?', t) and rnd.random() < 0.6 else t) for t in toks]
        l = ' '.join(toks)
        return l
    if k == 4:  # drop parentheses
        return l.replace(rnd.choice(['(', ')', '()']) if False else rnd.choice(['(', ')']), '', 1)
    if k == 5:  # long name / long token
        n = rnd.choice([255, 256, 1024, 65536, 300000])
        i = rnd.randrange(len(toks))
        toks[i] = ''.join(rnd.choice('abcXYZ_01') for _ in range(min(n, 64))) * (n // 64 + 1)
        return ' '.join(toks)
    if k == 6:  # insert keywords with edge args
        i = rnd.randrange(1, len(toks) + 1)
        kw = rnd.choice(KEYWORDS)
        toks[i:i] = [kw] + [edge() for _ in range(rnd.randrange(4))]
        return ' '.join(toks)
    if k == 7:  # odd bytes
        i = rnd.randrange(len(l) + 1)
        return l[:i] + ''.join(rnd.choice(ODD) for _ in range(rnd.randrange(1, 5))) + l[i:]
    if k == 8:  # truncate
        return l[:rnd.randrange(len(l) + 1)]
    if k == 9:  # swap command word
        return rnd.choice(CMDS) + ' ' + ' '.join(toks[1:])
    if k == 10:  # remove tokens
        if len(toks) > 1:
            del toks[rnd.randrange(1, len(toks))]
        return ' '.join(toks)
    # random bytes
    return ''.join(chr(rnd.randrange(256)) for _ in range(rnd.randrange(1, 80)))

def mutated_script():
    lines = list(sample) if rnd.random() < 0.5 else [rnd.choice(base_lines) for _ in range(rnd.randrange(1, 40))]
    for _ in range(rnd.randrange(1, 12)):
        i = rnd.randrange(len(lines))
        lines[i] = mutate_line(lines[i])
    if rnd.random() < 0.2:
        rnd.shuffle(lines)
    if rnd.random() < 0.2:
        lines = lines * rnd.randrange(2, 30)
    return lines

def synthetic(kind):
    L = []
    if kind == 0:  # thousands of objects
        n = rnd.choice([2000, 5000, 20000])
        objs = ['/ENTRYBOX ({x} {y} 10 e{i})', '/CHECK ({x} {y} c{i})', '/RADIO ({x} {y} r {i})',
                '/PICKLIST ({x} {y} 8 p{i})', '/MULTIPICK ({x} {y} 8 m{i} DISPLAYLINES 3)',
                '/BUTTON ({x} {y} {x2} {y2} b{i})', '/DISPLAYFIELD ({x} {y} 10 d{i})', '/MAP ({x} {y} {x2} {y2} m{i})']
        same = rnd.random() < 0.3
        for i in range(n):
            x, y = rnd.randrange(0, 800), rnd.randrange(0, 600)
            L.append(rnd.choice(objs).format(x=x, y=y, x2=x + 20, y2=y + 20, i=0 if same else i))
        L.append('/TABORDER (' + '|'.join(f'e{i}' for i in range(0, n, 3)) + ')')
    elif kind == 1:  # many drawing primitives / grid
        L.append(f'/BACKGROUND (WIDTH {rnd.choice(["800","9999","10000","10001","2147483647","-5","0"])} HEIGHT {rnd.choice(["600","9999","10000","10001","2147483647","-5"])} FILL 1 2 3)')
        for i in range(rnd.choice([1, 10, 200, 2000])):
            L.append('/GRID' + rnd.choice(['', ' (1 2 3)', ' (' + edge() + ')']))
    elif kind == 2:  # huge fonts
        for i in range(rnd.randrange(1, 20)):
            L.append(f'/FONT (FACE {rnd.choice(KEYWORDS[-4:] + ["Nope", "x"*300])} SIZE {edge()} {rnd.choice(["BOLD","ITALICS","UNDERLINE","STRIKEOUT",""])} SHADOW {edge()} {edge()} 0 0 0 COLOR {edge()} {edge()} {edge()} ANGLE {edge()})')
            L.append(f'/TEXT ({edge()} {edge()} {rnd.choice(["LJ","RJ","CJ"])} ' + 'W' * rnd.choice([1, 100, 5000]) + ')')
            L.append(f'/ENTRYBOX (10 10 {edge()} e{i} MAXCHARS {edge()} DISPLAYLINES {edge()})')
    elif kind == 3:  # huge polygons
        n = rnd.choice([3, 1000, 50000, 200000])
        pts = ' '.join(rnd.choice([str(rnd.randrange(-100, 900)), edge()]) for _ in range(2 * n))
        L.append(rnd.choice(['/POLYGON', '/POLYLINE']) + ' (' + pts + ' FILL 1 2 3 PENWIDTH ' + edge() + ')')
    elif kind == 4:  # huge pen widths / shadows / ovals
        for i in range(rnd.randrange(1, 30)):
            c = rnd.choice(['/BOX', '/OVAL', '/LINE'])
            L.append(f'{c} ({edge()} {edge()} {edge()} {edge()} PENWIDTH {edge()} FILL {edge()} {edge()} {edge()} BLEND {edge()} {edge()} {edge()} SHADOW {edge()} {edge()})')
    elif kind == 5:  # long caption / line / taborder
        L.append('/CAPTION (' + 'C' * rnd.choice([1000, 100000, 2000000]) + ')')
        L.append('/TABORDER (' + '|' * rnd.choice([10, 10000, 300000]) + ')')
        L.append('/F1 (' + 'x' * 70000 + ')')
    elif kind == 6:  # images
        for i in range(rnd.randrange(1, 10)):
            L.append(f'/IMAGE ({edge()} {edge()} {rnd.choice(IMAGES + ["../../etc/passwd", "/etc/passwd", "nope.gif", "x"*5000])} SIZE {edge()} {edge()} MASK {edge()} {edge()} {edge()})')
    elif kind == 7:  # resource/purge
        L.append('/RESOURCES (' + ' '.join(rnd.choice(IMAGES + ['a'*300, '..', '.', '/', '""']) for _ in range(rnd.randrange(1, 50))) + ')')
        L.append('/RESOURCESERVER (http://127.0.0.1:9/ PORT ' + edge() + ')')
        L.append('/PURGE (' + rnd.choice(['01/01/1970', '99/99/9999', edge(), '']) + ' ' + ' '.join(rnd.choice(IMAGES + ['*', '..', 'form.txt']) for _ in range(3)) + ')')
    return L

IMAGES = []
def make_images(d):
    def png(w, h, body=b''):
        sig = b'\x89PNG\r\n\x1a\n'
        ihdr = struct.pack('>IIBBBBB', w, h, 8, 2, 0, 0, 0)
        def chunk(t, b):
            return struct.pack('>I', len(b)) + t + b + struct.pack('>I', zlib.crc32(t + b) & 0xffffffff)
        raw = body if body else zlib.compress(b'\x00' * 16)
        return sig + chunk(b'IHDR', ihdr) + chunk(b'IDAT', raw) + chunk(b'IEND', b'')
    def bmp(w, h, bpp=24):
        hdr = b'BM' + struct.pack('<IHHI', 54 + 16, 0, 0, 54) + struct.pack('<IiiHHIIiiII', 40, w, h, 1, bpp, 0, 16, 0, 0, 0, 0)
        return hdr + b'\x00' * 16
    def gif(w, h):
        return b'GIF89a' + struct.pack('<HH', w, h) + b'\x80\x00\x00' + b'\x00' * 6 + b',' + struct.pack('<HHHH', 0, 0, w, h) + b'\x00\x02\x02\x44\x01\x00;'
    files = {
        'big.png': png(30000, 30000), 'wide.png': png(2**31 - 1, 1), 'zero.png': png(0, 0), 'trunc.png': png(10, 10)[:40],
        'big.bmp': bmp(30000, 30000), 'neg.bmp': bmp(-100, -2**31), 'bpp.bmp': bmp(10, 10, 99), 'big.gif': gif(65535, 65535),
        'small.gif': gif(1, 1), 'garbage.jpg': bytes(rnd.randrange(256) for _ in range(3000)), 'empty.gif': b'',
        'ok.png': png(4, 4, zlib.compress((b'\x00' + b'\xff\x00\x00' * 4) * 4)),
    }
    for n, b in files.items():
        open(os.path.join(d, n), 'wb').write(b)
        open(os.path.join(d, n.upper()), 'wb').write(b)
    IMAGES.extend(files.keys())

imgdir = os.path.join(out, 'cache')
os.makedirs(imgdir, exist_ok=True)
make_images(imgdir)

def values_file():
    V = []
    names = ['customer', 'colour', 'extras', 'size', 'express', 'total', 'status', 'e0', 'c1', 'p3', 'm4', 'x' * 300, '']
    for _ in range(rnd.randrange(1, 20)):
        n = rnd.choice(names)
        k = rnd.randrange(6)
        if k == 0:
            V.append(f'{n}:' + '|'.join('i' * rnd.randrange(0, 50) for _ in range(rnd.choice([2, 100, 20000]))) + '|*|' + '|'.join(['i'] * rnd.randrange(0, 50)) + '|')
        elif k == 1:
            V.append(f'{n}:' + 'V' * rnd.choice([1, 1000, 100000]))
        elif k == 2:
            V.append('GOTO:' + n)
        elif k == 3:
            V.append('ONERROR:' + 'E' * rnd.choice([0, 10, 100000]))
        elif k == 4:
            V.append(f'{n}:{edge()}')
        else:
            V.append(f'{n}:' + ''.join(rnd.choice(ODD + ['|', '*', 'T', 'F']) for _ in range(rnd.randrange(1, 30))))
    return V

N = int(sys.argv[3]) if len(sys.argv) > 3 else 3000
for i in range(N):
    if rnd.random() < 0.7:
        lines = mutated_script()
    else:
        lines = synthetic(rnd.randrange(8))
        if rnd.random() < 0.5:
            lines = [l for l in sample if l.startswith('/')][:rnd.randrange(0, 50)] + lines
    eol = rnd.choice(['\r\n', '\r', '\n', '\r\n'])
    data = eol.join(lines) + eol
    open(os.path.join(out, f'f{i:05d}.txt'), 'wb').write(without_end_requests(data.encode('latin-1', 'replace')))
    if rnd.random() < 0.3:
        values = '\n'.join(values_file()).encode('latin-1', 'replace') + b'\n'
        open(os.path.join(out, f'f{i:05d}.val'), 'wb').write(without_end_requests(values))
