// The engine program driven by a remote script alone: a person's seeded Classic game against one computer
// seat, the person's first roll, and the presenter walking to the square and standing there while the game
// waits for the person. The trace names where his move's own motion brought him; the pictures, taken while he
// stands and fidgets, show his hat's crown rising and falling as his resting motion weighs its blend shape.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/gx/png_image.h"
#include "tests/e2e/classic_person_script.h"
#include "tests/e2e/presenter_arrivals.h"
#include "tests/e2e/program_paths.h"
#include "tests/e2e/program_process.h"
#include "tests/support/golden_picture.h"

namespace presenter_pose_program_e2e {  // unity builds join the end-to-end tests' files
namespace {

using classic_person_script::Picture;
using classic_person_script::Step;
using classic_person_script::Until;

constexpr int kFirstPictureAfter = 150;  // he has pulled up on the square
constexpr int kPictureGap = 6;
constexpr int kPictures = 110;
constexpr int kMaxFrames = 3600;

// The presenter's plum coat (as the walk's test knows it) and his hat's black crown.
bool Coat(const Host::GXRgba& c) {
    return c.r > c.b && c.b > c.g && c.r >= 2 * c.g && c.r - c.b < 40 && c.r > 20;
}
bool Crown(const Host::GXRgba& c) {
    return c.r < 70 && c.g < 70 && c.b < 80 && c.b >= c.r && c.b >= c.g;
}

// How tall his hat stands over his coat, in rows: from the coat's top to the crown's highest row above it,
// looked for in the coat's middle columns. 0 when he or his hat is not seen whole.
struct Figure {
    int coatPixels = 0;
    int coatTop = 0;
    int hatTop = 0;
    [[nodiscard]] int HatHeight() const { return coatPixels > 400 && hatTop > 0 ? coatTop - hatTop : 0; }
};

// Looked for between the players' corners: the edges of a corner's token picture over its lit panel can take
// the coat's colour.
Figure Measure(const Host::GXPicture& picture) {
    Figure f;
    std::uint32_t left = picture.width;
    std::uint32_t right = 0;
    f.coatTop = static_cast<int>(picture.height);
    for (std::uint32_t y = 0; y < picture.height; ++y) {
        for (std::uint32_t x = picture.width / 5; x < picture.width * 4 / 5; ++x) {
            if (Coat(picture.At(x, y))) {
                ++f.coatPixels;
                f.coatTop = std::min(f.coatTop, static_cast<int>(y));
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    }
    if (f.coatPixels == 0) {
        return f;
    }
    const std::uint32_t middle = (left + right) / 2;
    const std::uint32_t half = std::max<std::uint32_t>((right - left) / 6, 2);
    // Up from the coat through the head and the hat: the crown's last dark row before a run of rows with none.
    int gap = 0;
    for (int y = f.coatTop - 1; y >= 0 && gap < 6; --y) {
        bool dark = false;
        for (std::uint32_t x = middle - std::min(middle, half); x <= middle + half && x < picture.width; ++x) {
            dark = dark || Crown(picture.At(x, static_cast<std::uint32_t>(y)));
        }
        if (dark) {
            f.hatTop = y;
            gap = 0;
        } else if (f.hatTop > 0) {
            ++gap;
        }
    }
    return f;
}

std::string Name(int i) {
    return "pose_" + std::to_string(i);
}

std::string ToTheFirstMoveAndAWait() {
    std::string script =
        classic_person_script::TwoSeatsToThePersonsFirstMove() + Picture(kFirstPictureAfter, Name(0).c_str());
    for (int i = 1; i < kPictures; ++i) {
        script += Picture(kPictureGap, Name(i).c_str());
    }
    return script;
}

TEST(PresenterPoseProgramTest, HisMoveBringsHimToTheSquareAndHisHatRisesAsHeRests) {
    const std::filesystem::path root = classic_person_script::SaveRoot("vantor-presenter-pose");
    const program_process::ProcessRun run =
        program_process::RunProcess({program_paths::Vantor(), "-NoFMV", "-saveroot=" + (root / "save").string(),
                                     "-frames=" + (root / "frames").string(), "-frameat=1", "-edition=tellus",
                                     classic_person_script::SeedOption(classic_person_script::kTwoSeatsSeed),
                                     "-MaxFrames=" + std::to_string(kMaxFrames)},
                                    ToTheFirstMoveAndAWait(), 600);
    EXPECT_EQ(run.status, 1) << run.err;  // the script ends, and the run at its limit

    const std::vector<presenter_arrivals::Arrival> arrivals = presenter_arrivals::Read(run.err);
    ASSERT_EQ(arrivals.size(), 1u) << run.err;
    static_cast<void>(presenter_arrivals::ExpectOnTheEdge(arrivals));

    std::vector<Host::GXPicture> pictures;
    std::vector<Figure> figures;
    std::string heights;
    for (int i = 0; i < kPictures; ++i) {
        Host::GXPicture picture;
        ASSERT_TRUE(Host::ReadPng((root / "frames" / (Name(i) + ".png")).string(), picture)) << Name(i);
        figures.push_back(Measure(picture));
        heights += " " + std::to_string(figures.back().HatHeight());
        pictures.push_back(std::move(picture));
    }
    std::filesystem::remove_all(root);
    // The hat's height over the coat while he stands and while he rests, his crown risen.
    std::vector<int> seen;
    for (const Figure& f : figures) {
        if (f.HatHeight() > 0) {
            seen.push_back(f.HatHeight());
        }
    }
    ASSERT_GT(seen.size(), figures.size() / 2) << "he is not seen whole:" << heights;
    const auto [low, high] = std::minmax_element(seen.begin(), seen.end());
    EXPECT_GT(*high - *low, 10) << "the crown never rose:" << heights;
    const auto tallest = std::max_element(
        figures.begin(), figures.end(), [](const Figure& a, const Figure& b) { return a.HatHeight() < b.HatHeight(); });
    const auto shortest = std::min_element(figures.begin(), figures.end(), [](const Figure& a, const Figure& b) {
        return (a.HatHeight() == 0 ? 1 << 20 : a.HatHeight()) < (b.HatHeight() == 0 ? 1 << 20 : b.HatHeight());
    });
    EXPECT_TRUE(golden::MatchesPicture("tests/e2e/golden", "presenter_pose_crown_risen",
                                       pictures[static_cast<std::size_t>(tallest - figures.begin())]))
        << heights;
    EXPECT_TRUE(golden::MatchesPicture("tests/e2e/golden", "presenter_pose_standing",
                                       pictures[static_cast<std::size_t>(shortest - figures.begin())]))
        << heights;
}

}  // namespace
}  // namespace presenter_pose_program_e2e
