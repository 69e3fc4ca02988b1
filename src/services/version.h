// The game's version: the main menu shows it and `pelloid --version` prints it.
#pragma once

constexpr const char GAME_VERSION[] = "1.07";
