/*
 * Hands out rectangles of a fixed-size buffer by first fit, keeping a free list and a used list in
 * static arrays. Alloc takes the top-left corner of the first free rectangle large enough, cuts
 * the rest into one or two free pieces, and tries to merge each with a neighbour. Reset must run
 * first, since the free list starts empty and nothing would fit. Used rectangles are not returned
 * singly: Reset drops them together, and pointers from Alloc then refer to entries that later
 * calls overwrite.
 */
#include "render/shader/simple_rectangle_manager.h"

#include "render/shader/platform_trace.h"

namespace {

// Arithmetic on 16-bit members yields int, which brace initialisation will not narrow without a
// cast.
std::int16_t S16(int v) {
    return static_cast<std::int16_t>(v);
}

void TraceLists() {
    for (long i = 0; i < SimpleRectangleManager::NumUsedRectangles; ++i) {
        const sRectangle& r = SimpleRectangleManager::UsedRectangleList[i];
        PlatformTrace("SimpleRectangleManager:: used(%d,%d),(%d,%d)\n", r.x, r.y, r.w, r.h);
    }
    for (long i = 0; i < SimpleRectangleManager::NumFreeRectangles; ++i) {
        const sRectangle& r = SimpleRectangleManager::FreeRectangleList[i];
        PlatformTrace("SimpleRectangleManager:: free(%d,%d),(%d,%d)\n", r.x, r.y, r.w, r.h);
    }
}

}  // namespace

void SimpleRectangleManager::Reset() {
    FreeRectangleList[0] = sRectangle{0, 0, kWidth, kHeight};
    NumFreeRectangles = 1;
    NumUsedRectangles = 0;
}

bool SimpleRectangleManager::AppendFree(const sRectangle& r) {
    if (NumFreeRectangles >= kMaxRectangles) {
        return false;
    }
    FreeRectangleList[NumFreeRectangles++] = r;
    return true;
}

const sRectangle* SimpleRectangleManager::Alloc(int w, int h) {
    long found = -1;
    // A negative size keeps the loop from running, so found stays -1 and the request is refused
    // below.
    for (long i = 0; i < NumFreeRectangles && w >= 0 && h >= 0; ++i) {
        if (w <= FreeRectangleList[i].w && h <= FreeRectangleList[i].h) {
            found = i;
            break;
        }
    }
    // Both lists are bounded: a frame that asks for more rectangles than they hold is refused too.
    if (found < 0 || NumUsedRectangles >= kMaxRectangles || NumFreeRectangles >= kMaxRectangles) {
        PlatformTrace("SimpleRectangleManager:: WARNING allocation of the rectangle FAILED\n");
        TraceLists();
        return nullptr;
    }
    sRectangle& f = FreeRectangleList[found];
    const sRectangle placed{f.x, f.y, S16(w), S16(h)};
    UsedRectangleList[NumUsedRectangles] = placed;
    const sRectangle* const used = &UsedRectangleList[NumUsedRectangles++];
    // Copied because f refers to the list entry that the branches overwrite, while the second
    // piece still needs the old bounds.
    const sRectangle old = f;
    const int index = static_cast<int>(found);
    // A full-height request leaves a single piece on the right. If the width matches too, that
    // piece has width 0 and stays in the list.
    if (h == old.h) {
        f = sRectangle{S16(old.x + w), old.y, S16(old.w - w), old.h};
        MergeFreeRectangleList(index);
    } else if (w == old.w) {
        f = sRectangle{old.x, S16(old.y + h), old.w, S16(old.h - h)};
        MergeFreeRectangleList(index);
    } else if (old.h * (old.w - w) > old.w * (old.h - h)) {
        f = sRectangle{S16(old.x + w), old.y, S16(old.w - w), old.h};
        MergeFreeRectangleList(index);
        // The earlier test for a spare free entry guarantees room here, as a split adds at most
        // one. The merge before it may have shortened the list, so the new piece is found through
        // the count.
        if (AppendFree(sRectangle{old.x, S16(old.y + h), S16(w), S16(old.h - h)})) {
            MergeFreeRectangleList(static_cast<int>(NumFreeRectangles - 1));
        }
    } else {
        f = sRectangle{old.x, S16(old.y + h), old.w, S16(old.h - h)};
        MergeFreeRectangleList(index);
        if (AppendFree(sRectangle{S16(old.x + w), old.y, S16(old.w - w), S16(h)})) {
            MergeFreeRectangleList(static_cast<int>(NumFreeRectangles - 1));
        }
    }
    return used;
}

// Makes at most one join a call. It may move the grown rectangle to another slot, so the index is
// no longer valid afterwards.
void SimpleRectangleManager::MergeFreeRectangleList(int index) {
    if (index < 0 || index >= NumFreeRectangles) {
        return;
    }
    sRectangle& r = FreeRectangleList[index];
    for (long j = 0; j < NumFreeRectangles; ++j) {
        if (j == index) {
            continue;
        }
        const sRectangle o = FreeRectangleList[j];
        bool merged = false;
        // Same top and height means the two can join sideways: {0, 0, 320, 224} and {320, 0, 320,
        // 224} become {0, 0, 640, 224}.
        if (o.y == r.y && o.h == r.h) {
            if (r.x == o.x + o.w) {
                r = sRectangle{o.x, r.y, S16(r.w + o.w), r.h};
                merged = true;
            } else if (r.x + r.w == o.x) {
                r.w = S16(r.w + o.w);
                merged = true;
            }
        } else if (o.x == r.x && o.w == r.w) {
            if (r.y == o.y + o.h) {
                r = sRectangle{r.x, o.y, r.w, S16(r.h + o.h)};
                merged = true;
            } else if (r.y + r.h == o.y) {
                r.h = S16(r.h + o.h);
                merged = true;
            }
        }
        if (merged) {
            // The last free rectangle fills J's slot (R itself, grown, when R was the last).
            FreeRectangleList[j] = FreeRectangleList[NumFreeRectangles - 1];
            --NumFreeRectangles;
            return;
        }
    }
}
