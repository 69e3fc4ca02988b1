// Sprite banks: three slots of up to 255 sprites, each its own colour-keyed surface, loaded
// from .sbk files or grabbed from the draw target.
#pragma once

#include "platform/ddraw/ddraw.h"

#include <cstdint>
#include <string>
#include <vector>

constexpr int SPRITE_BANK_COUNT = 3;
constexpr int MAX_SPRITE_SLOTS = 255;
// Largest width or height a sprite may have; bank records claiming more are refused.
constexpr int MAX_SPRITE_SIZE = 4096;

struct Sprite {
    IDirectDrawSurface* surface = nullptr;
    int width = 0;
    int height = 0;
    int pitch = 0;
    RECT sourceRect{};
    std::int8_t characterCode = 0;
    int baselineOffset = 0;
};

struct SpriteBank {
    Sprite* sprites[MAX_SPRITE_SLOTS];
    int count;
    int useVideoMemory;
    char fileName[20];
};

extern SpriteBank spriteBanks[SPRITE_BANK_COUNT];
extern int currentBank;
extern int fontBank;

// Replaces the bank's sprites by those of the file. A bank file that is missing, unreadable or
// damaged (spriteBankFault) ends the game with exit code 1 after a message naming it.
void loadSpriteBank(int bank, int useVideoMemory, const char* fileName);
// What makes a bank file's bytes unusable, in the words the player is shown ("is empty", "is
// damaged (...)"); empty when every counted sprite is whole.
std::string spriteBankFault(const std::vector<std::uint8_t>& file);
void selectSpriteBank(int bank);
void selectFontBank(int bank);
void freeSprite(int index);
void freeAllSpriteBanks();
void clearSpriteBanks();
void reloadSpriteBanks();
void grabSprite(int index, int x, int y, int width, int height);
