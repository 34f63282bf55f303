#include "tests/support/golden_picture.h"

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
    for (std::size_t i = 4; i + 4 <= p.size(); i += 4) {
        if (std::memcmp(&p[i], &p[0], 3) != 0) {  // colour only: alpha is not shown
            return false;
        }
    }
    return true;
}

testing::AssertionResult MatchesPicture(const std::string& dir, const std::string& name, const Host::GXPicture& picture,
                                        std::uint32_t tolerance, Flat flat) {
    const std::string path = dir + "/" + name + ".png";
    if (flat == Flat::Refused && IsSingleColour(picture)) {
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

}  // namespace golden
