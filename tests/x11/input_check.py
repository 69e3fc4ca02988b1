"""Drives the real program under Xvfb with xdotool and reads what it shows (scripts/check-input-x11.sh)."""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
from xvfb import start_xvfb, stop  # noqa: E402  (private X servers)

WIDTH, HEIGHT = 1280, 1024


def run(*args, env=None):
    subprocess.run(args, check=True, env=env)


class Screen:
    def __init__(self, display, out):
        self.env = dict(os.environ, DISPLAY=display)
        self.out = out
        self.count = 0

    def xdotool(self, *args):
        run("xdotool", *args, env=self.env)

    def shot(self, name):
        """The whole screen as rows of (r, g, b) bytes, also kept as NAME.png."""
        self.count += 1
        path = os.path.join(self.out, f"{self.count:02d}-{name}.png")
        run("import", "-window", "root", path, env=self.env)
        raw = subprocess.run(["convert", path, "rgb:-"], check=True, capture_output=True).stdout
        return [raw[y * WIDTH * 3:(y + 1) * WIDTH * 3] for y in range(HEIGHT)]


def red(row, x):
    r, g, b = row[3 * x], row[3 * x + 1], row[3 * x + 2]
    return r > 160 and g < 90 and b < 90


def paddle_centre(rows):
    """The centre of the paddle's red end caps on the lowest row that shows them, or None."""
    for y in range(HEIGHT - 1, HEIGHT // 2, -1):
        xs = [x for x in range(WIDTH) if red(rows[y], x)]
        if len(xs) >= 6 and xs[-1] - xs[0] > 60:
            return (xs[0] + xs[-1]) / 2
    return None


def region(rows, x, y, w, h):
    return b"".join(rows[r][3 * x:3 * (x + w)] for r in range(y, y + h))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--pelloid", required=True)
    parser.add_argument("--display", default=None,
                        help="the X display to start Xvfb on (default: one it finds free)")
    parser.add_argument("--out", default=None)
    args = parser.parse_args()
    pelloid = os.path.abspath(args.pelloid)
    out = args.out or tempfile.mkdtemp(prefix="pelloid-input-")
    os.makedirs(out, exist_ok=True)
    work = tempfile.mkdtemp(prefix="pelloid-input-data-")
    shutil.copytree(os.path.join(os.path.dirname(pelloid), "data"), os.path.join(work, "data"))
    runtime = os.path.join(work, "runtime")
    os.mkdir(runtime, 0o700)

    display, xvfb = start_xvfb((WIDTH, HEIGHT), display=args.display)
    game = None
    failures = []

    def check(ok, what):
        print(("ok   " if ok else "FAIL ") + what)
        if not ok:
            failures.append(what)

    try:
        screen = Screen(display, out)
        env = dict(screen.env, SDL_AUDIODRIVER="dummy", XDG_RUNTIME_DIR=runtime)
        game = subprocess.Popen([pelloid], cwd=os.path.join(work, "data"), env=env)
        time.sleep(3)
        screen.xdotool("key", "Left")
        time.sleep(2.5)
        screen.shot("menu")
        screen.xdotool("click", "1")  # a tap: press and release in one go
        time.sleep(3)
        screen.xdotool("mousemove", "300", "900")
        time.sleep(0.5)
        first = paddle_centre(screen.shot("absolute-300"))
        # A click on the intro only reaches the menu: a paddle that follows the pointer below
        # means the arrow key left the intro and the tap started a game.
        screen.xdotool("mousemove", "900", "900")
        time.sleep(0.5)
        second = paddle_centre(screen.shot("absolute-900"))
        moved = None if first is None or second is None else second - first
        check(moved is not None and abs(moved - 600) <= 8,
              "an arrow key left the intro, a tap on the menu started a game, an absolute move"
              f" of 600 pixels moved the paddle by {moved}")
        screen.xdotool("mousemove_relative", "--", "-200", "0")
        time.sleep(0.5)
        third = paddle_centre(screen.shot("relative-200"))
        moved = None if third is None or second is None else third - second
        check(moved is not None and abs(moved + 200) <= 8,
              f"a relative move of -200 pixels moved the paddle by {moved}")

        screen.xdotool("key", "Escape")
        time.sleep(2.5)
        screen.xdotool("keydown", "ctrl", "key", "F1", "keyup", "ctrl")
        time.sleep(3)
        board1 = screen.shot("editor-board-1")
        # The board number sits in the editor's top bar, right of the selected brick.
        label = lambda rows: region(rows, 100, 0, 300, HEIGHT // 6)
        # The keypad's plus leaves the board as it is; the main keyboard's plus pages.
        screen.xdotool("key", "KP_Add")
        time.sleep(1)
        keypad = screen.shot("editor-keypad-plus")
        check(label(keypad) == label(board1), "keypad plus left the editor on its board")
        screen.xdotool("key", "equal")
        time.sleep(1)
        board2 = screen.shot("editor-plus")
        check(label(board2) != label(board1), "the main keyboard's plus paged the editor forward")
    finally:
        if game is not None:
            game.terminate()
            game.wait()
        stop(xvfb)
        shutil.rmtree(work, ignore_errors=True)
    print(f"screenshots in {out}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
