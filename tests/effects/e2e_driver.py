#!/usr/bin/env python3
"""Drives pelloid-headless for the end-to-end checks of capsules, guns and the lightning.

The runner is deterministic: the same start clock and the same script give the same game frame
for frame. A capsule kind is therefore obtained by playing on autopilot and watching which
capsules come out (first pass, a dump every frame), then playing the same game again up to the
capsule and moving the paddle under it (second pass) to catch it.

usage: e2e_driver.py RUNNER WORKDIR capsules|capsules-search|split|guns|lightning
WORKDIR holds a copy of the data directory in WORKDIR/data; the board set there is replaced.
"""
import glob
import json
import os
import shutil
import struct
import subprocess
import sys

GRID_COLUMNS = 20
PADDLE_Y = 450


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def sprite_sizes(path):
    """Width and height of every sprite of a sprite bank file, by index (1-based)."""
    data = open(path, "rb").read()
    (count,) = struct.unpack_from("<i", data, 0)
    sizes = {}
    offset = 4
    for index in range(1, count + 1):
        width, height = struct.unpack_from("<ii", data, offset)
        offset += 4 + 4 + 1 + 4 + width * height
        sizes[index] = (width, height)
    return sizes


def write_boards(path, boards):
    """Writes the 50-board set; boards is a list of 400-byte bytearrays, the last repeated."""
    out = bytearray()
    for b in range(50):
        out += boards[min(b, len(boards) - 1)]
    assert len(out) == 20000
    open(path, "wb").write(out)


def board(cells):
    """A board from {(column, row): kind}."""
    grid = bytearray(400)
    for (column, row), kind in cells.items():
        grid[column + GRID_COLUMNS * row] = kind
    return grid


class Runner:
    def __init__(self, runner, work):
        self.runner = runner
        self.work = work
        self.data = os.path.join(work, "data")
        self.sizes = sprite_sizes(os.path.join(self.data, "mball2.sbk"))

    def run(self, lines, clock, dump_dir=None):
        if dump_dir is not None:
            shutil.rmtree(dump_dir, ignore_errors=True)
            os.makedirs(dump_dir)
        script = "\n".join(lines) + "\n"
        result = subprocess.run(
            [self.runner, "--data", self.data, "--clock", str(clock), "--script", "-"],
            input=script.encode(),
            stdout=subprocess.PIPE,
            stderr=subprocess.PIPE,
        )
        if result.returncode != 0:
            fail("runner exit %d: %s" % (result.returncode, result.stderr.decode()[-400:]))

    def dumps(self, dump_dir):
        frames = {}
        for path in glob.glob(os.path.join(dump_dir, "*.json")):
            d = json.load(open(path))
            frames[d["frame"]] = d
        return frames


START = ["run 3", "key SPACE", "until menu 3000", "click left", "until game 3000"]


def per_frame_dumps(dump_dir, first, last):
    lines = []
    for frame in range(first, last + 1):
        lines += ["at %d dump %s/%d.json" % (frame + 1, dump_dir, frame)]
    return lines


# ---- Capsules


def capsule_tracks(frames, sizes):
    """Every capsule seen in a run of consecutive dumps: its kind, positions by frame, and how
    it ended ('caught', 'lost' or 'gone' when the level ended under it)."""
    tracks = []
    current = None
    order = sorted(frames)
    for i, f in enumerate(order):
        caps = frames[f]["capsules"]
        cap = caps[0] if caps else None
        continues = (
            current is not None
            and cap is not None
            and cap["kind"] == current["kind"]
            and abs(cap["y"] - current["path"][order[i - 1]]["y"]) <= 40
            and abs(cap["x"] - current["path"][order[i - 1]]["x"]) <= 40
        )
        if current is not None and not continues:
            last = current["path"][order[i - 1]]
            h = sizes[last["kind"] + 35][1]
            before, after = frames[order[i - 1]], frames[f]
            if after["score"] - before["score"] >= 100 and last["y"] + last["dy"] + 1 <= 478 - h:
                current["end"] = "caught"
            elif last["y"] + last["dy"] + 1 > 478 - h - 1:
                current["end"] = "lost"
            else:
                current["end"] = "gone"
            current["endFrame"] = f
            tracks.append(current)
            current = None
        if cap is not None and current is None:
            current = {"kind": cap["kind"], "start": f, "path": {}}
        if current is not None:
            current["path"][f] = cap
    return tracks


def capsule_board():
    cells = {}
    kinds = [1, 9, 10, 11, 12, 13, 14, 15]
    for row in range(2, 10):
        for column in range(GRID_COLUMNS):
            cells[(column, row)] = kinds[row - 2]
    for column in (2, 6, 10, 14, 18):
        cells[(column, 0)] = 8
    for column in (0, 19):
        cells[(column, 1)] = 2
    return board(cells)


def count(grid, kind):
    return sum(1 for k in grid if k == kind)


def effect_can_show(kind, before, after):
    """Whether the board and the balls around a catch can show the kind's effect: the brick
    kinds it changes are there, and no ball was lost in the same frame."""
    if kind == 2:
        return count(before["grid"], 2) > 0
    if kind in (4, 6):
        return count(before["grid"], 8) > 0
    if kind in (3, 7, 15, 18):
        return len(before["balls"]) == len(after["balls"])
    if kind == 12:
        return all(b["y"] < 400 or b["held"] for b in before["balls"])
    return True


# The paddle's widths in the data set: half, one, two, three and four times the base of 64.
BASE_WIDTH = 64
# Expand: a paddle narrower than the base gets the base, a wider one a base more, up to four.
EXPANDED = {32: 64, 64: 128, 128: 192, 192: 256, 256: 256}
# Shrink: a paddle wider than the base loses a base, the base or less becomes half the base.
SHRUNK = {256: 192, 192: 128, 128: 64, 64: 32, 32: 32}
# Fast: two speed levels more, at most 9.
FASTER = {4: 6, 5: 7, 6: 8, 7: 9, 8: 9, 9: 9}
# Split: a held ball's twin is one speed level slower, at least 4; a flying ball's as fast.
HELD_TWIN_SPEED = {4: 4, 5: 4, 6: 5, 7: 6, 8: 7, 9: 8}


def check_effect(kind, before, after, sizes, later):
    """Whether the dumps around the catch show the capsule's effect; a message when not."""
    if sizes[68][0] != BASE_WIDTH:
        return "the data set's paddle is %d wide, not %d" % (sizes[68][0], BASE_WIDTH)
    bw, aw = before["paddle"]["width"], after["paddle"]["width"]
    balls_b, balls_a = before["balls"], after["balls"]
    flags = after["flags"]
    if after["score"] - before["score"] < 100:
        return "no 100 points"
    if kind == 0:
        return None if after["lives"] == before["lives"] + 1 and flags["gunsOn"] == 0 else "lives"
    if kind == 1:
        return None if after["boardIndex"] == before["boardIndex"] + 1 else "board"
    if kind == 2:
        ok = count(after["grid"], 2) == 0 and count(after["grid"], 20) >= count(before["grid"], 2)
        return None if ok and count(before["grid"], 2) > 0 else "weaken"
    if kind == 3:
        ok = all(b["speed"] == 4 for b in balls_a) and all(
            b["sprite"] in (1, 61) for b in balls_a
        )
        return None if ok else "slow"
    if kind == 4:
        return None if count(after["grid"], 8) > count(before["grid"], 8) > 0 else "spread"
    if kind == 5:
        return None if flags["throughOn"] == 1 else "through"
    if kind == 6:
        ok = count(before["grid"], 8) > 0 and count(later["grid"], 8) == 0
        return None if ok else "detonate"
    if kind == 7:
        return None if all(b["sprite"] == 61 for b in balls_a) else "fireball"
    if kind == 8:
        return None if flags["gunsOn"] == 1 else "guns"
    if kind == 9:
        return None if flags["catchOn"] == 1 else "catch"
    if kind == 10:
        return None if aw == EXPANDED.get(bw) else "expand %d -> %d" % (bw, aw)
    if kind == 11:
        return None if aw == SHRUNK.get(bw) else "shrink %d -> %d" % (bw, aw)
    if kind == 12:
        n = len(balls_b)
        if len(balls_a) != 2 * n:
            return "split %d -> %d balls" % (n, len(balls_a))
        for original, twin in zip(balls_a[:n], balls_a[n:]):
            if twin["dx"] != -original["dx"] or twin["x"] != original["x"]:
                return "split twin not mirrored"
            if twin["held"] != original["held"]:
                return "split twin held %d, its ball held %d" % (twin["held"], original["held"])
            wanted = HELD_TWIN_SPEED[original["speed"]] if original["held"] else original["speed"]
            if twin["speed"] != wanted:
                return "split twin speed %d from %d" % (twin["speed"], original["speed"])
        return None
    if kind == 13:
        return None if after["lives"] == before["lives"] - 1 else "death"
    if kind == 15:
        ok = all(a["speed"] == FASTER[b["speed"]] for a, b in zip(balls_a, balls_b))
        return None if ok and len(balls_a) == len(balls_b) else "fast"
    if kind == 16:
        return None if aw == 32 else "tiny %d -> %d" % (bw, aw)
    if kind == 17:
        return None if flags["dropBricksArmed"] == 1 else "drop"
    if kind == 18:
        return None if all(b["sprite"] == 55 for b in balls_a) else "alternative ball"
    return "kind %d" % kind


def first_pass(r, clock, frames, setup=()):
    dump_dir = os.path.join(r.work, "pass1")
    lines = START + list(setup) + ["autopilot on"] + per_frame_dumps(dump_dir, 1, frames)
    lines += ["run 1"]
    r.run(lines, clock, dump_dir)
    dumps = r.dumps(dump_dir)
    game = {f: d for f, d in dumps.items() if d["screen"] == "game"}
    # Only the frames of the first game, up to its end.
    if not game:
        return {}, []
    first = min(game)
    frames_in_game = {}
    for f in sorted(game):
        if f != first + len(frames_in_game):
            break
        frames_in_game[f] = game[f]
    return frames_in_game, capsule_tracks(frames_in_game, r.sizes)


def second_pass(r, clock, track, setup=(), start=None):
    """Plays the first pass's game again and holds the paddle under the capsule as it falls,
    from some frames before it arrives or from `start` on."""
    w, h = r.sizes[track["kind"] + 35]
    path = track["path"]
    if start is None:
        # The frame in which the capsule first reaches the paddle's band, and some before.
        arrive = min(f for f, c in path.items() if c["y"] + h >= PADDLE_Y - 10)
        start = max(track["start"] + 1, arrive - 6)
    dump_dir = os.path.join(r.work, "pass2")
    timed = [(start, "autopilot off")]
    for f in range(start, track["endFrame"] + 8):
        # The paddle stands where the capsule will be in the next frame; the catch uses the
        # paddle's place of the frame before.
        c = path.get(f + 1) or path.get(f) or path[max(path)]
        timed.append((f, "mouse %d 400" % (c["x"] + w // 2)))
    for f in range(start - 1, track["endFrame"] + 40):
        timed.append((f + 1, "dump %s/%d.json" % (dump_dir, f)))
    timed.sort(key=lambda t: t[0])
    lines = START + list(setup) + ["autopilot on"] + ["at %d %s" % t for t in timed] + ["run 1"]
    r.run(lines, clock, dump_dir)
    return r.dumps(dump_dir)


def caught_in(frames, kind, sizes):
    for t in capsule_tracks(frames, sizes):
        if t["kind"] == kind and t["end"] == "caught":
            return t
    return None


def verify_catch(frames, track, r):
    """None when the catch shows the effect, "skip" when it cannot, else what is wrong."""
    f = track["endFrame"]
    later = frames.get(f + 30) or frames[max(frames)]
    if not effect_can_show(track["kind"], frames[f - 1], frames[f]):
        return "skip"
    return check_effect(track["kind"], frames[f - 1], frames[f], r.sizes, later)


def catch_shows_effect(frames, caught, r, where):
    """True when the catch shows its effect, False when it cannot show it; a catch that shows
    the wrong effect fails the run, `where` telling which catch it was."""
    message = verify_catch(frames, caught, r)
    if message is not None and message != "skip":
        fail("%s: %s" % (where, message))
    return message is None


# Where each kind is caught, pinned: the start clock of a game on the capsule board and the
# frame in which the capsule of that kind comes out of its brick (the autopilot lets it fall,
# the second pass moves the paddle under it). A change of the game's course moves them: then
# `e2e_driver.py RUNNER WORKDIR capsules-search` searches the start clocks again and prints a
# new table.
PINNED_CATCHES = {
    0: (1084, 873), 1: (1014, 68), 2: (1004, 68), 3: (1002, 2198), 4: (1002, 1308),
    5: (1014, 1014), 6: (1000, 1461), 7: (1002, 1620), 8: (1000, 1308), 9: (1042, 2327),
    10: (1000, 2045), 11: (1004, 1308), 12: (1007, 189), 13: (1001, 1308), 15: (1004, 2044),
    16: (1001, 1462), 17: (1028, 531), 18: (1002, 2044),
}
# How long a capsule may fall, in frames, from its brick to below the paddle.
LONGEST_FALL = 200
KNOWN_SPLIT_CLOCKS = [1010]
CAPSULE_SPLIT = 12


def pinned_tracks(r, clock, starts):
    """Plays the game of `clock` on autopilot with a dump in every frame around each start
    frame; returns the capsule track that starts at each, by start frame (None if none)."""
    dump_dir = os.path.join(r.work, "pass1")
    wanted = sorted({f for s in starts for f in range(s - 1, s + LONGEST_FALL + 1)})
    lines = START + ["autopilot on"] + ["at %d dump %s/%d.json" % (f + 1, dump_dir, f)
                                        for f in wanted]
    r.run(lines + ["run 1"], clock, dump_dir)
    dumps = r.dumps(dump_dir)
    found = {}
    for s in starts:
        window = {f: dumps[f] for f in range(s - 1, s + LONGEST_FALL + 1)
                  if f in dumps and dumps[f]["screen"] == "game"}
        found[s] = next((t for t in capsule_tracks(window, r.sizes) if t["start"] == s), None)
        if found[s] is not None:
            found[s]["frames"] = window
    return found


def capsules(r):
    write_boards(os.path.join(r.data, "default.bds"), [capsule_board()])
    by_clock = {}
    for kind, (clock, start) in PINNED_CATCHES.items():
        by_clock.setdefault(clock, []).append((kind, start))
    for clock, pins in sorted(by_clock.items()):
        tracks = pinned_tracks(r, clock, [start for _kind, start in pins])
        for kind, start in pins:
            track = tracks[start]
            where = "kind %d at clock %d frame %d" % (kind, clock, start)
            if track is None or track["kind"] != kind:
                fail("%s: no such capsule comes out (has the game's course changed? "
                     "capsules-search pins new clocks)" % where)
            if track["end"] == "caught":
                caught, frames = track, track["frames"]
            else:
                frames = second_pass(r, clock, track)
                caught = caught_in(frames, kind, r.sizes)
            if caught is None:
                fail("%s: not caught with the paddle under it" % where)
            if not catch_shows_effect(frames, caught, r, where):
                fail("%s: the catch cannot show the effect (capsules-search pins new clocks)"
                     % where)
            print("kind %2d caught (clock %d, frame %d)" % (kind, clock, caught["endFrame"]))


def capsules_search(r):
    """Searches start clocks for a catch of every kind that shows its effect and prints the
    table PINNED_CATCHES takes."""
    write_boards(os.path.join(r.data, "default.bds"), [capsule_board()])
    wanted = set(range(19)) - {14}
    results = {}
    for clock in range(1000, 1300):
        if not wanted:
            break
        frames, tracks = first_pass(r, clock, 2500)
        for track in tracks:
            kind = track["kind"]
            if kind not in wanted or track["end"] == "gone":
                continue
            if track["end"] == "caught":
                found, caught = frames, track
            else:
                found = second_pass(r, clock, track)
                caught = caught_in(found, kind, r.sizes)
            where = "kind %d at clock %d" % (kind, clock)
            if caught is not None and catch_shows_effect(found, caught, r, where):
                results[kind] = (clock, track["start"])
                wanted.discard(kind)
    print("PINNED_CATCHES = {%s}" % ", ".join("%d: (%d, %d)" % ((k,) + results[k])
                                              for k in sorted(results)))
    if wanted:
        fail("kinds never caught: %s" % sorted(wanted))


def held_split(r):
    """A split capsule caught while a ball rests on the paddle: the held ball's twin is held
    too and one speed level slower. With CTRL+F2's catch the ball is held when it comes down;
    the autopilot is switched off before it launches the ball again, and the paddle, with the
    ball on it, goes under the capsule."""
    write_boards(os.path.join(r.data, "default.bds"), [capsule_board()])
    setup = ["keydown CONTROL", "key F2", "keyup CONTROL"]
    held = lambda d: any(b["held"] == 1 for b in d["balls"])
    for clock in KNOWN_SPLIT_CLOCKS + list(range(1000, 1300)):
        frames, tracks = first_pass(r, clock, 2500, setup)
        for track in tracks:
            if track["kind"] != CAPSULE_SPLIT or track["end"] == "gone":
                continue
            landings = [f for f in range(track["start"] + 1, track["endFrame"] - 2)
                        if f - 1 in frames and held(frames[f]) and not held(frames[f - 1])]
            if not landings:
                continue
            frames2 = second_pass(r, clock, track, setup, start=landings[0] + 1)
            caught = caught_in(frames2, CAPSULE_SPLIT, r.sizes)
            if caught is None or not held(frames2[caught["endFrame"] - 1]):
                continue
            where = "split with a held ball, clock %d frame %d" % (clock, caught["endFrame"])
            if not catch_shows_effect(frames2, caught, r, where):
                continue
            balls = frames2[caught["endFrame"]]["balls"]
            print("clock %d frame %d: balls after the split %s" % (
                clock, caught["endFrame"],
                [(b["held"], b["speed"], b["dx"]) for b in balls]))
            return
    fail("no split capsule caught with a ball held")


# ---- Guns


def guns(r):
    """Bullets fired with CTRL+F3's guns: a pair per click, 8 pixels a frame upward; the left one
    destroys a one-hit brick for 4 points, the right one stops at an indestructible brick."""
    # The paddle (64 wide) stands at x 320; the guns sit 27 left and 27 right of it (0.425 and
    # 0.43 of its width, cut to whole pixels), a 4-pixel bullet centred on each: bullets at
    # x 291 and 345, over columns 9 and 10 of the grid (30 wide from x 20).
    if r.sizes[68][0] != BASE_WIDTH or r.sizes[32][0] != 4:
        fail("the data set's paddle or bullet changed size: %s %s" % (r.sizes[68], r.sizes[32]))
    x = 320
    left_column, right_column = 9, 10
    cells = {(left_column, 10): 1, (right_column, 10): 2, (0, 0): 1, (19, 0): 1}
    write_boards(os.path.join(r.data, "default.bds"), [board(cells)])
    dump_dir = os.path.join(r.work, "guns")
    lines = START + ["keydown CONTROL", "key F3", "keyup CONTROL", "mouse %d 400" % x, "run 2",
                     "dump %s/before.json" % dump_dir, "click left", "dump %s/fired.json" % dump_dir]
    lines += ["run 1\ndump %s/%d.json" % (dump_dir, i) for i in range(45)]
    r.run(lines, 1000, dump_dir)
    before = json.load(open(os.path.join(dump_dir, "before.json")))
    frames = [json.load(open(os.path.join(dump_dir, "%d.json" % i))) for i in range(45)]
    if before["flags"]["gunsOn"] != 1:
        fail("CTRL+F3 gave no guns")
    fired = json.load(open(os.path.join(dump_dir, "fired.json")))["bullets"]
    if len(fired) != 2:
        fail("a click fired %d bullets" % len(fired))
    expected = [291, 345]
    if [b["x"] for b in fired] != expected:
        fail("bullets start at x %s, not %s" % ([b["x"] for b in fired], expected))
    for b in fired:
        # Half the 10-pixel bullet above the paddle's line at 450.
        if b["y"] != 445:
            fail("bullet starts at y %d" % b["y"])
    for a, b in zip(frames, frames[1:]):
        if len(a["bullets"]) != len(b["bullets"]):
            continue
        for p, q in zip(a["bullets"], b["bullets"]):
            if q["y"] != p["y"] - 8 or q["x"] != p["x"]:
                fail("bullet moved from %s to %s" % (p, q))
    cell = lambda d, c: d["grid"][c + 20 * 10]
    hit = next(i for i, d in enumerate(frames) if cell(d, left_column) == 0)
    if frames[hit]["score"] - frames[hit - 1]["score"] != 4:
        fail("the brick gave %d points" % (frames[hit]["score"] - frames[hit - 1]["score"]))
    last = frames[-1]
    if cell(last, right_column) != 2:
        fail("the indestructible brick is gone")
    if last["bullets"]:
        fail("bullets still flying: %s" % last["bullets"])
    # Neither bullet flew past row 10: both were gone by the frame after the strike.
    if frames[hit + 1]["bullets"]:
        fail("a bullet flew on past the bricks: %s" % frames[hit + 1]["bullets"])
    if last["score"] != frames[hit]["score"]:
        fail("points after the strike: %d" % (last["score"] - frames[hit]["score"]))


# ---- Lightning


def lightning(r):
    """A board with one counted brick: the hum rises, and 40 to 60 seconds of play later the
    thunderclap, a blast and the bolt's explosion end the board."""
    cells = {(5, 5): 1, (12, 3): 2}
    write_boards(os.path.join(r.data, "default.bds"), [board(cells), board({(0, 0): 1, (1, 0): 1})])
    for clock in (1000, 1234):
        dump_dir = os.path.join(r.work, "lightning")
        timed = ["at %d dump %s/%d.json" % (f + 1, dump_dir, f) for f in range(1, 4200)]
        r.run(START + timed + ["run 1"], clock, dump_dir)
        frames = r.dumps(dump_dir)
        game = sorted(f for f, d in frames.items() if d["screen"] == "game")
        first = game[0]
        strike = next((f for f in game if frames[f]["blasts"] > 0), None)
        if strike is None:
            fail("no strike in %d frames" % len(game))
        armed_at = frames[first - 1]["clock"] if first - 1 in frames else frames[first]["clock"]
        waited = frames[strike]["clock"] - armed_at
        if not 40000 <= waited <= 60000 + 40:
            fail("the strike came %d ms after one brick was left" % waited)
        if frames[strike]["sparks"] < 20:
            fail("the strike made %d sparks" % frames[strike]["sparks"])
        done = next((f for f in game if f > strike and frames[f]["boardIndex"] == 1), None)
        if done is None or done - strike > 40:
            fail("the board did not end after the strike (strike %d, next board %s)"
                 % (strike, done))
        check_hum(frames, game, strike)
        print("clock %d: strike after %d ms, board over %d frames later"
              % (clock, waited, done - strike))


def check_hum(frames, game, strike):
    """The hum loops from the first frame, its attenuation (remaining ms / 6, in hundredths of a
    decibel) shrinking to almost nothing; the strike stops it and plays the thunderclap."""
    volumes = [c["volume"] for f in game if f < strike for c in frames[f]["sounds"]
               if c["slot"] == 21 and c["op"] == "loop"]
    # The game's first frame runs in the frame after the one that entered the screen.
    if len(volumes) < strike - game[0] - 1:
        fail("the hum was set %d times in %d frames" % (len(volumes), strike - game[0]))
    if not -10000 <= volumes[0] <= -6666:
        fail("the hum starts at %d" % volumes[0])
    if any(b < a for a, b in zip(volumes, volumes[1:])):
        fail("the hum grows quieter at times")
    if volumes[-1] < -10:
        fail("the hum ends at %d" % volumes[-1])
    calls = [(c["op"], c["slot"]) for c in frames[strike]["sounds"]]
    if ("stop", 21) not in calls or ("play", 22) not in calls:
        fail("the strike's sounds: %s" % calls)


def main():
    runner, work, what = sys.argv[1], sys.argv[2], sys.argv[3]
    r = Runner(runner, work)
    checks = {"capsules": capsules, "capsules-search": capsules_search, "split": held_split,
              "guns": guns, "lightning": lightning}
    checks[what](r)
    print("ok")


if __name__ == "__main__":
    main()
