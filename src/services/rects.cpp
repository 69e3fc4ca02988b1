/*
 * Compares the distance between centres with half the summed widths and heights, so touching edges
 * count: (0,0,10,10) and (10,0,20,10) give dx 10 against 10.
 */
#include "services/rects.h"

#include <cstdlib>

int rectsOverlap(int l1, int t1, int r1, int b1, int l2, int t2, int r2, int b2) {
    const int w1 = r1 - l1;
    const int h1 = b1 - t1;
    const int w2 = r2 - l2;
    const int h2 = b2 - t2;
    const int dx = std::abs((l1 + w1 / 2) - (l2 + w2 / 2));
    const int dy = std::abs((t1 + h1 / 2) - (t2 + h2 / 2));
    if ((w1 + w2) / 2 >= dx && (h1 + h2) / 2 >= dy) {
        return 1;
    }
    if (dx < w1 / 2 && dy < h1 / 2) {
        return 1;
    }
    return 0;
}
