#!/usr/bin/env python3
"""The game's real window on a virtual X display, fullscreen and resized.

Starts a stage game in a 480 x 800 window, then presses F11 and resizes the
window the way a player or a window manager would (xdotool, through the X
server); after each step it takes a screenshot of the whole screen (xwd) and
finds the layout in it by the maze's wall colour: its left, right and bottom
edges must be where the window's shape puts a uniformly scaled, centred
480 x 800 layout, and leaving fullscreen must give back the size the window
had. Run on an X display of its own (on_display.sh):

  on_display.sh "-screen 0 1920x1080x24" window_fit.py LUMIVALE WORK [--manager]

--manager runs a window manager (openbox) first; without it the X server has
none, as on a bare display, where nobody but the game can move or size its
window. The screenshots stay in WORK. Exit 0 when every step fits, 1 if one
does not, 77 when a tool it needs is missing.
"""

import os
import re
import shutil
import signal
import struct
import subprocess
import sys
import time

# The stage's walls and margins (stage 2: no question pops up over them).
WALL = (120, 80, 25)
# How long a step may take to show on a loaded machine.
STEP_SECONDS = 40


def run(*args):
    return subprocess.run(args, capture_output=True, text=True, check=False)


def until(what, seconds=STEP_SECONDS):
    end = time.monotonic() + seconds
    while True:
        got = what()
        if got or time.monotonic() > end:
            return got
        time.sleep(0.2)


def geometry(window):
    out = run("xwininfo", "-id", window).stdout
    values = {}
    for key, name in (("x", "Absolute upper-left X"), ("y", "Absolute upper-left Y"), ("w", "Width"),
                      ("h", "Height"), ("state", "Map State")):
        m = re.search(r"^\s*" + name + r":\s*(\S+)", out, re.M)
        if not m:
            return None
        values[key] = m.group(1) if key == "state" else int(m.group(1))
    return values


class Screen:
    """A screenshot of a TrueColor screen from an xwd dump; pixel(x, y) is (r, g, b)."""

    def __init__(self, path):
        with open(path, "rb") as f:
            self.data = f.read()
        fields = struct.unpack(">25I", self.data[:100])
        header_size, self.width, self.height = fields[0], fields[4], fields[5]
        self.little = fields[7] == 0
        self.bytes = fields[11] // 8
        self.line = fields[12]
        if self.bytes not in (3, 4):
            raise ValueError("expected 24 or 32 bits a pixel, got %d" % fields[11])
        self.masks = fields[14:17]
        self.shifts = [(m & -m).bit_length() - 1 for m in self.masks]
        self.start = header_size + fields[19] * 12

    def pixel(self, x, y):
        at = self.start + y * self.line + x * self.bytes
        v = int.from_bytes(self.data[at:at + self.bytes], "little" if self.little else "big")
        return tuple((v & m) >> s for m, s in zip(self.masks, self.shifts))


def is_wall(p):
    return all(abs(a - b) <= 10 for a, b in zip(p, WALL))


def expected_layout(w, h):
    """Left, right and bottom edge of the layout in window pixels, and its scale."""
    s = min(w / 480, h / 800)
    left = (w - 480 * s) // 2
    top = (h - 800 * s) // 2
    return left, left + 480 * s, top + 800 * s, s


def measured_layout(screen, g, s, top):
    """The same edges found on the screenshot, by the walls: the margin strips
    run along the layout's left, right and bottom edges."""
    y = int(g["y"] + top + (800 - 200) * s)
    walls = [i for i in range(g["w"]) if is_wall(screen.pixel(g["x"] + i, y))]
    if not walls:
        return None
    left, right = walls[0], walls[-1] + 1
    x = int(g["x"] + (left + right) / 2)
    lows = [j for j in range(g["h"]) if is_wall(screen.pixel(x, g["y"] + j))]
    if not lows:
        return None
    return left, right, lows[-1] + 1


class Check:
    def __init__(self, work, window):
        self.work, self.window, self.failures, self.shots = work, window, [], 0

    def step(self, name, size):
        """Waits for the window to have `size` (None: any), then for the
        screenshot to show the layout fitted to it."""
        g = until(lambda: self._sized(size))
        if not g:
            now = geometry(self.window)
            self.failures.append("%s: the window is %s, not %s" % (name, now and (now["w"], now["h"]), size))
            return None
        w, h = g["w"], g["h"]
        left, right, bottom, s = expected_layout(w, h)
        top = (h - 800 * s) // 2
        self.shots += 1
        shot = os.path.join(self.work, "%02d-%s.xwd" % (self.shots, name))
        last = [None]

        def fits():
            # Where the window is now: it may still be moving once it has
            # its size (leaving fullscreen puts it back where it was).
            now = self._sized((w, h))
            if not now or run("xwd", "-root", "-silent", "-out", shot).returncode != 0:
                return False
            last[0] = measured_layout(Screen(shot), now, s, top)
            m = last[0]
            return m is not None and abs(m[0] - left) <= 2 and abs(m[1] - right) <= 2 and abs(m[2] - bottom) <= 2

        if until(fits):
            print("%s: %d x %d, layout %d..%d, bottom %d" % (name, w, h, last[0][0], last[0][1], last[0][2]))
        else:
            self.failures.append("%s: window %d x %d: layout edges (left, right, bottom) %s, expected %s (%s)" %
                                 (name, w, h, last[0], (left, right, bottom), shot))
        return g

    def _sized(self, size):
        g = geometry(self.window)
        if not g or g["state"] != "IsViewable":
            return None
        return g if size is None or (g["w"], g["h"]) == size else None


def key(window, name):
    # Through the X server's test extension, to the window with the focus,
    # as a keyboard would.
    run("xdotool", "windowfocus", "--sync", window)
    run("xdotool", "key", name)


def main():
    if len(sys.argv) < 3:
        print(__doc__)
        return 2
    exe, work = sys.argv[1], sys.argv[2]
    manager = "--manager" in sys.argv[3:]
    tools = ["xdotool", "xwininfo", "xwd", "xprop"] + (["openbox"] if manager else [])
    missing = [t for t in tools if not shutil.which(t)]
    if missing:
        print("missing: " + " ".join(missing))
        return 77
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    screen = re.search(r"dimensions:\s*(\d+)x(\d+)", run("xdpyinfo").stdout) if shutil.which("xdpyinfo") else None
    wm = None
    if manager:
        wm_log = open(os.path.join(work, "openbox.log"), "w")
        wm = subprocess.Popen(["openbox", "--sm-disable"], stdout=wm_log, stderr=subprocess.STDOUT)
        if not until(lambda: "_NET_SUPPORTING_WM_CHECK(WINDOW)" in run("xprop", "-root").stdout):
            wm_log.close()
            print("the window manager did not start on %s (%s); it said:\n%s" %
                  (os.environ.get("DISPLAY"), "running" if wm.poll() is None else "exited %s" % wm.returncode,
                   open(os.path.join(work, "openbox.log")).read()))
            print("xprop -root said:\n" + run("xprop", "-root").stderr)
            return 1
    env = dict(os.environ, SDL_AUDIODRIVER="dummy")
    game = subprocess.Popen([exe, "--data-dir", os.path.join(work, "data"), "--size", "480x800", "--play", "stage",
                             "2"], env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    found = None
    try:
        found = until(lambda: run("xdotool", "search", "--onlyvisible", "--class", "com.quintar.lumivale").stdout.split())
        if not found:
            print("the game's window did not appear on %s" % os.environ.get("DISPLAY"))
            return 1
        window = found[-1]
        check = Check(work, window)
        full = None
        if screen:
            full = (int(screen.group(1)), int(screen.group(2)))

        check.step("windowed", (480, 800))
        key(window, "F11")
        check.step("fullscreen", full)
        key(window, "F11")
        check.step("windowed-again", (480, 800))
        run("xdotool", "windowsize", window, "1280", "720")
        check.step("resized-wide", (1280, 720))
        key(window, "F11")
        check.step("fullscreen-from-wide", full)
        key(window, "F11")
        check.step("wide-again", (1280, 720))
        # Up in the corner, so that all of the tall window is on the screen.
        run("xdotool", "windowmove", "--sync", window, "0", "0")
        run("xdotool", "windowsize", window, "600", "1000")
        check.step("resized-tall", (600, 1000))
    finally:
        game.send_signal(signal.SIGTERM)
        try:
            out, _ = game.communicate(timeout=60)
        except subprocess.TimeoutExpired:
            game.kill()
            out, _ = game.communicate()
        if wm:
            wm.terminate()
            wm.wait()
        if not found:
            print("the game said:\n" + out)
    if game.returncode != 0:
        check.failures.append("the game exited with %s:\n%s" % (game.returncode, out))
    for f in check.failures:
        print("FAIL " + f)
    return 1 if check.failures else 0


if __name__ == "__main__":
    sys.exit(main())
