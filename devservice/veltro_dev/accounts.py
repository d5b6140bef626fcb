"""Accounts and sessions of the dev service, shared by the page modules.

An account is a dict: "user", "password" (plain, the dev service's own), the account fields of
getUserInfo, and "switches" that make its pages misbehave (see pages/service.py). Accounts come
from the accounts file at start and from POST /_dev/account at run time; tests make their own
accounts so that tests running at once never share one.

Page modules find the logged-in account of a request with store(app).session_account(req) (by the
session cookie) or store(app).check_session(req) (cookie, user name and digest of a server.asp
request).
"""
import collections
import copy
import hashlib
import json
import re
import secrets
import time

from veltro_dev import textdigest

COOKIE = "VELTRO_SESSION"

# What an account has unless its file entry or /_dev/account says otherwise.
DEFAULT_FIELDS = {
    "PetName": "",
    "E_Mail": "user@veltro.example",
    "QQ": "10001",
    "Sex": "男",
    "Egg": 3,
    "Flower": 5,
    "FileSize": "31457280",   # bytes used
    "SpaceSize": 100,         # megabytes
    "Gold": 100,
    "HeadPic": "",
    "L_Exp": 40,
    "Level": 7,
    "IP": "127.0.0.1",
    "Diamond": 2.5,
    "Doubleexp": 10,
    "Onlinetime": 60,
    "xExp": 1,
    "uCount": 123,
    "Public_Notice": "",
}


class Store:
    def __init__(self, app):
        self.app = app
        self.accounts = {}                               # lower-case user -> account
        self.sessions = {}                               # token -> lower-case user
        self.requests = collections.deque(maxlen=5000)   # what the client sent, for tests
        try:
            with open(app.accounts_file, encoding="utf-8") as f:
                entries = json.load(f).get("accounts", [])
        except (OSError, ValueError):
            entries = []
        for entry in entries:
            self.add(entry)

    # --- accounts ----------------------------------------------------------------------------
    def add(self, wanted, merge=False):
        """Creates or replaces an account (merge=True updates fields and switches of one)."""
        user = wanted["user"]
        with self.app.lock:
            old = self.accounts.get(user.lower())
            if merge and old is not None:
                account = old
                for key, value in wanted.items():
                    if key == "switches":
                        account["switches"].update(value or {})
                    else:
                        account[key] = value
            else:
                account = copy.deepcopy(DEFAULT_FIELDS)
                account.update({k: v for k, v in wanted.items() if k != "switches"})
                account["switches"] = dict(wanted.get("switches") or {})
                if not account.get("PetName"):
                    account["PetName"] = user
                self.accounts[user.lower()] = account
            account["digest"] = textdigest.md5(account.get("password", ""), 16)
        for hook in self.app.state.get("_account_hooks", []):
            hook(account)
        return account

    def find(self, user):
        with self.app.lock:
            return self.accounts.get((user or "").lower())

    def switch(self, account, name, default=None):
        with self.app.lock:
            return account["switches"].get(name, default)

    def count_down(self, account, name):
        """True while the switch holds a count above 0; each call uses one."""
        with self.app.lock:
            n = int(account["switches"].get(name) or 0)
            if n <= 0:
                return False
            account["switches"][name] = n - 1
            return True

    # --- sessions ----------------------------------------------------------------------------
    def open_session(self, account):
        token = secrets.token_hex(16)
        with self.app.lock:
            self.sessions[token] = account["user"].lower()
        return token

    def close_session(self, req):
        with self.app.lock:
            self.sessions.pop(req.cookies.get(COOKIE, ""), None)

    def session_account(self, req):
        """The account whose session cookie the request carries, or None."""
        with self.app.lock:
            user = self.sessions.get(req.cookies.get(COOKIE, ""))
            return self.accounts.get(user) if user else None

    def check_session(self, req):
        """The session's account when the request also names its user and digest, else None."""
        account = self.session_account(req)
        if account is None:
            return None
        if req.arg("username").lower() != account["user"].lower() or req.arg("password") != account["digest"]:
            return None
        return account

    # --- what the client sent ----------------------------------------------------------------
    def record(self, req, account):
        entry = {"path": req.path, "query": req.raw_query, "method": req.method,
                 "user": account["user"] if account else req.arg("username"),
                 "cookie": COOKIE in req.cookies, "time": time.time()}
        with self.app.lock:
            self.requests.append(entry)

    def requests_of(self, user):
        with self.app.lock:
            return [r for r in self.requests if (r["user"] or "").lower() == user.lower()]


def store(app):
    with app.lock:
        s = app.state.get("accounts_store")
        if s is None:
            s = app.state["accounts_store"] = Store(app)
        return s


def ftp_user_name(account):
    """The account's FTP login: the user name when it is plain ASCII, else a name made from it."""
    user = account["user"]
    if re.fullmatch(r"[A-Za-z0-9_.-]{1,32}", user):
        return user
    return "u" + hashlib.md5(user.encode("utf-8")).hexdigest()[:12]
