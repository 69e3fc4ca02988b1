/*
 * Writes and reads demo files. A file is a 24-byte header and an optional score file, followed by
 * records. Each record is an op byte and then its fields: 7-bit variable-length numbers
 * (zigzag-mapped when signed) or fixed little-endian ones. DemoWriter appends records to a pending
 * buffer and marks frame boundaries, so takeWholeFrames hands out only complete frames; it also
 * folds those bytes into a running FNV-1a digest that the end record stores. parseDemo checks the
 * header, decodes every record, refuses values a recorder could not have written, and verifies the
 * end record's digest and frame count; a cut-short file is kept up to its last whole frame.
 * DemoReader then decodes the checked bytes again, one record at a time, carrying the clock as
 * parsing did.
 */
#include "platform/demo/demo_file.h"

#include "platform/win/win.h"

#include <cstdio>
#include <cstring>

namespace {

// The only flag bit a header may set. readHeader refuses any other bit, and the writer sets this
// one exactly when the header carries a score file.
constexpr std::uint8_t SCORE_FILE_PRESENT = 1;

// Short means the bytes ran out inside a record, which parseDemo accepts as the end of a cut-off
// file. Damaged means bytes that no writer produces, which it refuses.
enum class Decoded { Ok, Short, Damaged };

// A read position over data[0, end). Every reader checks pos against end before touching a byte,
// so pos never passes end.
struct Cursor {
    const std::uint8_t* data;
    std::size_t end;
    std::size_t pos;
};

// Reads the 7-bit groups DemoWriter::unsignedNumber writes, least significant first; a set top bit
// means another byte follows. Example: bytes 0xAC 0x02 give 0x2C + (2 << 7) = 300. At most ten
// bytes are read, and running out of input first gives Short.
Decoded unsignedNumber(Cursor& c, std::uint64_t& v) {
    v = 0;
    for (int shift = 0; shift < 64; shift += 7) {
        if (c.pos >= c.end) {
            return Decoded::Short;
        }
        const std::uint8_t byte = c.data[c.pos++];
        // The tenth byte may carry one bit only.
        if (shift == 63 && byte > 1) {
            return Decoded::Damaged;
        }
        v |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
        if ((byte & 0x80) == 0) {
            return Decoded::Ok;
        }
    }
    return Decoded::Damaged;
}

// Undoes the writer's zigzag mapping: the low bit is the sign, the rest is the magnitude. Example:
// raw 5 gives (5 >> 1) ^ -1 = 2 ^ -1 = -3, and raw 6 gives 3. v is set even when d is not Ok, so
// callers look at d first.
Decoded signedNumber(Cursor& c, std::int64_t& v) {
    std::uint64_t raw = 0;
    const Decoded d = unsignedNumber(c, raw);
    v = static_cast<std::int64_t>(raw >> 1) ^ -static_cast<std::int64_t>(raw & 1);
    return d;
}

// Reads `bytes` bytes little-endian, lowest first, as putLittle writes them. The length test
// subtracts pos from end, which cannot wrap since pos never passes end, and it fails before any
// byte is taken.
Decoded fixed(Cursor& c, int bytes, std::uint64_t& v) {
    if (c.end - c.pos < static_cast<std::size_t>(bytes)) {
        return Decoded::Short;
    }
    v = 0;
    for (int i = 0; i < bytes; ++i) {
        v |= static_cast<std::uint64_t>(c.data[c.pos++]) << (8 * i);
    }
    return Decoded::Ok;
}

// Inclusive at both ends.
bool within(std::int64_t v, std::int64_t low, std::int64_t high) {
    return v >= low && v <= high;
}

// Only what a backend posts: the window's focus, activation and closing, power events, keys
// (virtual-key codes) and the mouse. Anything else would come from a forged file.
bool possibleMessage(std::uint64_t message, std::uint64_t wParam) {
    // Each message also bounds its wParam: a virtual-key code fits a byte, an activation flag is 0
    // or 1, a power event fits 16 bits, and the remaining messages carry none.
    switch (message) {
    case WM_KEYDOWN:
    case WM_KEYUP:
        return wParam <= 0xFF;
    case WM_ACTIVATEAPP:
        return wParam <= 1;
    case WM_POWER:
    case WM_POWERBROADCAST:
        return wParam <= 0xFFFF;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_CLOSE:
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
        return wParam == 0;
    default:
        return false;
    }
}

// Bounds each kind's value to what the game could have been handed: a message box answer from IDOK
// to IDNO, flags of 0 or 1, memory sizes that fit a non-negative int, and an open result from 0 to
// 3. A kind that matches no case falls through to false.
bool possibleResult(std::uint64_t kind, std::int64_t value) {
    switch (static_cast<DemoResult>(kind)) {
    case DemoResult::Answer:
        return within(value, IDOK, IDNO);
    case DemoResult::Hardware:
    case DemoResult::AudioLost:
    case DemoResult::AudioReopen:
        return within(value, 0, 1);
    case DemoResult::VideoMemory:
    case DemoResult::VideoMemoryFree:
        return within(value, 0, INT32_MAX);
    case DemoResult::AudioOpen:
        return within(value, 0, 3);
    }
    return false;
}

// Reads one record at the cursor. `lastClock` carries the clock's readings from record to
// record. On Ok the cursor stands after the record.
Decoded decode(Cursor& c, DemoRecord& r, std::uint32_t& lastClock) {
    // An empty remainder is Short, the normal way a cut-off body stops.
    if (c.pos >= c.end) {
        return Decoded::Short;
    }
    // The record is reset so fields its op does not use read as zero.
    r = DemoRecord{};
    // The op byte is taken before its fields. An op value outside DemoOp matches no case and ends
    // at the final Damaged.
    r.op = static_cast<DemoOp>(c.data[c.pos++]);
    Decoded d = Decoded::Ok;
    std::uint64_t u = 0;
    switch (r.op) {
    case DemoOp::Clock:
        if ((d = signedNumber(c, r.b)) != Decoded::Ok) {
            return d;
        }
        // A difference must fit 32 bits either way; anything wider cannot come from
        // DemoWriter::clock.
        if (!within(r.b, -0xFFFFFFFFll, 0xFFFFFFFFll)) {
            return Decoded::Damaged;
        }
        // Adds with 32-bit wraparound. Example: lastClock 0xFFFFFFF0 and a stored difference of 32
        // give 0x10, the reading the writer saw.
        lastClock += static_cast<std::uint32_t>(r.b);
        r.a = lastClock;
        return Decoded::Ok;
    case DemoOp::Look:
    case DemoOp::Lost:
        return Decoded::Ok;
    case DemoOp::Message:
        // Fields are read in the writer's order: message, wParam, lParam. The first read that
        // fails stops the chain, and its Decoded is returned.
        if ((d = unsignedNumber(c, r.a)) != Decoded::Ok ||
            (d = unsignedNumber(c, u)) != Decoded::Ok ||
            (d = signedNumber(c, r.c)) != Decoded::Ok) {
            return d;
        }
        r.b = static_cast<std::int64_t>(u);
        return possibleMessage(r.a, u) && within(r.c, INT32_MIN, INT32_MAX) ? Decoded::Ok
                                                                            : Decoded::Damaged;
    case DemoOp::Cursor:
        if ((d = unsignedNumber(c, r.a)) != Decoded::Ok ||
            (d = unsignedNumber(c, u)) != Decoded::Ok) {
            return d;
        }
        r.b = static_cast<std::int64_t>(u);
        // The cursor must lie within 640 by 480. Both coordinates were written unsigned, so
        // negative ones arrive here as huge values and are refused.
        return r.a < 640 && u < 480 ? Decoded::Ok : Decoded::Damaged;
    case DemoOp::Result:
        if ((d = unsignedNumber(c, r.a)) != Decoded::Ok ||
            (d = signedNumber(c, r.b)) != Decoded::Ok) {
            return d;
        }
        return possibleResult(r.a, r.b) ? Decoded::Ok : Decoded::Damaged;
    case DemoOp::Frame:
        if ((d = unsignedNumber(c, r.a)) != Decoded::Ok || (d = fixed(c, 4, u)) != Decoded::Ok) {
            return d;
        }
        r.b = static_cast<std::int64_t>(u);
        // A frame record covers at least 1 and at most 0xFFFFFFFF frames. Its check is four bytes,
        // kept in b as an unsigned value.
        return r.a >= 1 && r.a <= 0xFFFFFFFFu ? Decoded::Ok : Decoded::Damaged;
    case DemoOp::Picture:
        return fixed(c, 8, r.a);
    case DemoOp::End: {
        std::uint64_t digest = 0;
        // The end record holds the final digest, the frame count and the file's own digest, in
        // that order; parseDemo checks the last two against the rest of the file.
        if ((d = fixed(c, 8, r.a)) != Decoded::Ok || (d = unsignedNumber(c, u)) != Decoded::Ok ||
            (d = fixed(c, 8, digest)) != Decoded::Ok) {
            return d;
        }
        r.b = static_cast<std::int64_t>(u);
        r.c = static_cast<std::int64_t>(digest);
        return Decoded::Ok;
    }
    }
    return Decoded::Damaged;
}

// Header fields are little-endian whatever the machine's byte order, as putLittle writes them.
std::uint16_t little16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::uint32_t little32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

std::uint64_t little64(const std::uint8_t* p) {
    return static_cast<std::uint64_t>(little32(p)) |
           (static_cast<std::uint64_t>(little32(p + 4)) << 32);
}

// Appends the low `bytes` bytes of v, lowest first.
void putLittle(std::vector<std::uint8_t>& out, std::uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
}

// Header byte offsets: 0 the magic, 8 the version, 10 the flags, 12 the data set digest, 20 the
// score file's length. The score file follows at DEMO_HEADER_BYTES.
bool readHeader(const std::uint8_t* data, std::size_t size, DemoFile& out, std::string& error) {
    // The size test comes first, so every fixed-offset read below stays inside the data.
    if (size < DEMO_HEADER_BYTES || std::memcmp(data, DEMO_MAGIC, sizeof(DEMO_MAGIC)) != 0) {
        error = "not a Pelloid demo";
        return false;
    }
    const std::uint16_t version = little16(data + 8);
    if (version != DEMO_VERSION) {
        error = "a demo of format version " + std::to_string(version) + " (this Pelloid plays " +
                std::to_string(DEMO_VERSION) + ")";
        return false;
    }
    const std::uint16_t flags = little16(data + 10);
    out.header.dataSetDigest = little64(data + 12);
    const std::uint32_t scoreBytes = little32(data + 20);
    out.header.hasScoreFile = (flags & SCORE_FILE_PRESENT) != 0;
    // Refused: any unknown flag bit, a score file over DEMO_MAX_SCORE_FILE, a nonzero length
    // without the flag, or a length past the end. The last test subtracts from size, which is at
    // least DEMO_HEADER_BYTES here, so it cannot wrap.
    if ((flags & ~SCORE_FILE_PRESENT) != 0 || scoreBytes > DEMO_MAX_SCORE_FILE ||
        (!out.header.hasScoreFile && scoreBytes != 0) || size - DEMO_HEADER_BYTES < scoreBytes) {
        error = "the demo's header is damaged";
        return false;
    }
    out.header.scoreFile.assign(data + DEMO_HEADER_BYTES, data + DEMO_HEADER_BYTES + scoreBytes);
    // Records begin right after the score file.
    out.bodyStart = DEMO_HEADER_BYTES + scoreBytes;
    return true;
}

} // namespace

// Each byte is xored in, and the result is multiplied by the FNV prime modulo 2^64. Feeding the
// bytes in pieces gives the same digest as feeding them all at once, which DemoWriter's piecewise
// digest relies on.
std::uint64_t demoDigest(std::uint64_t digest, const void* data, std::size_t size) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    for (std::size_t i = 0; i < size; ++i) {
        digest = (digest ^ p[i]) * 0x100000001b3ull;
    }
    return digest;
}

// Digests the value as eight bytes, lowest first, so the result does not depend on the machine's
// byte order.
std::uint64_t demoDigestValue(std::uint64_t digest, std::uint64_t value) {
    std::uint8_t bytes[8];
    for (int i = 0; i < 8; ++i) {
        bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
    return demoDigest(digest, bytes, sizeof(bytes));
}

// ---- Writing

DemoWriter::DemoWriter(const DemoHeader& header) {
    pending.reserve(DEMO_HEADER_BYTES + header.scoreFile.size() + 4096);
    for (const char c : DEMO_MAGIC) {
        pending.push_back(static_cast<std::uint8_t>(c));
    }
    putLittle(pending, DEMO_VERSION, 2);
    // Without a score file, the flag and the length are both written as 0, as readHeader requires.
    putLittle(pending, header.hasScoreFile ? SCORE_FILE_PRESENT : 0, 2);
    putLittle(pending, header.dataSetDigest, 8);
    putLittle(pending, header.hasScoreFile ? header.scoreFile.size() : 0, 4);
    if (header.hasScoreFile) {
        pending.insert(pending.end(), header.scoreFile.begin(), header.scoreFile.end());
    }
    // The header counts as a boundary, so the first takeWholeFrames hands out at least the header
    // and the score file.
    wholeFrames = pending.size();
}

void DemoWriter::op(DemoOp op) {
    pending.push_back(static_cast<std::uint8_t>(op));
}

// Seven bits per byte, lowest first, with the top bit set on every byte but the last; 300 becomes
// 0xAC 0x02.
void DemoWriter::unsignedNumber(std::uint64_t v) {
    while (v >= 0x80) {
        pending.push_back(static_cast<std::uint8_t>(v | 0x80));
        v >>= 7;
    }
    pending.push_back(static_cast<std::uint8_t>(v));
}

void DemoWriter::signedNumber(std::int64_t v) {
    // Zigzag maps 0, -1, 1, -2 to 0, 1, 2, 3, so small values of either sign stay short. Example:
    // -3 gives (-6) ^ (-1) = 5.
    unsignedNumber((static_cast<std::uint64_t>(v) << 1) ^ static_cast<std::uint64_t>(v >> 63));
}

void DemoWriter::fixed64(std::uint64_t v) {
    putLittle(pending, v, 8);
}

void DemoWriter::clock(std::uint32_t reading) {
    op(DemoOp::Clock);
    // The difference is taken in 32 bits and read as signed, so a clock that wrapped still gives a
    // small number: from 0xFFFFFFF0 to 0x10 is stored as 32.
    signedNumber(static_cast<std::int32_t>(reading - lastClock));
    lastClock = reading;
}

void DemoWriter::look() {
    op(DemoOp::Look);
}

void DemoWriter::message(std::uint32_t message, std::uint64_t wParam, std::int64_t lParam) {
    op(DemoOp::Message);
    unsignedNumber(message);
    unsignedNumber(wParam);
    signedNumber(lParam);
}

void DemoWriter::cursor(int x, int y) {
    op(DemoOp::Cursor);
    unsignedNumber(static_cast<std::uint64_t>(x));
    unsignedNumber(static_cast<std::uint64_t>(y));
}

void DemoWriter::result(DemoResult kind, std::int64_t value) {
    op(DemoOp::Result);
    unsignedNumber(static_cast<std::uint64_t>(kind));
    signedNumber(value);
}

void DemoWriter::lost() {
    op(DemoOp::Lost);
}

void DemoWriter::frame(std::uint64_t frames, std::uint32_t check) {
    op(DemoOp::Frame);
    unsignedNumber(frames);
    putLittle(pending, check, 4);
    // A frame record closes a frame, so takeWholeFrames may cut here.
    wholeFrames = pending.size();
}

void DemoWriter::picture(std::uint64_t pictureDigest) {
    op(DemoOp::Picture);
    fixed64(pictureDigest);
    // A picture record also ends at a boundary.
    wholeFrames = pending.size();
}

void DemoWriter::end(std::uint64_t finalDigest, std::uint64_t frameCount) {
    op(DemoOp::End);
    fixed64(finalDigest);
    unsignedNumber(frameCount);
    // Every byte before the file's own digest, the header included.
    digest = demoDigest(digest, pending.data() + digested, pending.size() - digested);
    // Marking these bytes digested keeps the next takeWholeFrames from adding them to the digest a
    // second time.
    digested = pending.size();
    fixed64(digest);
    wholeFrames = pending.size();
}

// Hands out pending up to the last boundary and folds the not-yet-digested part into the running
// digest, so across all takes the digest covers the file from its first byte. Bytes after the
// boundary stay pending. Both offsets restart at 0 because pending now begins at the cut.
std::vector<std::uint8_t> DemoWriter::takeWholeFrames() {
    digest = demoDigest(digest, pending.data() + digested, wholeFrames - digested);
    std::vector<std::uint8_t> out(pending.begin(),
                                  pending.begin() + static_cast<std::ptrdiff_t>(wholeFrames));
    pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(wholeFrames));
    wholeFrames = 0;
    digested = 0;
    return out;
}

std::vector<std::uint8_t> DemoWriter::takeAll() {
    // Moving the boundary to the end sends the records written since the last frame out too.
    wholeFrames = pending.size();
    return takeWholeFrames();
}

// ---- Reading

bool parseDemo(const std::uint8_t* data, std::size_t size, DemoFile& out, std::string& error) {
    // out is reset first, so a refusal leaves nothing of an earlier file in it.
    out = DemoFile{};
    // Checked before anything is read; it is the same limit readDemoFile keeps while reading.
    if (size > DEMO_MAX_FILE) {
        error = "the demo is too large";
        return false;
    }
    if (!readHeader(data, size, out, error)) {
        return false;
    }
    Cursor c{data, size, out.bodyStart};
    // The clock starts at 0, as it does in the writer and in DemoReader, so every reading decodes
    // the same in all three.
    std::uint32_t lastClock = 0;
    std::uint64_t frames = 0;
    // The end of the last whole frame seen. It starts at bodyStart, so a file cut before its first
    // frame keeps no record.
    std::size_t wholeFrames = out.bodyStart;
    for (;;) {
        const std::size_t start = c.pos;
        DemoRecord r;
        const Decoded d = decode(c, r, lastClock);
        if (d == Decoded::Short) {
            break; // cut short: the recording did not end
        }
        if (d == Decoded::Damaged) {
            // start is the offset of the record's op byte within the whole file, header included.
            error = "the demo is damaged (a bad record at byte " + std::to_string(start) + ")";
            return false;
        }
        if (r.op == DemoOp::Frame) {
            // Frames are summed so the end record's count can be checked against them.
            frames += r.a;
            wholeFrames = c.pos;
            out.frameCount = frames;
        } else if (r.op == DemoOp::Picture) {
            wholeFrames = c.pos;
        } else if (r.op == DemoOp::End) {
            // The stored digest covers every byte before its own eight, from the magic on,
            // starting at DEMO_DIGEST_START as DemoWriter does.
            const std::uint64_t digest = demoDigest(DEMO_DIGEST_START, data, c.pos - 8);
            // The end record must finish exactly at the last byte, and its digest and frame count
            // must both match what was read.
            if (c.pos != size || static_cast<std::uint64_t>(r.c) != digest ||
                static_cast<std::uint64_t>(r.b) != frames) {
                error = "the demo is damaged (its contents do not match its digest)";
                return false;
            }
            out.finished = true;
            out.finalDigest = r.a;
            wholeFrames = c.pos;
            break;
        }
    }
    // A cut-short file must hold at least one whole frame; a finished one may hold none.
    if (!out.finished && frames == 0) {
        error = "the demo holds no whole frame";
        return false;
    }
    out.bodyEnd = wholeFrames;
    // Only bytes up to bodyEnd are kept, so a reader never meets the partial record or unfinished
    // frame of a cut-short file.
    out.bytes.assign(data, data + out.bodyEnd);
    return true;
}

bool readDemoFile(const std::string& path, DemoFile& out, std::string& error) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) {
        error = "cannot open it";
        return false;
    }
    std::vector<std::uint8_t> data;
    // Reads in 64 KiB pieces and checks the limit before each append, so an oversized file is
    // refused without ever being held whole.
    std::uint8_t chunk[65536];
    std::size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof(chunk), f)) > 0) {
        if (data.size() + got > DEMO_MAX_FILE) {
            std::fclose(f);
            error = "the demo is too large";
            return false;
        }
        data.insert(data.end(), chunk, chunk + got);
    }
    // fread returns 0 both at the end of the file and on an error; ferror tells the two apart.
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) {
        error = "cannot read it";
        return false;
    }
    return parseDemo(data.data(), data.size(), out, error);
}

// `checked` must outlive the reader, which keeps only its address.
DemoReader::DemoReader(const DemoFile& checked) : file(&checked), position(checked.bodyStart) {}

const DemoRecord& DemoReader::peek() {
    // A record is decoded once and cached. decode advances lastClock, so decoding the same Clock
    // record twice would add its difference twice.
    if (!decoded) {
        Cursor c{file->bytes.data(), file->bodyEnd, position};
        // The file was checked whole: every record up to bodyEnd decodes.
        decode(c, record, lastClock);
        next = c.pos;
        decoded = true;
    }
    return record;
}

void DemoReader::take() {
    // Calling peek first makes sure next is set, even when the record was never looked at.
    peek();
    position = next;
    decoded = false;
}
