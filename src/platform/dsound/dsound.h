// The sound device the game plays its effects on: static sample buffers, one voice each, played
// once or looping, stopped and rewound, with frequency, pan and volume controls in the units the
// game was written against (samples per second, hundredths of a decibel), and buffers that can
// be lost and restored. Names and result codes follow the platform the game expects; the mixing
// is ours and runs on the shared audio output.
#pragma once

#include "platform/win/win.h"

#include <cstddef>
#include <cstdint>
#include <vector>

using HRESULT = std::int32_t;
using ULONG = std::uint32_t;
using LONG = std::int32_t;
using WORD = std::uint16_t;

constexpr HRESULT DS_OK = 0;
constexpr HRESULT DSERR_GENERIC = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT DSERR_INVALIDPARAM = static_cast<HRESULT>(0x80070057u);
constexpr HRESULT DSERR_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
constexpr HRESULT DSERR_ALLOCATED = static_cast<HRESULT>(0x8878000Au);
constexpr HRESULT DSERR_CONTROLUNAVAIL = static_cast<HRESULT>(0x8878001Eu);
constexpr HRESULT DSERR_INVALIDCALL = static_cast<HRESULT>(0x88780032u);
constexpr HRESULT DSERR_BADFORMAT = static_cast<HRESULT>(0x88780064u);
constexpr HRESULT DSERR_NODRIVER = static_cast<HRESULT>(0x88780078u);
constexpr HRESULT DSERR_BUFFERLOST = static_cast<HRESULT>(0x88780096u);

// Cooperative level.
constexpr DWORD DSSCL_NORMAL = 0x00000001;
// Buffer capabilities.
constexpr DWORD DSBCAPS_PRIMARYBUFFER = 0x00000001;
constexpr DWORD DSBCAPS_STATIC = 0x00000002;
constexpr DWORD DSBCAPS_CTRLFREQUENCY = 0x00000020;
constexpr DWORD DSBCAPS_CTRLPAN = 0x00000040;
constexpr DWORD DSBCAPS_CTRLVOLUME = 0x00000080;
// Play flags, status bits, lock flags.
constexpr DWORD DSBPLAY_LOOPING = 0x00000001;
constexpr DWORD DSBSTATUS_PLAYING = 0x00000001;
constexpr DWORD DSBSTATUS_BUFFERLOST = 0x00000002;
constexpr DWORD DSBSTATUS_LOOPING = 0x00000004;
constexpr DWORD DSBLOCK_FROMWRITECURSOR = 0x00000001;
constexpr DWORD DSBLOCK_ENTIREBUFFER = 0x00000002;
// Ranges of the controls.
constexpr LONG DSBPAN_LEFT = -10000;
constexpr LONG DSBPAN_CENTER = 0;
constexpr LONG DSBPAN_RIGHT = 10000;
constexpr LONG DSBVOLUME_MIN = -10000;
constexpr LONG DSBVOLUME_MAX = 0;
constexpr DWORD DSBFREQUENCY_ORIGINAL = 0;
constexpr DWORD DSBFREQUENCY_MIN = 100;
constexpr DWORD DSBFREQUENCY_MAX = 100000;
constexpr DWORD DSBSIZE_MIN = 4;
constexpr DWORD DSBSIZE_MAX = 0x0FFFFFFF;

constexpr WORD WAVE_FORMAT_PCM = 1;

// The sample format, laid out as the 18 bytes of a WAV file's "fmt " chunk.
struct WAVEFORMATEX {
    WORD wFormatTag;
    WORD nChannels;
    DWORD nSamplesPerSec;
    DWORD nAvgBytesPerSec;
    WORD nBlockAlign;
    WORD wBitsPerSample;
    WORD cbSize;
};
// The bytes of WAVEFORMATEX as a file stores them (the struct itself is padded to 20).
constexpr std::size_t WAVEFORMATEX_BYTES = 18;

struct DSBUFFERDESC {
    DWORD dwSize;
    DWORD dwFlags;
    DWORD dwBufferBytes;
    DWORD dwReserved;
    WAVEFORMATEX* lpwfxFormat;
};

class IDirectSound;

class IDirectSoundBuffer {
  public:
    HRESULT GetCurrentPosition(DWORD* playCursor, DWORD* writeCursor);
    HRESULT GetFrequency(DWORD* frequency);
    HRESULT GetPan(LONG* pan);
    HRESULT GetVolume(LONG* volume);
    HRESULT GetStatus(DWORD* status);
    HRESULT Lock(DWORD offset, DWORD bytes, void** part1, DWORD* bytes1, void** part2,
                 DWORD* bytes2, DWORD flags);
    HRESULT Unlock(void* part1, DWORD bytes1, void* part2, DWORD bytes2);
    HRESULT Play(DWORD reserved, DWORD priority, DWORD flags);
    HRESULT Stop();
    HRESULT SetCurrentPosition(DWORD position);
    HRESULT SetFrequency(DWORD frequency);
    HRESULT SetPan(LONG pan);
    HRESULT SetVolume(LONG volume);
    HRESULT Restore();
    ULONG Release();

    // Ours. Everything the mixer reads changes only under the output's lock.
    IDirectSound* device = nullptr; // the device that made it, until that device is released
    DWORD caps = 0;
    WAVEFORMATEX format{};
    std::vector<std::uint8_t> bytes; // the buffer's memory, in its own format
    std::vector<float> samples;      // the same sound at the output's rate, as float frames
    int channels = 1;                // of `samples`: 1 or 2
    DWORD frequency = 0;
    LONG pan = 0;
    LONG volume = 0;
    float leftGain = 1.0f;
    float rightGain = 1.0f;
    bool playing = false;
    bool looping = false;
    bool lost = false;
    int locks = 0;
    std::size_t position = 0; // next frame of `samples` to play
};

class IDirectSound {
  public:
    HRESULT SetCooperativeLevel(HWND window, DWORD level);
    HRESULT CreateSoundBuffer(const DSBUFFERDESC* desc, IDirectSoundBuffer** buffer, void* outer);
    ULONG Release();
};

HRESULT DirectSoundCreate(void* guid, IDirectSound** device, void* outer);

// ---- Ours, for the audio output, the backends and the tests.
// Adds every playing buffer into `out` (stereo frames); called by the output with its lock.
void mixSoundBuffers(float* out, int frames);
// True when no buffer plays (with the render lock held).
bool soundBuffersSilent();
// Marks every sound buffer lost, as when another program takes the sound card.
void loseAllSoundBuffers();
// Left and right gains for a pan and a volume in hundredths of a decibel: the volume
// attenuates both sides, a pan attenuates the side away from it.
void gainsForPanVolume(LONG pan, LONG volume, float* left, float* right);
