"""What the window benches share: an X server with the dev service and an account, a program
folder prepared as after the install (so no agreement is due) and, when asked, with remembered
credentials for the automatic login; programs whose paint stamps are read from their output;
the X screen read directly (libX11) to see when something is on it; the proportional memory
(PSS) and processor time of a process tree.
"""
import ctypes
import json
import os
import re
import select
import shutil
import subprocess
import sys
import time
import urllib.request
import uuid
from http.cookiejar import CookieJar

WAIT_SECONDS = 60
CLOCK_TICKS = os.sysconf("SC_CLK_TCK")
TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BUILD = os.environ.get("VELTRO_BUILD_DIR", os.path.join(TOP, "build"))
PEER = os.path.join(BUILD, "bench", "web_view_peer")

# The home page's web view in the main window (twips, as the window places it: its container at
# 470, 1080, 7095 x 5260, the view 25 and 30 twips above and left of it, its right and bottom edges
# on the container's), and its size, rounded as the window rounds it.
WEB_IN_WINDOW = ((470 - 25) // 15, (1080 - 30) // 15)
WEB_SIZE = (round((7095 + 25) / 15), round((5260 + 30) / 15))
# The account and login panels' place in the main window.
PANEL_IN_WINDOW = (7850 // 15, 3960 // 15, 3000 // 15, 2160 // 15)
# The dev service's pages start with a band of this colour; points of the page inside it, left of
# the page's scroll bar (the home page is taller than the view).
PAGE_BAND = (0x14, 0x78, 0xa0)
PAGE_BAND_POINTS = [(6, 6), (6, 30), (12, 18), (300, 6), (440, 8)]


def fail(bench, text):
    sys.exit("%s: %s" % (bench, text))


class Screen:
    """Pixels of the X screen, read with XGetImage from the root window."""

    class _Image(ctypes.Structure):
        _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                    ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                    ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                    ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int)]

    def __init__(self, display):
        self.x = ctypes.CDLL("libX11.so.6")
        self.x.XOpenDisplay.restype = ctypes.c_void_p
        self.x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x.XDefaultRootWindow.restype = ctypes.c_ulong
        self.x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.x.XGetImage.restype = ctypes.POINTER(self._Image)
        self.x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                     ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        self.x.XFree.argtypes = [ctypes.c_void_p]
        self.x.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.display = self.x.XOpenDisplay(display.encode())
        if not self.display:
            raise RuntimeError("cannot open display %s" % display)
        self.root = self.x.XDefaultRootWindow(self.display)

    def close(self):
        self.x.XCloseDisplay(self.display)

    def grab(self, x, y, w, h):
        """The rectangle as a function (px, py) -> (r, g, b), coordinates relative to x, y."""
        image = self.x.XGetImage(self.display, self.root, x, y, w, h, 0xFFFFFFFF, 2)  # ZPixmap
        if not image:
            raise RuntimeError("XGetImage failed")
        img = image.contents
        stride, step = img.bytes_per_line, img.bits_per_pixel // 8
        data = ctypes.string_at(img.data, stride * img.height)
        self.x.XFree(img.data)
        self.x.XFree(image)

        def pixel(px, py):
            at = py * stride + px * step
            return data[at + 2], data[at + 1], data[at]  # little-endian BGRX
        return pixel


def near(a, b, tolerance=10):
    return all(abs(p - q) <= tolerance for p, q in zip(a, b))


def page_band_shown(pixel, origin):
    """Whether the page's band is on the screen at the web view placed at origin."""
    return all(near(pixel(origin[0] + x, origin[1] + y), PAGE_BAND) for x, y in PAGE_BAND_POINTS)


class Program:
    """A process on the display; its "painted" stamps (CLOCK_MONOTONIC) are read from stdout."""

    def __init__(self, cmd, env):
        self.start = time.monotonic()
        self.proc = subprocess.Popen(cmd, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=env,
                                     cwd=os.path.dirname(cmd[0]))
        self.buffer = b""

    def next_stamp(self, seconds=WAIT_SECONDS):
        """The next painted stamp, or None when none came in time."""
        deadline = time.monotonic() + seconds
        while True:
            while b"\n" in self.buffer:
                line, self.buffer = self.buffer.split(b"\n", 1)
                if line.startswith(b"painted "):
                    return float(line.split()[1])
            left = max(0.0, deadline - time.monotonic())
            if not select.select([self.proc.stdout], [], [], left)[0]:
                return None
            chunk = os.read(self.proc.stdout.fileno(), 4096)
            if not chunk:
                return None
            self.buffer += chunk

    def drain(self):
        """Drops the stamps that came so far, so the pipe never fills."""
        while select.select([self.proc.stdout], [], [], 0)[0]:
            if not os.read(self.proc.stdout.fileno(), 65536):
                return

    def settle(self, window=2.0, blinks=5):
        """Waits until over `window` seconds at most a text cursor's blinks were painted."""
        deadline = time.monotonic() + WAIT_SECONDS
        while time.monotonic() < deadline:
            start, frames = time.monotonic(), 0
            while time.monotonic() < start + window and self.next_stamp(start + window - time.monotonic()):
                frames += 1
            if frames <= blinks:
                return True
        return False

    def stop(self):
        self.proc.terminate()
        try:
            self.proc.wait(10)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()


def window_origin(env, pid):
    """The top left corner on the screen of the process's visible window."""
    out = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--pid", str(pid)], env=env, check=True,
                         capture_output=True, text=True, timeout=WAIT_SECONDS).stdout.split()
    geometry = subprocess.run(["xdotool", "getwindowgeometry", "--shell", out[-1]], env=env, check=True,
                              capture_output=True, text=True, timeout=WAIT_SECONDS).stdout
    values = dict(line.split("=", 1) for line in geometry.split())
    return int(values["X"]), int(values["Y"]), out[-1]


def tree(pid):
    """The process and all its descendants."""
    children = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open("/proc/%s/stat" % entry) as f:
                    fields = f.read().rsplit(")", 1)[1].split()
                children.setdefault(int(fields[1]), []).append(int(entry))
            except OSError:
                pass
    out, todo = [], [pid]
    while todo:
        p = todo.pop()
        out.append(p)
        todo.extend(children.get(p, []))
    return out


def sample(pid):
    """CPU seconds, the context switches of each thread ({(pid, tid): count}) and PSS in MiB of
    the process tree."""
    cpu = pss = 0
    switches = {}
    for p in tree(pid):
        try:
            with open("/proc/%d/stat" % p) as f:
                fields = f.read().rsplit(")", 1)[1].split()
            cpu += (int(fields[11]) + int(fields[12])) / CLOCK_TICKS
            with open("/proc/%d/smaps_rollup" % p) as f:
                pss += int(re.search(r"^Pss:\s+(\d+)", f.read(), re.M).group(1))
            for task in os.listdir("/proc/%d/task" % p):
                with open("/proc/%d/task/%s/status" % (p, task)) as f:
                    text = f.read()
                switches[(p, task)] = sum(int(n) for n in re.findall(r"ctxt_switches:\s+(\d+)", text))
        except (OSError, AttributeError):
            pass
    return cpu, switches, pss / 1024.0


def woken(before, after):
    """The context switches between two samples: of each thread alive at the end, since the first
    sample or since it started (a thread that ended meanwhile takes its own with it)."""
    return sum(count - before.get(thread, 0) for thread, count in after.items())


def watch(programs, seconds):
    """CPU % of one core, wake-ups per second and PSS at the end, per program, over seconds."""
    before = {p: sample(p.proc.pid) for p in programs}
    start = time.monotonic()
    while time.monotonic() < start + seconds:
        for p in programs:
            p.drain()
        time.sleep(min(0.5, max(0.0, start + seconds - time.monotonic())))
    elapsed = time.monotonic() - start
    out = {}
    for p in programs:
        if p.proc.poll() is not None:
            raise RuntimeError("a program ended during the measurement")
        cpu1, sw1, pss = sample(p.proc.pid)
        cpu0, sw0, _ = before[p]
        out[p] = {"cpu": 100.0 * (cpu1 - cpu0) / elapsed, "wakeups": woken(sw0, sw1) / elapsed, "pss": pss}
    return out


def load_note():
    """The machine's load while measured, for the printed figures."""
    with open("/proc/loadavg") as f:
        one, five = f.read().split()[:2]
    return "load average %s (1 min) %s (5 min) on %d cores" % (one, five, os.cpu_count())


class Desk:
    """An X server (with openbox when asked), the dev service, one account, one program folder."""

    def __init__(self, bench, work, window_manager=False):
        self.bench, self.work = bench, work
        for program in (os.path.join(BUILD, "program", "veltro.exe"), PEER):
            if not os.access(program, os.X_OK):
                fail(bench, "%s is missing; build first (scripts/build)" % program)
        self.folder = os.path.join(work, "program")
        if re.search("temp|tmp", self.folder, re.IGNORECASE):
            fail(bench, "the program folder %s holds \"temp\" or \"tmp\"" % self.folder)
        self.xvfb_dir, self.dev_dir = os.path.join(work, "xvfb"), os.path.join(work, "devservice")
        self.wm = None
        self.display = subprocess.run([os.path.join(TOP, "scripts", "xvfb"), "start", self.xvfb_dir], check=True,
                                      capture_output=True, text=True).stdout.strip()
        ready = subprocess.run([os.path.join(TOP, "scripts", "devservice"), "start", self.dev_dir], check=True,
                               capture_output=True, text=True).stdout
        self.base = "http://127.0.0.1:%s/" % dict(line.split("=", 1) for line in ready.split() if "=" in line)["http_port"]
        self.home_page = self.base + "veltro/client/main.asp"
        self.env = dict(os.environ, DISPLAY=self.display, QT_QPA_PLATFORM="xcb", VELTRO_PAINT_STAMPS="1",
                        VELTRO_SITE_ROOT=self.base, XDG_CONFIG_HOME=os.path.join(work, "config"),
                        XDG_DATA_HOME=os.path.join(work, "data"))
        self.env.pop("QT_SCALE_FACTOR", None)
        if window_manager:
            self.wm = subprocess.Popen(["openbox", "--sm-disable"], env=self.env, stdout=subprocess.DEVNULL,
                                       stderr=subprocess.DEVNULL)
            deadline = time.monotonic() + WAIT_SECONDS
            while not self._wm_running():
                if time.monotonic() > deadline or self.wm.poll() is not None:
                    fail(bench, "openbox did not start")
                time.sleep(0.05)
        self.user = "bench" + uuid.uuid4().hex[:10]
        self.password = "pw-" + uuid.uuid4().hex[:8]
        self.dev_post("account", {"user": self.user, "password": self.password, "PetName": "测试", "Level": 12,
                                  "SpaceSize": 4096, "FileSize": "0"})
        self.screen = Screen(self.display)

    def _wm_running(self):
        out = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=self.env, capture_output=True,
                             text=True).stdout
        return "window id" in out

    def close(self):
        self.screen.close()
        if self.wm:
            self.wm.terminate()
            self.wm.wait()
        subprocess.run([os.path.join(TOP, "scripts", "devservice"), "stop", self.dev_dir], check=False)
        subprocess.run([os.path.join(TOP, "scripts", "xvfb"), "stop", self.xvfb_dir], check=False)

    def dev_post(self, page, body):
        request = urllib.request.Request(self.base + "_dev/" + page, data=json.dumps(body).encode(), method="POST",
                                         headers={"Content-Type": "application/json"})
        with urllib.request.urlopen(request, timeout=10) as reply:
            reply.read()

    def requests(self):
        with urllib.request.urlopen(self.base + "_dev/requests?user=" + self.user, timeout=10) as reply:
            return json.loads(reply.read())

    def veltroctl(self, *args, stdin=None):
        subprocess.run([os.path.join(self.folder, "veltroctl"), "--folder", self.folder, *args], env=self.env,
                       input=stdin, text=True, check=True, capture_output=True, timeout=WAIT_SECONDS)

    def prepare(self, source=None):
        """A copy of the program folder, installed as after an accepted agreement."""
        shutil.rmtree(self.folder, ignore_errors=True)
        shutil.rmtree(self.env["XDG_CONFIG_HOME"], ignore_errors=True)
        shutil.copytree(source or os.path.join(BUILD, "program"), self.folder, symlinks=True)
        self.veltroctl("install", "--accept")
        self.client = os.path.join(self.folder, "veltro.exe")

    def remember_login(self):
        """Remembered credentials with the automatic login on, as after a login with the box ticked."""
        self.veltroctl("login", "--user", self.user, "--password-stdin", "--remember", stdin=self.password + "\n")

    def logins(self):
        return [r for r in self.requests() if r["query"].startswith("action=login&")]

    def replay_login_requests(self, rounds=5):
        """How long the login's own requests take at the service: the requests of the last login,
        from the login up to the account read that fills the panel, sent again in order."""
        sent = self.requests()
        first = max(i for i, r in enumerate(sent) if r["query"].startswith("action=login&"))
        upto = next(i for i in range(first, len(sent))
                    if re.match(r"action=(getUserInfo|refreshdata)&", sent[i]["query"]))
        chain = [r for r in sent[first:upto + 1] if not r["path"].endswith(("/main.asp", "/mywuping.asp"))]
        times = []
        for _ in range(rounds):
            opener = urllib.request.build_opener(urllib.request.HTTPCookieProcessor(CookieJar()))
            start = time.monotonic()
            for r in chain:
                url = self.base.rstrip("/") + r["path"] + ("?" + r["query"] if r["query"] else "")
                with opener.open(url, timeout=10) as reply:
                    reply.read()
            times.append(time.monotonic() - start)
        times.sort()
        return times[len(times) // 2], [r["path"].rsplit("/", 1)[-1] + ("?" + r["query"].split("&")[0]
                                                                        if r["query"] else "") for r in chain]
