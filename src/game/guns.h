// The paddle's guns: while they are on, each click fires a pair of bullets from the paddle's
// ends; bullets climb and strike the first brick they enter (every brick on their way in
// through mode).
#pragma once

#include "data/data_layout.h"

#include <cstdint>

void fireGuns();
void updateBullets();
void removeBullet();
