#include "sounds/synth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

constexpr double PI = 3.14159265358979323846;

// Noise comes from our own generator, so the files are the same on every machine and run.
struct NoiseSource {
    uint32_t state;
    explicit NoiseSource(uint32_t seed) : state(seed * 2654435761u + 0x9E3779B9u) {
        if (state == 0) {
            state = 1;
        }
    }
    double next() { // -1..1
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<double>(state) / 2147483648.0 - 1.0;
    }
};

// Second-order filter section with the usual audio-cookbook coefficients.
struct Biquad {
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;

    void set(double b0n, double b1n, double b2n, double a0, double a1n, double a2n) {
        b0 = b0n / a0;
        b1 = b1n / a0;
        b2 = b2n / a0;
        a1 = a1n / a0;
        a2 = a2n / a0;
    }
    double step(double x) {
        const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};

enum class FilterKind { Lowpass, Highpass, Bandpass };

void tuneFilter(Biquad& filter, FilterKind kind, double cutoff, double q, int rate) {
    cutoff = std::clamp(cutoff, 10.0, 0.45 * rate);
    const double w0 = 2 * PI * cutoff / rate;
    const double c = std::cos(w0);
    const double alpha = std::sin(w0) / (2 * q);
    switch (kind) {
    case FilterKind::Lowpass:
        filter.set((1 - c) / 2, 1 - c, (1 - c) / 2, 1 + alpha, -2 * c, 1 - alpha);
        break;
    case FilterKind::Highpass:
        filter.set((1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + alpha, -2 * c, 1 - alpha);
        break;
    case FilterKind::Bandpass:
        filter.set(alpha, 0, -alpha, 1 + alpha, -2 * c, 1 - alpha);
        break;
    }
}

void tuneHighShelf(Biquad& filter, double cutoff, double gainDb, double q, int rate) {
    const double a = std::pow(10.0, gainDb / 40);
    const double w0 = 2 * PI * cutoff / rate;
    const double c = std::cos(w0);
    const double alpha = std::sin(w0) / (2 * q);
    const double s = 2 * std::sqrt(a) * alpha;
    filter.set(a * ((a + 1) + (a - 1) * c + s), -2 * a * ((a - 1) + (a + 1) * c),
               a * ((a + 1) + (a - 1) * c - s), (a + 1) - (a - 1) * c + s,
               2 * ((a - 1) - (a + 1) * c), (a + 1) - (a - 1) * c - s);
}

// Band-limited step correction for the saw and square waves, so high notes do not alias.
double polyBlep(double phase, double step) {
    if (phase < step) {
        const double t = phase / step;
        return t + t - t * t - 1;
    }
    if (phase > 1 - step) {
        const double t = (phase - 1) / step;
        return t * t + t + t + 1;
    }
    return 0;
}

double wrapPhase(double phase) {
    return phase - std::floor(phase);
}

// In a loop every periodic modulation has to fit the file a whole number of times.
double wholeCyclesRate(double rate, double length) {
    if (rate <= 0) {
        return 0;
    }
    return std::max(1.0, std::round(rate * length)) / length;
}

struct VoiceTiming {
    double duration = 0; // seconds over which the voice's curves run
    int offset = 0;      // first sample of the file the voice writes
    int count = 0;       // samples written
};

VoiceTiming timeVoice(const VoiceRecipe& voice, const SoundRecipe& recipe, int total) {
    VoiceTiming timing;
    if (recipe.loop) {
        timing.duration = recipe.length;
        timing.offset = 0;
        timing.count = total;
        return timing;
    }
    timing.duration = voice.envelope == EnvelopeShape::OneShot
                          ? voice.attack + voice.hold + voice.decay
                          : recipe.length - voice.start;
    timing.offset = static_cast<int>(std::lround(voice.start * recipe.rate));
    timing.count = std::clamp(static_cast<int>(std::lround(timing.duration * recipe.rate)), 0,
                              std::max(0, total - timing.offset));
    return timing;
}

double envelopeAt(const VoiceRecipe& voice, double t, double duration) {
    switch (voice.envelope) {
    case EnvelopeShape::Constant:
        return 1;
    case EnvelopeShape::Swell: {
        const double s = std::sin(PI * t / duration);
        return s * s;
    }
    case EnvelopeShape::OneShot:
        break;
    }
    if (t < voice.attack) {
        return t / voice.attack;
    }
    t -= voice.attack;
    if (t < voice.hold) {
        return 1;
    }
    t -= voice.hold;
    if (t < voice.decay) {
        return std::pow(1 - t / voice.decay, voice.decayCurve);
    }
    return 0;
}

// The instantaneous frequency of the voice's oscillator for every sample it writes.
std::vector<double> voiceFrequencies(const VoiceRecipe& voice, const SoundRecipe& recipe,
                                     const VoiceTiming& timing, double vibratoRate) {
    std::vector<double> hz(static_cast<size_t>(timing.count));
    for (int i = 0; i < timing.count; ++i) {
        double t = static_cast<double>(i) / recipe.rate;
        if (recipe.loop) {
            t = std::fmod(t, recipe.length);
        }
        double semitones =
            curveAt(voice.vibratoDepth, t, timing.duration) * std::sin(2 * PI * vibratoRate * t);
        if (!voice.arpeggio.empty()) {
            const size_t step = static_cast<size_t>(t / voice.arpeggioStep);
            semitones += voice.arpeggio[std::min(step, voice.arpeggio.size() - 1)];
        }
        hz[static_cast<size_t>(i)] =
            curveAt(voice.pitch, t, timing.duration) * std::pow(2.0, semitones / 12);
    }
    return hz;
}

// Scales a loop's frequencies so the oscillator completes a whole number of cycles over the
// loop: the waveform at the end of the file then runs on into its beginning. Returns the cycles.
double fitWholeCycles(std::vector<double>& hz, const SoundRecipe& recipe) {
    const size_t loopSamples = static_cast<size_t>(std::lround(recipe.length * recipe.rate));
    double cycles = 0;
    for (size_t i = 0; i < loopSamples && i < hz.size(); ++i) {
        cycles += hz[i] / recipe.rate;
    }
    const double whole = std::max(1.0, std::round(cycles));
    if (cycles > 0) {
        for (double& f : hz) {
            f *= whole / cycles;
        }
    }
    return whole;
}

struct Oscillator {
    double phase = 0;
    double halfCycles = 0;
    double held = 0;

    double next(const VoiceRecipe& voice, double hz, double duty, double phaseShift, int rate,
                NoiseSource& noise) {
        const double step = std::min(hz / rate, 0.5);
        const double p = wrapPhase(phase + phaseShift);
        double value = 0;
        switch (voice.wave) {
        case Wave::Sine:
            value = std::sin(2 * PI * p);
            break;
        case Wave::Triangle:
            value = 4 * std::fabs(p - 0.5) - 1;
            break;
        case Wave::Saw:
            value = 2 * p - 1 - polyBlep(p, step);
            break;
        case Wave::Square:
            value = (p < duty ? 1.0 : -1.0) + polyBlep(p, step) -
                    polyBlep(wrapPhase(p + 1 - duty), step);
            break;
        case Wave::White:
            value = noise.next();
            break;
        case Wave::Noise:
            // Noise held for half a cycle of the pitch: low pitches rumble, high ones hiss.
            halfCycles += 2 * hz / rate;
            while (halfCycles >= 1) {
                halfCycles -= 1;
                held = noise.next();
            }
            value = held;
            break;
        }
        phase = wrapPhase(phase + hz / rate);
        return value;
    }
};

void renderVoice(const VoiceRecipe& voice, size_t index, const SoundRecipe& recipe,
                 std::vector<double>& mix) {
    const VoiceTiming timing = timeVoice(voice, recipe, static_cast<int>(mix.size()));
    const bool loop = recipe.loop;
    const double vibratoRate =
        loop ? wholeCyclesRate(voice.vibratoRate, recipe.length) : voice.vibratoRate;
    const double tremoloRate =
        loop ? wholeCyclesRate(voice.tremoloRate, recipe.length) : voice.tremoloRate;
    std::vector<double> hz = voiceFrequencies(voice, recipe, timing, vibratoRate);
    double fmRatio = voice.fmRatio;
    if (loop) {
        const double cycles = fitWholeCycles(hz, recipe);
        fmRatio = std::round(fmRatio * cycles) / cycles;
    }
    NoiseSource noise(voice.seed != 0 ? voice.seed : static_cast<uint32_t>(index + 1));
    Oscillator oscillator;
    double fmPhase = 0;
    Biquad lowpass, highpass, bandpass;
    const double gain = std::pow(10.0, voice.gainDb / 20);
    const double driveNorm = voice.drive > 0 ? std::tanh(voice.drive) : 1;
    for (int i = 0; i < timing.count; ++i) {
        double t = static_cast<double>(i) / recipe.rate;
        if (loop) {
            t = std::fmod(t, recipe.length);
        }
        const double f = hz[static_cast<size_t>(i)];
        const double depth = curveAt(voice.fmIndex, t, timing.duration);
        const double shift = fmRatio > 0 ? depth * std::sin(2 * PI * fmPhase) / (2 * PI) : 0;
        fmPhase = wrapPhase(fmPhase + fmRatio * f / recipe.rate);
        const double duty = std::clamp(curveAt(voice.duty, t, timing.duration), 0.01, 0.99);
        double x = oscillator.next(voice, f, duty, shift, recipe.rate, noise);
        x *= envelopeAt(voice, t, timing.duration);
        if (tremoloRate > 0) {
            const double swing = curveAt(voice.tremoloDepth, t, timing.duration);
            x *= 1 - swing * (0.5 - 0.5 * std::cos(2 * PI * tremoloRate * t));
        }
        if (voice.drive > 0) {
            x = std::tanh(voice.drive * x) / driveNorm;
        }
        if (voice.highpass.on) {
            tuneFilter(highpass, FilterKind::Highpass,
                       curveAt(voice.highpass.cutoff, t, timing.duration), voice.highpass.q,
                       recipe.rate);
            x = highpass.step(x);
        }
        if (voice.lowpass.on) {
            tuneFilter(lowpass, FilterKind::Lowpass,
                       curveAt(voice.lowpass.cutoff, t, timing.duration), voice.lowpass.q,
                       recipe.rate);
            x = lowpass.step(x);
        }
        if (voice.bandpass.on) {
            tuneFilter(bandpass, FilterKind::Bandpass,
                       curveAt(voice.bandpass.cutoff, t, timing.duration), voice.bandpass.q,
                       recipe.rate);
            x = bandpass.step(x);
        }
        mix[static_cast<size_t>(timing.offset + i)] += gain * x;
    }
}

// The filter that takes any offset from the centre line out of a sound (a 20 Hz high-pass).
struct CentreLine {
    double r, x1 = 0, y1 = 0;
    explicit CentreLine(int rate) : r(1 - 2 * PI * 20 / rate) {}
    double step(double x) {
        const double y = x - x1 + r * y1;
        x1 = x;
        y1 = y;
        return y;
    }
};

// A loop is rendered a little longer than itself; the extra tail is blended into the beginning,
// so that the last sample of the file runs on into the first without a step, whatever the
// filters and the noise were doing at that moment. The offset filter then runs over the loop
// twice and keeps the second pass, which starts from the state the loop's end leaves behind.
void closeLoop(std::vector<double>& mix, size_t loopSamples, int rate) {
    const size_t fade = mix.size() - loopSamples;
    for (size_t i = 0; i < fade; ++i) {
        const double w = 0.5 - 0.5 * std::cos(PI * static_cast<double>(i) / fade);
        mix[i] = mix[i] * w + mix[loopSamples + i] * (1 - w);
    }
    mix.resize(loopSamples);
    CentreLine centre(rate);
    for (double x : mix) {
        centre.step(x);
    }
    for (double& x : mix) {
        x = centre.step(x);
    }
}

// A one-shot loses any offset from the centre line and starts and ends at silence, so that
// starting or stopping it never clicks.
void finishOneShot(std::vector<double>& mix, int rate) {
    CentreLine centre(rate);
    for (double& x : mix) {
        x = centre.step(x);
    }
    const size_t fadeIn = std::min(mix.size(), static_cast<size_t>(rate / 1000));
    const size_t fadeOut = std::min(mix.size(), static_cast<size_t>(rate / 200));
    for (size_t i = 0; i < fadeIn; ++i) {
        mix[i] *= static_cast<double>(i) / fadeIn;
    }
    for (size_t i = 0; i < fadeOut; ++i) {
        mix[mix.size() - 1 - i] *= 0.5 - 0.5 * std::cos(PI * static_cast<double>(i) / fadeOut);
    }
}

double toDb(double value) {
    return value > 1e-12 ? 20 * std::log10(value) : -240;
}

} // namespace

SoundLevels measureLevels(const std::vector<double>& samples, int rate, bool loop) {
    SoundLevels levels;
    double peak = 0, sum = 0;
    for (double x : samples) {
        peak = std::max(peak, std::fabs(x));
        sum += x * x;
    }
    levels.peakDb = toDb(peak);
    levels.rmsDb = toDb(std::sqrt(sum / std::max<size_t>(1, samples.size())));
    // The weighting: a gentle cut below 40 Hz and a 4 dB lift above 1.7 kHz.
    Biquad shelf, cut;
    tuneHighShelf(shelf, 1681.97, 4.0, 0.7071, rate);
    tuneFilter(cut, FilterKind::Highpass, 38.13, 0.5, rate);
    std::vector<double> weighted;
    // A loop is weighed as it is heard: running on, so its first pass warms the filters up.
    for (int pass = loop ? 0 : 1; pass < 2; ++pass) {
        weighted.clear();
        for (double x : samples) {
            weighted.push_back(cut.step(shelf.step(x)));
        }
    }
    const size_t window = static_cast<size_t>(rate / 10);
    const size_t hop = static_cast<size_t>(rate / 200);
    double loudest = 0;
    for (size_t begin = 0; begin == 0 || begin + window <= weighted.size(); begin += hop) {
        double energy = 0;
        for (size_t i = begin; i < begin + window && i < weighted.size(); ++i) {
            energy += weighted[i] * weighted[i];
        }
        loudest = std::max(loudest, energy / window);
    }
    levels.loudnessDb = loudest > 0 ? 10 * std::log10(loudest) : -240;
    return levels;
}

std::vector<double> renderSound(const SoundRecipe& recipe) {
    const size_t loopSamples = static_cast<size_t>(std::lround(recipe.length * recipe.rate));
    const size_t extra =
        recipe.loop ? static_cast<size_t>(std::lround(recipe.crossfade * recipe.rate)) : 0;
    std::vector<double> mix(loopSamples + extra, 0.0);
    for (size_t i = 0; i < recipe.voices.size(); ++i) {
        renderVoice(recipe.voices[i], i, recipe, mix);
    }
    if (recipe.loop) {
        closeLoop(mix, loopSamples, recipe.rate);
    } else {
        finishOneShot(mix, recipe.rate);
    }
    const SoundLevels levels = measureLevels(mix, recipe.rate, recipe.loop);
    double gain = std::pow(10.0, (recipe.loudness - levels.loudnessDb) / 20);
    const double ceiling = std::pow(10.0, SOUND_PEAK_LIMIT_DB / 20);
    const double peak = std::pow(10.0, levels.peakDb / 20);
    if (peak * gain > ceiling) {
        gain = ceiling / peak;
    }
    for (double& x : mix) {
        x *= gain;
    }
    return mix;
}
