// A replay that leaves the recording says so and names the frame where it did: here the demo's
// first click is taken out (a valid file, digests and all) and the replay must notice at once.
#include "platform/demo/demo_file.h"
#include "platform/win/win.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/wait.h>

namespace {

namespace fs = std::filesystem;

struct Outcome {
    int status;
    std::string output;
};

Outcome runHeadless(const std::string& arguments) {
    const std::string command = std::string(PELLOID_HEADLESS) + " " + arguments + " 2>&1";
    std::FILE* p = popen(command.c_str(), "r");
    Outcome run{-1, ""};
    if (p == nullptr) {
        return run;
    }
    char buffer[512];
    while (std::fgets(buffer, sizeof(buffer), p) != nullptr) {
        run.output += buffer;
    }
    const int status = pclose(p);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// Copies the demo leaving out its first press of the left button; the frame it came before.
std::uint64_t writeWithoutFirstClick(const DemoFile& demo, const std::string& path) {
    DemoWriter w(demo.header);
    DemoReader reader(demo);
    std::uint64_t frames = 0;
    std::uint64_t clickFrame = 0;
    for (; !reader.atEnd(); reader.take()) {
        const DemoRecord r = reader.peek();
        switch (r.op) {
        case DemoOp::Clock:
            w.clock(static_cast<std::uint32_t>(r.a));
            break;
        case DemoOp::Look:
            w.look();
            break;
        case DemoOp::Message:
            if (r.a == WM_LBUTTONDOWN && clickFrame == 0) {
                clickFrame = frames + 1;
                break;
            }
            w.message(static_cast<std::uint32_t>(r.a), static_cast<std::uint64_t>(r.b), r.c);
            break;
        case DemoOp::Cursor:
            w.cursor(static_cast<int>(r.a), static_cast<int>(r.b));
            break;
        case DemoOp::Result:
            w.result(static_cast<DemoResult>(r.a), r.b);
            break;
        case DemoOp::Lost:
            w.lost();
            break;
        case DemoOp::Frame:
            frames += r.a;
            w.frame(r.a, static_cast<std::uint32_t>(r.b));
            break;
        case DemoOp::Picture:
            w.picture(r.a);
            break;
        case DemoOp::End:
            w.end(r.a, static_cast<std::uint64_t>(r.b));
            break;
        }
    }
    const std::vector<std::uint8_t> bytes = w.takeAll();
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return clickFrame;
}

TEST(DemoReplay, AChangedDemoIsCaughtAtTheFrameWhereItLeavesTheRecording) {
    const fs::path work = fs::path(testing::TempDir()) / "pelloid-demo-replay";
    fs::remove_all(work);
    // The data set's files by links, without a high-score file, as a new player has it: the
    // game writes its score file here, not into the build's data set.
    fs::create_directories(work / "data");
    for (const fs::directory_entry& entry : fs::directory_iterator(PELLOID_DATA_DIR)) {
        if (entry.path().filename() != "score.dat") {
            fs::create_symlink(entry.path(), work / "data" / entry.path().filename());
        }
    }
    // Into a game with one click and out again: the click is all the change needs.
    std::ofstream(work / "play.script") << "run 5\nkey SPACE\nuntil menu 500\nmouse 320 300\n"
                                           "click left\nuntil game 100\nrun 10\nkey ESCAPE\n"
                                           "until menu 100\nkey ESCAPE\n";
    const std::string data = "--data " + (work / "data").string();
    const Outcome recorded = runHeadless(data + " --script " + (work / "play.script").string() +
                                         " --record " + (work / "game.demo").string());
    ASSERT_EQ(recorded.status, 0) << recorded.output;
    ASSERT_EQ(runHeadless(data + " --demo " + (work / "game.demo").string()).status, 0);

    DemoFile demo;
    std::string error;
    ASSERT_TRUE(readDemoFile((work / "game.demo").string(), demo, error)) << error;
    const std::uint64_t clickFrame = writeWithoutFirstClick(demo, (work / "changed.demo").string());
    ASSERT_GT(clickFrame, 0u);

    const Outcome changed = runHeadless(data + " --demo " + (work / "changed.demo").string());
    EXPECT_EQ(changed.status, 1) << changed.output;
    const std::string said = "left the recording at frame ";
    const std::size_t at = changed.output.find(said);
    ASSERT_NE(at, std::string::npos) << changed.output;
    const unsigned long frame = std::stoul(changed.output.substr(at + said.size()));
    EXPECT_GE(frame, clickFrame) << changed.output;
    EXPECT_LE(frame, clickFrame + 2) << changed.output;
    fs::remove_all(work);
}

} // namespace
