#!/usr/bin/env python3
"""Counts the public, writable data members of the subsystem classes that the
application object holds, from clang's AST of src/shell/App.cpp.

    tools/fields/count_fields.py [BUILD_DIR]      (default: build)

A field counts when it is a non-static data member in a public section, not
const, and not a reference (a reference cannot be reseated, but what it names
can be written: it counts unless it is a reference to const). Prints one line
a class and the total; with --list, the fields themselves.
"""
import json
import os
import shlex
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def compile_args(build):
    with open(os.path.join(build, "compile_commands.json")) as f:
        entries = json.load(f)
    for e in entries:
        if e["file"].endswith("src/shell/App.cpp"):
            args = shlex.split(e["command"])[1:]
            out, skip = [], False
            for a in args:
                if skip:
                    skip = False
                    continue
                if a in ("-o", "-c"):
                    skip = True
                    continue
                if a.startswith("-W") or a.startswith("-O") or a == "-g" or a.startswith("-fsanitize"):
                    continue
                out.append(a)
            return out
    sys.exit("no compile command for src/shell/App.cpp in " + build)


def main():
    argv = [a for a in sys.argv[1:] if not a.startswith("--")]
    listing = "--list" in sys.argv
    build = argv[0] if argv else os.path.join(ROOT, "build")
    args = compile_args(build)
    cmd = ["clang++", "-fsyntax-only", "-Xclang", "-ast-dump=json"] + args + [os.path.join(ROOT, "src/shell/App.cpp")]
    ast = json.loads(subprocess.run(cmd, check=True, capture_output=True, text=True).stdout)

    records = {}

    def walk(node, ns):
        kind = node.get("kind")
        if kind == "NamespaceDecl":
            ns = ns + [node.get("name", "")]
        if kind == "CXXRecordDecl" and node.get("completeDefinition") and node.get("name"):
            qual = "::".join(ns + [node["name"]])
            records.setdefault(qual, node)
            ns = ns + [node["name"]]
        for c in node.get("inner", []) or []:
            walk(c, ns)

    walk(ast, [])
    app = records.get("mv::App")
    if app is None:
        sys.exit("class mv::App not found")

    def fields_of(rec):
        access = "private" if rec.get("tagUsed") == "class" else "public"
        out = []
        for c in rec.get("inner", []) or []:
            k = c.get("kind")
            if k == "AccessSpecDecl":
                access = c.get("access")
            elif k == "FieldDecl":
                out.append((access, c.get("name"), c.get("type", {}).get("qualType", "")))
        return out

    held = []
    for access, name, qtype in fields_of(app):
        t = qtype.replace("class ", "").replace("struct ", "").strip()
        if not t.startswith("mv::"):
            t = "mv::" + t
        held.append((name, t))

    total = 0
    for name, t in held:
        rec = records.get(t)
        if rec is None:
            continue
        writable = []
        for access, fname, ftype in fields_of(rec):
            if access != "public":
                continue
            ft = ftype.strip()
            if ft.startswith("const ") or ft.endswith(" *const") or ft.endswith("*const"):
                continue
            if ft.endswith("&") and ft.startswith("const "):
                continue
            writable.append((fname, ft))
        total += len(writable)
        print(f"{t.split('::')[-1]:14} {len(writable):4}")
        if listing:
            for fname, ft in writable:
                print(f"    {fname}: {ft}")
    print(f"{'total':14} {total:4}")


if __name__ == "__main__":
    main()
