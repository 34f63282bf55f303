/*
 * Tests how categories and sound banks share the streamer's slots. Registering a fixed-up category
 * claims a category id and a bank slot found by name, and writes that slot into the category's
 * samples; bank data may be attached to the slot afterwards. Removing categories and unregistering
 * banks drops references until the slot is free. The fixture sets up the heap and streamer that
 * all of this runs on, and captures trace text and breaks for the error paths.
 */
#include "audio/runtime/brisel/map_streamer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "audio/engine/banks/snd_bank.h"
#include "audio/engine/tests/engine_start.h"
#include "audio/runtime/brisel/audio_heap.h"
#include "audio/runtime/tests/console_image.h"
#include "audio/runtime/tests/trace_capture.h"
#include "tools/sound/sound_bank_writer.h"
#include "tools/sound/sound_bath_table.h"
#include "tools/sound/sound_category_writer.h"

namespace map_streamer_test {

namespace rt = audio::BriselRT;
using audio_runtime_test::ConsoleImage;

// Gives one event with a sound of two samples and one event with no sounds, so that lookups can be
// tried on both. Only the bank name differs between categories.
Tools::CategoryLayout Category(const std::string& bank) {
    Tools::CategoryLayout layout;
    layout.bankName = bank;
    Tools::CategoryEvent roll;
    roll.eventId = 0x1111;
    roll.sounds = {Tools::CategorySound{0, {{1, 0, 1, 0xAA}, {1, 0, 2, 0xBB}}, std::nullopt}};
    Tools::CategoryEvent silent;
    silent.eventId = 0x2222;
    layout.events = {roll, silent};
    return layout;
}

class MapStreamer : public ::testing::Test {
protected:
    void SetUp() override {
        // The heap is opened before the streamer exists and closed after it is gone, so the
        // streamer never outlives its memory.
        rt::gHeap.InitOwned(0x100000);
        mStreamer = std::make_unique<rt::TbMapStreamer>();
        ASSERT_TRUE(mStreamer->AddNewBlock());
        mStreamer->SetBankType("");
    }
    void TearDown() override {
        mStreamer.reset();
        rt::gHeap.Close();
    }

    // A fixed-up category image in console memory, kept for the test.
    void* Image(const Tools::CategoryLayout& layout) {
        // ConsoleImage can be neither copied nor moved, so the growing vector holds pointers.
        // Keeping the images until the fixture ends also keeps their shared arena from being reset
        // between registrations.
        auto& image = mImages.emplace_back(std::make_unique<ConsoleImage>("cat", Tools::WriteCategoryImage(layout)));
        EXPECT_TRUE(rt::FixUpCategoryData(image->View()));
        return image->Data();
    }
    // Reads index 1, the second sample of the first event's first sound, so patching only the
    // leading sample would not be enough.
    static std::uint32_t BankOfFirstSample(void* image) {
        const rt::CCategoryData& category = *rt::CategoryRecord(image);
        return rt::Samples(rt::Sounds(rt::Events(category)[0])[0])[1].mBankIndex.Get();
    }

    audio_runtime_test::TraceCapture mCapture;
    std::vector<std::unique_ptr<ConsoleImage>> mImages;
    std::unique_ptr<rt::TbMapStreamer> mStreamer;
};

TEST_F(MapStreamer, CategoriesSharingABankShareItsSlotUntilTheLastGoes) {
    void* other = Image(Category("Game/other"));
    void* dice = Image(Category("Game\\dice"));
    void* moreDice = Image(Category("Game/dice"));
    // Takes bank slot 0, so the dice bank lands in slot 1 and its index can be told from the 0
    // that a removed category goes back to.
    ASSERT_EQ(mStreamer->RegisterFixedUpCategoryData(nullptr, other, 0, 0x99), 1u);
    const std::uint32_t first = mStreamer->RegisterFixedUpCategoryData(nullptr, dice, 0, 0x51);
    // The backslash and slash spellings lead to the same bank, so this category takes a new id but
    // no new bank slot.
    const std::uint32_t second = mStreamer->RegisterFixedUpCategoryData(nullptr, moreDice, 0, 0x52);
    EXPECT_EQ(first, 2u);
    EXPECT_EQ(second, 3u);
    EXPECT_EQ(mStreamer->BankExists("Game/dice.sdt"), 1);
    EXPECT_EQ(BankOfFirstSample(dice), 1u);
    EXPECT_EQ(BankOfFirstSample(moreDice), 1u);
    EXPECT_EQ(mStreamer->GetBankRefCount(1), 3);
    EXPECT_EQ(mStreamer->GetContainer(first)->mGameIndex, 0x51u);

    const rt::CCategoryContainer* container = mStreamer->GetContainer(first);
    EXPECT_EQ(container->MapEvent(rt::TbAudioEvent(first, 0x1111)), &rt::Events(*container->GetCategory())[0]);
    // Id 0, the event without sounds and an unknown id all map to null.
    for (const std::uint32_t id : {0u, 0x2222u, 0x3333u}) {
        EXPECT_EQ(container->MapEvent(rt::TbAudioEvent(first, id)), nullptr) << id;
    }

    // Removal clears the bank index in this category's samples, while the bank stays for the other
    // category.
    EXPECT_TRUE(mStreamer->RemoveCategory(first));
    EXPECT_EQ(BankOfFirstSample(dice), 0u);
    EXPECT_EQ(mStreamer->BankExists("Game/dice.sdt"), 1);
    EXPECT_TRUE(mStreamer->RemoveCategory(second));
    EXPECT_EQ(mStreamer->BankExists("Game/dice.sdt"), -1);
    EXPECT_EQ(mStreamer->GetFreeBankIndex(), 1);
    EXPECT_EQ(mStreamer->RegisterFixedUpCategoryData(nullptr, dice, 0, 0x51), 2u);  // the lowest free slot again
    EXPECT_EQ(mCapture.Breaks(), 0);
    EXPECT_FALSE(mStreamer->RemoveCategory(first + 5));
    EXPECT_NE(mCapture.Text().find("trying to remove invalid category!"), std::string::npos);
}

TEST_F(MapStreamer, The128thCategoryAndThe33rdBankAreRefused) {
    std::vector<void*> images;
    for (int i = 0; i < 127; ++i) {
        // The names repeat after 32, so 127 categories fill the bank table exactly without
        // overflowing it.
        images.push_back(Image(Category("Game/bank" + std::to_string(i % 32))));
        ASSERT_EQ(mStreamer->RegisterFixedUpCategoryData(nullptr, images.back(), 0, 1),
                  static_cast<std::uint32_t>(i + 1));
    }
    // Reuses a bank that is already present, so the refusal can only come from the category ids
    // running out.
    void* last = Image(Category("Game/bank0"));
    EXPECT_EQ(mStreamer->RegisterFixedUpCategoryData(nullptr, last, 0, 1), 0u);
    EXPECT_NE(mCapture.Text().find("ERROR: GetFreeCategoryContainer() - no more available category indices\n"
                                   "ERROR: Unable to register category data\n"),
              std::string::npos);
    // Frees a category id but no bank: the 127th category used bank30, which three earlier ones
    // still hold. The next refusal is therefore about banks.
    ASSERT_TRUE(mStreamer->RemoveCategory(127));
    void* extra = Image(Category("Game/bank32"));
    EXPECT_EQ(mStreamer->RegisterFixedUpCategoryData(nullptr, extra, 0, 1), 0u);
    EXPECT_NE(mCapture.Text().find("SOUND - out of bank indexes"), std::string::npos);
    EXPECT_EQ(mStreamer->GetContainer(127), nullptr);
}

TEST_F(MapStreamer, SpeechBanksFollowTheLanguageAndNamesMustFit) {
    void* speech = Image(Category("Game/lines_S"));
    // With a language given, the last part of the _S name is replaced: Game/lines_S becomes
    // Game/Localised/French_S.sdt.
    const std::uint32_t slot = mStreamer->RegisterFixedUpCategoryData("French_S", speech, 0, 1);
    ASSERT_NE(slot, 0u);
    EXPECT_EQ(mStreamer->BankExists("Game/Localised/French_S.sdt"), 0);
    // The plain name has 254 characters; with the localised folder, language and extension it
    // would have 273.
    void* deep = Image(Category(std::string(250, 'f') + "/x_S"));  // fits until the language follows
    EXPECT_EQ(mStreamer->RegisterFixedUpCategoryData("French_S", deep, 0, 1), 0u);
    void* nearly = Image(Category(std::string(253, 'g')));  // fits, but not with ".sdt"
    EXPECT_EQ(mStreamer->RegisterFixedUpCategoryData(nullptr, nearly, 0, 1), 0u);
    // Slot 0 belongs to the speech bank, and neither refused name has used up slot 1.
    EXPECT_EQ(mStreamer->GetFreeBankIndex(), 1);
}

TEST_F(MapStreamer, BanksAttachOnceAndBadSlotsAreReported) {
    engine_start::Start();
    std::string error;
    ConsoleImage bankImage("dice.sdt", Tools::WriteSoundBank({Tools::BathPatch({0xAA})}, error));
    auto* bankData = reinterpret_cast<char*>(bankImage.Data());
    const auto bankSize = static_cast<std::uint32_t>(bankImage.Bytes().size());
    void* dice = Image(Category("Game/dice"));
    const std::uint32_t category = mStreamer->RegisterFixedUpCategoryData(nullptr, dice, 0, 1);
    // Registering the category only reserves the slot; the bank counts as loaded once its data is
    // attached below.
    EXPECT_FALSE(mStreamer->IsBankLoaded(0));
    // Starts at a value that is neither a slot nor the -1 of a failure, so the check shows that
    // the call wrote it.
    int slot = -2;
    ASSERT_TRUE(mStreamer->RegisterMemoryBankData("Game/dice", bankData, bankSize, slot));
    EXPECT_EQ(slot, 0);
    EXPECT_TRUE(mStreamer->IsBankLoaded(0));
    EXPECT_EQ(mStreamer->GetBank(0)->ResolveSample(0xAA), 2);
    EXPECT_FALSE(mStreamer->RegisterMemoryBankData("Game/dice", bankData, bankSize, slot));
    EXPECT_NE(mCapture.Text().find("Bank already registered! [Game/dice.sdt]"), std::string::npos);

    // Counts from here because earlier steps may have added breaks. Slot 32 lies past the table
    // and slot 5 is inside it but empty; each adds one break.
    int breaks = mCapture.Breaks();
    EXPECT_EQ(mStreamer->GetBank(32), nullptr);
    EXPECT_EQ(mStreamer->GetBank(5), nullptr);
    EXPECT_EQ(mCapture.Breaks(), breaks + 2);
    EXPECT_NE(mCapture.Text().find("TbMapStreamer::GetBank() : invalid bank index!"), std::string::npos);
    EXPECT_FALSE(mStreamer->UnregisterBank(40));

    EXPECT_TRUE(mStreamer->RemoveCategory(category));
    // The refused second registration kept its reference, as the registry keeps it: two releases remain.
    EXPECT_TRUE(mStreamer->UnregisterBank(0));
    EXPECT_TRUE(mStreamer->UnregisterBank(0));
    EXPECT_EQ(mStreamer->GetFreeBankIndex(), 0);
    EXPECT_LT(SNDBANKI_valid(0), 0);  // the engine let the bank go

    std::vector<std::uint8_t> header = {0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 10, 0, 0, 0, 0xAA};
    ASSERT_TRUE(mStreamer->RegisterStreamingBankHeader("speech", reinterpret_cast<char*>(header.data()), 16, slot));
    EXPECT_EQ(mStreamer->GetBank(slot)->ResolveSample(0xAA), 1);
    // Only 8 of the 16 header bytes are offered, so the call fails and overwrites the earlier slot
    // with -1.
    EXPECT_FALSE(mStreamer->RegisterStreamingBankHeader("bad", reinterpret_cast<char*>(header.data()), 8, slot));
    EXPECT_EQ(slot, -1);
    Snd::System::Restore();
    Host::Ax::Reset();
}

}  // namespace map_streamer_test
