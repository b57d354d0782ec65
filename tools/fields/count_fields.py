#!/usr/bin/env python3
"""Counts the public, writable data members of the subsystem classes that the
application object holds, from clang's AST of src/shell/App.cpp.

    tools/fields/count_fields.py [BUILD_DIR]      (default: build)
    tools/fields/count_fields.py --folders=forms,forms_inline [BUILD_DIR]

With --folders, every class and struct defined in the headers of those folders
under src/ (their gui/ folders included) counts, held by the application
object or not. A struct that is data by nature (all its members public, no
constructor and no member function that changes it: one object's record, a
layout, a view) is a record: its members are its public face, and it is
listed apart (with --records, its fields too) and left out of the total.
Listed apart as well: the test-access friend structs (…TestAccess, whose
reference members are what they are for) and the recording twins
(Recording…: the stand-ins for a window or a port that note what they were
told and are scripted by the tests and the headless runs).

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


def compile_args(build, source="src/shell/App.cpp"):
    with open(os.path.join(build, "compile_commands.json")) as f:
        entries = json.load(f)
    for e in entries:
        if e["file"].endswith(source):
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
    sys.exit("no compile command for " + source + " in " + build)


def writable_fields(fields):
    out = []
    for access, fname, ftype in fields:
        if access != "public":
            continue
        ft = ftype.strip()
        if ft.startswith("const ") or ft.endswith(" *const") or ft.endswith("*const"):
            continue
        if ft.endswith("&") and ft.startswith("const "):
            continue
        out.append((fname, ft))
    return out


# Structs that are values by nature though they have a step that changes
# them, and why.
NAMED_RECORDS = {
    # The drawing attributes current at a line of the form script: copied,
    # compared and put back to a fresh form's values (SetDefaults) as one value.
    "mv::forms::DrawingState",
    # The values of the terminal window's objects kept across a rebuild, a
    # snapshot taken and put back whole (Save, Restore).
    "mv::InlineSavedValues",
}


def count_folders(build, folders, listing, show_records):
    # The window half's flags: its headers see the widgets as well.
    args = compile_args(build, "src/forms/gui/Plexa.cpp")
    headers = []
    for folder in folders:
        for sub in ("", "gui"):
            d = os.path.join(ROOT, "src", folder, sub)
            if not os.path.isdir(d):
                continue
            headers += sorted(os.path.join(d, f) for f in os.listdir(d) if f.endswith(".h"))
    text = "".join(f'#include "{h}"\n' for h in headers)
    cmd = ["clang++", "-fsyntax-only", "-Xclang", "-ast-dump=json"] + args + ["-x", "c++", "-"]
    ast = json.loads(subprocess.run(cmd, input=text, check=True, capture_output=True, text=True).stdout)
    roots = [os.path.realpath(os.path.join(ROOT, "src", f)) + os.sep for f in folders]

    current = [""]

    def note_file(node):
        for key in ("loc", "range"):
            loc = node.get(key)
            if not loc:
                continue
            for part in ([loc] if key == "loc" else [loc.get("begin", {}), loc.get("end", {})]):
                for sub in (part, part.get("spellingLoc", {}), part.get("expansionLoc", {})):
                    if "file" in sub:
                        current[0] = sub["file"]

    found = {}

    def walk(node, ns):
        note_file(node)
        kind = node.get("kind")
        if kind == "NamespaceDecl":
            ns = ns + [node.get("name", "")]
        if kind == "CXXRecordDecl" and node.get("name") and not node.get("isImplicit"):
            qual = "::".join(ns + [node["name"]])
            where = os.path.realpath(current[0])
            if node.get("completeDefinition") and any(where.startswith(r) for r in roots):
                found.setdefault(qual, (node, os.path.relpath(where, ROOT)))
            ns = ns + [node["name"]]
        for c in node.get("inner", []) or []:
            walk(c, ns)

    walk(ast, [])

    def is_record(rec, qual):
        if qual in NAMED_RECORDS:
            return True
        if rec.get("tagUsed") != "struct":
            return False
        access = "public"
        for c in rec.get("inner", []) or []:
            k = c.get("kind")
            if c.get("isImplicit"):
                continue
            if k == "AccessSpecDecl":
                access = c.get("access")
            elif k == "FieldDecl" and access != "public":
                return False
            elif k in ("CXXConstructorDecl", "CXXDestructorDecl", "CXXConversionDecl"):
                return False
            elif k == "CXXMethodDecl":
                if c.get("storageClass") == "static":
                    continue
                if "const" not in c.get("type", {}).get("qualType", "").split(")")[-1]:
                    return False
        return True

    def is_apart(qual):
        name = qual.split("::")[-1]
        return name.endswith("TestAccess") or name.startswith("Recording")

    classes, records, apart = [], [], []
    for qual, (rec, where) in sorted(found.items(), key=lambda kv: (kv[1][1], kv[0])):
        w = writable_fields(fields_of(rec))
        if not w:
            continue
        if is_apart(qual):
            apart.append((qual, where, w))
        else:
            (records if is_record(rec, qual) else classes).append((qual, where, w))

    total = 0
    for qual, where, w in classes:
        total += len(w)
        print(f"{qual.replace('mv::', ''):40} {len(w):4}   {where}")
        if listing:
            for fname, ft in w:
                print(f"    {fname}: {ft}")
    print(f"{'total':40} {total:4}")
    print(f"test access and recording twins (not counted): {len(apart)} types, {sum(len(w) for _, _, w in apart)} fields")
    for qual, where, w in apart:
        print(f"    {qual.replace('mv::', ''):36} {len(w):4}   {where}")
    print(f"records (not counted): {len(records)} types, {sum(len(w) for _, _, w in records)} fields")
    for qual, where, w in records:
        print(f"    {qual.replace('mv::', ''):36} {len(w):4}   {where}")
        if show_records:
            for fname, ft in w:
                print(f"        {fname}: {ft}")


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


def main():
    argv = [a for a in sys.argv[1:] if not a.startswith("--")]
    listing = "--list" in sys.argv
    build = argv[0] if argv else os.path.join(ROOT, "build")
    folders = [a.split("=", 1)[1] for a in sys.argv[1:] if a.startswith("--folders=")]
    if folders:
        count_folders(build, [f for f in folders[0].split(",") if f], listing, "--records" in sys.argv)
        return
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
        writable = writable_fields(fields_of(rec))
        total += len(writable)
        print(f"{t.split('::')[-1]:14} {len(writable):4}")
        if listing:
            for fname, ft in writable:
                print(f"    {fname}: {ft}")
    print(f"{'total':14} {total:4}")


if __name__ == "__main__":
    main()
