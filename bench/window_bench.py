#!/usr/bin/env python3
"""Whole-program figures of the real window under Xvfb, beside the brick-breakers a Linux player
would pick instead.

For each game: the time from exec to the first frame on the screen that is not black (found by
polling Xvfb's memory-mapped frame buffer, the same way for every game), the processor time of
the whole process (all its threads) as a percentage of one core over fixed windows in the menu,
in play (a scripted hand sweeps the mouse and clicks) and, for Pelloid, on a still screen and
with the game paused, and the resident memory with music playing.

Pelloid runs with SDL's dummy audio driver (the audio callback and the synthesizer still run,
only the output is discarded) and PELLOID_TRACE_START=1, which adds the moments of its first
presentation and first non-black presentation on stderr.

Every repetition is a fresh process in a fresh home directory, taken through the whole
scenario; the figures are listed per repetition with their mean.

Usage: window_bench.py --pelloid BUILD/pelloid [--games pelloid,lbreakout2,lbreakouthd]
       [--seconds 20] [--repeat 2] [--starts 2] [--display :131] [--screen 1280x1024]
       [--shots DIR] [--record]
"""
import argparse
import ctypes
import glob
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "scripts"))
from xvfb import FrameBuffer, start_xvfb, stop  # noqa: E402  (private X servers)


def monotonic_us():
    return time.monotonic_ns() // 1000


def process_cpu_ns(pid):
    """Processor time of every live thread of the process, in nanoseconds."""
    total = 0
    for path in glob.glob(f"/proc/{pid}/task/*/schedstat"):
        try:
            with open(path) as f:
                total += int(f.read().split()[0])
        except (OSError, ValueError, IndexError):
            pass
    return total


def memory_kb(pid):
    values = {}
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                key, _, rest = line.partition(":")
                if key in ("VmRSS", "VmHWM"):
                    values[key] = int(rest.split()[0])
    except OSError:
        pass
    return values.get("VmRSS", 0), values.get("VmHWM", 0)


class Xvfb(FrameBuffer):
    """A private X server whose screen is a memory-mapped XWD file."""

    def __init__(self, display, screen):
        self.display = display
        self.dir = tempfile.mkdtemp(prefix="pelloid-bench-fb-")
        width, height = (int(v) for v in screen.split("x"))
        _, self.process = start_xvfb((width, height), fbdir=self.dir, display=display,
                                     extra=["-br"])
        super().__init__(self.dir)

    def wait_lit(self, baseline, deadline_s, process, least_pixels=2000):
        """Polls until at least `least_pixels` more pixels than in the baseline are not black
        (more than a pointer moving about: the program's first picture); its moment in us."""
        line = self.bytes_per_line
        least_bytes = 3 * least_pixels
        end = time.monotonic() + deadline_s
        while time.monotonic() < end and process.poll() is None:
            now = self.pixels()
            moment = monotonic_us()
            if now != baseline:
                gained = 0
                for y in range(self.height):
                    a = baseline[y * line:(y + 1) * line]
                    b = now[y * line:(y + 1) * line]
                    if a != b:
                        gained += max(0, a.count(0) - b.count(0))
                if gained >= least_bytes:
                    return moment
            time.sleep(0.001)
        return None

    def close(self):
        super().close()
        stop(self.process)
        shutil.rmtree(self.dir, ignore_errors=True)


def xdotool(env, *args):
    subprocess.run(["xdotool", *args], env=env, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, check=False)


def click(env, *at):
    """A click as a hand makes it: the button stays down for a few frames."""
    move = ["mousemove", *at] if at else []
    xdotool(env, *move, "mousedown", "1", "sleep", "0.08", "mouseup", "1")


def start_hand(env, seconds, clicks=True):
    """A player's hand: the mouse sweeps left and right, with a click now and then."""
    args = ["xdotool"]
    steps = int(seconds / 0.04)
    for i in range(steps):
        dx = 24 if (i // 12) % 2 == 0 else -24
        args += ["mousemove_relative", "--", str(dx), "0", "sleep", "0.04"]
        if clicks and i % 40 == 0:
            args += ["mousedown", "1", "sleep", "0.05", "mouseup", "1"]
    return subprocess.Popen(args, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


class XTest:
    """Input events straight into the X server (libXtst), for a hand that reacts at once."""

    def __init__(self, display):
        self.x11 = ctypes.CDLL("libX11.so.6")
        self.xtst = ctypes.CDLL("libXtst.so.6")
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x11.XFlush.argtypes = [ctypes.c_void_p]
        self.x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.xtst.XTestFakeRelativeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int,
                                                           ctypes.c_int, ctypes.c_ulong]
        self.xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int,
                                                   ctypes.c_ulong]
        self.display = self.x11.XOpenDisplay(display.encode())
        if not self.display:
            raise RuntimeError("cannot open " + display)

    def move_by(self, dx):
        self.xtst.XTestFakeRelativeMotionEvent(self.display, int(dx), 0, 0)
        self.x11.XFlush(self.display)

    def button(self, down):
        self.xtst.XTestFakeButtonEvent(self.display, 1, 1 if down else 0, 0)
        self.x11.XFlush(self.display)

    def close(self):
        self.x11.XCloseDisplay(self.display)


class PelloidHand(threading.Thread):
    """A hand that keeps Pelloid's paddle under the ball: every 20 ms it looks in the frame
    buffer for the lowest white pixels between the bricks and the paddle (the ball on its way
    down) and for the paddle's white body, and moves the mouse by the difference; it clicks now
    and then to launch a held ball."""

    BRIGHT = bytes(1 if v >= 170 else 0 for v in range(256))
    PADDLE_ROW = 458  # through the paddle's body, below a ball resting on it

    def __init__(self, xvfb, display, seconds):
        super().__init__(daemon=True)
        self.xvfb = xvfb
        self.display = display
        self.seconds = seconds
        self.stopped = threading.Event()  # stop() ends the play before its seconds are up
        width = xvfb.bytes_per_line // 4
        self.scale = min(width // 640, xvfb.height // 480)
        self.left = (width - 640 * self.scale) // 2
        self.top = (xvfb.height - 480 * self.scale) // 2

    def white(self, pixels, game_y, step):
        """The white pixels of one game row between the walls, every `step` game pixels, as
        the bits of an integer (bit 8 i: game x 22 + i step)."""
        s, line = self.scale, self.xvfb.bytes_per_line
        row = (self.top + game_y * s) * line
        first = row + (self.left + 22 * s) * 4
        last = row + (self.left + 618 * s) * 4
        value = -1
        for c in range(3):
            value &= int.from_bytes(pixels[first + c:last:4 * s * step].translate(self.BRIGHT),
                                    "little")
        return value

    def find_ball(self, pixels):
        """Game x of the lowest white thing on its way down to the paddle, or None."""
        for game_y in range(440, 250, -2):
            found = self.white(pixels, game_y, 2)
            if found:
                return 22 + 2 * ((found & -found).bit_length() // 8)
        return None

    def find_paddle(self, pixels):
        found = self.white(pixels, self.PADDLE_ROW, 1)
        if not found:
            return None
        left = (found & -found).bit_length() // 8
        right = (found.bit_length() - 1) // 8
        return 22 + (left + right) / 2

    def move_for(self, ball, paddle):
        """How far the pointer moves, in screen pixels, for the ball and the paddle at these
        game x: the paddle's centre goes just right of the ball's left edge."""
        return round((ball + 4 - paddle) * self.scale)

    def run(self):
        hand = XTest(self.display)
        try:
            end = time.monotonic() + self.seconds
            next_click = time.monotonic()
            while time.monotonic() < end and not self.stopped.is_set():
                pixels = self.xvfb.pixels()
                ball = self.find_ball(pixels)
                paddle = self.find_paddle(pixels)
                if ball is not None and paddle is not None:
                    move = self.move_for(ball, paddle)
                    if move:
                        hand.move_by(move)
                if time.monotonic() >= next_click:
                    hand.button(True)
                    time.sleep(0.05)
                    hand.button(False)
                    next_click = time.monotonic() + 1.6
                time.sleep(0.02)
        finally:
            hand.close()

    def wait(self):
        self.join()

    def stop(self):
        self.stopped.set()
        self.join()


class Lbreakout2Hand(threading.Thread):
    """The same for lbreakout2 in its 640x480 window at the screen's corner: the ball is what
    moved between two looks above the paddle, the paddle its yellow body."""

    PADDLE_ROW = 445

    def __init__(self, xvfb, display, seconds):
        super().__init__(daemon=True)
        self.xvfb = xvfb
        self.display = display
        self.seconds = seconds

    def rows(self, pixels):
        line = self.xvfb.bytes_per_line
        return [pixels[y * line:y * line + 640 * 4] for y in range(60, 436, 2)]

    def find_ball(self, before, now):
        for i in range(len(now) - 1, -1, -1):
            if before[i] != now[i]:
                a, b = before[i], now[i]
                moved = [x for x in range(40, 620, 2) if a[4 * x:4 * x + 3] != b[4 * x:4 * x + 3]]
                if moved:
                    return (moved[0] + moved[-1]) / 2
        return None

    def find_paddle(self, pixels):
        line = self.xvfb.bytes_per_line
        row = pixels[self.PADDLE_ROW * line:self.PADDLE_ROW * line + 640 * 4]
        yellow = [x for x in range(40, 620)
                  if row[4 * x + 2] > 180 and row[4 * x + 1] > 150 and row[4 * x] < 100]
        return (yellow[0] + yellow[-1]) / 2 if yellow else None

    def run(self):
        hand = XTest(self.display)
        try:
            end = time.monotonic() + self.seconds
            next_click = time.monotonic()
            before = self.rows(self.xvfb.pixels())
            while time.monotonic() < end:
                time.sleep(0.02)
                pixels = self.xvfb.pixels()
                now = self.rows(pixels)
                ball = self.find_ball(before, now)
                paddle = self.find_paddle(pixels)
                before = now
                if ball is not None and paddle is not None and round(ball - paddle):
                    hand.move_by(round(ball - paddle))
                if time.monotonic() >= next_click:
                    hand.button(True)
                    time.sleep(0.05)
                    hand.button(False)
                    next_click = time.monotonic() + 1.6
        finally:
            hand.close()

    def wait(self):
        self.join()


class Game:
    def __init__(self, name, argv, env):
        self.name = name
        self.argv = argv
        self.env = env
        self.process = None
        self.trace = {}

    def launch(self, xvfb):
        baseline = xvfb.pixels()
        self.stderr = tempfile.TemporaryFile()
        start = monotonic_us()
        self.process = subprocess.Popen(self.argv, env=self.env, stdout=subprocess.DEVNULL,
                                        stderr=self.stderr)
        lit = xvfb.wait_lit(baseline, 20, self.process)
        return start, lit

    def failure(self):
        """Why the program is gone, or None while it runs."""
        code = self.process.poll()
        if code is None:
            return None
        self.stderr.seek(0)
        lines = self.stderr.read().decode(errors="replace").strip().splitlines()
        return "exited with %d%s" % (code, (": " + lines[-1]) if lines else "")

    def read_trace(self):
        self.stderr.seek(0)
        for line in self.stderr.read().decode(errors="replace").splitlines():
            if line.startswith("pelloid: first present at"):
                self.trace["present"] = int(line.split()[-2])
            elif line.startswith("pelloid: first non-black present at"):
                self.trace["lit"] = int(line.split()[-2])

    def pid(self):
        return self.process.pid

    def focus(self):
        # Without a window manager the keyboard goes where the program put the focus; the peers
        # leave it to the window manager, so give it to them.
        out = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(self.pid())],
                             env=self.env, capture_output=True, text=True).stdout.split()
        if out:
            xdotool(self.env, "windowfocus", out[0])

    def stop(self):
        if self.process is not None and self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(5)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()


SHOTS = {"dir": None, "count": 0}


def screenshot(env, label):
    """With --shots, what the screen shows as a measurement starts (to check the scenario)."""
    if SHOTS["dir"] is None:
        return
    SHOTS["count"] += 1
    path = os.path.join(SHOTS["dir"], "%02d-%s.png" % (SHOTS["count"], label))
    subprocess.run(["import", "-window", "root", "-resize", "50%", path], env=env,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)


class Figures:
    """The figures of every repetition, by what was measured, in the order first met."""

    def __init__(self):
        self.cpu = {}
        self.memory = {}

    def add_cpu(self, label, game_percent, server_percent):
        self.cpu.setdefault(label, []).append((game_percent, server_percent))

    def add_memory(self, label, rss_kb, peak_kb):
        self.memory.setdefault(label, []).append((rss_kb, peak_kb))

    def report(self, report):
        for label, results in self.cpu.items():
            game = [r[0] for r in results]
            report("  CPU %% of one core, %s: %s (mean %.2f); X server %s" %
                   (label, " ".join("%.2f" % g for g in game), statistics.mean(game),
                    " ".join("%.1f" % r[1] for r in results)))
        for label, results in self.memory.items():
            report("  resident memory, %s: %s MB (peak %s MB)" %
                   (label, " ".join("%.1f" % (r[0] / 1024) for r in results),
                    " ".join("%.1f" % (r[1] / 1024) for r in results)))


def measure_cpu(game, xvfb, seconds, label, figures, hand=False):
    """CPU % of one core over `seconds`, for the game and for the X server."""
    screenshot(game.env, game.name + "-" + label.split()[0] + "-start")
    player = None
    trackers = {"pelloid": PelloidHand, "lbreakout2": Lbreakout2Hand}
    if hand and game.name in trackers:
        player = trackers[game.name](xvfb, game.env["DISPLAY"], seconds)
        player.start()
    elif hand:
        player = start_hand(game.env, seconds)
    g0, x0, t0 = process_cpu_ns(game.pid()), process_cpu_ns(xvfb.process.pid), time.monotonic_ns()
    time.sleep(seconds)
    g1, x1, t1 = process_cpu_ns(game.pid()), process_cpu_ns(xvfb.process.pid), time.monotonic_ns()
    if player is not None:
        player.wait()
    screenshot(game.env, game.name + "-" + label.split()[0] + "-end")
    figures.add_cpu(label, 100.0 * (g1 - g0) / (t1 - t0), 100.0 * (x1 - x0) / (t1 - t0))


def measure_memory(game, label, figures):
    rss, peak = memory_kb(game.pid())
    figures.add_memory(label, rss, peak)


def environment(args, home):
    env = dict(os.environ)
    env.update({
        "DISPLAY": args.display,
        "HOME": home,
        "XDG_RUNTIME_DIR": os.path.join(home, "run"),
        "XDG_CONFIG_HOME": os.path.join(home, "config"),
        "XDG_DATA_HOME": os.path.join(home, "data"),
        "XDG_CONFIG_HOME": os.path.join(home, "config"),
        "SDL_AUDIODRIVER": "dummy",
        "PELLOID_TRACE_START": "1",
    })
    os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700, exist_ok=True)
    return env


PEERS = {
    "lbreakout2": "/usr/games/lbreakout2",
    "lbreakouthd": "/usr/games/lbreakouthd",
}


def argv_of(name, args, home):
    if name != "pelloid":
        return [PEERS[name]]
    # --record: the cost of recording a demo (written in the run's fresh home).
    return [args.pelloid] + (["--record", os.path.join(home, "bench.demo")] if args.record else [])


def start_line(game, start, lit):
    line = "  start: first non-black frame on screen %s" % (
        "%.0f ms" % ((lit - start) / 1000) if lit else "not seen")
    game.read_trace()
    if game.trace:
        line += "; own trace: first present %.0f ms, first non-black present %.0f ms" % (
            (game.trace.get("present", start) - start) / 1000,
            (game.trace.get("lit", start) - start) / 1000)
    return line


def run_pelloid(game, args, xvfb, figures):
    env = game.env
    time.sleep(2)
    xdotool(env, "key", "space")  # leaves the intro
    time.sleep(3)
    measure_cpu(game, xvfb, args.seconds, "menu (banner, palette cycling, song)", figures)
    measure_memory(game, "menu with its song", figures)
    click(env)  # into the game
    time.sleep(3)
    xdotool(env, "key", "F5")  # a song in the game
    time.sleep(1)
    measure_cpu(game, xvfb, args.seconds, "play (hand, clicks, palette rotation, song)",
                figures, hand=True)
    measure_memory(game, "play with a song", figures)
    xdotool(env, "key", "p")
    time.sleep(2)
    measure_cpu(game, xvfb, args.seconds, "paused (palette rotation, song)", figures)
    xdotool(env, "key", "p")
    time.sleep(1)
    xdotool(env, "key", "Escape")  # back to the menu
    time.sleep(3)
    xdotool(env, "keydown", "ctrl", "key", "F1", "keyup", "ctrl")  # the board editor
    time.sleep(3)
    measure_cpu(game, xvfb, args.seconds, "still screen (board editor, nothing moves)", figures)
    xdotool(env, "key", "Escape")
    time.sleep(2)
    xdotool(env, "key", "Escape")  # ends the program
    try:
        game.process.wait(10)
        return "left with ESC, exit code %d" % game.process.returncode
    except subprocess.TimeoutExpired:
        return "did not end on ESC"


def run_lbreakout2(game, args, xvfb, figures):
    env = game.env
    time.sleep(3)
    measure_cpu(game, xvfb, args.seconds, "menu", figures)
    click(env, "180", "270")  # Local Game
    time.sleep(1)
    click(env, "180", "280")  # Start Original Set
    time.sleep(3)
    measure_cpu(game, xvfb, args.seconds, "play (hand, clicks)", figures, hand=True)
    measure_memory(game, "play", figures)
    return None


def run_lbreakouthd(game, args, xvfb, figures):
    env = game.env
    time.sleep(3)
    measure_cpu(game, xvfb, args.seconds, "menu", figures)
    game.focus()
    xdotool(env, "key", "Return")  # New Game
    time.sleep(1)
    xdotool(env, "key", "Return")  # Start Original Levels
    time.sleep(3)
    measure_cpu(game, xvfb, args.seconds, "play (hand, clicks)", figures, hand=True)
    measure_memory(game, "play", figures)
    return None


SCENARIOS = {"pelloid": run_pelloid, "lbreakout2": run_lbreakout2,
             "lbreakouthd": run_lbreakouthd}


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--pelloid", required=True)
    parser.add_argument("--games", default="pelloid,lbreakout2,lbreakouthd")
    parser.add_argument("--seconds", type=float, default=20)
    parser.add_argument("--repeat", type=int, default=2,
                        help="fresh processes measured through the whole scenario")
    parser.add_argument("--starts", type=int, default=2,
                        help="launches that only time the start, after the repetitions")
    parser.add_argument("--display", default=":131")
    parser.add_argument("--screen", default="1280x1024")
    parser.add_argument("--shots", help="directory for a screenshot at each measurement")
    parser.add_argument("--record", action="store_true",
                        help="Pelloid records each run as a demo (pelloid --record)")
    args = parser.parse_args()
    SHOTS["dir"] = args.shots
    if args.shots:
        os.makedirs(args.shots, exist_ok=True)

    def report(line):
        print(line, flush=True)

    xvfb = Xvfb(args.display, args.screen)
    try:
        report("Xvfb %s %s, %d processors, load %s" %
               (args.display, args.screen, os.cpu_count(),
                " ".join(open("/proc/loadavg").read().split()[:3])))
        for name in args.games.split(","):
            if name != "pelloid" and not os.path.exists(PEERS[name]):
                report("%s: not installed, skipped" % name)
                continue
            report(name + ":")
            figures = Figures()
            starts = []
            # Each repetition is a fresh process with a fresh home; the extra starts only time
            # the start.
            for run in range(args.repeat + args.starts):
                home = tempfile.mkdtemp(prefix="pelloid-bench-home-")
                game = Game(name, argv_of(name, args, home), environment(args, home))
                try:
                    start, lit = game.launch(xvfb)
                    for _ in range(3):
                        # lbreakout2 now and then fails to open the display at once; the
                        # next try works.
                        if lit or game.failure() is None:
                            break
                        report("  (a start failed: %s; once more)" % game.failure())
                        start, lit = game.launch(xvfb)
                    if lit:
                        starts.append((lit - start) / 1000)
                    ending = game.failure()
                    if ending is None and run < args.repeat:
                        ending = SCENARIOS[name](game, args, xvfb, figures)
                    else:
                        time.sleep(0.5)
                finally:
                    game.stop()
                    shutil.rmtree(home, ignore_errors=True)
                report(start_line(game, start, lit) + ("; " + ending if ending else ""))
                time.sleep(1)
            if starts:
                report("  start: median %.0f ms, best %.0f ms of %d" %
                       (statistics.median(starts), min(starts), len(starts)))
            figures.report(report)
    finally:
        xvfb.close()


if __name__ == "__main__":
    sys.exit(main())
