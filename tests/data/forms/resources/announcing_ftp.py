#!/usr/bin/env python3
# An FTP server on 127.0.0.1 for the resource tests whose SIZE answers are
# its own: announcing_ftp.py FOLDER PORT USER PASSWORD [NAME=ANSWER ...]
# ANSWER is a number (sent as "213 NUMBER") or "refuse" ("550 No size
# here."); other names get the true size. A file whose name begins with
# "endless" is sent without end.
import os
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.filesystems import AbstractedFS
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer

folder, port, user, password = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4]
answers = dict(a.split("=", 1) for a in sys.argv[5:])


class Endless:
    name = "endless"
    closed = False

    def read(self, n):
        return b"x" * (n if n and n > 0 else 65536)

    def close(self):
        self.closed = True


class Files(AbstractedFS):
    def open(self, filename, mode):
        if os.path.basename(filename).startswith("endless"):
            return Endless()
        return super().open(filename, mode)


class Handler(FTPHandler):
    abstracted_fs = Files
    use_sendfile = False

    def ftp_SIZE(self, path):
        answer = answers.get(os.path.basename(path))
        if answer is None:
            return super().ftp_SIZE(path)
        if answer == "refuse":
            self.respond("550 No size here.")
        else:
            self.respond("213 " + answer)


authorizer = DummyAuthorizer()
authorizer.add_user(user, password, folder, perm="elr")
Handler.authorizer = authorizer
FTPServer(("127.0.0.1", port), Handler).serve_forever()
