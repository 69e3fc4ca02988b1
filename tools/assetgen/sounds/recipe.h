// Sound recipes: the readable text in assets/sounds that describes how each sound effect is
// synthesised. A recipe names its file, its length, sample rate and loudness, and then lists
// voices (oscillators or noise with envelope, pitch sweep, modulation and filters) that are
// mixed together. The recipe format is described in assets/sounds/README.md.
#pragma once
#include <string>
#include <utility>
#include <vector>

// A value that changes over a voice's life: breakpoints of (time in seconds from the voice's
// start, value), interpolated linearly, or geometrically for frequencies. A single breakpoint is
// a constant. Plain values without "@time" are spread evenly over the voice.
struct Curve {
    std::vector<std::pair<double, double>> points;
    bool geometric = false;
    bool evenlySpread = false;
};

enum class Wave { Sine, Triangle, Square, Saw, White, Noise };

enum class EnvelopeShape { OneShot, Constant, Swell };

struct FilterRecipe {
    bool on = false;
    Curve cutoff;
    double q = 0.707;
};

struct VoiceRecipe {
    std::string name;
    Wave wave = Wave::Sine;
    Curve pitch;            // Hz
    Curve duty;             // pulse width of the square wave, 0..1
    double vibratoRate = 0; // Hz
    Curve vibratoDepth;     // semitones
    double tremoloRate = 0; // Hz
    Curve tremoloDepth;     // 0..1
    double fmRatio = 0;     // modulator frequency / carrier frequency; 0 = no FM
    Curve fmIndex;          // radians of phase deviation
    double arpeggioStep = 0;
    std::vector<double> arpeggio; // semitone offsets, one per step
    EnvelopeShape envelope = EnvelopeShape::Constant;
    double attack = 0, hold = 0, decay = 0;
    double decayCurve = 1; // 1 linear, larger falls faster
    FilterRecipe lowpass, highpass, bandpass;
    double drive = 0; // tanh saturation; 0 = clean
    double gainDb = 0;
    double start = 0;
    unsigned seed = 0; // noise generator seed; 0 = taken from the voice's place in the recipe
};

struct SoundRecipe {
    std::string fileName; // the WAV file written
    int rate = 44100;
    double length = 0;     // seconds
    double loudness = -16; // loudest 100 ms, weighted, dB below full scale
    bool loop = false;     // the whole file is one seamless loop
    double crossfade = 0.05;
    std::vector<VoiceRecipe> voices;
};

// Parses one recipe. On failure returns false and describes the first error (with its line).
bool parseSoundRecipe(const std::string& text, SoundRecipe& recipe, std::string& error);

// The value of a curve at time t of a voice that lasts duration seconds.
double curveAt(const Curve& curve, double t, double duration);
