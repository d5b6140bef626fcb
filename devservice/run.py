#!/usr/bin/python3
"""Development stand-in for the VELTRO service: the client's HTTP pages and an FTP server.

Start: /usr/bin/python3 devservice/run.py --http-port 0 --ftp-port 0 --ready-file F
Both servers listen on 127.0.0.1 only. When they are up, F holds "http_port=N", "ftp_port=N"
and "pid=N" lines. SIGTERM (or --max-seconds) stops everything.
"""
import argparse
import os
import signal
import sys
import threading

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from veltro_dev.app import App  # noqa: E402


def parse_args(argv):
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--http-port", type=int, default=0)
    p.add_argument("--ftp-port", type=int, default=0)
    p.add_argument("--ready-file", required=True)
    p.add_argument("--data-dir", default=None,
                   help="where FTP home folders and recorded files live (default: a folder beside the ready file)")
    p.add_argument("--accounts", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), "accounts.json"),
                   help="JSON file with the accounts to serve")
    p.add_argument("--max-seconds", type=float, default=7200.0,
                   help="stop by itself after this long")
    return p.parse_args(argv)


def main(argv):
    args = parse_args(argv)
    data_dir = args.data_dir or os.path.join(os.path.dirname(os.path.abspath(args.ready_file)), "data")
    app = App(data_dir=data_dir, accounts_file=args.accounts)
    stop = threading.Event()
    signal.signal(signal.SIGTERM, lambda *_: stop.set())
    signal.signal(signal.SIGINT, lambda *_: stop.set())
    http_port, ftp_port = app.start(args.http_port, args.ftp_port)
    tmp = args.ready_file + ".part"
    with open(tmp, "w") as f:
        f.write("http_port=%d\nftp_port=%d\npid=%d\n" % (http_port, ftp_port, os.getpid()))
    os.replace(tmp, args.ready_file)
    stop.wait(args.max_seconds)
    app.stop()
    try:
        os.remove(args.ready_file)
    except OSError:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
