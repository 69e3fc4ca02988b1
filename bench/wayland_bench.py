#!/usr/bin/env python3
"""Pelloid on native Wayland without a GPU beside X11, in one run.

Weston runs nested in a private Xvfb (its x11 backend, pixman renderer, a 1024x768 output), as
scripts/check-wayland.sh runs it; X11 is a second private Xvfb of the same 1024x768 size with
no window manager, so the picture is scaled alike on both (x1.6). Each repetition starts the
game afresh, full screen, with SDL's dummy audio driver, in three set-ups:
  x11             the window surface (shared memory image), changed rectangles only
  wayland         what the game picks there without a GPU: the picture scaled into an image of
                  its own, changed rectangles sent to a window-sized texture, copied unscaled
  wayland-surface PELLOID_PRESENTATION=cpu: SDL's window surface on Wayland, for comparison
  wayland-gpu     PELLOID_PRESENTATION=gpu: the GPU path (640x480 texture, changed tiles,
                  scaled by the renderer, vsync) on the software rasteriser, for comparison
and measures the processor time of every thread of the game (/proc/PID/task/*/schedstat) over
a fixed window in the menu, in play (a hand clicking every 1.5 s and sweeping the mouse) and on
a still screen (the board editor, nothing moving), and the resident memory (VmRSS) in play.
Usage: bench/wayland_bench.py --pelloid build/release/pelloid [--seconds 10] [--repeat 2]
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time

from window_bench import memory_kb, process_cpu_ns  # the same figures as the X11 bench
from xvfb import start_xvfb, stop  # private X servers (window_bench puts scripts/ on the path)


def xdotool(display, *args):
    subprocess.run(["xdotool", *args], env=dict(os.environ, DISPLAY=display),
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)


def hand(display, seconds, stop):
    """Clicks every 1.5 s (launching balls, a new ball after a lost one) and sweeps the mouse."""
    end = time.monotonic() + seconds
    step = 0
    while time.monotonic() < end and not stop.is_set():
        xdotool(display, "mousemove_relative", "--", "-60" if step % 2 else "60", "0")
        if step % 6 == 0:
            xdotool(display, "click", "1")
        step += 1
        time.sleep(0.25)


def measure(pid, seconds, display=None):
    stop = threading.Event()
    player = None
    if display is not None:
        player = threading.Thread(target=hand, args=(display, seconds, stop))
        player.start()
    c0, t0 = process_cpu_ns(pid), time.monotonic_ns()
    time.sleep(seconds)
    c1, t1 = process_cpu_ns(pid), time.monotonic_ns()
    stop.set()
    if player is not None:
        player.join()
    return 100.0 * (c1 - c0) / (t1 - t0)


def shot(args, display, name):
    if args.shots:
        subprocess.run(["import", "-window", "root", os.path.join(args.shots, name + ".png")],
                       env=dict(os.environ, DISPLAY=display), check=False)


def run_game(args, work, setup, env, input_display):
    data = os.path.join(work, "data-" + setup)
    shutil.rmtree(data, ignore_errors=True)
    shutil.copytree(args.data, data)
    if os.path.exists(os.path.join(data, "score.dat")):
        os.remove(os.path.join(data, "score.dat"))
    game = subprocess.Popen([args.pelloid], cwd=data, env=env, stdout=subprocess.DEVNULL,
                            stderr=open(os.path.join(work, setup + ".log"), "w"))
    figures = {}
    try:
        # Generous waits: on the software rasteriser the start and the fades take seconds, and a
        # key that comes before the window has the focus is lost.
        time.sleep(8)
        xdotool(input_display, "mousemove", "512", "384", "key", "space")  # to the menu
        time.sleep(5)
        shot(args, input_display, setup + "-menu")
        figures["menu"] = measure(game.pid, args.seconds)
        if args.menu_only:
            figures.update(play=0.0, still=0.0, rss=memory_kb(game.pid)[0] / 1024.0)
            return figures
        xdotool(input_display, "click", "1")  # into a game (the menu fades out first)
        time.sleep(8)
        shot(args, input_display, setup + "-play")
        figures["play"] = measure(game.pid, args.seconds, input_display)
        figures["rss"] = memory_kb(game.pid)[0] / 1024.0
        xdotool(input_display, "key", "Escape")
        time.sleep(6)
        xdotool(input_display, "keydown", "ctrl", "key", "F1", "keyup", "ctrl")  # board editor
        time.sleep(6)
        shot(args, input_display, setup + "-still")
        figures["still"] = measure(game.pid, args.seconds)
        if game.poll() is not None:
            with open(os.path.join(work, setup + ".log")) as log:
                raise RuntimeError("%s: the game ended (%d): %s" % (setup, game.returncode,
                                                                  log.read()[-400:]))
    finally:
        game.terminate()
        try:
            game.wait(10)
        except subprocess.TimeoutExpired:
            game.kill()
    return figures


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--pelloid", required=True)
    parser.add_argument("--data")
    parser.add_argument("--seconds", type=float, default=10)
    parser.add_argument("--repeat", type=int, default=2)
    parser.add_argument("--setups", default="x11,wayland,wayland-surface,wayland-gpu")
    parser.add_argument("--menu-only", action="store_true",
                        help="measure the menu only (its frames are the same in every run)")
    parser.add_argument("--shots", help="keep a screenshot of each still screen in this directory")
    args = parser.parse_args()
    args.pelloid = os.path.realpath(args.pelloid)
    args.data = os.path.realpath(args.data or os.path.join(os.path.dirname(args.pelloid), "data"))
    for tool in ("Xvfb", "weston", "xdotool"):
        if shutil.which(tool) is None:
            print("skipped: %s is not installed" % tool)
            return 77
    work = tempfile.mkdtemp(prefix="pelloid-wayland-bench-")
    procs = []
    try:
        host_display, host = start_xvfb((1280, 1024))
        procs.append(host)
        x11_display, x11 = start_xvfb((1024, 768))
        procs.append(x11)
        run = os.path.join(work, "run")
        os.makedirs(run, mode=0o700)
        socket = "pelloid-bench-%d" % os.getpid()
        weston = subprocess.Popen(
            ["weston", "--backend=x11-backend.so", "--use-pixman", "--socket=" + socket,
             "--width=1024", "--height=768", "--idle-time=0"],
            env=dict(os.environ, DISPLAY=host_display, XDG_RUNTIME_DIR=run),
            stdout=subprocess.DEVNULL, stderr=open(os.path.join(work, "weston.log"), "w"))
        procs.append(weston)
        for _ in range(100):
            if os.path.exists(os.path.join(run, socket)):
                break
            time.sleep(0.1)
        time.sleep(1)
        base = dict(os.environ, HOME=work, XDG_RUNTIME_DIR=run, SDL_AUDIODRIVER="dummy",
                    XDG_DATA_HOME=os.path.join(work, "home"))
        base.pop("PELLOID_PRESENTATION", None)
        setups = {
            "x11": (dict(base, DISPLAY=x11_display), x11_display),
            "wayland": (dict(base, WAYLAND_DISPLAY=socket, SDL_VIDEODRIVER="wayland"), host_display),
            "wayland-surface": (dict(base, WAYLAND_DISPLAY=socket, SDL_VIDEODRIVER="wayland",
                                     PELLOID_PRESENTATION="cpu"), host_display),
            "wayland-gpu": (dict(base, WAYLAND_DISPLAY=socket, SDL_VIDEODRIVER="wayland",
                                 PELLOID_PRESENTATION="gpu"), host_display),
        }
        for name in ("wayland", "wayland-surface", "wayland-gpu"):
            setups[name][0].pop("DISPLAY", None)
        results = {}
        for r in range(args.repeat):
            for setup in args.setups.split(","):
                env, input_display = setups[setup]
                load = os.getloadavg()[0]
                try:
                    f = run_game(args, work, setup, env, input_display)
                except RuntimeError as e:
                    # An X server another program started at the same moment can take the
                    # display away at the first try; one more start.
                    print("again after: %s" % e, flush=True)
                    f = run_game(args, work, setup, env, input_display)
                f["load"] = load
                results.setdefault(setup, []).append(f)
                print("%-16s run %d: menu %5.2f %%  play %5.2f %%  still %5.2f %%  RSS in play %5.1f MB"
                      "  (load average %.1f)" % (setup, r + 1, f["menu"], f["play"], f["still"],
                                                 f["rss"], load), flush=True)
        return 0
    finally:
        for p in reversed(procs):
            stop(p)
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
