#!/usr/bin/env python3
"""Levels of a rendered song (16-bit WAV): sample peak in dBFS; loudness in LUFS as broadcast
meters measure it (K-weighted, 400 ms blocks, absolute and relative gates); the loudest and
quietest 3-second stretch; the longest near-silent gap; and, at each loop seam, the momentary
loudness of the 400 ms on either side.
Usage: levels.py SONG.wav LOOP-SECONDS PASSES"""
import array
import math
import sys
import wave


def k_weighting(rate):
    """The two biquads of the K-weighting filter, computed for the sample rate."""
    k = math.tan(math.pi * 1681.974450955533 / rate)
    q = 0.7071752369554196
    vh = 10 ** (3.999843853973347 / 20)
    vb = vh ** 0.4996667741545416
    a0 = 1 + k / q + k * k
    shelf = ((vh + vb * k / q + k * k) / a0, 2 * (k * k - vh) / a0, (vh - vb * k / q + k * k) / a0,
             2 * (k * k - 1) / a0, (1 - k / q + k * k) / a0)
    k = math.tan(math.pi * 38.13547087602444 / rate)
    q = 0.5003270373238773
    a0 = 1 + k / q + k * k
    highpass = (1.0, -2.0, 1.0, 2 * (k * k - 1) / a0, (1 - k / q + k * k) / a0)
    return shelf, highpass


def weighted_energy(samples, channels, frames, rate):
    """Prefix sums of the K-weighted energy, summed over the channels."""
    shelf, highpass = k_weighting(rate)
    energy = [0.0] * frames
    for c in range(channels):
        b0, b1, b2, a1, a2 = shelf
        d0, d1, d2, c1, c2 = highpass
        x1 = x2 = y1 = y2 = z1 = z2 = 0.0
        for i in range(frames):
            x = samples[i * channels + c] / 32768.0
            y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2
            z = d0 * y + d1 * y1 + d2 * y2 - c1 * z1 - c2 * z2
            x2, x1, y2, y1, z2, z1 = x1, x, y1, y, z1, z
            energy[i] += z * z
    prefix = [0.0] * (frames + 1)
    total = 0.0
    for i, e in enumerate(energy):
        total += e
        prefix[i + 1] = total
    return prefix


def lufs(mean_square):
    return -0.691 + 10 * math.log10(mean_square) if mean_square > 0 else -120.0


def main():
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    loop = float(sys.argv[2])
    passes = int(sys.argv[3])
    with wave.open(sys.argv[1], "rb") as w:
        rate, channels, frames = w.getframerate(), w.getnchannels(), w.getnframes()
        samples = array.array("h", w.readframes(frames))
    peak = max(abs(min(samples)), max(samples))
    prefix = weighted_energy(samples, channels, frames, rate)
    music_end = min(frames, int(loop * passes * rate))

    def mean_square(start_s, length_s):
        a = max(0, int(start_s * rate))
        b = min(music_end, int((start_s + length_s) * rate))
        return (prefix[b] - prefix[a]) / (b - a) if b > a else 0.0

    blocks = [mean_square(t * 0.1, 0.4) for t in range(int((music_end / rate - 0.4) / 0.1))]
    gated = [e for e in blocks if lufs(e) > -70]
    relative = lufs(sum(gated) / len(gated)) - 10 if gated else -120
    gated = [e for e in gated if lufs(e) > relative]
    integrated = lufs(sum(gated) / len(gated)) if gated else -120.0
    short_term = [lufs(mean_square(t * 0.5, 3.0)) for t in range(int((music_end / rate - 3) / 0.5))]
    quiet = run = 0.0
    for e in blocks[::1]:
        run = run + 0.1 if lufs(e) < -60 else 0.0
        quiet = max(quiet, run)
    print(f"peak {20 * math.log10(max(peak, 1) / 32768):6.1f} dBFS  loudness {integrated:6.1f} LUFS"
          f"  3 s max {max(short_term):6.1f} min {min(short_term):6.1f}"
          f"  longest near-silence {quiet:4.1f} s")
    for k in range(1, passes):
        seam = loop * k
        print(f"  seam {k} at {seam:7.2f} s: 400 ms before {lufs(mean_square(seam - 0.4, 0.4)):6.1f}"
              f"  after {lufs(mean_square(seam, 0.4)):6.1f}   3 s before "
              f"{lufs(mean_square(seam - 3, 3)):6.1f}  after {lufs(mean_square(seam, 3)):6.1f}")


if __name__ == "__main__":
    main()
