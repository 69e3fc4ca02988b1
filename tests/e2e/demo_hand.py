#!/usr/bin/env python3
"""Plays one game by hand in the real window under Xvfb while `pelloid --record` records it:
the intro, the menu, a game whose paddle follows the ball with a click now and then (bricks
break, capsules fall), then the paddle keeps away from the ball until one is lost, ESC to the
menu and ESC to leave. The hand is the window bench's (it reads Xvfb's frame buffer); keys and the
other clicks are xdotool's.

Usage: demo_hand.py PELLOID DEMO DISPLAY FBDIR SECONDS   (run from the data directory;
FBDIR is the -fbdir of the Xvfb on DISPLAY)"""
import os
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "bench"))
sys.path.insert(0, os.path.join(HERE, "..", "..", "scripts"))
from window_bench import PelloidHand, click, xdotool  # noqa: E402
from xvfb import FrameBuffer  # noqa: E402


class AvoidingHand(PelloidHand):
    """The same eyes, the other way: the paddle goes to the side away from the falling ball, so
    that a ball is lost; a click now and then launches a held one."""

    def move_for(self, ball, paddle):
        # Small steps, as a hand moves: a long jump could take the pointer off the window, and
        # the focus with it.
        away = 60 if ball > 320 else 580
        return max(-40, min(40, round((away - paddle) * self.scale)))


def main():
    pelloid, demo, display, fbdir = sys.argv[1:5]
    seconds = float(sys.argv[5])
    xvfb = FrameBuffer(fbdir)
    env = dict(os.environ, DISPLAY=display)
    game = subprocess.Popen([pelloid, "--record", demo], env=env)
    try:
        # A busy machine starts slowly: the hand waits for the first picture.
        end = time.monotonic() + 90
        while time.monotonic() < end and game.poll() is None and not any(xvfb.pixels()[::4099]):
            time.sleep(0.2)
        time.sleep(1)
        xdotool(env, "key", "space")  # the intro gives way to the menu
        time.sleep(1.5)
        click(env)  # a game
        time.sleep(1.5)
        hand = PelloidHand(xvfb, display, seconds)
        hand.start()
        hand.wait()
        avoiding = AvoidingHand(xvfb, display, 6)  # a ball is lost
        avoiding.start()
        avoiding.wait()
        xdotool(env, "key", "Escape")  # to the menu
        # ESC on the menu ends the program; a busy machine may take a while to show the menu.
        for _ in range(90):
            time.sleep(1)
            if game.poll() is not None:
                break
            xdotool(env, "key", "Escape")
        return game.wait(30)
    finally:
        if game.poll() is None:
            game.kill()
            game.wait()
        xvfb.close()


if __name__ == "__main__":
    sys.exit(main())
