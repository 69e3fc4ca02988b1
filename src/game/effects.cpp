/*
 * Draws and moves the short-lived visual effects (sparks, explosion blasts and the lightning
 * bolt), runs the lightning timer, and holds the shared effects state that capsules write and the
 * game loop reads. Sparks and blasts live in object lists and leave those lists by themselves,
 * sparks when they fade or leave the playfield and blasts after their last frame. Lightning is
 * armed by updateLightning, hums louder as its deadline nears and then strikes one destructible
 * brick, which starts a blast, sparks and a bolt shown for four drawBolt calls. clearLevelEffects
 * puts all of this state back to its resting values.
 */
#include "game/effects.h"

#include "audio/sound.h"
#include "game/boards.h"
#include "game/bricks.h"
#include "game/object_list.h"
#include "services/random.h"
#include "video/display.h"
#include "video/present.h"
#include "video/sprites.h"

// Shared by capsules, which raise its flags, and by the code here, which keeps its lightning and
// bolt fields.
Effects effects;

namespace {

// A lock the sparks cannot get after this many tries (a lost surface, say) costs them this
// frame's drawing rather than the whole program's progress.
constexpr int SPARK_LOCK_TRIES = 3;

// The bolt sprite, or null while the game screen has not cut it. A grabbed sprite does not
// count in its bank, so the slot itself is asked.
const Sprite* boltSprite() {
    return spriteBanks[BOLT_SPRITE_BANK].sprites[BOLT_SPRITE];
}

// Cells are counted bricks unless empty or indestructible; the strike aims at the last one
// found scanning column by column. False when the grid holds none.
bool findLightningTarget(int& column, int& row) {
    // The scan runs over whole columns in turn, so the cell chosen is the lowest remaining one in
    // the rightmost column that holds any.
    bool found = false;
    for (int c = 0; c < GRID_COLUMNS; ++c) {
        for (int r = 0; r < GRID_ROWS; ++r) {
            const int kind = board.brickGrid[c + GRID_COLUMNS * r];
            if (kind != BRICK_EMPTY && kind != BRICK_INDESTRUCTIBLE) {
                column = c;
                row = r;
                found = true;
            }
        }
    }
    return found;
}

void strikeLightning() {
    int column = 0;
    int row = 0;
    if (!findLightningTarget(column, row)) {
        // The count says one brick is left but the grid holds none: the strike has nothing to
        // hit. The hum stops and the lightning arms itself again.
        stopSound(SOUND_VOLTAGE);
        effects.lightningTime = 0;
        return;
    }
    stopSound(SOUND_VOLTAGE);
    playSound(SOUND_THUDCLAP, 0, 0, 0);
    // The strike is centred inside the cell with fixed offsets of 35 and 57 pixels.
    const int cx = CELL_WIDTH * column + 35;
    const int cy = CELL_HEIGHT * row + 57;
    queueExplosion(column, row);
    startBlast(cx, cy);
    const int sparks = inCompatibleMode() ? 15 : 30;
    for (int i = 0; i < sparks; ++i) {
        const int dy = 4 - randomBelow(11);
        const int dx = 6 - randomBelow(14);
        const int offsetY = randomBelow(15);
        const int offsetX = randomBelow(30);
        spawnSpark(cx + offsetX - 15, cy + offsetY - 7, dx, dy, HOT_SPARK_COLOUR, 1);
    }
    // The bolt bank is selected only while the bolt is placed, and brick sprites are selected
    // again afterwards.
    selectSpriteBank(BOLT_SPRITE_BANK);
    placeBolt(cx, cy);
    effects.boltFrames = 4;
    // Zero disarms the timer, so the next updateLightning call sets a new deadline.
    effects.lightningTime = 0;
    selectSpriteBank(BRICK_SPRITE_BANK);
}

} // namespace

void spawnSpark(int x, int y, int dx, int dy, int colour, int gravity) {
    // Sparks that start outside the playfield are dropped without being added.
    if (x <= 20 || x > 618 || y <= 0 || y > 478) {
        return;
    }
    sparkList.add();
    Spark& s = *sparkList.current;
    s.x = x;
    s.y = y;
    s.dx = dx;
    s.dy = dy;
    s.gravity = gravity;
    s.gravityCounter = 0;
    s.colour = colour;
    s.age = 0;
    s.colourCounter = 0;
}

void updateSparks() {
    if (sparkList.first() == 0) {
        return;
    }
    do {
        Spark& s = *sparkList.current;
        s.x += s.dx;
        s.y += s.dy;
        // With gravity on, the spark's fall speed grows by one on every sixth frame.
        if (s.gravity == 1) {
            ++s.gravityCounter;
            if (s.gravityCounter > 5) {
                ++s.dy;
                s.gravityCounter = 0;
            }
        }
        if (s.x < 20 || s.x > 618 || s.y < 0 || s.y > 478) {
            sparkList.removeCurrent();
            continue;
        }
        // The colour moves one palette step every fifth frame, so a spark that stays inside the
        // playfield lasts about SPARK_COLOURS times five frames.
        ++s.colourCounter;
        if (s.colourCounter > 4) {
            s.colourCounter = 0;
            ++s.colour;
            ++s.age;
            // An age past the last colour of its run ends the spark.
            if (s.age > SPARK_COLOURS - 1) {
                sparkList.removeCurrent();
            }
        }
    } while (sparkList.next() == 1);
}

void drawSparks() {
    if (sparkList.head == nullptr || trackTarget == nullptr) {
        return;
    }
    DDSURFACEDESC desc{};
    desc.dwSize = 108;
    desc.dwFlags = DDSD_HEIGHT | DDSD_WIDTH | DDSD_PITCH;
    trackTarget->GetSurfaceDesc(&desc);
    HRESULT result = DDERR_GENERIC;
    // The lock is tried up to SPARK_LOCK_TRIES times, and if it still fails no sparks are drawn
    // this frame.
    for (int i = 0; i < SPARK_LOCK_TRIES && result != DD_OK; ++i) {
        result = trackTarget->Lock(nullptr, &desc, 0, nullptr);
    }
    if (result != DD_OK) {
        return;
    }
    auto* pixels = static_cast<std::uint8_t*>(desc.lpSurface);
    const int pitch = desc.lPitch;
    if (sparkList.first() == 1) {
        do {
            const Spark& s = *sparkList.current;
            const auto colour = static_cast<std::uint8_t>(s.colour);
            // Each spark is written as a 2 by 2 block, one byte per pixel, straight into the
            // locked surface's memory, and its square is marked dirty.
            std::uint8_t* row = pixels + s.y * pitch + s.x;
            row[0] = colour;
            row[1] = colour;
            row[pitch] = colour;
            row[pitch + 1] = colour;
            markDirty(s.x, s.y, s.x + 2, s.y + 2);
        } while (sparkList.next() == 1);
    }
    trackTarget->Unlock(nullptr);
}

void startBlast(int x, int y) {
    blastList.add();
    Blast& b = *blastList.current;
    // The blast is centred on the point and then clamped so that all of it stays on the 640 by 480
    // screen. A point at x 10 gives -14, which is clamped to 0.
    b.x = x - 24;
    b.y = y - 23;
    b.frame = 0;
    if (b.x < 0) {
        b.x = 0;
    }
    if (b.x + BLAST_WIDTH > 639) {
        b.x = 639 - BLAST_WIDTH;
    }
    if (b.y < 0) {
        b.y = 0;
    }
    if (b.y + BLAST_HEIGHT > 479) {
        b.y = 479 - BLAST_HEIGHT;
    }
}

void updateBlasts() {
    if (blastList.first() == 0) {
        return;
    }
    do {
        Blast& b = *blastList.current;
        drawSpriteTracked(BLAST_FIRST_SPRITE + b.frame, b.x, b.y);
        ++b.frame;
        // Each call draws the current frame and then advances it, so a blast is drawn on
        // BLAST_FRAMES calls and is then removed.
        if (b.frame == BLAST_FRAMES) {
            blastList.removeCurrent();
        }
    } while (blastList.next() == 1);
}

void updateLightning() {
    if (effects.lightningTime == 0) {
        // The deadline is set between 40 and 60 seconds ahead, in the milliseconds of timeGetTime.
        effects.lightningTime =
            static_cast<std::int32_t>(timeGetTime() + randomBelow(20000) + 40000);
    }
    // The clock wraps; the difference of two readings is still right as a signed number.
    const auto remaining = static_cast<std::int32_t>(
        static_cast<std::uint32_t>(effects.lightningTime) - timeGetTime());
    if (remaining >= 1) {
        // The hum gets louder as the strike nears, with a volume of minus one sixth of the
        // remaining milliseconds. 30000 ms left gives -5000, and the floor of 3 makes the last few
        // milliseconds play at -1.
        int v = remaining / 2;
        if (v < 3) {
            v = 3;
        }
        playSoundLooped(SOUND_VOLTAGE, 0, 0, -(v / 3));
        return;
    }
    strikeLightning();
}

void placeBolt(int cx, int cy) {
    const Sprite* bolt = boltSprite();
    // When the bolt sprite has not been cut yet, the size is zero.
    const int width = bolt != nullptr ? bolt->width : 0;
    const int height = bolt != nullptr ? bolt->height : 0;
    // The bolt's bottom centre sits on the strike point. Any part that falls off the screen is cut
    // from the source rectangle and the position is clamped: with a width of 100 at cx 20, boltX
    // would be -30, so the source starts 30 pixels in and boltX becomes 0.
    effects.boltX = cx - width / 2;
    effects.boltY = cy - height;
    effects.boltSource = RECT{0, 0, width, height};
    if (effects.boltX < 0) {
        effects.boltSource.left = -effects.boltX;
        effects.boltX = 0;
    }
    if (effects.boltX + width > 639) {
        effects.boltSource.right = width - (effects.boltX + width - 639);
    }
    if (effects.boltY < 0) {
        effects.boltSource.top = -effects.boltY;
        effects.boltY = 0;
    }
    if (effects.boltY + height > 479) {
        effects.boltSource.bottom = height - (effects.boltY + height - 479);
    }
}

void drawBolt() {
    if (effects.boltFrames <= 0) {
        return;
    }
    selectSpriteBank(BOLT_SPRITE_BANK);
    const Sprite* bolt = boltSprite();
    if (bolt != nullptr && bolt->surface != nullptr && trackTarget != nullptr) {
        trackTarget->BltFast(static_cast<DWORD>(effects.boltX), static_cast<DWORD>(effects.boltY),
                             bolt->surface, &effects.boltSource,
                             DDBLTFAST_SRCCOLORKEY | DDBLTFAST_WAIT);
        markDirty(effects.boltX, effects.boltY, effects.boltX + effects.boltSource.right,
                  effects.boltY + effects.boltSource.bottom);
    }
    selectSpriteBank(BRICK_SPRITE_BANK);
    // boltFrames counts the frames left, so a strike's bolt is seen for four frames.
    --effects.boltFrames;
}

void clearLevelEffects() {
    effects.catchOn = 0;
    effects.gunsOn = 0;
    effects.slowDownPending = 0;
    effects.speedUpPending = 0;
    effects.altBallPending = 0;
    effects.splitPending = 0;
    effects.throughOn = 0;
    effects.fireballPending = 0;
    effects.dropBricksArmed = 0;
    effects.lightningTime = 0;
    // The hum is stopped here along with disarming the timer, so no voltage sound carries over
    // into the next level.
    stopSound(SOUND_VOLTAGE);
    effects.boltFrames = 0;
    effects.electricNextTime = 0;
    effects.electricSprite = 0;
    effects.electricWidth = 0;
}
