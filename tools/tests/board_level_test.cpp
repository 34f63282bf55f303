// The board level: forty squares round the board from the table's rows, then the level source's entities.
#include "tools/formats/board_level.h"

#include <gtest/gtest.h>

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

}  // namespace
