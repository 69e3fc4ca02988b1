// The General MIDI synthesizer: FluidSynth with a SoundFont from the system's standard sf2
// directories (or the file named by PELLOID_SOUNDFONT). Loading a SoundFont takes from 40 ms
// to half a second, so it happens on a thread of its own once the audio output is open; the
// synthesizer is handed to the audio callback only when it is complete, and until then the
// MIDI streams stand still. Without any SoundFont there is no music and one line on stderr.
#include "platform/backend_audio.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fluidsynth.h>
#include <string>
#include <thread>
#include <unistd.h>

void sdlStartSynth(int rate);

namespace {

// FluidSynth's own gain of 0.2 leaves a single note near -26 dBFS. At this gain the songs sit
// near -26 dBFS RMS with peaks near -7 dBFS, about 5 dB under the sound effects (the songs are
// balanced against it: change both together).
constexpr double SYNTH_GAIN = 0.6;

const char* const SOUNDFONT_DIRECTORIES[] = {
    "/usr/share/sounds/sf2",
    "/usr/share/soundfonts",
    "/usr/local/share/sounds/sf2",
    "/usr/local/share/soundfonts",
};
// Best first: the full General MIDI set, the small one, whatever the system calls its default.
const char* const SOUNDFONT_NAMES[] = {"FluidR3_GM.sf2", "TimGM6mb.sf2", "default-GM.sf2",
                                       "default.sf2"};

std::atomic<fluid_synth_t*> readySynth{nullptr};
std::thread loader;
bool loadStarted = false;

// Joins the loader when the program ends, so that it never runs into the exit. The synthesizer
// itself is left to the end of the process: the audio thread may still hold it.
struct LoaderJoin {
    ~LoaderJoin() {
        if (loader.joinable()) {
            loader.join();
        }
    }
} loaderJoin;

void quiet(int, const char*, void*) {}

bool readable(const std::string& path) {
    return access(path.c_str(), R_OK) == 0;
}

std::string findSoundFont() {
    const char* chosen = std::getenv("PELLOID_SOUNDFONT");
    if (chosen != nullptr && *chosen != '\0') {
        return chosen;
    }
    for (const char* name : SOUNDFONT_NAMES) {
        for (const char* directory : SOUNDFONT_DIRECTORIES) {
            const std::string path = std::string(directory) + "/" + name;
            if (readable(path)) {
                return path;
            }
        }
    }
    return {};
}

void loadSynth(int rate) {
    for (int level = FLUID_PANIC; level < LAST_LOG_LEVEL; ++level) {
        fluid_set_log_function(level, quiet, nullptr);
    }
    const std::string path = findSoundFont();
    if (path.empty()) {
        std::fputs("pelloid: no General MIDI SoundFont in /usr/share/sounds/sf2 (install "
                   "fluid-soundfont-gm or set PELLOID_SOUNDFONT); playing without music\n",
                   stderr);
        return;
    }
    fluid_settings_t* settings = new_fluid_settings();
    if (settings == nullptr) {
        return;
    }
    fluid_settings_setnum(settings, "synth.sample-rate", rate);
    fluid_settings_setnum(settings, "synth.gain", SYNTH_GAIN);
    fluid_settings_setint(settings, "synth.cpu-cores", 1);
    fluid_synth_t* synth = new_fluid_synth(settings);
    if (synth == nullptr) {
        delete_fluid_settings(settings);
        return;
    }
    if (fluid_synth_sfload(synth, path.c_str(), 1) == FLUID_FAILED) {
        std::fprintf(stderr,
                     "pelloid: the SoundFont %s could not be loaded; playing without "
                     "music\n",
                     path.c_str());
        delete_fluid_synth(synth);
        delete_fluid_settings(settings);
        return;
    }
    readySynth.store(synth, std::memory_order_release);
}

fluid_synth_t* synth() {
    return readySynth.load(std::memory_order_acquire);
}

} // namespace

void sdlStartSynth(int rate) {
    if (!loadStarted) {
        loadStarted = true;
        loader = std::thread(loadSynth, rate);
    }
}

bool backendSynthReady() {
    return synth() != nullptr;
}

void backendSynthShortMessage(std::uint32_t message) {
    fluid_synth_t* s = synth();
    if (s == nullptr) {
        return;
    }
    const int status = static_cast<int>(message & 0xF0);
    const int channel = static_cast<int>(message & 0x0F);
    const int data1 = static_cast<int>((message >> 8) & 0x7F);
    const int data2 = static_cast<int>((message >> 16) & 0x7F);
    switch (status) {
    case 0x80:
        fluid_synth_noteoff(s, channel, data1);
        break;
    case 0x90:
        fluid_synth_noteon(s, channel, data1, data2); // velocity 0 is a note off
        break;
    case 0xA0:
        fluid_synth_key_pressure(s, channel, data1, data2);
        break;
    case 0xB0:
        fluid_synth_cc(s, channel, data1, data2);
        break;
    case 0xC0:
        fluid_synth_program_change(s, channel, data1);
        break;
    case 0xD0:
        fluid_synth_channel_pressure(s, channel, data1);
        break;
    case 0xE0:
        fluid_synth_pitch_bend(s, channel, data1 | (data2 << 7));
        break;
    default:
        break;
    }
}

void backendSynthSysex(const std::uint8_t* data, int length) {
    fluid_synth_t* s = synth();
    if (s == nullptr || length < 2) {
        return;
    }
    // FluidSynth takes the message without its F0 ... F7 frame.
    const int inner = data[length - 1] == 0xF7 ? length - 2 : length - 1;
    fluid_synth_sysex(s, reinterpret_cast<const char*>(data + 1), inner, nullptr, nullptr, nullptr,
                      0);
}

void backendSynthNotesOff() {
    if (fluid_synth_t* s = synth()) {
        fluid_synth_all_notes_off(s, -1);
    }
}

void backendSynthRender(float* left, float* right, int frames) {
    if (fluid_synth_t* s = synth()) {
        fluid_synth_write_float(s, frames, left, 0, 1, right, 0, 1);
    }
}
