/*
 * Checks a rendered picture against its stored PNG, and tells whether a picture or a part of it is
 * one flat colour. The flat check comes first, then either the PNG is rewritten or the two
 * pictures are compared within the tolerance. A frame that a program wrote to disk is read back
 * and put through the same steps.
 */
#include "tests/support/golden_picture.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/gx/png_image.h"
#include "tests/support/golden.h"

namespace golden {

bool IsSingleColour(const Host::GXPicture& picture) {
    const std::vector<std::uint8_t>& p = picture.rgba;
    if (p.size() < 4) {
        return true;
    }
    // Every later pixel is compared with the first, four bytes at a time; stray bytes at the end
    // that make no whole pixel are not looked at.
    for (std::size_t i = 4; i + 4 <= p.size(); i += 4) {
        if (std::memcmp(&p[i], &p[0], 3) != 0) {  // colour only: alpha is not shown
            return false;
        }
    }
    return true;
}

bool IsSingleColour(const Host::GXPicture& picture, const Area& area) {
    // The area is cut to the picture: in one 640 wide, columns from 600 with a width of 100 stop
    // at 640.
    const std::uint32_t right = std::min(picture.width, area.x + area.width);
    const std::uint32_t bottom = std::min(picture.height, area.y + area.height);
    // Covers an area wholly outside the picture, an empty area and a pixel buffer shorter than its
    // stated size, all before the first pixel is read. The cast makes the product a size_t before
    // it can wrap at 32 bits.
    if (picture.rgba.size() < static_cast<std::size_t>(picture.width) * picture.height * 4 || area.x >= right ||
        area.y >= bottom) {
        return true;
    }
    const Host::GXRgba first = picture.At(area.x, area.y);
    for (std::uint32_t y = area.y; y < bottom; ++y) {
        for (std::uint32_t x = area.x; x < right; ++x) {
            const Host::GXRgba c = picture.At(x, y);
            if (c.r != first.r || c.g != first.g || c.b != first.b) {  // colour only, as above
                return false;
            }
        }
    }
    return true;
}

testing::AssertionResult MatchesPicture(const std::string& dir, const std::string& name, const Host::GXPicture& picture,
                                        std::uint32_t tolerance, Flat flat) {
    const std::string path = dir + "/" + name + ".png";
    // Tested ahead of the update branch, so that an updating run cannot replace a good golden with
    // a blank frame.
    if (flat == Flat::Refused && IsSingleColour(picture)) {
        // Null when there is not even one pixel, in which case the message says "(empty)" instead
        // of giving a colour.
        const std::uint8_t* c = picture.rgba.size() >= 4 ? picture.rgba.data() : nullptr;
        return testing::AssertionFailure()
               << "the picture for " << path << " is a single colour"
               << (c != nullptr
                       ? " (" + std::to_string(c[0]) + ", " + std::to_string(c[1]) + ", " + std::to_string(c[2]) + ")"
                       : std::string(" (empty)"))
               << ": the scene's drawing was lost";
    }
    if (Updating()) {
        return Host::WritePng(path, picture) ? testing::AssertionSuccess()
                                             : testing::AssertionFailure() << "cannot write " << path;
    }
    Host::GXPicture expected;
    if (!Host::ReadPng(path, expected)) {
        return testing::AssertionFailure()
               << "no golden picture " << path << " (VANTOR_UPDATE_GOLDEN=1 writes it from this run)";
    }
    // The tolerance is applied in this comparison, so a count of zero pixels can still mean small
    // differences.
    const Host::PictureDifference d = Host::ComparePictures(expected, picture, tolerance);
    if (d.pixels == 0) {
        return testing::AssertionSuccess();
    }
    const char* tmp = std::getenv("TMPDIR");
    const std::string out = std::string(tmp != nullptr ? tmp : "/tmp") + "/" + name;
    (void)Host::WritePng(out + ".actual.png", picture);
    (void)Host::WritePng(out + ".diff.png", d.map);
    return testing::AssertionFailure() << d.pixels << " pixels of " << path << " differ (largest by " << d.largest
                                       << "); see " << out << ".actual.png and .diff.png";
}

testing::AssertionResult MatchesWrittenFrame(const std::string& dir, const std::string& name,
                                             const std::filesystem::path& frames, const std::string& written) {
    // With written left empty, a name of "menu" reads menu.png from frames; otherwise only the
    // file read changes, and the golden is still found by name.
    const std::filesystem::path file = frames / ((written.empty() ? name : written) + ".png");
    Host::GXPicture picture;
    if (!Host::ReadPng(file.string(), picture)) {
        return testing::AssertionFailure() << "the program wrote no frame " << file.string();
    }
    // Leaves tolerance and flat at their defaults, so a written frame of one colour is refused
    // here too.
    return MatchesPicture(dir, name, picture);
}

}  // namespace golden
