/*
 * Turns a tab-separated text into an array of entries and finds the entry for a frame. Init first
 * reads the header line into a map from field to column, then walks the remaining lines cell by
 * cell and lets Apply write each cell into the fields mapped to its column. A cell without a
 * readable value changes nothing, so the value of the line above carries on. Find is a binary
 * search and needs the lines in ascending frame order, which Init takes as given.
 */
#include "framework/movie/subtitles.h"

#include <cctype>
#include <cstring>
#include <new>

#include "framework/movie/movie_system.h"

namespace MOVRA {

namespace {

// The order must match kCommandNames, because NameAt returns the list index as the field. kFields
// doubles as the count and as the "no name" result.
enum Field : int { kFrame, kStringId, kX, kY, kWidth, kHeight, kJustifyX, kJustifyY, kShape, kA, kR, kG, kB, kFields };
constexpr const char* kCommandNames[kFields] = {"FRAME",     "STRINGID", "X", "Y", "WIDTH", "HEIGHT", "JUSTIFY_X",
                                                "JUSTIFY_Y", "SHAPE",    "A", "R", "G",     "B"};
// Indexed by the JUSTIFY_ENUM value, so LEFT must stay at 3. The names must be upper case, because
// JustifyAt raises the cell's letters before comparing.
constexpr const char* kJustifyNames[5] = {"RIGHT", "TOP", "CENTER", "LEFT", "BOTTOM"};
// Columns count from 0, so a field left at this value matches no cell and keeps its default in
// every entry.
constexpr int kNoColumn = -1;

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

// The command name at `at`, tried in list order, or kFields.
int NameAt(const char* at, const char* end) {
    for (int field = 0; field < kFields; ++field) {
        const std::size_t n = std::strlen(kCommandNames[field]);
        // The length test comes first so that memcmp never reads past the end. Only the start is
        // compared, with case, so WIDTHS counts as WIDTH and width does not.
        if (static_cast<std::size_t>(end - at) >= n && std::memcmp(at, kCommandNames[field], n) == 0) {
            return field;
        }
    }
    return kFields;
}

// The decimal number at a cell's start (white space and a sign first); false when there is none.
bool NumberAt(const char* at, const char* end, std::int64_t& value) {
    // Tab and line feed are not skipped: an empty cell must not pick up the number of the next
    // cell or line.
    while (at < end && (*at == ' ' || *at == '\r' || *at == '\f' || *at == '\v')) {
        ++at;
    }
    bool negative = false;
    if (at < end && (*at == '-' || *at == '+')) {
        negative = *at == '-';
        ++at;
    }
    if (at == end || !std::isdigit(static_cast<unsigned char>(*at))) {
        return false;
    }
    std::int64_t n = 0;
    for (; at < end && std::isdigit(static_cast<unsigned char>(*at)); ++at) {
        // Growth stops at 2^32, so n stays below 42949672960 and the multiplication cannot
        // overflow.
        n = n < 0x100000000LL ? n * 10 + (*at - '0') : n;  // a longer number saturates
    }
    value = negative ? -n : n;
    return true;
}

// Compares the whole cell, ignoring case; a space counts as part of it, so "LEFT " is no match.
// The value is written only on a match.
bool JustifyAt(const char* at, const char* end, JUSTIFY_ENUM& value) {
    const char* cellEnd = at;
    while (cellEnd < end && *cellEnd != '\t' && *cellEnd != '\r' && *cellEnd != '\n') {
        ++cellEnd;
    }
    const auto length = static_cast<std::size_t>(cellEnd - at);
    for (int i = 0; i < 5; ++i) {
        const std::size_t n = std::strlen(kJustifyNames[i]);
        bool same = n == length;
        for (std::size_t k = 0; same && k < n; ++k) {
            same = std::toupper(static_cast<unsigned char>(at[k])) == kJustifyNames[i][k];
        }
        if (same) {
            value = static_cast<JUSTIFY_ENUM>(i);
            return true;
        }
    }
    return false;
}

void Apply(AV_SUBTITLE& entry, int field, const char* at, const char* end) {
    if (field == kJustifyX || field == kJustifyY) {
        JUSTIFY_ENUM value;
        if (JustifyAt(at, end, value)) {
            (field == kJustifyX ? entry.mJustifyX : entry.mJustifyY) = value;
        }
        return;
    }
    std::int64_t n = 0;
    if (!NumberAt(at, end, n)) {
        return;
    }
    // Keeps the low 32 bits: -5 becomes 4294967291 and turns back into -5 for the two positions.
    // The colour setters then keep 8 bits, so 300 is stored as 44.
    const auto u = static_cast<std::uint32_t>(n);
    switch (field) {
        case kFrame:
            entry.SetFrameNumber(u);
            break;
        case kStringId:
            entry.SetStrID(u);
            break;
        case kX:
            entry.SetPosX(static_cast<std::int32_t>(u));
            break;
        case kY:
            entry.SetPosY(static_cast<std::int32_t>(u));
            break;
        case kWidth:
            entry.SetWidth(u);
            break;
        case kHeight:
            entry.SetHeight(u);
            break;
        case kShape:
            entry.SetShapeIndex(u);
            break;
        case kA:
            entry.SetA(u);
            break;
        case kR:
            entry.SetR(u);
            break;
        case kG:
            entry.SetG(u);
            break;
        case kB:
            entry.SetB(u);
            break;
        default:
            break;
    }
}

}  // namespace

// Releasing the raw block is enough, since AV_SUBTITLE has nothing to destroy.
AV_SUBTITLE_ARRAY::~AV_SUBTITLE_ARRAY() {
    MovraFree(mSubTitle);
}

void AV_SUBTITLE_ARRAY::Init(const char* text, std::size_t length) {
    MovraFree(mSubTitle);
    mSubTitle = nullptr;
    mNumberOfSubtitle = 0;
    if (text == nullptr) {
        return;
    }
    const char* const end = text + length;

    // The header: each cell's column takes the first command name found from the cell's start on.
    int columnOf[kFields];
    std::fill(std::begin(columnOf), std::end(columnOf), kNoColumn);
    bool anyName = false;
    const char* at = text;
    for (int column = 0; at < end && *at != '\n'; ++column) {
        const char* scan = at;
        while (scan < end && IsSpace(*scan) && *scan != '\t' && *scan != '\n') {
            ++scan;
        }
        // The search does not stop at the tab. For "FOO", tab, "X", column 0 finds X first, then
        // column 1 finds it again and takes it over.
        for (; scan < end; ++scan) {
            const int field = NameAt(scan, end);
            if (field != kFields) {
                columnOf[field] = column;  // a name given twice takes the later column
                anyName = true;
                break;
            }
        }
        while (at < end && *at != '\t' && *at != '\n') {
            ++at;
        }
        if (at < end && *at == '\t') {
            ++at;
        }
    }
    std::size_t lineFeeds = 0;
    for (const char* c = text; c < end; ++c) {
        lineFeeds += *c == '\n' ? 1 : 0;
    }
    // The header's line feed makes no entry, so at least two are needed. A last line without a
    // line feed is not counted: three lines with two line feeds give one entry.
    if (!anyName || lineFeeds < 2) {
        return;
    }
    const std::size_t count = lineFeeds - 1;
    void* block = MovraAlloc("MOVRA::AV_SUBTITLE_ARRAY::AV_SUBTITLE", count * sizeof(AV_SUBTITLE),
                             static_cast<int>(alignof(AV_SUBTITLE)));
    if (block == nullptr) {
        return;
    }
    mSubTitle = static_cast<AV_SUBTITLE*>(block);

    // memchr cannot return null here, because at least two line feeds were counted above.
    at = static_cast<const char*>(std::memchr(text, '\n', length)) + 1;
    // Holds the defaults at first, so the first line falls back on those.
    AV_SUBTITLE previous;
    for (std::size_t i = 0; i < count; ++i) {
        AV_SUBTITLE* entry = new (&mSubTitle[i]) AV_SUBTITLE(previous);
        for (int column = 0; at < end && *at != '\n'; ++column) {
            for (int field = 0; field < kFields; ++field) {
                if (columnOf[field] == column) {
                    Apply(*entry, field, at, end);
                }
            }
            // Apply leaves the position alone, so the cell is passed over here even when no field
            // is mapped to it.
            while (at < end && *at != '\t' && *at != '\n') {
                ++at;
            }
            if (at < end && *at == '\t') {
                ++at;
            }
        }
        if (at < end) {
            ++at;  // the line feed
        }
        previous = *entry;
    }
    mNumberOfSubtitle = static_cast<std::uint32_t>(count);
}

// With entries at frames 10, 20 and 30, frame 25 stops at low = 2 and gives the entry of 20. Frame
// 20 still gives the entry of 10, because an entry takes over one frame after its number. The
// pointer is good until the next Init or the table's destruction.
const AV_SUBTITLE* AV_SUBTITLE_ARRAY::Find(std::uint32_t frame) const {
    if (mSubTitle == nullptr || mNumberOfSubtitle == 0) {
        return nullptr;
    }
    std::uint32_t low = 0;
    std::uint32_t high = mNumberOfSubtitle;  // the first entry at or after the frame lies in [low, high]
    while (low < high) {
        const std::uint32_t middle = low + (high - low) / 2;
        if (mSubTitle[middle].mFrameNumber >= frame) {
            high = middle;
        } else {
            low = middle + 1;
        }
    }
    const std::uint32_t inForce = low == 0 ? 0 : (low > mNumberOfSubtitle ? mNumberOfSubtitle : low) - 1;
    return &mSubTitle[inForce];
}

}  // namespace MOVRA
