// Our recipes for category and mixer data, read back through the runtime's own readers.
#include "tools/sound/sound_audio_recipe.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/runtime/brisel/category_data.h"
#include "audio/runtime/brisel/mixer_data.h"
#include "audio/runtime/tests/console_image.h"
#include "foundation/hash/fnv.h"

namespace audio_recipe_test {

namespace rt = audio::BriselRT;
namespace mx = KRELL::audio;
using audio_runtime_test::ConsoleImage;

// The mixer takes names as signed integers and the category data as unsigned ones. The casts
// between them keep the bits, so one helper serves both.
int H(const char* name) {
    return static_cast<int>(Hash::Fnv1Folded(name));
}

// The text is parsed into a layout, the layout is written as an image, and the image is fixed up
// in place and read with the runtime's own functions. A mistake in the parser, the writer or the
// reader therefore shows up as a wrong value here.
TEST(AudioRecipe, ACategoryRecipeReadsBackThroughTheFixUp) {
    // The comment line with an unmatched quote stands before the second event on purpose: if a
    // quote inside a comment opened a name, that event would be lost. Its name has two spaces in
    // the recipe, yet it is looked up below with one.
    const std::string recipe =
        "# dice\n"
        "bank Game/dice flags=2 class=5\n"
        "event Roll priority=60 flags=0x40 limit=2 retrigger=150 reverb=10-90 duck=40\n"
        "  sound flags=0x10 volume=80-100 pitch=-12-12\n"
        "    sample dice_1 index=1 weight=3\n"
        "    sample dice_2 index=2\n"
        "  sound\n"
        "    sample dice_3 index=3\n"
        "# a \"comment's quote\n"
        "event \"Roll  Again\" priority=70\n"
        "  sound\n"
        "    sample dice_1\n";
    Tools::CategoryLayout layout;
    std::string error;
    ASSERT_TRUE(Tools::ParseCategoryRecipe(recipe, "dice.recipe", layout, error)) << error;
    ConsoleImage image("dice", Tools::WriteCategoryImage(layout));
    // Has to come before the reads below, because they follow offsets that the fix-up turns into
    // addresses.
    ASSERT_TRUE(rt::FixUpCategoryData(image.View())) << image.View().Error();
    EXPECT_STREQ(rt::BankName(*rt::CategoryHeader(image.Data())), "Game/dice");
    EXPECT_EQ(rt::CategoryHeader(image.Data())->mFlags, 2);
    // The recipe spells the event "Roll"; the lookup finds it as "roll" because the hash ignores
    // case.
    const rt::CEventData* roll =
        rt::FindEvent(*rt::CategoryRecord(image.Data()), static_cast<std::uint32_t>(H("roll")));
    ASSERT_NE(roll, nullptr);
    EXPECT_EQ(roll->mFlags.Get(), 0x40);
    // A single value such as retrigger=150 fills the minimum, while reverb=10-90 is split and its
    // second number becomes the maximum.
    EXPECT_EQ(roll->mMinRetriggerTime.Get(), 150u);
    EXPECT_EQ(roll->mMaxReverb, 90);
    EXPECT_EQ(roll->mNumberOfSounds.Get(), 2u);
    const rt::CSoundData* sounds = rt::Sounds(*roll);
    // In pitch=-12-12 the first dash is a sign and the second separates the two ends, so the
    // minimum is -12.
    EXPECT_EQ(rt::Variation(sounds[0])->mMinPitch, -12);
    EXPECT_EQ(rt::Variation(sounds[0])->mMinVolume, 80);
    // Unless given, a sound is heard ahead (pan 50 of 100).
    EXPECT_EQ(rt::Variation(sounds[0])->mMinPan, 50);
    EXPECT_EQ(rt::Variation(sounds[0])->mMaxPan, 50);
    // The second sound gives no range at all, so the image holds no variation for it and the
    // reader answers null instead of a record of defaults.
    EXPECT_EQ(rt::Variation(sounds[1]), nullptr);
    // Samples keep the order of their lines: dice_2 is at index 1 and dice_1, with weight 3, at
    // index 0.
    EXPECT_EQ(rt::Samples(sounds[0])[1].mNameHash.Get(), static_cast<std::uint32_t>(H("dice_2")));
    EXPECT_EQ(rt::Samples(sounds[0])[0].mWeight.Get(), 3u);
    // A quoted name keeps its spaces, one between each word.
    const rt::CEventData* again =
        rt::FindEvent(*rt::CategoryRecord(image.Data()), static_cast<std::uint32_t>(H("roll again")));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->mPriority.Get(), 70u);
}

// The same round trip for mixers. What the mixer tells its handler is recorded and compared, since
// faders, levels and mutes leave it through that interface.
TEST(AudioRecipe, AMixerRecipeReadsBackThroughTheLoad) {
    const std::string recipe =
        "mixer game default=sfx\n"
        "fader master\n"
        "fader sfx parent=master value=0.8\n"
        "fader music parent=master value=0.5 muted\n"
        "fader dice parent=sfx\n"
        "route dice category=dice\n"
        "route music category=dice event=jingle\n"
        "preset speech-duck sfx=0.5 music=0.25!\n"
        "strings\n";
    Tools::MixerLayout layout;
    std::string error;
    ASSERT_TRUE(Tools::ParseMixerRecipe(recipe, "game.mix", layout, error)) << error;
    ConsoleImage image("game mix", Tools::WriteMixerImage(layout));
    struct Handler final : mx::IMixerHandler {
        void RemoveAll() override {}
        // Pairs are kept in the order of the calls, because the test also checks the order in
        // which faders are announced. Mutes are only counted; one fader in the recipe is muted.
        void AddFader(int name, int parent, float, bool muted) override {
            mAdded.emplace_back(name, parent);
            mMuted += muted ? 1 : 0;
        }
        void SetFader(int name, float value, int) override { mSet.emplace_back(name, value); }
        void HoldFader(int, float, int) override {}
        void ReleaseFader(int, int) override {}
        void Mutefader(int, bool) override {}
        std::vector<std::pair<int, int>> mAdded;
        std::vector<std::pair<int, float>> mSet;
        int mMuted = 0;
    } handler;
    mx::Mixer mixer;
    // The handler must be in place before Load, which is when the faders are announced to it.
    mixer.SetHandler(&handler);
    ASSERT_TRUE(mixer.Load(image.Data(), static_cast<int>(image.Bytes().size()))) << mixer.LastError();
    // Faders arrive depth first, not in recipe order: dice is declared after music but comes
    // before it, as the child of sfx. A parent therefore exists by the time its children are
    // added, and the root has parent 0.
    EXPECT_EQ(handler.mAdded,
              (std::vector<std::pair<int, int>>{
                  {H("master"), 0}, {H("sfx"), H("master")}, {H("dice"), H("sfx")}, {H("music"), H("master")}}));
    EXPECT_EQ(handler.mMuted, 1);
    // The query is a linked list of conditions. The inner node is built first because the category
    // node points to it.
    const mx::CriteriaNode event{static_cast<std::uint32_t>(H("event")), static_cast<std::uint32_t>(H("jingle")),
                                 nullptr};
    const mx::CriteriaNode category{static_cast<std::uint32_t>(H("category")), static_cast<std::uint32_t>(H("dice")),
                                    &event};
    // Both routes match category=dice, but the one that also asks for event=jingle is the closer
    // match, so music wins over the dice fader.
    EXPECT_EQ(mixer.FindFader(category), H("music"));
    const mx::CriteriaNode other{static_cast<std::uint32_t>(H("category")), static_cast<std::uint32_t>(H("crowd")),
                                 nullptr};
    // No route mentions this category, so the answer is the default fader named on the mixer line.
    EXPECT_EQ(mixer.FindFader(other), H("sfx"));
    mixer.ApplyPreset(H("speech-duck"), 0);
    // The whole list is compared, so faders the preset does not name must get no call.
    EXPECT_EQ(handler.mSet, (std::vector<std::pair<int, float>>{{H("sfx"), 0.5f}, {H("music"), 0.25f}}));
    EXPECT_EQ(mixer.Hash2String(H("speech-duck")), "speech-duck");
}

// Each text has one mistake, and the complete message is compared. The "r" in the messages is the
// source name passed to the parser, followed by the number of the line at fault, counted from 1.
TEST(AudioRecipe, BadRecipesNameTheirLine) {
    struct Case {
        bool mMixer;
        std::string mText;
        std::string mError;
    };
    std::string elevenSounds = "bank b\nevent e\n";
    for (int i = 0; i < 11; ++i) {
        elevenSounds += "sound\n";
    }
    std::string elevenSamples = "bank b\nevent e\nsound\n";
    for (int i = 0; i < 11; ++i) {
        elevenSamples += "sample s\n";
    }
    // The empty recipe is the one case without a line number, as there is no line to point at. In
    // the range cases only the offending end is quoted: pan=64-101 is reported as pan=101.
    const std::vector<Case> cases = {
        {false, "event e\n", "r line 1: a category recipe starts with its bank"},
        {false, "", "r: no bank line"},
        {false, "bank b\nbank c\n", "r line 2: a second bank"},
        {false, "bank b\nsound\n", "r line 2: a sound before its event"},
        {false, "bank b\nevent e\nsample s\n", "r line 3: a sample before its sound"},
        {false, "bank b\nevent e limit=300\n", "r line 2: limit=300 is not a whole number from 0 to 255"},
        {false, "bank b\nevent e reverb=90-10\n", "r line 2: reverb=90-10 runs backwards"},
        // Volumes and pans are hundredths, as the runtime reads them.
        {false, "bank b\nevent e\nsound volume=127-127\n", "r line 3: volume=127 is not a whole number from 0 to 100"},
        {false, "bank b\nevent e\nsound pan=64-101\n", "r line 3: pan=101 is not a whole number from 0 to 100"},
        {false, "bank b\nevent e colour=red\n", "r line 2: unknown key colour"},
        {false, "bank b\nevent\n", "r line 2: event needs a name"},
        {false, "bank b\nevent \"Go Horn priority=5\n", "r line 2: a quoted name without its closing quote"},
        {false, "bank b\nmusic\n", "r line 2: unknown line music"},
        {false, "bank " + std::string(201, 'x') + "\n", "r line 1: bank name longer than 200 characters"},
        {false, elevenSounds, "r line 13: more than 10 sounds in one event"},
        {false, elevenSamples, "r line 14: more than 10 samples in one sound"},
        {true, "fader a\n", "r line 1: a mixer recipe starts with its mixer line"},
        {true, "mixer m\nfader a parent=b\n", "r line 2: parent b is not declared before a"},
        {true, "mixer m\nfader a\nfader a\n", "r line 3: fader a declared twice"},
        {true, "mixer m\nfader a value=2\n", "r line 2: value=2 is not a number from 0.000000 to 1.000000"},
        {true, "mixer m\nroute a category=x\n", "r line 2: unknown fader a"},
        {true, "mixer m\nfader a\nroute a\n", "r line 3: a route needs a condition"},
        {true, "mixer m\nfader a\nroute a category\n", "r line 3: route condition category needs a value"},
        {true, "mixer m\npreset p b=0.5\n", "r line 2: unknown fader b"},
    };
    // A fresh layout and error string for each case keep anything a failed parse left behind from
    // reaching the next one.
    for (const Case& c : cases) {
        std::string error;
        if (c.mMixer) {
            Tools::MixerLayout layout;
            EXPECT_FALSE(Tools::ParseMixerRecipe(c.mText, "r", layout, error)) << c.mText;
        } else {
            Tools::CategoryLayout layout;
            EXPECT_FALSE(Tools::ParseCategoryRecipe(c.mText, "r", layout, error)) << c.mText;
        }
        // Changing the wording of a parser message means changing the table as well.
        EXPECT_EQ(error, c.mError) << c.mText;
    }
}

}  // namespace audio_recipe_test
