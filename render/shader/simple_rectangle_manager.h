// Places top-level regions in the 640 x 528 embedded frame buffer, one frame at a time, by guillotine
// splits of free rectangles.
#pragma once
#include <cstdint>

struct sRectangle {
    std::int16_t x, y, w, h;
    bool operator==(const sRectangle&) const = default;
};

class SimpleRectangleManager {
public:
    static constexpr int kMaxRectangles = 16;
    static constexpr std::int16_t kWidth = 640;
    static constexpr std::int16_t kHeight = 528;

    // The whole buffer free, nothing used: done at every frame start.
    static void Reset();
    // The used rectangle (its x and y are the placement), or null (traced with both lists).
    static const sRectangle* Alloc(int width, int height);
    // Joins free rectangle index with the first neighbour sharing a whole edge.
    static void MergeFreeRectangleList(int index);

    static inline sRectangle FreeRectangleList[kMaxRectangles] = {};
    static inline long NumFreeRectangles = 0;
    static inline sRectangle UsedRectangleList[kMaxRectangles] = {};
    static inline long NumUsedRectangles = 0;

private:
    static bool AppendFree(const sRectangle& r);
};
