// Sprite banks. Each sprite gets its own colour-keyed surface when it is loaded, so drawing it
// later is a single blit. Banks that may live in video memory keep their file name and are
// loaded again when the surfaces were lost.
#include "video/sprites.h"

#include "platform/files/files.h"
#include "services/file_reading.h"
#include "video/display.h"
#include "video/draw.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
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

// A bank the game cannot play without: the player is told which file and where it was looked
// for (on stderr, and in a message box over the hidden window, since a game started from the
// desktop has no terminal), then the game ends with its exit code 1.
// See NOT-BUGS.md, "Missing files are quiet".
[[noreturn]] void endForUnusableBank(const char* fileName, const std::string& problem) {
    std::string where = currentDirectory();
    if (where.empty()) {
        where = "the working directory";
    }
    std::fprintf(stderr, "pelloid: the sprite bank \"%s\" %s (looked for in %s)\n", fileName,
                 problem.c_str(), where.c_str());
    const std::string text = "The sprite bank \"" + std::string(fileName) + "\" " + problem +
                             ".\nIt was looked for in the folder\n" + where +
                             "\n\nPelloid cannot play without it and ends now.";
    ShowWindow(mainWindow(), SW_HIDE);
    MessageBoxA(mainWindow(), text.c_str(), "Pelloid", MB_OK);
    std::exit(1);
}

// The whole bank file; a bank that cannot be read ends the program.
std::vector<std::uint8_t> readBankFile(const char* fileName) {
    std::FILE* f = std::fopen(fileName, "rb");
    if (f == nullptr) {
        endForUnusableBank(fileName, errno == ENOENT ? "is missing" : "cannot be opened");
    }
    std::vector<std::uint8_t> bytes;
    std::uint8_t buffer[65536];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof(buffer), f)) > 0) {
        bytes.insert(bytes.end(), buffer, buffer + got);
    }
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) {
        endForUnusableBank(fileName, "cannot be read");
    }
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

// Reads the record at `pos`, which spriteBankFault has found whole, into slot k of the current
// bank. False when no surface could be made for it.
bool loadRecord(const std::vector<std::uint8_t>& file, std::size_t& pos, int k, bool videoMemory) {
    const std::int32_t width = readInt32(&file[pos]);
    const std::int32_t height = readInt32(&file[pos + 4]);
    const std::int8_t code = static_cast<std::int8_t>(file[pos + 8]);
    const std::int32_t baseline = readInt32(&file[pos + 9]);
    const std::uint8_t* pixels = &file[pos + RECORD_HEADER_SIZE];
    pos += RECORD_HEADER_SIZE + static_cast<std::size_t>(width) * height;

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

std::string spriteBankFault(const std::vector<std::uint8_t>& file) {
    if (file.empty()) {
        return "is empty";
    }
    if (file.size() < 4) {
        return "is damaged (too short to hold its sprite count)";
    }
    const std::int32_t n = readInt32(file.data());
    if (n < 1 || n > MAX_FILE_SPRITES) {
        return "is damaged (it claims " + std::to_string(n) + " sprites)";
    }
    std::size_t pos = 4;
    for (int k = 1; k <= n; ++k) {
        const std::string sprite = "sprite " + std::to_string(k) + " of " + std::to_string(n);
        if (file.size() - pos < RECORD_HEADER_SIZE) {
            return "is damaged (it ends inside " + sprite + ")";
        }
        const std::int32_t width = readInt32(&file[pos]);
        const std::int32_t height = readInt32(&file[pos + 4]);
        if (!validSpriteSize(width, height)) {
            return "is damaged (" + sprite + " has an impossible size)";
        }
        const std::size_t pixelBytes = static_cast<std::size_t>(width) * height;
        if (file.size() - pos - RECORD_HEADER_SIZE < pixelBytes) {
            return "is damaged (it ends inside " + sprite + ")";
        }
        pos += RECORD_HEADER_SIZE + pixelBytes;
    }
    return {};
}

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
    // A bank the file cannot fill would leave the screen without its balls, bricks or letters.
    const std::string fault = spriteBankFault(file);
    if (!fault.empty()) {
        endForUnusableBank(fileName, fault);
    }
    const std::int32_t n = readInt32(file.data());
    b.useVideoMemory = useVideoMemory;
    std::strcpy(b.fileName, fileName);
    std::size_t pos = 4;
    for (int k = 1; k <= n; ++k) {
        if (!loadRecord(file, pos, k, useVideoMemory == 1)) {
            break; // the screen runs on with the sprites made so far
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
