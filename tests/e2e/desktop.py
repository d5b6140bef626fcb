"""An X desktop of the run's own: Xvfb with Debian's openbox on it, driven with xdotool and
photographed with ImageMagick's import. Every wait is bounded; nothing here sleeps for a fixed
time."""
import os
import re
import select
import subprocess
import time


class DesktopError(AssertionError):
    pass


def wait_until(condition, seconds, what, period=0.1):
    """Calls condition until it gives a true value (returned) or seconds have passed (DesktopError)."""
    deadline = time.monotonic() + seconds
    while True:
        value = condition()
        if value:
            return value
        left = deadline - time.monotonic()
        if left <= 0:
            raise DesktopError("timed out after %.0f s waiting for %s" % (seconds, what))
        time.sleep(min(period, left))


def _read_line_until(stream, predicate, seconds, what):
    """Reads lines from a pipe until one satisfies predicate; bounded by seconds."""
    deadline = time.monotonic() + seconds
    buffered = b""
    while True:
        for line in buffered.split(b"\n")[:-1]:
            if predicate(line.decode("utf-8", "replace")):
                return line.decode("utf-8", "replace")
        buffered = buffered.split(b"\n")[-1]
        left = deadline - time.monotonic()
        if left <= 0:
            raise DesktopError("timed out after %.0f s waiting for %s" % (seconds, what))
        ready, _, _ = select.select([stream], [], [], left)
        if not ready:
            continue
        chunk = os.read(stream.fileno(), 4096)
        if not chunk:
            raise DesktopError("the stream ended while waiting for %s" % what)
        buffered += chunk


class Desktop:
    """Xvfb (a free display of its choosing) and openbox, both ended by stop() or by their own
    time limit."""

    def __init__(self, folder, env, seconds=900, screen="1280x1024x24"):
        self.folder = folder
        self.env = dict(env)
        self.seconds = seconds
        self.screen = screen
        self.display = None
        self._xvfb = None
        self._wm = None

    # --- life ----------------------------------------------------------------------------------
    def start(self):
        os.makedirs(self.folder, exist_ok=True)
        read_end, write_end = os.pipe()
        with open(os.path.join(self.folder, "xvfb.log"), "wb") as log:
            self._xvfb = subprocess.Popen(
                ["timeout", str(self.seconds), "Xvfb", "-displayfd", str(write_end), "-screen", "0", self.screen,
                 "-nolisten", "tcp", "-noreset"],
                stdin=subprocess.DEVNULL, stdout=log, stderr=log, pass_fds=(write_end,), env=self.env)
        os.close(write_end)
        # Xvfb writes its display number once it accepts clients.
        with os.fdopen(read_end, "rb") as answer:
            number = _read_line_until(answer, lambda line: line.strip().isdigit(), 30, "Xvfb's display number")
        self.display = ":" + number.strip()
        self.env["DISPLAY"] = self.display
        with open(os.path.join(self.folder, "openbox.log"), "wb") as log:
            self._wm = subprocess.Popen(["timeout", str(self.seconds), "openbox", "--sm-disable"],
                                        stdin=subprocess.DEVNULL, stdout=log, stderr=log, env=self.env)
        self._wait_for_window_manager()
        return self.display

    def _wait_for_window_manager(self):
        # The manager names its check window on the root once it manages the screen; xprop -spy
        # prints the root's properties now and again at every change (the property's atom may
        # not exist yet, so the spy watches them all).
        spy = subprocess.Popen(["timeout", "30", "xprop", "-root", "-spy"],
                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=self.env)
        try:
            _read_line_until(spy.stdout, lambda line: line.startswith("_NET_SUPPORTING_WM_CHECK(WINDOW)"), 30,
                             "openbox to manage the screen")
        finally:
            spy.kill()
            spy.wait()
        check = self.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"]).split("#")[-1].strip()
        wait_until(lambda: "Openbox" in self.run(["xprop", "-id", check, "_NET_WM_NAME"], check=False),
                   10, "openbox's name on its check window")

    def stop(self):
        for process in (self._wm, self._xvfb):
            if process is None or process.poll() is not None:
                continue
            process.terminate()
            try:
                process.wait(10)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()

    # --- tools ---------------------------------------------------------------------------------
    def run(self, command, seconds=30, check=True):
        """A tool's standard output (bounded in time)."""
        done = subprocess.run(["timeout", str(seconds)] + command, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                              env=self.env)
        if check and done.returncode != 0:
            raise DesktopError("%s failed (%d): %s" % (" ".join(command), done.returncode,
                                                       done.stderr.decode("utf-8", "replace").strip()))
        return done.stdout.decode("utf-8", "replace")

    def xdotool(self, *args, seconds=30, check=True):
        return self.run(["xdotool"] + [str(a) for a in args], seconds, check).strip()

    # --- windows -------------------------------------------------------------------------------
    def find(self, name, pid=None):
        """Visible windows whose title matches the pattern, now (perhaps none)."""
        args = ["search", "--all", "--onlyvisible"]
        if pid:
            args += ["--pid", pid]
        return [w for w in self.xdotool(*(args + ["--name", name]), check=False).split() if w]

    def wait_for(self, name, seconds=60, pid=None):
        """The first visible window whose title matches the pattern, waiting for it to appear."""
        args = ["search", "--sync", "--all", "--onlyvisible"]
        if pid:
            args += ["--pid", pid]
        deadline = time.monotonic() + seconds
        while True:
            left = deadline - time.monotonic()
            if left <= 0:
                raise DesktopError("no window titled %r appeared within %d s" % (name, seconds))
            # The search gives up early when a window it looks at goes away meanwhile (the
            # client's windows come and go as it runs): search again.
            found = self.xdotool(*(args + ["--name", name]), seconds=max(1, int(left)), check=False).split()
            if found:
                return found[0]
            time.sleep(min(0.1, max(0.0, deadline - time.monotonic())))

    def wait_gone(self, window, seconds=30):
        wait_until(lambda: not self.is_viewable(window), seconds, "window %s to go" % window)

    def is_viewable(self, window):
        info = self.run(["xwininfo", "-id", window], check=False)
        return "Map State: IsViewable" in info

    def title(self, window):
        return self.xdotool("getwindowname", window, check=False)

    def pid(self, window):
        return int(self.xdotool("getwindowpid", window))

    def geometry(self, window):
        """(x, y, width, height) of the window on the screen."""
        text = self.xdotool("getwindowgeometry", "--shell", window)
        values = dict(line.split("=", 1) for line in text.splitlines() if "=" in line)
        return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])

    def screen_size(self):
        width, height = self.xdotool("getdisplaygeometry").split()
        return int(width), int(height)

    def state(self, window):
        return self.run(["xprop", "-id", window, "_NET_WM_STATE", "WM_STATE"], check=False)

    # --- input ---------------------------------------------------------------------------------
    def move_to(self, window, x, y):
        self.xdotool("mousemove", "--window", window, x, y)

    def click(self, window, x, y):
        """A left click at (x, y) of the window: the pointer moves there first, as a hand does,
        so hover handlers see it."""
        self.xdotool("mousemove", "--window", window, x - 3, y - 2)
        self.xdotool("mousemove", "--window", window, x, y)
        self.xdotool("click", "1")

    def press_release(self, window, x, y):
        self.xdotool("mousemove", "--window", window, x, y)
        self.xdotool("mousedown", "1")
        self.xdotool("mouseup", "1")

    def type_text(self, text):
        self.xdotool("type", "--delay", "20", text)

    def key(self, *keys):
        self.xdotool("key", *keys)

    def activate(self, window):
        self.xdotool("windowactivate", "--sync", window)

    def minimise(self, window):
        self.xdotool("windowminimize", "--sync", window)

    # --- pictures ------------------------------------------------------------------------------
    def capture(self, window, area=None):
        """The window's pixels (or those of area, (x, y, width, height) in it), raw: two
        captures are equal when the window looks the same."""
        crop = ["-crop", "%dx%d+%d+%d" % (area[2], area[3], area[0], area[1])] if area else []
        done = subprocess.run(["timeout", "30", "import", "-window", window] + crop + ["-depth", "8", "rgb:-"],
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=self.env)
        if done.returncode != 0:
            raise DesktopError("import -window %s failed: %s" % (window, done.stderr.decode("utf-8", "replace")))
        return done.stdout

    def screenshot(self, path):
        self.run(["import", "-window", "root", path], seconds=60)
        return path


def twips(value):
    """Window coordinates are laid out in twips; 15 twips are one pixel."""
    return int(round(value / 15.0))


def centre(left, top, width, height):
    """The pixel centre of a rectangle given in twips."""
    return twips(left + width / 2.0), twips(top + height / 2.0)


def matches(pattern, text):
    return re.search(pattern, text) is not None
