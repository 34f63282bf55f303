/*
 * Chooses the television mode from the console's settings and brings up the graphics library with
 * a first black picture. SetDispEnv fills rmodeobj and hands it to the video interface; Open calls
 * it first, because the frame buffer size, viewport and copy settings are all read from that
 * object. Open then runs GX on a temporary FIFO, clears the frame buffer, detaches and frees the
 * FIFO, and only then shows the buffer.
 */
#include "render/shader/screen.h"

#include <cstring>

#include "foundation/memory/c_allocation.h"
#include "framework/reset/reset_button.h"
#include "platform/os/os_report.h"
#include "platform/sc/sc.h"
#include "platform/vi/vi.h"
#include "render/shader/platform_trace.h"

namespace {

constexpr std::uint32_t kStartupFifoSize = 65536;

struct ModeSizes {
    std::uint16_t efbHeight, xfbHeight, viXOrigin, viYOrigin, viWidth, viHeight;
};
// The origins centre the picture in a 720-wide signal: 27 + 666 + 27 and 36 + 648 + 36 both make
// 720.
constexpr ModeSizes kSixty{456, 448, 27, 16, 666, 448};
constexpr ModeSizes kFifty{456, 528, 36, 23, 648, 528};

constexpr std::uint8_t kAaSamples[12][2] = {{3, 2}, {9, 6}, {3, 10}, {3, 2}, {9, 6}, {3, 10},
                                            {9, 2}, {3, 6}, {9, 10}, {9, 2}, {3, 6}, {9, 10}};
// The weights of either filter add up to 64, which GX takes as 1, so the filtering leaves
// brightness unchanged.
constexpr std::uint8_t kAaFilter[7] = {4, 8, 12, 16, 12, 8, 4};
constexpr std::uint8_t kPlainFilter[7] = {0, 0, 21, 22, 21, 0, 0};

[[noreturn]] void OutOfMemory() {
    PlatformTrace("Screen::Open() - out of memory!\n");
    OSPanic(__FILE__, __LINE__, "Screen::Open");
}

}  // namespace

bool Screen::GetIsProgressive() {
    // Both are needed: the user's setting and a cable that can carry a progressive signal.
    return SCGetProgressiveMode() == 1 && VIGetDTVStatus() != 0;
}

void Screen::SetDispEnv(unsigned long, unsigned long filter_mode) {
    const bool progressive = GetIsProgressive();
    GXRenderModeObj& m = rmodeobj;
    m = GXRenderModeObj{};
    const std::uint32_t format = VIGetTvFormat();
    bool fifty = false;
    if (format == VI_NTSC) {
        m_TVSystemRefreshRate = 59.94f;
        m_TVSystemType = eTVSYSTEM_NTSC;
        m.viTVmode = progressive ? VI_TVMODE_NTSC_PROG : VI_TVMODE_NTSC_INT;
    } else if (SCGetEuRgb60Mode() == 0) {
        // Formats other than NTSC, PAL and EuRGB60 are not provided for: they are taken as PAL.
        fifty = true;
        m_TVSystemRefreshRate = 50.0f;
        m_TVSystemType = eTVSYSTEM_PAL;
        m.viTVmode = VI_TVMODE_PAL_INT;
    } else {
        m_TVSystemRefreshRate = 59.94f;
        m_TVSystemType = eTVSYSTEM_PAL60;
        m.viTVmode = progressive ? VI_TVMODE_EURGB60_PROG : VI_TVMODE_EURGB60_INT;
    }
    m_TVAspectType = SCGetAspectRatio() == 1 ? eTVASPECT_16_9 : eTVASPECT_4_3;
    const ModeSizes& sizes = fifty ? kFifty : kSixty;
    m.fbWidth = 640;
    m.efbHeight = sizes.efbHeight;
    m.xfbHeight = sizes.xfbHeight;
    m.viXOrigin = sizes.viXOrigin;
    m.viYOrigin = sizes.viYOrigin;
    m.viWidth = sizes.viWidth;
    m.viHeight = sizes.viHeight;
    current_ScreenWidth = m.fbWidth;
    current_ScreenHeight = m.xfbHeight;
    m.xFBmode = progressive && m_TVSystemType != eTVSYSTEM_PAL ? VI_XFBMODE_SF : VI_XFBMODE_DF;
    m.field_rendering = 0;
    m.aa = 0;
    for (int i = 0; i < 12; ++i) {
        // Without the filter, every sample sits at 6, 6, the middle of the pixel.
        m.sample_pattern[i][0] = filter_mode != 0 ? kAaSamples[i][0] : 6;
        m.sample_pattern[i][1] = filter_mode != 0 ? kAaSamples[i][1] : 6;
    }
    std::memcpy(m.vfilter, filter_mode != 0 ? kAaFilter : kPlainFilter, sizeof m.vfilter);

    // Must be read before VIConfigure, since the test below compares the old scan with the new
    // one.
    const std::uint32_t scanBefore = VIGetScanMode();
    VIConfigure(&m);
    VIFlush();
    VIWaitForRetrace();
    VIWaitForRetrace();
    // Waits only when the scan changes to progressive; 100 retraces at 59.94 Hz take about 1.7
    // seconds.
    if (scanBefore != VI_PROGRESSIVE && progressive) {
        // Let the television settle on the new scan, still answering the reset button meanwhile.
        for (int i = 0; i < 100; ++i) {
            VIFlush();
            VIWaitForRetrace();
            NGCResetButton::CheckResetStatus();
        }
    }
    VIEnableDimming(true);
}

void Screen::Open(unsigned long, unsigned long, unsigned long, unsigned long, eTvSystemType, bool, bool, short, bool,
                  QV::Allocator::ITaggedAllocator* mem) {
    SetDispEnv(0, 1);
    const GXRenderModeObj& m = rmodeobj;
    // Two bytes per pixel, with the width rounded up to 16: 640 x 448 x 2 = 573440 bytes, or
    // 675840 with 528 lines.
    current_fbSize = static_cast<unsigned long>((m.fbWidth + 15u) & ~15u) * m.xfbHeight * 2u;
    FrameBuffer1 = KRELL::malloc(current_fbSize);
    if (FrameBuffer1 == nullptr || mem == nullptr) {
        OutOfMemory();
    }
    const QV::TagValuePair name{QV::TagValuePair::kName, reinterpret_cast<std::uintptr_t>("ShaderCore::Screen::Open")};
    const QV::TagValuePair file{5, reinterpret_cast<std::uintptr_t>(__FILE__), &name};
    // The tags form a chain from line to file to name, so all three locals must live until Alloc
    // returns.
    const QV::TagValuePair line{6, static_cast<std::uintptr_t>(__LINE__), &file};
    DefaultFifo_ua = mem->Alloc(kStartupFifoSize + 31, &line);
    if (DefaultFifo_ua == nullptr) {
        OutOfMemory();
    }
    const auto ua = reinterpret_cast<std::uintptr_t>(DefaultFifo_ua);
    // Moves up to the next 32-byte boundary, as GX requires: an address ending in 0x05 gains 27.
    // The 31 spare bytes cover the worst case.
    DefaultFifo = static_cast<std::uint8_t*>(DefaultFifo_ua) + (((ua + 31) & ~std::uintptr_t{31}) - ua);
    GXFifoObj* fifo = GXInit(DefaultFifo, kStartupFifoSize);

    GXSetViewport(0.0f, 0.0f, m.fbWidth, m.efbHeight, 0.0f, 1.0f);
    GXSetScissor(0, 0, m.fbWidth, m.efbHeight);
    GXSetDispCopySrc(0, 0, m.fbWidth, m.efbHeight);
    GXSetDispCopyDst(m.fbWidth, m.xfbHeight);
    static_cast<void>(GXSetDispCopyYScale(static_cast<float>(m.xfbHeight) / static_cast<float>(m.efbHeight)));
    GXSetCopyFilter(m.aa != 0, m.sample_pattern, true, m.vfilter);
    GXSetPixelFmt(GX_PF_RGBA6_Z24, GX_ZC_LINEAR);
    GXSetCopyClear(GXColor{0, 0, 0, 0}, 0xFFFFFF);
    // The first copy takes whatever the frame buffer held and clears it; the second writes the
    // cleared black image over that.
    GXCopyDisp(FrameBuffer1, true);
    GXCopyDisp(FrameBuffer1, true);
    GXSetDispCopyGamma(GX_GM_1_0);
    GXDisableBreakPt();
    // Waits until the graphics processor has finished, so that nothing still reads the FIFO when
    // it is freed and the picture is complete before it is shown.
    GXDrawDone();

    if (bDefaultAttached) {
        DefaultFifoObj = *fifo;
        bDefaultAttached = false;
    }
    // The start-up FIFO lives only inside Open: the library is left with no FIFO rather than one over
    // freed memory, until the scene installs its own.
    GXSetCPUFifo(nullptr);
    GXSetGPFifo(nullptr);
    mem->Free(DefaultFifo_ua, kStartupFifoSize + 31);
    DefaultFifo_ua = nullptr;
    DefaultFifo = nullptr;

    VISetNextFrameBuffer(FrameBuffer1);
    CurrentBuffer = FrameBuffer1;
    VIFlush();
    VIWaitForRetrace();
    if ((m.viTVmode & 1u) != 0) {
        VIWaitForRetrace();
    }
}

int Screen::WaitVSync() {
    // The flush comes first so that pending video settings take effect at the retrace waited for.
    VIFlush();
    VIWaitForRetrace();
    return 0;
}
