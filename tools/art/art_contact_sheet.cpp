/*
 * Builds a grid of captioned thumbnails from PNG files. The folder overload gathers and sorts file
 * names, then hands them to the list overload with default options. That one reads and shrinks the
 * pictures before laying anything out, because the tallest thumbnail kept sets the cell height of
 * the whole grid. Captions are drawn on small canvases of their own and copied in beneath the
 * thumbnails. The PNG is written last, so an unreadable picture or a name that cannot be drawn
 * ends the run before the output is touched.
 */
#include "tools/art/art_contact_sheet.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <utility>

#include "platform/gx/png_image.h"
#include "tools/art/art_canvas.h"
#include "tools/art/art_text.h"

namespace Art {

namespace {

constexpr std::uint32_t kCaptionHeight = 16;
// Follows each cell on its right and below; one more gap runs along the sheet's left and top
// edges.
constexpr std::uint32_t kGap = 6;
constexpr std::uint32_t kCaptionSize = 11;
constexpr const char* kFontFolder = "/usr/share/fonts/truetype/dejavu";
constexpr Colour kBackground{32, 32, 36, 255};
constexpr Colour kCaption{235, 235, 235, 255};

// The picture shrunk to `width` pixels across, each pixel the mean of the pixels it covers.
Host::GXPicture Shrink(const Host::GXPicture& in, const std::uint32_t width) {
    Host::GXPicture out;
    out.width = width;
    // Keeps the proportions, multiplying in 64 bits before dividing: 640 x 480 at width 192 gives
    // 480 * 192 / 640 = 144 rows. A very flat picture still gets one row.
    out.height = std::max<std::uint32_t>(1, static_cast<std::uint32_t>(static_cast<std::uint64_t>(in.height) * width /
                                                                       std::max<std::uint32_t>(1, in.width)));
    out.rgba.assign(static_cast<std::size_t>(out.width) * out.height * 4, 0);
    for (std::uint32_t y = 0; y < out.height; ++y) {
        const std::uint32_t y0 = y * in.height / out.height;
        const std::uint32_t y1 = std::max(y0 + 1, (y + 1) * in.height / out.height);
        for (std::uint32_t x = 0; x < out.width; ++x) {
            const std::uint32_t x0 = x * in.width / out.width;
            // Takes at least one source column, which matters when a small picture is enlarged:
            // from 96 to 192 columns, column 1 starts at 0 and ends at 1. It also keeps n above
            // zero for the division below.
            const std::uint32_t x1 = std::max(x0 + 1, (x + 1) * in.width / out.width);
            std::uint32_t sum[4] = {};
            for (std::uint32_t sy = y0; sy < y1; ++sy) {
                for (std::uint32_t sx = x0; sx < x1; ++sx) {
                    const std::size_t at = (static_cast<std::size_t>(sy) * in.width + sx) * 4;
                    for (int c = 0; c < 4; ++c) {
                        sum[c] += in.rgba[at + c];
                    }
                }
            }
            const std::uint32_t n = (y1 - y0) * (x1 - x0);
            const std::size_t to = (static_cast<std::size_t>(y) * out.width + x) * 4;
            for (int c = 0; c < 4; ++c) {
                out.rgba[to + c] = static_cast<std::uint8_t>(sum[c] / n);
            }
        }
    }
    return out;
}

// The mean difference of two shrunk pictures, in levels a channel; the largest for pictures of other sizes.
double MeanDifference(const Host::GXPicture& a, const Host::GXPicture& b) {
    // Thumbnails made in one run share a width, so their sizes differ only in height. The result
    // 255 keeps such a picture unless the threshold is above 255. Refusing empty pictures avoids a
    // division by zero.
    if (a.width != b.width || a.height != b.height || a.rgba.empty()) {
        return 255.0;
    }
    std::uint64_t sum = 0;
    for (std::size_t i = 0; i < a.rgba.size(); ++i) {
        sum += static_cast<std::uint64_t>(std::abs(static_cast<int>(a.rgba[i]) - static_cast<int>(b.rgba[i])));
    }
    return static_cast<double>(sum) / static_cast<double>(a.rgba.size());
}

// Copies `rgba` rows of `width` pixels into the sheet at (x, y), opaque.
void Place(Host::GXPicture& sheet, const std::uint8_t* rgba, const std::uint32_t width, const std::uint32_t height,
           const std::uint32_t x, const std::uint32_t y) {
    // Nothing is clipped, so the block must fit inside the sheet. Pixels are copied, not blended:
    // a transparent picture shows its stored colours at full strength.
    for (std::uint32_t row = 0; row < height; ++row) {
        std::uint8_t* to = &sheet.rgba[(static_cast<std::size_t>(y + row) * sheet.width + x) * 4];
        const std::uint8_t* from = rgba + static_cast<std::size_t>(row) * width * 4;
        for (std::uint32_t i = 0; i < width; ++i) {
            to[i * 4 + 0] = from[i * 4 + 0];
            to[i * 4 + 1] = from[i * 4 + 1];
            to[i * 4 + 2] = from[i * 4 + 2];
            to[i * 4 + 3] = 255;
        }
    }
}

}  // namespace

// Use `sheet` only after a true result: a failure may leave it as it was, or with names but no
// size.
bool WriteContactSheet(const std::vector<std::string>& files, const std::string& out, const SheetOptions& options,
                       Sheet& sheet, std::string& error) {
    if (files.empty()) {
        error = out + ": no pictures";
        return false;
    }
    const std::uint32_t columns = std::max<std::uint32_t>(1, options.columns);
    const std::uint32_t thumbWidth = std::max<std::uint32_t>(16, options.thumbWidth);
    std::vector<Host::GXPicture> thumbs;
    std::vector<std::string> names;
    std::uint32_t thumbHeight = 0;
    for (const std::string& file : files) {
        Host::GXPicture picture;
        if (!Host::ReadPng(file, picture) || picture.width == 0) {
            error = file + ": cannot be read as a picture";
            return false;
        }
        Host::GXPicture thumb = Shrink(picture, thumbWidth);
        // Compares with the last thumbnail kept, not the last one read, so a slow change is not
        // lost. With a threshold of 2 and levels rising by 1.5 a picture, the second is dropped,
        // but the third differs by 3 from the first and stays. The first picture is kept whatever
        // it holds.
        if (!thumbs.empty() && MeanDifference(thumbs.back(), thumb) < options.repeatLevels) {
            continue;
        }
        thumbHeight = std::max(thumbHeight, thumb.height);
        thumbs.push_back(std::move(thumb));
        names.push_back(std::filesystem::path(file).stem().string());
    }
    Fonts fonts;
    if (!fonts.Open(kFontFolder, error)) {
        return false;
    }
    const std::uint32_t cellW = thumbWidth + kGap;
    const std::uint32_t cellH = thumbHeight + kCaptionHeight + kGap;
    // Rounds up, so 11 thumbnails in 5 columns take (11 + 4) / 5 = 3 rows.
    const auto rows = static_cast<std::uint32_t>((thumbs.size() + columns - 1) / columns);
    Host::GXPicture out_picture;
    out_picture.width = columns * cellW + kGap;
    out_picture.height = rows * cellH + kGap;
    out_picture.rgba.resize(static_cast<std::size_t>(out_picture.width) * out_picture.height * 4);
    for (std::size_t i = 0; i < out_picture.rgba.size(); i += 4) {
        out_picture.rgba[i + 0] = kBackground.r;
        out_picture.rgba[i + 1] = kBackground.g;
        out_picture.rgba[i + 2] = kBackground.b;
        out_picture.rgba[i + 3] = 255;
    }
    sheet = {};
    for (std::size_t i = 0; i < thumbs.size(); ++i) {
        const auto x = static_cast<std::uint32_t>(kGap + (i % columns) * cellW);
        const auto y = static_cast<std::uint32_t>(kGap + (i / columns) * cellH);
        const Host::GXPicture& thumb = thumbs[i];
        Place(out_picture, thumb.rgba.data(), thumb.width, thumb.height, x, y);
        TextMask mask;
        if (!fonts.Layout(names[i], thumbWidth, kCaptionHeight, kCaptionSize, false, Align::Centre, mask, error)) {
            error = names[i] + ": " + error;
            return false;
        }
        Canvas caption(thumbWidth, kCaptionHeight, kBackground);
        caption.FillSmooth(
            Placement{}, 0, 0, static_cast<float>(thumbWidth), static_cast<float>(kCaptionHeight),
            [&mask](float u, float v) { return mask.Sample(u, v); }, kCaption);
        // Placed below the tallest thumbnail's height, not this one's, so the captions of a row
        // line up. The strip was filled with the sheet's background, so the opaque copy leaves no
        // visible box.
        Place(out_picture, caption.Pixels().data(), thumbWidth, kCaptionHeight, x, y + thumbHeight);
        sheet.names.push_back(names[i]);
    }
    std::error_code ec;
    const std::filesystem::path parent = std::filesystem::path(out).parent_path();
    if (!parent.empty()) {
        // The error code is not looked at: a folder that cannot be made shows up as a failed write
        // below.
        std::filesystem::create_directories(parent, ec);
    }
    if (!Host::WritePng(out, out_picture)) {
        error = out + ": cannot be written";
        return false;
    }
    sheet.width = out_picture.width;
    sheet.height = out_picture.height;
    return true;
}

bool WriteContactSheet(const std::string& folder, const std::string& out, Sheet& sheet, std::string& error) {
    std::vector<std::string> files;
    std::error_code ec;
    // With an error code the iterator does not throw; a folder that cannot be opened gives no
    // entries and ends as "no pictures". Subfolders are not entered, and the extension must be
    // lower case.
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        if (entry.path().extension() == ".png") {
            files.push_back(entry.path().string());
        }
    }
    if (files.empty()) {
        error = folder + ": no pictures";
        return false;
    }
    // Directory order is unspecified, so sorting makes the sheet repeatable. It compares
    // characters, not numbers: "s10.png" comes before "s2.png".
    std::sort(files.begin(), files.end());
    return WriteContactSheet(files, out, SheetOptions{}, sheet, error);
}

}  // namespace Art
