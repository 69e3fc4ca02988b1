#!/usr/bin/env python3
"""Plays one game by hand in the real window under Xvfb while `pelloid --record` records it:
the intro, the menu, a game whose paddle follows the ball with a click now and then (bricks
break, capsules fall), then the paddle keeps away from the ball until one is lost, ESC to the
menu and ESC to leave. The hand is the window bench's (it reads Xvfb's frame buffer); keys and the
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
from window_bench import PelloidHand, XTest, xdotool  # noqa: E402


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


class AvoidingHand(PelloidHand):
    """The same eyes, the other way: the paddle goes to the side away from the falling ball, so
    that a ball is lost; a click now and then launches a held one."""

    def run(self):
        hand = XTest(self.display)
        try:
            end = time.monotonic() + self.seconds
            next_click = time.monotonic()
            while time.monotonic() < end:
                pixels = self.xvfb.pixels()
                ball = self.find_ball(pixels)
                paddle = self.find_paddle(pixels)
                if ball is not None and paddle is not None:
                    # Small steps, as a hand moves: a long jump could take the pointer off
                    # the window, and the focus with it.
                    away = 60 if ball > 320 else 580
                    hand.move_by(max(-40, min(40, round((away - paddle) * self.scale))))
                if time.monotonic() >= next_click:
                    hand.button(True)
                    time.sleep(0.05)
                    hand.button(False)
                    next_click = time.monotonic() + 1.6
                time.sleep(0.02)
        finally:
            hand.close()


def click(env):
    xdotool(env, "mousedown", "1", "sleep", "0.08", "mouseup", "1")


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
