// The numbers the game and its data set must agree on: the screen, the play field's walls and
// brick grid, the board file's layout and the brick kinds it holds, where each sprite sits in
// its bank, the sprite sizes the rules rely on, the spark colours, which palette entries the
// screens animate, and the rows and columns of the pictures the screens copy from and write
// on. The data generator (tools/assetgen) paints by these same names; this header holds nothing
// else, so the generator includes it without linking the game.
#pragma once

// ---- The screen and the play field

// Every picture fills the 640 x 480 screen; the game centres its own lines at SCREEN_CENTRE_X.
constexpr int SCREEN_WIDTH = 640;
constexpr int SCREEN_HEIGHT = 480;
constexpr int SCREEN_CENTRE_X = SCREEN_WIDTH / 2;

// The play field's side walls: the first column right of the left wall and the last column
// left of the right wall. The play field picture draws the walls outside them; balls and
// capsules bounce off them.
constexpr int LEFT_WALL = 20;
constexpr int RIGHT_WALL = 619;

// The brick grid: GRID_COLUMNS x GRID_ROWS cells of CELL_WIDTH x CELL_HEIGHT from (GRID_LEFT,
// GRID_TOP). A brick's sprites are one cell in size; the play field picture frames every cell.
constexpr int GRID_LEFT = 20;
constexpr int GRID_TOP = 50;
constexpr int CELL_WIDTH = 30;
constexpr int CELL_HEIGHT = 15;
constexpr int GRID_COLUMNS = 20;
constexpr int GRID_ROWS = 20;

// "default.bds": BOARD_COUNT boards one after the other, a board one byte per cell holding
// its brick kind, cell column + GRID_COLUMNS row, top row first.
constexpr int BOARD_COUNT = 50;
constexpr int BOARD_BYTES = GRID_COLUMNS * GRID_ROWS;
constexpr int BOARD_SET_BYTES = BOARD_COUNT * BOARD_BYTES;

// ---- The game's sprite bank, "mball2.sbk" (sprite numbers start at 1)

constexpr int NORMAL_BALL_SPRITE = 1;
constexpr int LIVES_ICON_SPRITE = 31;
constexpr int BULLET_SPRITE = 32;
// Capsule kind k is sprite CAPSULE_FIRST_SPRITE + k.
constexpr int CAPSULE_FIRST_SPRITE = 35;
constexpr int CAPSULE_KIND_COUNT = 19;
constexpr int ALT_BALL_SPRITE = 55;
constexpr int FIREBALL_SPRITE = 61;

// The paddle in five widths (B / 2, B, 2B, 3B, 4B), each in four animation frames: the sprite
// of width w and frame f is a group's first sprite + 4 w + f.
constexpr int PADDLE_WIDTHS = 5;
constexpr int PADDLE_FRAMES = 4;
constexpr int NORMAL_PADDLE_SPRITES = 64;
constexpr int HELD_PADDLE_SPRITES = 84;
constexpr int GUN_PADDLE_SPRITES = 104;
// The electric arc over a held ball.
constexpr int ELECTRIC_SPRITES = 124;
constexpr int paddleSpriteOf(int group, int width, int frame) {
    return group + PADDLE_FRAMES * width + frame;
}
// The base width B: the normal paddle of width 1, first frame.
constexpr int PADDLE_SPRITE = NORMAL_PADDLE_SPRITES + PADDLE_FRAMES * 1;

// ---- The menu's sprite bank, "mainmenu.sbk" (sprite numbers start at 1)

// A lit dot of the main menu's banner.
constexpr int LIT_DOT_SPRITE = 1;
// The board editor's pointer: the arrow, and the hand over a palette brick.
constexpr int POINTER_ARROW = 4;
constexpr int POINTER_HAND = 6;

// ---- Brick kinds, the byte of a board cell, and the sprites that show them

// Kinds 0..22. Those without a rule of their own are one-hit bricks: the first hit destroys
// them. Those are BRICK_RED, BRICK_LAST_HIT, BRICK_REVEALED, BRICK_ORANGE .. BRICK_PINK and
// BRICK_BRONZE_DIAMOND .. BRICK_WEAKENED, BRICK_VIOLET_DIAMOND; the plain ones are named by
// their colour, the three that other kinds turn into by what they are.
enum BrickKind {
    BRICK_EMPTY = 0,
    BRICK_RED = 1,
    BRICK_INDESTRUCTIBLE = 2,
    BRICK_THREE_HITS = 3,
    BRICK_TWO_HITS = 4,
    // What a three- or two-hit brick is after all but its last hit.
    BRICK_LAST_HIT = 5,
    // What an invisible brick becomes when its first hit shows it.
    BRICK_REVEALED = 6,
    BRICK_INVISIBLE = 7,
    BRICK_EXPLOSIVE = 8,
    BRICK_ORANGE = 9,
    BRICK_YELLOW = 10,
    BRICK_GREEN = 11,
    BRICK_CYAN = 12,
    BRICK_BLUE = 13,
    BRICK_VIOLET = 14,
    BRICK_MAGENTA = 15,
    BRICK_TEAL = 16,
    BRICK_PINK = 17,
    BRICK_BRONZE_DIAMOND = 18,
    BRICK_BLUE_STRIPED = 19,
    // What weakening all bricks leaves of walls and hardening bricks.
    BRICK_WEAKENED = 20,
    BRICK_HARDENING = 21,
    BRICK_VIOLET_DIAMOND = 22,
};
constexpr int LAST_BRICK_KIND = BRICK_VIOLET_DIAMOND;
constexpr int BRICK_KIND_COUNT = LAST_BRICK_KIND + 1;

// The outline an invisible brick shows outside the game.
constexpr int INVISIBLE_BRICK_SPRITE = 19;

// The sprite that shows a brick of kind 0..22; 0 for an empty cell. Kinds up to the revealed
// brick sit from sprite 3 on, the explosive and the coloured bricks from sprite 9 on, the
// last five kinds from sprite 56 on.
constexpr int brickSprite(int kind) {
    if (kind == BRICK_EMPTY) {
        return 0;
    }
    if (kind <= BRICK_REVEALED) {
        return kind + 2;
    }
    if (kind == BRICK_INVISIBLE) {
        return INVISIBLE_BRICK_SPRITE;
    }
    if (kind <= BRICK_PINK) {
        return kind + 1;
    }
    return kind + 38;
}

// A brick hit: when it survives, SURVIVING_FLASH_SPRITE over it (the invisible brick's
// outline); when destroyed, DESTROYED_FLASH_SPRITES sprites from DESTROYED_FLASH_SPRITE on.
constexpr int SURVIVING_FLASH_SPRITE = INVISIBLE_BRICK_SPRITE;
constexpr int DESTROYED_FLASH_SPRITE = 20;
constexpr int DESTROYED_FLASH_SPRITES = 2;
// An exploding brick: EXPLOSION_SPRITES sprites from FIRST_EXPLOSION_SPRITE on, drawn opaque
// over its cell.
constexpr int FIRST_EXPLOSION_SPRITE = 22;
constexpr int EXPLOSION_SPRITES = 7;

// A fireball's blast, frame i is sprite BLAST_FIRST_SPRITE + i, every frame BLAST_WIDTH x
// BLAST_HEIGHT.
constexpr int BLAST_FIRST_SPRITE = 145;
constexpr int BLAST_FRAMES = 22;
constexpr int BLAST_WIDTH = 44;
constexpr int BLAST_HEIGHT = 43;

// ---- The lightning's picture, "bigbolt.pcx": the game cuts the bolt from its top-left corner

constexpr int BOLT_WIDTH = 159;
constexpr int BOLT_HEIGHT = 479;

// ---- Spark colours: each source's colour is the first of SPARK_COLOURS palette entries that
// a spark climbs through as it fades

constexpr int SPARK_COLOURS = 7;
// A capsule's release and the lightning's strike.
constexpr int HOT_SPARK_COLOUR = 16;
// A fireball's trail.
constexpr int TRAIL_SPARK_COLOUR = 95;
// An invisible brick shattering as its first hit reveals it.
constexpr int GLASS_SPARK_COLOUR = 119;
// A fast ball striking the paddle.
constexpr int RICOCHET_SPARK_COLOUR = 176;

// ---- Palette entries the screens animate; the pictures and banks keep their art out of them

// Intro: the bars colour two screen lines per entry, COPPER_FIRST to COPPER_FIRST + COPPER_SPAN;
// PULSE_ENTRY turns through the pulse colours.
constexpr int COPPER_FIRST = 48;
constexpr int COPPER_SPAN = 120;
constexpr int PULSE_ENTRY = 189;
// Main menu: the flowing bands rotate every frame.
constexpr int MENU_FLOW_FIRST = 48;
constexpr int MENU_FLOW_LAST = 63;
// Main menu's banner dots and chase lights, the high-score table's frame.
constexpr int CHASE_FIRST = 200;
constexpr int CHASE_LAST = 207;
// The game's energy colours, turned every 20 ms (32 ms while paused).
constexpr int ENERGY_FIRST = 224;
constexpr int ENERGY_LAST = 231;

// ---- Picture rows and columns the screens copy from

// "intro.pcx": two bands of 18 rows, copied to the top of the screen and under the logo as they
// sway, and the scroller's strip, whose columns are all alike (the screen shifts it left and
// feeds it at its right edge).
constexpr int INTRO_TOP_BAND_ROW = 335;
constexpr int INTRO_LOGO_BAND_ROW = 362;
constexpr int INTRO_BAND_HEIGHT = 18;
constexpr int INTRO_SCROLL_TOP = 440;
constexpr int INTRO_SCROLL_BOTTOM = 475;

// "mainmenu.pcx": the banner's rectangle, restored from the picture at every step of the banner.
constexpr int BANNER_LEFT = 112;
constexpr int BANNER_TOP = 37;
constexpr int BANNER_RIGHT = 530;
constexpr int BANNER_BOTTOM = 115;

// ---- Text rows the pictures leave room for

// "highscor.pcx": a band for each of the table's HIGH_SCORE_COUNT rows, the first row's
// baseline at SCORE_ROW_FIRST_BASELINE and each next one SCORE_ROW_SPACING lower.
constexpr int HIGH_SCORE_COUNT = 15;
constexpr int SCORE_ROW_FIRST_BASELINE = 170;
constexpr int SCORE_ROW_SPACING = 20;

// "mainmenu.pcx": the menu's small lines sit on dark strips, the last score and the version
// along the top, the notice and the terms along the bottom; the credit sits under the banner.
// Its two large lines, the title and the prompt, are centred over a glass plate at
// MENU_TEXT_CENTRE_X, the game's centre for them (see NOT-BUGS.md, "The menu's big lines are
// centred at x 317"). Left x and baselines.
constexpr int MENU_TOP_LINE_BASELINE = 10;
constexpr int MENU_NOTICE_BASELINE = 465;
constexpr int MENU_TERMS_BASELINE = 475;
constexpr int MENU_CREDIT_LEFT = 485;
constexpr int MENU_CREDIT_BASELINE = 130;
constexpr int MENU_TEXT_CENTRE_X = 317;
constexpr int MENU_TITLE_BASELINE = 210;
constexpr int MENU_PROMPT_BASELINE = 250;
