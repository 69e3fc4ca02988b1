#include "game/guns.h"

std::int32_t bulletCount = 0;

void fireGuns() {}
void updateBullets() {}
void removeBullet() {}
