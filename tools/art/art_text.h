// Text for our pictures, drawn with FreeType from the DejaVu faces: lines wrapped into a box, shrunk until
// they fit, as one smooth coverage mask.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Art {

struct TextMask {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> cover;  // one byte a pixel, row by row

    // The coverage at a point of the mask, 0 outside it (bilinear between pixels).
    [[nodiscard]] float Sample(float x, float y) const;
};

enum class Align : std::uint8_t { Left, Centre, Right };

class Fonts {
public:
    Fonts();
    ~Fonts();
    Fonts(const Fonts&) = delete;
    Fonts& operator=(const Fonts&) = delete;

    // Opens the regular and bold faces of the folder; false with `error` set when either cannot be read.
    bool Open(const std::string& folder, std::string& error);

    // The text (UTF-8) wrapped at spaces and at "\n" into lines no wider than `width`, at `size` pixels or
    // the largest smaller size at which every line fits and the lines fit `height`; the mask is `width` x
    // `height` with the block centred vertically. False with `error` set for a character neither face
    // holds, malformed UTF-8 or text that does not fit at 6 pixels.
    bool Layout(const std::string& text, std::uint32_t width, std::uint32_t height, std::uint32_t size, bool bold,
                Align align, TextMask& mask, std::string& error);

private:
    struct Faces;
    std::unique_ptr<Faces> mFaces;
};

// The code points of UTF-8 text; false for malformed bytes.
bool DecodeUtf8(const std::string& text, std::u32string& out);

}  // namespace Art
