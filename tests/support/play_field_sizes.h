// The paddle's sizes both play-field fixtures (the game's rules and the effects') give their
// sprites: the data set's own, a base paddle 64 wide and 14 high, so that a rule's literal
// values read the same in both folders.
#pragma once

namespace test_support {

constexpr int BASE_WIDTH = 64;
constexpr int PADDLE_HEIGHT = 14;

} // namespace test_support
