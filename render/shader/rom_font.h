// Messages and pictures written straight into the external frame buffer (YUV 4:2:2: a luminance byte,
// then a chroma byte, Cb and Cr by turns) with the console's ROM font, by the processor: the disc error
// handler's message box over the picture and the front end's ban icon.
#pragma once
#include <cstdint>

struct OSFontHeader;

namespace GCROMFONT {

inline std::uint32_t XfbWidth = 640;
inline std::uint32_t m_fbSize = 0;
inline std::uint8_t* m_xfb = nullptr;
inline void* m_xfb_ua = nullptr;  // our own frame buffer block, when the screen had none
inline OSFontHeader* g_fontData = nullptr;
inline void* g_fontData_ua = nullptr;
inline std::uint8_t* m_ScreenStore = nullptr;
inline bool m_bStored = false;
inline bool bSceneInit = false;  // memory then comes from the top of the scene's primitive buffer
inline std::uint32_t m_FontAlloc_Offset = 0;
inline float g_FontScaleX = 0.6f;
inline float g_FontScaleY = 0.6f;

// The saved band and the message box.
inline constexpr std::uint32_t kBandFirstRow = 238;
inline constexpr std::uint32_t kBandRows = 80;
inline constexpr std::uint32_t kBoxFirstRow = 240;
inline constexpr std::uint32_t kBoxRows = 76;
inline constexpr std::uint32_t kBoxInset = 14;

// Loads the ROM font; the program stops when it cannot.
void Init(std::uint32_t xfbWidth, std::uint32_t fbSize);
// Chooses the frame buffer (the screen's first, else our own), clears it to black and shows it.
void* SetFrameBuffer();
void RestoreFrameBuffer();
// Loads the font, shows the frame buffer, saves the band and paints the box.
void Store();
// Puts the band back and releases the font; nothing without a Store.
void Restore();
// Formats (at most 255 characters) and draws centred on (x, y). format is the program's own text.
void Printf(int x, int y, const char* format, ...) __attribute__((format(printf, 3, 4)));
void putString(int x, int y, const char* str);
void PaintBackground(int x, int y, int h);
// A bottom-up picture of B, G, R bytes, stride bytes a row, mixed with black by alpha; null is black.
void DrawBMPToXFB(const std::uint8_t* bmp, int x, int y, int width, int height, int stride, float alpha);

}  // namespace GCROMFONT
