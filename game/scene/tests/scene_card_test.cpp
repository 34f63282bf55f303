/*
 * Checks how a card stores its description key and what a reset leaves: a long key is cut to its
 * first thirty characters and still terminated, while Create clears the type, values and popup but
 * not the picture or key.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "game/rules/classic/scene_card.h"

namespace {

TEST(SceneCardTest, KeyKeepsAtMostThirtyCharacters) {
    struct Case {
        std::string key;
        std::string kept;
    };
    const std::string thirty(30, 'k');
    const Case cases[] = {
        {"", ""},
        {"CARD_Short", "CARD_Short"},
        {thirty, thirty},
        {thirty + "x", thirty},
        {thirty + "xyz0123456789", thirty},
    };
    for (const Case& c : cases) {
        cVNCard card;
        // The fill rules out a terminator left over from zeroed memory: a '\0' found below was
        // written by Init.
        std::memset(card.m_DescriptionStringID, 'z', sizeof(card.m_DescriptionStringID));
        EXPECT_TRUE(card.Init(cVNCard::eCT_Collect, CardType::Great, c.key.c_str(), 7, 50, -1));
        EXPECT_EQ(std::string(card.m_DescriptionStringID), c.kept) << c.key.size();
        EXPECT_EQ(card.m_DescriptionStringID[cVNCard::kDescriptionLength - 1], '\0');
    }
}

TEST(SceneCardTest, CreateEmptiesTheCardButKeepsPictureAndKey) {
    cVNCard card;
    // Init gets non-zero values here, so that the zeros checked after Create can only come from
    // Create.
    ASSERT_TRUE(card.Init(cVNCard::eCT_Repair, CardType::Repairs, "CARD_Repairs", 12, 40, 115));
    EXPECT_EQ(card.m_SecondaryValue, 115);
    card.Create();
    EXPECT_EQ(card.m_CardType, cVNCard::eCT_None);
    EXPECT_EQ(card.m_Value, 0);
    EXPECT_EQ(card.m_SecondaryValue, 0);
    EXPECT_EQ(card.m_ePopup, cVNCard::kNoPopup);
    EXPECT_EQ(card.m_DialogCardType, CardType::Repairs);
    EXPECT_STREQ(card.m_DescriptionStringID, "CARD_Repairs");
}

}  // namespace
