#include "tests/support/golden_picture.h"

#include <cstdlib>

#include "platform/gx/png_image.h"
#include "tests/support/golden.h"

namespace golden {

testing::AssertionResult MatchesPicture(const std::string& dir, const std::string& name, const Host::GXPicture& picture,
                                        std::uint32_t tolerance) {
    const std::string path = dir + "/" + name + ".png";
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
