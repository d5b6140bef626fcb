"""The dev service's core: request objects, routing, faults, the FTP server, shared state."""
import base64
import http.cookies
import http.server
import importlib
import json
import os
import pkgutil
import socket
import threading
import time
import urllib.parse

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import ThreadedFTPServer

MAX_DELAY = 120.0  # no request of ours is ever held longer than this


class Request:
    def __init__(self, handler, body):
        self.method = handler.command
        split = urllib.parse.urlsplit(handler.path)
        self.path = urllib.parse.unquote(split.path)
        self.raw_query = split.query
        self.headers = handler.headers
        self.body = body
        self.client = handler.client_address
        # The client percent-encodes query values in code page 936.
        self.query = urllib.parse.parse_qs(split.query, keep_blank_values=True, encoding="gbk", errors="replace")
        jar = http.cookies.SimpleCookie()
        try:
            jar.load(handler.headers.get("Cookie", ""))
        except http.cookies.CookieError:
            pass
        self.cookies = {k: v.value for k, v in jar.items()}

    def arg(self, name, default=""):
        """A query value by name without regard to case, as ASP pages read them (last wins)."""
        for key, values in self.query.items():
            if key.lower() == name.lower():
                return values[-1]
        return default

    def form(self, encoding="gbk"):
        return urllib.parse.parse_qs(self.body.decode("latin-1"), keep_blank_values=True,
                                     encoding=encoding, errors="replace")


class Response:
    def __init__(self, body=b"", status=200, content_type="text/html; charset=gb2312", headers=None, cookies=None):
        if isinstance(body, str):
            charset = "gbk" if "gb" in content_type.lower() else "utf-8"
            body = body.encode(charset, errors="replace")
        self.body = body
        self.status = status
        self.headers = dict(headers or {})
        self.headers.setdefault("Content-Type", content_type)
        self.cookies = dict(cookies or {})

    @staticmethod
    def json(value, status=200):
        return Response(json.dumps(value, ensure_ascii=False), status, "application/json; charset=utf-8")


class App:
    def __init__(self, data_dir, accounts_file):
        self.data_dir = os.path.abspath(data_dir)
        os.makedirs(self.data_dir, exist_ok=True)
        self.accounts_file = accounts_file
        self.lock = threading.RLock()
        self.state = {}          # page modules keep their data here, under their own keys
        self.routes = {}         # lower-case path -> (methods, handler)
        self.faults = {}         # lower-case path -> fault dict
        self.ftp_authorizer = DummyAuthorizer()
        self.http = None
        self.ftp = None
        for info in pkgutil.iter_modules([os.path.join(os.path.dirname(__file__), "pages")]):
            module = importlib.import_module("veltro_dev.pages." + info.name)
            module.register(self)

    # --- routing ---------------------------------------------------------------------------
    def route(self, path, handler, methods=("GET",)):
        self.routes[path.lower()] = (tuple(methods), handler)

    def dispatch(self, req):
        entry = self.routes.get(req.path.lower())
        if entry is None:
            return Response("not found", 404, "text/plain")
        methods, handler = entry
        if req.method not in methods:
            return Response("method not allowed", 405, "text/plain")
        return handler(req)

    def take_fault(self, path):
        """The fault set for a path (or "*"), counted down; None when there is none."""
        with self.lock:
            for key in (path.lower(), "*"):
                fault = self.faults.get(key)
                if not fault:
                    continue
                if key == "*" and path.lower().startswith("/_dev/"):
                    continue
                if fault.get("count") is not None:
                    fault["count"] -= 1
                    if fault["count"] <= 0:
                        del self.faults[key]
                return dict(fault)
        return None

    # --- FTP ---------------------------------------------------------------------------------
    def add_ftp_user(self, name, password, home=None):
        home = home or os.path.join(self.data_dir, "ftp", name)
        os.makedirs(home, exist_ok=True)
        with self.lock:
            if self.ftp_authorizer.has_user(name):
                self.ftp_authorizer.remove_user(name)
            self.ftp_authorizer.add_user(name, password, home, perm="elradfmwMT")
        return home

    # --- life --------------------------------------------------------------------------------
    def start(self, http_port, ftp_port):
        app = self

        class Handler(http.server.BaseHTTPRequestHandler):
            protocol_version = "HTTP/1.1"
            server_version = "VeltroDev/1.0"
            # Headers and body go out in separate writes; without this every reply on a kept-alive
            # connection waits for the client's delayed ACK.
            disable_nagle_algorithm = True

            def log_message(self, *_):
                pass

            def handle_any(self):
                length = int(self.headers.get("Content-Length") or 0)
                body = self.rfile.read(length) if length > 0 else b""
                req = Request(self, body)
                fault = app.take_fault(req.path)
                if fault:
                    time.sleep(min(float(fault.get("delay", 0)), MAX_DELAY))
                    mode = fault.get("mode", "delay")
                    if mode == "refuse":
                        return self.hang_up()
                    if mode == "truncate":  # promise a body, send part of it, hang up
                        self.send_response(200)
                        self.send_header("Content-Length", "1000")
                        self.end_headers()
                        self.wfile.write(b"VELTROWEBMESSAGE return=OK" + b" " * 100)
                        self.wfile.flush()
                        return self.hang_up()
                    if mode == "fail":
                        return self.send(Response("fault", int(fault.get("status", 500)), "text/plain"))
                    if mode == "redirect":  # {"status": 302|307, "location": URL}
                        return self.send(Response("moved", int(fault.get("status", 302)), "text/plain",
                                                  {"Location": fault["location"]}))
                    if mode == "endless":  # a chunked body that never ends, until the client hangs up
                        return self.stream(None, int(fault.get("chunk", 65536)), 0.0, chunked=True)
                    if mode == "big":  # {"size": N}: a body of N bytes, announced
                        return self.stream(int(fault["size"]), int(fault.get("chunk", 65536)), 0.0)
                    if mode == "trickle":  # {"size": N, "interval": s}: one byte every s seconds
                        return self.stream(int(fault.get("size", 1000)), 1, float(fault.get("interval", 1.0)))
                try:
                    resp = app.dispatch(req)
                except Exception as e:  # a page's bug shows as a 500, never kills the server
                    resp = Response("error: %r" % (e,), 500, "text/plain")
                if resp is not None:
                    self.send(resp)

            def stream(self, size, chunk, interval, chunked=False):
                """Sends size bytes (forever when None) in pieces, each after interval seconds; ends
                when the client hangs up or after MAX_DELAY."""
                self.send_response(200)
                self.send_header("Content-Type", "image/jpeg" if size else "text/plain")
                if chunked:
                    self.send_header("Transfer-Encoding", "chunked")
                else:
                    self.send_header("Content-Length", str(size))
                self.end_headers()
                piece = b"x" * chunk
                sent = 0
                stop_at = time.monotonic() + MAX_DELAY
                try:
                    while (size is None or sent < size) and time.monotonic() < stop_at:
                        if interval:
                            time.sleep(interval)
                        part = piece if size is None else piece[:size - sent]
                        if chunked:
                            self.wfile.write(b"%x\r\n" % len(part) + part + b"\r\n")
                        else:
                            self.wfile.write(part)
                        self.wfile.flush()
                        sent += len(part)
                except OSError:
                    pass
                return self.hang_up()

            def hang_up(self):
                self.close_connection = True
                try:
                    self.connection.shutdown(socket.SHUT_RDWR)
                except OSError:
                    pass

            def send(self, resp):
                self.send_response(resp.status)
                for k, v in resp.headers.items():
                    self.send_header(k, v)
                for name, value in resp.cookies.items():
                    self.send_header("Set-Cookie", "%s=%s; path=/" % (name, value))
                self.send_header("Content-Length", str(len(resp.body)))
                self.end_headers()
                self.wfile.write(resp.body)

            do_GET = do_POST = do_HEAD = handle_any

        class Server(http.server.ThreadingHTTPServer):
            daemon_threads = True
            allow_reuse_address = True

        self.http = Server(("127.0.0.1", http_port), Handler)
        threading.Thread(target=self.http.serve_forever, kwargs={"poll_interval": 0.2}, daemon=True).start()

        class FtpHandler(FTPHandler):
            authorizer = self.ftp_authorizer
            passive_ports = None
            permit_foreign_addresses = False
            banner = "VELTRO dev FTP ready."

        for hook in self.state.get("_ftp_handler_hooks", []):
            hook(FtpHandler)
        self.ftp = ThreadedFTPServer(("127.0.0.1", ftp_port), FtpHandler)
        self.ftp.max_cons = 64
        threading.Thread(target=self.ftp.serve_forever, kwargs={"timeout": 0.2, "handle_exit": False},
                         daemon=True).start()
        return self.http.server_address[1], self.ftp.address[1]

    def stop(self):
        if self.http:
            self.http.shutdown()
            self.http.server_close()
        if self.ftp:
            self.ftp.close_all()


def b64(text):
    return base64.b64decode(text)
