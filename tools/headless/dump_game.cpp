// The dump's fields: score, lives, boardIndex, bricksLeft, paused, paddle, balls, capsules,
// bullets, sparks, blasts, flags, grid.
#include "runner.h"

#include "game/balls.h"
#include "game/boards.h"
#include "game/bricks.h"
#include "game/capsules.h"
#include "game/effects.h"
#include "game/game_screen.h"
#include "game/object_list.h"
#include "game/paddle.h"

#include <string>

namespace {

// Every value passes through `number` as a long long, so flags appear as numbers, not JSON
// booleans.
std::string object(std::initializer_list<std::pair<const char*, long long>> fields) {
    std::string out = "{";
    for (const auto& [key, value] : fields) {
        field(out, key, number(value));
    }
    return out + "}";
}

// Walks a list by its links, so the game's cursor stays where it is.
template <typename T, typename F> std::string array(const ObjectList<T>& list, F describe) {
    std::string out = "[";
    for (const auto* e = list.head; e != nullptr; e = e->next) {
        // A comma goes before every element but the first: after the opening bracket, the size is
        // 1 until an element is added.
        if (out.size() > 1) {
            out += ",";
        }
        out += describe(*e);
    }
    return out + "]";
}

std::string ballJson(const Ball& b) {
    return object({{"x", b.x},
                   {"y", b.y},
                   {"dx", b.dx},
                   {"dy", b.dy},
                   {"sprite", b.sprite},
                   {"angle", b.angle},
                   {"speed", b.speed},
                   {"held", b.held},
                   {"heldOffset", b.heldOffset},
                   {"bounceCount", b.bounceCount},
                   {"bouncesSincePaddle", b.bouncesSincePaddle}});
}

std::string capsuleJson(const Capsule& c) {
    return object({{"kind", c.kind}, {"x", c.x}, {"y", c.y}, {"dx", c.dx}, {"dy", c.dy}});
}

std::string bulletJson(const Bullet& b) {
    return object({{"x", b.x}, {"y", b.y}});
}

std::string gridJson() {
    std::string out = "[";
    // The grid is written flat, in index order, with BOARD_BYTES numbers and no row breaks.
    for (int i = 0; i < BOARD_BYTES; ++i) {
        if (i > 0) {
            out += ",";
        }
        out += number(board.brickGrid[i]);
    }
    return out + "]";
}

} // namespace

void dumpGame(std::string& out) {
    field(out, "score", number(session.score));
    field(out, "lives", number(session.lives));
    field(out, "boardIndex", number(board.boardIndex));
    field(out, "bricksLeft", number(board.bricksLeft));
    field(out, "paused", number(session.paused));
    field(out, "paddle",
          object({{"x", objects.paddleX},
                  {"y", objects.paddleY},
                  {"width", objects.paddleWidth},
                  {"hitX", objects.paddleHitX},
                  {"hitY", objects.paddleHitY}}));
    // Balls, capsules and bullets are listed in their lists' link order, from head to tail.
    field(out, "balls", array(ballList, ballJson));
    field(out, "capsules", array(capsuleList, capsuleJson));
    field(out, "bullets", array(bulletList, bulletJson));
    // Sparks and blasts are given only as counts, not listed.
    field(out, "sparks", number(sparkList.size()));
    field(out, "blasts", number(blastList.size()));
    field(out, "flags",
          object({{"gunsOn", effects.gunsOn},
                  {"catchOn", effects.catchOn},
                  {"throughOn", effects.throughOn},
                  {"dropBricksArmed", effects.dropBricksArmed}}));
    field(out, "grid", gridJson());
}
