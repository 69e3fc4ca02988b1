#!/usr/bin/env python3
"""Plays one game by hand in the real window under Xvfb while `pelloid --record` records it:
the intro, the menu, a game whose paddle follows the ball with a click now and then (bricks
break, capsules fall), then the paddle waits in a corner until a ball is lost, ESC to the menu
and ESC to leave. The hand is the window bench's (it reads Xvfb's frame buffer); keys and the
other clicks are xdotool's.

Usage: demo_hand.py PELLOID DEMO DISPLAY FBDIR SECONDS   (run from the data directory;
FBDIR is the -fbdir of the Xvfb on DISPLAY)"""
import mmap
import os
import struct
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../bench"))
from window_bench import PelloidHand, xdotool  # noqa: E402


class FrameBuffer:
    """The running Xvfb's screen, a memory-mapped XWD file, as the bench's hand reads it."""

    def __init__(self, fbdir):
        self.file = open(os.path.join(fbdir, "Xvfb_screen0"), "rb")
        self.map = mmap.mmap(self.file.fileno(), 0, access=mmap.ACCESS_READ)
        header = struct.unpack(">25I", self.map[:100])
        self.bytes_per_line = header[12]
        self.height = header[5]
        self.offset = header[0] + 12 * header[19]
        self.size = self.bytes_per_line * self.height

    def pixels(self):
        return self.map[self.offset:self.offset + self.size]

    def close(self):
        self.map.close()
        self.file.close()


def click(env):
    xdotool(env, "mousedown", "1", "sleep", "0.08", "mouseup", "1")


def main():
    pelloid, demo, display, fbdir = sys.argv[1:5]
    seconds = float(sys.argv[5])
    xvfb = FrameBuffer(fbdir)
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
