#!/usr/bin/env python3
"""Packs the description editor page into one MHTML archive (multipart/related, RFC 2557).

The sources are kept in UTF-8; every text part is stored in GB2312, quoted-printable, and
every picture in base64. The first part named is the page itself. Each part's Content-Location
is the base address joined with its path, so the page's relative references (editor.css,
icons/bold.svg) resolve to the parts. The output is the same bytes for the same sources.

usage: pack-mhtml.py --source DIR --out FILE [--base URL] PART...
"""

import argparse
import base64
import mimetypes
import os
import quopri
import sys

BASE = "http://editor.veltro.invalid/"
BOUNDARY = "----=_NextPart_VELTRO_Editor_000"
CHARSET = "gb2312"
TEXT_TYPES = {
    ".html": "text/html",
    ".htm": "text/html",
    ".css": "text/css",
    ".js": "text/javascript",
}
OTHER_TYPES = {".svg": "image/svg+xml", ".png": "image/png", ".gif": "image/gif", ".jpg": "image/jpeg"}


def content_type(name):
    extension = os.path.splitext(name)[1].lower()
    if extension in TEXT_TYPES:
        return TEXT_TYPES[extension], True
    if extension in OTHER_TYPES:
        return OTHER_TYPES[extension], False
    guessed = mimetypes.guess_type(name)[0]
    if guessed is None:
        raise SystemExit("pack-mhtml: no content type known for " + name)
    return guessed, False


def encode_text(path, name):
    with open(path, encoding="utf-8") as source:
        text = source.read()
    try:
        data = text.replace("\r\n", "\n").encode(CHARSET)
    except UnicodeEncodeError as error:
        bad = text[error.start:error.end]
        line = text.count("\n", 0, error.start) + 1
        raise SystemExit("pack-mhtml: %s line %d: %r has no %s form" % (name, line, bad, CHARSET))
    body = quopri.encodestring(data).decode("ascii")
    return "quoted-printable", body


def encode_binary(path):
    with open(path, "rb") as source:
        data = source.read()
    encoded = base64.b64encode(data).decode("ascii")
    return "base64", "\n".join(encoded[k:k + 76] for k in range(0, len(encoded), 76))


def part(source_dir, name, base):
    path = os.path.join(source_dir, name)
    mime, is_text = content_type(name)
    encoding, body = encode_text(path, name) if is_text else encode_binary(path)
    kind = '%s; charset="%s"' % (mime, CHARSET) if is_text else mime
    head = [
        "Content-Type: " + kind,
        "Content-Transfer-Encoding: " + encoding,
        "Content-Location: " + base + name,
    ]
    return "\n".join(head) + "\n\n" + body.rstrip("\n") + "\n"


def pack(source_dir, names, base):
    title = "=?%s?B?%s?=" % (CHARSET, base64.b64encode("文件简介编辑器".encode(CHARSET)).decode("ascii"))
    lines = [
        "From: <VELTRO>",
        "Snapshot-Content-Location: " + base + names[0],
        "Subject: " + title,
        "MIME-Version: 1.0",
        "Content-Type: multipart/related;",
        '\ttype="text/html";',
        '\tboundary="%s"' % BOUNDARY,
        "",
        "This is a multi-part message in MIME format.",
        "",
    ]
    text = "\n".join(lines) + "\n"
    for name in names:
        body = part(source_dir, name, base)
        if BOUNDARY in body:
            raise SystemExit("pack-mhtml: %s holds the boundary" % name)
        text += "--" + BOUNDARY + "\n" + body + "\n"
    text += "--" + BOUNDARY + "--\n"
    return text.replace("\n", "\r\n").encode("ascii")


def main(argv):
    parser = argparse.ArgumentParser(description="Packs a page and its parts into one MHTML archive.")
    parser.add_argument("--source", required=True, help="folder the part paths are relative to")
    parser.add_argument("--out", required=True, help="archive to write")
    parser.add_argument("--base", default=BASE, help="address the parts' locations start with")
    parser.add_argument("parts", nargs="+", help="the page first, then its parts")
    args = parser.parse_args(argv[1:])
    data = pack(args.source, args.parts, args.base)
    temporary = args.out + ".part"
    with open(temporary, "wb") as out:
        out.write(data)
    os.replace(temporary, args.out)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
