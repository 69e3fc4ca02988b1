// Streams are sequenced in blocks of 64 output frames, the synthesizer's own step: at the start
// of each block every event that falls due before the block's middle is played, then the block
// is rendered. Event times are kept in fractional frames from one event to the next, so block
// rounding never accumulates; a buffer whose last event has played goes back to its owner at
// once, and whatever the owner queues from its callback carries on within the same block.
#include "platform/midi/midi.h"

#include "platform/backend_audio.h"
#include "platform/dsound/output.h"
#include "platform/faults/faults.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

struct MidiOutDevice {
    MIDICALLBACK callback = nullptr;
    DWORD_PTR instance = 0;
    DWORD timeDivision = 96;
    DWORD tempo = 500000; // microseconds per quarter note
    MIDIHDR* head = nullptr;
    MIDIHDR* tail = nullptr;
    DWORD offset = 0;         // of the head buffer's next event
    double lastEventTime = 0; // frames from the current block's start (zero or less)
    bool running = false;     // restarted and not paused: holds the audio output
    std::uint8_t runningStatus = 0;
};

namespace {

// Every open device; changed on the main thread under the output's lock.
std::vector<MidiOutDevice*> openDevices;

// The block being played out and how much of it the output has taken.
float blockLeft[MIDI_BLOCK_FRAMES];
float blockRight[MIDI_BLOCK_FRAMES];
int blockTaken = MIDI_BLOCK_FRAMES;
// Blocks still rendered after the last stream stopped, so notes and reverb die away.
constexpr int TAIL_BLOCKS = 2 * AUDIO_OUTPUT_RATE / MIDI_BLOCK_FRAMES;
int tailBlocks = 0;
// A buffer of events that take no time (or no events at all) queued again and again must not
// hold the output's thread: past this many steps a block plays on and the rest waits.
constexpr int MAX_STEPS_PER_BLOCK = 1024;

constexpr std::uint32_t EVENT_BYTES = 12; // delta time, stream id, event word

bool isOpen(HMIDIOUT device) {
    return device != nullptr &&
           std::find(openDevices.begin(), openDevices.end(), device) != openDevices.end();
}

std::uint32_t readWord(const char* p) {
    const auto* b = reinterpret_cast<const std::uint8_t*>(p);
    return static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
           static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
}

bool validTimeDivision(DWORD division) {
    if (division == 0 || division > 0xFFFF) {
        return false;
    }
    if ((division & 0x8000) == 0) {
        return true;
    }
    const int framesPerSecond = -static_cast<std::int8_t>(division >> 8);
    const int ticksPerFrame = static_cast<int>(division & 0xFF);
    return ticksPerFrame > 0 && (framesPerSecond == 24 || framesPerSecond == 25 ||
                                 framesPerSecond == 29 || framesPerSecond == 30);
}

// `value` rounded to a double before it is compared or carried on. An event's time decides the
// block it plays in, so it must be the same number on every machine: the 387 (i386 without
// SSE2) keeps sums and products in its wider registers and would compare, and count on from,
// a value a few bits longer than the double every other machine has. Every step of an event's
// time goes through here; where a machine rounds every step to double already, nothing
// changes.
double roundedToDouble(double value) {
    volatile double stored = value;
    return stored;
}

// Output frames per tick: ticks of a quarter note at the current tempo, or SMPTE time.
double framesPerTick(const MidiOutDevice& device) {
    if ((device.timeDivision & 0x8000) != 0) {
        const int framesPerSecond = -static_cast<std::int8_t>(device.timeDivision >> 8);
        const double smpteRate = framesPerSecond == 29 ? 29.97 : framesPerSecond;
        const double ticksPerSecond =
            roundedToDouble(smpteRate * static_cast<double>(device.timeDivision & 0xFF));
        return roundedToDouble(AUDIO_OUTPUT_RATE / ticksPerSecond);
    }
    // Both products are whole numbers below 2^53, exact on every machine.
    return roundedToDouble(static_cast<double>(device.tempo) * AUDIO_OUTPUT_RATE /
                           (static_cast<double>(device.timeDivision) * 1e6));
}

void playShortMessage(MidiOutDevice& device, DWORD message) {
    std::uint8_t status = static_cast<std::uint8_t>(message);
    if (status < 0x80) {
        // Running status: the bytes are data for the last channel message.
        if (device.runningStatus == 0) {
            return;
        }
        message = (message << 8) | device.runningStatus;
        status = device.runningStatus;
    } else if (status < 0xF0) {
        device.runningStatus = status;
    } else {
        return; // system messages do not reach the synthesizer
    }
    backendSynthShortMessage(message & 0xFFFFFF);
}

void playEvent(MidiOutDevice& device, DWORD event, const char* parameters) {
    const std::uint8_t type = MEVT_EVENTTYPE(event) & static_cast<std::uint8_t>(~0x40u);
    if ((event & MEVT_F_LONG) != 0) {
        const DWORD length = MEVT_EVENTPARM(event);
        if (type == MEVT_LONGMSG && length >= 2 &&
            static_cast<std::uint8_t>(parameters[0]) == 0xF0) {
            backendSynthSysex(reinterpret_cast<const std::uint8_t*>(parameters),
                              static_cast<int>(length));
        }
        return; // comments and versions play nothing
    }
    if (type == MEVT_SHORTMSG) {
        playShortMessage(device, MEVT_EVENTPARM(event));
    } else if (type == MEVT_TEMPO) {
        device.tempo = MEVT_EVENTPARM(event);
    }
}

void unlinkHead(MidiOutDevice& device) {
    MIDIHDR* header = device.head;
    device.head = header->lpNext;
    if (device.head == nullptr) {
        device.tail = nullptr;
    }
    header->lpNext = nullptr;
    device.offset = 0;
}

void handBack(MidiOutDevice& device, MIDIHDR* header) {
    header->dwFlags = (header->dwFlags & ~MHDR_INQUEUE) | MHDR_DONE;
    if (device.callback != nullptr) {
        device.callback(&device, MOM_DONE, device.instance, reinterpret_cast<DWORD_PTR>(header), 0);
    }
}

void finishHead(MidiOutDevice& device) {
    MIDIHDR* header = device.head;
    unlinkHead(device);
    handBack(device, header);
}

// Plays the head buffers' events that fall due in the block starting now.
void playDueEvents(MidiOutDevice& device) {
    for (int steps = 0; device.head != nullptr && steps < MAX_STEPS_PER_BLOCK; ++steps) {
        const MIDIHDR& header = *device.head;
        const std::uint32_t recorded = std::min(header.dwBytesRecorded, header.dwBufferLength);
        if (header.lpData == nullptr ||
            recorded - std::min(recorded, device.offset) < EVENT_BYTES) {
            finishHead(device); // the buffer is played out (a cut event at its end is dropped)
            continue;
        }
        const char* at = header.lpData + device.offset;
        const DWORD delta = readWord(at);
        const DWORD event = readWord(at + 8);
        std::uint32_t size = EVENT_BYTES;
        if ((event & MEVT_F_LONG) != 0) {
            size += (MEVT_EVENTPARM(event) + 3) & ~3u;
        }
        if (size > recorded - device.offset) {
            finishHead(device);
            continue;
        }
        const double due =
            roundedToDouble(device.lastEventTime + roundedToDouble(delta * framesPerTick(device)));
        if (due >= MIDI_BLOCK_FRAMES / 2) {
            return; // nearer the next block's start than this one's
        }
        playEvent(device, event, at + EVENT_BYTES);
        device.lastEventTime = due;
        device.offset += size;
        if (device.offset >= recorded) {
            finishHead(device);
        }
    }
}

// What the queued buffers will ask of the synthesizer's instruments, in the order they play
// (running status resolved as playing resolves it): every bank select and program change, and
// the first note of each channel that plays before it selects a program of its own.
std::vector<std::uint32_t> instrumentMessages(const MidiOutDevice& device) {
    std::vector<std::uint32_t> messages;
    std::uint8_t runningStatus = device.runningStatus;
    bool channelDone[16] = {};
    for (const MIDIHDR* header = device.head; header != nullptr; header = header->lpNext) {
        const std::uint32_t recorded = std::min(header->dwBytesRecorded, header->dwBufferLength);
        std::uint32_t offset = header == device.head ? device.offset : 0;
        while (header->lpData != nullptr && recorded - std::min(recorded, offset) >= EVENT_BYTES) {
            const DWORD event = readWord(header->lpData + offset + 8);
            offset += EVENT_BYTES;
            if ((event & MEVT_F_LONG) != 0) {
                offset += (MEVT_EVENTPARM(event) + 3) & ~3u;
                continue;
            }
            if ((MEVT_EVENTTYPE(event) & static_cast<std::uint8_t>(~0x40u)) != MEVT_SHORTMSG) {
                continue;
            }
            DWORD message = MEVT_EVENTPARM(event);
            const std::uint8_t status = static_cast<std::uint8_t>(message);
            if (status < 0x80) {
                if (runningStatus == 0) {
                    continue;
                }
                message = ((message << 8) | runningStatus) & 0xFFFFFF;
            } else if (status < 0xF0) {
                runningStatus = status;
            } else {
                continue;
            }
            const std::uint8_t kind = static_cast<std::uint8_t>(message) & 0xF0;
            const int channel = static_cast<int>(message & 0x0F);
            const std::uint8_t data1 = static_cast<std::uint8_t>(message >> 8) & 0x7F;
            const std::uint8_t data2 = static_cast<std::uint8_t>(message >> 16) & 0x7F;
            if (kind == 0xC0 || (kind == 0xB0 && (data1 == 0 || data1 == 32))) {
                messages.push_back(message);
                channelDone[channel] = channelDone[channel] || kind == 0xC0;
            } else if (kind == 0x90 && data2 != 0 && !channelDone[channel]) {
                messages.push_back(message);
                channelDone[channel] = true;
            }
        }
    }
    return messages;
}

void produceBlock() {
    bool anyRunning = false;
    for (MidiOutDevice* device : openDevices) {
        if (device->running) {
            anyRunning = true;
            playDueEvents(*device);
        }
    }
    backendSynthRender(blockLeft, blockRight, MIDI_BLOCK_FRAMES);
    for (MidiOutDevice* device : openDevices) {
        if (!device->running) {
            continue;
        }
        // A stream with nothing queued waits for its next buffer from where it stands.
        device->lastEventTime = device->head == nullptr
                                    ? 0
                                    : roundedToDouble(device->lastEventTime - MIDI_BLOCK_FRAMES);
    }
    tailBlocks = anyRunning ? TAIL_BLOCKS : tailBlocks - 1;
}

bool anythingToRender() {
    return tailBlocks > 0 || std::any_of(openDevices.begin(), openDevices.end(),
                                         [](const MidiOutDevice* d) { return d->running; });
}

void silenceNotes() {
    if (backendSynthReady()) {
        backendSynthNotesOff();
    }
}

} // namespace

void renderMidiStreams(float* out, int frames, float gain) {
    if (!backendSynthReady()) {
        return; // the streams wait for the synthesizer
    }
    while (frames > 0) {
        if (blockTaken == MIDI_BLOCK_FRAMES) {
            if (!anythingToRender()) {
                return;
            }
            produceBlock();
            blockTaken = 0;
        }
        const int n = std::min(MIDI_BLOCK_FRAMES - blockTaken, frames);
        if (out != nullptr && gain < 1.0f) {
            for (int i = 0; i < n; ++i) {
                out[2 * i] += blockLeft[blockTaken + i] * gain;
                out[2 * i + 1] += blockRight[blockTaken + i] * gain;
            }
        } else if (out != nullptr) {
            // At full volume the synthesizer's samples go out untouched.
            for (int i = 0; i < n; ++i) {
                out[2 * i] += blockLeft[blockTaken + i];
                out[2 * i + 1] += blockRight[blockTaken + i];
            }
        }
        if (out != nullptr) {
            out += 2 * n;
        }
        blockTaken += n;
        frames -= n;
    }
}

void dropMidiTail() {
    silenceNotes();
    tailBlocks = 0;
    blockTaken = MIDI_BLOCK_FRAMES;
}

bool midiStreamsSilent() {
    return blockTaken == MIDI_BLOCK_FRAMES && !anythingToRender();
}

MMRESULT midiStreamOpen(HMIDISTRM* stream, UINT* deviceId, DWORD streams, DWORD_PTR callback,
                        DWORD_PTR instance, DWORD flags) {
    if (stream == nullptr || streams != 1) {
        return MMSYSERR_INVALPARAM;
    }
    *stream = nullptr;
    if (deviceId == nullptr || (*deviceId != MIDI_MAPPER && *deviceId != 0)) {
        return MMSYSERR_BADDEVICEID;
    }
    const DWORD callbackType = flags & CALLBACK_TYPEMASK;
    if (callbackType != CALLBACK_FUNCTION && callbackType != CALLBACK_NULL) {
        return MMSYSERR_INVALFLAG;
    }
    if (faultActive(Fault::MidiStreamOpen)) {
        return MMSYSERR_NODRIVER;
    }
    // The device plays through the audio output: without one there is no MIDI device either.
    const BackendAudioResult output = acquireAudioOutput();
    if (output != BackendAudioResult::Ok) {
        return output == BackendAudioResult::Busy ? MMSYSERR_ALLOCATED : MMSYSERR_NODRIVER;
    }
    releaseAudioOutput();
    MidiOutDevice* device = new (std::nothrow) MidiOutDevice;
    if (device == nullptr) {
        return MMSYSERR_NOMEM;
    }
    if (callbackType == CALLBACK_FUNCTION) {
        device->callback = reinterpret_cast<MIDICALLBACK>(callback);
        device->instance = instance;
    }
    {
        AudioLock lock;
        openDevices.push_back(device);
    }
    *stream = device;
    if (device->callback != nullptr) {
        device->callback(device, MOM_OPEN, device->instance, 0, 0);
    }
    return MMSYSERR_NOERROR;
}

MMRESULT midiStreamProperty(HMIDISTRM stream, std::uint8_t* property, DWORD flags) {
    if (!isOpen(stream)) {
        return MMSYSERR_INVALHANDLE;
    }
    const bool set = (flags & MIDIPROP_SET) != 0;
    const bool get = (flags & MIDIPROP_GET) != 0;
    const DWORD which = flags & ~(MIDIPROP_SET | MIDIPROP_GET);
    if (property == nullptr || set == get ||
        (which != MIDIPROP_TIMEDIV && which != MIDIPROP_TEMPO)) {
        return MMSYSERR_INVALPARAM;
    }
    // Both property structures are a size and one value.
    DWORD size = 0;
    DWORD value = 0;
    std::memcpy(&size, property, sizeof(size));
    if (size != sizeof(MIDIPROPTIMEDIV)) {
        return MMSYSERR_INVALPARAM;
    }
    std::memcpy(&value, property + sizeof(DWORD), sizeof(value));
    AudioLock lock;
    DWORD& setting = which == MIDIPROP_TIMEDIV ? stream->timeDivision : stream->tempo;
    if (get) {
        std::memcpy(property + sizeof(DWORD), &setting, sizeof(setting));
        return MMSYSERR_NOERROR;
    }
    if (which == MIDIPROP_TIMEDIV && !validTimeDivision(value)) {
        return MMSYSERR_INVALPARAM;
    }
    setting = value;
    return MMSYSERR_NOERROR;
}

MMRESULT midiOutPrepareHeader(HMIDIOUT device, MIDIHDR* header, UINT headerSize) {
    if (!isOpen(device)) {
        return MMSYSERR_INVALHANDLE;
    }
    if (header == nullptr || headerSize < sizeof(MIDIHDR) || header->lpData == nullptr) {
        return MMSYSERR_INVALPARAM;
    }
    AudioLock lock;
    header->dwFlags |= MHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

MMRESULT midiOutUnprepareHeader(HMIDIOUT device, MIDIHDR* header, UINT headerSize) {
    if (!isOpen(device)) {
        return MMSYSERR_INVALHANDLE;
    }
    if (header == nullptr || headerSize < sizeof(MIDIHDR)) {
        return MMSYSERR_INVALPARAM;
    }
    AudioLock lock;
    if ((header->dwFlags & MHDR_INQUEUE) != 0) {
        return MIDIERR_STILLPLAYING;
    }
    header->dwFlags &= ~MHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

MMRESULT midiStreamOut(HMIDISTRM stream, MIDIHDR* header, UINT headerSize) {
    if (!isOpen(stream)) {
        return MMSYSERR_INVALHANDLE;
    }
    if (header == nullptr || headerSize < sizeof(MIDIHDR) ||
        header->dwBytesRecorded > header->dwBufferLength) {
        return MMSYSERR_INVALPARAM;
    }
    AudioLock lock;
    if ((header->dwFlags & MHDR_PREPARED) == 0) {
        return MIDIERR_UNPREPARED;
    }
    if ((header->dwFlags & MHDR_INQUEUE) != 0) {
        return MIDIERR_STILLPLAYING;
    }
    header->dwFlags = (header->dwFlags & ~MHDR_DONE) | MHDR_INQUEUE | MHDR_ISSTRM;
    header->lpNext = nullptr;
    if (stream->tail == nullptr) {
        stream->head = header;
    } else {
        stream->tail->lpNext = header;
    }
    stream->tail = header;
    return MMSYSERR_NOERROR;
}

MMRESULT midiStreamRestart(HMIDISTRM stream) {
    if (!isOpen(stream)) {
        return MMSYSERR_INVALHANDLE;
    }
    if (stream->running) {
        return MMSYSERR_NOERROR;
    }
    if (acquireAudioOutput() != BackendAudioResult::Ok) {
        return MMSYSERR_NODRIVER; // stays paused; a later restart tries again
    }
    // The instruments the queued buffers select are readied here, outside the audio callback
    // and without its lock, so the callback never waits for the disk.
    std::vector<std::uint32_t> programs;
    {
        AudioLock lock;
        programs = instrumentMessages(*stream);
    }
    backendSynthPrepare(programs.data(), static_cast<int>(programs.size()));
    {
        AudioLock lock;
        stream->running = true;
    }
    wakeAudioOutput();
    return MMSYSERR_NOERROR;
}

MMRESULT midiStreamPause(HMIDISTRM stream) {
    if (!isOpen(stream)) {
        return MMSYSERR_INVALHANDLE;
    }
    if (!stream->running) {
        return MMSYSERR_NOERROR;
    }
    {
        AudioLock lock;
        stream->running = false;
        silenceNotes();
    }
    releaseAudioOutput();
    return MMSYSERR_NOERROR;
}

MMRESULT midiOutReset(HMIDIOUT device) {
    if (!isOpen(device)) {
        return MMSYSERR_INVALHANDLE;
    }
    AudioLock lock;
    // Every buffer goes back in queue order; one its owner queues again from the callback
    // stays queued.
    MIDIHDR* header = device->head;
    device->head = nullptr;
    device->tail = nullptr;
    device->offset = 0;
    while (header != nullptr) {
        MIDIHDR* next = header->lpNext;
        header->lpNext = nullptr;
        handBack(*device, header);
        header = next;
    }
    device->lastEventTime = 0;
    device->runningStatus = 0;
    silenceNotes();
    return MMSYSERR_NOERROR;
}

MMRESULT midiStreamClose(HMIDISTRM stream) {
    if (!isOpen(stream)) {
        return MMSYSERR_INVALHANDLE;
    }
    bool wasRunning = false;
    {
        AudioLock lock;
        if (stream->head != nullptr) {
            return MIDIERR_STILLPLAYING;
        }
        wasRunning = stream->running;
        if (wasRunning) {
            silenceNotes();
        }
        openDevices.erase(std::find(openDevices.begin(), openDevices.end(), stream));
    }
    if (wasRunning) {
        releaseAudioOutput();
    }
    if (stream->callback != nullptr) {
        stream->callback(stream, MOM_CLOSE, stream->instance, 0, 0);
    }
    delete stream;
    return MMSYSERR_NOERROR;
}
