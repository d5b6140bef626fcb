"""The updater's download: <site>veltro/client/update/veltro.exe and its .minisig.

The updater writes its request by hand and must cope with replies cut, split or shaped in ways
the ordinary page server never produces, so these two files are served by a listener of their own
(127.0.0.1, a port of its own) that writes every byte of the reply itself. Any path ending in
"veltro/client/update/veltro.exe" is served; what comes before it names a site, so tests running at
the same time each stage their own file under their own site root ("http://127.0.0.1:PORT/t/NAME/").
The plain site root "/" is also served by the ordinary page server (no wire switches there).

Control (POST /_dev/update, JSON):
  {"site": "/t/NAME/", "file": PATH, "version": V, "comment": C, ...switches}
      serve PATH as the site's new client, signed now by minisign with this run's key
      (made by `minisign -G` on first use) and the trusted comment "veltro.exe V" as a release
      is signed (V defaults to DEFAULT_VERSION, newer than any real client), or C whole when
      given. Answers {"public_key": "RW...", "port": N}.
  switches (all optional; "count": N applies them to the next N client requests only):
  "tamper": true          one byte of the served body is changed (the signature no longer fits)
  "no_signature": true    the .minisig answers 404
  "close_after": N        the header announces the whole file, N body bytes go out, then close
  "stall_after": N        like close_after, but the connection stays open (STALL_LIMIT s) first
  "split_header": true    the header goes out in two segments, 0.2 s apart
  "no_length": true       no Content-Length line; the body runs to the close
  "extra": N              N bytes more than announced follow the body
  "status": S             the reply's status is S (with a short text body)
  "length": N             the header announces N bytes whatever the file's size
  {"site": "/t/NAME/", "list": true} (or GET /_dev/update?site=/t/NAME/) lists the requests that
      site received, as sent (latin-1), and changes nothing.
"""
import json
import os
import socket
import socketserver
import subprocess
import threading
import time

from veltro_dev.app import Response

CLIENT_PATH = "veltro/client/update/veltro.exe"
SIGNATURE_SUFFIX = ".minisig"
HEAD_LIMIT = 65536
SPLIT_PAUSE = 0.2
CHUNK = 1 << 20
STALL_LIMIT = 60.0  # a stalled reply still ends by itself
DEFAULT_VERSION = "1000.0"


class Site:
    def __init__(self):
        self.file = None
        self.signature = b""
        self.switches = {}
        self.count = None
        self.requests = []

    def take_switches(self):
        """The switches for one client request, counted down."""
        switches = dict(self.switches)
        if self.count is not None:
            self.count -= 1
            if self.count <= 0:
                self.switches, self.count = {}, None
        return switches


class Updates:
    def __init__(self, app):
        self.app = app
        self.sites = {}
        self.key_dir = os.path.join(app.data_dir, "update-key")
        self.public_key = None
        self.server = None

    # --- signing ---------------------------------------------------------------------------
    def ensure_key(self):
        if self.public_key:
            return
        os.makedirs(self.key_dir, exist_ok=True)
        pub = os.path.join(self.key_dir, "test.pub")
        sec = os.path.join(self.key_dir, "test.key")
        subprocess.run(["minisign", "-G", "-f", "-W", "-p", pub, "-s", sec],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=30)
        with open(pub) as f:
            self.public_key = f.read().splitlines()[1].strip()

    def sign(self, path, comment):
        sig = path + SIGNATURE_SUFFIX
        subprocess.run(["minisign", "-S", "-s", os.path.join(self.key_dir, "test.key"), "-m", path,
                        "-x", sig, "-t", comment],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=600)
        with open(sig, "rb") as f:
            return f.read()

    # --- control ---------------------------------------------------------------------------
    def site(self, name):
        return self.sites.setdefault(name.lower(), Site())

    def control(self, req):
        if req.method == "GET":
            with self.app.lock:
                site = self.site(req.arg("site", "/"))
                return Response.json({"requests": list(site.requests)})
        wanted = json.loads(req.body or b"{}")
        with self.app.lock:
            if wanted.get("list"):
                return Response.json({"requests": list(self.site(wanted.get("site", "/")).requests)})
            self.ensure_key()
            self.ensure_server()
            site = self.site(wanted.get("site", "/"))
            if "file" in wanted:
                site.file = wanted["file"]
                comment = wanted.get("comment") or "veltro.exe %s" % wanted.get("version", DEFAULT_VERSION)
                site.signature = self.sign(site.file, comment)
                site.requests = []
            site.switches = {k: v for k, v in wanted.items()
                             if k not in ("site", "file", "count", "version", "comment")}
            site.count = wanted.get("count")
            return Response.json({"public_key": self.public_key, "port": self.server.server_address[1]})

    # --- the ordinary page server's copy (no wire switches) --------------------------------
    def plain(self, req):
        with self.app.lock:
            site = self.site("/")
            path, signature = site.file, site.signature
        if req.path.lower().endswith(SIGNATURE_SUFFIX):
            return Response(signature, 200 if signature else 404, "application/octet-stream")
        if not path:
            return Response("not found", 404, "text/plain")
        with open(path, "rb") as f:
            return Response(f.read(), 200, "application/octet-stream")

    # --- the wire listener -----------------------------------------------------------------
    def ensure_server(self):
        if self.server:
            return
        updates = self

        class Handler(socketserver.BaseRequestHandler):
            def handle(self):
                self.request.settimeout(30)
                self.request.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
                try:
                    updates.answer(self.request)
                except OSError:
                    pass

        class Server(socketserver.ThreadingTCPServer):
            daemon_threads = True
            allow_reuse_address = True

        self.server = Server(("127.0.0.1", 0), Handler)
        threading.Thread(target=self.server.serve_forever, kwargs={"poll_interval": 0.2}, daemon=True).start()

    def answer(self, sock):
        head = b""
        while b"\r\n\r\n" not in head:
            data = sock.recv(4096)
            if not data:
                return
            head += data
            if len(head) > HEAD_LIMIT:
                return
        head = head.split(b"\r\n\r\n", 1)[0] + b"\r\n\r\n"
        parts = head.split(b"\r\n", 1)[0].split(b" ")
        path = parts[1].decode("latin-1") if len(parts) >= 2 else ""
        lower = path.lower()
        is_signature = lower.endswith(CLIENT_PATH + SIGNATURE_SUFFIX)
        if not is_signature and not lower.endswith(CLIENT_PATH):
            return self.send_simple(sock, 404, b"not found")
        name = path[:len(path) - len(CLIENT_PATH) - (len(SIGNATURE_SUFFIX) if is_signature else 0)]
        with self.app.lock:
            site = self.site(name)
            site.requests.append(head.decode("latin-1"))
            file, signature = site.file, site.signature
            switches = {} if is_signature else site.take_switches()
        if is_signature:
            if site.switches.get("no_signature") or not signature:
                return self.send_simple(sock, 404, b"not found")
            return self.send_simple(sock, 200, signature)
        if switches.get("status"):
            return self.send_simple(sock, int(switches["status"]), b"refused by switch")
        if not file:
            return self.send_simple(sock, 404, b"not found")
        self.send_client(sock, file, switches)

    @staticmethod
    def send_simple(sock, status, body):
        sock.sendall(b"HTTP/1.1 %d %s\r\nContent-Type: application/octet-stream\r\nContent-Length: %d\r\n"
                     b"Connection: close\r\n\r\n" % (status, b"OK" if status < 300 else b"Refused", len(body)) + body)

    @staticmethod
    def send_client(sock, file, switches):
        size = os.path.getsize(file)
        lines = [b"HTTP/1.1 200 OK", b"Server: VeltroDev/1.0", b"Content-Type: application/octet-stream"]
        if not switches.get("no_length"):
            lines.append(b"Content-Length: %d" % int(switches.get("length", size)))
        lines.append(b"Connection: close")
        header = b"\r\n".join(lines) + b"\r\n\r\n"
        if switches.get("split_header"):
            half = len(header) // 2
            sock.sendall(header[:half])
            time.sleep(SPLIT_PAUSE)
            sock.sendall(header[half:])
        else:
            sock.sendall(header)
        cut = switches.get("close_after", switches.get("stall_after"))
        limit = size if cut is None else min(size, int(cut))
        tamper_at = size // 2 if switches.get("tamper") else -1
        with open(file, "rb") as f:
            if tamper_at < 0:
                if limit:
                    sock.sendfile(f, 0, limit)
            else:
                sent = 0
                while sent < limit:
                    block = bytearray(f.read(min(CHUNK, limit - sent)))
                    if not block:
                        break
                    if sent <= tamper_at < sent + len(block):
                        block[tamper_at - sent] ^= 0x5A
                    sock.sendall(block)
                    sent += len(block)
        if switches.get("extra"):
            sock.sendall(b"X" * int(switches["extra"]))
        if switches.get("stall_after") is not None:
            sock.settimeout(STALL_LIMIT)
            try:
                sock.recv(1)  # until the client goes or the limit passes
            except OSError:
                pass
        sock.shutdown(socket.SHUT_RDWR)


def register(app):
    updates = Updates(app)
    app.state["updates"] = updates
    app.route("/_dev/update", updates.control, methods=("GET", "POST"))
    app.route("/" + CLIENT_PATH, updates.plain)
    app.route("/" + CLIENT_PATH + SIGNATURE_SUFFIX, updates.plain)
