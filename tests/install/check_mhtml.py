#!/usr/bin/env python3
"""Reads the packed editor page back with the standard library's MIME parser and checks it
part by part against its sources: one multipart/related archive, the page first, every part
with its location, type, charset and transfer encoding, every text part in GB2312, every
reference of the page and its style sheet resolving to a part, the two elements the client
uses, and nothing lost on the way.

usage: check_mhtml.py ARCHIVE SOURCE_DIR PART... [--extract DIR]
"""

import email
import email.policy
import html.parser
import os
import re
import sys
import urllib.parse

EXPECTED_TYPES = {
    ".html": "text/html",
    ".css": "text/css",
    ".js": "text/javascript",
    ".svg": "image/svg+xml",
}

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
    return condition


class References(html.parser.HTMLParser):
    """Collects src/href addresses and element ids of the page."""

    def __init__(self):
        super().__init__()
        self.addresses = []
        self.ids = {}

    def handle_starttag(self, tag, attrs):
        attributes = dict(attrs)
        for key in ("src", "href"):
            if key in attributes:
                self.addresses.append(attributes[key])
        if "id" in attributes:
            self.ids[attributes["id"]] = (tag, attributes)


def main(argv):
    extract = None
    if "--extract" in argv:
        at = argv.index("--extract")
        extract = argv[at + 1]
        argv = argv[:at] + argv[at + 2:]
    archive_path, source_dir, names = argv[1], argv[2], argv[3:]
    with open(archive_path, "rb") as archive:
        raw = archive.read()
    check(b"\r\n" in raw and b"\n" not in raw.replace(b"\r\n", b""), "lines do not all end in CR LF")
    message = email.message_from_bytes(raw, policy=email.policy.default)

    check(message.get_content_type() == "multipart/related", "not multipart/related: " + message.get_content_type())
    check(message.get_param("type") == "text/html", "the archive's root type is not text/html")
    check(message["MIME-Version"] == "1.0", "no MIME-Version 1.0")
    parts = list(message.iter_parts())
    check(len(parts) == len(names), "%d parts for %d sources" % (len(parts), len(names)))

    root = parts[0]["Content-Location"] if parts else ""
    check(message["Snapshot-Content-Location"] == root, "the snapshot location is not the page's")
    by_location = {}
    for part, name in zip(parts, names):
        location = part["Content-Location"]
        check(location == urllib.parse.urljoin(root, name), "%s: location %s" % (name, location))
        by_location[location] = part
        extension = os.path.splitext(name)[1]
        check(part.get_content_type() == EXPECTED_TYPES[extension], "%s: type %s" % (name, part.get_content_type()))
        encoding = part["Content-Transfer-Encoding"]
        with open(os.path.join(source_dir, name), "rb") as source:
            original = source.read()
        payload = part.get_payload(decode=True)
        if part.get_content_maintype() == "text":
            check(part.get_content_charset() == "gb2312", "%s: charset %s" % (name, part.get_content_charset()))
            check(encoding == "quoted-printable", "%s: transfer encoding %s" % (name, encoding))
            text = payload.decode("gb2312").replace("\r\n", "\n")
            check(text.rstrip("\n") == original.decode("utf-8").rstrip("\n"), "%s: text differs from its source" % name)
        else:
            check(encoding == "base64", "%s: transfer encoding %s" % (name, encoding))
            check(payload == original, "%s: bytes differ from the source" % name)
        if extract:
            target = os.path.join(extract, name)
            os.makedirs(os.path.dirname(target), exist_ok=True)
            with open(target, "wb") as out:
                out.write(payload)

    if parts:
        page = parts[0].get_payload(decode=True).decode("gb2312")
        check(re.search(r'charset=gb2312', page, re.I) is not None, "the page does not declare GB2312")
        references = References()
        references.feed(page)
        for address in references.addresses:
            check(urllib.parse.urljoin(root, address) in by_location, "the page refers to %s, which is no part" % address)
        for part in parts:
            if part.get_content_type() == "text/css":
                style = part.get_payload(decode=True).decode("gb2312")
                for address in re.findall(r"url\(\s*['\"]?([^)'\"]+)", style):
                    check(urllib.parse.urljoin(part["Content-Location"], address) in by_location,
                          "the style sheet refers to %s, which is no part" % address)
        button = references.ids.get("bbcodemode")
        check(button is not None and button[0] == "button", "no button bbcodemode")
        area = references.ids.get("posteditor_textarea")
        check(area is not None and area[0] == "textarea", "no textarea posteditor_textarea")

    for failure in failures:
        print("FAIL " + failure, file=sys.stderr)
    if not failures:
        print("%d parts read back" % len(parts))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
