#include "video/sprites.h"

SpriteBank spriteBanks[SPRITE_BANK_COUNT];
int currentBank = 0;
int fontBank = 0;

void loadSpriteBank(int, int, const char*) {}
void selectSpriteBank(int bank) {
    currentBank = bank;
}
void selectFontBank(int bank) {
    fontBank = bank;
}
void freeSprite(int) {}
void freeAllSpriteBanks() {}
void clearSpriteBanks() {}
void reloadSpriteBanks() {}
void grabSprite(int, int, int, int, int) {}
