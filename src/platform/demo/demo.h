// Demos: a run of the game recorded where the platform hands the game anything that can differ
// between runs (the clock's readings, the messages from outside in their order, the cursor,
// message-box answers, the display's and the sound device's results, lost surfaces), and played
// back by handing the game exactly the same. The game itself is deterministic beyond that, so a
// demo replays frame for frame on either backend. docs/demo-format.md describes the file.
#pragma once

#include "platform/demo/demo_hooks.h"

#include <cstdint>
#include <string>
#include <vector>

// What the recorder asks of the game: its frame count, a check of its state at a frame, a
// digest of its picture, and the digest of its final state. Given by the entry point.
struct DemoProbes {
    std::uint64_t (*frames)() = nullptr;
    std::uint32_t (*check)() = nullptr;
    std::uint64_t (*picture)() = nullptr;
    std::uint64_t (*finalDigest)() = nullptr;
};
void setDemoProbes(const DemoProbes& probes);

// Starts recording into `path` (written as `path`.part, renamed at the game's end). The working
// directory must be the data directory the game plays from. False with the reason in `error`.
bool startDemoRecording(const std::string& path, std::string& error);
// Reads and checks the demo, then makes a scratch directory holding the data set of the
// working directory and the demo's own high-score file, and enters it, so that the replay
// finds what the recording found and changes nothing of the player's. With `paced` set the
// replay keeps the recorded pace (the window); otherwise it runs as fast as it can.
bool startDemoPlayback(const std::string& path, bool paced, std::string& error);

// Frames of a replay whose pictures are held on the screen (for comparing the window with the
// headless picture): the picture shown just before frame N runs, as a `screenshot` at N shows
// it. Ascending; the replay goes on after each hold.
void setDemoHolds(const std::vector<std::uint64_t>& frames);

enum class DemoOutcome {
    None,        // no demo
    Recording,   // still recording (the game has not ended)
    Recorded,    // the demo was written
    WriteFailed, // the demo could not be written
    Playing,     // still playing
    Matched,     // played to its end; the final state is the recorded one
    Differs,     // the replay left the recording
    Unfinished,  // played to the end of a recording that never ended
    Stopped,     // stopped before its end (ESC, the window closed)
};
DemoOutcome demoOutcome();
// One line for the player: what happened, with the frame where a replay left the recording.
const std::string& demoReport();
// How a program that ran a demo ends: says how the demo went (on stdout when it went as asked,
// on stderr when not, each line beginning with `program`) and gives the exit code: the game's
// own `code`, or 1 when a replay left its recording or ended early, or a recording was lost.
int demoExitCode(const char* program, int code);
