// The audio output on an SDL audio device: stereo float at 48 kHz in callbacks of 512 frames
// (10.7 ms), the sound device's and the MIDI streams' mixing done in the callback. How the
// device's failures map onto the sound start-up's questions: no audio driver at all, or no
// device to open, is "no sound card"; a device that is busy is "another application has it";
// anything else is a plain failure.
#include "platform/backend_audio.h"
#include "platform/dsound/dsound.h"
#include "platform/sdl/sdl_backend.h"

#include <SDL.h>
#include <cstring>
#include <string>

namespace {

constexpr int CALLBACK_FRAMES = 512;

SDL_AudioDeviceID device = 0;
BackendAudioRender deviceRender = nullptr;
bool deviceResting = false;
bool deviceLockedToRest = false;

// A paused SDL device still wakes its thread for every buffer to play silence. Where that
// thread is SDL's own, holding the device's lock keeps it asleep until the output wakes; a
// driver that runs the callback on its sound server's thread (PipeWire) is only paused, since
// holding its lock would stall that thread.
bool lockToRest() {
    const char* driver = SDL_GetCurrentAudioDriver();
    if (driver == nullptr) {
        return false;
    }
    const std::string name = driver;
    return name == "alsa" || name == "pulseaudio" || name == "dsp" || name == "sndio" ||
           name == "disk" || name == "dummy";
}

void SDLCALL fillAudio(void*, Uint8* stream, int length) {
    deviceRender(reinterpret_cast<float*>(stream), length / static_cast<int>(2 * sizeof(float)));
}

bool mentions(const std::string& text, const char* words) {
    return text.find(words) != std::string::npos;
}

// SDL reports why a device would not open only as text; the system's own error texts say
// whether the device was busy or missing.
BackendAudioResult failureFromError(const char* error) {
    const std::string text = error != nullptr ? error : "";
    if (mentions(text, "busy") || mentions(text, "Busy")) {
        return BackendAudioResult::Busy;
    }
    if (mentions(text, "No such file") || mentions(text, "No such device") ||
        mentions(text, "No available") || mentions(text, "no available") ||
        mentions(text, "not available")) {
        return BackendAudioResult::NoDevice;
    }
    return BackendAudioResult::Failed;
}

SDL_AudioFormat sdlFormat(const WAVEFORMATEX& format) {
    return format.wBitsPerSample == 8 ? AUDIO_U8 : AUDIO_S16LSB;
}

} // namespace

BackendAudioResult backendOpenAudio(BackendAudioRender render) {
    if (SDL_WasInit(SDL_INIT_AUDIO) == 0 && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        return BackendAudioResult::NoDevice; // no audio driver works on this system
    }
    SDL_AudioSpec wanted{};
    wanted.freq = AUDIO_OUTPUT_RATE;
    wanted.format = AUDIO_F32SYS;
    wanted.channels = 2;
    wanted.samples = CALLBACK_FRAMES;
    wanted.callback = fillAudio;
    SDL_AudioSpec obtained{};
    deviceRender = render;
    device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (device == 0) {
        return failureFromError(SDL_GetError());
    }
    sdlStartSynth(AUDIO_OUTPUT_RATE);
    deviceResting = false;
    SDL_PauseAudioDevice(device, 0);
    return BackendAudioResult::Ok;
}

void backendRestAudio(bool rest) {
    if (device == 0 || rest == deviceResting) {
        return;
    }
    deviceResting = rest;
    if (rest) {
        SDL_PauseAudioDevice(device, 1);
        deviceLockedToRest = lockToRest();
        if (deviceLockedToRest) {
            SDL_LockAudioDevice(device);
        }
    } else {
        if (deviceLockedToRest) {
            SDL_UnlockAudioDevice(device);
            deviceLockedToRest = false;
        }
        SDL_PauseAudioDevice(device, 0);
    }
}

void backendCloseAudio() {
    if (device != 0) {
        backendRestAudio(false); // the device's thread must be free to end
        SDL_CloseAudioDevice(device);
        device = 0;
    }
}

bool backendAudioLost() {
    return device != 0 && SDL_GetAudioDeviceStatus(device) == SDL_AUDIO_STOPPED;
}

void backendAudioCatchUp() {}

std::vector<float> backendConvertSamples(const WAVEFORMATEX& format, std::uint32_t rate,
                                         const std::uint8_t* data, std::uint32_t length) {
    std::vector<float> converted;
    SDL_AudioStream* stream = SDL_NewAudioStream(
        sdlFormat(format), static_cast<Uint8>(format.nChannels), static_cast<int>(rate),
        AUDIO_F32SYS, static_cast<Uint8>(format.nChannels), AUDIO_OUTPUT_RATE);
    if (stream == nullptr) {
        return converted;
    }
    // Whole sample frames only: a trailing part of a frame is no sound.
    const std::uint32_t whole = length - length % format.nBlockAlign;
    if (SDL_AudioStreamPut(stream, data, static_cast<int>(whole)) == 0 &&
        SDL_AudioStreamFlush(stream) == 0) {
        const int available = SDL_AudioStreamAvailable(stream);
        converted.resize(static_cast<std::size_t>(available) / sizeof(float));
        const int got = SDL_AudioStreamGet(stream, converted.data(), available);
        converted.resize(got > 0 ? static_cast<std::size_t>(got) / sizeof(float) : 0);
    }
    SDL_FreeAudioStream(stream);
    // A partial frame at the end would shift the channels of a stereo sound.
    converted.resize(converted.size() - converted.size() % format.nChannels);
    return converted;
}

void backendSoundCall(const IDirectSoundBuffer*, BackendSoundOp, int, int) {}
