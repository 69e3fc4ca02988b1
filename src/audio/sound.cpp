/*
 * Keeps up to MAX_SOUND_SLOTS sound effects as static DirectSound buffers loaded from WAV files,
 * on one device that can be given up and taken back. initSound creates the device, asking the
 * player what to do on a failure only while no display object exists. It then sets the cooperative
 * level, plays the primary buffer and rebuilds every slot that holds a record. suspendSound drops
 * the buffers and the device but keeps the slot records. loadSound parses a file with
 * findWaveChunks and, when a device is present, copies its samples into a new buffer. Play and
 * stop restore lost buffers by reloading their slots.
 */
#include "audio/sound.h"

#include "services/file_reading.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

IDirectSound* soundDevice = nullptr;
IDirectSoundBuffer* primarySoundBuffer = nullptr;
SoundSlot* soundSlots[MAX_SOUND_SLOTS] = {};
double panScale = 1.0;

namespace {

// See NOT-BUGS.md, ""Direct X" in the texts".
const char CAPTION[] = "Pelloid";
const char ALLOCATED_TEXT[] =
    "Another Windows application has control of the sound system. \nABORT will exit.  RETRY "
    "will attempt to get sound system after other application releases it.  IGNORE will "
    "continue without sound effects.";
const char NO_DRIVER_TEXT[] = "Direct X can not find your sound card.  \nDo you wish to continue "
                              "this application without sound?";
const char CREATE_FAILED_TEXT[] = "Direct X failed to start the sound system.  \nDo you wish to "
                                  "continue this application without sound?";
const char COOPERATION_TEXT[] =
    "Direct X sound system failed to get the proper cooperation level with another "
    "application.  \nDo you wish to continue this program without sound?";
const char PRIMARY_CREATE_TEXT[] =
    "Direct X sound system failed to initialize. \n (lpPrimaryBuffer create) \nDo you wish to "
    "continue this program without sound?";
const char PRIMARY_PLAY_TEXT[] =
    "Direct X sound system failed to initialize. \n (lpPrimaryBuffer playLooping) \nDo you wish "
    "to continue this program without sound?";

// For these questions, No quits the program and Yes goes on without sound.
constexpr UINT QUESTION = MB_YESNO | MB_ICONQUESTION;

bool validSlot(int slot) {
    return slot >= 0 && slot < MAX_SOUND_SLOTS;
}

// Writes the cause to stderr and exits. Callers pass 10 to 13 to tell apart which start-up failure
// the player chose to quit on.
[[noreturn]] void quitAtSoundStartup(const char* cause, int exitCode) {
    std::fprintf(stderr, "pelloid: %s; quitting as asked\n", cause);
    std::exit(exitCode);
}

// The primary buffer is released before the device it came from, and each pointer is nulled, so
// calling again does nothing.
void releaseDevice() {
    if (primarySoundBuffer != nullptr) {
        primarySoundBuffer->Release();
        primarySoundBuffer = nullptr;
    }
    if (soundDevice != nullptr) {
        soundDevice->Release();
        soundDevice = nullptr;
    }
}

// A failure after the device was had: the question (unless quiet), then no sound. The device
// is let go before a chosen exit too, so that no audio thread outlives the program's data.
void failAfterCreate(HWND window, bool quiet, const char* text, const char* cause) {
    const bool quit = !quiet && MessageBoxA(window, text, CAPTION, QUESTION) == IDNO;
    releaseDevice();
    if (quit) {
        quitAtSoundStartup(cause, 13);
    }
}

// DirectSoundCreate with the start-up's questions. True when the device is had.
bool createDevice(HWND window, bool quiet) {
    // Loops only while the player answers anything but Abort or Ignore to a device held by another
    // program; every other outcome returns or exits.
    for (;;) {
        const HRESULT result = DirectSoundCreate(nullptr, &soundDevice, nullptr);
        if (result == DS_OK) {
            return true;
        }
        // Reset so that a failed create always leaves soundDevice null, which stands for sound
        // being off.
        soundDevice = nullptr;
        if (quiet) {
            return false;
        }
        if (result == DSERR_ALLOCATED) {
            const int answer = MessageBoxA(window, ALLOCATED_TEXT, CAPTION,
                                           MB_ABORTRETRYIGNORE | MB_ICONINFORMATION);
            if (answer == IDABORT) {
                quitAtSoundStartup("another program holds the sound device", 10);
            }
            if (answer == IDIGNORE) {
                return false;
            }
            continue; // Retry, or any other answer
        }
        if (result == DSERR_NODRIVER) {
            if (MessageBoxA(window, NO_DRIVER_TEXT, CAPTION, QUESTION) == IDNO) {
                quitAtSoundStartup("no sound device found", 11);
            }
            return false;
        }
        if (MessageBoxA(window, CREATE_FAILED_TEXT, CAPTION, QUESTION) == IDNO) {
            quitAtSoundStartup("the sound device failed to start", 12);
        }
        return false;
    }
}

// The slot's buffer, filled with the WAV's data. False leaves the slot for the caller to empty.
bool createSlotBuffer(SoundSlot& record, const WaveChunks& chunks) {
    WAVEFORMATEX format = waveFormat(chunks);
    DSBUFFERDESC desc{};
    desc.dwSize = sizeof(desc);
    // A static buffer the size of the data chunk, with the frequency, pan and volume controls that
    // playWithFlags sets.
    desc.dwFlags = DSBCAPS_STATIC | DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLPAN | DSBCAPS_CTRLVOLUME;
    desc.dwBufferBytes = chunks.dataLength;
    desc.lpwfxFormat = &format;
    if (soundDevice->CreateSoundBuffer(&desc, &record.buffer, nullptr) != DS_OK) {
        record.buffer = nullptr;
        return false;
    }
    void* part1 = nullptr;
    void* part2 = nullptr;
    DWORD bytes1 = 0;
    DWORD bytes2 = 0;
    // On a failed Lock the created buffer stays in record.buffer, and freeSound releases it when
    // the caller empties the slot.
    if (record.buffer->Lock(0, chunks.dataLength, &part1, &bytes1, &part2, &bytes2, 0) != DS_OK) {
        return false;
    }
    // Lock can return the region in two parts; they are filled in order from the data chunk.
    std::memcpy(part1, chunks.data, bytes1);
    if (bytes2 != 0) {
        std::memcpy(part2, chunks.data + bytes1, bytes2);
    }
    record.buffer->Unlock(part1, bytes1, part2, bytes2);
    return true;
}

void playWithFlags(int slot, int frequency, int pan, int volume, DWORD flags) {
    if (soundDevice == nullptr || !validSlot(slot) || soundSlots[slot] == nullptr ||
        soundSlots[slot]->buffer == nullptr) {
        return;
    }
    IDirectSoundBuffer* buffer = soundSlots[slot]->buffer;
    // A zero frequency, pan or volume keeps the buffer's current value, so 0 cannot be used to
    // centre the pan or set volume 0.
    if (frequency != 0) {
        buffer->SetFrequency(static_cast<DWORD>(frequency));
    }
    if (pan != 0) {
        buffer->SetPan(pan);
    }
    if (volume != 0) {
        buffer->SetVolume(volume);
    }
    if (buffer->Play(0, 0, flags) == DSERR_BUFFERLOST) {
        // Restoring reloads every lost slot, which can replace this slot's buffer or empty the
        // slot, so the slot is looked up again before the one retry.
        restoreLostSounds();
        if (soundSlots[slot] != nullptr && soundSlots[slot]->buffer != nullptr) {
            soundSlots[slot]->buffer->Play(0, 0, flags);
        }
    }
}

} // namespace

void startSound(HWND window) {
    // Every slot is emptied first, so the reload loop in initSound finds nothing to rebuild. A
    // device that is already held is kept as it is.
    freeAllSounds();
    initSound(window);
}

void initSound(HWND window) {
    if (soundDevice != nullptr) {
        return;
    }
    // After start-up (the display exists) the device is taken back without a word.
    const bool quiet = displayObjectExists();
    if (!createDevice(window, quiet)) {
        return;
    }
    // From here on each failure goes through failAfterCreate, which releases the primary buffer
    // and the device, so a half-built device is never left in soundDevice.
    if (soundDevice->SetCooperativeLevel(window, DSSCL_NORMAL) != DS_OK) {
        failAfterCreate(window, quiet, COOPERATION_TEXT, "the sound device refused to cooperate");
        return;
    }
    DSBUFFERDESC desc{};
    desc.dwSize = sizeof(desc);
    desc.dwFlags = DSBCAPS_PRIMARYBUFFER;
    if (soundDevice->CreateSoundBuffer(&desc, &primarySoundBuffer, nullptr) != DS_OK) {
        failAfterCreate(window, quiet, PRIMARY_CREATE_TEXT,
                        "the primary sound buffer could not be made");
        return;
    }
    if (primarySoundBuffer->Play(0, 0, DSBPLAY_LOOPING) != DS_OK) {
        failAfterCreate(window, quiet, PRIMARY_PLAY_TEXT,
                        "the primary sound buffer could not play");
        return;
    }
    // Slots that hold only a name (loaded while sound was off, or emptied by a suspend) get
    // their buffers now.
    for (int slot = 0; slot < MAX_SOUND_SLOTS; ++slot) {
        if (soundSlots[slot] != nullptr) {
            // The name is copied because loadSound frees the slot record, and its fileName with
            // it, before it reads the file.
            const std::string fileName = soundSlots[slot]->fileName;
            loadSound(slot, fileName.c_str());
        }
    }
}

void suspendSound() {
    stopAllSounds();
    // Only the buffers are released; records and names stay, so initSound can rebuild each slot
    // later.
    for (SoundSlot* record : soundSlots) {
        if (record != nullptr && record->buffer != nullptr) {
            record->buffer->Release();
            record->buffer = nullptr;
        }
    }
    releaseDevice();
}

void shutdownSound() {
    // The slots are freed before the device, so every buffer is released before the device that
    // made it.
    freeAllSounds();
    releaseDevice();
}

void loadSound(int slot, const char* fileName) {
    if (!validSlot(slot) || fileName == nullptr) {
        return;
    }
    // The old contents are freed even if the new file then fails, which leaves the slot empty.
    freeSound(slot);
    SoundSlot* record = new (std::nothrow) SoundSlot;
    if (record == nullptr) {
        std::fputs("pelloid: out of memory\n", stderr);
        std::exit(1);
    }
    // The record goes into the table before the file is read, so each failure below can empty it
    // through freeSound.
    soundSlots[slot] = record;
    std::uint32_t size = 0;
    std::uint8_t* image = readWholeFile(fileName, &size);
    if (image == nullptr) {
        freeSound(slot);
        return;
    }
    WaveChunks chunks{};
    // With no device, a valid WAV leaves a record holding only its name, and initSound later gives
    // it a buffer.
    const bool loaded = findWaveChunks(image, size, &chunks) &&
                        (soundDevice == nullptr || createSlotBuffer(*record, chunks));
    delete[] image;
    if (!loaded) {
        freeSound(slot);
        return;
    }
    record->fileName = fileName;
}

bool findWaveChunks(const std::uint8_t* image, std::uint32_t size, WaveChunks* chunks) {
    if (image == nullptr || size < 12 || std::memcmp(image, "RIFF", 4) != 0 ||
        std::memcmp(image + 8, "WAVE", 4) != 0) {
        return false;
    }
    // end is the RIFF length plus 8, kept in 64 bits. A RIFF length larger than the file is caught
    // by the per-chunk checks against size.
    const std::uint64_t end = 8 + static_cast<std::uint64_t>(readU32(image + 4));
    const std::uint8_t* format = nullptr;
    std::uint32_t formatLength = 0;
    std::uint64_t at = 12;
    while (at < end) {
        // A chunk's header or body that runs past the end of the file rejects the file.
        if (at + 8 > size) {
            return false;
        }
        const std::uint32_t length = readU32(image + at + 4);
        const std::uint64_t body = at + 8;
        if (body + length > size) {
            return false;
        }
        if (std::memcmp(image + at, "fmt ", 4) == 0) {
            // Needs at least the 14 bytes that hold the fields up to nBlockAlign.
            if (length < 14) {
                return false;
            }
            format = image + body;
            formatLength = length;
        } else if (std::memcmp(image + at, "data", 4) == 0) {
            // A data chunk before any fmt chunk rejects the file; a later fmt chunk replaces an
            // earlier one.
            if (format == nullptr) {
                return false;
            }
            *chunks = WaveChunks{format, formatLength, image + body, length};
            return true;
        }
        // A body of odd length is followed by one pad byte. A chunk at 12 with length 5 puts the
        // next header at 12 + 8 + 5 + 1 = 26.
        at = body + length + (length & 1);
    }
    return false;
}

WAVEFORMATEX waveFormat(const WaveChunks& chunks) {
    // A short body leaves the missing fields 0, which no device accepts.
    std::uint8_t body[WAVEFORMATEX_BYTES] = {};
    // At most WAVEFORMATEX_BYTES are copied into the zeroed local, so the extra bytes of a longer
    // body are ignored and the reads below stay inside the local.
    std::memcpy(body, chunks.format, std::min<std::size_t>(chunks.formatLength, sizeof(body)));
    WAVEFORMATEX format{};
    format.wFormatTag = readU16(body);
    format.nChannels = readU16(body + 2);
    format.nSamplesPerSec = readU32(body + 4);
    format.nAvgBytesPerSec = readU32(body + 8);
    format.nBlockAlign = readU16(body + 12);
    format.wBitsPerSample = readU16(body + 14);
    format.cbSize = readU16(body + 16);
    return format;
}

void freeSound(int slot) {
    if (!validSlot(slot) || soundSlots[slot] == nullptr) {
        return;
    }
    // Releases the buffer and then deletes the record; an out-of-range or empty slot is ignored.
    if (soundSlots[slot]->buffer != nullptr) {
        soundSlots[slot]->buffer->Release();
    }
    delete soundSlots[slot];
    soundSlots[slot] = nullptr;
}

void freeAllSounds() {
    for (int slot = 0; slot < MAX_SOUND_SLOTS; ++slot) {
        freeSound(slot);
    }
}

void playSound(int slot, int frequency, int pan, int volume) {
    playWithFlags(slot, frequency, pan, volume, 0);
}

void playSoundLooped(int slot, int frequency, int pan, int volume) {
    playWithFlags(slot, frequency, pan, volume, DSBPLAY_LOOPING);
}

void stopSound(int slot) {
    if (soundDevice == nullptr || !validSlot(slot) || soundSlots[slot] == nullptr ||
        soundSlots[slot]->buffer == nullptr) {
        return;
    }
    DWORD status = 0;
    soundSlots[slot]->buffer->GetStatus(&status);
    // A lost buffer is restored and reloaded first. The reload can empty the slot, so the slot is
    // checked again.
    if ((status & DSBSTATUS_BUFFERLOST) != 0) {
        restoreLostSounds();
        if (soundSlots[slot] == nullptr || soundSlots[slot]->buffer == nullptr) {
            return;
        }
    }
    soundSlots[slot]->buffer->Stop();
    // Rewound to the start, so the next Play begins from the first sample.
    soundSlots[slot]->buffer->SetCurrentPosition(0);
}

void restartSound(int slot, int pan) {
    stopSound(slot);
    playSound(slot, 0, pan, 0);
}

void stopAllSounds() {
    for (int slot = 0; slot < MAX_SOUND_SLOTS; ++slot) {
        stopSound(slot);
    }
}

void restoreLostSounds() {
    if (soundDevice == nullptr) {
        return;
    }
    for (int slot = 0; slot < MAX_SOUND_SLOTS; ++slot) {
        if (soundSlots[slot] == nullptr || soundSlots[slot]->buffer == nullptr) {
            continue;
        }
        DWORD status = 0;
        soundSlots[slot]->buffer->GetStatus(&status);
        // Only buffers that report lost and restore successfully are reloaded. loadSound releases
        // the restored buffer through freeSound and makes a new one, and a failed reload leaves
        // the slot empty.
        if ((status & DSBSTATUS_BUFFERLOST) != 0 && soundSlots[slot]->buffer->Restore() == DS_OK) {
            // A restored buffer has lost its samples: the slot is loaded afresh from its file.
            const std::string fileName = soundSlots[slot]->fileName;
            loadSound(slot, fileName.c_str());
        }
    }
}

int panForX(int x) {
    // Linear from x to pan: x 0 gives -500, x 320 gives 0 and x 640 gives 500, then the result is
    // scaled by panScale and truncated toward zero.
    return static_cast<int>((x * 1.5625 - 500) * panScale);
}
