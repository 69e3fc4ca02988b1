// The demo file: what is written reads back the same, a file cut short keeps its whole frames,
// and foreign or damaged files are refused with a reason.
#include "platform/demo/demo_file.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

using Bytes = std::vector<std::uint8_t>;

// The score file is four bytes and one of them is zero, so a zero inside it must survive the round
// trip.
DemoHeader sampleHeader() {
    DemoHeader h;
    h.dataSetDigest = 0x0123456789ABCDEFull;
    h.hasScoreFile = true;
    h.scoreFile = {'A', 'B', 0, 7};
    return h;
}

// Two frames with every kind of record, the clock wrapping and going back.
void writeSample(
    DemoWriter& w, const std::function<void()>& afterFrame = [] {}) {
    // Going from 0xFFFFFFF0 to 5 crosses the 32-bit wrap, and the final 1 goes back from 5.
    // afterFrame runs right after each frame record.
    w.clock(0xFFFFFFF0u);
    w.look();
    w.frame(1, 0xAABBCCDDu);
    afterFrame();
    w.clock(5);
    w.message(0x0100, 0x1B, -7);
    w.message(0x0218, 7, 2147483647);
    w.cursor(639, 479);
    w.result(DemoResult::VideoMemory, 0x7FFFFFFF);
    w.result(DemoResult::Answer, 7);
    w.result(DemoResult::AudioOpen, 3);
    w.lost();
    w.look();
    w.frame(3, 1);
    w.picture(0x1122334455667788ull);
    afterFrame();
    w.clock(1);
}

// Finishing writes the end record with final digest 42 and frame count 4, the sum of the two
// frames' counts 1 and 3.
Bytes sampleDemo(bool finished = true) {
    DemoWriter w(sampleHeader());
    writeSample(w);
    if (finished) {
        w.end(42, 4);
    }
    return w.takeAll();
}

struct Expected {
    DemoOp op;
    std::uint64_t a;
    std::int64_t b;
    std::int64_t c;
};

// Each Clock record's b is the signed 32-bit step from the previous reading, taken from 0 at
// first. So 0xFFFFFFF0 gives -16, 5 gives 21 across the wrap, and 1 gives -4 after 5.
const std::vector<Expected> SAMPLE_RECORDS = {
    {DemoOp::Clock, 0xFFFFFFF0u, -16, 0}, // readings, with the step from the last one

    {DemoOp::Look, 0, 0, 0},
    {DemoOp::Frame, 1, 0xAABBCCDDll, 0},
    {DemoOp::Clock, 5, 21, 0},
    {DemoOp::Message, 0x0100, 0x1B, -7},
    {DemoOp::Message, 0x0218, 7, 2147483647},
    {DemoOp::Cursor, 639, 479, 0},
    {DemoOp::Result, static_cast<std::uint64_t>(DemoResult::VideoMemory), 0x7FFFFFFF, 0},
    {DemoOp::Result, static_cast<std::uint64_t>(DemoResult::Answer), 7, 0},
    {DemoOp::Result, static_cast<std::uint64_t>(DemoResult::AudioOpen), 3, 0},
    {DemoOp::Lost, 0, 0, 0},
    {DemoOp::Look, 0, 0, 0},
    {DemoOp::Frame, 3, 1, 0},
    {DemoOp::Picture, 0x1122334455667788ull, 0, 0},
    {DemoOp::Clock, 1, -4, 0},
};

// Returns the parser's reason, or "accepted", so cases can match on substrings.
std::string refusal(const Bytes& bytes) {
    DemoFile file;
    std::string error;
    if (parseDemo(bytes.data(), bytes.size(), file, error)) {
        return "accepted";
    }
    return error;
}

TEST(DemoFile, RecordsReadBackAsWritten) {
    const Bytes bytes = sampleDemo();
    DemoFile file;
    std::string error;
    ASSERT_TRUE(parseDemo(bytes.data(), bytes.size(), file, error)) << error;
    EXPECT_TRUE(file.finished);
    EXPECT_EQ(file.finalDigest, 42u);
    EXPECT_EQ(file.frameCount, 4u);
    EXPECT_EQ(file.header.dataSetDigest, sampleHeader().dataSetDigest);
    EXPECT_TRUE(file.header.hasScoreFile);
    EXPECT_EQ(file.header.scoreFile, sampleHeader().scoreFile);
    DemoReader reader(file);
    for (const Expected& e : SAMPLE_RECORDS) {
        ASSERT_FALSE(reader.atEnd());
        // peek reads the record at the cursor, and take moves past it.
        const DemoRecord r = reader.peek();
        reader.take();
        EXPECT_EQ(static_cast<int>(r.op), static_cast<int>(e.op));
        EXPECT_EQ(r.a, e.a) << "record " << static_cast<int>(e.op);
        EXPECT_EQ(r.b, e.b) << "record " << static_cast<int>(e.op);
        EXPECT_EQ(r.c, e.c) << "record " << static_cast<int>(e.op);
    }
    // End comes after the listed records, and only then is the reader at its end.
    ASSERT_FALSE(reader.atEnd());
    EXPECT_EQ(reader.peek().op, DemoOp::End);
    reader.take();
    EXPECT_TRUE(reader.atEnd());
}

// The recorder writes the file a few frames at a time; the pieces make the same file.
TEST(DemoFile, WrittenInPiecesItIsTheSameFile) {
    DemoWriter w(sampleHeader());
    // The first piece is taken before any record is written; each later one right after a frame
    // record.
    Bytes pieces = w.takeWholeFrames();
    writeSample(w, [&] {
        const Bytes piece = w.takeWholeFrames();
        pieces.insert(pieces.end(), piece.begin(), piece.end());
    });
    w.end(42, 4);
    const Bytes rest = w.takeAll();
    pieces.insert(pieces.end(), rest.begin(), rest.end());
    // Joined, the pieces equal the file written in one go, and they parse.
    EXPECT_EQ(pieces, sampleDemo());
    EXPECT_EQ(refusal(pieces), "accepted");
}

// What a crash leaves: any cut keeps the frames that were whole, and no more.
TEST(DemoFile, AFileCutShortKeepsItsWholeFrames) {
    const Bytes whole = sampleDemo();
    // Cuts start past the fixed header and the four score file bytes, so every cut keeps the
    // header.
    const std::size_t header = DEMO_HEADER_BYTES + sampleHeader().scoreFile.size();
    for (std::size_t cut = header; cut < whole.size(); ++cut) {
        const Bytes part(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut));
        DemoFile file;
        std::string error;
        // A cut before the first whole frame is refused; any other cut must parse as unfinished,
        // even one missing only the last byte.
        if (!parseDemo(part.data(), part.size(), file, error)) {
            EXPECT_EQ(error, "the demo holds no whole frame") << "cut at " << cut;
            continue;
        }
        EXPECT_FALSE(file.finished) << "cut at " << cut;
        // bodyEnd never passes the cut, because the parser stops at the last whole frame.
        EXPECT_LE(file.bodyEnd, cut);
        DemoReader reader(file);
        std::uint64_t frames = 0;
        // last starts as Look, so a parse that yielded no record would fail the check below.
        DemoOp last = DemoOp::Look;
        for (; !reader.atEnd(); reader.take()) {
            last = reader.peek().op;
            // Frame records carry their frame count in a, and those counts must add up to
            // frameCount.
            frames += last == DemoOp::Frame ? reader.peek().a : 0;
        }
        EXPECT_EQ(frames, file.frameCount);
        // A kept body ends on a frame's own record: Frame, or the Picture written after it.
        EXPECT_TRUE(last == DemoOp::Frame || last == DemoOp::Picture) << "cut at " << cut;
    }
}

// One frame, then the given bytes as a record.
Bytes recordAfterFrame(std::initializer_list<std::uint8_t> record) {
    // Builds a header and one frame with no end record, then appends the raw bytes.
    DemoWriter w(sampleHeader());
    w.frame(1, 0);
    Bytes b = w.takeAll();
    b.insert(b.end(), record);
    return b;
}

TEST(DemoFile, ForeignOrDamagedFilesAreRefused) {
    const Bytes good = sampleDemo();
    // The body begins after the header and the four score file bytes; the unknown record case
    // expects this offset, 28, in its reason.
    const std::size_t body = DEMO_HEADER_BYTES + 4;
    struct Case {
        const char* name;
        std::function<void(Bytes&)> damage;
        const char* reason;
    };
    const std::vector<Case> cases = {
        {"empty", [](Bytes& b) { b.clear(); }, "not a Pelloid demo"},
        {"a picture",
         [](Bytes& b) {
             // A short buffer that does not start like a demo.
             b = {0x0A, 5, 1, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
         },
         "not a Pelloid demo"},
        {"other version", [](Bytes& b) { b[8] = 2; }, "format version 2"},
        {"unknown header flag", [](Bytes& b) { b[10] |= 2; }, "header is damaged"},
        {"score file beyond the end", [](Bytes& b) { b[22] = 0x10; }, "header is damaged"},
        {"unknown record", [&](Bytes& b) { b[body] = 0x7F; }, "bad record at byte 28"},
        {"cursor off the screen",
         [&](Bytes& b) {
             b = recordAfterFrame({static_cast<std::uint8_t>(DemoOp::Cursor), 0x80, 0x05, 0x00});
         },
         "bad record"},
        // Messages no backend sends, and answers no message box gives, come from a forged file.
        {"the window destroyed",
         [&](Bytes& b) {
             b = recordAfterFrame({static_cast<std::uint8_t>(DemoOp::Message), 0x02, 0, 0});
         },
         "bad record"},
        {"a key beyond the key codes",
         [&](Bytes& b) {
             b = recordAfterFrame(
                 {static_cast<std::uint8_t>(DemoOp::Message), 0x80, 0x02, 0x80, 0x02, 0});
         },
         "bad record"},
        {"an answer no box gives",
         [&](Bytes& b) {
             b = recordAfterFrame({static_cast<std::uint8_t>(DemoOp::Result), 1, 16});
         },
         "bad record"},
        {"number longer than 64 bits",
         [&](Bytes& b) {
             b.resize(body);
             b.push_back(static_cast<std::uint8_t>(DemoOp::Clock));
             b.insert(b.end(), 10, 0xFF);
             b.push_back(0x01);
         },
         "bad record"},
        {"a changed byte", [&](Bytes& b) { b[body + 6] ^= 0x01; }, "do not match its digest"},
        {"bytes after the end", [](Bytes& b) { b.push_back(0); }, "do not match its digest"},
    };
    for (const Case& c : cases) {
        Bytes bytes = good;
        c.damage(bytes);
        // Reasons are matched as substrings, so "bad record" also matches the message that names a
        // byte.
        EXPECT_NE(refusal(bytes).find(c.reason), std::string::npos)
            << c.name << ": " << refusal(bytes);
    }
}

} // namespace
