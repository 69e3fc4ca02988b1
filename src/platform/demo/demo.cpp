#include "platform/demo/demo.h"

#include "platform/backend.h"
#include "platform/demo/demo_file.h"
#include "platform/faults/faults.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// After: a replay that ended or stopped; the game closes on its own, the clock keeps the
// recorded time's origin.
enum class Mode { Off, Record, Play, After };

Mode mode = Mode::Off;
DemoOutcome outcome = DemoOutcome::None;
std::string report;
DemoProbes probes;
std::uint64_t lastFrames = 0;

// The recorder: the demo being written.
struct Recorder {
    std::optional<DemoWriter> writer;
    int fd = -1;
    std::string finalPath;
    std::string partPath;
    int framesUnwritten = 0;
};
Recorder recorder;
// Written out every few frames: a crash loses at most these, and the writes cost nothing.
constexpr int FRAMES_PER_WRITE = 8;

// The player: the demo being replayed.
struct Player {
    DemoFile file;
    std::optional<DemoReader> reader;
    bool paced = false;
    bool offsetKnown = false;
    std::uint32_t clockOffset = 0; // backend clock - recorded clock
    bool closeWanted = false;
    bool closeQueued = false;
    std::string scratchDirectory;
    std::vector<std::uint64_t> holds; // frames still to hold, ascending
    std::size_t nextHold = 0;
};
Player player;

// ---- The data set

bool isDataFile(const std::string& name) {
    if (name.empty() || name[0] == '.') {
        return false;
    }
    for (const char* ext : {".bds", ".pcx", ".sbk", ".wav", ".mds"}) {
        const std::size_t n = std::strlen(ext);
        if (name.size() > n && name.compare(name.size() - n, n, ext) == 0) {
            return true;
        }
    }
    return false;
}

std::vector<std::string> dataFiles() {
    std::vector<std::string> names;
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(".", ec)) {
        const std::string name = entry.path().filename().string();
        if (isDataFile(name) && entry.is_regular_file(ec)) {
            names.push_back(name);
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Every board, picture, sprite bank, sound and song of the working directory, by name and
// contents: a demo only replays on the data set it was recorded with.
std::uint64_t dataSetDigest() {
    std::uint64_t digest = DEMO_DIGEST_START;
    std::vector<char> buffer(65536);
    for (const std::string& name : dataFiles()) {
        digest = demoDigest(digest, name.c_str(), name.size() + 1);
        std::FILE* f = std::fopen(name.c_str(), "rb");
        if (f == nullptr) {
            continue;
        }
        std::size_t got = 0;
        while ((got = std::fread(buffer.data(), 1, buffer.size(), f)) > 0) {
            digest = demoDigest(digest, buffer.data(), got);
        }
        std::fclose(f);
    }
    return digest;
}

bool readScoreFile(DemoHeader& header) {
    std::FILE* f = std::fopen("score.dat", "rb");
    if (f == nullptr) {
        return errno == ENOENT;
    }
    std::vector<std::uint8_t> bytes(DEMO_MAX_SCORE_FILE + 1);
    const std::size_t got = std::fread(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    if (got > DEMO_MAX_SCORE_FILE) {
        return false;
    }
    bytes.resize(got);
    header.hasScoreFile = true;
    header.scoreFile = std::move(bytes);
    return true;
}

void removeScratchDirectory() {
    if (!player.scratchDirectory.empty()) {
        std::error_code ec;
        fs::remove_all(player.scratchDirectory, ec);
        player.scratchDirectory.clear();
    }
}

// The replay plays in a directory of its own: links to the pictures, sounds and songs, a copy
// of the board set (the editor may save it) and the high-score file the recording began with.
bool enterScratchDirectory(std::string& error) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern =
        std::string(tmp != nullptr && *tmp == '/' ? tmp : "/tmp") + "/pelloid-demo-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (mkdtemp(name.data()) == nullptr) {
        error = "cannot make a directory to play it in: " + std::string(std::strerror(errno));
        return false;
    }
    player.scratchDirectory = name.data();
    std::atexit(removeScratchDirectory);
    std::error_code ec;
    const fs::path data = fs::current_path(ec);
    const fs::path scratch = player.scratchDirectory;
    bool ok = !ec;
    for (const std::string& file : dataFiles()) {
        if (file == "default.bds") {
            ok = ok && fs::copy_file(data / file, scratch / file, ec);
        } else {
            fs::create_symlink(fs::canonical(data / file, ec), scratch / file, ec);
            ok = ok && !ec;
        }
    }
    if (ok && player.file.header.hasScoreFile) {
        std::FILE* f = std::fopen((scratch / "score.dat").c_str(), "wb");
        ok = f != nullptr && std::fwrite(player.file.header.scoreFile.data(), 1,
                                         player.file.header.scoreFile.size(),
                                         f) == player.file.header.scoreFile.size();
        ok = f != nullptr && std::fclose(f) == 0 && ok;
    }
    if (!ok || chdir(player.scratchDirectory.c_str()) != 0) {
        error = "cannot prepare a directory to play it in";
        removeScratchDirectory();
        return false;
    }
    return true;
}

// ---- Recording

// The recorder could not write: the partial file goes, and the game plays on unrecorded.
void stopRecordingForGood(const char* why) {
    std::fprintf(stderr, "pelloid: the demo %s cannot be written: %s\n", recorder.finalPath.c_str(),
                 why);
    if (recorder.fd >= 0) {
        close(recorder.fd);
        recorder.fd = -1;
    }
    unlink(recorder.partPath.c_str());
    recorder.writer.reset();
    mode = Mode::Off;
    outcome = DemoOutcome::WriteFailed;
    report = "the demo could not be written";
}

bool writeOut(const std::vector<std::uint8_t>& bytes) {
    // The runner's full disk stops the demo's writing too.
    if (faultActive(Fault::WriteFile) && !bytes.empty()) {
        errno = ENOSPC;
        stopRecordingForGood(std::strerror(errno));
        return false;
    }
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(recorder.fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            stopRecordingForGood(std::strerror(errno));
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// ---- Playing

std::string atFrame() {
    return "at frame " + std::to_string(lastFrames);
}

// The player ends the replay with its outcome; the game closes on its own.
void endReplay(DemoOutcome why, const std::string& text) {
    mode = Mode::After;
    outcome = why;
    report = text;
    player.closeWanted = true;
}

// The game did something else than the recording holds at this frame.
void replayDiffers(const std::string& what) {
    endReplay(DemoOutcome::Differs, "the replay left the recording " + atFrame() + ": " + what);
}

// The next record, which must be `op`; null when the replay cannot go on.
std::optional<DemoRecord> expect(DemoOp op, const char* what) {
    if (player.reader->atEnd()) {
        endReplay(DemoOutcome::Unfinished,
                  "the recording ends " + atFrame() + " (it did not run to the game's end)");
        return std::nullopt;
    }
    const DemoRecord r = player.reader->peek();
    if (r.op != op) {
        replayDiffers(r.op == DemoOp::End ? std::string("the recorded game ended here")
                                          : std::string("the game asked for ") + what +
                                                " where the recording has none");
        return std::nullopt;
    }
    player.reader->take();
    return r;
}

// Frames counted since the last record: the recording notes them with a check of the game's
// state, the replay compares the same check at the same moment.
void noteFrame() {
    if (probes.frames == nullptr) {
        return;
    }
    const std::uint64_t now = probes.frames();
    if (now == lastFrames) {
        return;
    }
    const std::uint64_t delta = now - lastFrames;
    const bool withPicture = now / DEMO_PICTURE_EVERY != lastFrames / DEMO_PICTURE_EVERY;
    lastFrames = now;
    const std::uint32_t check = probes.check();
    if (mode == Mode::Record) {
        recorder.writer->frame(delta, check);
        if (withPicture) {
            recorder.writer->picture(probes.picture());
        }
        if (++recorder.framesUnwritten >= FRAMES_PER_WRITE) {
            recorder.framesUnwritten = 0;
            writeOut(recorder.writer->takeWholeFrames());
        }
        return;
    }
    const std::optional<DemoRecord> frame = expect(DemoOp::Frame, "a new frame");
    if (!frame) {
        return;
    }
    if (frame->a != delta || static_cast<std::uint32_t>(frame->b) != check) {
        replayDiffers("the game's state differs");
        return;
    }
    if (withPicture) {
        const std::optional<DemoRecord> picture = expect(DemoOp::Picture, "a picture");
        if (picture && picture->a != probes.picture()) {
            replayDiffers("the picture differs");
        }
    }
}

// Every record of a recording follows the frames run before it. Noting them can end the recording
// (a write that failed), so `write` adds the record only if it still goes on. False when not
// recording.
template <typename Write> bool recorded(Write write) {
    if (mode != Mode::Record) {
        return false;
    }
    noteFrame();
    if (mode == Mode::Record) {
        write();
    }
    return true;
}

// The end record, the last bytes written and synced, and the file under its final name.
void finishRecording() {
    recorder.writer->end(probes.finalDigest != nullptr ? probes.finalDigest() : 0, lastFrames);
    if (!writeOut(recorder.writer->takeAll())) {
        return;
    }
    if (fsync(recorder.fd) != 0 || close(recorder.fd) != 0) {
        recorder.fd = -1;
        stopRecordingForGood(std::strerror(errno));
        return;
    }
    recorder.fd = -1;
    if (std::rename(recorder.partPath.c_str(), recorder.finalPath.c_str()) != 0) {
        stopRecordingForGood(std::strerror(errno));
        return;
    }
    recorder.writer.reset();
    mode = Mode::Off;
    outcome = DemoOutcome::Recorded;
    report =
        "demo written to " + recorder.finalPath + " (" + std::to_string(lastFrames) + " frames)";
}

void stopReplay() {
    if (mode == Mode::Play) {
        endReplay(DemoOutcome::Stopped, "the replay was stopped " + atFrame());
    }
}

// A pause of the recording longer than this (the game waited in the background) is cut to
// it in a replay; so is any wait a damaged or forged demo could ask for.
constexpr std::int32_t LONGEST_WAIT_MS = 1000;

// The backend clock's sleep to the recorded moment: real in the window (in short steps, so
// that ESC is seen), a jump of the virtual clock headless.
void paceTo(std::uint32_t recorded) {
    const std::int32_t ahead =
        static_cast<std::int32_t>(recorded + player.clockOffset - backendTimeMs());
    if (ahead > LONGEST_WAIT_MS) {
        player.clockOffset -= static_cast<std::uint32_t>(ahead - LONGEST_WAIT_MS);
    }
    const std::uint32_t target = recorded + player.clockOffset;
    if (!player.paced) {
        backendSleepUntil(target);
        return;
    }
    while (mode == Mode::Play && static_cast<std::int32_t>(target - backendTimeMs()) > 0) {
        const std::uint32_t now = backendTimeMs();
        backendSleepUntil(static_cast<std::int32_t>(target - now) > 20 ? now + 20 : target);
        backendPumpEvents(false);
    }
}

} // namespace

void setDemoProbes(const DemoProbes& p) {
    probes = p;
}

bool startDemoRecording(const std::string& path, std::string& error) {
    DemoHeader header;
    if (!readScoreFile(header)) {
        error = "the high-score file cannot be read";
        return false;
    }
    header.dataSetDigest = dataSetDigest();
    recorder.finalPath = path;
    recorder.partPath = path + ".part";
    recorder.fd = open(recorder.partPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (recorder.fd < 0) {
        error = "cannot write " + recorder.partPath + ": " + std::strerror(errno);
        return false;
    }
    recorder.writer.emplace(header);
    mode = Mode::Record;
    outcome = DemoOutcome::Recording;
    return writeOut(recorder.writer->takeAll());
}

bool startDemoPlayback(const std::string& path, bool pace, std::string& error) {
    if (!readDemoFile(path, player.file, error)) {
        return false;
    }
    if (player.file.header.dataSetDigest != dataSetDigest()) {
        error = "it was recorded with another data set (other boards, pictures or sounds)";
        return false;
    }
    if (!enterScratchDirectory(error)) {
        return false;
    }
    player.reader.emplace(player.file);
    player.paced = pace;
    mode = Mode::Play;
    outcome = DemoOutcome::Playing;
    return true;
}

DemoOutcome demoOutcome() {
    return outcome;
}

const std::string& demoReport() {
    return report;
}

bool demoReplaying() {
    return mode == Mode::Play;
}

std::uint32_t demoClock(std::uint32_t live) {
    if (recorded([&] { recorder.writer->clock(live); })) {
        return live;
    }
    if (mode == Mode::Play) {
        noteFrame();
        const std::optional<DemoRecord> r =
            mode == Mode::Play ? expect(DemoOp::Clock, "the clock") : std::nullopt;
        if (r) {
            const auto recorded = static_cast<std::uint32_t>(r->a);
            if (!player.offsetKnown) {
                player.offsetKnown = true;
                player.clockOffset = live - recorded;
            }
            paceTo(recorded);
            return recorded;
        }
    }
    return player.offsetKnown ? live - player.clockOffset : live;
}

std::uint32_t demoClockNow() {
    return player.offsetKnown ? backendTimeMs() - player.clockOffset : backendTimeMs();
}

std::uint32_t demoDeadline(std::uint32_t deadline) {
    if (!player.offsetKnown) {
        return deadline;
    }
    const std::uint32_t now = backendTimeMs();
    const std::uint32_t target = deadline + player.clockOffset;
    return static_cast<std::int32_t>(target - now) > LONGEST_WAIT_MS ? now + LONGEST_WAIT_MS
                                                                     : target;
}

bool demoAdmitsMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (recorded([&] { recorder.writer->message(message, wParam, lParam); })) {
        return true;
    }
    if (mode != Mode::Play) {
        return true;
    }
    // The player watches: only ESC and closing the window reach the replay, and stop it.
    if (message == WM_CLOSE || (message == WM_KEYDOWN && wParam == VK_ESCAPE)) {
        stopReplay();
    }
    return false;
}

void setDemoHolds(const std::vector<std::uint64_t>& frames) {
    player.holds = frames;
    std::sort(player.holds.begin(), player.holds.end());
    player.nextHold = 0;
}

// The look that starts once frame N - 1 has run is the one before frame N.
std::uint64_t demoFrameToHold() {
    if (mode != Mode::Play || player.nextHold >= player.holds.size() || probes.frames == nullptr ||
        probes.frames() + 1 < player.holds[player.nextHold]) {
        return 0;
    }
    return player.holds[player.nextHold++];
}

void demoEndLook(POINT before) {
    if (recorded([&] {
            POINT now{};
            GetCursorPos(&now);
            if (now.x != before.x || now.y != before.y) {
                recorder.writer->cursor(now.x, now.y);
            }
            recorder.writer->look();
        })) {
        return;
    }
    if (mode == Mode::Play) {
        noteFrame();
    }
    while (mode == Mode::Play) {
        if (player.reader->atEnd()) {
            expect(DemoOp::Look, "its messages");
            break;
        }
        const DemoRecord r = player.reader->peek();
        if (r.op == DemoOp::Message) {
            queueRecordedMessage(static_cast<UINT>(r.a), static_cast<WPARAM>(r.b),
                                 static_cast<LPARAM>(r.c));
        } else if (r.op == DemoOp::Cursor) {
            placeRecordedCursor(static_cast<int>(r.a), static_cast<int>(r.b));
        } else if (r.op == DemoOp::Lost) {
            loseSurfacesNow();
        } else if (r.op == DemoOp::Look) {
            player.reader->take();
            break;
        } else {
            expect(DemoOp::Look, "its messages");
            break;
        }
        player.reader->take();
    }
    // A replay that ended or stopped closes the window, as a player would.
    if (mode == Mode::After && player.closeWanted && !player.closeQueued) {
        player.closeQueued = true;
        queueRecordedMessage(WM_CLOSE, 0, 0);
    }
}

int demoResult(DemoResult kind, int live) {
    if (recorded([&] { recorder.writer->result(kind, live); })) {
        return live;
    }
    if (mode != Mode::Play) {
        return live;
    }
    noteFrame();
    const std::optional<DemoRecord> r =
        mode == Mode::Play ? expect(DemoOp::Result, "a device's answer") : std::nullopt;
    if (!r) {
        return live;
    }
    if (r->a != static_cast<std::uint64_t>(kind)) {
        replayDiffers("the game asked another question of the platform");
        return live;
    }
    return static_cast<int>(r->b);
}

bool demoAdmitsSurfaceLoss() {
    if (recorded([] { recorder.writer->lost(); })) {
        return true;
    }
    return mode != Mode::Play;
}

void demoFinish() {
    if (recorded(finishRecording)) {
        return;
    }
    if (mode != Mode::Play) {
        return;
    }
    noteFrame();
    const std::optional<DemoRecord> end =
        mode == Mode::Play ? expect(DemoOp::End, "its end") : std::nullopt;
    if (!end) {
        if (outcome == DemoOutcome::Differs) {
            report += " (the game ended before the recording did)";
        }
        return;
    }
    const std::uint64_t digest = probes.finalDigest != nullptr ? probes.finalDigest() : 0;
    if (digest != end->a) {
        replayDiffers("the final state differs");
        return;
    }
    endReplay(DemoOutcome::Matched,
              "the replay matches the recording (" + std::to_string(lastFrames) + " frames)");
}

int demoExitCode(const char* program, int code) {
    switch (demoOutcome()) {
    case DemoOutcome::Recorded:
    case DemoOutcome::Matched:
        std::printf("%s: %s\n", program, demoReport().c_str());
        return code;
    case DemoOutcome::Stopped:
        std::printf("%s: %s; the final state was not checked\n", program, demoReport().c_str());
        return code;
    case DemoOutcome::Differs:
    case DemoOutcome::Unfinished:
        std::fprintf(stderr, "%s: the demo did not play as it was recorded: %s\n", program,
                     demoReport().c_str());
        return 1;
    case DemoOutcome::Playing:
        std::fprintf(stderr, "%s: the game ended before the demo did\n", program);
        return 1;
    case DemoOutcome::WriteFailed:
        // The reason was said when the writing failed; a lost recording is no success.
        return 1;
    case DemoOutcome::Recording:
        std::fprintf(stderr,
                     "%s: the game ended without closing its window; the demo stays "
                     "unfinished (.part)\n",
                     program);
        return code;
    default:
        return code;
    }
}
