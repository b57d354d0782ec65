#!/usr/bin/env python3
"""Writes forms_capture.bin: what a host sends to a terminal that runs a
forms application, with the forms drawn in the terminal window switched off.

Text, status requests released by DC1, ENQ, ESC %kR before any form, a form
download (ESC %k0F ... ESC %kC) that the forms window takes over, ESC %kR
that ends it, and a last status request. The replies and screen that the
replay tool gives for it are kept beside it (forms_capture.replies,
forms_capture.dump)."""

import os

ESC = b"\x1b"
DC1 = b"\x11"
ENQ = b"\x05"

FORM = b"""; Sign-up form
/BACKGROUND (WIDTH 640 HEIGHT 360 FILL 90 90 80)
/CAPTION (Sign up)
/TEXT (20 22 LJ Name)
/ENTRYBOX (100 20 20 name)
/CHECK (100 60 agree)
/BUTTON (100 100 200 124 submit)
/F5 (submit)
"""

parts = [
    b"Forms host ready\r\n",
    ESC + b"^" + DC1,                      # primary status, released by DC1
    b"line two\r\n",
    ESC + b"%kR",                          # no form is up: nothing
    ENQ,
    ESC + b"*s^" + DC1,                    # terminal identity
    b"sending the form\r\n",
    ESC + b"%k0F",
    FORM.replace(b"\n", b"\r\n"),
    ESC + b"%kC",
    b"NAME:abc\r\n",
    ESC + b"%kR",                          # the forms application ends
    b"back to the terminal\r\n",
    ESC + b"^" + DC1,
    b"done\r\n",
]

here = os.path.dirname(os.path.abspath(__file__))
with open(os.path.join(here, "forms_capture.bin"), "wb") as f:
    f.write(b"".join(parts))
