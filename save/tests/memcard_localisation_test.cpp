/*
 * Checks that card texts are looked up through the one living Localisation object: without it an
 * id gives a fixed fallback text, with it the name of the text.
 */
#include "save/storage/memcard_localisation.h"

#include <gtest/gtest.h>

#include <string>

namespace memcard_localisation_test {

using namespace KRELL::MEMCARD;

TEST(MemcardTexts, IdsNameTheirTextsAndUnknownIdsSaySo) {
    EXPECT_EQ(std::u16string(xPlatformLocaleGetStrCallback(44)), u"String not found");  // no table yet
    {
        Localisation table;
        EXPECT_EQ(Localisation::GetSingletonPtr(), &table);
        // No front-end string table is loaded here: the names stand for the texts.
        EXPECT_EQ(std::u16string(xPlatformLocaleGetStrCallback(44)), u"LC_RETRY");
        EXPECT_EQ(std::u16string(xPlatformLocaleGetStrCallback(24)), std::u16string(xPlatformLocaleGetStrCallback(25)));
        EXPECT_EQ(std::u16string(xPlatformLocaleGetStrCallback(62)), u"LC_LOAD_WARNING");
        // Gaps inside the range of ids answer just like ids outside it.
        for (const int id : {-1, 1, 12, 39, 51, 60, 63}) {
            EXPECT_EQ(std::u16string(xPlatformLocaleGetStrCallback(id)), u"String not found") << id;
        }
    }
    // The destructor has to clear the singleton pointer, or a later lookup would reach a dead
    // object.
    EXPECT_EQ(Localisation::GetSingletonPtr(), nullptr);
}

}  // namespace memcard_localisation_test
