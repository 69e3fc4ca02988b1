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
The same demo is captured a second time with the player's volumes at --music-volume 50 and
--effects-volume 0 (the two captures run side by side):
  - the effects are silent while the song still plays: the song is found as above; after it no
    50 ms window rises above -60 dBFS, and once its notes have died away (2 s after its end)
    the output is exact silence where, at the game's own volumes, the game's sounds are heard;
  - the song is 6 to 10 dB quieter (the volume curve puts 50 at -9 dB): its RMS over the same
    stretch from its start, against the first capture's, on each channel.
Usage: sounds.py PELLOID RUNNER DATA WORK
"""
import array
import math
import os
import signal
import subprocess
import sys
import threading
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
# The second capture's volumes, and how much quieter its song must be.
QUIETER = ["--music-volume", "50", "--effects-volume", "0"]
SONG_DROP_DB = (6.0, 10.0)
TAIL_S = 2  # how long the synthesizer renders a stopped song's dying notes
SILENT_TAIL_S = 1.0  # the held picture's silence waited for: the checked half second and as much


def dbfs(energy, count):
    return 10 * math.log10(energy / count) if energy > 0 and count else -math.inf


def energy(samples, start, end, channel):
    return sum(v * v for v in samples[2 * start + channel:2 * end:2])


def ends_in_silence(path, seconds):
    """Whether the output written so far ends in that many seconds of exact silence."""
    size = os.path.getsize(path) if os.path.exists(path) else 0
    size -= size % 8
    need = int(seconds * RATE) * 8
    if size < need:
        return False
    tail = array.array("f")
    with open(path, "rb") as f:
        f.seek(size - need)
        tail.frombytes(f.read(need))
    return not any(tail)


def capture(pelloid, work, demo, name, options=()):
    """The game's output while it replays the demo, as interleaved float samples."""
    out = os.path.join(work, name + ".f32")
    home = os.path.join(work, "home-" + name)
    os.makedirs(os.path.join(home, "run"), mode=0o700)
    os.makedirs(os.path.join(work, "fb-" + name))
    display, server = start_xvfb((640, 480), os.path.join(work, "fb-" + name))
    try:
        env = dict(os.environ, DISPLAY=display, HOME=home,
                   XDG_RUNTIME_DIR=os.path.join(home, "run"),
                   XDG_DATA_HOME=os.path.join(home, "data"),
                   XDG_CONFIG_HOME=os.path.join(home, "config"), SDL_AUDIODRIVER="disk",
                   SDL_DISKAUDIOFILE=out)
        game = subprocess.Popen([pelloid, "--play", demo, "--hold", str(HOLD), *options], env=env,
                                cwd=home, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                text=True)
        log = ""
        end = time.monotonic() + TIMEOUT_S
        for line in game.stdout:
            log += line
            if line.startswith("pelloid: holding frame"):
                # Half a second more of the held picture's silence than the check needs, found
                # in what the driver wrote, not timed: on a busy machine the driver falls behind
                # the clock. Without it by the time limit, the check below says what was there.
                while (not ends_in_silence(out, SILENT_TAIL_S) and time.monotonic() < end and
                       game.poll() is None):
                    time.sleep(0.05)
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


def windows_of(samples):
    """Levels of 50 ms windows, left and right, and which of them are loud."""
    step = RATE // 20
    frames = len(samples) // 2
    windows = [(dbfs(energy(samples, k, k + step, 0), step),
                dbfs(energy(samples, k, k + step, 1), step)) for k in range(0, frames - step, step)]
    return windows, [max(w) > QUIET_DBFS for w in windows]


def find_song(loud):
    """The first run of loud windows at least 2 s long (the intro's sound before it is
    shorter): its first window and the first quiet one after it, or None."""
    run = 0
    song_start = None
    for i, on in enumerate(loud):
        run = run + 1 if on else 0
        if run == 40:
            song_start = i - 39
        if song_start is not None and not on:
            return song_start, i
    return None


def song_levels(samples, song_start):
    """The song's RMS per channel from its first quarter second to 1.75 s."""
    first = song_start * (RATE // 20) + RATE // 4
    last = song_start * (RATE // 20) + RATE * 7 // 4
    return [dbfs(energy(samples, first, last, channel), last - first) for channel in (0, 1)]


def check_as_played(samples, failures):
    """The checks of the capture at the game's own volumes; the song's levels and whether the
    game's sounds are heard once the song's tail has died away, or None."""
    windows, loud = windows_of(samples)
    step = RATE // 20
    song = find_song(loud)
    if song is None:
        failures.append("the menu's song is not audible: no 2 s of sound above %d dBFS, then "
                        "its end" % QUIET_DBFS)
        return None
    song_start, song_end = song
    levels = song_levels(samples, song_start)
    for level, name in zip(levels, ("left", "right")):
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
                            "left - right = %.1f dB, wanted at least %.1f" % (balance, LEFT_DB))
    heard_after_tail = any(loud[song_end + TAIL_S * 20:])
    return levels, heard_after_tail


def check_quieter(samples, as_played, failures):
    """The checks of the capture at music volume 50 and effects volume 0."""
    windows, loud = windows_of(samples)
    song = find_song(loud)
    if song is None:
        failures.append("at effects volume 0 the song no longer plays: no 2 s of sound above "
                        "%d dBFS, then its end" % QUIET_DBFS)
        return
    song_start, song_end = song
    after = [max(w) for w in windows[song_end:]]
    loudest = max(after, default=-math.inf)
    print("at effects volume 0, the loudest 50 ms after the song: %.1f dBFS" % loudest)
    if loudest > QUIET_DBFS:
        failures.append("at effects volume 0 the game's sounds are still heard: a 50 ms window "
                        "after the song reaches %.1f dBFS, wanted none above %d" %
                        (loudest, QUIET_DBFS))
    if as_played is None:
        return
    full_levels, heard_after_tail = as_played
    after_tail = samples[2 * (song_end + TAIL_S * 20) * (RATE // 20):]
    if not heard_after_tail:
        failures.append("at the game's own volumes no sound is heard %d s after the song: the "
                        "demo no longer shows whether effects volume 0 silences them" % TAIL_S)
    elif any(v != 0 for v in after_tail):
        failures.append("at effects volume 0 the output is not silent %d s after the song, where "
                        "the game's sounds play" % TAIL_S)
    levels = song_levels(samples, song_start)
    for level, full, name in zip(levels, full_levels, ("left", "right")):
        drop = full - level
        print("the menu's song at music volume 50, %s channel: %.1f dBFS RMS, %.1f dB below "
              "its level at 100" % (name, level, drop))
        if not SONG_DROP_DB[0] <= drop <= SONG_DROP_DB[1]:
            failures.append("at music volume 50 the song is %.1f dB below its level at 100 on the "
                            "%s channel, wanted %.0f..%.0f dB" % (drop, name, *SONG_DROP_DB))


def main():
    pelloid, runner, data, work = (os.path.abspath(a) for a in sys.argv[1:5])
    os.makedirs(work, exist_ok=True)
    fresh = fresh_data_set(data, work)
    demo = os.path.join(work, "sounds.demo")
    subprocess.run([runner, "--data", fresh, "--clock", "4242", "--script",
                    os.path.join(HERE, "sounds.script"), "--record", demo],
                   check=True, stdout=subprocess.DEVNULL)
    # Both captures side by side: the disk driver keeps near real time whatever else runs.
    captured, errors = {}, []

    def take(name, options):
        try:
            captured[name] = capture(pelloid, work, demo, name, options)
        except Exception as e:  # a capture that fails fails the check, never passes it
            errors.append("%s: %s" % (name, e))

    takers = [threading.Thread(target=take, args=("output", ())),
              threading.Thread(target=take, args=("quieter", QUIETER))]
    for t in takers:
        t.start()
    for t in takers:
        t.join()
    if errors:
        for e in errors:
            print("FAIL: " + e)
        return 1
    samples = captured["output"]
    failures = []
    print("captured %.2f s of output" % (len(samples) / 2 / RATE))

    peak = max((abs(v) for v in samples), default=0.0)
    print("peak %.3f of full scale" % peak)
    if peak >= 1.0:
        failures.append("the output clips: a sample reaches %.3f of full scale" % peak)
    as_played = check_as_played(samples, failures)
    tail = samples[-RATE:]
    if any(v != 0 for v in tail):
        failures.append("the output does not rest while the picture is held and nothing plays: "
                        "the last 0.5 s is not silent")
    print("with %s:" % " ".join(QUIETER))
    check_quieter(captured["quieter"], as_played, failures)
    for f in failures:
        print("FAIL: " + f)
    if failures:
        print("(the captured outputs are kept: %s/output.f32 and quieter.f32, 48 kHz float "
              "stereo)" % work)
        return 1
    print("the real game's sound: song audible, sounds on their side, no clipping, rests; "
          "the volumes quieten the song and silence the effects")
    return 0


if __name__ == "__main__":
    sys.exit(main())
