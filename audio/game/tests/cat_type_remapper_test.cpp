/*
 * Pins down the limits and lookups of the two remapping tables: 30 types in one list and three
 * base categories in one remapper. Input past either limit must be turned away without disturbing
 * earlier entries, which the later lookups confirm.
 */
#include "audio/game/cat_type_remapper.h"

#include <gtest/gtest.h>

namespace cat_type_remapper_test {

TEST(CatTypeRemapper, ThirtyTypesAListAndAReplacedTypeKeepsItsPlace) {
    audio::CatTypeRemapper list;
    for (std::uint32_t type = 1; type <= 31; ++type) {
        // Each category encodes its type, so type 30 must read back as 130.
        list.SetRemapCategory(type, 100 + type);
    }
    EXPECT_EQ(list.GetNumTypes(), 30u);
    EXPECT_EQ(list.FindType(31), nullptr);  // the 31st was ignored
    // Replacing must work even when the list is full, without using another slot.
    list.SetRemapCategory(7, 999);
    EXPECT_EQ(list.GetNumTypes(), 30u);
    ASSERT_NE(list.FindType(7), nullptr);
    EXPECT_EQ(list.FindType(7)->mCat, 999u);
    EXPECT_EQ(list.FindType(30)->mCat, 130u);
}

TEST(CatTypeRemapper, ThreeBaseCategoriesRemapByType) {
    audio::CatMultiTypeRemapper remapper;
    audio::CatTypeRemapper* steps = remapper.CreateNewBaseCategory(0xA);
    ASSERT_NE(steps, nullptr);
    steps->SetRemapCategory(2, 0xA2);
    EXPECT_EQ(remapper.CreateNewBaseCategory(0xA), steps);  // no second list for a base category
    EXPECT_NE(remapper.CreateNewBaseCategory(0xB), nullptr);
    EXPECT_NE(remapper.CreateNewBaseCategory(0xC), nullptr);
    EXPECT_EQ(remapper.GetNumRemapLists(), 3u);
    EXPECT_EQ(remapper.CreateNewBaseCategory(0xD), nullptr);
    EXPECT_EQ(remapper.FindBaseCat(0xD), nullptr);

    struct Case {
        std::uint32_t category;
        int type;
        bool remapped;
        std::uint32_t after;
    };
    // In order: a listed type, an unlisted type, an empty list, and a base category with no list.
    for (const Case& c :
         {Case{0xA, 2, true, 0xA2}, Case{0xA, 3, false, 0xA}, Case{0xB, 2, false, 0xB}, Case{0xE, 2, false, 0xE}}) {
        // RemapCategory rewrites its argument in place, so it gets a mutable copy; a miss must
        // leave it unchanged.
        std::uint32_t category = c.category;
        EXPECT_EQ(remapper.RemapCategory(category, c.type), c.remapped) << c.category << "/" << c.type;
        EXPECT_EQ(category, c.after) << c.category << "/" << c.type;
    }
}

}  // namespace cat_type_remapper_test
