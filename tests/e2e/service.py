"""The run's dev service, seen from the test: its ports, an account of the test's own, and what
the client sent for that account."""
import json
import os
import urllib.parse
import urllib.request


class DevService:
    def __init__(self, run_folder):
        values = {}
        with open(os.path.join(run_folder, "ready"), encoding="utf-8") as ready:
            for line in ready:
                name, _, value = line.strip().partition("=")
                values[name] = value
        self.http_port = int(values["http_port"])
        self.ftp_port = int(values["ftp_port"])
        self.base = "http://127.0.0.1:%d/" % self.http_port
        self.data_folder = os.path.join(run_folder, "data")

    def _call(self, page, body=None):
        data = None if body is None else json.dumps(body).encode("utf-8")
        request = urllib.request.Request(self.base + "_dev/" + page, data=data,
                                         headers={"Content-Type": "application/json"})
        with urllib.request.urlopen(request, timeout=20) as reply:
            return json.loads(reply.read().decode("utf-8"))

    def add_account(self, user, password, **fields):
        """Creates (or replaces) an account; its reply holds the password digest the client must send."""
        wanted = {"user": user, "password": password}
        wanted.update(fields)
        return self._call("account", wanted)

    def requests(self, user):
        """Everything the client sent for the user, oldest first: path, query, method, cookie."""
        return self._call("requests?user=" + urllib.parse.quote(user))

    def uploads(self, user):
        """The user's registered files and registration requests."""
        return self._call("upload?user=" + urllib.parse.quote(user))

    def ftp_folder(self, ftp_user, user):
        """Where the user's uploads land on the FTP server."""
        return os.path.join(self.data_folder, "ftp", ftp_user, user)


def query_of(entry):
    """The request's query as a dict of lower-case names (last value wins, as the pages read it)."""
    values = {}
    for name, value in urllib.parse.parse_qsl(entry.get("query", ""), keep_blank_values=True, encoding="gbk"):
        values[name.lower()] = value
    return values


def describe(entry):
    query = query_of(entry)
    action = query.get("action")
    return entry["path"].rsplit("/", 1)[-1] + ("?action=" + action if action else "")


class RequestLog:
    """The user's requests, read step by step: each step sees what arrived since the last one.
    Entries are told apart by their arrival time, since the service keeps a bounded log that
    other tests of the run write to as well."""

    def __init__(self, service, user):
        self.service = service
        self.user = user
        self.last = 0.0

    def all(self):
        return self.service.requests(self.user)

    def peek(self):
        return [e for e in self.all() if e["time"] > self.last]

    def new(self):
        fresh = self.peek()
        if fresh:
            self.last = fresh[-1]["time"]
        return fresh
