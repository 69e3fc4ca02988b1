// Sound buffers keep their samples in their own format and, converted once, at the output's
// rate; the mixer adds every playing buffer into the output with its pan and volume gains.
#include "platform/dsound/dsound.h"

#include "platform/backend_audio.h"
#include "platform/demo/demo_hooks.h"
#include "platform/dsound/output.h"
#include "platform/faults/faults.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace {

// Every buffer created and not yet released, primary ones included. mixSoundBuffers,
// soundBuffersSilent, loseAllSoundBuffers and IDirectSound::Release all walk it.
std::vector<IDirectSoundBuffer*> allBuffers; // changed under the output's lock
// Set the first time the injected SoundBufferLost fault is seen, so that fault loses the buffers
// once only.
bool injectedLossSeen = false;

bool isPrimary(const IDirectSoundBuffer* buffer) {
    return (buffer->caps & DSBCAPS_PRIMARYBUFFER) != 0;
}

// A sound card taken away shows as lost buffers: either the backend's device went away, or the
// fault was injected (once: the buffers are lost at that moment, and restore normally).
void noticeLostDevice() {
    const bool injected = !injectedLossSeen && faultActive(Fault::SoundBufferLost);
    if (injected) {
        injectedLossSeen = true;
    }
    // The live answer is the injected fault, or a lost backend device while the output is open.
    // demoResult records it, and in a replay hands back the recorded value instead, so a replay
    // loses buffers where the recording did. Any nonzero result marks every buffer lost.
    if (demoResult(DemoResult::AudioLost, injected || (audioOutputOpen() && backendAudioLost())) !=
        0) {
        loseAllSoundBuffers();
    }
}

// Accepts only PCM with one or two channels of 8 or 16 bits, a block size that matches them
// (16-bit stereo needs 4), and a rate within the DSBFREQUENCY limits.
bool validPcmFormat(const WAVEFORMATEX* format) {
    if (format == nullptr || format->wFormatTag != WAVE_FORMAT_PCM) {
        return false;
    }
    if (format->nChannels != 1 && format->nChannels != 2) {
        return false;
    }
    if (format->wBitsPerSample != 8 && format->wBitsPerSample != 16) {
        return false;
    }
    if (format->nBlockAlign != format->nChannels * format->wBitsPerSample / 8) {
        return false;
    }
    return format->nSamplesPerSec >= DSBFREQUENCY_MIN && format->nSamplesPerSec <= DSBFREQUENCY_MAX;
}

// The point `position` of `from` equal parts lies at this part of `to` equal parts, counted in
// whole parts: position x to / from, rounded down. Taken in integers, so every machine finds
// the same part (the product of two buffer sizes fits 64 bits).
std::size_t scaledPosition(std::size_t position, std::size_t to, std::size_t from) {
    // Example: position 1000 of 22050 parts, mapped to 44100 parts, gives 1000 x 44100 / 22050 =
    // 2000. Callers make sure `from` is not zero.
    return static_cast<std::size_t>(static_cast<std::uint64_t>(position) * to / from);
}

// The gains only scale what is heard: no rule, replay or file sees them, and the sound that
// reaches the speakers is floating arithmetic of the synthesizer and the device's converters
// anyway, so the library's pow is close enough on every machine.
double decibelGain(LONG hundredths) {
    // Volume and pan are in hundredths of a decibel, and an amplitude gain is 10^(dB/20); -600
    // gives 10^-0.3, about 0.50.
    return std::pow(10.0, static_cast<double>(hundredths) / 2000.0);
}

void updateGains(IDirectSoundBuffer& buffer) {
    // Callers hold AudioLock, since the mixer reads the gains.
    gainsForPanVolume(buffer.pan, buffer.volume, &buffer.leftGain, &buffer.rightGain);
}

// Converts the buffer's memory at `rate` and puts the result in place, keeping the play
// position at the same point of the sound.
void convertSamples(IDirectSoundBuffer& buffer, DWORD rate) {
    // The conversion runs before the lock is taken. Under the lock, the samples, channel count and
    // position then change together, so the mixer sees either the old sound or the new one, never
    // a mix. Empty memory converts to no samples.
    std::vector<float> converted =
        buffer.bytes.empty()
            ? std::vector<float>()
            : backendConvertSamples(buffer.format, rate, buffer.bytes.data(),
                                    static_cast<std::uint32_t>(buffer.bytes.size()));
    AudioLock lock;
    const std::size_t oldFrames = buffer.samples.size() / buffer.channels;
    const std::size_t newFrames = converted.size() / buffer.format.nChannels;
    // The position is scaled to the new length: 11025 of 22050 old frames becomes 22050 of 44100.
    // With no old frames there is nothing to scale, and the clamp below keeps the old position
    // inside the new sound.
    if (oldFrames > 0) {
        buffer.position = scaledPosition(buffer.position, newFrames, oldFrames);
    }
    buffer.samples.swap(converted);
    buffer.channels = buffer.format.nChannels;
    buffer.position = std::min(buffer.position, newFrames);
}

// Adds the buffer into `out`, which is interleaved stereo with two floats per frame, for `frames`
// frames, and moves the buffer's position. Adding rather than storing lets every audible buffer
// sum into the same output.
void mixBuffer(IDirectSoundBuffer& buffer, float* out, int frames) {
    const std::size_t total = buffer.samples.size() / buffer.channels;
    // With no samples (never unlocked, or restored and not refilled), a looping buffer stays
    // playing in silence and a one-shot stops.
    if (total == 0) {
        buffer.playing = buffer.looping;
        return;
    }
    const float* samples = buffer.samples.data();
    int done = 0;
    // Copies runs up to the buffer's end, wrapping to the start when looping. Example: 100 frames
    // at position 90, asked for 25, copy 10 frames, wrap, copy 15 more, and end at position 15.
    while (done < frames) {
        if (buffer.position >= total) {
            if (!buffer.looping) {
                // A sound that played to its end stops there and starts from the top next time.
                buffer.playing = false;
                buffer.position = 0;
                return;
            }
            buffer.position = 0;
        }
        const std::size_t n =
            std::min(static_cast<std::size_t>(frames - done), total - buffer.position);
        float* o = out + 2 * static_cast<std::size_t>(done);
        // A mono sample goes to both sides, each with its own gain; stereo keeps left on left and
        // right on right.
        if (buffer.channels == 1) {
            const float* s = samples + buffer.position;
            for (std::size_t i = 0; i < n; ++i) {
                o[2 * i] += s[i] * buffer.leftGain;
                o[2 * i + 1] += s[i] * buffer.rightGain;
            }
        } else {
            const float* s = samples + 2 * buffer.position;
            for (std::size_t i = 0; i < n; ++i) {
                o[2 * i] += s[2 * i] * buffer.leftGain;
                o[2 * i + 1] += s[2 * i + 1] * buffer.rightGain;
            }
        }
        buffer.position += n;
        done += static_cast<int>(n);
    }
    // A one-shot that ends exactly as the request ends stops now, rather than on the next call.
    if (buffer.position >= total && !buffer.looping) {
        buffer.playing = false;
        buffer.position = 0;
    }
}

} // namespace

// Volume at or below DSBVOLUME_MIN is silence. A positive pan lowers the left side by pan
// hundredths of a decibel, a negative one lowers the right, and full pan silences the far side.
// Example: pan 600 at volume 0 gives left about 0.50 and right 1.0.
void gainsForPanVolume(LONG pan, LONG volume, float* left, float* right) {
    const double level = volume <= DSBVOLUME_MIN ? 0.0 : decibelGain(volume);
    const double leftLevel = pan >= DSBPAN_RIGHT ? 0.0 : (pan > 0 ? decibelGain(-pan) : 1.0);
    const double rightLevel = pan <= DSBPAN_LEFT ? 0.0 : (pan < 0 ? decibelGain(pan) : 1.0);
    *left = static_cast<float>(level * leftLevel);
    *right = static_cast<float>(level * rightLevel);
}

namespace {

// A buffer whose device was released has a null device and is never mixed.
bool audible(const IDirectSoundBuffer& buffer) {
    return buffer.playing && !buffer.lost && buffer.device != nullptr;
}

} // namespace

void mixSoundBuffers(float* out, int frames) {
    for (IDirectSoundBuffer* buffer : allBuffers) {
        if (audible(*buffer)) {
            mixBuffer(*buffer, out, frames);
        }
    }
}

bool soundBuffersSilent() {
    return std::none_of(allBuffers.begin(), allBuffers.end(),
                        [](const IDirectSoundBuffer* buffer) { return audible(*buffer); });
}

// Every buffer, primary included, is marked lost and stopped, and stays so until its own Restore.
void loseAllSoundBuffers() {
    AudioLock lock;
    for (IDirectSoundBuffer* buffer : allBuffers) {
        buffer->lost = true;
        buffer->playing = false;
    }
}

// ---- IDirectSound

HRESULT DirectSoundCreate(void*, IDirectSound** device, void*) {
    if (device == nullptr) {
        return DSERR_INVALIDPARAM;
    }
    *device = nullptr;
    // The audio output is acquired before the object is made and released again if allocation
    // fails, so each IDirectSound holds one acquisition, which its Release gives back.
    switch (acquireAudioOutput()) {
    case BackendAudioResult::Ok:
        break;
    case BackendAudioResult::Busy:
        return DSERR_ALLOCATED;
    case BackendAudioResult::NoDevice:
        return DSERR_NODRIVER;
    case BackendAudioResult::Failed:
        return DSERR_GENERIC;
    }
    *device = new (std::nothrow) IDirectSound;
    if (*device == nullptr) {
        releaseAudioOutput();
        return DSERR_OUTOFMEMORY;
    }
    return DS_OK;
}

HRESULT IDirectSound::SetCooperativeLevel(HWND window, DWORD level) {
    // The injected fault is checked before the arguments. Only DSSCL_NORMAL with a window is
    // accepted.
    if (faultActive(Fault::SoundCooperativeLevel)) {
        return DSERR_GENERIC;
    }
    if (window == nullptr || level != DSSCL_NORMAL) {
        return DSERR_INVALIDPARAM;
    }
    return DS_OK;
}

HRESULT IDirectSound::CreateSoundBuffer(const DSBUFFERDESC* desc, IDirectSoundBuffer** buffer,
                                        void*) {
    if (buffer == nullptr || desc == nullptr || desc->dwSize != sizeof(DSBUFFERDESC)) {
        return DSERR_INVALIDPARAM;
    }
    *buffer = nullptr;
    // A primary buffer takes no size and no format; it only stands for the output. A secondary
    // buffer needs a valid PCM format and a size between DSBSIZE_MIN and DSBSIZE_MAX.
    const bool primary = (desc->dwFlags & DSBCAPS_PRIMARYBUFFER) != 0;
    if (primary) {
        if (faultActive(Fault::PrimarySoundBuffer)) {
            return DSERR_GENERIC;
        }
        if (desc->dwBufferBytes != 0 || desc->lpwfxFormat != nullptr) {
            return DSERR_INVALIDPARAM;
        }
    } else if (!validPcmFormat(desc->lpwfxFormat) || desc->dwBufferBytes < DSBSIZE_MIN ||
               desc->dwBufferBytes > DSBSIZE_MAX) {
        return DSERR_INVALIDPARAM;
    }
    IDirectSoundBuffer* made = new (std::nothrow) IDirectSoundBuffer;
    if (made == nullptr) {
        return DSERR_OUTOFMEMORY;
    }
    made->caps = desc->dwFlags;
    if (!primary) {
        made->format = *desc->lpwfxFormat;
        made->frequency = made->format.nSamplesPerSec;
        made->channels = made->format.nChannels;
        try {
            // New memory holds silence: 0x80 is the midpoint of unsigned 8-bit samples, and 0 of
            // signed 16-bit ones. samples stays empty until the first Unlock converts the memory.
            made->bytes.assign(desc->dwBufferBytes, made->format.wBitsPerSample == 8 ? 0x80 : 0);
        } catch (const std::bad_alloc&) {
            delete made;
            return DSERR_OUTOFMEMORY;
        }
    }
    {
        // Registered under the lock because the mixer may be walking allBuffers.
        AudioLock lock;
        made->device = this;
        allBuffers.push_back(made);
    }
    *buffer = made;
    return DS_OK;
}

ULONG IDirectSound::Release() {
    {
        // Buffers the program forgot to release fall silent with their device.
        AudioLock lock;
        // Detached buffers stay in allBuffers until their own Release, but audible refuses them.
        for (IDirectSoundBuffer* buffer : allBuffers) {
            if (buffer->device == this) {
                buffer->playing = false;
                buffer->device = nullptr;
            }
        }
    }
    // Gives back the output acquired in DirectSoundCreate.
    releaseAudioOutput();
    delete this;
    return 0;
}

// ---- IDirectSoundBuffer

HRESULT IDirectSoundBuffer::GetCurrentPosition(DWORD* playCursor, DWORD* writeCursor) {
    DWORD bytePosition = 0;
    // The mixer's position counts frames of the converted samples; it is scaled back to whole
    // blocks of the buffer's own bytes. Example: 88200 bytes of 16-bit stereo are 22050 blocks, so
    // position 30000 of 44100 frames gives block 15000, which is byte 60000. A primary buffer
    // reports 0, and the play and write cursors are always equal.
    if (!isPrimary(this)) {
        AudioLock lock;
        const std::size_t frames = samples.size() / channels;
        const std::size_t blocks = bytes.size() / format.nBlockAlign;
        if (frames > 0) {
            bytePosition =
                static_cast<DWORD>(scaledPosition(position, blocks, frames)) * format.nBlockAlign;
        }
    }
    if (playCursor != nullptr) {
        *playCursor = bytePosition;
    }
    if (writeCursor != nullptr) {
        *writeCursor = bytePosition;
    }
    return DS_OK;
}

HRESULT IDirectSoundBuffer::GetFrequency(DWORD* value) {
    // Each control is usable only if its DSBCAPS flag was given at creation. The getters report
    // the value the matching setter last stored.
    if ((caps & DSBCAPS_CTRLFREQUENCY) == 0) {
        return DSERR_CONTROLUNAVAIL;
    }
    *value = frequency;
    return DS_OK;
}

HRESULT IDirectSoundBuffer::GetPan(LONG* value) {
    if ((caps & DSBCAPS_CTRLPAN) == 0) {
        return DSERR_CONTROLUNAVAIL;
    }
    *value = pan;
    return DS_OK;
}

HRESULT IDirectSoundBuffer::GetVolume(LONG* value) {
    if ((caps & DSBCAPS_CTRLVOLUME) == 0) {
        return DSERR_CONTROLUNAVAIL;
    }
    *value = volume;
    return DS_OK;
}

HRESULT IDirectSoundBuffer::GetStatus(DWORD* status) {
    if (status == nullptr) {
        return DSERR_INVALIDPARAM;
    }
    // Checked before the lock is taken, since losing the buffers takes the lock itself; the status
    // then shows a loss found just now.
    noticeLostDevice();
    AudioLock lock;
    *status = 0;
    if (lost) {
        *status |= DSBSTATUS_BUFFERLOST;
    }
    if (playing) {
        *status |= DSBSTATUS_PLAYING | (looping ? DSBSTATUS_LOOPING : 0);
    }
    return DS_OK;
}

HRESULT IDirectSoundBuffer::Lock(DWORD offset, DWORD count, void** part1, DWORD* bytes1,
                                 void** part2, DWORD* bytes2, DWORD flags) {
    if (isPrimary(this)) {
        return DSERR_INVALIDCALL;
    }
    if (part1 == nullptr || bytes1 == nullptr) {
        return DSERR_INVALIDPARAM;
    }
    noticeLostDevice();
    if (lost) {
        return DSERR_BUFFERLOST;
    }
    const DWORD size = static_cast<DWORD>(bytes.size());
    if ((flags & DSBLOCK_FROMWRITECURSOR) != 0) {
        offset = 0; // a static buffer's write cursor stands at its start when it is filled
    }
    if ((flags & DSBLOCK_ENTIREBUFFER) != 0) {
        offset = 0;
        count = size;
    }
    // An offset past the end, an empty range, or a range larger than the buffer is refused.
    if (offset >= size || count == 0 || count > size) {
        return DSERR_INVALIDPARAM;
    }
    // The range may wrap. Example: with 1000 bytes, offset 800 and count 400, the first part is
    // 200 bytes at 800 and the second is 200 bytes at 0.
    const DWORD first = std::min(count, size - offset);
    *part1 = bytes.data() + offset;
    *bytes1 = first;
    if (part2 != nullptr) {
        *part2 = count > first ? bytes.data() : nullptr;
    }
    if (bytes2 != nullptr) {
        *bytes2 = count - first;
    }
    // Locks are counted so that conversion waits for the last Unlock.
    ++locks;
    return DS_OK;
}

HRESULT IDirectSoundBuffer::Unlock(void*, DWORD, void*, DWORD) {
    // An Unlock without a Lock is refused. The memory is converted at the playback frequency only
    // when the last open lock closes, so the mixer keeps playing the old sound while the program
    // writes.
    if (locks == 0) {
        return DSERR_INVALIDCALL;
    }
    --locks;
    if (locks == 0) {
        convertSamples(*this, frequency);
    }
    return DS_OK;
}

HRESULT IDirectSoundBuffer::Play(DWORD, DWORD, DWORD flags) {
    noticeLostDevice();
    if (lost) {
        return DSERR_BUFFERLOST;
    }
    if (isPrimary(this)) {
        if (faultActive(Fault::PrimarySoundPlay)) {
            return DSERR_GENERIC;
        }
        // The output runs as long as it is open; the primary buffer only has to loop.
        return (flags & DSBPLAY_LOOPING) != 0 ? DS_OK : DSERR_INVALIDPARAM;
    }
    {
        // Play does not move the position. A stopped buffer resumes where it stopped, and a
        // one-shot that ran out starts from 0, where mixBuffer left it.
        AudioLock lock;
        looping = (flags & DSBPLAY_LOOPING) != 0;
        playing = true;
    }
    wakeAudioOutput();
    backendSoundCall(this, looping ? BackendSoundOp::Loop : BackendSoundOp::Play, pan, volume);
    return DS_OK;
}

HRESULT IDirectSoundBuffer::Stop() {
    if (isPrimary(this)) {
        return DS_OK;
    }
    {
        AudioLock lock;
        // Stopping keeps the position, so the next Play resumes from there.
        playing = false;
    }
    backendSoundCall(this, BackendSoundOp::Stop, pan, volume);
    return DS_OK;
}

HRESULT IDirectSoundBuffer::SetCurrentPosition(DWORD bytePosition) {
    if (isPrimary(this)) {
        return DSERR_INVALIDCALL;
    }
    if (bytePosition >= bytes.size()) {
        return DSERR_INVALIDPARAM;
    }
    AudioLock lock;
    const std::size_t frames = samples.size() / channels;
    const std::size_t blocks = bytes.size() / format.nBlockAlign;
    const std::size_t block = bytePosition / format.nBlockAlign;
    // The byte offset is rounded down to a block and scaled to the converted frames. Example: byte
    // 60000 of 16-bit stereo is block 15000; with 22050 blocks converted to 44100 frames, it lands
    // at frame 30000. No blocks means position 0, which keeps scaledPosition from dividing by
    // zero.
    position = blocks == 0 ? 0 : scaledPosition(block, frames, blocks);
    return DS_OK;
}

HRESULT IDirectSoundBuffer::SetFrequency(DWORD value) {
    if ((caps & DSBCAPS_CTRLFREQUENCY) == 0 || isPrimary(this)) {
        return DSERR_CONTROLUNAVAIL;
    }
    // DSBFREQUENCY_ORIGINAL means the format's own rate, which is then range-checked like any
    // other value.
    if (value == DSBFREQUENCY_ORIGINAL) {
        value = format.nSamplesPerSec;
    }
    if (value < DSBFREQUENCY_MIN || value > DSBFREQUENCY_MAX) {
        return DSERR_INVALIDPARAM;
    }
    if (value != frequency) {
        // Another playback rate is another conversion of the same samples.
        frequency = value;
        convertSamples(*this, frequency);
    }
    return DS_OK;
}

HRESULT IDirectSoundBuffer::SetPan(LONG value) {
    if ((caps & DSBCAPS_CTRLPAN) == 0 || isPrimary(this)) {
        return DSERR_CONTROLUNAVAIL;
    }
    if (value < DSBPAN_LEFT || value > DSBPAN_RIGHT) {
        return DSERR_INVALIDPARAM;
    }
    // The pan and its gains change together under the lock, so the mixer never reads one without
    // the other.
    AudioLock lock;
    pan = value;
    updateGains(*this);
    return DS_OK;
}

HRESULT IDirectSoundBuffer::SetVolume(LONG value) {
    if ((caps & DSBCAPS_CTRLVOLUME) == 0 || isPrimary(this)) {
        return DSERR_CONTROLUNAVAIL;
    }
    if (value < DSBVOLUME_MIN || value > DSBVOLUME_MAX) {
        return DSERR_INVALIDPARAM;
    }
    // The volume and its gains change together under the lock, as with pan.
    AudioLock lock;
    volume = value;
    updateGains(*this);
    return DS_OK;
}

HRESULT IDirectSoundBuffer::Restore() {
    // Restoring a buffer that is not lost changes nothing.
    if (!lost) {
        return DS_OK;
    }
    // The output is reopened only when the device is lost, as the backend reports it live or, in a
    // replay, as recorded. A failed reopen leaves the buffer lost. An injected loss leaves the
    // device working, so its buffers restore without a reopen.
    if (demoResult(DemoResult::AudioLost, backendAudioLost()) != 0 && !reopenAudioOutput()) {
        return DSERR_BUFFERLOST;
    }
    AudioLock lock;
    // A restored buffer has its memory back, not what was in it: its owner fills it again.
    std::fill(bytes.begin(), bytes.end(), format.wBitsPerSample == 8 ? 0x80 : 0);
    // Clearing samples keeps the buffer silent until the next Unlock converts refilled memory.
    samples.clear();
    position = 0;
    playing = false;
    lost = false;
    return DS_OK;
}

ULONG IDirectSoundBuffer::Release() {
    {
        AudioLock lock;
        // Removed under the lock before deletion, so the mixer never reaches a freed buffer.
        allBuffers.erase(std::remove(allBuffers.begin(), allBuffers.end(), this), allBuffers.end());
    }
    delete this;
    return 0;
}
