// Whether a rectangle is marked for wiping in the dirty lists the presentation keeps, one per
// buffer of the flip chain: in the list of the buffer being drawn, in both (what a change of the
// picture under the sprites needs), or in either (when a flip may have swapped them).
#pragma once

#include "video/present.h"

namespace test_support {

inline bool dirtyListHas(const DirtyRectList& list, int left, int top, int right, int bottom) {
    for (int i = 0; i < list.count; ++i) {
        const RECT& r = list.rects[i];
        if (r.left == left && r.top == top && r.right == right && r.bottom == bottom) {
            return true;
        }
    }
    return false;
}

inline bool inCurrentDirtyList(int left, int top, int right, int bottom) {
    return dirtyListHas(dirtyLists[currentDirtyList], left, top, right, bottom);
}

inline bool inBothDirtyLists(int left, int top, int right, int bottom) {
    return dirtyListHas(dirtyLists[0], left, top, right, bottom) &&
           dirtyListHas(dirtyLists[1], left, top, right, bottom);
}

inline bool inEitherDirtyList(int left, int top, int right, int bottom) {
    return dirtyListHas(dirtyLists[0], left, top, right, bottom) ||
           dirtyListHas(dirtyLists[1], left, top, right, bottom);
}

} // namespace test_support
