// The engine program driven by a remote script alone, writing the frames it shows: a person sets up a seeded
// Classic game against one computer seat, rolls for the order of play and rolls at its first go, and the
// pictures the script takes while its counter moves show the presenter walking along the side of the board
// into the view of the camera waiting for him, then standing on the square. Two runs of the script show the
// same pictures.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/gx/png_image.h"
#include "tests/e2e/classic_person_script.h"
#include "tests/e2e/program_paths.h"
#include "tests/e2e/program_process.h"
#include "tests/support/golden_picture.h"

namespace presenter_walk_program_e2e {  // unity builds join the end-to-end tests' files
namespace {

using classic_person_script::Picture;
using classic_person_script::Step;
using classic_person_script::Until;

// Pictures from a little after the counter sets off (the camera has gone on to the square it goes to and
// waits there) until after the presenter has stood on that square for a while.
constexpr int kFirstPictureAfter = 60;
constexpr int kPictureGap = 6;
constexpr int kPictures = 12;
constexpr int kMaxFrames = 2900;  // the walk's pictures are taken by frame 2730 or so

// The presenter's plum coat, lit or in shade: red over blue over a little green. The property bands' violet
// has more blue than red, and their blends with the squares' cream far more green.
bool Coat(const Host::GXRgba& c) {
    return c.r > c.b && c.b > c.g && c.r >= 2 * c.g && c.r - c.b < 40 && c.r > 20;
}

// Where the coat is on the screen: its pixels, their centre and whether any touch the screen's side.
struct Seen {
    int pixels = 0;
    double x = 0.0;
    double y = 0.0;
    bool clipped = false;
};

Seen FindCoat(const Host::GXPicture& picture) {
    Seen seen;
    for (std::uint32_t y = 0; y < picture.height; ++y) {
        for (std::uint32_t x = 0; x < picture.width; ++x) {
            if (Coat(picture.At(x, y))) {
                ++seen.pixels;
                seen.x += x;
                seen.y += y;
                seen.clipped = seen.clipped || x == 0 || x + 1 == picture.width;
            }
        }
    }
    if (seen.pixels > 0) {
        seen.x /= seen.pixels;
        seen.y /= seen.pixels;
    }
    return seen;
}

std::string Name(int i) {
    return "walk_" + std::to_string(i);
}

// The set-up of a game of the person against one computer seat; the hint on the board closed with the
// d-pad and A; the person's roll for the order of play, and the OK of "threw highest and goes first" once
// the dice are read; the person's roll at its go; then the pictures while the counter and the presenter move.
std::string ToTheFirstMove() {
    std::string script =
        classic_person_script::TwoSeatsToThePersonsFirstMove() + Picture(kFirstPictureAfter, Name(0).c_str());
    for (int i = 1; i < kPictures; ++i) {
        script += Picture(kPictureGap, Name(i).c_str());
    }
    return script;
}

struct WalkRun {
    program_process::ProcessRun run;
    std::vector<Host::GXPicture> pictures;
};

WalkRun PlayToTheWalk(const char* name) {
    const std::filesystem::path root = classic_person_script::SaveRoot(name);
    WalkRun walk{
        program_process::RunProcess({program_paths::Vantor(), "-NoFMV", "-saveroot=" + (root / "save").string(),
                                     "-frames=" + (root / "frames").string(), "-frameat=1", "-edition=tellus",
                                     classic_person_script::SeedOption(classic_person_script::kTwoSeatsSeed),
                                     "-MaxFrames=" + std::to_string(kMaxFrames)},
                                    ToTheFirstMove(), 600),
        {}};
    for (int i = 0; i < kPictures; ++i) {
        Host::GXPicture picture;
        if (!Host::ReadPng((root / "frames" / (Name(i) + ".png")).string(), picture)) {
            ADD_FAILURE() << "no picture " << Name(i) << "\n" << walk.run.err;
            break;
        }
        walk.pictures.push_back(std::move(picture));
    }
    std::filesystem::remove_all(root);
    return walk;
}

TEST(PresenterWalkProgramTest, TheFramesShowThePresenterWalkingAlongTheBoardTheSameEveryRun) {
    const WalkRun first = PlayToTheWalk("vantor-presenter-walk");
    EXPECT_EQ(first.run.status, 1) << first.run.err;  // the script ends, and the run at its limit
    ASSERT_EQ(first.pictures.size(), static_cast<std::size_t>(kPictures));

    // He comes in from the screen's right (the square's camera looks in from outside the board, so he
    // walks leftwards on the screen), strides along the side of the board (a straight line on the screen
    // too) and pulls up on the square, where he stands.
    std::vector<Seen> track;
    std::string where;
    for (const Host::GXPicture& picture : first.pictures) {
        track.push_back(FindCoat(picture));
        where += " (" + std::to_string(track.back().pixels) + " px at " +
                 std::to_string(static_cast<int>(track.back().x)) + "," +
                 std::to_string(static_cast<int>(track.back().y)) + ")";
    }
    // Before he walks in, at most his leading arm shows at the screen's right edge.
    const Seen& before = track.front();
    const double rightEdge = first.pictures.front().width * 0.95;
    EXPECT_TRUE(before.pixels < 100 || (before.clipped && before.x > rightEdge && before.pixels * 4 < track[1].pixels))
        << "in view before he walked in:" << where;
    std::vector<Seen> strides;
    for (std::size_t i = 1; i < track.size(); ++i) {
        const Seen& from = track[i - 1];
        const Seen& to = track[i];
        if (from.pixels > 1000 && to.pixels > 1000 && !from.clipped && from.x - to.x > 20.0) {
            if (strides.empty()) {
                strides.push_back(from);
            }
            strides.push_back(to);
        }
    }
    ASSERT_GE(strides.size(), 4u) << "no walk along the board:" << where;
    const Seen& start = strides.front();
    const Seen& end = strides.back();
    EXPECT_GT(start.x - end.x, 150.0) << where;
    for (const Seen& at : strides) {
        const double onLine = start.y + (end.y - start.y) * (at.x - start.x) / (end.x - start.x);
        EXPECT_NEAR(at.y, onLine, 4.0) << "off a straight walk:" << where;
    }
    for (std::size_t i = track.size() - 3; i < track.size(); ++i) {
        EXPECT_NEAR(track[i].x, end.x, 8.0) << "not standing where he pulled up:" << where;
        EXPECT_NEAR(track[i].y, end.y, 8.0) << "not standing where he pulled up:" << where;
    }
    // Mid-stride, and on the square as he pulls up (before the square's message comes over him).
    EXPECT_TRUE(golden::MatchesPicture("tests/e2e/golden", "presenter_walk_stride", first.pictures[5]));
    EXPECT_TRUE(golden::MatchesPicture("tests/e2e/golden", "presenter_walk_on_the_square", first.pictures[9]));

    const WalkRun second = PlayToTheWalk("vantor-presenter-walk-again");
    ASSERT_EQ(second.pictures.size(), first.pictures.size());
    for (std::size_t i = 0; i < first.pictures.size(); ++i) {
        EXPECT_TRUE(second.pictures[i].rgba == first.pictures[i].rgba)
            << "picture " << Name(static_cast<int>(i)) << " differs";
    }
}

}  // namespace
}  // namespace presenter_walk_program_e2e
