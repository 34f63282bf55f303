/*
 * Tests the fix-up that makes a category image usable in place, turning its offsets into
 * addresses, and the renaming of speech banks for a language. Good images come from the writer,
 * and one is typed in byte by byte as an independent check. Bad ones are made by damaging a good
 * image, exceeding a limit or cutting the end off, and must be refused with their bytes unchanged.
 * The events can be searched only after the fix-up has succeeded.
 */
#include "audio/runtime/brisel/category_data.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "audio/runtime/tests/console_image.h"
#include "platform/os/os_address_space.h"
#include "tools/sound/sound_category_writer.h"

namespace category_data_test {

namespace rt = audio::BriselRT;
using audio_runtime_test::ConsoleImage;

// Built to reach several branches at once: a reverb of 200 is above the limit of 127, one sound
// has a variation and the other has none, and the second event has no sounds. Its sizes and the
// order of its events decide the byte positions used by the damage cases below, so a change here
// moves those too.
Tools::CategoryLayout DiceCategory() {
    Tools::CategoryLayout layout;
    layout.bankFlags = 3;
    layout.bankName = "Game/dice_S";
    layout.categoryClass = 7;
    Tools::CategoryEvent roll;
    roll.eventId = 0x1111;
    roll.minReverb = 200;
    roll.maxReverb = 90;
    roll.sounds = {Tools::CategorySound{0x10, {{5, 0, 2, 0xAB}, {1, 0, 3, 0xCD}}, Tools::CategoryVariation{9, 10, 20}},
                   Tools::CategorySound{0, {{1, 0, 4, 0xEF}}, std::nullopt}};
    Tools::CategoryEvent silent;
    silent.eventId = 0x2222;
    layout.events = {roll, silent};
    return layout;
}

TEST(CategoryData, FixUpTurnsOffsetsIntoAddressesAndClampsReverb) {
    ConsoleImage image("dice.cat", Tools::WriteCategoryImage(DiceCategory()));
    ASSERT_TRUE(rt::FixUpCategoryData(image.View())) << image.View().Error();
    EXPECT_STREQ(rt::BankName(*rt::CategoryHeader(image.Data())), "Game/dice_S");
    EXPECT_EQ(rt::CategoryHeader(image.Data())->mFlags, 3);
    const rt::CCategoryData& category = *rt::CategoryRecord(image.Data());
    EXPECT_EQ(category.mClass.Get(), 7u);
    const rt::CEventData* roll = rt::FindEvent(category, 0x1111);
    ASSERT_NE(roll, nullptr);
    // The minimum of 200 is cut to 127; the maximum of 90 is within range and stays, even though
    // it is now the smaller of the two.
    EXPECT_EQ(roll->mMinReverb, 127);
    EXPECT_EQ(roll->mMaxReverb, 90);
    const rt::CSoundData* sounds = rt::Sounds(*roll);
    EXPECT_EQ(sounds[0].mFlags.Get(), 0x10);
    ASSERT_EQ(sounds[0].mNumberOfSamples.Get(), 2);
    EXPECT_EQ(rt::Samples(sounds[0])[1].mSampleIndex.Get(), 3);
    EXPECT_EQ(rt::Samples(sounds[0])[1].mNameHash.Get(), 0xCDu);
    EXPECT_EQ(rt::Variation(sounds[0])->mMaxTime.Get(), 20);
    EXPECT_EQ(rt::Variation(sounds[1]), nullptr);
    EXPECT_EQ(rt::Samples(sounds[1])[0].mSampleIndex.Get(), 4);
    // An event without sounds is treated like a missing one, so callers never receive an event
    // that has nothing to play.
    for (const std::uint32_t id : {0u, 0x2222u, 0x3333u}) {  // none, no sounds, unknown
        EXPECT_EQ(rt::FindEvent(category, id), nullptr) << id;
    }
}

// Written by hand, so that the writer and the reader can't share a misreading.
TEST(CategoryData, HandAssembledImageRelocatesEachField) {
    // The offsets add up as follows: 8 bytes of header and 12 of category put the event at 0x14,
    // its 48 bytes end at 0x44 where the sound starts, and 12 more lead to the sample at 0x50 and
    // the name at 0x60.
    const std::vector<std::uint8_t> bytes = {
        0x06, 0x66, 13, 0x01, 0x00, 0x00, 0x00, 0x60,                            // header: bank name at 0x60
        0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x14, 0x00, 0x00, 0x00, 0x02,  // one event at 0x14, class 2
        // event at 0x14: id 0x0A0B0C0D, one sound at 0x44, flags 0x0100, limit 3, reverb 0x80/0x7F
        0x0A, 0x0B, 0x0C, 0x0D, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x32, 0x00, 0x00, 0x00, 0x44, 0x01, 0x00,
        0x00, 0x03, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 150, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 0x80, 0x7F, 0, 0,
        // sound at 0x44: samples at 0x50, one of them, no variation
        0x00, 0x00, 0x00, 0x50, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00,
        // sample at 0x50
        0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x09, 0x00, 0x00, 0x12, 0x34, 0x56, 0x78, 'b', 'a', 'n',
        'k', 0, 0, 0, 0};
    ConsoleImage image("hand.cat", bytes);
    ASSERT_TRUE(rt::FixUpCategoryData(image.View())) << image.View().Error();
    // Offsets count from the start of the image, so a relocated field must equal this address plus
    // the old offset.
    const std::uint32_t base = Host::AddressSpace::ToConsole(image.Data());
    // Reads four bytes with the highest first, without the runtime's own types, so that an error
    // in those cannot hide here.
    const auto word = [&](std::uint32_t at) {
        const std::uint8_t* p = image.Data() + at;
        return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
    };
    EXPECT_EQ(word(0x04), base + 0x60);
    EXPECT_EQ(word(0x0C), base + 0x14);
    // The event keeps the offset of its sounds 12 bytes in, at 0x20 of the image.
    EXPECT_EQ(word(0x14 + 12), base + 0x44);
    EXPECT_EQ(word(0x44), base + 0x50);
    // An offset of 0 means that there is no variation. Adding the base to it would turn that into
    // a pointer to the header.
    EXPECT_EQ(word(0x44 + 8), 0u);  // none stays none
    // Byte 44 of the event held 0x80, which is 128, and has been cut to 127.
    EXPECT_EQ(image.Data()[0x14 + 44], 127);
    const rt::CEventData* event = rt::FindEvent(*rt::CategoryRecord(image.Data()), 0x0A0B0C0D);
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event->mMinRetriggerTime.Get(), 150u);
    EXPECT_EQ(event->mInstanceLimit, 3);
    EXPECT_EQ(rt::Samples(rt::Sounds(*event)[0])[0].mNameHash.Get(), 0x12345678u);
}

// A label for the failure message, and a function that spoils a copy of the good image.
struct BadCase {
    const char* mWhat;
    std::function<void(std::vector<std::uint8_t>&)> mDamage;
};

// Writes the highest byte first, the order the image uses. The four bytes from the given position
// must lie inside the vector, as there is no check.
void PutWord(std::vector<std::uint8_t>& bytes, std::uint32_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes[at + static_cast<std::uint32_t>(i)] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
    }
}

TEST(CategoryData, BadImagesAreRefusedUnchanged) {
    Tools::CategoryLayout big = DiceCategory();
    // Eleven is one over the limit of ten. The layout is built directly, without the recipe parser
    // and its own limits, so this tests the reader's check.
    big.events[0].sounds.resize(11, big.events[0].sounds[1]);
    Tools::CategoryLayout manySamples = DiceCategory();
    manySamples.events[0].sounds[1].samples.resize(11);
    Tools::CategoryLayout longName = DiceCategory();
    longName.bankName = std::string(256, 'b');
    // The 20 bytes before the events are the header and the category; two events of 48 bytes bring
    // the sounds to 20 + 96 = 116.
    const std::vector<std::uint8_t> good = Tools::WriteCategoryImage(DiceCategory());
    // Layout of the good image: events at 20 (48 each), the first event's sounds at 116.
    const std::vector<BadCase> cases = {
        {"version 12", [](auto& b) { b[2] = 12; }},
        {"version 14", [](auto& b) { b[2] = 14; }},
        {"file type 0x0667", [](auto& b) { b[1] = 0x67; }},
        {"events past the end", [](auto& b) { PutWord(b, 8, 0x01000000); }},
        {"events misaligned", [](auto& b) { PutWord(b, 12, 21); }},
        {"sounds shared by two events",
         [](auto& b) {
             // The second event starts at 68. Its count, 4 bytes in, becomes 1, and its offset, 12
             // bytes in, points at 116, where the first event's sounds already are. Fixing up both
             // would relocate the same sounds twice.
             PutWord(b, 20 + 48 + 4, 1);
             PutWord(b, 20 + 48 + 12, 116);
         }},
        {"sounds over the event list", [](auto& b) { PutWord(b, 20 + 12, 20); }},
        {"samples past the end", [](auto& b) { PutWord(b, 116, static_cast<std::uint32_t>(b.size()) - 8); }},
        {"samples across a sound", [](auto& b) { PutWord(b, 116, 116); }},
        {"variation past the end", [](auto& b) { PutWord(b, 116 + 8, 0x7FFFFFF0); }},
        {"unfollowed offset past the end", [](auto& b) { PutWord(b, 20 + 48 + 12, 0x7FFFFFF0); }},
        {"bank name not terminated", [](auto& b) { b.back() = 'x', b[b.size() - 2] = 'x'; }},
    };
    // One case damages an offset whose event has a count of 0, so offsets are checked even where
    // nothing would be read through them.
    for (const BadCase& c : cases) {
        std::vector<std::uint8_t> bytes = good;
        c.mDamage(bytes);
        ConsoleImage image("bad.cat", bytes);
        EXPECT_FALSE(rt::FixUpCategoryData(image.View())) << c.mWhat;
        EXPECT_NE(image.View().Error(), "") << c.mWhat;
        // The bytes must match exactly, so an image has to be checked completely before the first
        // offset in it is changed.
        EXPECT_EQ(image.Bytes(), bytes) << c.mWhat;
    }
    // These images are well formed but exceed a limit: too many sounds, too many samples, or a
    // bank name of 256 characters.
    for (const Tools::CategoryLayout* layout : {&big, &manySamples, &longName}) {
        const std::vector<std::uint8_t> bytes = Tools::WriteCategoryImage(*layout);
        ConsoleImage image("bad.cat", bytes);
        EXPECT_FALSE(rt::FixUpCategoryData(image.View()));
        EXPECT_EQ(image.Bytes(), bytes);
    }
}

TEST(CategoryData, EveryTruncationIsRefusedUnchanged) {
    const std::vector<std::uint8_t> good = Tools::WriteCategoryImage(DiceCategory());
    // Starts with an empty image and grows by one byte, so cuts fall inside fields as well as
    // between records.
    for (std::size_t size = 0; size + 4 <= good.size(); ++size) {  // the last word holds only the name's padding
        const std::vector<std::uint8_t> bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(size));
        ConsoleImage image("cut.cat", bytes);
        EXPECT_FALSE(rt::FixUpCategoryData(image.View())) << size;
        EXPECT_EQ(image.Bytes(), bytes) << size;
    }
}

// Only a name ending in a capital "_S" is changed: the part after the last slash, of either kind,
// is replaced by the language's name. Under Game a Localised folder is put in between, while Board
// gets none. A null language leaves the name alone.
TEST(CategoryData, SpeechBanksMoveToTheLanguage) {
    struct Case {
        const char* mName;
        const char* mPath;
        const char* mResult;
    };
    for (const Case& c :
         {Case{"Game/lines_S", "French_S", "Game/Localised/French_S"},
          Case{"Board\\lines_S", "French_S", "Board\\French_S"}, Case{"Game/dice", "French_S", "Game/dice"},
          Case{"Game/dice_s", "French_S", "Game/dice_s"}, Case{"Game/lines_S", nullptr, "Game/lines_S"}}) {
        std::string name = c.mName;
        // True does not mean that the name changed; names that need no change succeed as well.
        EXPECT_TRUE(rt::ModifyLocBankName(c.mPath, name));
        EXPECT_EQ(name, c.mResult) << c.mName;
    }
    // The folder of 250 characters, a slash and the 8 of "French_S" make 259, which is too long
    // for a bank name.
    std::string tooLong = std::string(250, 'f') + "/lines_S";  // the folder stays, the path follows
    EXPECT_FALSE(rt::ModifyLocBankName("French_S", tooLong));
}

}  // namespace category_data_test
