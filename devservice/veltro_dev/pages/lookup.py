"""FileLookUp.asp: ready-made descriptions for a key and a type, read from devservice/lookup.json.

The reply is an XML document: a root element with one child per description, encoded and
declared in the key's encoding (UTF-8 unless the file says otherwise; "declared" names another
label for the declaration, as pages that send GBK text under a GB2312 label do). Every request's raw query
is kept so tests can see how the client encoded the key (/_dev/lookup-log).
"""
import collections
import json
import os
from xml.sax.saxutils import escape

from veltro_dev.app import Response

LOOKUP_FILE = os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))), "lookup.json")
LOG_LENGTH = 500


def load(path=LOOKUP_FILE):
    with open(path, encoding="utf-8") as f:
        return json.load(f)


def document(entries, encoding, declared=None):
    lines = ['<?xml version="1.0" encoding="%s"?>' % (declared or encoding), "<Descriptions>"]
    for text in entries:
        # Line ends travel as character references so that XML's end-of-line handling keeps them.
        body = escape(text).replace("\r", "&#13;")
        lines.append("  <Description>%s</Description>" % body)
    lines.append("</Descriptions>")
    return "\n".join(lines).encode(encoding)


def register(app):
    data = load()
    log = app.state.setdefault("lookup_log", collections.deque(maxlen=LOG_LENGTH))

    def lookup(req):
        with app.lock:
            log.append(req.raw_query)
        key = req.arg("name")
        kind = req.arg("FType")
        entry = data.get(kind, {}).get(key) or data.get("*", {}).get(key)
        if entry is None:
            entry = {"entries": []}
        if "status" in entry:
            return Response("lookup failed", int(entry["status"]), "text/plain")
        if "raw" in entry:
            return Response(entry["raw"].encode("utf-8"), 200, "text/xml")
        encoding = entry.get("encoding", "utf-8")
        # No charset in the header: the document's own declaration is what tells the encoding.
        return Response(document(entry["entries"], encoding, entry.get("declared")), 200, "text/xml")

    def lookup_log(req):
        with app.lock:
            return Response.json({"queries": list(log)})

    app.route("/veltro/client/FileLookUp.asp", lookup)
    app.route("/_dev/lookup-log", lookup_log)
