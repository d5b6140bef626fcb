#!/usr/bin/python3
"""The whole program as a user meets it, driven from outside on a desktop of its own.

A fresh program folder gets the build's deliverables; setup.exe starts the client, which shows
the usage agreement; accepting it installs and opens the main window; the user logs in to the
dev service, uploads a file through the upload panel to the dev service's FTP server, minimises
the window to the mini status bar (progress, then a notice of unread messages), restores the
window, logs out and closes it. Every step is checked on the screen (windows, their places and
sizes) and in what the client sent to the service, and leaves a screenshot in the artefacts
folder.

  whole_program.py --program DIR --devservice DIR --work DIR --artifacts DIR [--client FILE]
                   [--main-title REGEX] [--until STEP]
"""
import argparse
import configparser
import hashlib
import os
import shutil
import signal
import stat
import subprocess
import sys
import time
import traceback

sys.dont_write_bytecode = True  # nothing of the run lands in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from desktop import Desktop, DesktopError, centre, twips, wait_until  # noqa: E402
from service import DevService, RequestLog, describe, query_of  # noqa: E402

AGREEMENT_TITLE = "^VELTRO客户端使用协议$"
MAIN_TITLE = "^VELTRO 网络存储专家  v"
CHOOSER_TITLE = "^选择文件$"
PROGRAM_TITLE = "^VELTRO$"
DELIVERABLES = ("veltro.exe", "veltroctl", "veltroctl-commands.so", "update.bin", "setup.exe", "Digestor.dll", "regsvr32")

# Places in twips, in the coordinates of the window that holds them.
ACCEPT = (1335, 5220, 3105, 495)            # Shape1 on the agreement
LOGIN_PANEL = (7850, 3960)                  # nologin_bg and loginok_bg in the main window
USER_BOX = (855, 285, 1905, 330)            # nologintext(0), in the login panel
PASSWORD_BOX = (855, 720, 1905, 330)        # nologintext(1)
LOGIN_BUTTON = (1875, 1140, 885, 360)       # Btn_login
LOGOUT = (2250, 90, 600, 300)               # btn_loginout(0), in the account panel
MENU_HOME = (1500, 590, 1035, 195)          # Menu1(0); its Menu2 takes the click
MENU_UPLOAD = (1500 + 1200 * 1, 590, 1035, 195)   # Menu1(1)
UPLOAD_PANEL = (345, 855)                   # frm_upload in the main window
PICK = (120, 240, 4845, 330)                # Image1, in the upload panel
PRIMARY = (120, 720, 2340, 330)             # Image3
SECONDARY = (2565, 720, 2400, 330)          # Image4
SUBMIT = (6000, 5220, 1260, 375)            # Image7
RESTORE = (4050, 98, 195, 195)              # MinImg(3), in the mini status bar
BAR_WIDTH, BAR_ONE_ROW, BAR_TWO_ROWS = 4425, 390, 735   # the bar's width and heights
MAIN_SIZE = (11340, 7380)

# The popup menu's grid (twips inside the menu): cells of 20 × 3 units of 60, gaps of 120, a
# title band of 360; items fill columns top down.
MENU_CELL = (20 * 60, 3 * 60)
MENU_GAP, MENU_TITLE_BAND = 120, 360

# The dev service's categories chosen for the upload: "其他" then "杂项" (no description helper
# opens for that primary category).
PRIMARY_POSITION, PRIMARY_ID = 4, "5"
SECONDARY_POSITION, SECONDARY_ID = 0, "501"

UNREAD = "4"              # msg.asp's answer: four unread messages
UPLOAD_BYTES = 1945 * 1024 * 1024   # under 2 GiB, long enough to send that the bar shows it

LIMIT = 60                # seconds for a window or a request to come
BAR_REFRESH_LIMIT = 150   # the bar refreshes after 51 idle ticks; the upload comes before


def in_panel(panel, rect):
    left, top = panel
    return (left + rect[0], top + rect[1], rect[2], rect[3])


def menu_item(anchor, position):
    """The pixel centre, in the main window, of item position (from 0) of a menu opened below
    anchor (twips in the main window) whose items all fit one column."""
    column, row = 1, position + 1
    left = (column - 1) * MENU_CELL[0] + column * MENU_GAP + 60
    top = (row - 1) * MENU_CELL[1] + row * MENU_GAP + MENU_TITLE_BAND
    x = twips(anchor[0]) + twips(left + MENU_CELL[0] / 2)
    y = twips(anchor[1] + anchor[3]) + twips(top + MENU_CELL[1] / 2)
    return x, y


class Failure(AssertionError):
    pass


def expect(condition, message):
    if not condition:
        raise Failure(message)


def names(entries):
    return [describe(e) for e in entries]


def in_order(entries, wanted):
    """The wanted requests (as describe() names them) came in this order, perhaps others between."""
    at = 0
    for name in names(entries):
        if at < len(wanted) and name.lower() == wanted[at].lower():
            at += 1
    return at == len(wanted)


def expect_in_order(entries, wanted, step):
    expect(in_order(entries, wanted), "%s: expected the requests %s in this order, got %s" % (step, wanted, names(entries)))


def expect_none_of(entries, unwanted, step):
    bad = [n for n in names(entries) if n.lower() in [u.lower() for u in unwanted]]
    expect(not bad, "%s: unexpected requests %s among %s" % (step, bad, names(entries)))


class WholeProgram:
    def __init__(self, args):
        self.args = args
        self.work = os.path.abspath(args.work)
        self.artifacts = os.path.abspath(args.artifacts)
        self.program = os.path.join(self.work, "program")
        self.home = os.path.join(self.work, "home")
        self.service = DevService(args.devservice)
        self.user = "e2e%d" % os.getpid()
        self.password = "e2e-pass-%d" % os.getpid()
        self.log = RequestLog(self.service, self.user)
        self.desktop = None
        self.client_pid = None
        self.agreement = None
        self.main = None
        self.bar = None
        self.bar_place = None
        self.sent_file = None
        self.step_number = 0
        self.upload_file = None
        self.account = None
        self.soft_failures = []

    # --- the run ----------------------------------------------------------------------------
    def steps(self):
        return [
            ("fresh-folder", self.fresh_folder),
            ("agreement", self.setup_shows_agreement),
            ("main-window", self.accept_agreement),
            ("login", self.login),
            ("upload-panel", self.open_upload_panel),
            ("file-chosen", self.choose_file),
            ("categories", self.choose_categories),
            ("submitted", self.submit),
            ("bar-progress", self.minimise_during_upload),
            ("bar-notice", self.bar_shows_notice),
            ("restored", self.restore),
            ("logout", self.logout),
            ("closed", self.close),
        ]

    def run(self):
        for folder in (self.work, self.artifacts):
            if os.path.isdir(folder):
                shutil.rmtree(folder)
            os.makedirs(folder)
        # Children of the client that it leaves behind (setup.exe's client among them) become
        # ours, so the test can wait for them and end them.
        self._become_subreaper()
        failed = None
        try:
            self.desktop = Desktop(os.path.join(self.work, "desktop"), self.environment())
            self.desktop.start()
            for name, step in self.steps():
                self.step_number += 1
                started = time.monotonic()
                try:
                    step()
                except (Failure, DesktopError, OSError) as error:
                    failed = (name, error)
                    self.shoot(name + "-failed")
                    break
                self.shoot(name)
                print("step %2d %-14s ok (%.1f s)" % (self.step_number, name, time.monotonic() - started), flush=True)
                if name == self.args.until:
                    break
        finally:
            self.end_client()
            if self.desktop:
                self.desktop.stop()
            if self.upload_file and os.path.exists(self.upload_file):
                os.remove(self.upload_file)
            self._remove_uploaded()
        for message in self.soft_failures:
            print("FAILED: " + message, flush=True)
        if failed:
            name, error = failed
            print("step %2d %-14s FAILED: %s" % (self.step_number, name, error), flush=True)
            if not isinstance(error, (Failure, DesktopError)):
                traceback.print_exception(error)
            print("requests sent for %s: %s" % (self.user, names(self.log.all())), flush=True)
            print("artefacts: %s (client output in client.log)" % self.artifacts, flush=True)
            return 1
        print("artefacts: %s" % self.artifacts, flush=True)
        return 1 if self.soft_failures else 0

    def shoot(self, name):
        if not self.desktop or not self.desktop.display:
            return
        try:
            self.desktop.screenshot(os.path.join(self.artifacts, "%02d-%s.png" % (self.step_number, name)))
        except DesktopError as error:
            print("screenshot %s: %s" % (name, error), flush=True)

    # --- environment ------------------------------------------------------------------------
    def environment(self):
        """The client's world inside the test folder: home, settings, system folder, runtime
        folder, the service addresses, and a recording stand-in for the system browser."""
        env = {k: v for k, v in os.environ.items() if not k.startswith(("XDG_", "QT_", "VELTRO_"))}
        run = os.path.join(self.work, "run")
        tools = os.path.join(self.work, "bin")
        for folder in (self.home, run, tools):
            os.makedirs(folder, exist_ok=True)
        os.chmod(run, stat.S_IRWXU)
        browser = os.path.join(tools, "xdg-open")
        with open(browser, "w") as f:
            f.write('#!/bin/sh\nprintf "%%s\\n" "$*" >> "%s"\n' % os.path.join(self.work, "browser.log"))
        os.chmod(browser, stat.S_IRWXU)
        env.update({
            "HOME": self.home,
            "XDG_CONFIG_HOME": os.path.join(self.home, ".config"),
            "XDG_DATA_HOME": os.path.join(self.home, ".local", "share"),
            "XDG_CACHE_HOME": os.path.join(self.home, ".cache"),
            "XDG_RUNTIME_DIR": run,
            "VELTRO_WINDIR": os.path.join(self.work, "windows"),
            "VELTRO_SITE_ROOT": self.service.base,
            "VELTRO_SEARCH_ROOT": self.service.base + "search/",
            "QT_QPA_PLATFORM": "xcb",
            "PATH": tools + os.pathsep + os.environ.get("PATH", "/usr/bin:/bin"),
        })
        return env

    @staticmethod
    def _become_subreaper():
        import ctypes
        PR_SET_CHILD_SUBREAPER = 36
        ctypes.CDLL(None, use_errno=True).prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0)

    def end_client(self):
        """Ends what is left of the client (by its process id) and reaps every child."""
        if self.client_pid and self._alive(self.client_pid):
            os.kill(self.client_pid, signal.SIGKILL)
        while True:
            try:
                pid, _ = os.waitpid(-1, os.WNOHANG)
            except ChildProcessError:
                return
            if pid == 0:
                # Children still running are the desktop's, which stop() ends.
                return

    @staticmethod
    def _alive(pid):
        try:
            os.waitpid(pid, os.WNOHANG)
        except ChildProcessError:
            pass
        try:
            with open("/proc/%d/stat" % pid) as f:
                return f.read().split(") ")[-1][0] not in "ZX"
        except OSError:
            return False

    # --- steps ------------------------------------------------------------------------------
    def fresh_folder(self):
        os.makedirs(self.program)
        for name in DELIVERABLES:
            source = os.path.join(self.args.program, name)
            if name == "veltro.exe" and self.args.client:
                source = self.args.client
            shutil.copy2(source, os.path.join(self.program, name))
        expect(sorted(os.listdir(self.program)) == sorted(DELIVERABLES), "the folder holds only the deliverables")
        self.account = self.service.add_account(self.user, self.password, SpaceSize=4096, FileSize="0",
                                                Egg=1, Flower=5, switches={"msg": UNREAD})
        expect(self.account.get("ok"), "the dev service made the account: %s" % self.account)
        self.log.new()

    def setup_shows_agreement(self):
        client_log = open(os.path.join(self.artifacts, "client.log"), "wb")
        setup = subprocess.Popen([os.path.join(self.program, "setup.exe")], cwd=self.program,
                                 stdin=subprocess.DEVNULL, stdout=client_log, stderr=client_log,
                                 env=self.desktop.env)
        client_log.close()
        # The launcher starts the client and ends; it does not wait for it.
        expect(setup.wait(LIMIT) == 0, "setup.exe ended with %s" % setup.returncode)
        agreement = self.desktop.wait_for(AGREEMENT_TITLE, LIMIT)
        self.client_pid = self.desktop.pid(agreement)
        with open("/proc/%d/cmdline" % self.client_pid, "rb") as f:
            command = f.read().split(b"\0")
        expect(os.path.realpath(command[0].decode()) == os.path.join(self.program, "veltro.exe"),
               "the agreement is the staged client's: %s" % command)
        expect(command[1:2] == [b"reinstall"], "setup.exe started the client with \"reinstall\": %s" % command)
        x, y, w, h = self.desktop.geometry(agreement)
        expect((w, h) == (600, 399), "the agreement window is 600 × 399: %dx%d" % (w, h))
        self.agreement = agreement
        expect(not self.log.new(), "nothing is sent before the login")

    def accept_agreement(self):
        self.desktop.activate(self.agreement)
        self.desktop.click(self.agreement, *centre(*ACCEPT))
        self.main = self.desktop.wait_for(self.args.main_title, LIMIT, pid=self.client_pid)
        self.desktop.wait_gone(self.agreement)
        for name in ("MessionData.xml", os.path.join("cache", "ubb.mht"), os.path.join("sound", "ok.wav")):
            expect(os.path.isfile(os.path.join(self.program, name)), "the install wrote %s" % name)
        settings = configparser.ConfigParser()
        settings.read(os.path.join(self.home, ".config", "VELTRO", "settings.ini"))
        expect(settings.get("Main", "RunningCount", fallback=None) == "1", "the agreement was counted once")
        if self.args.main_title == MAIN_TITLE:
            x, y, w, h = self.desktop.geometry(self.main)
            expect((w, h) == (twips(MAIN_SIZE[0]), twips(MAIN_SIZE[1])),
                   "the main window is 756 × 492: %dx%d" % (w, h))
        expect(not self.log.new(), "nothing is sent before the login")

    def main_click(self, rect):
        self.desktop.click(self.main, *centre(*rect))

    def login(self):
        self.desktop.activate(self.main)
        self.main_click(in_panel(LOGIN_PANEL, USER_BOX))
        self.desktop.key("ctrl+a")
        self.desktop.type_text(self.user)
        self.main_click(in_panel(LOGIN_PANEL, PASSWORD_BOX))
        self.desktop.type_text(self.password)
        self.main_click(in_panel(LOGIN_PANEL, LOGIN_BUTTON))
        # The sequence ends by reloading the home page for the logged-in user; the window's
        # first tick then fills the account panel and refreshes the account.
        sequence = ["server.asp?action=login", "blockkey.asp", "UpLoadSet.asp", "server.asp?action=refreshdata",
                    "server.asp?action=getUserInfo", "server.asp?action=getversion", "main.asp",
                    "server.asp?action=KeepAlive", "server.asp?action=refreshdata", "server.asp?action=getUserInfo"]
        wait_until(lambda: in_order(self.log.peek(), sequence), LIMIT, "the login sequence and the first tick")
        entries = self.log.new()
        expect_in_order(entries, sequence, "login")
        login = query_of(entries[0])
        expect(describe(entries[0]) == "server.asp?action=login", "the login request comes first: %s" % names(entries))
        expect(login.get("username") == self.user, "the login names the user: %s" % login)
        expect(login.get("password") == self.account["digest"], "the login sends the password's digest: %s" % login)
        expect(not entries[0]["cookie"], "the login carries no session cookie yet")
        self.expect_session(entries[1:], "login")
        expect_none_of(entries, ["server.asp?action=Logout"], "login")

    def expect_session(self, entries, step):
        """Every request of a session carries its cookie; server.asp names the user and digest;
        the password itself never travels."""
        for entry in entries:
            expect(entry["cookie"], "%s: %s without the session cookie" % (step, describe(entry)))
            if entry["path"].endswith("server.asp"):
                query = query_of(entry)
                expect(query.get("username") == self.user and query.get("password") == self.account["digest"],
                       "%s: %s without the user and digest" % (step, describe(entry)))
            expect(self.password not in entry["query"], "%s: the password travelled in the clear" % step)

    def menu(self, entry):
        x, y = centre(*entry)
        # The entry lights up under the pointer; its lit picture takes the click.
        self.desktop.move_to(self.main, x - 5, y)
        self.desktop.click(self.main, x, y)

    def open_upload_panel(self):
        self.menu(MENU_UPLOAD)
        # The panel's editor page comes from the program folder: nothing goes to the service.
        expect_none_of(self.log.new(), ["server.asp?action=Logout"], "upload panel")

    def choose_file(self):
        self.upload_file = os.path.join(self.work, "e2e-upload-sample.dat")
        with open(self.upload_file, "wb") as f:
            # Recognisable head and tail around a sparse middle, so the tag's samples differ
            # from any other file's.
            f.write(hashlib.sha256(self.user.encode()).digest() * 64)
            f.truncate(UPLOAD_BYTES - 2048)
            f.seek(0, os.SEEK_END)
            f.write(hashlib.sha256(self.password.encode()).digest() * 64)
        # The choice buttons are disabled until a picked file has been accepted.
        primary = tuple(twips(v) for v in in_panel(UPLOAD_PANEL, PRIMARY))
        disabled = self.desktop.capture(self.main, primary)
        self.main_click(in_panel(UPLOAD_PANEL, PICK))
        chooser = self.desktop.wait_for(CHOOSER_TITLE, LIMIT, pid=self.client_pid)
        self.shoot("file-dialog")
        self.desktop.activate(chooser)
        # The dialog's file-name box has the focus: a full path and Enter choose the file.
        self.desktop.type_text(self.upload_file)
        self.desktop.key("Return")
        self.desktop.wait_gone(chooser)
        # The tag, the service's answer for it and the checks come next; then the buttons light up.
        wait_until(lambda: self.desktop.capture(self.main, primary) != disabled, LIMIT,
                   "the picked file to be accepted (the choice buttons enabled)")

    def choose_categories(self):
        primary_anchor = in_panel(UPLOAD_PANEL, PRIMARY)
        self.main_click(primary_anchor)
        wait_until(lambda: "server.asp?action=getptype" in names(self.log.peek()), LIMIT, "the primary categories")
        primary_menu = self.wait_for_menu()
        self.shoot("primary-menu")
        self.desktop.click(self.main, *menu_item(primary_anchor, PRIMARY_POSITION))
        # The secondary menu follows at once, below its own button, once the first has gone.
        wait_until(lambda: "server.asp?action=getmtype" in names(self.log.peek()), LIMIT, "the secondary categories")
        self.desktop.wait_gone(primary_menu)
        self.wait_for_menu(besides=primary_menu)
        self.shoot("secondary-menu")
        self.desktop.click(self.main, *menu_item(in_panel(UPLOAD_PANEL, SECONDARY), SECONDARY_POSITION))
        entries = self.log.new()
        expect_in_order(entries, ["server.asp?action=getptype", "server.asp?action=getmtype"], "categories")
        getptype = query_of([e for e in entries if describe(e) == "server.asp?action=getptype"][0])
        expect(getptype.get("fileext") == "dat", "getptype asks for the file's extension: %s" % getptype)
        getmtype = query_of([e for e in entries if describe(e) == "server.asp?action=getmtype"][0])
        expect(getmtype.get("pid") == PRIMARY_ID, "getmtype asks for the chosen primary category: %s" % getmtype)
        self.expect_session(entries, "categories")

    def wait_for_menu(self, besides=None):
        """The popup menu: a visible window of the client besides the main window (and besides
        a menu that was open before)."""
        def menu():
            windows = [w for w in self.desktop.find(".*", pid=self.client_pid) if w not in (self.main, besides)]
            return windows[0] if windows else None
        return wait_until(menu, LIMIT, "the popup menu")

    def submit(self):
        self.main_click(in_panel(UPLOAD_PANEL, SUBMIT))
        # Without a description the panel asks whether to go on; yes.
        question = self.desktop.wait_for(PROGRAM_TITLE, LIMIT, pid=self.client_pid)
        self.shoot("no-description-question")
        self.desktop.activate(question)
        self.desktop.key("Return")
        # The runner logs in to the FTP server and starts sending.
        target = self.service.ftp_folder(self.account["ftp_user"], self.user)
        sent = os.path.join(target, os.path.basename(self.upload_file))
        wait_until(lambda: os.path.isfile(sent) and os.path.getsize(sent) > 0, LIMIT, "the transfer to start")
        self.sent_file = sent

    def minimise_during_upload(self):
        self.desktop.minimise(self.main)
        self.bar = self.desktop.wait_for(PROGRAM_TITLE, LIMIT, pid=self.client_pid)
        first = self.desktop.capture(self.bar)
        expect(self.sent_bytes() < UPLOAD_BYTES, "the bar came while the file was still being sent")
        self.shoot("bar-shown")
        x, y, w, h = self.desktop.geometry(self.bar)
        expect((w, h) == (twips(BAR_WIDTH), twips(BAR_ONE_ROW)), "the bar has one row: %dx%d" % (w, h))
        expect(y <= 0, "the bar sits at the top edge: y = %d" % y)
        screen_width = self.desktop.screen_size()[0]
        self.expect_soft(abs(x - (screen_width - BAR_WIDTH / 15.0) * 0.68) <= 1,
                         "the bar's left edge is at (screen width - bar width) × 0.68 = %.1f px: %d"
                         % ((screen_width - BAR_WIDTH / 15.0) * 0.68, x))
        self.bar_place = (x, y)
        expect(not self.desktop.is_viewable(self.main), "the main window is hidden behind the bar")
        # Within a second the bar's tick trades the level figures for the upload's figures: the
        # bar looks different while the file is still on its way (once it has arrived the bar
        # shows the level again, as at first).
        ended = []

        def progress_shown():
            if self.desktop.capture(self.bar) != first:
                return True
            if self.sent_bytes() >= UPLOAD_BYTES:
                ended.append(time.monotonic())
                expect(time.monotonic() - ended[0] < 3, "the bar showed no progress while the file was sent")
            return False
        wait_until(progress_shown, LIMIT, "the bar to show the upload's progress")

    def sent_bytes(self):
        return os.path.getsize(self.sent_file) if os.path.exists(self.sent_file) else 0

    def expect_soft(self, condition, message):
        """A fault that does not stop the run: reported, and the run fails at its end."""
        if not condition:
            self.soft_failures.append("step %d: %s" % (self.step_number, message))
            print("step %2d: %s" % (self.step_number, message), flush=True)

    def bar_shows_notice(self):
        def two_rows():
            return self.desktop.geometry(self.bar)[3] == twips(BAR_TWO_ROWS)
        wait_until(two_rows, BAR_REFRESH_LIMIT, "the bar's notice row")
        x, y = self.desktop.geometry(self.bar)[:2]
        self.expect_soft((x, y) == self.bar_place, "the bar grows its notice row where it was: %s, now %d, %d"
                         % (self.bar_place, x, y))
        expect(os.path.getsize(self.sent_file) == UPLOAD_BYTES, "the whole file reached the FTP server")
        registered = [f for f in self.service.uploads(self.user)["files"]]
        expect(len(registered) == 1, "the file was registered once: %s" % registered)
        expect(registered[0]["FileSize"] == str(UPLOAD_BYTES) and registered[0]["pTypeID"] == PRIMARY_ID
               and registered[0]["mTypeID"] == SECONDARY_ID,
               "the registration names the file, its size and categories: %s" % registered[0])
        entries = self.log.new()
        expect_in_order(entries, ["server.asp?action=refreshdata", "server.asp?action=getUserInfo", "msg.asp",
                                  "bh.asp"], "bar refresh")
        self.expect_session(entries, "bar refresh")
        expect_none_of(entries, ["server.asp?action=Logout"], "bar refresh")

    def restore(self):
        self.desktop.click(self.bar, *centre(*RESTORE))
        self.desktop.wait_gone(self.bar)
        wait_until(lambda: self.desktop.is_viewable(self.main), LIMIT, "the main window to come back")
        state = self.desktop.state(self.main)
        expect("_NET_WM_STATE_HIDDEN" not in state, "the main window is no longer minimised: %s" % state)
        expect_none_of(self.log.new(), ["server.asp?action=Logout"], "restore")

    def logout(self):
        self.desktop.activate(self.main)
        # The account panel is on the home face, behind the upload panel.
        self.menu(MENU_HOME)
        self.shoot("home")
        logout = centre(*in_panel(LOGIN_PANEL, LOGOUT))
        self.desktop.press_release(self.main, *logout)

        def logged_out():
            return "server.asp?action=Logout" in names(self.log.peek())
        try:
            wait_until(logged_out, 10, "the logout request")
        except DesktopError:
            # A user whose click did nothing clicks again; the run goes on to the closing.
            self.expect_soft(False, "one press and release on the logout picture did not log out")
            self.shoot("logout-first-click")
            self.desktop.press_release(self.main, *logout)
            wait_until(logged_out, LIMIT, "the logout request after a second click")
        entries = self.log.new()
        expect_in_order(entries, ["server.asp?action=KeepAlive", "server.asp?action=Logout"], "logout")
        self.expect_session(entries, "logout")

    def close(self):
        self.desktop.activate(self.main)
        # openbox's own key for closing the active window.
        self.desktop.key("alt+F4")
        wait_until(lambda: not self._alive(self.client_pid), LIMIT, "the client to end")
        expect(not self.log.new(), "closing while logged out sends nothing")
        expect(not os.path.exists(os.path.join(self.work, "browser.log")), "no page was opened in the browser")

    def _remove_uploaded(self):
        if self.sent_file and os.path.exists(self.sent_file):
            os.remove(self.sent_file)


def main(argv):
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--program", required=True, help="the build's program folder")
    p.add_argument("--devservice", required=True, help="the running dev service's folder (its ready file)")
    p.add_argument("--work", required=True, help="where the fresh program folder and its home are staged")
    p.add_argument("--artifacts", required=True, help="where the screenshots go")
    p.add_argument("--client", help="stage this program as veltro.exe instead of the program folder's")
    p.add_argument("--main-title", default=MAIN_TITLE, help="the main window's title (a pattern)")
    p.add_argument("--until", help="stop after this step")
    args = p.parse_args(argv)
    for path in (args.work, args.artifacts):
        lowered = os.path.abspath(path).lower()
        if "temp" in lowered or "tmp" in lowered:
            p.error("the client refuses folders with \"temp\" or \"tmp\" in their path: %s" % path)
    return WholeProgram(args).run()


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
