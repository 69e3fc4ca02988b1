// The generated sound effects: every file the intro and the game load passes the game's own
// chunk walk and loader, is a well-formed 16-bit PCM file at one of the two rates, is short
// unless it loops, reaches a healthy level without clipping, starts and ends at silence, and the
// three loops run on from their last sample into their first without a click. The generator
// writes the same bytes on every run.
#include "audio/sound.h"
#include "data_files.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace sound_files_test {
namespace {

using data_files::Bytes;
using data_files::dataFile;
using data_files::readBytes;

struct SoundFile {
    const char* name;
    bool loops;
};

// Slot order of the game screen, with the intro's whine first; the three loops are the intro
// whine, the lightning's rising hum and the catching paddle's hum.
const SoundFile SOUNDS[] = {
    {"whine.wav", true},     {"boing.wav", false},    {"effect.wav", false},
    {"bang.wav", false},     {"ao-laser.wav", false}, {"bassdrum.wav", false},
    {"byeball.wav", false},  {"wowpulse.wav", false}, {"saucer.wav", false},
    {"orchestr.wav", false}, {"effect2.wav", false},  {"sweepdow.wav", false},
    {"peow!.wav", false},    {"fanfare.wav", false},  {"padexplo.wav", false},
    {"ricochet.wav", false}, {"swordswi.wav", false}, {"gunfire.wav", false},
    {"humm.wav", true},      {"glass.wav", false},    {"orchblas.wav", false},
    {"voltage.wav", true},   {"thudclap.wav", false}, {"tank.wav", false},
    {"xplosht1.wav", false}, {"xploshor.wav", false},
};

std::uint32_t u32(const std::uint8_t* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint16_t u16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

// A file found through the game's chunk walk, with its samples.
struct Wave {
    Bytes bytes;
    WaveChunks chunks{};
    int formatTag = 0, channels = 0, rate = 0, bits = 0;
    std::vector<int> samples; // first channel
    double seconds() const { return static_cast<double>(samples.size()) / rate; }
};

Wave readWave(const char* name) {
    Wave w;
    EXPECT_TRUE(readBytes(dataFile(name), w.bytes)) << name;
    EXPECT_TRUE(
        findWaveChunks(w.bytes.data(), static_cast<std::uint32_t>(w.bytes.size()), &w.chunks))
        << name;
    if (w.chunks.format == nullptr || w.chunks.formatLength < 16) {
        ADD_FAILURE() << name << ": no usable format";
        return w;
    }
    w.formatTag = u16(w.chunks.format);
    w.channels = u16(w.chunks.format + 2);
    w.rate = static_cast<int>(u32(w.chunks.format + 4));
    w.bits = u16(w.chunks.format + 14);
    if (w.bits != 16 || w.channels < 1) {
        return w;
    }
    const std::uint32_t frame = 2u * static_cast<std::uint32_t>(w.channels);
    for (std::uint32_t at = 0; at + frame <= w.chunks.dataLength; at += frame) {
        w.samples.push_back(static_cast<std::int16_t>(u16(w.chunks.data + at)));
    }
    return w;
}

double toDb(double linear) {
    return 20 * std::log10(std::max(linear, 1e-9));
}

struct Levels {
    double peakDb, rmsDb, loudestDb; // loudest: 100 ms window, weighted as the ear hears
};

// Second-order filter of the audio cookbook, for the loudness weighting.
struct Section {
    double b0, b1, b2, a1, a2, x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    double step(double x) {
        const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};

Section section(double b0, double b1, double b2, double a0, double a1, double a2) {
    return {b0 / a0, b1 / a0, b2 / a0, a1 / a0, a2 / a0};
}

// The weighting the sounds are balanced by: deep bass below 40 Hz counts less and presence
// above 1.7 kHz 4 dB more, so a thunderclap and a glass tinkle can be compared.
std::vector<double> weighted(const std::vector<int>& s, int rate) {
    const double pi = 3.14159265358979323846;
    const double a = std::pow(10.0, 4.0 / 40);
    double w = 2 * pi * 1681.97 / rate, c = std::cos(w), alpha = std::sin(w) / (2 * 0.7071);
    const double k = 2 * std::sqrt(a) * alpha;
    Section shelf = section(a * ((a + 1) + (a - 1) * c + k), -2 * a * ((a - 1) + (a + 1) * c),
                            a * ((a + 1) + (a - 1) * c - k), (a + 1) - (a - 1) * c + k,
                            2 * ((a - 1) - (a + 1) * c), (a + 1) - (a - 1) * c - k);
    w = 2 * pi * 38.13 / rate;
    c = std::cos(w);
    alpha = std::sin(w) / (2 * 0.5);
    Section cut = section((1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + alpha, -2 * c, 1 - alpha);
    std::vector<double> out;
    for (int x : s) {
        out.push_back(cut.step(shelf.step(x / 32768.0)));
    }
    return out;
}

Levels measure(const std::vector<int>& s, int rate) {
    double peak = 0, sum = 0;
    for (int x : s) {
        peak = std::max(peak, std::fabs(x / 32768.0));
        sum += (x / 32768.0) * (x / 32768.0);
    }
    const std::vector<double> heard = weighted(s, rate);
    const std::size_t window = static_cast<std::size_t>(rate / 10);
    double loudest = 0;
    for (std::size_t begin = 0; begin == 0 || begin + window <= heard.size();
         begin += window / 20) {
        double energy = 0;
        for (std::size_t i = begin; i < begin + window && i < heard.size(); ++i) {
            energy += heard[i] * heard[i];
        }
        loudest = std::max(loudest, energy / window);
    }
    return {toDb(peak), toDb(std::sqrt(sum / std::max<std::size_t>(1, s.size()))),
            10 * std::log10(std::max(loudest, 1e-18))};
}

// The value below which `share` of the values lie.
double percentile(std::vector<double> values, double share) {
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(share * static_cast<double>(values.size() - 1))];
}

TEST(SoundFiles, PassTheGamesChunkWalkAsWellFormedPcm) {
    for (const SoundFile& sound : SOUNDS) {
        SCOPED_TRACE(sound.name);
        const Wave w = readWave(sound.name);
        EXPECT_EQ(w.formatTag, WAVE_FORMAT_PCM);
        EXPECT_TRUE(w.channels == 1 || w.channels == 2);
        EXPECT_TRUE(w.rate == 22050 || w.rate == 44100) << w.rate;
        EXPECT_EQ(w.bits, 16);
        EXPECT_EQ(u16(w.chunks.format + 12), 2 * w.channels) << "block align";
        EXPECT_EQ(u32(w.chunks.format + 8), static_cast<std::uint32_t>(w.rate * 2 * w.channels))
            << "bytes per second";
        EXPECT_EQ(w.chunks.dataLength % (2u * static_cast<std::uint32_t>(w.channels)), 0u);
        EXPECT_GT(w.samples.size(), 0u);

        // The RIFF length covers exactly the file, and its chunks tile it: each one whole, odd
        // bodies padded, one "fmt " before the single "data".
        const Bytes& b = w.bytes;
        ASSERT_GE(b.size(), 12u);
        EXPECT_EQ(u32(&b[4]) + 8u, b.size());
        std::size_t at = 12;
        int formats = 0, datas = 0;
        while (at + 8 <= b.size()) {
            const std::string id(reinterpret_cast<const char*>(&b[at]), 4);
            const std::size_t length = u32(&b[at + 4]);
            ASSERT_LE(at + 8 + length, b.size()) << id << " runs past the end";
            formats += id == "fmt " ? 1 : 0;
            datas += id == "data" ? 1 : 0;
            if (id == "data") {
                EXPECT_EQ(formats, 1) << "the format comes first";
            }
            at += 8 + length + (length & 1);
        }
        EXPECT_EQ(at, b.size()) << "bytes after the last chunk";
        EXPECT_EQ(formats, 1);
        EXPECT_EQ(datas, 1);
    }
}

TEST(SoundFiles, LoadIntoTheirSlotsThroughTheGamesLoader) {
    char cwd[PATH_MAX];
    ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
    ASSERT_EQ(chdir(PELLOID_DATA_DIR), 0);
    // With no sound device the loader still reads and checks each file and keeps its name.
    ASSERT_EQ(soundDevice, nullptr);
    for (int slot = 0; slot < static_cast<int>(std::size(SOUNDS)); ++slot) {
        loadSound(slot, SOUNDS[slot].name);
        ASSERT_NE(soundSlots[slot], nullptr) << SOUNDS[slot].name;
        EXPECT_EQ(soundSlots[slot]->fileName, SOUNDS[slot].name);
    }
    freeAllSounds();
    ASSERT_EQ(chdir(cwd), 0);
}

TEST(SoundFiles, AreShortUnlessTheyLoop) {
    for (const SoundFile& sound : SOUNDS) {
        const Wave w = readWave(sound.name);
        if (sound.loops) {
            EXPECT_GE(w.seconds(), 0.25) << sound.name;
            EXPECT_LE(w.seconds(), 5.0) << sound.name;
        } else {
            EXPECT_GE(w.seconds(), 0.1) << sound.name;
            EXPECT_LE(w.seconds(), 1.5) << sound.name;
        }
    }
}

// Levels: no sample reaches full scale (the generator's ceiling is -1 dBFS), none is faint, and
// the loudest 100 ms of the one-shots, as the ear weighs them, lie within a band of 6 dB, so
// none drowns the others. The table printed here is the one the sound recipes' README quotes.
TEST(SoundFiles, AreLoudWithoutClippingAndBalanced) {
    std::printf("%-14s %6s %8s %8s %9s\n", "file", "length", "peak", "rms", "loudness");
    double quietest = 0, loudest = -100;
    for (const SoundFile& sound : SOUNDS) {
        SCOPED_TRACE(sound.name);
        const Wave w = readWave(sound.name);
        const Levels l = measure(w.samples, w.rate);
        std::printf("%-14s %5.2fs %6.1fdB %6.1fdB %9.1fdB%s\n", sound.name, w.seconds(), l.peakDb,
                    l.rmsDb, l.loudestDb, sound.loops ? "  (loop)" : "");
        EXPECT_LE(l.peakDb, -0.9);
        EXPECT_GE(l.peakDb, -18.0);
        for (int x : w.samples) {
            ASSERT_TRUE(x > -32768 && x < 32767) << "a sample at full scale";
        }
        if (!sound.loops) {
            quietest = std::min(quietest, l.loudestDb);
            loudest = std::max(loudest, l.loudestDb);
        }
    }
    EXPECT_LE(loudest - quietest, 6.0) << "quietest " << quietest << " dB, loudest " << loudest;
}

TEST(SoundFiles, OneShotsStartAndEndAtSilence) {
    for (const SoundFile& sound : SOUNDS) {
        if (sound.loops) {
            continue;
        }
        const Wave w = readWave(sound.name);
        ASSERT_FALSE(w.samples.empty());
        EXPECT_LE(std::abs(w.samples.front()), 64) << sound.name;
        EXPECT_LE(std::abs(w.samples.back()), 64) << sound.name;
    }
}

// Played looped, the last sample is followed by the first: that step, and the bend through it,
// must look like any other in the sound, and the level must be the same on both sides of the
// seam. A loop cut at an arbitrary point fails on the step by far.
TEST(SoundFiles, LoopsRunOnIntoThemselvesWithoutAClick) {
    for (const SoundFile& sound : SOUNDS) {
        if (!sound.loops) {
            continue;
        }
        SCOPED_TRACE(sound.name);
        const Wave w = readWave(sound.name);
        const std::vector<int>& s = w.samples;
        const std::size_t n = s.size();
        ASSERT_GT(n, 1000u);
        std::vector<double> steps, bends;
        for (std::size_t i = 1; i < n; ++i) {
            steps.push_back(std::abs(s[i] - s[i - 1]));
            if (i + 1 < n) {
                bends.push_back(std::abs(s[i + 1] - 2 * s[i] + s[i - 1]));
            }
        }
        const double step = std::abs(s[0] - s[n - 1]);
        const double bendBefore = std::abs(s[0] - 2 * s[n - 1] + s[n - 2]);
        const double bendAfter = std::abs(s[1] - 2 * s[0] + s[n - 1]);
        EXPECT_LE(step, percentile(steps, 0.999));
        EXPECT_LE(bendBefore, percentile(bends, 0.999));
        EXPECT_LE(bendAfter, percentile(bends, 0.999));

        const std::size_t edge = static_cast<std::size_t>(w.rate / 50); // 20 ms
        auto rms = [&](std::size_t from) {
            double sum = 0;
            for (std::size_t i = from; i < from + edge; ++i) {
                sum += static_cast<double>(s[i]) * s[i];
            }
            return std::sqrt(sum / static_cast<double>(edge));
        };
        const Levels whole = measure(s, w.rate);
        const double overall = 32768.0 * std::pow(10.0, whole.rmsDb / 20);
        EXPECT_LE(std::fabs(rms(0) - rms(n - edge)), 0.25 * overall);
    }
}

} // namespace
} // namespace sound_files_test
