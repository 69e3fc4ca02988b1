/*
 * Smooth scaling is done in three steps, called in this order: smoothAxis builds, once per axis,
 * each window line's picture line and blend weight; smoothReach turns the picture lines that
 * changed into the window lines that must be filtered again; smoothScale filters those rows and
 * columns. Rows are filtered across first and then blended down. The two filtered picture lines
 * are kept in a file-level cache between window rows, so consecutive rows reading the same picture
 * line filter it only once.
 */
#include "platform/sdl/sdl_smooth.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

// Two pixels blended, `weight` / 256 of `b`: two channels at a time, each channel's product
// kept within its own 16 bits.
std::uint32_t blend(std::uint32_t a, std::uint32_t b, int weight) {
    // keep + take is always 256, so the sum of the two products divided by 256 is a weighted mean;
    // weight 64, for example, gives three quarters of a and one quarter of b.
    const auto keep = static_cast<std::uint32_t>(256 - weight);
    const auto take = static_cast<std::uint32_t>(weight);
    // Channels at bits 0–7 and 16–23: each product is at most 255 * 256, so it stays within its
    // own 16 bits, and shifting right by 8 puts the blended byte back in place.
    const std::uint32_t evens =
        (((a & 0x00FF00FFu) * keep + (b & 0x00FF00FFu) * take) >> 8) & 0x00FF00FFu;
    // Channels at bits 8–15 and 24–31 are shifted down to blend; the high byte of each 16-bit
    // product is already in the right place, so masking stands in for shifting back.
    const std::uint32_t odds =
        (((a >> 8) & 0x00FF00FFu) * keep + ((b >> 8) & 0x00FF00FFu) * take) & 0xFF00FF00u;
    return evens | odds;
}

const std::uint32_t* pictureLine(const std::uint8_t* picture, int pitch, int y) {
    return reinterpret_cast<const std::uint32_t*>(picture + static_cast<std::size_t>(y) * pitch);
}

// One picture line filtered across the window columns `across`, into `out`.
void filterAcross(const std::uint32_t* line, const SmoothAxis& columns, SmoothSpan across,
                  std::uint32_t* out) {
    // Clamping from + 1 to the last column makes the right border pixel hold beyond the picture's
    // edge.
    const int last = columns.count - 1;
    for (int x = across.first; x < across.end; ++x) {
        const int from = columns.from[static_cast<std::size_t>(x)];
        const int weight = columns.weight[static_cast<std::size_t>(x)];
        *out++ =
            weight == 0 ? line[from] : blend(line[from], line[std::min(from + 1, last)], weight);
    }
}

// The two picture lines a window row blends, filtered across, kept from one window row to the
// next: a picture line is filtered across once for all the window rows that read it.
struct FilteredLines {
    std::vector<std::uint32_t> upper;
    std::vector<std::uint32_t> lower;
    int upperLine = -1;
    int lowerLine = -1;
};

FilteredLines lines;

const std::uint32_t* filteredLine(int y, const std::uint8_t* picture, int pitch,
                                  const SmoothAxis& columns, SmoothSpan across, bool upper) {
    std::vector<std::uint32_t>& mine = upper ? lines.upper : lines.lower;
    std::vector<std::uint32_t>& other = upper ? lines.lower : lines.upper;
    int& mineLine = upper ? lines.upperLine : lines.lowerLine;
    int& otherLine = upper ? lines.lowerLine : lines.upperLine;
    if (mineLine == y) {
        return mine.data();
    }
    // When the wanted line sits in the other slot, the slots are swapped rather than filtered
    // again: moving down, the previous row's lower line becomes this row's upper line.
    if (otherLine == y) {
        std::swap(mine, other);
        std::swap(mineLine, otherLine);
        return mine.data();
    }
    // The result is written at index 0 for window column across.first, so each cached line covers
    // only the current span.
    filterAcross(pictureLine(picture, pitch, y), columns, across, mine.data());
    mineLine = y;
    return mine.data();
}

} // namespace

SmoothAxis smoothAxis(int count, int size) {
    SmoothAxis axis;
    axis.count = count;
    axis.size = size;
    if (count <= 0 || size <= 0) {
        return axis;
    }
    axis.from.resize(static_cast<std::size_t>(size));
    axis.weight.resize(static_cast<std::size_t>(size));
    axis.firstFrom.resize(static_cast<std::size_t>(count) + 1);
    for (int j = 0; j < size; ++j) {
        // The sample point in 1/256 of a picture line: (j + 1/2) * count / size - 1/2.
        const long long at = (2LL * j + 1) * count * 256 / (2LL * size) - 128;
        int from = at < 0 ? 0 : static_cast<int>(at >> 8);
        int weight = at < 0 ? 0 : static_cast<int>(at & 255);
        // The last picture line has no line after it to blend, so its weight is dropped; this
        // holds the bottom or right border.
        if (from >= count - 1) {
            from = count - 1;
            weight = 0;
        }
        axis.from[static_cast<std::size_t>(j)] = from;
        axis.weight[static_cast<std::size_t>(j)] = weight;
    }
    // `from` never decreases with j, so one pass fills firstFrom. No from reaches count, so
    // firstFrom[count] is size.
    int j = 0;
    for (int i = 0; i <= count; ++i) {
        while (j < size && axis.from[static_cast<std::size_t>(j)] < i) {
            ++j;
        }
        axis.firstFrom[static_cast<std::size_t>(i)] = j;
    }
    return axis;
}

SmoothSpan smoothReach(const SmoothAxis& axis, int first, int end) {
    if (axis.firstFrom.empty() || first >= end) {
        return SmoothSpan{};
    }
    // A window line reads its `from` line and the one after it.
    first = std::clamp(first - 1, 0, axis.count);
    end = std::clamp(end, 0, axis.count);
    return SmoothSpan{axis.firstFrom[static_cast<std::size_t>(first)],
                      axis.firstFrom[static_cast<std::size_t>(end)]};
}

void smoothScale(const std::uint8_t* picture, int picturePitch, std::uint8_t* rectangle,
                 int rectanglePitch, const SmoothAxis& columns, const SmoothAxis& rows,
                 SmoothSpan across, SmoothSpan down) {
    if (across.first >= across.end || down.first >= down.end) {
        return;
    }
    const auto width = static_cast<std::size_t>(across.end - across.first);
    lines.upper.resize(width);
    lines.lower.resize(width);
    // Forgetting the cached lines makes sure no line filtered for an earlier call's picture or
    // span is reused.
    lines.upperLine = -1;
    lines.lowerLine = -1;
    const int last = rows.count - 1;
    for (int y = down.first; y < down.end; ++y) {
        const int from = rows.from[static_cast<std::size_t>(y)];
        const int weight = rows.weight[static_cast<std::size_t>(y)];
        // out starts at across.first, so out[x] matches index x of the filtered lines.
        auto* out = reinterpret_cast<std::uint32_t*>(rectangle +
                                                     static_cast<std::size_t>(y) * rectanglePitch) +
                    across.first;
        const std::uint32_t* upper =
            filteredLine(from, picture, picturePitch, columns, across, true);
        // With no weight the lower line is not read, so it is neither filtered nor looked up.
        if (weight == 0) {
            std::memcpy(out, upper, width * sizeof(std::uint32_t));
            continue;
        }
        const std::uint32_t* lower =
            filteredLine(std::min(from + 1, last), picture, picturePitch, columns, across, false);
        for (std::size_t x = 0; x < width; ++x) {
            out[x] = blend(upper[x], lower[x], weight);
        }
    }
}
