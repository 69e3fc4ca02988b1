// The game's sprite bank "mball2.sbk" and the menu's "mainmenu.sbk": bricks, balls, the paddle
// in all its widths and variants, capsules, bullets, explosions, blasts, the banner dot and the
// editor's pointers, each at the number data/data_layout.h gives it, which the game draws by.
#pragma once
#include "art/fonts.h"
#include "art/formats.h"
#include "data/data_layout.h"

// Sizes the game's rules are built on.
constexpr int PADDLE_BASE_W = 64; // sprite 68: the base width B
constexpr int PADDLE_H = 14;      // the normal paddle, top at the paddle line
constexpr int PADDLE_HELD_H = 20; // bottom 14 pixels below the paddle line
constexpr int PADDLE_GUNS_H = 29; // top 15 pixels above the paddle line
constexpr int ARC_H = 14;         // drawn from 14 pixels above the paddle line
constexpr int CAPSULE_W = 28;
constexpr int CAPSULE_H = 14;
// Each bank ends with its last sprite: the blast's last frame, the editor's hand.
constexpr int GAME_SPRITE_COUNT = BLAST_FIRST_SPRITE + BLAST_FRAMES - 1;
constexpr int MENU_SPRITE_COUNT = POINTER_HAND;

SpriteBankImage buildGameSprites(const PixelFont& font);
SpriteBankImage buildMenuSprites();

// The capsule labels in kind order, for the README and the contact sheet.
extern const char* const CAPSULE_LABELS[CAPSULE_KIND_COUNT];
