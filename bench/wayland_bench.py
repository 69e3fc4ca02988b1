#!/usr/bin/env python3
"""Pelloid on native Wayland without a GPU beside X11, in one run.

Weston runs nested in a private Xvfb (its x11 backend, pixman renderer, an output of --size,
1024x768 unless asked), as scripts/check-wayland.sh runs it; X11 is a second private Xvfb of the
same size with no window manager, so the picture is scaled alike on both (x1.6 at 1024x768,
1440x1080 at x2.25 on 1920x1080). Each repetition starts the game afresh, full screen, with
SDL's dummy audio driver, in these set-ups:
  x11             the window surface (shared memory image), changed rectangles only
  wayland         what the game picks there without a GPU: the picture scaled into an image of
                  its own whose changed rectangles go to the compositor in shared-memory
                  buffers of tiles of sub-surfaces, no GL at all
  wayland-surface PELLOID_PRESENTATION=cpu: SDL's window surface on Wayland (a window-sized
                  texture drawn by the software GL at every update), for comparison
  wayland-gpu     PELLOID_PRESENTATION=gpu: the GPU path (640x480 texture, changed tiles,
                  scaled by the renderer, vsync) on the software rasteriser, for comparison
and measures the processor time of every thread of the game (/proc/PID/task/*/schedstat) over
a fixed window in the menu, in play (a hand clicking every 1.5 s and sweeping the mouse) and on
a still screen (the board editor, nothing moving), the display side's beside it (the X server;
on Wayland Weston and the X server it draws into), the frames per second in the menu and in
play (PELLOID_TRACE_FRAMES: on Wayland the compositor's repaints that showed a new picture of the
game's, counted by frame callbacks; on X11 the game's frames that handed one over; the game's
own pace is a frame every 17 ms, 58.8 a second) and the resident memory (VmRSS) in play.
Usage: bench/wayland_bench.py --pelloid build/release/pelloid [--size 1920x1080] [--seconds 10]
       [--repeat 2]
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


def frame_counts(log):
    """The game's frame trace (PELLOID_TRACE_FRAMES): (monotonic us, sent, shown) per line."""
    counts = []
    with open(log) as f:
        for line in f:
            if line.startswith("pelloid: frames at "):
                words = line.split()
                counts.append((int(words[3]), int(words[5]), int(words[7])))
    return counts


def frame_rate(log, t0_ns, t1_ns):
    """Frames per second over the window from the trace lines inside it: those the compositor
    showed where it counts them (Wayland), otherwise those the game handed over; and those the
    game handed over."""
    inside = [c for c in frame_counts(log) if t0_ns // 1000 <= c[0] <= t1_ns // 1000]
    if len(inside) < 2:
        return 0.0, 0.0
    (a, sent_a, shown_a), (b, sent_b, shown_b) = inside[0], inside[-1]
    sent = (sent_b - sent_a) * 1e6 / (b - a)
    return ((shown_b - shown_a) * 1e6 / (b - a) if shown_a >= 0 else sent), sent


def measure(pid, seconds, display=None, servers=(), log=None):
    """The game's processor time over the window, the display side's (servers) and, with a
    log, the frames per second."""
    stop = threading.Event()
    player = None
    if display is not None:
        player = threading.Thread(target=hand, args=(display, seconds, stop))
        player.start()
    s0 = sum(process_cpu_ns(p) for p in servers)
    c0, t0 = process_cpu_ns(pid), time.monotonic_ns()
    time.sleep(seconds)
    c1, t1 = process_cpu_ns(pid), time.monotonic_ns()
    s1 = sum(process_cpu_ns(p) for p in servers)
    stop.set()
    if player is not None:
        player.join()
    return (100.0 * (c1 - c0) / (t1 - t0), 100.0 * (s1 - s0) / (t1 - t0),
            frame_rate(log, t0, t1) if log else (0.0, 0.0))


def shot(args, display, name):
    if args.shots:
        os.makedirs(args.shots, exist_ok=True)
        subprocess.run(["import", "-window", "root", os.path.join(args.shots, name + ".png")],
                       env=dict(os.environ, DISPLAY=display), check=False)


def run_game(args, work, setup, env, input_display, servers):
    data = os.path.join(work, "data-" + setup)
    shutil.rmtree(data, ignore_errors=True)
    shutil.copytree(args.data, data)
    if os.path.exists(os.path.join(data, "score.dat")):
        os.remove(os.path.join(data, "score.dat"))
    log = os.path.join(work, setup + ".log")
    game = subprocess.Popen([args.pelloid], cwd=data, env=env, stdout=subprocess.DEVNULL,
                            stderr=open(log, "w"))
    figures = {}
    try:
        # Generous waits: on the software rasteriser the start and the fades take seconds, and a
        # key that comes before the window has the focus is lost.
        time.sleep(8)
        xdotool(input_display, "mousemove", str(args.width // 2), str(args.height // 2), "key",
                "space")  # to the menu
        time.sleep(5)
        shot(args, input_display, setup + "-menu")
        figures["menu"], figures["menu server"], figures["menu fps"] = measure(
            game.pid, args.seconds, servers=servers, log=log)
        if args.menu_only:
            figures.update(play=0.0, still=0.0, fps=(0.0, 0.0),
                           rss=memory_kb(game.pid)[0] / 1024.0)
            figures.update({"play server": 0.0, "still server": 0.0})
            return figures
        xdotool(input_display, "click", "1")  # into a game (the menu fades out first)
        time.sleep(8)
        shot(args, input_display, setup + "-play")
        figures["play"], figures["play server"], figures["fps"] = measure(
            game.pid, args.seconds, input_display, servers, log)
        figures["rss"] = memory_kb(game.pid)[0] / 1024.0
        xdotool(input_display, "key", "Escape")
        time.sleep(6)
        xdotool(input_display, "keydown", "ctrl", "key", "F1", "keyup", "ctrl")  # board editor
        time.sleep(6)
        shot(args, input_display, setup + "-still")
        figures["still"], figures["still server"], _ = measure(game.pid, args.seconds,
                                                               servers=servers)
        if game.poll() is not None:
            with open(log) as f:
                raise RuntimeError("%s: the game ended (%d): %s" % (setup, game.returncode,
                                                                  f.read()[-400:]))
    finally:
        game.terminate()
        try:
            game.wait(10)
        except subprocess.TimeoutExpired:
            game.kill()
    return figures


def summarise(size, results):
    """Each Wayland set-up's play against X11's, in means over the repetitions, and its slowest
    frame rate."""
    if "x11" not in results:
        return
    x11_play = sum(f["play"] for f in results["x11"]) / len(results["x11"])
    for setup, runs in results.items():
        play = sum(f["play"] for f in runs) / len(runs)
        print("%s %-16s play %5.2f %% (%.1f times x11's %.2f %%), slowest %4.1f frames/s" %
              (size, setup, play, play / x11_play if x11_play else 0.0, x11_play,
               min(f["fps"][0] for f in runs)), flush=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--pelloid", required=True)
    parser.add_argument("--data")
    parser.add_argument("--size", default="1024x768", help="the screen, WxH, on both")
    parser.add_argument("--seconds", type=float, default=10)
    parser.add_argument("--repeat", type=int, default=2)
    parser.add_argument("--setups", default="x11,wayland,wayland-surface,wayland-gpu")
    parser.add_argument("--menu-only", action="store_true",
                        help="measure the menu only (its frames are the same in every run)")
    parser.add_argument("--shots", help="keep a screenshot of each still screen in this directory")
    args = parser.parse_args()
    args.pelloid = os.path.realpath(args.pelloid)
    args.data = os.path.realpath(args.data or os.path.join(os.path.dirname(args.pelloid), "data"))
    args.width, args.height = (int(n) for n in args.size.split("x"))
    for tool in ("Xvfb", "weston", "xdotool"):
        if shutil.which(tool) is None:
            print("skipped: %s is not installed" % tool)
            return 77
    work = tempfile.mkdtemp(prefix="pelloid-wayland-bench-")
    procs = []
    try:
        # Weston's window at the top left of a larger screen.
        host_display, host = start_xvfb((args.width + 256, args.height + 256))
        procs.append(host)
        x11_display, x11 = start_xvfb((args.width, args.height))
        procs.append(x11)
        run = os.path.join(work, "run")
        os.makedirs(run, mode=0o700)
        socket = "pelloid-bench-%d" % os.getpid()
        # Weston's x11 backend reports each repaint done 10 ms after it and plans the next one
        # its repaint window (7 ms) before the refresh after that, so a nested Weston shows at
        # most one frame every 19.6 ms (51 a second; weston-presentation-shm says so) whatever
        # the client does. A 15 ms window lets it follow a client at 60 frames a second.
        config = os.path.join(work, "weston.ini")
        with open(config, "w") as f:
            f.write("[core]\nrepaint-window=15\n")
        weston = subprocess.Popen(
            ["weston", "--config=" + config, "--backend=x11-backend.so", "--use-pixman",
             "--socket=" + socket,
             "--width=%d" % args.width, "--height=%d" % args.height, "--idle-time=0"],
            env=dict(os.environ, DISPLAY=host_display, XDG_RUNTIME_DIR=run),
            stdout=subprocess.DEVNULL, stderr=open(os.path.join(work, "weston.log"), "w"))
        procs.append(weston)
        for _ in range(100):
            if os.path.exists(os.path.join(run, socket)):
                break
            time.sleep(0.1)
        time.sleep(1)
        base = dict(os.environ, HOME=work, XDG_RUNTIME_DIR=run, SDL_AUDIODRIVER="dummy",
                    XDG_DATA_HOME=os.path.join(work, "home"), PELLOID_TRACE_FRAMES="1")
        base.pop("PELLOID_PRESENTATION", None)
        # The display side of each: the X server; Weston and the X server it draws into.
        x11_side, wayland_side = (x11.pid,), (weston.pid, host.pid)
        setups = {
            "x11": (dict(base, DISPLAY=x11_display), x11_display, x11_side),
            "wayland": (dict(base, WAYLAND_DISPLAY=socket, SDL_VIDEODRIVER="wayland"), host_display,
                        wayland_side),
            "wayland-surface": (dict(base, WAYLAND_DISPLAY=socket, SDL_VIDEODRIVER="wayland",
                                     PELLOID_PRESENTATION="cpu"), host_display, wayland_side),
            "wayland-gpu": (dict(base, WAYLAND_DISPLAY=socket, SDL_VIDEODRIVER="wayland",
                                 PELLOID_PRESENTATION="gpu"), host_display, wayland_side),
        }
        for name in ("wayland", "wayland-surface", "wayland-gpu"):
            setups[name][0].pop("DISPLAY", None)
        results = {}
        for r in range(args.repeat):
            for setup in args.setups.split(","):
                env, input_display, servers = setups[setup]
                load = os.getloadavg()[0]
                try:
                    f = run_game(args, work, setup, env, input_display, servers)
                except RuntimeError as e:
                    # An X server another program started at the same moment can take the
                    # display away at the first try; one more start.
                    print("again after: %s" % e, flush=True)
                    f = run_game(args, work, setup, env, input_display, servers)
                f["load"] = load
                results.setdefault(setup, []).append(f)
                print("%s %-16s run %d: menu %5.2f %% at %4.1f frames/s shown (%4.1f sent)  "
                      "play %5.2f %% at %4.1f frames/s shown (%4.1f sent)  still %5.2f %%  RSS in "
                      "play %5.1f MB; display side: menu %5.2f %%  play %5.2f %%  still %5.2f %%  "
                      "(load average %.1f)" %
                      (args.size, setup, r + 1, f["menu"], f["menu fps"][0], f["menu fps"][1],
                       f["play"], f["fps"][0], f["fps"][1], f["still"], f["rss"],
                       f["menu server"], f["play server"], f["still server"], load), flush=True)
        summarise(args.size, results)
        return 0
    finally:
        for p in reversed(procs):
            stop(p)
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
