/*
 * Measures how a string wraps, choosing between three sources in a fixed order: an installed
 * function, the string's loaded font, and a fixed-pitch estimate. The results share one
 * convention: LineCount holds breaks rather than lines, and break positions are zero-based
 * character indices. FontLayout converts the font's results to that convention, while
 * FixedPitchLayout walks the text itself and reports its breaks through LineSink.
 */
#include "frontend/screens/fe_text_layout.h"

#include <algorithm>

#include "frontend/engine/feng/fe_object.h"
#include "frontend/engine/interfaces/fe_interface.h"
#include "frontend/engine/manager/fe_manager.h"
#include "render/framework/text/orvik_font.h"
#include "render/shader/engine_material_manager.h"

namespace {

// The string laid out in its own font as the front end will draw it, the start of each line after the first
// written into lineBreaks; false while there is no front-end interface or the string's font is not loaded.
bool FontLayout(const FEString& string, std::uint32_t* lineBreaks, const std::size_t capacity, FETextLayout& out) {
    FEInterface* const fe = gFEngManager.mpFEInterface;
    if (fe == nullptr || string.pData == nullptr) {
        return false;
    }
    const FEngFontHandle* handle = fe->Handles().Font(string.Handle);
    if (handle == nullptr || handle->font == nullptr) {
        return false;
    }
    KRELL::RFW::RenderInfo info;
    info.material_override = EngineMaterialManager::INVALID_MATERIAL_HANDLE;
    fe->CreateRenderInfo(&info, const_cast<FEString*>(&string), lineBreaks, capacity, nullptr);
    // The font counts where each next line starts from 1.
    const std::size_t written = lineBreaks == nullptr ? 0 : std::min<std::size_t>(capacity, info.LineCount + 1u);
    for (std::size_t i = 0; i < written; ++i) {
        // A one-based start of 13 becomes index 12. Zero is left alone, because subtracting from
        // it would wrap the unsigned value.
        lineBreaks[i] -= lineBreaks[i] > 0 ? 1 : 0;
    }
    out.top = info.cliprect.y1;
    out.lineHeight = info.stringHeight;
    out.LineCount = info.LineCount;
    // One more line than there are breaks: 2 breaks at a line height of 20 give a block 60 high.
    out.bottom = out.top + out.lineHeight * static_cast<float>(out.LineCount + 1);
    out.bWordBroken = info.bWordBroken;
    return true;
}

}  // namespace

FETextLayout CreateRenderInfo(const FEString& string, std::uint32_t* lineBreaks, std::size_t capacity) {
    if (gpFETextLayout != nullptr) {
        return gpFETextLayout(string, lineBreaks, capacity);
    }
    FETextLayout layout;
    return FontLayout(string, lineBreaks, capacity, layout) ? layout : FixedPitchLayout(string, lineBreaks, capacity);
}

namespace {

// Counts breaks past the capacity, and without a buffer at all, so LineCount stays right when the
// caller wants only the height.
class LineSink {
public:
    LineSink(std::uint32_t* breaks, std::size_t capacity) : mBreaks(breaks), mCapacity(capacity) {}
    void Break(std::uint32_t at) {
        if (mBreaks != nullptr && mCount < mCapacity) {
            mBreaks[mCount] = at;
        }
        ++mCount;
    }
    [[nodiscard]] std::uint32_t Count() const { return static_cast<std::uint32_t>(mCount); }

private:
    std::uint32_t* mBreaks;
    std::size_t mCapacity;
    std::size_t mCount = 0;
};

}  // namespace

FETextLayout FixedPitchLayout(const FEString& string, std::uint32_t* lineBreaks, std::size_t capacity) {
    const FEVector3 size = string.GetSize();
    const FEVector3 position = string.GetPosition();
    const char16_t* text = string.string.Get();
    const std::uint32_t length = FEWideString::GetStringLength(text);
    const std::uint32_t perLine = string.MaxWidth == 0
                                      ? 0xFFFFFFFFu
                                      : static_cast<std::uint32_t>(static_cast<float>(string.MaxWidth) / kFixedAdvance);

    FETextLayout layout;
    LineSink sink(lineBreaks, capacity);
    std::uint32_t lineStart = 0;
    std::uint32_t lastSpace = 0xFFFFFFFFu;  // none on this line
    for (std::uint32_t i = 0; i < length; ++i) {
        const char16_t c = text[i];
        if (c == u'\n' || (c == u'\\' && i + 1 < length && text[i + 1] == u'n')) {
            const std::uint32_t next = (c == u'\n') ? i + 1 : i + 2;
            sink.Break(next);
            lineStart = next;
            lastSpace = 0xFFFFFFFFu;
            // The loop's increment then lands on the first character of the new line, which also
            // steps over the second character of a two-character break.
            i = next - 1;
            continue;
        }
        if (c == u' ') {
            lastSpace = i;
        }
        // A space may overhang the limit without causing a wrap; the next character that is not a
        // space causes it.
        if (perLine != 0xFFFFFFFFu && i - lineStart + 1 > perLine && c != u' ') {
            if (lastSpace != 0xFFFFFFFFu && lastSpace >= lineStart) {
                // With 5 characters per line, "abc defg" overflows at the e, index 5. The last
                // space is at 3, so the new line starts at 4 and no word is split.
                lineStart = lastSpace + 1;
            } else {
                layout.bWordBroken = true;
                // Without a space to fall back on, the word is cut at the character that
                // overflowed, which becomes the first of the next line.
                lineStart = i;
            }
            sink.Break(lineStart);
            lastSpace = 0xFFFFFFFFu;
        }
    }
    layout.LineCount = sink.Count();
    layout.lineHeight = kFixedLineHeight * size.y;
    layout.top = position.y;
    layout.bottom = position.y + layout.lineHeight * static_cast<float>(layout.LineCount + 1);
    return layout;
}
