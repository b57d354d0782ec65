#!/usr/bin/env python3
"""Lists the function bodies under src/ longer than a limit (default 150 lines).

    tools/fields/long_functions.py [LIMIT]

A body is counted from the line of its opening brace to the line of its
closing brace. Comments and string literals are blanked first; a brace opens
a function body when the text before it at namespace or class level ends in a
parameter list (with any qualifiers or a member-initializer list after it).
"""
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def blank(text):
    out, i, n = [], 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            out.append(" " * (j - i)); i = j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append(re.sub(r"[^\n]", " ", text[i:j])); i = j
        elif text.startswith('R"', i):
            m = re.match(r'R"([^(]*)\(', text[i:])
            end = text.find(")" + m.group(1) + '"', i) if m else -1
            j = n if end < 0 else end + len(m.group(1)) + 2
            out.append('""' + re.sub(r"[^\n]", " ", text[i + 2:j])); i = j
        elif c in "\"'":
            j = i + 1
            while j < n and text[j] != c:
                j += 2 if text[j] == "\\" else 1
            out.append(c + " " * (j - i - 1) + c); i = j + 1
        else:
            out.append(c); i += 1
    return "".join(out)


HEAD = re.compile(r"\)\s*(const|noexcept|override|final|mutable|->\s*[\w:<>,\s\*&]+|\s)*$")
INIT = re.compile(r"\)\s*(noexcept\s*)?:\s*[\w:]+\s*[\({]")


def scan(path, limit, found):
    text = blank(open(path, encoding="utf-8", errors="replace").read())
    depth_kinds = []          # one entry per open brace: 'scope', 'func' or 'other'
    func_start = None
    stmt_start = 0
    for i, c in enumerate(text):
        if c == "{":
            inside_func = "func" in depth_kinds
            kind = "other"
            if not inside_func:
                head = text[stmt_start:i]
                if re.search(r"\b(namespace|class|struct|union|enum)\b[^()]*$", head) or head.strip().endswith("extern \"\""):
                    kind = "scope"
                elif HEAD.search(head) or INIT.search(head):
                    kind = "func"
                    func_start = (i, head)
                elif depth_kinds and depth_kinds[-1] == "other":
                    kind = "other"
            depth_kinds.append(kind)
            stmt_start = i + 1
        elif c == "}":
            kind = depth_kinds.pop() if depth_kinds else "other"
            if kind == "func" and func_start:
                a = text.count("\n", 0, func_start[0]) + 1
                b = text.count("\n", 0, i) + 1
                if b - a + 1 > limit:
                    name = re.findall(r"([~\w:]+)\s*\(", func_start[1])
                    found.append((b - a + 1, os.path.relpath(path, ROOT), a, name[0] if name else "?"))
                func_start = None
            stmt_start = i + 1
        elif c == ";" and "func" not in depth_kinds:
            stmt_start = i + 1


def main():
    limit = int(sys.argv[1]) if len(sys.argv) > 1 else 150
    found = []
    for d, _, files in os.walk(os.path.join(ROOT, "src")):
        for f in files:
            if f.endswith((".cpp", ".h")):
                scan(os.path.join(d, f), limit, found)
    for n, p, line, name in sorted(found, reverse=True):
        print(f"{n:5d}  {name}  {p}:{line}")
    print(f"{len(found)} function(s) over {limit} lines")
    return 0


if __name__ == "__main__":
    sys.exit(main())
