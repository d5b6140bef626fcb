"""The upload pages: AcceptFileETag.asp (is a file tag known?) and NewFile.asp (register an
uploaded file), and switches that make uploads misbehave.

AcceptFileETag.asp?FileETag=TAG answers "Success:0" for a tag the service does not hold and
"Success:<number>" for one it holds; a reply set for the tag (below) is answered as it is.

NewFile.asp?pMode=1&username=U&password=D, POST, form body FileName, pTypeID, mTypeID, Content,
FileSize, FileETag, FileLockType, FileLockValue, FileExt, FID, USerName, password in that order.
Answers "OK" and records the file when the session, the fields and the file check out: for FID 0
the file must be in the user's folder of the account's FTP home with the posted size, and its
tag, computed here from the uploaded bytes with the client's sampling, must be the posted one;
for another FID the service must hold that number under that tag. Anything else answers
"Fail:<reason>".

Control (POST /_dev/upload, JSON):
  {"user": U, "refuse": N}        the next N registrations of U answer Fail
  {"user": U, "hold": S, "holds": N}  the next N (default 1) registrations of U are done at once
                                  and answered only S seconds later
  {"user": U, "cut_after": N}     the next upload of U's FTP account loses its data connection
                                  after N bytes (the server keeps exactly N bytes, answers 426)
  {"tag": T, "reply": TEXT}       AcceptFileETag.asp answers TEXT for T ("reply": null clears)
  {"tag": T, "fid": N}            the service holds a file with tag T under number N
GET /_dev/upload?user=U lists U's registered files and every registration request it sent.
"""
import hashlib
import json
import os
import re
import socket
import time
import urllib.parse

from pyftpdlib.ioloop import RetryError
from pyftpdlib.log import logger

from veltro_dev.accounts import ftp_user_name, store
from veltro_dev.app import MAX_DELAY, Response

CLIENT_BASE = "/veltro/client/"
FIELDS = ("FileName", "pTypeID", "mTypeID", "Content", "FileSize", "FileETag", "FileLockType",
          "FileLockValue", "FileExt", "FID", "USerName", "password")
FIRST_FID = 1000

# --- the file tag, as every client computes it ------------------------------------------------
BLOCK = 2168
HEAD = 2048
MIDDLE = 64
TAIL = 56


def file_tag(path):
    """32 lower-case hex digits of the MD5 of the file's sample; a digest byte 0xCC reads "30"."""
    with open(path, "rb") as f:
        f.seek(0, os.SEEK_END)
        length = f.tell() & 0xFFFFFFFF
        f.seek(0)
        if length <= BLOCK:
            data = f.read(length)
        else:
            block = bytearray(BLOCK)
            head = f.read(HEAD)
            block[0:len(head)] = head
            middle_at = HEAD + (length - BLOCK) // 2
            f.seek(middle_at)
            middle = f.read(MIDDLE)
            block[HEAD:HEAD + len(middle)] = middle
            f.seek(-TAIL, os.SEEK_END)
            tail = f.read(TAIL)
            # The tail lands over head bytes 64-119; block bytes 2112-2167 stay zero.
            block[64:64 + len(tail)] = tail
            data = bytes(block)
    digest = hashlib.md5(data).digest()
    return "".join("30" if b == 0xCC else "%02x" % b for b in digest)


def _ordered_form(body):
    """The body's fields in their order, values decoded from percent-encoded code page 936."""
    pairs = []
    text = body.decode("latin-1")
    for part in text.split("&") if text else []:
        name, sep, value = part.partition("=")
        if not sep:
            return None
        pairs.append((name, urllib.parse.unquote_to_bytes(value).decode("gbk", errors="replace")))
    return pairs


def register(app):
    state = app.state.setdefault("upload", {
        "files": [],            # registered files
        "by_tag": {},           # tag -> number of the file the service holds
        "next_fid": FIRST_FID,
        "requests": [],         # every NewFile.asp request, for tests
        "tag_replies": {},      # tag -> AcceptFileETag.asp reply as it is
        "refuse": {},           # lower-case user -> registrations still to refuse
        "cuts": {},             # FTP user -> bytes after which the next upload is cut
        "holds": {},            # lower-case user -> [seconds, registrations still to hold]
    })
    accounts = store(app)

    def fail(reason):
        return Response("Fail:" + reason)

    # --- AcceptFileETag.asp ------------------------------------------------------------------
    def accept_tag(req):
        tag = req.arg("FileETag")
        with app.lock:
            if tag in state["tag_replies"]:
                return Response(state["tag_replies"][tag])
            return Response("Success:%d" % state["by_tag"].get(tag, 0))

    # --- NewFile.asp -------------------------------------------------------------------------
    def check_registration(req, account, form):
        if req.arg("pMode") != "1":
            return "pMode 应为 1。"
        if [name for name, _ in form] != list(FIELDS):
            return "字段不符：%s" % ",".join(name for name, _ in form)
        f = dict(form)
        headers = {k.upper(): v for k, v in req.headers.items()}
        if headers.get("CATCH-CONTROL") != "NO-CACHE":
            return "缺少 CATCH-CONTROL。"
        if headers.get("CONTENT-TYPE") != "application/x-www-form-urlencoded":
            return "CONTENT-TYPE 不符。"
        if headers.get("CONTENT-LENGTH") != str(len(req.body)):
            return "CONTENT-LENGTH 不符。"
        if f["USerName"].lower() != account["user"].lower() or f["password"] != account["digest"]:
            return "用户名或密码不符。"
        for name in ("pTypeID", "mTypeID", "FileSize", "FID", "FileLockType"):
            if not re.fullmatch(r"-?\d+", f[name]):
                return "%s 不是数字。" % name
        if int(f["pTypeID"]) <= 0 or int(f["mTypeID"]) <= 0:
            return "分类必须选择。"
        if f["FileLockType"] not in ("0", "1", "2"):
            return "存储方式不符。"
        if not re.fullmatch(r"[0-9a-f]{16}", f["FileLockValue"]):
            return "加锁密码摘要不符。"
        if not re.fullmatch(r"[0-9a-f]{32}", f["FileETag"]):
            return "文件标识不符。"
        size = int(f["FileSize"])
        if size <= 0:
            return "文件大小不符。"
        fid = int(f["FID"])
        if fid != 0:
            with app.lock:
                if state["by_tag"].get(f["FileETag"]) != fid:
                    return "文件编号不符。"
            return None
        name = f["FileName"] + ("." + f["FileExt"] if f["FileExt"] else "")
        if not name or name != os.path.basename(name) or name in (".", "..") or "\\" in name:
            return "文件名不符。"
        ftp_user = ftp_user_name(account)
        with app.lock:
            if not app.ftp_authorizer.has_user(ftp_user):
                return "没有上传的文件。"
            home = app.ftp_authorizer.get_home_dir(ftp_user)
        path = os.path.join(home, account["user"], name)
        if not os.path.isfile(path):
            return "没有上传的文件：%s" % name
        if os.path.getsize(path) != size:
            return "文件大小不符：%d" % os.path.getsize(path)
        if file_tag(path) != f["FileETag"]:
            return "文件标识与上传的文件不符。"
        return None

    def new_file(req):
        account = accounts.find(req.arg("username"))
        session = accounts.session_account(req)
        form = _ordered_form(req.body)
        entry = {"query": req.raw_query, "body": req.body.decode("latin-1"),
                 "headers": {k: v for k, v in req.headers.items()}, "user": req.arg("username")}
        if account is None or req.arg("password") != account["digest"] or session is not account:
            reason = "请先登录。"
        elif form is None:
            reason = "表单不符。"
        else:
            reason = check_registration(req, account, form)
        if reason is None:
            with app.lock:
                left = state["refuse"].get(account["user"].lower(), 0)
                if left > 0:
                    state["refuse"][account["user"].lower()] = left - 1
                    reason = "暂时无法登记文件，请稍后再试。"
        with app.lock:
            entry["answer"] = "OK" if reason is None else "Fail:" + reason
            state["requests"].append(entry)
            if reason is not None:
                return fail(reason)
            f = dict(form)
            fid = int(f["FID"])
            if fid == 0:
                fid = state["by_tag"].get(f["FileETag"]) or state["next_fid"]
                if fid == state["next_fid"]:
                    state["next_fid"] += 1
                state["by_tag"][f["FileETag"]] = fid
            record = dict(f)
            record.update({"fid": fid, "user": account["user"], "posted_fid": f["FID"]})
            state["files"].append(record)
            hold = state["holds"].get(account["user"].lower())
            seconds = 0.0
            if hold:
                seconds = min(hold[0], MAX_DELAY)
                hold[1] -= 1
                if hold[1] <= 0:
                    del state["holds"][account["user"].lower()]
        if seconds:
            time.sleep(seconds)  # the file is registered; only the answer waits
        return Response("OK")

    # --- control -----------------------------------------------------------------------------
    def control(req):
        if req.method == "GET":
            user = req.arg("user").lower()
            with app.lock:
                return Response.json({
                    "files": [r for r in state["files"] if r["user"].lower() == user],
                    "requests": [r for r in state["requests"] if (r["user"] or "").lower() == user],
                })
        wanted = json.loads(req.body or b"{}")
        with app.lock:
            if "tag" in wanted and "reply" in wanted:
                if wanted["reply"] is None:
                    state["tag_replies"].pop(wanted["tag"], None)
                else:
                    state["tag_replies"][wanted["tag"]] = wanted["reply"]
            if "tag" in wanted and "fid" in wanted:
                state["by_tag"][wanted["tag"]] = int(wanted["fid"])
        if "user" in wanted:
            account = accounts.find(wanted["user"])
            if account is None:
                return Response.json({"ok": False, "error": "no such user"}, 404)
            with app.lock:
                if "refuse" in wanted:
                    state["refuse"][account["user"].lower()] = int(wanted["refuse"])
                if "hold" in wanted:
                    state["holds"][account["user"].lower()] = [float(wanted["hold"]), int(wanted.get("holds", 1))]
                if "cut_after" in wanted:
                    state["cuts"][ftp_user_name(account)] = int(wanted["cut_after"])
        return Response.json({"ok": True})

    # --- the FTP data connection cut -----------------------------------------------------------
    def take_cut(ftp_user):
        with app.lock:
            return state["cuts"].pop(ftp_user, None)

    def gbk_commands(handler_class):
        """The client writes its commands (and so the file names) in code page 936, as the
        service's own FTP server reads them; names land on disk as text."""
        handler_class.decode = lambda self, data: data.decode("gbk", self.unicode_errors)

    def cutting_hook(handler_class):
        base = handler_class.dtp_handler

        class CuttingDTPHandler(base):
            """Keeps the first N bytes of an upload, then drops the data connection."""

            def handle_read(self):
                if not hasattr(self, "_cut_left"):
                    self._cut_left = take_cut(self.cmd_channel.username) if self.receive else None
                if self._cut_left is None:
                    return super().handle_read()
                try:
                    chunk = self.recv(self.ac_in_buffer_size)
                except RetryError:
                    return None
                except socket.error:
                    return self.handle_error()
                if not chunk:
                    self.transfer_finished = True
                    return None
                keep = chunk[:self._cut_left]
                self.tot_bytes_received += len(keep)
                if keep:
                    self.file_obj.write(keep)
                self._cut_left -= len(keep)
                if self._cut_left <= 0:
                    self._resp = ("426 Data connection cut by the dev service; transfer aborted.", logger.info)
                    self.close()
                return None

            handle_read_event = handle_read

        handler_class.dtp_handler = CuttingDTPHandler

    app.state.setdefault("_ftp_handler_hooks", []).extend([gbk_commands, cutting_hook])

    app.route(CLIENT_BASE + "AcceptFileETag.asp", accept_tag)
    app.route(CLIENT_BASE + "NewFile.asp", new_file, methods=("POST",))
    app.route("/_dev/upload", control, methods=("GET", "POST"))

