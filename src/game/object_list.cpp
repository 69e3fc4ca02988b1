/*
 * Defines the nine shared lists the game's frame and level code work through; each starts empty.
 */
#include "game/object_list.h"

ObjectList<Ball> ballList;
ObjectList<Ball> splitList;
ObjectList<Bullet> bulletList;
ObjectList<Blast> blastList;
ObjectList<CellEntry> explosionQueue;
ObjectList<CellEntry> spreadList;
ObjectList<BrickAnim> brickAnimList;
ObjectList<Capsule> capsuleList;
ObjectList<Spark> sparkList;
