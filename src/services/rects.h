// Rectangle overlap as the game judges it: catches, paddle bounces and the merging of update
// rectangles.
#pragma once

int rectsOverlap(int l1, int t1, int r1, int b1, int l2, int t2, int r2, int b2);
