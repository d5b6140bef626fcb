"""Session and account pages under /veltro/client/, the side pages, the upload settings and the
head pictures.

server.asp actions: login (checks the 16-character digest, sets the session cookie), KeepAlive,
refreshdata, getUserInfo, Logout, getversion, getptype, getmtype. Every action but login needs
the session cookie and the session's user name and digest in the query. blockkey.asp, bh.asp,
msg.asp, goodusebox.asp and UpLoadSet.asp know the user by the cookie alone; without it they
answer 403.

Per-account switches (POST /_dev/account {"user": ..., "switches": {...}, "merge": true}):
  refuse_login: text        login answers return=text
  login_body: text          login answers this body as it is (wrong types, missing fields)
  public_notice: text       the login reply carries it as Public_Notice
  level_zero: n             the next n getUserInfo replies carry Level 0
  refuse_refresh: text      refreshdata answers return=text
  refresh_body: text        refreshdata answers this body as it is
  userinfo_body: text       getUserInfo answers this body as it is
  version: text             getversion reports it (default: the client's own version)
  version_body: text        getversion answers this body as it is ("" stands for a lost reply)
  blockkeys: text           the body of blockkey.asp (default 色情|暴力|病毒)
  blockkey_empty: n         the next n blockkey.asp bodies are empty
  bh, msg: text             the bodies of bh.asp and msg.asp (default 0)
  goods: {mid: text | {"status": n, "body": text}}   goodusebox.asp answers
  upload_settings: "fail" | "empty" | "short" | "badport"   UpLoadSet.asp misbehaves
  ptypes: [ids, names]      getptype answers these two lists as they are (e.g. "1,,3", "a,,c")
  mtypes: [ids, names]      getmtype answers these for every pid
  hold: {action: seconds}   server.asp holds the reply of that action this long (the reply the
                            client waits on; only this account's requests wait)
Generic faults (fail, refuse, truncate, delay of a whole page) are /_dev/fault's.

GET /_dev/requests?user=NAME lists what the client sent for that user (path and raw query), so
tests can check what travelled.
"""
import json
import os
import secrets
import time

from veltro_dev import scramble
from veltro_dev.accounts import COOKIE, ftp_user_name, store
from veltro_dev.app import MAX_DELAY, Response

CLIENT_BASE = "/veltro/client/"
CLIENT_VERSION = "2.0.107"   # the version the client reports for itself (AppVersion)

PRIMARY = [("1", "音乐"), ("2", "电影"), ("3", "软件"), ("4", "图片"), ("5", "其他")]
SECONDARY = {
    "1": [("101", "流行"), ("102", "古典"), ("103", "摇滚")],
    "2": [("201", "动作"), ("202", "喜剧")],
    "3": [("301", "工具"), ("302", "游戏"), ("303", "系统")],
    "4": [("401", "风景")],
    "5": [("501", "杂项")],
}
REFUSED_EXTENSIONS = {"bat", "cmd", "com", "pif", "scr", "vbs"}

DEFAULT_GOODS = {
    "1": "Success:OK->",
    "2": "Success:Message->道具已使用，经验加倍一小时。",
    "3": "Success:Redirect->{site}pay/buy.asp?mid=3",
    "4": "Fail:您的金币不足。",
    "5": "Success:Unknown->5",
    "6": "Success:OK",          # no "->": an empty kind, which the client shows as an error
}

# 1x1 transparent GIF for every head picture.
# Every account's head picture: a small drawn portrait kept beside this module.
with open(os.path.join(os.path.dirname(__file__), "head.gif"), "rb") as _picture:
    HEAD_PICTURE = _picture.read()

USER_FIELDS = ("E_Mail", "QQ", "Sex", "Egg", "Flower", "FileSize", "SpaceSize", "Gold", "HeadPic", "L_Exp",
               "Level", "IP", "Diamond", "Doubleexp", "PetName", "Onlinetime", "uCount")


def escape(value):
    """A reply value: letters and digits as they are, other ASCII as $decimal$, the rest as $0xhex$
    (one UTF-16 unit per escape)."""
    text = value if isinstance(value, str) else _number_text(value)
    data = text.encode("utf-16-le", errors="surrogatepass")
    out = []
    for i in range(0, len(data), 2):
        unit = data[i] | (data[i + 1] << 8)
        if unit < 128 and chr(unit).isalnum():
            out.append(chr(unit))
        elif unit < 128:
            out.append("$%d$" % unit)
        else:
            out.append("$0x%x$" % unit)
    return "".join(out)


def _number_text(value):
    if isinstance(value, float) and value.is_integer():
        return str(int(value))
    return str(value)


def message(kind, fields):
    """kind, then " name=value" for every field that has a value."""
    parts = [kind]
    for name, value in fields:
        if value is None or value == "":
            continue
        parts.append("%s=%s" % (name, escape(value)))
    return " ".join(parts)


def web_message(answer, *fields):
    return Response(message("VELTROWEBMESSAGE", [("return", answer)] + list(fields)))


def register(app):
    def head_picture(req):
        return Response(HEAD_PICTURE, content_type="image/gif")

    def account_routes(account):
        path = str(account.get("HeadPic") or "")
        if path.startswith("/"):
            app.route(path, head_picture)

    app.state.setdefault("_account_hooks", []).append(account_routes)
    accounts = store(app)

    def hold(account, action):
        held = (accounts.switch(account, "hold") or {}).get(action) if account is not None else None
        if held:
            time.sleep(min(float(held), MAX_DELAY))

    # --- server.asp --------------------------------------------------------------------------
    def login(req):
        account = accounts.find(req.arg("username"))
        accounts.record(req, account)
        hold(account, "login")
        if account is not None and accounts.switch(account, "login_body") is not None:
            return Response(accounts.switch(account, "login_body"))
        if account is None or req.arg("password") != account["digest"]:
            return web_message("用户名或密码错误。")
        refusal = accounts.switch(account, "refuse_login")
        if refusal:
            return web_message(refusal)
        token = accounts.open_session(account)
        resp = web_message("OK", ("xExp", account.get("xExp", 1)),
                           ("Public_Notice", accounts.switch(account, "public_notice", account.get("Public_Notice"))))
        resp.cookies[COOKIE] = token
        return resp

    def user_info(req, account):
        body = accounts.switch(account, "userinfo_body")
        if body is not None:
            return Response(body)
        fields = [(name, account.get(name)) for name in USER_FIELDS]
        if accounts.count_down(account, "level_zero"):
            fields = [(n, 0 if n == "Level" else v) for n, v in fields]
        return Response(message("VELTROUSERDATA", fields))

    def refresh(req, account):
        body = accounts.switch(account, "refresh_body")
        if body is not None:
            return Response(body)
        refusal = accounts.switch(account, "refuse_refresh")
        return web_message(refusal) if refusal else web_message("OK")

    def logout(req, account):
        accounts.close_session(req)
        return web_message("OK")

    def version(req, account):
        body = accounts.switch(account, "version_body")
        if body is not None:
            return Response(body)
        return web_message("OK", ("version", accounts.switch(account, "version", CLIENT_VERSION)))

    def primary(req, account):
        if req.arg("FileExt").lower() in REFUSED_EXTENSIONS:
            return web_message("不允许上传该类型的文件。")
        lists = accounts.switch(account, "ptypes")
        if lists:
            return web_message("OK", ("pids", lists[0]), ("pTypes", lists[1]))
        return web_message("OK", ("pids", ",".join(i for i, _ in PRIMARY)), ("pTypes", ",".join(n for _, n in PRIMARY)))

    def secondary(req, account):
        lists = accounts.switch(account, "mtypes")
        if lists:
            return web_message("OK", ("mids", lists[0]), ("mTypes", lists[1]))
        entries = SECONDARY.get(req.arg("pid"))
        if not entries:
            return web_message("没有这个分类。")
        return web_message("OK", ("mids", ",".join(i for i, _ in entries)), ("mTypes", ",".join(n for _, n in entries)))

    actions = {
        "keepalive": lambda req, account: web_message("OK"),
        "refreshdata": refresh,
        "getuserinfo": user_info,
        "logout": logout,
        "getversion": version,
        "getptype": primary,
        "getmtype": secondary,
    }

    def server(req):
        action = req.arg("action").lower()
        if action == "login":
            return login(req)
        account = accounts.check_session(req)
        accounts.record(req, account)
        hold(account, action)
        if account is None:
            return web_message("请先登录。")
        handler = actions.get(action)
        if handler is None:
            return web_message("未知的操作。")
        return handler(req, account)

    # --- pages that know the user by the cookie ----------------------------------------------
    def by_cookie(handler):
        def page(req):
            account = accounts.session_account(req)
            accounts.record(req, account)
            if account is None:
                return Response("not logged in", 403, "text/plain")
            return handler(req, account)
        return page

    def block_keys(req, account):
        if accounts.count_down(account, "blockkey_empty"):
            return Response("")
        return Response(accounts.switch(account, "blockkeys", "色情|暴力|病毒"))

    def goods(req, account):
        table = dict(DEFAULT_GOODS)
        table.update(accounts.switch(account, "goods", {}) or {})
        answer = table.get(req.arg("mid"), "Fail:没有这个道具。")
        site = "http://%s/" % req.headers.get("Host", "127.0.0.1")
        if isinstance(answer, dict):
            return Response(str(answer.get("body", "")).replace("{site}", site), int(answer.get("status", 200)))
        return Response(answer.replace("{site}", site))

    def upload_settings(req, account):
        mode = accounts.switch(account, "upload_settings")
        if mode == "empty":
            return Response("", 500, "text/plain")
        if mode == "fail":
            return Response("Fail:没有上传权限。")
        name = ftp_user_name(account)
        with app.lock:
            password = account.get("_ftp_password")
            if not password:
                password = account["_ftp_password"] = secrets.token_hex(12)
                app.add_ftp_user(name, password)
        port = str(app.ftp.address[1]) if app.ftp else "21"
        if mode == "short":
            fields = ["127.0.0.1", port, name]
        elif mode == "badport":
            fields = ["127.0.0.1", "port" + port, name, password]
        else:
            fields = ["127.0.0.1", port, name, password]
        return Response("Success:" + scramble.encrypt("$".join(fields)))

    # --- control pages -----------------------------------------------------------------------
    def set_account(req):
        """{"user": ..., "password": ..., account fields..., "switches": {...}, "merge": bool}"""
        wanted = json.loads(req.body or b"{}")
        merge = bool(wanted.pop("merge", False))
        account = accounts.add(wanted, merge=merge)
        return Response.json({"ok": True, "user": account["user"], "digest": account["digest"],
                              "ftp_user": ftp_user_name(account)})

    def requests(req):
        return Response.json(accounts.requests_of(req.arg("user")))

    app.route(CLIENT_BASE + "server.asp", server)
    app.route(CLIENT_BASE + "blockkey.asp", by_cookie(block_keys))
    app.route(CLIENT_BASE + "bh.asp", by_cookie(lambda req, account: Response(accounts.switch(account, "bh", "0"))))
    app.route(CLIENT_BASE + "msg.asp", by_cookie(lambda req, account: Response(accounts.switch(account, "msg", "0"))))
    app.route(CLIENT_BASE + "goodusebox.asp", by_cookie(goods))
    app.route(CLIENT_BASE + "UpLoadSet.asp", by_cookie(upload_settings))
    app.route("/_dev/account", set_account, methods=("POST",))
    app.route("/_dev/requests", requests)
