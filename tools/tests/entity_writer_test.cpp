// The "Entity" text source: what it accepts, and the line it names when it refuses.
#include "tools/formats/entity_writer.h"

#include <gtest/gtest.h>

#include <string>

#include "framework/services/asset_handler.h"

namespace entity_writer_test {

TEST(EntitySource, RefusesMalformedStatementsNamingTheLine) {
    // A quote left open and an empty quoted name get the same message, as neither gives a usable
    // name. A missing entity name or class is reported without a line number.
    struct Case {
        const char* text;
        const char* error;
    } const cases[] = {
        {"entity a\nclass B\nattr X u32\n", "line 3: attr X: bad value"},
        {"entity a\nclass B\nattr X q 1\n", "line 3: unknown attribute kind 'q'"},
        {"entity a\nclass B\nattr X model\n", "line 3: attr X: bad value"},
        {"entity a\nclass B\nplugin P\n", "line 3: malformed 'plugin'"},
        {"entity a\nfrobnicate\n", "line 2: unknown statement 'frobnicate'"},
        {"class B\n", "an entity needs a name and a class"},
        {"entity a\nclass B\nattr \"Tag Offset vec 1 2 3 0\n", "line 3: attr needs a name and a kind"},
        {"entity a\nclass B\nattr \"\" u32 1\n", "line 3: attr needs a name and a kind"},
    };
    for (const Case& c : cases) {
        Tools::EntitySource source;
        std::string error;
        EXPECT_FALSE(Tools::ParseEntitySource(c.text, source, error)) << c.text;
        // The whole message is compared, so a change of wording in the parser has to be made here
        // too.
        EXPECT_EQ(error, c.error) << c.text;
    }
}

TEST(EntitySource, PutsAttributesAfterAPluginLineIntoItsBlock) {
    Tools::EntitySource source;
    std::string error;
    ASSERT_TRUE(
        Tools::ParseEntitySource("entity a # the name\nclass B\nposition 1 2 3\nattr S string two words\n"
                                 "attr \"House / Hotel Offset\" vec 0 0 -7 0\nplugin P 1\nattr V vec 1 2 3 4\n",
                                 source, error))
        << error;
    // Element 13 holds the y of "position 1 2 3", the second value of the translation in a matrix
    // of 16 floats.
    EXPECT_EQ(source.matrix[13], 2.0f);
    // S and the offset come before the plugin line and stay with the entity; V comes after it and
    // is found in the plug-in.
    ASSERT_EQ(source.attributes.size(), 2u);
    EXPECT_EQ(source.attributes[0].text, "two words");
    EXPECT_EQ(source.attributes[1].name, "House / Hotel Offset");  // a quoted name keeps its spaces
    // Vector words hold the bits of floats: -7 is -1.75 times 4, so sign 1, exponent 129 and
    // fraction .75 give 0xC0E00000.
    EXPECT_EQ(source.attributes[1].words[2], 0xC0E00000u);         // -7.0f
    ASSERT_EQ(source.plugins.size(), 1u);
    // The index is the number written after the name, not the place in the list, which is 0 here.
    EXPECT_EQ(source.plugins[0].index, 1u);
    EXPECT_EQ(source.plugins[0].attributes[0].words[3], 0x40800000u);  // 4.0f
}

TEST(EntitySource, NamesAModelAsTheEngineFindsItsAsset) {
    Tools::EntitySource source;
    std::string error;
    ASSERT_TRUE(Tools::ParseEntitySource("entity a\nclass B\nattr Mesh model die.rpm\n", source, error)) << error;
    const std::uint32_t* words = source.attributes[0].words;
    // The expected hash comes from the engine's own function, so the written name and the engine's
    // lookup cannot drift apart unnoticed.
    EXPECT_EQ(words[0], cVoskFileIdentifier::NameHashOf("die.rpm"));
    // The OR is zero only if each of the three remaining words is zero.
    EXPECT_EQ(words[1] | words[2] | words[3], 0u);
}

}  // namespace entity_writer_test
