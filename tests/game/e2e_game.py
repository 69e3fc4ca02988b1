#!/usr/bin/env python3
"""End-to-end checks of the game through pelloid-headless, on board sets written here.

usage: e2e_game.py RUNNER WORKDIR zones|play|levels

WORKDIR holds a copy of the data directory in WORKDIR/data; its "default.bds" is replaced.
Runs are deterministic, so a check may first watch a run and then replay it with the mouse
moved at a chosen frame.
"""
import json
import os
import subprocess
import sys

RUNNER, WORK, CHECK = sys.argv[1:4]
DATA = os.path.join(WORK, "data")
ENTER_GAME = ["run 3", "key ESCAPE", "until menu 50", "run 3", "mouse 320 300", "click left",
              "until game 50"]
PADDLE_Y = 450
# Launch velocities at speed 5 by angle.
VELOCITY = {30: (5, -2), 45: (4, -3), 60: (3, -4), 75: (1, -4), 105: (-1, -4), 120: (-2, -4),
            135: (-4, -3), 150: (-5, -2)}
SOUND_BOING, SOUND_EFFECT, SOUND_WOWPULSE, SOUND_PADEXPLO, SOUND_SWORDSWI, SOUND_GLASS = (
    0, 1, 7, 14, 16, 19)
SOUND_EXPLOSIONS = (30, 31, 32)


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def write_boards(boards):
    """boards: {board index: {(column, row): kind}}"""
    image = bytearray(20000)
    for board, cells in boards.items():
        for (column, row), kind in cells.items():
            image[400 * board + column + 20 * row] = kind & 0xFF
    with open(os.path.join(DATA, "default.bds"), "wb") as f:
        f.write(image)


def run(lines, name):
    """Runs a script; returns the dumps it wrote, by name."""
    script = os.path.join(WORK, name + ".txt")
    with open(script, "w") as f:
        f.write("\n".join(lines) + "\n")
    result = subprocess.run([RUNNER, "--data", DATA, "--script", script], cwd=WORK,
                            capture_output=True, text=True)
    if result.returncode != 0:
        fail(f"{name}: runner exited {result.returncode}: {result.stderr.strip()}")
    dumps = {}
    for line in lines:
        words = line.split()
        if "dump" in words:
            file = words[words.index("dump") + 1]
            with open(os.path.join(WORK, file)) as f:
                dumps[file] = json.load(f)
    return dumps


def frames(count, prefix):
    out = []
    for i in range(count):
        out += ["run 1", f"dump {prefix}{i}.json"]
    return out


def sounds_in(dump, frame, slot, op="play"):
    return [s for s in dump["sounds"] if s["frame"] == frame and s["slot"] == slot and s["op"] == op]


# The launched ball of the zones' board comes down to the paddle's line in frame 231 at x 541
# (its centre at 546), from (540, 436) to (541, 440), with the paddle 64 wide: seen in a watched
# run and kept, so that the zones below are literal. A change of the game's course before the
# landing fails the check first.
LANDING_FRAME = 231
BALL_BEFORE, BALL_LANDING = (540, 436), (541, 440)
# Where the paddle's centre stands (the mouse's x) for the ball's centre to meet it 2, 4, ...
# pixels from the paddle's left end, and the angle the zones give that fraction of its 64
# pixels: up to 0.07 150, to 0.2 135, to 0.35 120, to 0.5 105, to 0.65 75, to 0.8 60, to 0.93
# 45, beyond 30.
ZONES = [(576, 2, 150), (574, 4, 150), (568, 10, 135), (565, 13, 120), (559, 19, 120),
         (549, 29, 105), (546, 32, 105), (543, 35, 75), (533, 45, 60), (527, 51, 60),
         (524, 54, 45), (518, 60, 30), (516, 62, 30)]


def check_zones():
    """A ball met by the paddle at each zone leaves at that zone's angle and velocity."""
    write_boards({0: {(19, 0): 1}})
    # The held ball launches from where it lay before the paddle moved: leave the paddle alone
    # until the ball is on its way.
    launch = ["click left", "run 5"]
    watch = run(ENTER_GAME + launch + [f"at {LANDING_FRAME} dump before.json",
                                       f"at {LANDING_FRAME + 1} dump landing.json", "run 1"],
                "watch")
    seen = [(d["frame"], d["paddle"]["width"], [(b["x"], b["y"], b["dy"] > 0, b["held"])
                                                for b in d["balls"]])
            for d in (watch["before.json"], watch["landing.json"])]
    wanted = [(LANDING_FRAME - 1, 64, [BALL_BEFORE + (True, 0)]),
              (LANDING_FRAME, 64, [BALL_LANDING + (True, 0)])]
    if seen != wanted:
        fail(f"the launched ball's way down changed: {seen}, not {wanted}")
    centre = BALL_LANDING[0] + 5
    for paddle, offset, expected in ZONES:
        if centre - (paddle - 32) != offset:
            fail(f"the zone table is inconsistent at paddle {paddle}")
        lines = ENTER_GAME + launch + [f"mouse {centre} 300", f"at {LANDING_FRAME} mouse {paddle} 300",
                                       "run 1", "dump z.json"]
        d = run(lines, f"zone{paddle}")["z.json"]
        b = d["balls"][0]
        where = f"ball met {offset} of 64 from the paddle's left end"
        if d["frame"] != LANDING_FRAME or b["angle"] != expected or (b["dx"], b["dy"]) != VELOCITY[expected]:
            fail(f"{where}: frame {d['frame']} (want {LANDING_FRAME}), angle {b['angle']} dx {b['dx']} "
                 f"dy {b['dy']} (want {expected} {VELOCITY[expected]})")
        slot = SOUND_SWORDSWI if expected in (30, 150) else SOUND_BOING
        if not sounds_in(d, LANDING_FRAME, slot):
            fail(f"{where}: no sound {slot} in frame {LANDING_FRAME}: {d['sounds'][-6:]}")


def check_play():
    """Bricks vanish with their score; a lost ball costs a life and leaves the board as it was."""
    board = {(c, 14): 1 for c in range(20)} | {(c, 8): 3 for c in range(20)}
    board |= {(c, 16): 7 for c in range(0, 20, 2)} | {(c, 16): 8 for c in range(1, 20, 4)}
    write_boards({0: board})
    dumps = run(ENTER_GAME + ["autopilot on"] + frames(900, "p"), "play")
    hits = 0
    for i in range(1, 900):
        before, after = dumps[f"p{i - 1}.json"], dumps[f"p{i}.json"]
        cleared = [k for k in range(400) if before["grid"][k] == 1 and after["grid"][k] == 0]
        # Only strikes of the one ball count here: no capsule caught, no bullet in flight.
        caught = len(after["capsules"]) < len(before["capsules"])
        shooting = before["bullets"] or after["bullets"]
        if len(cleared) != 1 or caught or shooting or len(before["balls"]) != 1:
            continue
        speed = before["balls"][0]["speed"]
        gained = after["score"] - before["score"]
        if gained != 2 * speed or after["bricksLeft"] != before["bricksLeft"] - 1:
            fail(f"frame {after['frame']}: brick gone with score +{gained}, bricksLeft "
                 f"{before['bricksLeft']} -> {after['bricksLeft']}")
        if not sounds_in(after, after["frame"], SOUND_WOWPULSE):
            fail(f"frame {after['frame']}: no wowpulse for a destroyed brick")
        hits += 1
    if hits < 3:
        fail(f"only {hits} bricks destroyed in 900 frames")
    # Each kind's own sound in the frame its cell changes.
    changes = {(3, 4): SOUND_EFFECT, (4, 5): SOUND_EFFECT, (7, 6): SOUND_GLASS}
    heard = set()
    for i in range(1, 900):
        before, after = dumps[f"p{i - 1}.json"], dumps[f"p{i}.json"]
        for k in range(400):
            slot = changes.get((before["grid"][k], after["grid"][k]))
            if slot is not None:
                if not sounds_in(after, after["frame"], slot):
                    fail(f"frame {after['frame']}: no sound {slot} for a brick turning "
                         f"{before['grid'][k]} -> {after['grid'][k]}")
                heard.add(slot)
        if any(s["slot"] in SOUND_EXPLOSIONS and s["op"] == "play" for s in after["sounds"]):
            heard.add(SOUND_EXPLOSIONS)
    if heard != {SOUND_EFFECT, SOUND_GLASS, SOUND_EXPLOSIONS}:
        fail(f"sounds heard for brick kinds: {heard}")

    # Launch, then keep the paddle far from where the ball comes down.
    dumps = run(ENTER_GAME + ["click left", "run 20", "mouse 60 300"] + frames(400, "l"), "lose")
    lost = next((i for i in range(1, 400) if dumps[f"l{i}.json"]["lives"] != 3), None)
    if lost is None:
        fail("no life lost in 400 frames with the paddle away")
    before, after = dumps[f"l{lost - 1}.json"], dumps[f"l{lost}.json"]
    if after["lives"] != 2 or after["boardIndex"] != 0 or after["grid"] != before["grid"]:
        fail(f"lost life: lives {after['lives']}, board {after['boardIndex']}, grid changed: "
             f"{after['grid'] != before['grid']}")
    if not sounds_in(after, after["frame"], SOUND_PADEXPLO):
        fail("no explosion sound for the lost life")
    balls = after["balls"]
    if len(balls) != 1 or balls[0]["held"] != 1:
        fail(f"no new held ball after the lost life: {balls}")
    counted = sum(1 for k in after["grid"] if k not in (0, 2))
    if after["bricksLeft"] != counted:
        fail(f"bricksLeft {after['bricksLeft']} after the lost life, {counted} on the board")


def check_levels():
    """Cleared boards advance; after the 50th the menu follows; an empty board ends the game."""
    write_boards({b: {(10, 19): 1} for b in range(50)})
    dumps = run(ENTER_GAME + ["autopilot on", "run 3000", "dump one.json",
                              "until menu 400000", "dump menu.json"], "levels")
    if dumps["one.json"]["boardIndex"] < 1:
        fail(f"board not advanced: {dumps['one.json']['boardIndex']}")
    end = dumps["menu.json"]
    if end["boardIndex"] != 50 or end["lives"] < 1:
        fail(f"after the last board: boardIndex {end['boardIndex']} lives {end['lives']}")

    write_boards({0: {(10, 19): 1}, 1: {(3, 3): 2}})
    dumps = run(ENTER_GAME + ["autopilot on", "until scores 10000", "dump over.json"], "empty")
    if dumps["over.json"]["boardIndex"] != 1 or dumps["over.json"]["lives"] != 0:
        fail(f"empty board: {dumps['over.json']['boardIndex']} {dumps['over.json']['lives']}")


{"zones": check_zones, "play": check_play, "levels": check_levels}[CHECK]()
print("ok")
