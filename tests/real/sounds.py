#!/usr/bin/env python3
"""The sound a player hears: the real game's output, captured by SDL's disk audio driver
(48 kHz, 32-bit float, stereo, as the game opens its device) while `pelloid --play` replays a
demo recorded from sounds.script under Xvfb. FluidSynth, the SoundFont and the mixer are the
real ones.

The demo: the intro, the main menu's song for some 2.5 s, a game (the song stops) where nothing
sounds for 2 s, then a ball launched from the paddle at the left of the screen strikes a brick
and is lost at the left (every sound of the game panned left, as the headless dump shows), and
the picture is held while nothing plays. The disk driver runs near real time but not exactly,
so the checks find the parts of the output by their sound, not by the clock:
  - the song is audible at its level: the first 2 s of sound (50 ms windows above -60 dBFS)
    is the song; its RMS from 0.25 s to 1.75 s into it lies between -36 and -20 dBFS on each
    channel (-28 measured);
  - nothing clips: every sample is below full scale (the mixer clamps to it);
  - a sound struck at the left comes out on the left: over every window above -60 dBFS after
    the song has faded, the left channel carries more energy than the right by at least the
    smallest pan struck (2.15 dB) less half a decibel;
  - the output rests when nothing plays: the last half second (the held picture, a second
    after the last sound) is exact silence.
Usage: sounds.py PELLOID RUNNER DATA WORK
"""
import array
import math
import os
import signal
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "..", "scripts"))
from pictures import fresh_data_set  # noqa: E402
from xvfb import start_xvfb, stop  # noqa: E402  (private X servers)

RATE = 48000
HOLD = 515  # the picture held once the lost ball's sounds have ended
SONG_DBFS = (-36.0, -20.0)
LEFT_DB = 2.15 - 0.5  # the smallest pan struck (-215 hundredths of a decibel), less a margin
QUIET_DBFS = -60  # below this a 50 ms window is taken for a fading tail, not a sound
TIMEOUT_S = 120


def dbfs(energy, count):
    return 10 * math.log10(energy / count) if energy > 0 and count else -math.inf


def energy(samples, start, end, channel):
    return sum(v * v for v in samples[2 * start + channel:2 * end:2])


def capture(pelloid, work, demo):
    """The game's output while it replays the demo, as interleaved float samples."""
    out = os.path.join(work, "output.f32")
    home = os.path.join(work, "home")
    os.makedirs(os.path.join(home, "run"), mode=0o700)
    os.makedirs(os.path.join(work, "fb"))
    display, server = start_xvfb((640, 480), os.path.join(work, "fb"))
    try:
        env = dict(os.environ, DISPLAY=display, HOME=home,
                   XDG_RUNTIME_DIR=os.path.join(home, "run"),
                   XDG_DATA_HOME=os.path.join(home, "data"), SDL_AUDIODRIVER="disk",
                   SDL_DISKAUDIOFILE=out)
        game = subprocess.Popen([pelloid, "--play", demo, "--hold", str(HOLD)], env=env,
                                cwd=home, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                text=True)
        log = ""
        end = time.monotonic() + TIMEOUT_S
        for line in game.stdout:
            log += line
            if line.startswith("pelloid: holding frame"):
                # Half a second more of the held picture's silence than the check needs.
                time.sleep(1.0)
                game.send_signal(signal.SIGTERM)
            if time.monotonic() > end:
                game.kill()
        game.wait()
    finally:
        stop(server)
    if "holding frame" not in log:
        raise RuntimeError("the replay never reached frame %d:\n%s" % (HOLD, log))
    samples = array.array("f")
    with open(out, "rb") as f:
        samples.frombytes(f.read())
    if sys.byteorder != "little":
        samples.byteswap()
    return samples


def main():
    pelloid, runner, data, work = (os.path.abspath(a) for a in sys.argv[1:5])
    os.makedirs(work, exist_ok=True)
    fresh = fresh_data_set(data, work)
    demo = os.path.join(work, "sounds.demo")
    subprocess.run([runner, "--data", fresh, "--clock", "4242", "--script",
                    os.path.join(HERE, "sounds.script"), "--record", demo],
                   check=True, stdout=subprocess.DEVNULL)
    samples = capture(pelloid, work, demo)
    frames = len(samples) // 2
    failures = []
    print("captured %.2f s of output" % (frames / RATE))

    peak = max((abs(v) for v in samples), default=0.0)
    print("peak %.3f of full scale" % peak)
    if peak >= 1.0:
        failures.append("the output clips: a sample reaches %.3f of full scale" % peak)

    # Levels of 50 ms windows, left and right.
    step = RATE // 20
    windows = [(dbfs(energy(samples, k, k + step, 0), step),
                dbfs(energy(samples, k, k + step, 1), step)) for k in range(0, frames - step, step)]
    loud = [max(w) > QUIET_DBFS for w in windows]
    # The song: the first run of loud windows at least 2 s long (the intro's sound before it
    # is shorter); measured from its first quarter second to 1.75 s.
    song_start = song_end = None
    run = 0
    for i, on in enumerate(loud):
        run = run + 1 if on else 0
        if run == 40:
            song_start = i - 39
        if song_start is not None and not on:
            song_end = i
            break
    if song_start is None or song_end is None:
        failures.append("the menu's song is not audible: no 2 s of sound above %d dBFS, then "
                        "its end" % QUIET_DBFS)
    else:
        song = (song_start * step + RATE // 4, song_start * step + RATE * 7 // 4)
        for channel, name in ((0, "left"), (1, "right")):
            level = dbfs(energy(samples, song[0], song[1], channel), song[1] - song[0])
            print("the menu's song, %s channel: %.1f dBFS RMS" % (name, level))
            if not SONG_DBFS[0] <= level <= SONG_DBFS[1]:
                failures.append("the menu's song is not audible at its level on the %s channel: "
                                "%.1f dBFS RMS, wanted %.0f..%.0f" % (name, level, *SONG_DBFS))
        # The game's sounds: every loud window after the song has faded.
        game = [i for i in range(song_end, len(windows)) if loud[i]]
        left = sum(energy(samples, i * step, (i + 1) * step, 0) for i in game)
        right = sum(energy(samples, i * step, (i + 1) * step, 1) for i in game)
        if left == 0:
            failures.append("the game's sounds are missing: nothing loud after the song")
        else:
            balance = 10 * math.log10(left / right) if right > 0 else math.inf
            print("the game's sounds, all struck at the left: left louder by %.1f dB" % balance)
            if balance < LEFT_DB:
                failures.append("a sound struck at the left of the screen is not on the left: "
                                "left - right = %.1f dB, wanted at least %.1f" %
                                (balance, LEFT_DB))
    tail = samples[-RATE:]
    if any(v != 0 for v in tail):
        failures.append("the output does not rest while the picture is held and nothing plays: "
                        "the last 0.5 s is not silent")
    for f in failures:
        print("FAIL: " + f)
    if failures:
        print("(the captured output is kept: %s/output.f32, 48 kHz float stereo)" % work)
        return 1
    print("the real game's sound: song audible, sounds on their side, no clipping, rests")
    return 0


if __name__ == "__main__":
    sys.exit(main())
