#!/usr/bin/env python3
"""Plays one game by hand in the real window under Xvfb while `pelloid --record` records it:
the intro, the menu, a game whose paddle follows the ball with a click now and then until a
brick has broken (bricks break, capsules fall), then the paddle keeps away from the ball until
one is lost, ESC to the menu and ESC to leave. The hand is the window bench's (it reads Xvfb's
frame buffer); keys and the other clicks are xdotool's.

Every step waits for what it needs to see on the screen (the first picture, the play field,
the score's digits changing, a life icon gone), however slowly a busy machine lets the game
run; the limits only keep a game that never gets there from holding the run.

Usage: demo_hand.py PELLOID DEMO DISPLAY FBDIR SECONDS   (run from the data directory;
FBDIR is the -fbdir of the Xvfb on DISPLAY; SECONDS: the least time the following hand plays)"""
import os
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "bench"))
sys.path.insert(0, os.path.join(HERE, "..", "..", "scripts"))
from window_bench import PelloidHand, click, xdotool  # noqa: E402
from xvfb import FrameBuffer  # noqa: E402

LIMIT_S = 180  # for each step: far beyond what any machine needs


class AvoidingHand(PelloidHand):
    """The same eyes, the other way: the paddle goes to the side away from the falling ball, so
    that a ball is lost; a click now and then launches a held one."""

    def move_for(self, ball, paddle):
        # Small steps, as a hand moves: a long jump could take the pointer off the window, and
        # the focus with it.
        away = 60 if ball > 320 else 580
        return max(-40, min(40, round((away - paddle) * self.scale)))


class Eyes:
    """What the hand sees of the game's picture: the largest whole scale of it, centred in the
    frame buffer (as the window shows it at a whole factor), read at game pixels."""

    def __init__(self, xvfb):
        self.xvfb = xvfb
        width = xvfb.bytes_per_line // 4
        self.scale = min(width // 640, xvfb.height // 480)
        self.left = (width - 640 * self.scale) // 2
        self.top = (xvfb.height - 480 * self.scale) // 2

    def colour(self, pixels, x, y):
        at = ((self.top + y * self.scale) * self.xvfb.bytes_per_line +
              (self.left + x * self.scale) * 4)
        return pixels[at + 2], pixels[at + 1], pixels[at]

    def lit(self, pixels, left, top, right, bottom):
        """How many game pixels of the rectangle are not dark."""
        return sum(1 for y in range(top, bottom) for x in range(left, right)
                   if max(self.colour(pixels, x, y)) >= 100)

    def area(self, pixels, left, top, right, bottom):
        return [self.colour(pixels, x, y) for y in range(top, bottom) for x in range(left, right)]

    def play_field(self, pixels):
        """The game screen: its two metal walls stand bright down both sides."""
        rows = range(40, 470)
        bright = sum(1 for y in rows for x in (5, 625) if min(self.colour(pixels, x, y)) >= 90)
        return bright >= 0.9 * 2 * len(rows)

    # The score's digits (from x 30 on baseline 31) and the spare lives' icons (from x 598
    # leftward, rows 2 to 16), above the play field where no ball or spark goes.
    def score_panel(self, pixels):
        return self.area(pixels, 20, 0, 200, 33)

    def lives_shown(self, pixels):
        return self.lit(pixels, 400, 0, 620, 18)


def wait_for(what, seen, game, limit_s=LIMIT_S, every=None):
    """Looks until `seen()` holds, calling `every()` between looks; fails after the limit or
    when the game has ended."""
    end = time.monotonic() + limit_s
    while not seen():
        if game.poll() is not None:
            raise RuntimeError("the game ended while the hand waited for %s" % what)
        if time.monotonic() > end:
            raise RuntimeError("%s not seen within %d s" % (what, limit_s))
        if every is not None:
            every()
        time.sleep(0.2)
    print("the hand saw %s" % what, flush=True)


def main():
    pelloid, demo, display, fbdir = sys.argv[1:5]
    seconds = float(sys.argv[5])
    xvfb = FrameBuffer(fbdir)
    eyes = Eyes(xvfb)
    env = dict(os.environ, DISPLAY=display)
    game = subprocess.Popen([pelloid, "--record", demo], env=env)
    try:
        wait_for("the first picture", lambda: any(xvfb.pixels()[::4099]), game)
        xdotool(env, "key", "space")  # the intro gives way to the menu
        # A click on the menu starts a game; one made while a screen still fades in may be
        # too early, so the hand clicks again until the play field shows.
        last_click = [0.0]

        def click_now_and_then():
            if time.monotonic() - last_click[0] > 2:
                click(env)
                last_click[0] = time.monotonic()

        wait_for("the play field", lambda: eyes.play_field(xvfb.pixels()), game,
                 every=click_now_and_then)
        # The panel as the game begins, once its fade has ended (two looks alike).
        before = [None]

        def panel_settled():
            now = eyes.score_panel(xvfb.pixels())
            settled = now == before[0]
            before[0] = now
            return settled

        wait_for("the score panel settled", panel_settled, game)
        start_panel, start_lives = before[0], eyes.lives_shown(xvfb.pixels())

        hand = PelloidHand(xvfb, display, LIMIT_S + seconds)
        hand.start()
        time.sleep(seconds)  # the least play: capsules may fall meanwhile
        wait_for("a brick broken (the score changed)",
                 lambda: eyes.score_panel(xvfb.pixels()) != start_panel, game)
        hand.stop()

        avoiding = AvoidingHand(xvfb, display, LIMIT_S)
        avoiding.start()
        wait_for("a ball lost (a life icon gone)",
                 lambda: eyes.lives_shown(xvfb.pixels()) < start_lives, game)
        avoiding.stop()

        xdotool(env, "key", "Escape")  # to the menu
        # ESC on the menu ends the program; a busy machine may take a while to show the menu.
        end = time.monotonic() + LIMIT_S
        while game.poll() is None and time.monotonic() < end:
            time.sleep(1)
            if game.poll() is None:
                xdotool(env, "key", "Escape")
        return game.wait(30)
    finally:
        if game.poll() is None:
            game.kill()
            game.wait()
        xvfb.close()


if __name__ == "__main__":
    sys.exit(main())
