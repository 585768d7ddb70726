#!/usr/bin/python3
"""A small FTP server for the update tests: serves one folder to one user on
127.0.0.1, on a port the system chooses (written to --port-file once it
listens).

Test hooks:
  - a file named ".listing-extra" in a folder adds the names it holds (one JSON
    string per line) to that folder's listings, so a test can offer names no
    file system can hold;
  - --die-after N ends the whole server once N bytes of a file were handed out,
    the way a server that goes away in the middle of a transfer looks;
  - --tls implicit|explicit with --cert PEM (certificate and key) serves FTPS:
    TLS from the first byte, or after AUTH TLS with both connections required
    to be protected;
  - --log FILE keeps every command and reply, so a test can see how far a
    client got;
  - --trickle N sends every name listing at about N bytes a second and never
    ends it, the way a slow or hostile server keeps a client waiting;
  - --throttle N sends files at N bytes a second, a slow line that keeps a
    download running while a test acts on it.
"""
import argparse
import json
import logging
import os
import time

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.filesystems import AbstractedFS
from pyftpdlib.handlers import FTPHandler, ThrottledDTPHandler, TLS_FTPHandler
from pyftpdlib.servers import FTPServer, ThreadedFTPServer

EXTRA = ".listing-extra"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    parser.add_argument("--user", required=True)
    parser.add_argument("--password", required=True)
    parser.add_argument("--port-file", required=True)
    parser.add_argument("--die-after", type=int, default=-1)
    parser.add_argument("--tls", choices=["implicit", "explicit"])
    parser.add_argument("--cert")
    parser.add_argument("--log", help="write every command and reply to this file")
    parser.add_argument("--trickle", type=int, default=0, help="bytes a second of an endless listing")
    parser.add_argument("--throttle", type=int, default=0, help="bytes a second of every file sent")
    args = parser.parse_args()

    class DyingFile:
        def __init__(self, f):
            self._f = f
            self._sent = 0

        def read(self, n=-1):
            if self._sent >= args.die_after:
                os._exit(3)
            if n is None or n < 0:
                n = args.die_after - self._sent
            data = self._f.read(min(n, args.die_after - self._sent))
            self._sent += len(data)
            return data

        def __getattr__(self, name):
            return getattr(self._f, name)

    class TestFS(AbstractedFS):
        def listdir(self, path):
            names = [n for n in super().listdir(path) if n != EXTRA]
            extra = os.path.join(path, EXTRA)
            if os.path.isfile(extra):
                with open(extra, encoding="utf-8") as f:
                    names += [json.loads(line) for line in f if line.strip()]
            return names

        def open(self, filename, mode):
            f = super().open(filename, mode)
            if args.die_after >= 0 and "r" in mode:
                return DyingFile(f)
            return f

    class Trickle:
        """The listing's lines over and over, a few bytes at a time."""

        def __init__(self, data):
            self._data = data or b"\r\n"
            self._at = 0

        def more(self):
            # Each connection has a thread of its own (ThreadedFTPServer),
            # so the pause holds up only this listing.
            time.sleep(0.05)
            n = max(1, args.trickle // 20)
            out = bytearray()
            while len(out) < n:
                out.append(self._data[self._at])
                self._at = (self._at + 1) % len(self._data)
            return bytes(out)

    def trickling_nlst(self, path):
        names = self.run_as_current_user(self.fs.listdir, path)
        data = "".join(n + "\r\n" for n in sorted(names)).encode("utf8")
        self.push_dtp_data(Trickle(data), isproducer=True, cmd="NLST")
        return path

    if args.log:
        logging.basicConfig(level=logging.DEBUG, filename=args.log)
    else:
        logging.basicConfig(level=logging.ERROR)
    authorizer = DummyAuthorizer()
    authorizer.add_user(args.user, args.password, args.root, perm="elr")
    if args.tls:
        class ImplicitTls(TLS_FTPHandler):
            def handle(self):
                self.secure_connection(self.ssl_context)
                super().handle()

            def ftp_AUTH(self, line):
                self.respond("503 Already using TLS.")

        handler = ImplicitTls if args.tls == "implicit" else TLS_FTPHandler
        handler.certfile = args.cert
        handler.tls_control_required = True
        handler.tls_data_required = True
        # Clients resume the control connection's TLS session on the data
        # connection; OpenSSL refuses that without a session id context.
        handler.get_ssl_context().set_session_id(b"brelvantor-test")
    else:
        handler = FTPHandler
    handler.authorizer = authorizer
    if args.throttle > 0:
        class Throttled(ThrottledDTPHandler):
            write_limit = args.throttle
        handler.dtp_handler = Throttled
    handler.abstracted_fs = TestFS
    handler.use_sendfile = False
    handler.auth_failed_timeout = 0  # a wrong password is answered at once
    handler.banner = "test update server"
    if args.trickle > 0:
        handler.ftp_NLST = trickling_nlst
    server = (ThreadedFTPServer if args.trickle > 0 else FTPServer)(("127.0.0.1", 0), handler)
    port = server.socket.getsockname()[1]
    tmp = args.port_file + ".tmp"
    with open(tmp, "w") as f:
        f.write(str(port))
    os.rename(tmp, args.port_file)
    server.serve_forever()


if __name__ == "__main__":
    main()
