"""Control pages under /_dev/: configurable pages, request echo, faults, a page that hangs."""
import base64
import json
import time

from veltro_dev.app import MAX_DELAY, Response


def register(app):
    pages = app.state.setdefault("dev_pages", {})

    def configured(req):
        page = pages.get(req.path.lower())
        if page is None:
            return Response("not found", 404, "text/plain")
        time.sleep(min(float(page.get("delay", 0)), MAX_DELAY))
        body = base64.b64decode(page["body_b64"]) if "body_b64" in page else page.get("body", "")
        return Response(body, int(page.get("status", 200)),
                        page.get("content_type", "text/html; charset=gb2312"),
                        page.get("headers"), page.get("cookies"))

    def set_page(req):
        """{"path": "/x", "status": 200, "body": "..." | "body_b64": "...", "content_type": "...",
        "headers": {...}, "cookies": {...}, "delay": seconds}"""
        wanted = json.loads(req.body or b"{}")
        path = wanted["path"]
        with app.lock:
            pages[path.lower()] = wanted
            app.route(path, configured, methods=("GET", "POST"))
        return Response.json({"ok": True})

    def set_fault(req):
        """{"path": "/x" or "*", "mode": "fail"|"refuse"|"truncate"|"delay"|"redirect"|"endless"|"big"|
        "trickle", "status": 500, "delay": s, "count": n, "location": URL (redirect), "size": bytes
        (big, trickle), "interval": s (trickle)};
        mode "clear" removes the fault."""
        wanted = json.loads(req.body or b"{}")
        key = wanted["path"].lower()
        with app.lock:
            if wanted.get("mode") == "clear":
                app.faults.pop(key, None)
            else:
                app.faults[key] = wanted
        return Response.json({"ok": True})

    def echo(req):
        return Response.json({
            "method": req.method,
            "path": req.path,
            "query": req.raw_query,
            "headers": {k: v for k, v in req.headers.items()},
            "cookies": req.cookies,
            "body": req.body.decode("latin-1"),
        })

    caught = app.state.setdefault("caught", [])

    def catch(req):
        """Stands in for another host: keeps what reached it (GET /_dev/caught lists it)."""
        with app.lock:
            caught.append({"method": req.method, "host": req.headers.get("Host", ""),
                           "headers": {k: v for k, v in req.headers.items()}, "cookies": req.cookies,
                           "body": req.body.decode("latin-1"), "path": req.path, "query": req.raw_query})
        return Response("OK", 200, "text/plain")

    def list_caught(req):
        with app.lock:
            return Response.json(list(caught))

    def hang(req):
        """Accepts the request and never answers; the connection closes after ?seconds=N."""
        time.sleep(min(float(req.arg("seconds", "60") or 60), MAX_DELAY))
        return None

    app.route("/_dev/page", set_page, methods=("POST",))
    app.route("/_dev/fault", set_fault, methods=("POST",))
    app.route("/_dev/echo", echo, methods=("GET", "POST"))
    app.route("/_dev/hang", hang, methods=("GET", "POST"))
    app.route("/_dev/catch", catch, methods=("GET", "POST"))
    app.route("/_dev/caught", list_caught)
