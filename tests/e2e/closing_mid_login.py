#!/usr/bin/python3
"""Closing veltro.exe with the window manager's close while its login sequence waits for a held
reply (the login, the account, the version check): the process ends normally, after the
closing steps, and the session the service opened is logged out.

    closing_mid_login.py --program DIR --devservice RUN_FOLDER --work DIR
"""
import argparse
import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop import Desktop, centre, wait_until  # noqa: E402
from service import DevService, RequestLog, describe  # noqa: E402

DELIVERABLES = ("veltro.exe", "veltroctl", "veltroctl-commands.so", "update.bin", "setup.exe", "Digestor.dll", "regsvr32")
LOGIN_PANEL = (7850, 3960)
USER_BOX = (855, 285, 1905, 330)
PASSWORD_BOX = (855, 720, 1905, 330)
LOGIN_BUTTON = (1875, 1140, 885, 360)
LIMIT = 60
HOLD_SECONDS = 4
# The held action, and the request that shows the client waits for it.
STEPS = [("login", "server.asp?action=login"), ("getuserinfo", "server.asp?action=getUserInfo"),
         ("getversion", "server.asp?action=getversion")]


def in_panel(rect):
    return (LOGIN_PANEL[0] + rect[0], LOGIN_PANEL[1] + rect[1], rect[2], rect[3])


def fail(message):
    raise AssertionError(message)


def main(argv):
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--program", required=True)
    p.add_argument("--devservice", required=True)
    p.add_argument("--work", required=True)
    args = p.parse_args(argv)
    work = os.path.abspath(args.work)
    shutil.rmtree(work, ignore_errors=True)
    program = os.path.join(work, "program")
    os.makedirs(program)
    for name in DELIVERABLES:
        shutil.copy2(os.path.join(args.program, name), os.path.join(program, name))
    service = DevService(args.devservice)
    home = os.path.join(work, "home")
    run = os.path.join(work, "run")
    for folder in (home, run):
        os.makedirs(folder)
    os.chmod(run, 0o700)
    env = {k: v for k, v in os.environ.items() if not k.startswith(("XDG_", "QT_", "VELTRO_"))}
    env.update({"HOME": home, "XDG_CONFIG_HOME": os.path.join(home, ".config"), "XDG_RUNTIME_DIR": run,
                "XDG_DATA_HOME": os.path.join(home, ".local", "share"), "XDG_CACHE_HOME": os.path.join(home, ".cache"),
                "VELTRO_WINDIR": os.path.join(work, "windows"), "VELTRO_SITE_ROOT": service.base,
                "VELTRO_SEARCH_ROOT": service.base + "search/", "QT_QPA_PLATFORM": "xcb"})
    # An installed folder: the client opens straight into its main window.
    subprocess.run([os.path.join(program, "veltroctl"), "install", "--accept"], cwd=program, env=env, check=True,
                   capture_output=True, timeout=LIMIT)
    desktop = Desktop(os.path.join(work, "desktop"), env)
    desktop.start()
    try:
        for held, waited in STEPS:
            user = "close%s%d" % (held, os.getpid())
            password = "pass-%d" % os.getpid()
            service.add_account(user, password, switches={"hold": {held: HOLD_SECONDS}, "version": "9.9.9"})
            log = RequestLog(service, user)
            client = subprocess.Popen([os.path.join(program, "veltro.exe")], cwd=program, env=desktop.env,
                                      stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            try:
                main_window = desktop.wait_for("VELTRO 网络存储专家", pid=str(client.pid))
                desktop.activate(main_window)
                desktop.click(main_window, *centre(*in_panel(USER_BOX)))
                desktop.type_text(user)
                desktop.click(main_window, *centre(*in_panel(PASSWORD_BOX)))
                desktop.type_text(password)
                desktop.click(main_window, *centre(*in_panel(LOGIN_BUTTON)))
                wait_until(lambda: waited in [describe(e) for e in log.peek()], LIMIT, "the held %s" % held)
                # openbox's own key for closing the active window, while the reply is held.
                desktop.key("alt+F4")
                code = client.wait(timeout=LIMIT)
            finally:
                if client.poll() is None:
                    client.kill()
                    client.wait()
            sent = [describe(e) for e in log.peek()]
            if code != 0:
                fail("closing during %s: the client ended with %d; sent %s" % (held, code, sent))
            if sent[-2:] != ["server.asp?action=KeepAlive", "server.asp?action=Logout"]:
                fail("closing during %s: the session was not logged out last; sent %s" % (held, sent))
            if held != "getversion" and "server.asp?action=getversion" in sent:
                fail("closing during %s: the sequence went on; sent %s" % (held, sent))
            print("closing during %s: exit 0, sent %s" % (held, " ".join(sent)))
    finally:
        desktop.stop()
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
