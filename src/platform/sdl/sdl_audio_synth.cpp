// The General MIDI synthesizer: FluidSynth with the player's SoundFont (the `soundfont`
// setting, or PELLOID_SOUNDFONT) or else one from the system's standard sf2 directories. One the
// player chose that cannot be read or loaded gives way to the system's, with a line that says
// so. Loading a SoundFont (its headers: the
// samples are read per instrument, see below) still takes tens of milliseconds, and the first
// read of a large file from a cold disk far more, so it happens on a thread of its own once
// the audio output is open; the synthesizer is handed to the audio callback only when it is
// complete, and until then the MIDI streams stand still. Without any SoundFont there is no music
// and one line on stderr.
#include "platform/backend_audio.h"
#include "platform/controls/settings.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/sdl/sdl_soundfont.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fluidsynth.h>
#include <malloc.h>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// FluidSynth's own gain of 0.2 leaves a single note near -26 dBFS. At this gain the songs sit
// near -26 dBFS RMS with peaks near -7 dBFS, about 5 dB under the sound effects (the songs are
// balanced against it: change both together).
constexpr double SYNTH_GAIN = 0.6;

// Samples are read from the SoundFont only for the instruments some channel has selected
// (FluidSynth's dynamic sample loading): the whole General MIDI set would hold 150 MB. The
// channels after the sixteen a song plays on hold the instruments of the song about to start:
// their samples are read on the main thread before the song's program changes play in the
// audio callback. The last song's instruments that the next one does not use are let go there
// too, before the next one's are read (FluidSynth does not unload a sample a voice still plays).
constexpr int SONG_CHANNELS = 16;
constexpr int HOLDING_CHANNELS = 16;
constexpr int SYNTH_CHANNELS = SONG_CHANNELS + HOLDING_CHANNELS;
constexpr int DRUM_CHANNEL = 9;

struct Instrument {
    int channel;
    int bankMsb;
    int bankLsb;
    int program;
    bool operator==(const Instrument&) const = default;
};

// What a song about to start needs: the instruments it selects, and the channels that play
// before selecting any (they sound with whatever the channel has, the first program when it
// has nothing yet).
struct SongNeeds {
    std::vector<Instrument> instruments;
    std::vector<int> channelsPlayingAsTheyAre;
    bool operator==(const SongNeeds&) const = default;
};

std::mutex instrumentLock;
SongNeeds wanted;
SongNeeds held;
std::optional<Instrument> holding[HOLDING_CHANNELS]; // what each holding channel holds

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

// The SoundFont to load: the player's (`asked`, empty for none) or the system's.
std::string findSoundFont(const std::string& asked, const std::string& askedBy) {
    std::string complaint;
    std::string path = chooseSoundFont(asked, askedBy, readable, complaint);
    if (!complaint.empty()) {
        std::fprintf(stderr, "%s\n", complaint.c_str());
    }
    return path;
}

// Loads the player's SoundFont, or the system's when that one is not a SoundFont FluidSynth
// can load; false when none loads.
bool loadSoundFont(fluid_synth_t* synth, std::string path) {
    const Settings& settings = settingsInForce();
    if (fluid_synth_sfload(synth, path.c_str(), 1) != FLUID_FAILED) {
        return true;
    }
    if (!settings.soundfont.empty() && path == settings.soundfont) {
        std::fprintf(stderr,
                     "pelloid: the SoundFont %s (from %s) could not be loaded; using the "
                     "system's SoundFont instead\n",
                     path.c_str(), settings.soundfontNamedBy.c_str());
        path = findSoundFont("", "");
        if (!path.empty() && fluid_synth_sfload(synth, path.c_str(), 1) != FLUID_FAILED) {
            return true;
        }
    }
    if (!path.empty()) {
        std::fprintf(stderr,
                     "pelloid: the SoundFont %s could not be loaded; playing without music\n",
                     path.c_str());
    }
    return false;
}

// What a run of bank selects, program changes and first notes asks of the synthesizer.
SongNeeds needsOf(const std::uint32_t* messages, int count) {
    int bankMsb[SONG_CHANNELS] = {};
    int bankLsb[SONG_CHANNELS] = {};
    SongNeeds needs;
    for (int i = 0; i < count; ++i) {
        const int status = static_cast<int>(messages[i] & 0xF0);
        const int channel = static_cast<int>(messages[i] & 0x0F);
        const int data1 = static_cast<int>((messages[i] >> 8) & 0x7F);
        const int data2 = static_cast<int>((messages[i] >> 16) & 0x7F);
        if (status == 0xB0 && data1 == 0) {
            bankMsb[channel] = data2;
        } else if (status == 0xB0 && data1 == 32) {
            bankLsb[channel] = data2;
        } else if (status == 0xC0) {
            const Instrument instrument{channel, bankMsb[channel], bankLsb[channel], data1};
            if (std::find(needs.instruments.begin(), needs.instruments.end(), instrument) ==
                needs.instruments.end()) {
                needs.instruments.push_back(instrument);
            }
        } else if (status == 0x90) {
            needs.channelsPlayingAsTheyAre.push_back(channel);
        }
    }
    return needs;
}

bool contains(const std::vector<Instrument>& instruments, const Instrument& instrument) {
    return std::find(instruments.begin(), instruments.end(), instrument) != instruments.end();
}

// A holding channel plays the song channel's part: the same kind (drums or melodic) and the
// same bank selects before the program change, so FluidSynth finds the same instrument.
void selectOnHoldingChannel(fluid_synth_t* s, int slot, const Instrument& instrument) {
    const int channel = SONG_CHANNELS + slot;
    fluid_synth_set_channel_type(
        s, channel, instrument.channel == DRUM_CHANNEL ? CHANNEL_TYPE_DRUM : CHANNEL_TYPE_MELODIC);
    fluid_synth_cc(s, channel, 0, instrument.bankMsb);
    fluid_synth_cc(s, channel, 32, instrument.bankLsb);
    fluid_synth_program_change(s, channel, instrument.program);
    holding[slot] = instrument;
}

// Readies what the song about to start needs. A song channel that plays before selecting
// anything, and has nothing selected, gets the first program, as a General MIDI channel
// starts. The last song's instruments that the new one does not use are let go first (from
// the song channels that select their instrument before they play, and from the holding
// channels), then the new ones are read: the two songs' samples are never in memory together.
// Called with instrumentLock held.
void holdWantedInstruments(fluid_synth_t* s) {
    for (const int channel : wanted.channelsPlayingAsTheyAre) {
        if (fluid_synth_get_channel_preset(s, channel) == nullptr) {
            fluid_synth_program_change(s, channel, 0);
        }
    }
    if (wanted == held) {
        return;
    }
    const auto& asTheyAre = wanted.channelsPlayingAsTheyAre;
    for (const Instrument& instrument : wanted.instruments) {
        if (std::find(asTheyAre.begin(), asTheyAre.end(), instrument.channel) == asTheyAre.end()) {
            fluid_synth_unset_program(s, instrument.channel);
        }
    }
    const std::vector<Instrument> needed(
        wanted.instruments.begin(),
        wanted.instruments.begin() +
            std::min(static_cast<int>(wanted.instruments.size()), HOLDING_CHANNELS));
    for (int slot = 0; slot < HOLDING_CHANNELS; ++slot) {
        if (holding[slot] && !contains(needed, *holding[slot])) {
            fluid_synth_unset_program(s, SONG_CHANNELS + slot);
            holding[slot].reset();
        }
    }
    for (const Instrument& instrument : needed) {
        if (std::any_of(std::begin(holding), std::end(holding),
                        [&](const auto& channel) { return channel && *channel == instrument; })) {
            continue;
        }
        for (int slot = 0; slot < HOLDING_CHANNELS; ++slot) {
            if (!holding[slot]) {
                selectOnHoldingChannel(s, slot, instrument);
                break;
            }
        }
    }
    held = wanted;
}

void loadSynth(int rate) {
    for (int level = FLUID_PANIC; level < LAST_LOG_LEVEL; ++level) {
        fluid_set_log_function(level, quiet, nullptr);
    }
    const Settings& chosen = settingsInForce();
    const std::string path = findSoundFont(chosen.soundfont, chosen.soundfontNamedBy);
    if (path.empty()) {
        std::fputs("pelloid: no General MIDI SoundFont in /usr/share/sounds/sf2 (install "
                   "fluid-soundfont-gm, or choose one: soundfont = FILE in pelloid.conf); "
                   "playing without music\n",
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
    fluid_settings_setint(settings, "synth.midi-channels", SYNTH_CHANNELS);
    fluid_settings_setint(settings, "synth.dynamic-sample-loading", 1);
    fluid_synth_t* synth = new_fluid_synth(settings);
    if (synth == nullptr) {
        delete_fluid_settings(settings);
        return;
    }
    if (!loadSoundFont(synth, path)) {
        delete_fluid_synth(synth);
        delete_fluid_settings(settings);
        return;
    }
    // Every channel starts with the first program selected; nothing is needed before a song
    // asks, and a song may have asked while the SoundFont was loading.
    for (int channel = 0; channel < SYNTH_CHANNELS; ++channel) {
        fluid_synth_unset_program(synth, channel);
    }
    std::lock_guard<std::mutex> lock(instrumentLock);
    holdWantedInstruments(synth);
    readySynth.store(synth, std::memory_order_release);
    // Reading the SoundFont's headers left freed pages in this thread's heap.
    malloc_trim(0);
}

fluid_synth_t* synth() {
    return readySynth.load(std::memory_order_acquire);
}

} // namespace

void sdlStartSynth(int rate) {
    if (!loadStarted) {
        loadStarted = true;
        // FluidSynth allocates each instrument's samples block by block and frees them when
        // the instrument is let go. glibc's sliding threshold would move such blocks into the
        // heap once the first ones are freed, where they stay resident after the next free; a
        // fixed threshold keeps them mapped on their own and given back whole.
        mallopt(M_MMAP_THRESHOLD, 64 * 1024);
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

void backendSynthPrepare(const std::uint32_t* messages, int count) {
    std::lock_guard<std::mutex> lock(instrumentLock);
    wanted = needsOf(messages, count);
    if (fluid_synth_t* s = synth()) {
        holdWantedInstruments(s);
        malloc_trim(0); // what the last song's smaller samples left in the heaps
    }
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
