#!/usr/bin/python3
"""A small HTTPS server for the update tests: serves one folder on 127.0.0.1
over TLS with the test's certificate (--cert: key and certificate in one PEM
file), on the port --port names. --log FILE keeps one line per request
("METHOD path"), so a test can count what a client asked for."""
import argparse
import functools
import http.server
import ssl


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    parser.add_argument("--cert", required=True)
    parser.add_argument("--port", type=int, required=True)
    parser.add_argument("--log")
    args = parser.parse_args()

    class Handler(http.server.SimpleHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def log_message(self, fmt, *a):
            if args.log:
                with open(args.log, "a", encoding="utf-8") as f:
                    f.write(f"{self.command} {self.path}\n")

    handler = functools.partial(Handler, directory=args.root)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", args.port), handler)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(args.cert)
    server.socket = context.wrap_socket(server.socket, server_side=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
