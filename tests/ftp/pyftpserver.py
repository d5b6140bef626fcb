"""A pyftpdlib server for the FTP client's tests: one user, one root folder, 127.0.0.1 only.

Every connection is served by a process of its own, so a test can kill its own session (a
server dying mid-transfer) without touching the others. The server ends by itself after
--max-seconds. The chosen port and the account are written to --ready-file as JSON.
"""
import argparse
import json
import logging
import os
import secrets
import signal
import sys
import threading

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import MultiprocessFTPServer


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    parser.add_argument("--ready-file", required=True)
    parser.add_argument("--max-seconds", type=float, default=1800.0)
    parser.add_argument("--user", default="veltro")
    parser.add_argument("--log")
    args = parser.parse_args()

    os.makedirs(args.root, exist_ok=True)
    password = secrets.token_urlsafe(12)
    authorizer = DummyAuthorizer()
    authorizer.add_user(args.user, password, args.root, perm="elradfmwMT")

    class Handler(FTPHandler):
        banner = "VELTRO test pyftpdlib ready."
        timeout = 120                  # an idle session ends by itself
        passive_ports = None

    Handler.authorizer = authorizer
    if args.log:
        logging.basicConfig(filename=args.log, level=logging.INFO)
    else:
        logging.basicConfig(level=logging.WARNING)

    server = MultiprocessFTPServer(("127.0.0.1", 0), Handler)
    server.max_cons = 256
    port = server.address[1]

    def stop(*_):
        # Sessions are processes of the same group; the fixture's stop ends them all.
        os._exit(0)

    signal.signal(signal.SIGTERM, stop)
    timer = threading.Timer(args.max_seconds, stop)
    timer.daemon = True
    timer.start()

    tmp = args.ready_file + ".part"
    with open(tmp, "w") as f:
        json.dump({"port": port, "user": args.user, "password": password,
                   "root": os.path.abspath(args.root), "uid": -1}, f)
    os.chmod(tmp, 0o600)
    os.replace(tmp, args.ready_file)
    server.serve_forever(handle_exit=False)


if __name__ == "__main__":
    sys.exit(main())
