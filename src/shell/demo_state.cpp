/*
 * Turns the game's state into numbers that a demo recording can store and a replay can compare.
 * installDemoProbes registers three digest functions and a frame counter with the platform's demo
 * layer, which calls them. gameDigest is the part that the per-frame check and the final digest
 * share. Every digest starts from DEMO_DIGEST_START and folds in values one at a time. What is
 * folded, and in which order, therefore decides the numbers a replay is compared against.
 */
#include "shell/demo_state.h"

#include "game/boards.h"
#include "game/bricks.h"
#include "game/game_screen.h"
#include "game/object_list.h"
#include "game/paddle.h"
#include "platform/demo/demo.h"
#include "platform/demo/demo_file.h"
#include "screens/high_scores.h"
#include "services/random.h"
#include "shell/screens.h"
#include "video/display.h"
#include "video/palette.h"

namespace {

// Signed values go in as their 64-bit two's-complement pattern, so -1 folds in as all ones.
std::uint64_t add(std::uint64_t digest, std::int64_t value) {
    return demoDigestValue(digest, static_cast<std::uint64_t>(value));
}

std::uint64_t gameDigest() {
    std::uint64_t d = DEMO_DIGEST_START;
    for (const std::int64_t v :
         {std::int64_t{currentScreen}, std::int64_t{session.score}, std::int64_t{session.lives},
          std::int64_t{board.boardIndex}, std::int64_t{board.bricksLeft}}) {
        d = add(d, v);
    }
    return demoDigest(d, board.brickGrid, sizeof(board.brickGrid));
}

// Adapts the frame counter to the probe's function signature.
std::uint64_t framesNow() {
    return framesRun;
}

} // namespace

void installDemoProbes() {
    DemoProbes probes;
    probes.frames = framesNow;
    probes.check = demoStateCheck;
    probes.picture = demoPictureDigest;
    probes.finalDigest = demoFinalDigest;
    setDemoProbes(probes);
}

std::uint32_t demoStateCheck() {
    std::uint64_t d = gameDigest();
    for (const std::int64_t v : {std::int64_t{objects.paddleX}, std::int64_t{objects.paddleY},
                                 std::int64_t{objects.paddleWidth}, std::int64_t{randomState()}}) {
        d = add(d, v);
    }
    // Walked by its links, so the game's cursor in the list stays where it is.
    for (const auto* e = ballList.head; e != nullptr; e = e->next) {
        const Ball& b = *e;
        d = add(add(add(add(d, b.x), b.y), b.dx), b.dy);
    }
    // Folds the 64 bits into 32 by an XOR of the two halves: 0x0000000100000002 gives 3.
    return static_cast<std::uint32_t>(d ^ (d >> 32));
}

std::uint64_t demoPictureDigest() {
    std::uint64_t d = demoDigest(DEMO_DIGEST_START, currentPalette, sizeof(currentPalette));
    const IDirectDrawSurface* front = display.frontSurface;
    // With no front surface, or one without pixels, the digest covers only the palette.
    if (front == nullptr || front->pixels.empty()) {
        return d;
    }
    // Only width bytes of each row are hashed, with rows taken pitch bytes apart, so padding past
    // the visible pixels never changes the digest.
    for (int y = 0; y < front->height; ++y) {
        d = demoDigest(d, front->pixels.data() + static_cast<std::size_t>(y) * front->pitch,
                       static_cast<std::size_t>(front->width));
    }
    return d;
}

std::uint64_t demoFinalDigest() {
    std::uint64_t d = add(gameDigest(), static_cast<std::int64_t>(framesRun));
    // The table as score.dat holds it (scores little-endian), so that a demo's digest is the
    // same whichever machine recorded or replays it.
    std::uint8_t scores[HIGH_SCORE_FILE_SIZE];
    highScoreFileImage(scores);
    d = demoDigest(d, scores, sizeof(scores));
    // The picture digest goes in as one more value, after the frame count, the game state and the
    // score table.
    return add(d, static_cast<std::int64_t>(demoPictureDigest()));
}
