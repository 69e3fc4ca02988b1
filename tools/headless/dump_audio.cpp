// The dump's fields: song, sounds.
//
// `song` is the current song and whether it plays or stands paused (null without one).
// `sounds` lists every play, loop and stop that reached the sound device since the previous
// dump, with the frame it happened in and the pan and volume the slot's buffer played with
// (a call that passed 0 keeps the buffer's earlier setting, and the dump shows that setting).
#include "runner.h"

#include "audio/music.h"
#include "audio/sound.h"
#include "platform/headless/headless_audio.h"
#include "shell/screens.h"

namespace {

void tagSoundCall(const IDirectSoundBuffer* buffer, HeadlessSoundCall& call) {
    call.frame = framesRun;
    for (int slot = 0; slot < MAX_SOUND_SLOTS; ++slot) {
        if (soundSlots[slot] != nullptr && soundSlots[slot]->buffer == buffer) {
            call.slot = slot;
            return;
        }
    }
}

// The runner's sound calls are tagged from the program's first call on.
const bool TAGGING = (setHeadlessSoundTagger(tagSoundCall), true);

std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
        }
        if (static_cast<unsigned char>(c) >= 0x20) {
            out += c;
        }
    }
    return out + "\"";
}

std::string songField() {
    if (currentSong == nullptr) {
        return "null";
    }
    const bool paused = (currentSong->state.load() & STREAM_PAUSED) != 0;
    return "{\"file\":" + quoted(currentSongFile) + ",\"state\":\"" +
           (paused ? "paused" : "playing") + "\"}";
}

std::string soundsField() {
    std::string out = "[";
    for (const HeadlessSoundCall& call : takeHeadlessSoundCalls()) {
        if (out.size() > 1) {
            out += ",";
        }
        out += "{\"frame\":" + number(static_cast<long long>(call.frame)) + ",\"op\":\"" + call.op +
               "\",\"slot\":" + number(call.slot) + ",\"pan\":" + number(call.pan) +
               ",\"volume\":" + number(call.volume) + "}";
    }
    return out + "]";
}

} // namespace

void dumpAudio(std::string& out) {
    (void)TAGGING;
    field(out, "song", songField());
    field(out, "sounds", soundsField());
}
