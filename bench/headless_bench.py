#!/usr/bin/env python3
"""Game frames per second of processor time: pelloid-headless playing on autopilot through all
50 boards of the shipped board set.

The autopilot cannot clear every board (some hold bricks only a lucky bounce reaches), so each
board is played on its own: a copy of the data set whose board file starts at board k (the
others follow in order), the game entered from the menu and played for --frames frames on
autopilot. The processor time of every run (user + system, from the kernel's accounting of
the finished child) is summed; the start-up of a run (intro, menu, loading the game screen)
is measured by runs of a single game frame and taken off.

Usage: headless_bench.py RUNNER DATA [--frames 10000] [--boards 50]
"""
import argparse
import json
import os
import resource
import shutil
import statistics
import subprocess
import sys
import tempfile

BOARD_BYTES = 400
BOARD_COUNT = 50


def script(frames, dump):
    return "\n".join([
        "run 5", "key SPACE", "until menu 500", "mouse 320 300", "click left",
        "until game 500", "autopilot on", "run %d" % frames, "dump " + dump, ""])


def child_cpu():
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    return usage.ru_utime + usage.ru_stime


def play(runner, data, frames, dump):
    """Processor seconds of one run and its final dump."""
    before = child_cpu()
    result = subprocess.run([runner, "--data", data, "--script", "-"],
                            input=script(frames, dump), text=True, capture_output=True)
    spent = child_cpu() - before
    if result.returncode != 0:
        raise RuntimeError("runner failed (%d): %s" % (result.returncode, result.stderr))
    with open(dump) as f:
        return spent, json.load(f)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("runner")
    parser.add_argument("data")
    parser.add_argument("--frames", type=int, default=10000)
    parser.add_argument("--boards", type=int, default=BOARD_COUNT)
    args = parser.parse_args()

    with open(os.path.join(args.data, "default.bds"), "rb") as f:
        boards = f.read()
    work = tempfile.mkdtemp(prefix="pelloid-bench-headless-")
    try:
        data = os.path.join(work, "data")
        shutil.copytree(args.data, data)
        dump = os.path.join(work, "dump.json")
        board_file = os.path.join(data, "default.bds")

        def start_at(board):
            cut = board * BOARD_BYTES
            with open(board_file, "wb") as f:
                f.write(boards[cut:] + boards[:cut])

        # Start-up of a run: everything up to and including one game frame.
        startup = []
        for board in range(0, args.boards, max(1, args.boards // 5)):
            start_at(board)
            startup.append(play(args.runner, data, 1, dump)[0])
        startup_cpu = statistics.median(startup)

        total_cpu = 0.0
        total_frames = 0
        rates = []
        for board in range(args.boards):
            start_at(board)
            spent, state = play(args.runner, data, args.frames, dump)
            game_cpu = max(spent - startup_cpu, 1e-6)
            total_cpu += game_cpu
            total_frames += args.frames
            rates.append(args.frames / game_cpu)
            print("board %2d: %6.0f frames/s of CPU, reached board %2d, score %6d, %d lives" %
                  (board + 1, args.frames / game_cpu, (state["boardIndex"] + board) % 50 + 1,
                   state["score"], state["lives"]), flush=True)
        print("start-up of a run (intro, menu, game screen, one frame): %.1f ms of CPU" %
              (startup_cpu * 1000))
        print("%d game frames in %.2f s of CPU: %.0f frames per CPU second "
              "(slowest board %.0f, fastest %.0f); %.1f us per frame" %
              (total_frames, total_cpu, total_frames / total_cpu, min(rates), max(rates),
               1e6 * total_cpu / total_frames))
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
