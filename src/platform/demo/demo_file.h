// The demo file: everything the platform handed the game during one run, in the order the game
// received it, with a check of the game's state at every frame and a digest of its final state.
// docs/demo-format.md describes the bytes; this unit writes them and reads them back, refusing
// what does not fit.
#pragma once

#include "platform/demo/demo_hooks.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr char DEMO_MAGIC[8] = {'P', 'E', 'L', 'D', 'E', 'M', 'O', '\x1A'};
constexpr std::uint16_t DEMO_VERSION = 1;
constexpr std::size_t DEMO_HEADER_BYTES = 24;
constexpr std::uint32_t DEMO_MAX_SCORE_FILE = 65536;
constexpr std::size_t DEMO_MAX_FILE = 256u << 20;
// Every this many frames the frame record also carries a digest of the picture.
constexpr std::uint64_t DEMO_PICTURE_EVERY = 64;

enum class DemoOp : std::uint8_t {
    Clock = 1,   // a reading of the millisecond clock: signed difference to the previous one
    Look = 2,    // the program finished one look at its message queue
    Message = 3, // a message from outside arrived during the current look
    Cursor = 4,  // the hand moved the cursor during the current look (its new place)
    Result = 5,  // an answer or a device result (DemoResult), and its value
    Lost = 6,    // the display's surfaces were lost
    Frame = 7,   // frames ran since the previous frame record, and the check of the game's state
    Picture = 8, // a digest of the picture, after every DEMO_PICTURE_EVERY-th frame
    End = 9,     // the final digest, the frame count and a digest of every byte before
};

struct DemoRecord {
    DemoOp op{};
    std::uint64_t a = 0; // Clock: the reading; Message: message; Cursor: x; Result: kind;
                         // Frame: frames since the last one; Picture, End: the digest
    std::int64_t b = 0;  // Message: wParam; Cursor: y; Result: value; Frame: the check;
                         // End: the frame count
    std::int64_t c = 0;  // Message: lParam
};

struct DemoHeader {
    std::uint64_t dataSetDigest = 0;
    bool hasScoreFile = false;
    std::vector<std::uint8_t> scoreFile;
};

// 64-bit FNV-1a, the digest used everywhere in a demo.
constexpr std::uint64_t DEMO_DIGEST_START = 0xcbf29ce484222325ull;
std::uint64_t demoDigest(std::uint64_t digest, const void* data, std::size_t size);
std::uint64_t demoDigestValue(std::uint64_t digest, std::uint64_t value);

// Builds a demo's bytes; the recorder writes them out as they grow.
class DemoWriter {
  public:
    explicit DemoWriter(const DemoHeader& header);
    void clock(std::uint32_t reading);
    void look();
    void message(std::uint32_t message, std::uint64_t wParam, std::int64_t lParam);
    void cursor(int x, int y);
    void result(DemoResult kind, std::int64_t value);
    void lost();
    void frame(std::uint64_t frames, std::uint32_t check);
    void picture(std::uint64_t pictureDigest);
    void end(std::uint64_t finalDigest, std::uint64_t frameCount);
    // The bytes not yet taken, up to and including the last frame or end record: a file cut
    // there holds whole frames only.
    std::vector<std::uint8_t> takeWholeFrames();
    std::vector<std::uint8_t> takeAll();

  private:
    void op(DemoOp op);
    void unsignedNumber(std::uint64_t v);
    void signedNumber(std::int64_t v);
    void fixed64(std::uint64_t v);
    std::vector<std::uint8_t> pending;
    std::size_t wholeFrames = 0; // bytes of pending that end at a frame boundary
    std::uint64_t digest = DEMO_DIGEST_START;
    std::size_t digested = 0; // bytes of pending already in digest
    std::uint32_t lastClock = 0;
};

// A demo read whole and checked: its header, and its records as a stream.
struct DemoFile {
    DemoHeader header;
    std::vector<std::uint8_t> bytes;
    std::size_t bodyStart = 0;
    std::size_t bodyEnd = 0; // the end of the last whole frame, or of the end record
    bool finished = false;   // it has its end record (the recording ran to the game's end)
    std::uint64_t finalDigest = 0;
    std::uint64_t frameCount = 0; // frames in the file
};

// Checks `size` bytes as a demo. False, with the reason in `error`, when they are not one: a
// foreign file, another version, a damaged record or digest. A file cut short (the recording
// did not end) is kept up to its last whole frame, and `finished` stays false.
bool parseDemo(const std::uint8_t* data, std::size_t size, DemoFile& out, std::string& error);
bool readDemoFile(const std::string& path, DemoFile& out, std::string& error);

// Walks a checked demo's records in order.
class DemoReader {
  public:
    explicit DemoReader(const DemoFile& checked);
    bool atEnd() const { return position >= file->bodyEnd; }
    // The next record, without taking it. Only when not at the end.
    const DemoRecord& peek();
    void take();

  private:
    const DemoFile* file;
    std::size_t position;
    std::size_t next = 0;
    bool decoded = false;
    DemoRecord record;
    std::uint32_t lastClock = 0;
};
