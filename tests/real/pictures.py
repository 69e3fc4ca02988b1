#!/usr/bin/env python3
"""The real window shows exactly the headless picture.

A demo recorded from pictures.script (the main menu's colour flow, a game with a moving ball and
sparks, the paused game's colour turn), once with video hardware (pages flipped) and once
without (compatible mode: changed rectangles presented), is replayed by `pelloid --play --hold`
full screen on Xvfb screens of 1366x768 and 1920x1080 (fractional scales), 640x480 (1:1) and
1280x960 (a whole factor, where every window row of a picture row is a copy of the first) on
the processor path, and 640x480 and 1280x960 on the GPU path (software GL; whole factors, where
that path scales with nearest pixels). At each held frame the screen, read from Xvfb's frame buffer, must equal the
headless screenshot at that frame mapped by the nearest-pixel rule: the picture fills the
largest 4:3 rectangle of the screen, centred, black around it, and screen pixel (X, Y) of that
W x H rectangle shows picture pixel (floor((X + 1/2) * 640 / W), floor((Y + 1/2) * 480 / H)),
the one whose area holds the screen pixel's centre. Two more runs ask for the player's other
scalings on the processor path: integer on 1920x1080 (--scaling integer), where the picture is
twice its size, 1280x960, centred with black around it, every picture pixel a 2x2 square; and
smooth on 1366x768 with changed rectangles (--scaling smooth), where each screen pixel of the
4:3 rectangle blends the picture pixels around its sample point
((X + 1/2) * 640 / W - 1/2, (Y + 1/2) * 480 / H - 1/2) by nearness in steps of 1/256, exactly
as a filtering of the whole picture would, however little of it was presented anew. One more
run plays on native Wayland: Weston (pixman, no GPU) nested in a 1920x1080 Xvfb, its output the
whole screen, where the game hands its picture to the compositor in shared memory; the screen
must be the same as X11's of that size.

Usage: pictures.py PELLOID RUNNER DATA WORK
On a difference the actual and expected screens are kept in WORK as PNG files.
"""
import os
import shutil
import signal
import subprocess
import sys
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "scripts"))
sys.path.insert(0, os.path.join(HERE, "..", "golden"))
from xvfb import FrameBuffer, start_xvfb, stop  # noqa: E402  (private X servers)
from picture_diff import read_png, write_png  # noqa: E402  (the headless screenshots' PNGs)

# The frames held: the menu's colours flowing, the ball flying among 15 sparks, the game paused
# for 40 frames of its colour turn.
HOLDS = [40, 150, 205]
# (screen size, presentation path, how the game shows its frames): "flip" where it finds video
# hardware (whole pages flipped), "rects" where it finds none (compatible mode: a window whose
# changed rectangles alone are presented, so the tile cache takes parts of the picture). Each
# path meets both.
# Each run scales sharp (the game's own) but the two that ask for integer and smooth
# scaling.
SCREENS = [((1366, 768), "cpu", "flip"), ((1920, 1080), "cpu", "rects"),
           ((640, 480), "cpu", "rects"), ((1280, 960), "cpu", "flip"),
           ((640, 480), "gpu", "flip"), ((1280, 960), "gpu", "rects"),
           ((1920, 1080), "cpu", "flip", "integer"), ((1366, 768), "cpu", "rects", "smooth"),
           ((1920, 1080), "wayland", "rects")]
MODES = {"flip": "", "rects": "fail NoHardware\n"}
TIMEOUT_S = 120
SETTLE_S = 20  # how long a held picture may take to reach the screen


def nearest(count, size):
    """For each of `size` screen lines, the picture line (of `count`) whose area holds its centre."""
    return [(2 * j + 1) * count // (2 * size) for j in range(size)]


def rectangle(pw, ph, sw, sh, scaling):
    """Where the picture goes on the screen: the largest 4:3 rectangle, centred, or with integer
    scaling the largest whole multiple of the picture that fits."""
    whole = min(sw // pw, sh // ph)
    if scaling == "integer" and whole >= 1:
        w, h = pw * whole, ph * whole
    elif sw * 3 >= sh * 4:
        h = sh
        w = sh * 4 // 3
    else:
        w = sw
        h = sw * 3 // 4
    return (sw - w) // 2, (sh - h) // 2, w, h


def nearest_rows(rows, pw, ph, w, h):
    """The rectangle's rows by the nearest-pixel rule."""
    columns = nearest(pw, w)
    made = {}
    out = []
    for source in nearest(ph, h):
        if source not in made:
            row = rows[source]
            made[source] = b"".join(row[3 * c:3 * c + 3] for c in columns)
        out.append(made[source])
    return out


def taps(count, size):
    """Smooth scaling's filter along one axis: for each of `size` screen lines, the picture line
    at or before its sample point (j + 1/2) * count / size - 1/2 and the share of the next
    one, in 1/256 (truncated); the picture's border lines hold beyond its edges."""
    out = []
    for j in range(size):
        at = (2 * j + 1) * count * 256 // (2 * size) - 128
        first, share = (0, 0) if at < 0 else (at >> 8, at & 255)
        out.append((count - 1, 0) if first >= count - 1 else (first, share))
    return out


def smooth_rows(rows, pw, ph, w, h):
    """The rectangle's rows by smooth scaling: each channel blended across, then down, each
    blend a * (256 - share) + b * share over 256, truncated."""
    across = taps(pw, w)
    made = {}

    def filtered(y):
        if y not in made:
            row = rows[y]
            made[y] = bytes((row[3 * a + c] * (256 - t) + row[3 * min(a + 1, pw - 1) + c] * t)
                            >> 8 for a, t in across for c in range(3))
        return made[y]

    out = []
    for first, share in taps(ph, h):
        upper = filtered(first)
        if share == 0:
            out.append(upper)
            continue
        lower = filtered(min(first + 1, ph - 1))
        out.append(bytes((u * (256 - share) + v * share) >> 8 for u, v in zip(upper, lower)))
    return out


def expected_screen(shot, sw, sh, scaling="sharp"):
    """The screen the scaling makes of the screenshot, as rows of RGB bytes."""
    pw, ph, rows = shot
    x0, y0, w, h = rectangle(pw, ph, sw, sh, scaling)
    made = (smooth_rows if scaling == "smooth" else nearest_rows)(rows, pw, ph, w, h)
    black_left = b"\0\0\0" * x0
    black_right = b"\0\0\0" * (sw - w - x0)
    black = b"\0\0\0" * sw
    return [black] * y0 + [black_left + r + black_right for r in made] + [black] * (sh - h - y0)


def screen_rows(fb, sw, sh):
    """Xvfb's screen (32-bit pixels, blue green red unused in memory) as rows of RGB bytes."""
    pixels = fb.pixels()
    line = fb.bytes_per_line
    out = []
    for y in range(sh):
        bgrx = pixels[y * line:y * line + 4 * sw]
        rgb = bytearray(3 * sw)
        rgb[0::3] = bgrx[2::4]
        rgb[1::3] = bgrx[1::4]
        rgb[2::3] = bgrx[0::4]
        out.append(bytes(rgb))
    return out


def differences(actual, expected, sw):
    """The count of differing pixels and the first of them (x, y)."""
    count, first = 0, None
    for y, (a, e) in enumerate(zip(actual, expected)):
        if a == e:
            continue
        for x in range(sw):
            if a[3 * x:3 * x + 3] != e[3 * x:3 * x + 3]:
                count += 1
                if first is None:
                    first = (x, y)
    return count, first


class Run(threading.Thread):
    """The real game replaying the demo on one screen, each held picture compared."""

    def __init__(self, index, screen, path, mode, scaling, args, display, fbdir, shots):
        super().__init__()
        self.index, self.screen, self.path, self.mode = index, screen, path, mode
        self.scaling = scaling
        self.args, self.display, self.fbdir, self.shots = args, display, fbdir, shots
        self.failures = []
        self.log = ""

    def name_of(self, frame):
        return "%dx%d-%s-%s-%s-frame%d" % (self.screen[0], self.screen[1], self.path, self.mode,
                                           self.scaling, frame)

    def run(self):
        try:
            self.replay()
        except Exception as e:  # a run that could not even start fails, never passes
            self.failures.append("%dx%d %s: %r" % (self.screen[0], self.screen[1], self.path, e))

    def replay(self):
        pelloid, work, demos = self.args
        demo = demos[self.mode]
        home = os.path.join(work, "home%d" % self.index)
        os.makedirs(os.path.join(home, "run"), mode=0o700)
        env = dict(os.environ, DISPLAY=self.display, HOME=home,
                   XDG_RUNTIME_DIR=os.path.join(home, "run"),
                   XDG_DATA_HOME=os.path.join(home, "data"),
                   XDG_CONFIG_HOME=os.path.join(home, "config"), SDL_AUDIODRIVER="dummy",
                   PELLOID_PRESENTATION=self.path)
        compositor = None
        if self.path == "wayland":
            # The game picks its path there itself: the processor's, without GL.
            compositor = start_weston(self.display, self.screen, env["XDG_RUNTIME_DIR"])
            env.update(WAYLAND_DISPLAY="pelloid-pictures", SDL_VIDEODRIVER="wayland")
            for name in ("DISPLAY", "PELLOID_PRESENTATION"):
                env.pop(name)
        # The sharp runs ask for nothing: sharp is what the game does unasked.
        scaling = ["--scaling", self.scaling] if self.scaling != "sharp" else []
        game = subprocess.Popen([pelloid, "--play", demo, "--hold", ",".join(map(str, HOLDS)),
                                 *scaling], env=env, cwd=home, stdout=subprocess.PIPE,
                                stderr=subprocess.STDOUT, text=True)
        timer = threading.Timer(TIMEOUT_S, game.kill)
        timer.start()
        fb = FrameBuffer(self.fbdir)
        sw, sh = self.screen
        try:
            for line in game.stdout:
                self.log += line
                if not line.startswith("pelloid: holding frame "):
                    continue
                frame = int(line.split()[3])
                if "(%s)" % ("cpu" if self.path == "wayland" else self.path) not in line:
                    self.failures.append("%dx%d: the game presented %s, not by the %s path" %
                                         (sw, sh, line.split()[-1], self.path))
                expected = expected_screen(self.shots[self.mode][frame], sw, sh, self.scaling)
                # The held picture never changes: a difference is looked at again until the
                # screen shows the picture or the limit passes (a software GL may hand its last
                # frame to the server after the present returned, and a busy machine's server
                # takes its time); a stale tile stays.
                settle = time.monotonic() + SETTLE_S
                while True:
                    actual = screen_rows(fb, sw, sh)
                    count, first = differences(actual, expected, sw)
                    if not count or time.monotonic() > settle:
                        break
                    time.sleep(0.1)
                game.send_signal(signal.SIGUSR1)
                if count:
                    base = os.path.join(work, self.name_of(frame))
                    write_png(base + "-actual.png", sw, sh, actual)
                    write_png(base + "-expected.png", sw, sh, expected)
                    self.failures.append(
                        "%s: %d pixels differ from the headless picture mapped by the %s "
                        "scaling's rule, the first at %s (kept: %s-actual.png, -expected.png)" %
                        (self.name_of(frame), count, self.scaling, first, base))
                else:
                    print("ok: %s" % self.name_of(frame), flush=True)
            game.wait()
        finally:
            timer.cancel()
            fb.close()
            if game.poll() is None:
                game.kill()
            game.wait()
            if compositor is not None:
                compositor.terminate()
                compositor.wait()
        held = self.log.count("pelloid: holding frame ")
        if held != len(HOLDS):
            self.failures.append("%dx%d %s: %d of %d frames were held" %
                                 (sw, sh, self.path, held, len(HOLDS)))
        if "matches the recording" not in self.log:
            self.failures.append("%dx%d %s: the replay did not match the recording" %
                                 (sw, sh, self.path))


def start_weston(display, screen, runtime):
    """Weston on the X server, its output the whole screen, listening in `runtime`."""
    socket = os.path.join(runtime, "pelloid-pictures")
    weston = subprocess.Popen(["weston", "--backend=x11-backend.so", "--use-pixman",
                               "--socket=pelloid-pictures", "--width=%d" % screen[0],
                               "--height=%d" % screen[1], "--idle-time=0"],
                              env=dict(os.environ, DISPLAY=display, XDG_RUNTIME_DIR=runtime),
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    for _ in range(600):
        if os.path.exists(socket) or weston.poll() is not None:
            break
        time.sleep(0.1)
    if not os.path.exists(socket):
        weston.kill()
        weston.wait()
        raise RuntimeError("Weston did not start")
    return weston


def fresh_data_set(data, work):
    """A copy of the data set in WORK without a high-score file, as a new player has it, for
    recording the demos the real game replays."""
    fresh = os.path.join(work, "data")
    shutil.copytree(data, fresh)
    if os.path.exists(os.path.join(fresh, "score.dat")):
        os.remove(os.path.join(fresh, "score.dat"))
    return fresh


def main():
    pelloid, runner, data, work = (os.path.abspath(a) for a in sys.argv[1:5])
    os.makedirs(work, exist_ok=True)
    # The demo, recorded headless on a fresh copy of the data set, and its pictures.
    fresh = fresh_data_set(data, work)
    demos, shots = {}, {}
    for mode, head in MODES.items():
        script = os.path.join(work, mode + ".script")
        with open(script, "w") as f:
            f.write(head + open(os.path.join(HERE, "pictures.script")).read())
        demos[mode] = os.path.join(work, mode + ".demo")
        subprocess.run([runner, "--data", fresh, "--clock", "4242", "--script", script,
                        "--record", demos[mode]], check=True, stdout=subprocess.DEVNULL)
        shots_script = os.path.join(work, mode + "-shots.script")
        with open(shots_script, "w") as f:
            for frame in HOLDS:
                f.write("at %d screenshot %s/%s-%d.png\n" % (frame, work, mode, frame))
        subprocess.run([runner, "--data", data, "--demo", demos[mode], "--script", shots_script],
                       check=True, stdout=subprocess.DEVNULL)
        shots[mode] = {frame: read_png("%s/%s-%d.png" % (work, mode, frame))
                       for frame in HOLDS}

    # An X server for each screen size (SDL puts a full-screen window on an X server's first
    # screen whatever screen DISPLAY names, so one server with several screens cannot serve).
    servers = []
    try:
        runs = []
        for i, (screen, path, mode, *scaling) in enumerate(SCREENS):
            fbdir = os.path.join(work, "fb%d" % i)
            os.makedirs(fbdir)
            display, server = start_xvfb(screen, fbdir)
            servers.append(server)
            runs.append(Run(i, screen, path, mode, scaling[0] if scaling else "sharp",
                            (pelloid, work, demos), display, fbdir, shots))
        for r in runs:
            r.start()
        for r in runs:
            r.join()
    finally:
        for server in servers:
            stop(server)
    failures = [f for r in runs for f in r.failures]
    for f in failures:
        print("FAIL: " + f)
    if failures:
        for r in runs:
            if r.failures:
                print("--- the game on %dx%d (%s, %s):\n%s" %
                      (r.screen[0], r.screen[1], r.path, r.mode, r.log))
        return 1
    print("the real window showed the headless picture at %d frames on %d screens" %
          (len(HOLDS), len(SCREENS)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
