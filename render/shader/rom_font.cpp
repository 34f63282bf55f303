/*
 * Draws text, boxes and bitmaps with the processor straight into the external frame buffer, two
 * bytes a pixel: luminance, then chroma. Store picks the memory source, loads the system font
 * through Init, readies the frame buffer, saves a band of rows and paints the box. Printf and
 * putString can then draw until Restore writes the band back and releases the font. The drawing
 * calls reach pixels through Pixel, which clips to the buffer.
 */
#include "render/shader/rom_font.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/os/os_font.h"
#include "platform/os/os_heap.h"
#include "platform/os/os_report.h"
#include "platform/vi/vi.h"
#include "render/shader/scene.h"
#include "render/shader/screen.h"

// The host's memory is coherent: the cache write-backs of the console have nothing to do here.
namespace GCROMFONT {
namespace {

constexpr std::uint32_t kAnsiFont = 65856, kAnsiTemp = 12320;
constexpr std::uint32_t kSjisFont = 593668, kSjisTemp = 315424;
// A 64 x 64 glyph sheet at four bits a texel.
constexpr std::uint32_t kGlyphBytes = 2048;
constexpr std::uint32_t kGlyphSide = 64;

std::uint32_t gFontBlock = 0;  // bytes of the font block taken

// Moves up by at most 31 bytes, so the block needs that much to spare and the original pointer
// must be kept for freeing.
[[nodiscard]] std::uint8_t* Align32(void* p) {
    return reinterpret_cast<std::uint8_t*>((reinterpret_cast<std::uintptr_t>(p) + 31) & ~std::uintptr_t{31});
}

// n bytes from the operating system heap, or from the top of the scene's current primitive buffer.
[[nodiscard]] void* Take(std::uint32_t n) {
    if (!bSceneInit) {
        return OSAllocFromHeap(OSGetCurrentHeap(), n);
    }
    // Blocks stack downward from the buffer's end: with a size of 1000, taking 300 gives base +
    // 700 and a further 200 gives base + 500. The min keeps the unsigned subtraction from
    // wrapping.
    const std::uint32_t buffers = Scene::PrimNumDmaBuffers;
    std::uint8_t* const base = buffers != 0 ? Scene::PrimDmaData[Scene::scenes_submitted % buffers] : nullptr;
    if (base == nullptr || n > Scene::PrimBufferSize - std::min(m_FontAlloc_Offset, Scene::PrimBufferSize)) {
        return nullptr;  // never below the buffer's start
    }
    m_FontAlloc_Offset += n;
    return base + Scene::PrimBufferSize - m_FontAlloc_Offset;
}

// In the scene case the offset moves back without a look at the pointer, so blocks must be given
// back in reverse order of Take. bSceneInit must also be the same as when the block was taken.
void Give(void* block, std::uint32_t n) {
    if (block == nullptr) {
        return;
    }
    if (!bSceneInit) {
        OSFreeToHeap(OSGetCurrentHeap(), block);
    } else {
        m_FontAlloc_Offset -= std::min(n, m_FontAlloc_Offset);
    }
}

// 614,400 bytes at width 640 make 480 rows. A zero width gives no rows, so Pixel then rejects
// everything.
[[nodiscard]] std::uint32_t Rows() {
    return XfbWidth != 0 ? m_fbSize / (XfbWidth * 2) : 0;
}

// Pixel (x, y), or null outside the frame buffer.
[[nodiscard]] std::uint8_t* Pixel(std::int64_t x, std::int64_t y) {
    if (m_xfb == nullptr || x < 0 || y < 0 || x >= XfbWidth || y >= Rows()) {
        return nullptr;
    }
    return m_xfb + (static_cast<std::size_t>(y) * XfbWidth + static_cast<std::size_t>(x)) * 2;
}

[[nodiscard]] bool BandFits() {
    return m_xfb != nullptr && kBandFirstRow + kBandRows <= Rows();
}

// Clamping comes before the conversion because an out-of-range float has no defined integer value;
// fractions are cut off.
[[nodiscard]] std::uint8_t Byte(float v) {
    return static_cast<std::uint8_t>(static_cast<int>(std::clamp(v, 0.0f, 255.0f)));
}

}  // namespace

void Init(std::uint32_t xfbWidth, std::uint32_t fbSize) {
    XfbWidth = xfbWidth;
    m_fbSize = fbSize;
    const bool sjis = OSGetFontEncode() == OS_FONT_ENCODE_SJIS;
    gFontBlock = sjis ? kSjisFont : kAnsiFont;
    const std::uint32_t tempBytes = sjis ? kSjisTemp : kAnsiTemp;
    // The font is taken before the work area so that the latter lies on top of the stack and can
    // be given back first, while the font stays.
    g_fontData_ua = Take(gFontBlock);
    void* const temp = Take(tempBytes);
    g_fontData = g_fontData_ua != nullptr ? reinterpret_cast<OSFontHeader*>(Align32(g_fontData_ua)) : nullptr;
    if (g_fontData == nullptr || temp == nullptr || OSLoadFont(g_fontData, Align32(temp)) == 0) {
        OSPanic(__FILE__, __LINE__, "Font Data not available!\n");
    }
    Give(temp, tempBytes);
}

void* SetFrameBuffer() {
    if (Screen::FrameBuffer1 != nullptr) {
        m_xfb = static_cast<std::uint8_t*>(Screen::FrameBuffer1);
    } else {
        if (m_xfb_ua == nullptr) {
            // The extra 32 bytes leave room for Align32. The block is kept in m_xfb_ua, so later
            // calls use it again.
            m_xfb_ua = OSAllocFromHeap(OSGetCurrentHeap(), m_fbSize + 32);
        }
        m_xfb = m_xfb_ua != nullptr ? Align32(m_xfb_ua) : nullptr;
    }
    if (m_xfb == nullptr) {
        return nullptr;
    }
    for (std::uint32_t i = 0; i + 1 < m_fbSize; i += 2) {
        m_xfb[i] = 0x00;  // black: luminance 0, chroma 128
        m_xfb[i + 1] = 0x80;
    }
    // The new address and the unblanking take effect at the retrace after VIFlush.
    VISetNextFrameBuffer(m_xfb);
    VISetBlack(false);
    VIFlush();
    return m_xfb;
}

// Acts just on a buffer allocated here, not on the screen's own. Restore returns early once m_xfb
// is null, so it has to run before this.
void RestoreFrameBuffer() {
    if (m_xfb_ua != nullptr) {
        OSFreeToHeap(OSGetCurrentHeap(), m_xfb_ua);
        m_xfb_ua = nullptr;
        m_xfb = nullptr;
    }
}

void Store() {
    // Set before Init, since Take and Give choose between heap and primitive buffer by it.
    bSceneInit = Scene::init;
    std::uint32_t width = 640;
    std::uint32_t size = 0;
    if (bSceneInit) {
        width = Screen::current_ScreenWidth;
        Scene::WaitRender(true);
        size = static_cast<std::uint32_t>(Screen::current_fbSize);
    } else {
        // Two bytes a pixel: 734,720 bytes for PAL's 574 rows, 614,400 for 480.
        size = 640 * 2 * (VIGetTvFormat() == VI_PAL ? 574 : 480);
    }
    Init(width, size);
    static_cast<void>(SetFrameBuffer());
    m_bStored = true;
    const std::uint32_t bandBytes = XfbWidth * 2 * kBandRows;
    if (m_ScreenStore == nullptr) {
        m_ScreenStore = static_cast<std::uint8_t*>(OSAllocFromHeap(OSGetCurrentHeap(), bandBytes));
    }
    // Checked before the copy, which would otherwise run past the frame buffer; the box is painted
    // after it and so is not in the saved band.
    if (m_ScreenStore == nullptr || !BandFits()) {
        OSPanic(__FILE__, __LINE__, "No memory for store region\n");
    }
    std::memcpy(m_ScreenStore, m_xfb + static_cast<std::size_t>(XfbWidth) * 2 * kBandFirstRow, bandBytes);
    PaintBackground(static_cast<int>(kBoxInset), static_cast<int>(kBoxFirstRow), static_cast<int>(kBoxRows));
}

// Clearing m_bStored makes a second call do nothing, and the null g_fontData turns later putString
// calls into no-ops.
void Restore() {
    if (!m_bStored || m_xfb == nullptr) {
        return;
    }
    m_bStored = false;
    if (m_ScreenStore != nullptr && BandFits()) {
        std::memcpy(m_xfb + static_cast<std::size_t>(XfbWidth) * 2 * kBandFirstRow, m_ScreenStore,
                    static_cast<std::size_t>(XfbWidth) * 2 * kBandRows);
    }
    if (m_ScreenStore != nullptr) {
        OSFreeToHeap(OSGetCurrentHeap(), m_ScreenStore);
        m_ScreenStore = nullptr;
    }
    Give(g_fontData_ua, gFontBlock);
    g_fontData_ua = nullptr;
    g_fontData = nullptr;
    VIWaitForRetrace();
}

// Text beyond 255 characters is cut off. x and y are the centre of the text, as in putString.
void Printf(int x, int y, const char* format, ...) {
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    putString(x, y, text);
}

void putString(int x, int y, const char* str) {
    if (str == nullptr || g_fontData == nullptr) {
        return;
    }
    // Measures the text first so it can be centred. Widths are truncated per character just as
    // destW is below, so the pen's steps add up to this width. OSGetFontWidth returns the next
    // character, which lets two-byte characters pass.
    int width = 0;
    for (const char* p = str; *p != 0;) {
        std::int32_t w = 0;
        p = OSGetFontWidth(p, &w);
        width += static_cast<int>(static_cast<float>(w) * g_FontScaleX);
    }
    const int cellHeight = g_fontData->cellHeight;
    const int height = static_cast<int>(static_cast<float>(cellHeight) * g_FontScaleY);
    int pen = x - width / 2;
    const int top = y - height / 2;
    std::uint8_t glyph[kGlyphBytes];
    std::uint8_t linear[kGlyphSide][kGlyphSide / 2];
    for (const char* p = str; *p != 0;) {
        std::memset(glyph, 0, sizeof glyph);
        std::int32_t cw = 0;
        static_cast<void>(OSGetFontWidth(p, &cw));
        std::int32_t texelWidth = 0;
        p = OSGetFontTexel(p, glyph, 0, 16, &texelWidth);
        // Glyphs arrive in tiles of 8 x 8 texels, 32 bytes each, eight tiles to a row. Tile 9,
        // byte 5 goes to row 9, byte 5, which holds texels 10 and 11.
        for (std::uint32_t t = 0; t < kGlyphBytes / 32; ++t) {
            for (std::uint32_t b = 0; b < 32; ++b) {
                linear[(t / 8) * 8 + b / 4][(t % 8) * 4 + b % 4] = glyph[t * 32 + b];
            }
        }
        // Clamping lets the blend below ask for the neighbour past the last column or row. The
        // high four bits are the left texel.
        const auto texel = [&linear](int sx, int sy) -> float {
            sx = std::clamp(sx, 0, static_cast<int>(kGlyphSide) - 1);
            sy = std::clamp(sy, 0, static_cast<int>(kGlyphSide) - 1);
            const std::uint8_t pair = linear[sy][sx / 2];
            return static_cast<float>(sx % 2 == 0 ? pair >> 4 : pair & 0x0F);
        };
        const int destW = static_cast<int>(static_cast<float>(cw) * g_FontScaleX);
        if (destW > 0 && height > 0) {
            const float stepX = static_cast<float>(cw) / static_cast<float>(destW);
            const float stepY = static_cast<float>(cellHeight) / static_cast<float>(height);
            for (int dy = 0; dy < height; ++dy) {
                for (int dx = 0; dx < destW; ++dx) {
                    const float sx = static_cast<float>(dx) * stepX, sy = static_cast<float>(dy) * stepY;
                    const int ix = static_cast<int>(sx), iy = static_cast<int>(sy);
                    const float fx = sx - static_cast<float>(ix), fy = sy - static_cast<float>(iy);
                    // Blends the four nearest texels. With cw = 20 and a scale of 0.5, destW is 10
                    // and the source advances 2 texels a pixel.
                    const float value = ((1 - fx) * texel(ix, iy) + fx * texel(ix + 1, iy)) * (1 - fy) +
                                        ((1 - fx) * texel(ix, iy + 1) + fx * texel(ix + 1, iy + 1)) * fy;
                    if (std::uint8_t* px = Pixel(pen + dx, top + dy)) {
                        // Four-bit values spread over a byte, 15 * 17 being 255. Empty texels are
                        // written as black, so the cell covers what was beneath it.
                        px[0] = static_cast<std::uint8_t>(static_cast<int>(value * 17));
                        px[1] = 0x80;
                    }
                }
            }
        }
        pen += destW;
    }
}

void PaintBackground(int x, int y, int h) {
    // x is the inset on both sides: with a width of 640 and x = 40, columns 40 to 599 are painted.
    // The border is one pixel wide at the sides and two rows high at top and bottom.
    const int right = static_cast<int>(XfbWidth) - x - 1;
    for (int row = y; row < y + h; ++row) {
        for (int col = x; col <= right; ++col) {
            std::uint8_t* px = Pixel(col, row);
            if (px == nullptr) {
                continue;
            }
            const bool edge = col == x || col == right || row < y + 2 || row >= y + h - 2;
            px[0] = edge ? 0xFF : 0x00;
            px[1] = 0x80;
        }
    }
}

void DrawBMPToXFB(const std::uint8_t* bmp, int x, int y, int width, int height, int stride, float alpha) {
    for (int r = 0; r < height; ++r) {
        // Rows are stored bottom up, so the last one is drawn first; stride is the full byte
        // length of a row, padding included. A null bmp paints black.
        const std::uint8_t* row = bmp != nullptr ? bmp + static_cast<std::ptrdiff_t>(height - 1 - r) * stride : nullptr;
        for (int c = 0; c < width; ++c) {
            std::uint8_t* px = Pixel(x + c, y + r);
            if (px == nullptr) {
                continue;
            }
            // alpha scales the colour towards black; the pixel already there is not blended in.
            const auto mix = [alpha](std::uint8_t v) {
                return static_cast<float>(static_cast<int>(static_cast<float>(v) * alpha));
            };
            const float b = row != nullptr ? mix(row[c * 3]) : 0.0f;
            const float g = row != nullptr ? mix(row[c * 3 + 1]) : 0.0f;
            const float red = row != nullptr ? mix(row[c * 3 + 2]) : 0.0f;
            // Converts to video-range YCbCr: white gives 16 + 0.859 * 255, cut to 235. Even image
            // columns carry Cb and odd ones Cr, so x should be even to match the pairs on screen.
            px[0] = Byte(16.0f + 0.257f * red + 0.504f * g + 0.098f * b);
            px[1] = (c % 2 == 0) ? Byte(128.0f - 0.148f * red - 0.291f * g + 0.439f * b)
                                 : Byte(128.0f + 0.439f * red - 0.368f * g - 0.071f * b);
        }
    }
}

}  // namespace GCROMFONT
