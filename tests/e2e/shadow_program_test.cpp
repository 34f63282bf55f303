// The engine program driven by a remote script alone, writing the frames it shows: a person sets up a seeded
// Classic game against one computer seat and rolls at its first go, and the pictures taken while its lantern
// hops and once it stands on its square show the board's sun casting the piece's outline onto the squares
// beside it, and the presenter's round shadow, which a ray cast down from him keeps on the board.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/gx/png_image.h"
#include "tests/e2e/classic_person_script.h"
#include "tests/e2e/program_paths.h"
#include "tests/e2e/program_process.h"
#include "tests/support/golden_picture.h"

namespace shadow_program_e2e {  // unity builds join the end-to-end tests' files
namespace {

using classic_person_script::Picture;

constexpr int kMaxFrames = 2900;

// The squares' cream as the sun lights it, and the share of it a shadow leaves: the sun's shadow level of
// eight tenths takes four fifths of the light away.
constexpr int kCream[3] = {180, 160, 148};
constexpr int kShadowLeft = 5;  // a fifth of the colour
constexpr int kTolerance = 6;

// Pixels of a square in the shadow of something that stands on it.
int ShadowedCream(const Host::GXPicture& picture) {
    int count = 0;
    for (std::uint32_t y = 0; y < picture.height; ++y) {
        for (std::uint32_t x = 0; x < picture.width; ++x) {
            const Host::GXRgba c = picture.At(x, y);
            const int rgb[3] = {c.r, c.g, c.b};
            bool shadowed = true;
            for (int i = 0; i < 3; ++i) {
                shadowed = shadowed && std::abs(rgb[i] - kCream[i] / kShadowLeft) <= kTolerance;
            }
            count += shadowed ? 1 : 0;
        }
    }
    return count;
}

Host::GXPicture Read(const std::filesystem::path& frames, const std::string& name) {
    Host::GXPicture picture;
    EXPECT_TRUE(Host::ReadPng((frames / (name + ".png")).string(), picture)) << "no picture " << name;
    return picture;
}

// The person's first move: a frame while its lantern is in the air between squares, and one once it stands
// on the square it went to, the presenter standing behind it, before the square's message comes up.
TEST(ShadowProgramTest, ThePiecesOutlineLiesOnTheSquaresAwayFromTheSunWhileItHopsAndWhereItStands) {
    const std::filesystem::path root = classic_person_script::SaveRoot("vantor-shadows");
    const std::string script =
        classic_person_script::TwoSeatsToThePersonsFirstMove() + Picture(20, "hopping") + Picture(90, "standing");
    const program_process::ProcessRun run =
        program_process::RunProcess({program_paths::Vantor(), "-NoFMV", "-saveroot=" + (root / "save").string(),
                                     "-frames=" + (root / "frames").string(), "-frameat=1", "-edition=tellus",
                                     classic_person_script::SeedOption(classic_person_script::kTwoSeatsSeed),
                                     "-MaxFrames=" + std::to_string(kMaxFrames)},
                                    script, 600);
    EXPECT_EQ(run.status, 1) << run.err;  // the script ends, and the run at its limit
    EXPECT_EQ(run.err.find("is not modelled by the host"), std::string::npos) << run.err;

    const Host::GXPicture hopping = Read(root / "frames", "hopping");
    const Host::GXPicture standing = Read(root / "frames", "standing");
    // A piece's shadow is its outline darkening the squares it falls on: in the air it lies apart from the
    // lantern, on the square beside its foot.
    EXPECT_GT(ShadowedCream(hopping), 150);
    EXPECT_GT(ShadowedCream(standing), 100);
    EXPECT_TRUE(golden::MatchesPicture("tests/e2e/golden", "shadow_piece_hopping", hopping));
    EXPECT_TRUE(golden::MatchesPicture("tests/e2e/golden", "shadow_piece_and_presenter_standing", standing));
    std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace shadow_program_e2e
