// Sprite banks. Each sprite gets its own colour-keyed surface when it is loaded, so drawing it
// later is a single blit. Banks that may live in video memory keep their file name and are
// loaded again when the surfaces were lost.
#include "video/sprites.h"

#include "shell/file_reading.h"
#include "video/display.h"
#include "video/draw.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

SpriteBank spriteBanks[SPRITE_BANK_COUNT];
int currentBank = 0;
int fontBank = 0;

namespace {

constexpr int MAX_FILE_SPRITES = 254;
constexpr std::size_t MAX_FILE_NAME = sizeof(SpriteBank::fileName) - 1;
constexpr std::size_t RECORD_HEADER_SIZE = 13; // width, height, character code, baseline offset

bool validBank(int bank) {
    return bank >= 0 && bank < SPRITE_BANK_COUNT;
}

bool validIndex(int index) {
    return index >= 0 && index < MAX_SPRITE_SLOTS;
}

bool validSpriteSize(std::int64_t width, std::int64_t height) {
    return width >= 1 && width <= MAX_SPRITE_SIZE && height >= 1 && height <= MAX_SPRITE_SIZE;
}

[[noreturn]] void endForLackOfMemory() {
    std::fputs("pelloid: out of memory\n", stderr);
    std::exit(1);
}

// See NOT-BUGS.md, "Missing files are quiet".
// The whole bank file; a bank that cannot be read ends the program.
std::vector<std::uint8_t> readBankFile(const char* fileName) {
    std::FILE* f = std::fopen(fileName, "rb");
    if (f == nullptr) {
        std::fprintf(stderr, "pelloid: cannot open sprite bank \"%s\"\n", fileName);
        std::exit(1);
    }
    std::vector<std::uint8_t> bytes;
    std::uint8_t buffer[65536];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof(buffer), f)) > 0) {
        bytes.insert(bytes.end(), buffer, buffer + got);
    }
    if (std::ferror(f) != 0) {
        std::fclose(f);
        std::fprintf(stderr, "pelloid: cannot read sprite bank \"%s\"\n", fileName);
        std::exit(1);
    }
    std::fclose(f);
    return bytes;
}

std::int32_t readInt32(const std::uint8_t* p) {
    return static_cast<std::int32_t>(readU32(p));
}

// A colour-keyed surface of the sprite's size; null when none can be had.
IDirectDrawSurface* createSpriteSurface(Sprite& sprite, bool videoMemory) {
    if (display.directDraw == nullptr) {
        return nullptr;
    }
    DDSURFACEDESC desc{};
    desc.dwSize = sizeof(desc);
    desc.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PITCH;
    desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | (videoMemory ? 0 : DDSCAPS_SYSTEMMEMORY);
    desc.dwWidth = static_cast<DWORD>(sprite.width);
    desc.dwHeight = static_cast<DWORD>(sprite.height);
    IDirectDrawSurface* surface = nullptr;
    if (display.directDraw->CreateSurface(&desc, &surface, nullptr) != DD_OK) {
        return nullptr;
    }
    DDCOLORKEY key{0, 0};
    surface->SetColorKey(DDCKEY_SRCBLT, &key);
    surface->GetSurfaceDesc(&desc);
    sprite.pitch = desc.lPitch;
    return surface;
}

// Copies the file's pixels, stored bottom row first, into the sprite's surface.
void fillFromRows(const Sprite& sprite, const std::uint8_t* pixels) {
    DDSURFACEDESC desc{};
    desc.dwSize = sizeof(desc);
    if (sprite.surface->Lock(nullptr, &desc, 0, nullptr) != DD_OK) {
        return;
    }
    auto* memory = static_cast<std::uint8_t*>(desc.lpSurface);
    const std::uint8_t* p = pixels;
    for (int row = sprite.height - 1; row >= 0; --row) {
        std::memcpy(memory + static_cast<std::size_t>(row) * desc.lPitch, p, sprite.width);
        p += sprite.width;
    }
    sprite.surface->Unlock(nullptr);
}

Sprite* newSprite() {
    Sprite* sprite = new (std::nothrow) Sprite;
    if (sprite == nullptr) {
        endForLackOfMemory();
    }
    return sprite;
}

// Reads record k of the file at `pos` into slot k of the current bank. False, with nothing
// read past the data, when the record does not fit the file or its size makes no sense.
bool loadRecord(const std::vector<std::uint8_t>& file, std::size_t& pos, int k, bool videoMemory) {
    if (file.size() - pos < RECORD_HEADER_SIZE) {
        return false;
    }
    const std::int32_t width = readInt32(&file[pos]);
    const std::int32_t height = readInt32(&file[pos + 4]);
    const std::int8_t code = static_cast<std::int8_t>(file[pos + 8]);
    const std::int32_t baseline = readInt32(&file[pos + 9]);
    if (!validSpriteSize(width, height)) {
        return false;
    }
    const std::size_t pixelBytes = static_cast<std::size_t>(width) * height;
    if (file.size() - pos - RECORD_HEADER_SIZE < pixelBytes) {
        return false;
    }
    const std::uint8_t* pixels = &file[pos + RECORD_HEADER_SIZE];
    pos += RECORD_HEADER_SIZE + pixelBytes;

    Sprite* sprite = newSprite();
    SpriteBank& bank = spriteBanks[currentBank];
    bank.sprites[k] = sprite;
    sprite->width = width;
    sprite->height = height;
    sprite->characterCode = code;
    sprite->baselineOffset = baseline;
    sprite->sourceRect = RECT{0, 0, width, height};
    bank.count = k;
    sprite->surface = createSpriteSurface(*sprite, videoMemory);
    if (sprite->surface == nullptr) {
        return false;
    }
    fillFromRows(*sprite, pixels);
    return true;
}

} // namespace

void loadSpriteBank(int bank, int useVideoMemory, const char* fileName) {
    if (!validBank(bank) || fileName == nullptr) {
        return;
    }
    const int remembered = currentBank;
    selectSpriteBank(bank);
    for (int i = 0; i < MAX_SPRITE_SLOTS; ++i) {
        freeSprite(i);
    }
    SpriteBank& b = spriteBanks[bank];
    b.count = 0;
    const std::vector<std::uint8_t> file = readBankFile(fileName);
    if (std::strlen(fileName) > MAX_FILE_NAME) {
        std::fprintf(stderr, "pelloid: sprite bank name \"%s\" is too long\n", fileName);
        selectSpriteBank(remembered);
        return;
    }
    const std::int32_t n = file.size() >= 4 ? readInt32(file.data()) : 0;
    if (n >= 1 && n <= MAX_FILE_SPRITES) {
        b.useVideoMemory = useVideoMemory;
        std::strcpy(b.fileName, fileName);
        std::size_t pos = 4;
        for (int k = 1; k <= n; ++k) {
            if (!loadRecord(file, pos, k, useVideoMemory == 1)) {
                break;
            }
        }
    }
    selectSpriteBank(remembered);
}

void selectSpriteBank(int bank) {
    currentBank = bank;
}

void selectFontBank(int bank) {
    fontBank = bank;
}

void freeSprite(int index) {
    if (!validBank(currentBank) || !validIndex(index)) {
        return;
    }
    Sprite*& slot = spriteBanks[currentBank].sprites[index];
    if (slot == nullptr) {
        return;
    }
    if (slot->surface != nullptr) {
        slot->surface->Release();
    }
    delete slot;
    slot = nullptr;
}

void freeAllSpriteBanks() {
    for (int bank = 0; bank < SPRITE_BANK_COUNT; ++bank) {
        spriteBanks[bank].count = 0;
        selectSpriteBank(bank);
        for (int i = 0; i < MAX_SPRITE_SLOTS; ++i) {
            freeSprite(i);
        }
    }
}

void clearSpriteBanks() {
    for (SpriteBank& bank : spriteBanks) {
        for (Sprite*& slot : bank.sprites) {
            slot = nullptr;
        }
        bank.count = 0;
    }
}

void reloadSpriteBanks() {
    for (int bank = 0; bank < SPRITE_BANK_COUNT; ++bank) {
        SpriteBank& b = spriteBanks[bank];
        if (b.useVideoMemory != 1) {
            continue;
        }
        for (Sprite* sprite : b.sprites) {
            if (sprite != nullptr && sprite->surface != nullptr) {
                sprite->surface->Restore();
            }
        }
        // The name is copied out: loading writes it back into the bank.
        char fileName[sizeof(b.fileName)];
        std::memcpy(fileName, b.fileName, sizeof(fileName));
        fileName[sizeof(fileName) - 1] = '\0';
        if (fileName[0] != '\0') {
            loadSpriteBank(bank, 1, fileName);
        }
    }
}

void grabSprite(int index, int x, int y, int width, int height) {
    if (!validBank(currentBank) || !validIndex(index)) {
        return;
    }
    freeSprite(index);
    Sprite* sprite = newSprite();
    spriteBanks[currentBank].sprites[index] = sprite;
    sprite->width = width;
    sprite->height = height;
    sprite->characterCode = 0;
    sprite->baselineOffset = 0;
    sprite->sourceRect = RECT{0, 0, width, height};
    if (!validSpriteSize(width, height)) {
        return;
    }
    sprite->surface = createSpriteSurface(*sprite, false);
    if (sprite->surface == nullptr || drawTarget == nullptr) {
        return;
    }
    RECT to = sprite->sourceRect;
    RECT from{x, y, x + width, y + height};
    sprite->surface->Blt(&to, drawTarget, &from, DDBLT_WAIT, nullptr);
}
