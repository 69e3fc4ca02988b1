/*
 * Runs the game screen: enter loads the screen's pictures, sprite banks and sounds and starts the
 * first level, paint rebuilds the whole picture, and frame runs one game step. Each frame first
 * updates every moving object, then erases the last frame's dirty rectangles and draws everything
 * again, then applies what the drawing steps left pending (explosions, ball effects, a cleared
 * board, a finished level) before it takes the click. Session and frameState carry state between
 * those steps and across frames.
 */
#include "game/game_screen.h"

#include "audio/music.h"
#include "audio/sound.h"
#include "data/data_layout.h"
#include "game/balls.h"
#include "game/boards.h"
#include "game/bricks.h"
#include "game/capsules.h"
#include "game/effects.h"
#include "game/guns.h"
#include "game/level.h"
#include "game/object_list.h"
#include "game/paddle.h"
#include "services/clock.h"
#include "services/input.h"
#include "services/random.h"
#include "services/screen_change.h"
#include "video/display.h"
#include "video/draw.h"
#include "video/palette.h"
#include "video/pcx.h"
#include "video/present.h"
#include "video/sprites.h"

Session session;
FrameState frameState;

namespace {

// The energy colours of the play-field picture turn, every 20 ms (every 32 ms while paused).
constexpr int CYCLE_MS = 20;
constexpr int PAUSED_CYCLE_MS = 32;

struct SlotFile {
    int slot;
    const char* fileName;
};

constexpr SlotFile GAME_SOUNDS[] = {
    {SOUND_BOING, "boing.wav"},       {SOUND_EFFECT, "effect.wav"},
    {SOUND_BANG, "bang.wav"},         {SOUND_AO_LASER, "ao-laser.wav"},
    {SOUND_BASSDRUM, "bassdrum.wav"}, {SOUND_BYEBALL, "byeball.wav"},
    {SOUND_WOWPULSE, "wowpulse.wav"}, {SOUND_SAUCER, "saucer.wav"},
    {SOUND_ORCHESTR, "orchestr.wav"}, {SOUND_EFFECT2, "effect2.wav"},
    {SOUND_SWEEPDOW, "sweepdow.wav"}, {SOUND_PEOW, "peow!.wav"},
    {SOUND_FANFARE, "fanfare.wav"},   {SOUND_PADEXPLO, "padexplo.wav"},
    {SOUND_RICOCHET, "ricochet.wav"}, {SOUND_SWORDSWI, "swordswi.wav"},
    {SOUND_GUNFIRE, "gunfire.wav"},   {SOUND_HUMM, "humm.wav"},
    {SOUND_GLASS, "glass.wav"},       {SOUND_ORCHBLAS, "orchblas.wav"},
    {SOUND_VOLTAGE, "voltage.wav"},   {SOUND_THUDCLAP, "thudclap.wav"},
    {SOUND_TANK, "tank.wav"},         {SOUND_XPLOSHT1, "xplosht1.wav"},
    {SOUND_XPLOSHOR, "xploshor.wav"},
};

constexpr const char* SONGS[] = {"12flight.mds", "acker-gs.mds", "brain.mds",
                                 "ethno_pa.mds", "freebee.mds",  "gmfigaro.mds"};

// Turns the energy colours one step once everyMs have passed since paletteCycleTime, then restarts
// that interval from now.
void rotatePalette(std::uint32_t everyMs) {
    if (intervalElapsed(frameState.paletteCycleTime, everyMs)) {
        cyclePaletteDown(ENERGY_FIRST, ENERGY_LAST, 1);
        frameState.paletteCycleTime = currentTimeMs();
    }
}

// The lightning bolt is cut from its picture into bank 2.
void grabBolt() {
    // The bolt is taken from backgroundSurface, where enter has just loaded bigbolt.pcx, so this
    // must run before paint clears that surface.
    setDrawTarget(display.backgroundSurface);
    selectSpriteBank(BOLT_SPRITE_BANK);
    grabSprite(BOLT_SPRITE, 0, 0, BOLT_WIDTH, BOLT_HEIGHT);
    // Switches back to the brick bank so later sprite calls don't draw from the bolt's bank.
    selectSpriteBank(BRICK_SPRITE_BANK);
}

void drawBullets() {
    // first() and next() move the list's own cursor, so the loop visits each bullet once and ends
    // with the cursor back on the head.
    if (bulletList.first() == 1) {
        do {
            drawSpriteTracked(BULLET_SPRITE, bulletList.current->x, bulletList.current->y);
        } while (bulletList.next() == 1);
    }
}

void drawBalls() {
    if (ballList.first() == 1) {
        do {
            const Ball& ball = *ballList.current;
            drawSpriteTracked(ball.sprite, ball.x, ball.y);
        } while (ballList.next() == 1);
    }
}

void handleLightning() {
    // With one brick left the lightning runs; if more than one is left while it is armed, it is
    // disarmed and its hum stopped. With no bricks left neither branch runs.
    if (board.bricksLeft == 1) {
        updateLightning();
    } else if (board.bricksLeft > 1 && effects.lightningTime != 0) {
        effects.lightningTime = 0;
        stopSound(SOUND_VOLTAGE);
    }
}

void giveAltBalls() {
    if (ballList.first() == 1) {
        do {
            ballList.current->sprite = ALT_BALL_SPRITE;
        } while (ballList.next() == 1);
    }
}

void applyPendingBallEffects() {
    // Effects set by caught capsules are applied here, after the frame's drawing, in this fixed
    // order, and each flag is cleared so it acts once.
    if (effects.slowDownPending == 1) {
        slowDownBalls();
        effects.slowDownPending = 0;
    }
    if (effects.speedUpPending == 1) {
        speedUpBalls();
        effects.speedUpPending = 0;
    }
    if (effects.altBallPending == 1) {
        giveAltBalls();
        effects.altBallPending = 0;
    }
    if (effects.splitPending == 1) {
        splitBalls();
        effects.splitPending = 0;
    }
    if (effects.fireballPending == 1) {
        makeFireballs();
        effects.fireballPending = 0;
    }
}

// Running explosions and fireball blasts finish before a cleared board ends.
void testBoardCleared() {
    // With bricks gone but animations or blasts still running, the board stays and the test
    // repeats next frame.
    if (board.bricksLeft <= 0 && brickAnimList.first() == 0 && blastList.first() == 0) {
        advanceLevel();
    }
}

// See NOT-BUGS.md, "Seven bullets".
// A press is taken once: it fires the guns now and launches held balls in the next frame.
void takeMouseClick() {
    // A left press fires only while the guns are on and fewer than six bullets are counted; with
    // five in flight a pair still fires, making seven. The button is then cleared so one press is
    // not taken twice.
    if (input.mouseButton == 1) {
        frameState.clickedThisFrame = 1;
        if (effects.gunsOn == 1 && objects.bulletCount < 6) {
            fireGuns();
        }
        input.mouseButton = 0;
    } else {
        frameState.clickedThisFrame = 0;
    }
    // A right press does nothing, but it is cleared so it does not stay pending.
    if (input.mouseButton == 2) {
        input.mouseButton = 0;
    }
}

void togglePause() {
    session.paused = session.paused == 1 ? 0 : 1;
    // The picture fades out, is repainted (paint shows the PAUSED text only while paused) and
    // fades back in.
    fadePalette(1, 10, 0, 255, FADE_OUT);
    paintCurrentScreen();
    fadePalette(1, 10, 0, 255, FADE_IN);
}

} // namespace

void resetSession() {
    session = Session{};
}

void resetFrameState() {
    frameState = FrameState{};
}

namespace game {

void enter() {
    clearSurface(display.pictureSurface, 0);
    loadPcx(display.pictureSurface, "mbbkgrnd.pcx", PCX_PALETTE_TARGET, 0, 0);
    loadSpriteBank(0, 1, "mball2.sbk");
    selectSpriteBank(0);
    loadSpriteBank(1, 0, "thefont.sbk");
    selectFontBank(1);
    clearSurface(display.backgroundSurface, 0);
    loadPcx(display.backgroundSurface, "bigbolt.pcx", PCX_PALETTE_NONE, 0, 0);
    grabBolt();
    // Each sound slot gets its file from GAME_SOUNDS.
    for (const SlotFile& sound : GAME_SOUNDS) {
        loadSound(sound.slot, sound.fileName);
    }
    // A new game starts at board 0 with a fresh score and lives; startLevel paints the screen and
    // puts a held ball on the paddle.
    resetSession();
    board.boardIndex = 0;
    resetBoard();
    startLevel();
    // Dirty rectangles start empty after the full paint; later erasing restores from the
    // background surface, and tracked sprites draw to the buffer being shown.
    resetDirtyRects();
    setRestoreSource(display.backgroundSurface);
    setTrackTarget(shownBuffer());
}

void paint() {
    // The background is rebuilt from the picture plus the panel and brick grid, then copied to the
    // front surface, and to the back surface too when fullscreen with a back buffer, so either
    // buffer shown holds the same picture.
    clearSurface(display.frontSurface, 0);
    clearSurface(display.backgroundSurface, 0);
    copyWholeSurface(display.backgroundSurface, display.pictureSurface);
    drawScorePanel();
    drawBrickGrid(0);
    if (session.paused == 1) {
        drawTextCentred(SCREEN_CENTRE_X, 240, "PAUSED");
    }
    copyWholeSurface(display.frontSurface, display.backgroundSurface);
    if (display.backBufferCount > 0 && !display.windowed) {
        copyWholeSurface(display.backSurface, display.backgroundSurface);
    }
}

// See NOT-BUGS.md, "Frames, not seconds".
void frame() {
    // While paused only the palette turns, at the slower rate; nothing moves.
    if (session.paused == 1) {
        rotatePalette(PAUSED_CYCLE_MS);
        return;
    }
    // Cleared first so that only a ball held during this frame makes drawPaddle use the held-ball
    // paddle and its arc.
    frameState.ballHeld = 0;
    updateScorePanel();
    updatePaddle();
    updateBalls();
    updateBullets();
    updateCapsules();
    updateSparks();
    if (display.windowed) {
        waitFrames(1);
    }
    // Everything has moved before anything is erased or drawn, so each object is drawn at its new
    // place.
    eraseDirtyRects();
    // Recorded after the updates and before drawing: the next frame's balls and capsules collide
    // with the paddle where it is drawn now.
    objects.paddleHitX = objects.paddleX;
    objects.paddleHitY = objects.paddleY;
    updateBrickAnimations();
    drawBullets();
    updateBlasts();
    drawPaddle();
    drawBalls();
    drawCapsules();
    drawSparks();
    handleLightning();
    drawBolt();
    if (!display.windowed) {
        presentFrame();
    }
    rotatePalette(CYCLE_MS);
    processPendingExplosions();
    applyPendingBallEffects();
    testBoardCleared();
    checkLevelOver();
    takeMouseClick();
}

// See NOT-BUGS.md, "Debug keys in the game".
void onKey(int virtualKey) {
    // Only the low byte is taken as the key code.
    const int key = virtualKey & 0xFF;
    // While paused, any key only resumes; it does nothing else.
    if (session.paused == 1) {
        togglePause(); // any key resumes
        return;
    }
    switch (key) {
    case 'P':
        togglePause();
        break;
    case VK_F1:
        // Ctrl+F1 to Ctrl+F4 are testing keys: F1 drops catch and guns and returns the paddle to
        // its sprite's width, F4 doubles that width.
        if (input.ctrlHeld) {
            effects.catchOn = 0;
            effects.gunsOn = 0;
            objects.paddleWidth = spriteWidth(PADDLE_SPRITE);
        }
        break;
    case VK_F2:
        if (input.ctrlHeld) {
            effects.catchOn = 1;
        }
        break;
    case VK_F3:
        if (input.ctrlHeld) {
            effects.gunsOn = 1;
        }
        break;
    case VK_F4:
        if (input.ctrlHeld) {
            objects.paddleWidth = 2 * spriteWidth(PADDLE_SPRITE);
        }
        break;
    case VK_F5: {
        // One of the six songs in SONGS, picked at random, replaces the one playing.
        const int n = randomBelow(6);
        stopSong();
        playSong(SONGS[n]);
        break;
    }
    case VK_F6:
        stopSong();
        break;
    case VK_F12:
        // Negating panScale swaps the stereo sides of panned sounds.
        panScale = -panScale;
        break;
    default:
        break;
    }
}

} // namespace game
