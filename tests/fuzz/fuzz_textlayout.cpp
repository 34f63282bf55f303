// Fuzzed text laid out by the three text renderers (the bitmap font's text engine, the string renderer
// and the bitmap renderer's glyph markup) over one font of our own: no read past the terminator.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "framework/text/alt_font.h"
#include "platform/os/os_report.h"
#include "render/framework/presentation_renderers.h"
#include "render/framework/text/orvik_font.h"
#include "tests/fuzz/font_managers.h"
#include "tools/formats/ttf_writer.h"

namespace {

std::vector<std::uint8_t> LayoutFontFile() {
    Tools::TtfFont font;
    font.palette = true;
    font.pixelFormat = 0x18;
    font.width = 32;
    font.height = 16;
    font.lineHeight = 12;
    font.texels.assign(32 * 16 / 2, 0xFF);
    const std::uint16_t codes[] = {' ', '-', 'A', 'M', 'O', '\\', 0xA0, 0x263A};
    for (std::uint16_t i = 0; i < sizeof(codes) / sizeof(codes[0]); ++i) {
        Tools::TtfCharacter c;
        c.code = codes[i];
        c.width = codes[i] == ' ' ? 0 : 5;
        c.height = 8;
        c.u = static_cast<std::uint16_t>(i * 4 % 28);
        c.xoffset = static_cast<std::int8_t>(i % 3 - 1);
        c.yoffset = 2;
        c.advancex = 6;
        c.byte8 = 6;
        font.characters.push_back(c);
    }
    return Tools::WriteTtf(font);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > (1u << 16)) {
        return 0;
    }
    if (!fuzz_fonts::StartFontManagers()) {
        return 0;
    }
    // Fonts loaded and released with each input, so that no texture outlives the run.
    static const std::vector<std::uint8_t> file = LayoutFontFile();
    std::vector<std::uint8_t> orvikFile = file;
    std::vector<std::uint8_t> altFile = file;
    const Host::ReportCapture quiet;
    KRELL::RFW::cOrvikFont orvikFont;
    KRELL::alt::FontDataManager altFonts;
    if (!orvikFont.Load("Layout", reinterpret_cast<char*>(orvikFile.data()), static_cast<std::int32_t>(file.size()),
                        "FE") ||
        !altFonts.AssetLoad(altFile.data(), static_cast<std::int32_t>(file.size()), "Layout.ttf")) {
        __builtin_trap();
    }
    KRELL::RFW::cOrvikFont* orvik = &orvikFont;
    KRELL::alt::FontDataManager* fonts = &altFonts;
    // The text exactly as long as the input, terminated right after it.
    std::vector<std::uint16_t> text(size / 2 + 1, 0);
    for (std::size_t i = 0; i + 1 < size; i += 2) {
        text[i / 2] = static_cast<std::uint16_t>(data[i] << 8 | data[i + 1]);
    }
    const auto width = static_cast<float>(8 + size % 48);  // boxes of many widths over the corpus

    KRELL::RFW::RenderInfo ri;
    ri.str = text.data();
    ri.cliprect = {0, 0, width, 40};
    ri.justification = static_cast<int>(size % 3);
    std::uint32_t breaks[4];
    orvik->GetFormatInfo(&ri, breaks, 4);

    const std::vector<char16_t> wide(text.begin(), text.end());
    cMatrix identity;
    identity.BuildIdentity();
    StringRender::Renderer::RenderInfo string;
    string.str = wide.data();
    string.fontName = "Layout";
    string.cliprect = {-width, width, -20, 20};
    string.pWorldTransform = &identity;
    StringRender::Renderer::Layout layout;
    static_cast<void>(StringRender::Renderer::LayOut(string, *fonts->GetNamedFont("Layout"), layout));

    BitmapRender::Renderer::RenderInfo bitmap;
    bitmap.str = wide.data();
    bitmap.useGlyph = true;
    bitmap.cliprect = {-1, 1, -1, 1};
    bitmap.pWorldTransform = &identity;
    static_cast<void>(BitmapRender::Renderer::LayOut(bitmap));
    altFonts.AssetUnLoad(altFile.data());
    orvikFont.UnLoad();
    return 0;
}
