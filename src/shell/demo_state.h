// What a demo checks of the game: a small check of the state at every frame, a digest of the
// picture now and then, and a digest of the final state, so that a replay names the first frame
// where it left the recording and tells at the end whether it came out the same.
#pragma once

#include <cstdint>

// Hands the checks below to the platform's demo recorder and player.
void installDemoProbes();

// The screen, score, lives, board, bricks, paddle, balls and the random generator's state.
std::uint32_t demoStateCheck();
// The front surface and the palette it is shown through.
std::uint64_t demoPictureDigest();
// The frame count, the screen, score, lives, board index, grid, high-score table and picture.
std::uint64_t demoFinalDigest();
