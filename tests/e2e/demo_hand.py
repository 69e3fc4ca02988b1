#!/usr/bin/env python3
"""Plays one game by hand in the real window under Xvfb while `pelloid --record` records it:
the intro, the menu, a game whose paddle follows the ball with a click now and then (bricks
break, capsules fall), then the paddle waits in a corner until a ball is lost, ESC to the menu
and ESC to leave. The hand is the window bench's (it reads Xvfb's frame buffer); keys and the
other clicks are xdotool's.

Usage: demo_hand.py PELLOID DEMO DISPLAY SECONDS   (run from the data directory)"""
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../bench"))
from window_bench import PelloidHand, Xvfb, xdotool  # noqa: E402


def click(env):
    xdotool(env, "mousedown", "1", "sleep", "0.08", "mouseup", "1")


def main():
    pelloid, demo, display, seconds = sys.argv[1], sys.argv[2], sys.argv[3], float(sys.argv[4])
    xvfb = Xvfb(display, "1280x1024")
    env = dict(os.environ, DISPLAY=display)
    game = subprocess.Popen([pelloid, "--record", demo], env=env)
    try:
        time.sleep(2)
        xdotool(env, "key", "space")  # the intro gives way to the menu
        time.sleep(1.5)
        click(env)  # a game
        time.sleep(1.5)
        hand = PelloidHand(xvfb, display, seconds)
        hand.start()
        hand.wait()
        xdotool(env, "mousemove_relative", "--", "-1200", "0")  # the paddle waits in a corner
        click(env)  # a held ball leaves
        time.sleep(5)
        xdotool(env, "key", "Escape")  # to the menu
        time.sleep(1)
        xdotool(env, "key", "Escape")  # the program ends
        return game.wait(10)
    finally:
        if game.poll() is None:
            game.kill()
            game.wait()
        xvfb.close()


if __name__ == "__main__":
    sys.exit(main())
