// The board level: forty squares round the board from the table's rows, then the level source's entities.
#include "tools/formats/board_level.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace {

std::vector<Tools::BoardSquare> Squares(std::size_t count) {
    std::vector<Tools::BoardSquare> squares(count);
    for (std::size_t i = 0; i < count; ++i) {
        squares[i] = {i % 5 == 0 ? 3u : 0u, static_cast<std::uint32_t>(100 + i), 0, static_cast<std::int32_t>(i % 8),
                      "Key" + std::to_string(i)};
    }
    return squares;
}

std::uint32_t Attribute(const Tools::EntitySource& entity, const char* name) {
    for (const Tools::EntityAttribute& a : entity.attributes) {
        if (a.name == name) {
            return a.words[0];
        }
    }
    ADD_FAILURE() << entity.name << " has no " << name;
    return 0;
}

TEST(BoardLevel, SquaresComeFirstRoundTheEdgeThenTheSourcesEntities) {
    std::vector<Tools::EntitySource> level;
    std::string error;
    ASSERT_TRUE(Tools::BuildBoardLevel(Squares(40),
                                       "# dice\nentity Vantor_Die1\nclass HybridNonCombatBasic\nposition 1 2 3\n\n"
                                       "entity CollisionPlane\nclass HybridNonCombatBasic\n",
                                       level, error))
        << error;
    ASSERT_EQ(level.size(), 42u);
    EXPECT_EQ(level[1].name, "Key1");          // a property is named by its key
    EXPECT_EQ(level[5].name, "Square05Key5");  // any other square by its place too
    for (std::uint32_t i = 0; i < 40; ++i) {
        EXPECT_EQ(level[i].className, "HybridVNTile");
        EXPECT_EQ(Attribute(level[i], "The Index Of The Tile"), i);
        EXPECT_EQ(Attribute(level[i], "The Value Of The Tile"), 100 + i);
    }
    EXPECT_EQ(Attribute(level[7], "The Group Of The Tile"), 7u);
    // Ten squares a side: the corners sit at (50, 50), (-50, 50), (-50, -50) and (50, -50).
    const std::size_t corners[] = {0, 10, 20, 30};
    const float x[] = {50, -50, -50, 50};
    const float z[] = {50, 50, -50, -50};
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(level[corners[c]].matrix[12], x[c]) << c;
        EXPECT_EQ(level[corners[c]].matrix[14], z[c]) << c;
    }
    EXPECT_EQ(level[40].name, "Vantor_Die1");
    EXPECT_EQ(level[40].matrix[13], 2.0f);
    EXPECT_EQ(level[41].name, "CollisionPlane");
}

// A square's axes read alike on every side: z points out from the board and x back along the way round,
// so what stands on a square in its own axes (pieces, buildings, tags, the presenter facing the way round)
// stands alike on all four sides. The axes carry the square's size: a side across, its thickness up, so a
// box of the square's matrix over the unit cube covers the square and meets its neighbours.
TEST(BoardLevel, EverySidesSquaresAreTurnedToFaceTheWayRound) {
    std::vector<Tools::EntitySource> level;
    std::string error;
    ASSERT_TRUE(Tools::BuildBoardLevel(Squares(40), "", level, error)) << error;
    for (std::size_t i = 0; i < 40; ++i) {
        SCOPED_TRACE(i);
        const float* m = level[i].matrix;
        const std::array<float, 2> here = Tools::SquareCentre(i);
        // The way round from this square (a corner's from the square before it on its own side).
        const std::size_t from = i % 10 == 0 ? i : i - 1;
        const std::array<float, 2> a = Tools::SquareCentre(from);
        const std::array<float, 2> b = Tools::SquareCentre(from + 1);
        const float way[2] = {b[0] - a[0], b[1] - a[1]};  // one side's length
        EXPECT_EQ(m[0], -way[0]);
        EXPECT_EQ(m[2], -way[1]);
        EXPECT_EQ((std::array{m[4], m[5], m[6]}), (std::array{0.0f, Tools::kSquareThickness, 0.0f}));
        // z out from the board: a square between the corners lies on the side its larger coordinate names.
        if (i % 10 != 0) {
            const bool onX = std::fabs(here[0]) > std::fabs(here[1]);
            EXPECT_EQ(m[8], onX ? here[0] / Tools::kBoardEdge * Tools::kSquareStep : 0.0f);
            EXPECT_EQ(m[10], onX ? 0.0f : here[1] / Tools::kBoardEdge * Tools::kSquareStep);
        }
        // A turn about y: z is x turned a quarter, and nothing tilts.
        EXPECT_EQ(m[8], -m[2]);
        EXPECT_EQ(m[10], m[0]);
        EXPECT_EQ(m[1], 0.0f);
        EXPECT_EQ(m[9], 0.0f);
    }
}

TEST(BoardLevel, AnotherCountOfSquaresOrABrokenSourceIsRefused) {
    std::vector<Tools::EntitySource> level;
    std::string error;
    EXPECT_FALSE(Tools::BuildBoardLevel(Squares(39), "", level, error));
    EXPECT_NE(error.find("39"), std::string::npos) << error;
    EXPECT_FALSE(Tools::BuildBoardLevel(Squares(41), "", level, error));
    EXPECT_FALSE(Tools::BuildBoardLevel(Squares(40), "entity A\nclass B\nattr X bogus 1\n", level, error));
    EXPECT_NE(error.find("bogus"), std::string::npos) << error;
    EXPECT_TRUE(level.empty());
    ASSERT_TRUE(Tools::BuildBoardLevel(Squares(40), "", level, error));
    EXPECT_EQ(level.size(), 40u);
}

TEST(BoardLevel, EntitiesGoToTheGameModulesStreamsByWhatTheyAre) {
    std::vector<Tools::EntitySource> level;
    std::string error;
    ASSERT_TRUE(Tools::BuildBoardLevel(Squares(40), R"(entity TokenA
class HybridVNToken
attr Index u32 4
entity TokenB
class HybridVNToken
attr Index u32 0
entity PlayerBlue
class HybridVNPlayer
entity Vantor_Die1
class HybridNonCombatBasic
entity CollisionPlane
class HybridNonCombatBasic
entity Sparks
class HybridPyraEffect
)",
                                       level, error))
        << error;
    Tools::BoardLevelStreams streams;
    ASSERT_TRUE(Tools::SplitBoardLevel(level, streams, error)) << error;
    EXPECT_EQ(streams.board.size(), 40u);
    ASSERT_EQ(streams.pieces.size(), 2u);
    EXPECT_EQ(streams.pieces[1].name, "Vantor_Die1");
    ASSERT_EQ(streams.environment.size(), 2u);
    EXPECT_EQ(streams.environment[0].name, "CollisionPlane");
    ASSERT_EQ(streams.tokens.size(), 2u);
    EXPECT_EQ(streams.tokens.at(4)[0].name, "TokenA");

    std::vector<Tools::StreamFile> files;
    ASSERT_TRUE(Tools::WriteBoardLevelStreams(streams, "Tellus", {"EN-GB", "FR-FR"}, files, error)) << error;
    std::vector<std::string> paths;
    for (const Tools::StreamFile& file : files) {
        EXPECT_FALSE(file.bytes.empty()) << file.path;
        paths.push_back(file.path);
    }
    EXPECT_EQ(paths, (std::vector<std::string>{"ENV_Tellus.rpk", "PIECES_Tellus.rpk", "BOARD_Tellus/EN-GB.rpk",
                                               "BOARD_Tellus/FR-FR.rpk", "PIECES_Tellus/PIECE_1_Tellus.rpk",
                                               "PIECES_Tellus/PIECE_5_Tellus.rpk"}));

    // A token's own assets travel in its seat's stream only; assets of a token the level has not are refused.
    streams.tokenAssets[4].push_back({"TGA", "token_5.tga", std::vector<std::uint8_t>(64, 7)});
    std::vector<Tools::StreamFile> withPicture;
    ASSERT_TRUE(Tools::WriteBoardLevelStreams(streams, "Tellus", {"EN-GB"}, withPicture, error)) << error;
    ASSERT_EQ(withPicture.size(), files.size() - 1);
    EXPECT_EQ(withPicture[3].path, "PIECES_Tellus/PIECE_1_Tellus.rpk");
    EXPECT_EQ(withPicture[3].bytes, files[4].bytes);
    EXPECT_EQ(withPicture[4].path, "PIECES_Tellus/PIECE_5_Tellus.rpk");
    EXPECT_GT(withPicture[4].bytes.size(), files[5].bytes.size());
    streams.tokenAssets[5].push_back({"TGA", "token_6.tga", std::vector<std::uint8_t>(64, 7)});
    EXPECT_FALSE(Tools::WriteBoardLevelStreams(streams, "Tellus", {"EN-GB"}, withPicture, error));
    EXPECT_NE(error.find("token 5"), std::string::npos) << error;
    EXPECT_TRUE(withPicture.empty());

    // A token must say which seat stream it belongs to.
    for (const char* token : {"entity T\nclass HybridVNToken\n", "entity T\nclass HybridVNToken\nattr Index f32 1\n"}) {
        ASSERT_TRUE(Tools::BuildBoardLevel(Squares(40), token, level, error)) << error;
        EXPECT_FALSE(Tools::SplitBoardLevel(level, streams, error)) << token;
        EXPECT_NE(error.find("token T"), std::string::npos) << error;
        EXPECT_TRUE(streams.tokens.empty());
    }
}

TEST(BoardLevel, APieceNumberIsAWholeNumberFromOne) {
    std::uint32_t number = 0;
    EXPECT_TRUE(Tools::ParsePieceNumber("29", number));
    EXPECT_EQ(number, 29u);
    for (const char* bad : {"", "0", "-1", "2x", " 3", "99999999999"}) {
        EXPECT_FALSE(Tools::ParsePieceNumber(bad, number)) << bad;
        EXPECT_EQ(number, 29u) << bad;
    }
}

}  // namespace
