/*
 * Runs the intro screen, redrawing it each frame. enter loads the picture, sprite and font banks
 * and the whine, resets the scroller and paints. paint lays the picture into the background
 * surface and writes the report and credits straight to the front. Each frame draws one glyph at a
 * time at the strip's right edge in the background surface and moves the strip 4 pixels left by
 * copying it onto itself. It then copies the strip in 5-pixel columns onto a sine curve and
 * rotates the pulse colours and the bar palette entries. Any key or a left click asks for the main
 * menu.
 */
#include "screens/intro.h"

#include "audio/music.h"
#include "audio/sound.h"
#include "services/input.h"
#include "services/screen_change.h"
#include "services/trig.h"
#include "video/display.h"
#include "video/draw.h"
#include "video/palette.h"
#include "video/pcx.h"
#include "video/present.h"
#include "video/sprites.h"

#include <cstring>
#include <string>

// Upper-case prose; the run of blanks at the end leaves the strip empty for a while before the
// text comes round again.
constexpr char scrollText[SCROLL_TEXT_LENGTH + 1] =
    " "
    "WELCOME TO PELLOID FOR LINUX! GRAB YOUR MOUSE, TURN UP THE SPEAKERS AND GET READY TO "
    "BREAK SOME BRICKS. THIS IS A FAST BALL-AND-PADDLE GAME WITH FIFTY BOARDS, "
    "TWENTY-THREE KINDS OF BRICKS, EIGHTEEN CAPSULES, A BOARD EDITOR AND A TABLE OF HIGH "
    "SCORES... HERE IS HOW TO PLAY. MOVE THE MOUSE LEFT AND RIGHT TO STEER THE PADDLE "
    "ALONG THE BOTTOM OF THE SCREEN. THE BALL WAITS ON THE PADDLE UNTIL YOU PRESS THE "
    "LEFT MOUSE BUTTON. WHERE THE BALL LEAVES THE PADDLE DECIDES ITS ANGLE: NEAR THE "
    "MIDDLE IT FLIES STEEP, NEAR THE ENDS IT FLIES FLAT AND FAST TOWARD THE SIDE. KEEP AT "
    "LEAST ONE BALL IN PLAY, CLEAR EVERY BREAKABLE BRICK AND THE NEXT BOARD IS YOURS. "
    "LOSE THE LAST BALL AND A LIFE IS GONE. YOU START WITH THREE. PRESS P TO PAUSE AND "
    "ANY KEY TO GO ON. F5 PICKS A SONG, F6 STOPS THE MUSIC, F12 SWAPS THE LEFT AND RIGHT "
    "SPEAKERS, AND ESC TAKES YOU BACK TO THE MENU... NOW MEET THE BRICKS. MOST BREAK AT "
    "THE FIRST HIT. SOME NEED TWO OR THREE HITS, AND SOME NEVER BREAK AT ALL. INVISIBLE "
    "BRICKS SHOW THEMSELVES ONLY WHEN A BALL STRIKES THEM. EXPLOSIVE BRICKS BLOW UP WITH "
    "THEIR NEIGHBOURS, AND ONE EXPLOSION CAN SET OFF A WHOLE CHAIN. WATCH OUT FOR THE "
    "HARDENING BRICKS: HIT ONE ONCE AND IT TURNS TO STEEL FOR GOOD. THE GOOD NEWS: A "
    "BOARD IS CLEAR WITHOUT THE BRICKS THAT CANNOT BREAK... AND NOW THE CAPSULES. A "
    "BROKEN BRICK MAY DROP ONE. CATCH IT WITH THE PADDLE FOR A HUNDRED POINTS AND ITS "
    "EFFECT. EXPAND MAKES THE PADDLE WIDER, UP TO FOUR TIMES ITS SIZE. SHRINK AND TINY "
    "MAKE IT SMALLER. GUNS PUT TWO CANNONS ON THE PADDLE: CLICK TO FIRE. CATCH LETS THE "
    "PADDLE HOLD EVERY BALL THAT LANDS ON IT UNTIL YOU CLICK. SPLIT DOUBLES YOUR BALLS. "
    "SLOW AND FAST CHANGE THEIR SPEED. FIREBALL BURNS THROUGH THE WALL WITH A TRAIL OF "
    "FLAMES, AND THROUGH LETS THE BALLS PASS RIGHT THROUGH THE BRICKS. THE ALTERNATIVE "
    "BALL IS A DIFFERENT BALL ALTOGETHER. WEAKEN TAKES THE STRENGTH OUT OF EVERY BRICK ON "
    "THE BOARD. SPREAD TURNS MORE BRICKS INTO EXPLOSIVES, AND DETONATE SETS THEM ALL OFF "
    "AT ONCE. THE FALLING BRICKS CAPSULE MOVES THE WHOLE WALL ONE ROW DOWN EACH TIME A "
    "BALL HITS THE PADDLE, SO BE QUICK. THE EXTRA LIFE CAPSULE IS ALWAYS WELCOME, AND THE "
    "NEXT BOARD CAPSULE SKIPS STRAIGHT AHEAD. BUT BEWARE THE DEATH CAPSULE: CATCH IT AND "
    "YOUR PADDLE IS HISTORY... ONE MORE TIP: WHEN ONLY ONE BRICK IS LEFT, DO NOT TAKE TOO "
    "LONG. THE AIR STARTS TO HUM, AND SOONER OR LATER LIGHTNING WILL STRIKE AND FINISH "
    "THE BOARD FOR YOU, WITH A CRASH OF THUNDER... WANT TO BUILD YOUR OWN BOARDS? HOLD "
    "CTRL AND PRESS F1 ON THE MAIN MENU TO OPEN THE BOARD EDITOR. LEFT CLICK PLACES A "
    "BRICK, RIGHT CLICK REMOVES ONE, PLUS AND MINUS TURN THE PAGES, S SAVES THE SET AND L "
    "LOADS IT AGAIN. THE GAME PLAYS YOUR BOARDS STRAIGHT AWAY... PELLOID FOR LINUX IS "
    "WRITTEN IN C++ AND RUNS ON SDL2, WITH MUSIC PLAYED BY FLUIDSYNTH. EVERY PICTURE, "
    "SPRITE, FONT, SOUND, SONG AND BOARD IN THIS GAME IS MADE BY OUR OWN GENERATOR WHEN "
    "THE GAME IS BUILT. CREDITS GO TO THE WHOLE PELLOID FOR LINUX TEAM FOR THE CODE, THE "
    "ART, THE SOUND AND THE BOARDS, AND TO EVERYONE WHO MAKES FREE SOFTWARE POSSIBLE. "
    "GREETINGS TO ALL PLAYERS WHO READ A SCROLL TEXT TO THE VERY END, TO EVERYBODY WHO "
    "EVER MISSED A BALL BY ONE PIXEL, AND TO YOU, RIGHT NOW, WHO SHOULD REALLY BE PLAYING "
    "INSTEAD... PRESS ANY KEY OR CLICK THE MOUSE TO REACH THE MAIN MENU, THEN CLICK TO "
    "START. GOOD LUCK, HAVE FUN, AND MAY YOUR NAME SHINE AT THE TOP OF THE HIGH SCORE "
    "TABLE! SEE YOU THERE, CHAMP! BYE NOW!!"
    "                                                                  ";
// The literal must be exactly SCROLL_TEXT_LENGTH characters, so changing the text means changing
// that constant in intro.h too.
static_assert(std::char_traits<char>::length(scrollText) == SCROLL_TEXT_LENGTH);
// The scroller increments scrollIndex before drawing, so index 0 is passed over on the first pass
// and only drawn after a wrap; this keeps that character a blank.
static_assert(scrollText[0] == ' ');

// Index of the character most recently drawn at the strip's entry edge.
int scrollIndex = 0;
// Pixels the strip has moved since that character was drawn.
int scrollShift = 0;
// Pixels the last drawn character needs before the next may enter; 0 makes the first call draw at
// once.
int glyphAdvance = 0;
// Degrees, advanced by 20 per band drawing and kept in 0..359.
int bandPhase = 0;
// Not reset on entering: the sweep goes on where it was.
int copperPhase = 1;

// Blue with the green rising from 20 to 240 and falling back to 40.
int pulseColours[PULSE_VALUE_COUNT] = {
    0,   20,  240, 0,   40,  240, 0,   60,  240, 0,   80,  240, 0,   100, 240, 0,   120,
    240, 0,   140, 240, 0,   160, 240, 0,   180, 240, 0,   200, 240, 0,   220, 240, 0,
    240, 240, 0,   220, 240, 0,   200, 240, 0,   180, 240, 0,   160, 240, 0,   140, 240,
    0,   120, 240, 0,   100, 240, 0,   80,  240, 0,   60,  240, 0,   40,  240,
};

namespace {

// Characters enter the strip at the right and move 4 pixels a frame.
constexpr int SCROLL_ENTRY_X = 600;
constexpr int SCROLL_BASELINE = 470;
constexpr int SCROLL_STEP = 4;
// The gap after a character the font has no glyph for, such as the blank.
constexpr int MISSING_GLYPH_ADVANCE = 15;
// The red or blue value given to the lit bar entries each step; as a multiple of both fade steps
// it falls exactly to 0.
constexpr int BAR_COLOUR = 160;

// Set by enter from the text's length; the scroller wraps scrollIndex to 0 when it reaches this.
int scrollLength = 0;

// The wave and the bands go straight to the screen in compatible mode.
IDirectDrawSurface* waveTarget() {
    // Otherwise the target set by setTrackTarget.
    return display.compatibleMode ? display.frontSurface : trackTarget;
}

// Copies `from` out of the background surface to (x, y) on dest; when either surface is null it
// draws nothing.
void copyBackground(IDirectDrawSurface* dest, int x, int y, RECT from) {
    if (dest == nullptr || display.backgroundSurface == nullptr) {
        return;
    }
    dest->BltFast(static_cast<DWORD>(x), static_cast<DWORD>(y), display.backgroundSurface, &from,
                  DDBLTFAST_WAIT);
}

} // namespace

// The checks run in order and the first that holds wins: with noHardware and lowVideoMemory both
// set, the no-hardware lines are returned.
IntroReport introReport() {
    if (display.noHardware) {
        return {"NO HARDWARE ACCELERATION", "DEFAULT TO >COMPATIBLE< MODE"};
    }
    if (display.lowVideoMemory) {
        return {"LOW VIDEO MEMORY", "DEFAULT TO >COMPATIBLE< MODE"};
    }
    if (!display.vblankPacing) {
        return {"REFRESH RATE ABOVE 60 MHZ", "DEFAULT TO >COMPATIBLE< MODE"};
    }
    return {"HARDWARE ACCELERATION FOUND", "AND SUPPORTED"};
}

// See NOT-BUGS.md, "The scroller starts with the text's second character".
void stepIntroScroller() {
    // Selected on every call, since paint switches to font bank 0.
    selectFontBank(1);
    scrollShift += SCROLL_STEP;
    // Example: a glyph 20 wide gives an advance of 21; the shift reaches 4, 8, …, 24, and only at
    // 24 is the next glyph drawn, 24 pixels behind the previous one, leaving a 4-pixel gap.
    if (scrollShift > glyphAdvance) {
        ++scrollIndex;
        if (scrollIndex >= scrollLength) {
            scrollIndex = 0;
        }
        setDrawTarget(display.backgroundSurface);
        const int width = drawGlyph(scrollText[scrollIndex], SCROLL_ENTRY_X, SCROLL_BASELINE);
        // drawGlyph gives 0 for a character the font lacks, which then gets the fixed gap instead
        // of a width.
        glyphAdvance = width > 0 ? width + 1 : MISSING_GLYPH_ADVANCE;
        scrollShift = 0;
    }
    // Moves the whole strip, the glyph just drawn included, SCROLL_STEP pixels left by copying x
    // 40..639 of the background surface onto itself at x 36.
    copyBackground(display.backgroundSurface, 36, INTRO_SCROLL_TOP,
                   RECT{40, INTRO_SCROLL_TOP, 639, INTRO_SCROLL_BOTTOM});
}

void drawIntroWave() {
    // Each 5-pixel column keeps its x and is only shifted up or down: it lands at y 420 plus 20
    // times sinReal of its x, e.g. the column at x 40 always goes to the same height.
    for (int x = 40; x <= 595; x += 5) {
        const int y = 420 + static_cast<int>(20 * sinReal(x));
        copyBackground(waveTarget(), x, y, RECT{x, INTRO_SCROLL_TOP, x + 5, INTRO_SCROLL_BOTTOM});
    }
}

// In the shown code only paint calls this, once, when not windowed.
void drawIntroBands() {
    bandPhase += 20;
    if (bandPhase > 359) {
        bandPhase %= 360;
    }
    const int a = static_cast<int>(3 * sinReal(bandPhase));
    // The two offsets have opposite signs for the same phase, so the top band and the logo band
    // move up to 3 pixels in opposite directions.
    const int b = static_cast<int>(3 * sinReal(-bandPhase));
    copyBackground(waveTarget(), 0, 3 + a,
                   RECT{0, INTRO_TOP_BAND_ROW, 639, INTRO_TOP_BAND_ROW + INTRO_BAND_HEIGHT});
    copyBackground(waveTarget(), 0, 127 + b,
                   RECT{0, INTRO_LOGO_BAND_ROW, 639, INTRO_LOGO_BAND_ROW + INTRO_BAND_HEIGHT});
}

// Each palette entry in the range colours one two-line pair drawn by paint, so changing entries
// moves coloured bars without drawing.
void stepCopperBars() {
    if (windowedBuild) {
        return;
    }
    // Fades every bar entry: red drops 4 and blue 2 per step, so a lit red entry goes from 160 to
    // 0 in 40 steps and a blue one in 80, leaving a trail.
    for (int i = COPPER_FIRST; i <= COPPER_FIRST + COPPER_SPAN; ++i) {
        PALETTEENTRY& entry = currentPalette[i];
        if (entry.peRed > 0) {
            entry.peRed -= 4;
        }
        if (entry.peBlue > 0) {
            entry.peBlue -= 2;
        }
    }
    const int centre = COPPER_FIRST + COPPER_SPAN / 2;
    // Red is lit at centre plus offset and blue at centre minus offset, two entries each, so the
    // two bars mirror each other around the middle.
    const int offset = static_cast<int>(59 * sinReal(copperPhase));
    ++copperPhase;
    if (copperPhase > 359) {
        copperPhase %= 360;
    }
    currentPalette[centre + offset].peRed = BAR_COLOUR;
    currentPalette[centre + offset + 1].peRed = BAR_COLOUR;
    currentPalette[centre - offset].peBlue = BAR_COLOUR;
    currentPalette[centre - offset + 1].peBlue = BAR_COLOUR;
    if (display.palette != nullptr) {
        // Sends only the bar range to the palette; the lit values stay in currentPalette to fade
        // on later steps.
        display.palette->SetEntries(0, COPPER_FIRST, COPPER_SPAN + 1,
                                    &currentPalette[COPPER_FIRST]);
    }
}

namespace intro {

// copyFirst loads the picture paint copies from; the scroller state is reset but copperPhase is
// not.
void enter() {
    resetDirtyRects();
    clearSurface(display.pictureSurface, 0);
    loadPcx(display.pictureSurface, "intro.pcx", PCX_PALETTE_TARGET, 0, 0);
    loadSpriteBank(0, 0, "candy.sbk");
    loadSpriteBank(1, 0, "chisel2.sbk");
    selectSpriteBank(0);
    selectFontBank(1);
    loadSound(SOUND_WHINE, "whine.wav");
    setRestoreSource(display.backgroundSurface);
    setTrackTarget(shownBuffer());
    scrollIndex = 0;
    scrollShift = 0;
    glyphAdvance = 0;
    bandPhase = 0;
    scrollLength = static_cast<int>(std::strlen(scrollText));
    if (display.backgroundSurface != nullptr) {
        // Sets colour 0 as the background surface's source colour key.
        DDCOLORKEY key{0, 0};
        display.backgroundSurface->SetColorKey(DDCKEY_SRCBLT, &key);
    }
    paintCurrentScreen();
    playSoundLooped(SOUND_WHINE, 0, 0, 0);
    // The bar lines fade in black; the sweep lights them afterwards.
    for (int i = COPPER_FIRST; i <= COPPER_FIRST + COPPER_SPAN; ++i) {
        targetPalette[i].peRed = 0;
        targetPalette[i].peGreen = 0;
        targetPalette[i].peBlue = 0;
    }
    // The fade runs towards targetPalette, so the zeroed bar entries come up black whatever the
    // picture's palette held.
    fadeWholePalette(FADE_IN);
}

// The background surface gets the whole picture; the front gets only rows 19..169 of it, then the
// bands, the bar lines and the text.
void paint() {
    clearSurface(display.frontSurface, 0);
    if (!display.windowed) {
        fillRect(display.backSurface, 0, 0, 639, 479, 0);
    }
    clearSurface(display.backgroundSurface, 0);
    copyWholeSurface(display.backgroundSurface, display.pictureSurface);
    if (display.frontSurface != nullptr && display.backgroundSurface != nullptr) {
        RECT band{0, 19, 639, 169};
        display.frontSurface->Blt(&band, display.backgroundSurface, &band, DDBLT_WAIT, nullptr);
    }
    if (!display.windowed) {
        // The bands are drawn through the track target, switched to the front for them and then to
        // the back surface.
        setTrackTarget(display.frontSurface);
        drawIntroBands();
        setTrackTarget(display.backSurface);
    }
    // 121 pairs of lines, each pair in its own entry: y 155 uses COPPER_FIRST, y 395 uses
    // COPPER_FIRST + 120.
    for (int y = 155; y <= 395; y += 2) {
        const int colour = COPPER_FIRST + (y - 155) / 2;
        drawLine(display.frontSurface, 0, y, 639, y, colour);
        drawLine(display.frontSurface, 0, y + 1, 639, y + 1, colour);
    }
    setDrawTarget(display.frontSurface);
    selectFontBank(0);
    const IntroReport report = introReport();
    drawText(20, 190, "VIDEO CARD:");
    drawText(180, 190, report.finding);
    drawText(210, 210, report.consequence);
    drawText(20, 245, "AUTHOR:");
    drawText(180, 245, "THE PELLOID CREW");
    drawText(20, 265, "3D GFX:");
    drawText(180, 265, "DRAWN BY CODE!");
    drawText(20, 300, "E-MAIL:");
    drawText(180, 300, "PELLOID@NO.INVALID");
    drawTextCentred(SCREEN_CENTRE_X, 330, "SEND COMMENTS, BUGS, AND GREETINGS TO GET");
    drawTextCentred(SCREEN_CENTRE_X, 350, "HINT FOR LEVEL EDITOR AND OTHER TIPS.");
    if (!display.windowed) {
        // The back surface gets a copy of the finished front so both buffers show the same screen.
        copyWholeSurface(display.backSurface, display.frontSurface);
    }
}

void frame() {
    // See NOT-BUGS.md, "The intro's whine is started every frame".
    // A sound that still plays goes on; after a focus change, which reloads every sound,
    // this starts the whine again.
    playSoundLooped(SOUND_WHINE, 0, 0, 0);
    // In windowed mode the frame waits one frame period itself.
    if (display.windowed) {
        waitFrames(1);
    }
    // The order matters: the old dirty areas are erased before the scroller and wave draw, and the
    // frame is presented before the palette changes.
    eraseDirtyRects();
    stepIntroScroller();
    drawIntroWave();
    if (!display.windowed) {
        presentFrame();
    }
    cycleColourList(PULSE_ENTRY, PULSE_VALUE_COUNT, pulseColours);
    stepCopperBars();
    // The button is cleared once acted on, so the same press is not read again before the window
    // procedure writes a new state.
    if (input.mouseButton == 1) {
        requestScreenChange(SCREEN_MAIN_MENU);
        input.mouseButton = 0;
    }
    // The right button is cleared with no other effect.
    if (input.mouseButton == 2) {
        input.mouseButton = 0;
    }
}

// The key code is ignored: every key leads to the main menu.
void onKey(int) {
    requestScreenChange(SCREEN_MAIN_MENU);
}

// The whine stops on every leave; the fade out and screen release happen only when full is 1.
void leave(int full) {
    stopSound(SOUND_WHINE);
    if (full != 1) {
        return;
    }
    fadeOutAndReleaseScreen();
}

} // namespace intro
