/*
 * Exercises the on-screen keyboard and the player-name screen by sending them messages and reading
 * back both the displayed text and the stored names. Most keyboard tests build a package from
 * plain objects and call the screen directly, while the demo tests queue accept messages in the
 * engine, so that the package's own responses have to produce the screen's messages. Names, the
 * current seat, the entered flags and the player count are static or global, so the fixtures set
 * them before a screen opens and tests read results from them afterwards.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "audio/game/audio_interface.h"
#include "audio/game/sound_recording.h"
#include "foundation/hash/fnv.h"
#include "frontend/engine/feng/fe_engine.h"
#include "frontend/engine/feng/fe_object.h"
#include "frontend/engine/feng/fe_package.h"
#include "frontend/engine/feng/fe_wide_string.h"
#include "frontend/engine/manager/fe_manager.h"
#include "frontend/screens/setup/player_setup.h"
#include "frontend/screens/setup/players_names.h"
#include "frontend/screens/setup/typewriter.h"
#include "frontend/screens/tests/player_setup_fixture.h"
#include "frontend/screens/tests/screen_fixture.h"
#include "frontend/screens/vantor_feng.h"
#include "game/rules/vantor.h"
#include "game/rules/vantor_profile.h"
#include "save/save_services.h"

namespace typewriter_test {

using namespace ScreenTest;
using Detail = FeTypewriterDetail::ButtonIds;

// Eight characters in 80 units make ten units each, so a ninth character would need 90 and no
// longer fit.
constexpr std::uint32_t kNameBoxWidth = 80;  // eight characters of the fixed-pitch measure

// Every key, the name boxes, the mode keys' texts and the seat bars.
std::vector<Object> KeyboardObjects() {
    std::vector<Object> objects;
    // Each key is a pair: the box takes the press and carries the REGULAR or GREY script, and the
    // text shows the character.
    for (const char* key : FeTypewriterDetail::kKeyNames) {
        objects.push_back(Button(std::string(key) + "_BOX", {"REGULAR", "GREY"}));
        objects.push_back(Text(std::string(key) + "_TEXT"));
    }
    objects.push_back(Button("NEXTBUTTONBODY"));
    objects.push_back(Text("PLAYER_NAME"));
    Object measure = Text("NameMeasure", u"", kNameBoxWidth);
    // The screen finds this object by kMeasureText, so the hash is set directly and does not
    // depend on the name given above. Hidden and ignored, the object serves only to measure
    // whether a name fits.
    measure.hash = cFeTypeWriter::kMeasureText;
    measure.flags = cFeMenuScreen::kFlagHide | cFeMenuScreen::kFlagIgnore;
    objects.push_back(measure);
    objects.push_back(Text("ALPHABET_TEXT"));
    objects.push_back(Text("CAPS_TEXT"));
    for (const char* bar : {"BLUE", "RED", "GREEN", "YELLOW"}) {
        Object o = Picture(bar);
        o.scripts = {"ON", "OFF"};
        objects.push_back(o);
    }
    return objects;
}

class TypeWriter : public ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        // The entered flags, the names and the seat index are static, so whatever an earlier test
        // typed would otherwise appear in the next one.
        cFeTypeWriter::ResetHasEnteredNames();
        for (auto& name : cFeTypeWriter::sPlayerName) {
            name[0] = 0;
        }
        cFeTypeWriter::sCurrPlayerldx = 0;
        cFePlayerSetup::mPlayerCount = 0;
        // Both Next and Back lead to the setup package, so it has to be available even though few
        // tests look at it.
        Serve(cFePlayerSetup::kPackage, {Picture("Setup")});
    }
    void TearDown() override {
        cFeTypeWriter::sCurrPlayerldx = 0;
        ScreenFixture::TearDown();
    }

    // Loads the strings before showing the package, so the layouts are in place when the screen
    // starts. There is no entry for accented capitals, and the mode test relies on that gap. The
    // result is null if the package did not get a typewriter screen, so callers check it before
    // use.
    cFeTypeWriter* Open(const std::u16string& lower, std::vector<Object> objects = KeyboardObjects()) {
        LoadStrings({{"KeyboardLayoutAlphaLower", lower},
                     {"KeyboardLayoutAlphaUpper", u"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"},
                     {"KeyboardLayoutAccentsLower", u"\u00E0\u00E9"}});
        Serve(cFeTypeWriter::kPackage, objects);
        EXPECT_NE(Show(cFeTypeWriter::kPackage), nullptr);
        return dynamic_cast<cFeTypeWriter*>(ScreenOf(cFeTypeWriter::kPackage));
    }
    void Send(cFeTypeWriter* screen, std::uint32_t msg) {
        screen->BaseNotify(msg, nullptr, 0, Running(cFeTypeWriter::kPackage));
    }
    // The message carries no object, so the screen can learn which key was pressed only from the
    // package's current button. That button therefore has to be set before the message is sent.
    void PressKey(cFeTypeWriter* screen, std::uint32_t boxHash) {
        FEPackage* package = Running(cFeTypeWriter::kPackage);
        package->SetCurrentButton(package->FindObjectByHash(boxHash), false, false, nullptr);
        Send(screen, cFeTypeWriter::kMsgPressedKey);
    }
    // The key is an index into gButtonIds, which is also the index of its character in the layout:
    // with "abc", key 0 types 'a' and key 3 has no character.
    void Type(cFeTypeWriter* screen, std::uint32_t key, int times = 1) {
        for (int i = 0; i < times; ++i) {
            PressKey(screen, FeTypewriterDetail::gButtonIds[key].box);
        }
    }
    [[nodiscard]] FEObject* At(std::uint32_t hash) const {
        return Running(cFeTypeWriter::kPackage)->FindObjectByHash(hash);
    }
    // How many keys are live, checking that each key is wholly live or wholly grey.
    [[nodiscard]] std::uint32_t LiveKeys() const {
        std::uint32_t live = 0;
        for (const Detail& ids : FeTypewriterDetail::gButtonIds) {
            const FEObject* box = At(ids.box);
            const FEObject* text = At(ids.text);
            const bool ignored = (box->Flags & cFeMenuScreen::kFlagIgnore) != 0;
            const bool hidden = (text->Flags & cFeMenuScreen::kFlagHide) != 0;
            EXPECT_EQ(ignored, hidden);
            // The script has to agree with the flags, so a key that looks grey but still takes
            // input, or the reverse, fails here.
            EXPECT_EQ(box->pCurrentScript->ID, FEHashUpper(ignored ? "GREY" : "REGULAR"));
            live += ignored ? 0 : 1;
        }
        return live;
    }
    [[nodiscard]] std::u16string Shown() const {
        // The text object may have no string yet, which counts as an empty name because a
        // u16string must not be built from null.
        const FEString* name = static_cast<const FEString*>(At(cFeTypeWriter::kPlayerName));
        return name->string.Get() != nullptr ? std::u16string(name->string.Get()) : std::u16string();
    }
};

struct LayoutCase {
    // Becomes part of the test's name, so it may hold only letters, digits and underscores and
    // must be unique among the cases.
    const char* what;
    std::u16string layout;
    std::uint32_t live;
};

class TypeWriterLayouts : public TypeWriter, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(TypeWriterLayouts, TheLayoutDecidesWhichKeysAreLive) {
    const LayoutCase& c = GetParam();
    ASSERT_NE(Open(c.layout), nullptr);
    EXPECT_EQ(LiveKeys(), c.live);
    // Live keys fill from the start without gaps, so key n must show character n of the layout.
    for (std::uint32_t key = 0; key < c.live; ++key) {
        const FEString* text = static_cast<const FEString*>(At(FeTypewriterDetail::gButtonIds[key].text));
        EXPECT_EQ(std::u16string(text->string.Get()), c.layout.substr(key, 1)) << key;
    }
}

// The number of live keys is the layout's length, capped at the 36 keys: 26 letters and 4 signs
// give 30, while the 40 characters of the last case still give 36.
INSTANTIATE_TEST_SUITE_P(Layouts, TypeWriterLayouts,
                         ::testing::Values(LayoutCase{"thirty", u"abcdefghijklmnopqrstuvwxyz.-'&", 30},
                                           LayoutCase{"empty", u"", 0},
                                           LayoutCase{"full", u"abcdefghijklmnopqrstuvwxyz0123456789", 36},
                                           LayoutCase{"longer", u"abcdefghijklmnopqrstuvwxyz0123456789!?@#", 36}),
                         [](const ::testing::TestParamInfo<LayoutCase>& info) { return info.param.what; });

// Thirty characters light the first thirty keys in the keyboard's own order. C8 is still among
// them, while C9 and the D row come after the end and turn grey.
TEST_F(TypeWriter, AThirtyCharacterLayoutGreysC9AndTheWholeLastRow) {
    ASSERT_NE(Open(u"abcdefghijklmnopqrstuvwxyz.-'&"), nullptr);
    EXPECT_EQ(At(FEHash("C8_BOX"))->Flags & cFeMenuScreen::kFlagIgnore, 0u);
    for (const char* grey : {"C9_BOX", "D0_BOX", "D4_BOX"}) {
        EXPECT_NE(At(FEHash(grey))->Flags & cFeMenuScreen::kFlagIgnore, 0u) << grey;
    }
}

// No strings are loaded here, so the notice itself serves as the layout and is spread over the
// keys, one character each, which makes 21 of them live.
TEST_F(TypeWriter, AMissingLayoutShowsTheNoticeAsKeys) {
    Serve(cFeTypeWriter::kPackage, KeyboardObjects());
    ASSERT_NE(Show(cFeTypeWriter::kPackage), nullptr);
    EXPECT_EQ(LiveKeys(), 21u);
    const auto* screen = dynamic_cast<cFeTypeWriter*>(ScreenOf(cFeTypeWriter::kPackage));
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(std::u16string(screen->Layout()), cFeTypeWriter::kMissingLayout);
}

TEST_F(TypeWriter, ModeKeysSwitchLayoutsAndOfferTheOtherMode) {
    cFeTypeWriter* screen = Open(u"abc");
    ASSERT_NE(screen, nullptr);
    // Reads the label's hash rather than its text, so the test does not need the label strings to
    // be loaded.
    const auto label = [&](const char* name) { return static_cast<const FEString*>(At(FEHash(name)))->LabelHash; };
    // The labels name the mode a key would switch to, not the one in use: in lower case the caps
    // key offers upper case.
    EXPECT_EQ(label("CAPS_TEXT"), Hash::Fnv1Folded("KeyboardUpper"));
    EXPECT_EQ(label("ALPHABET_TEXT"), Hash::Fnv1Folded("KeyboardAccents"));
    Send(screen, cFeTypeWriter::kMsgCaps);
    EXPECT_EQ(LiveKeys(), 36u);
    EXPECT_EQ(label("CAPS_TEXT"), Hash::Fnv1Folded("KeyboardLower"));
    // Returns to lower case first, so that the change of mode lands on the lower-case accents, the
    // accented layout that was loaded.
    Send(screen, cFeTypeWriter::kMsgCaps);
    Send(screen, cFeTypeWriter::kMsgChangeMode);
    EXPECT_EQ(std::u16string(screen->Layout()), u"\u00E0\u00E9");
    EXPECT_EQ(label("ALPHABET_TEXT"), Hash::Fnv1Folded("KeyboardAlphabet"));
    Send(screen, cFeTypeWriter::kMsgCaps);  // accented capitals are not in this table
    EXPECT_EQ(LiveKeys(), 21u);
    // Three caps messages and one change of mode make four sounds. The last one counts too,
    // although its layout was missing.
    EXPECT_EQ(gSoundRecording.CountPlayed(Sounds::SFX::GUI::g_Typewriter), 4);
}

TEST_F(TypeWriter, KeysTypeTheirCharacterAndOtherButtonsTypeNothing) {
    // A layout longer than the keyboard: a button that is no key must not type its 37th character.
    cFeTypeWriter* screen = Open(u"abcdefghijklmnopqrstuvwxyz0123456789XYZ");
    ASSERT_NE(screen, nullptr);
    Type(screen, 0);
    // Key 35 is the last one, and its character in this layout is '9'.
    Type(screen, 35);
    PressKey(screen, cFeTypeWriter::kNextButton);
    EXPECT_EQ(Shown(), u"a9");
    // A hash that belongs to no key gives 0, meaning no character, rather than an index past the
    // last key.
    EXPECT_EQ(screen->GetCharacterForButton(FEHash("NOT_A_KEY")), 0);
    // The press on the next button typed nothing but still made the sound, so three presses give
    // three sounds.
    EXPECT_EQ(gSoundRecording.CountPlayed(Sounds::SFX::GUI::g_Typewriter), 3);

    Running(cFeTypeWriter::kPackage)->SetCurrentButton(nullptr, false, false, nullptr);
    Send(screen, cFeTypeWriter::kMsgPressedKey);  // no current button: nothing at all
    EXPECT_EQ(gSoundRecording.CountPlayed(Sounds::SFX::GUI::g_Typewriter), 3);
}

TEST_F(TypeWriter, AKeyPastAShortLayoutTypesNothing) {
    cFeTypeWriter* screen = Open(u"abc");
    ASSERT_NE(screen, nullptr);
    // Index 3 is the first one past "abc", whose last character has index 2.
    Type(screen, 3);
    EXPECT_EQ(cFeTypeWriter::sPlayerName[0][0], 0);
}

TEST_F(TypeWriter, TheTwentyFirstCharacterIsRefusedEvenWhenItWouldFit) {
    std::vector<Object> objects = KeyboardObjects();
    for (ScreenTest::Object& o : objects) {
        if (o.hash == cFeTypeWriter::kMeasureText) {
            o.maxWidth = 0;  // no wrap: only the length limit applies
        }
    }
    cFeTypeWriter* screen = Open(u"ab", objects);
    ASSERT_NE(screen, nullptr);
    // Twenty characters go in without a refusal. The next one is a 'b', so if it were wrongly
    // accepted it would show up among the a's.
    Type(screen, 0, 20);
    EXPECT_FALSE(gSoundRecording.Played(Sounds::SFX::GUI::g_CantDo));
    Type(screen, 1);
    EXPECT_EQ(Shown(), std::u16string(20, u'a'));
    EXPECT_EQ(gSoundRecording.CountPlayed(Sounds::SFX::GUI::g_CantDo), 1);
}

TEST_F(TypeWriter, ANameThatWouldLeaveItsBoxIsRefused) {
    cFeTypeWriter* screen = Open(u"ab");
    ASSERT_NE(screen, nullptr);
    // Eight characters fill the 80 units exactly and are accepted. The ninth is refused well
    // before the limit of twenty, so here it is the width that decides.
    Type(screen, 0, 8);
    EXPECT_FALSE(gSoundRecording.Played(Sounds::SFX::GUI::g_CantDo));
    Type(screen, 1);
    EXPECT_EQ(Shown(), u"aaaaaaaa");
    // A refused character must change neither the displayed text nor the stored name.
    EXPECT_EQ(std::u16string(cFeTypeWriter::sPlayerName[0]), u"aaaaaaaa");
    EXPECT_TRUE(gSoundRecording.Played(Sounds::SFX::GUI::g_CantDo));
}

TEST_F(TypeWriter, SpaceIsNoBreakAndAcceptTrimsBothKindsOfSpace) {
    cFeTypeWriter::sCurrPlayerldx = 2;
    // Starts with an ordinary space, so that trimming meets both kinds: this one in the initial
    // name and the no-break ones typed below.
    cFeTypeWriter::SetCurrPlayerName(2, u" ");
    cFeTypeWriter* screen = Open(u"ab");
    ASSERT_NE(screen, nullptr);
    Send(screen, cFeTypeWriter::kMsgSpace);
    Type(screen, 0);
    Send(screen, cFeTypeWriter::kMsgSpace);
    Type(screen, 1);
    Send(screen, cFeTypeWriter::kMsgSpace);
    EXPECT_EQ(std::u16string(cFeTypeWriter::sPlayerName[2]), u" \u00A0a\u00A0b\u00A0");
    // Cleared beforehand, so the check further down can pass only if the next message sets the
    // flag.
    cFeTypeWriter::sHasEnteredName[2] = false;
    Send(screen, cFeTypeWriter::kMsgNext);
    // The leading ordinary and no-break spaces and the trailing no-break space are gone, while the
    // one between the letters stays.
    EXPECT_EQ(std::u16string(cFeTypeWriter::sPlayerName[2]), u"a\u00A0b");
    EXPECT_TRUE(cFeTypeWriter::sHasEnteredName[2]);
    // The player count ends up equal to the seat's index, 2 here; the back test sees the same with
    // seat 1.
    EXPECT_EQ(cFePlayerSetup::mPlayerCount, 2u);
    // The change of package is queued, so setup is looked for only after the front end has been
    // stepped.
    Step();
    Step();
    EXPECT_EQ(Stack().back(), cFePlayerSetup::kPackage);
}

TEST_F(TypeWriter, BackDropsTheEditAndDeleteStopsAtEmpty) {
    cFeTypeWriter::sCurrPlayerldx = 1;
    cFeTypeWriter::SetCurrPlayerName(1, u"Io");
    cFeTypeWriter* screen = Open(u"ab");
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(Shown(), u"Io");  // the seat's name is shown to edit
    EXPECT_EQ(At(FEHash("RED"))->pCurrentScript->ID, FEHashUpper("ON"));
    // Two deletes empty "Io", and the third meets an empty name and must leave it as it is.
    for (int i = 0; i < 3; ++i) {
        Send(screen, cFeTypeWriter::kMsgDelete);
    }
    EXPECT_EQ(cFeTypeWriter::sPlayerName[1][0], 0);
    // Leaves for setup just as the next message does, but without marking the seat as having
    // entered a name.
    Send(screen, cFeTypeWriter::kMsgBack);
    EXPECT_FALSE(cFeTypeWriter::sHasEnteredName[1]);
    EXPECT_EQ(cFePlayerSetup::mPlayerCount, 1u);
    Step();
    Step();
    EXPECT_EQ(Stack().back(), cFePlayerSetup::kPackage);
}

// The package holds a single key box, with no key texts, name text, measuring text or mode labels.
// Typing and the mode change must cope with each missing object, and the name is still stored.
TEST_F(TypeWriter, ALayoutWithoutItsObjectsStillTypes) {
    cFeTypeWriter* screen = Open(u"ab", {Button("A0_BOX")});
    ASSERT_NE(screen, nullptr);
    Type(screen, 0);
    Send(screen, cFeTypeWriter::kMsgCaps);
    EXPECT_EQ(std::u16string(cFeTypeWriter::sPlayerName[0]), u"a");
}

TEST_F(TypeWriter, TheDemoKeyboardTypesThroughItsOwnKeyResponses) {
    LoadStrings({{"KeyboardLayoutAlphaLower", u"abcdefghijklmnopqrstuvwxyz0123456789"}});
    ServeDemo(cFeTypeWriter::kPackage);
    ASSERT_NE(Show(cFeTypeWriter::kPackage), nullptr);
    ASSERT_NE(dynamic_cast<cFeTypeWriter*>(ScreenOf(cFeTypeWriter::kPackage)), nullptr);
    EXPECT_EQ(LiveKeys(), 36u);
    FEPackage* package = Running(cFeTypeWriter::kPackage);
    // The screen looks these objects up by hash, so a demo package that lacked one would lose that
    // part of the display without any other sign.
    for (const std::uint32_t hash :
         {cFeTypeWriter::kNextButton, cFeTypeWriter::kPlayerName, cFeTypeWriter::kMeasureText,
          cFeTypeWriter::kAlphabetText, cFeTypeWriter::kCapsText, FEHash("BLUE")}) {
        EXPECT_NE(package->FindObjectByHash(hash), nullptr) << std::hex << hash;
    }
    // Makes the button current as well as sending it the accept, because the key message that
    // follows reads its key from the current button. The step then lets the engine work through
    // its queue.
    const auto accept = [&](const char* button) {
        FEObject* box = package->FindObjectByHash(FEHashUpper(button));
        ASSERT_NE(box, nullptr) << button;
        package->SetCurrentButton(box, false, false, nullptr);
        gFEngManager.mpFEngine->QueueMessage(cFeMenuScreen::kMsgAccept, nullptr, package, box, FEMsgTarget::kBroadcast,
                                             0xFF);
        Step();
    };
    accept("B4_BOX");
    accept("SPACE_BOX");
    accept("CAPS_BOX");
    // B4 is the fifteenth key and types 'o'. The caps button must add nothing, so the name stays
    // at two characters.
    EXPECT_EQ(std::u16string(cFeTypeWriter::sPlayerName[0]), u"o\u00A0");
    // Accepting the name trims the no-break space at its end, which leaves just the letter.
    accept("NEXTBUTTONBODY");
    Step();
    EXPECT_EQ(Stack().back(), cFePlayerSetup::kPackage);
    EXPECT_EQ(std::u16string(cFeTypeWriter::sPlayerName[0]), u"o");
}

TEST(TypeWriterNames, CopyAndTrimDropsBothSpacesAtTheEndsOnly) {
    struct Case {
        std::u16string in;
        std::u16string out;
    };
    const Case cases[] = {
        {u"\u00A0 Ann\u00A0 ", u"Ann"}, {u"  ", u""}, {u"A B\u00A0C", u"A B\u00A0C"}, {u"", u""}, {u"\tA", u"\tA"}};
    for (const Case& c : cases) {
        // The 'x' makes sure that the cases expecting an empty result fail if the buffer is never
        // written.
        char16_t out[26] = {u'x'};
        cFePlayerSetup::CopyAndTrim(out, 26, c.in.c_str());
        EXPECT_EQ(std::u16string(out), c.out);
    }
    char16_t small[3];
    // The capacity of 3 includes the terminator. The leading space is skipped before anything is
    // copied, so " Anna " leaves "An" and not a space and an 'A'.
    cFePlayerSetup::CopyAndTrim(small, 3, u" Anna ");
    EXPECT_EQ(std::u16string(small), u"An");
    cFeTypeWriter::SetCurrPlayerName(0, u"abcdefghijklmnopqrstuvwxyz");
    // Twenty characters are kept, so the alphabet is cut after 't'.
    EXPECT_EQ(std::u16string(cFeTypeWriter::sPlayerName[0]), u"abcdefghijklmnopqrst");
    cFeTypeWriter::SetCurrPlayerName(7, u"nobody");  // no such seat: nothing is written
    cFeTypeWriter::ResetHasEnteredNames();
}

// Installs a profile as the save service and puts the game in the front end with a classic game,
// so that the names the screen stores can be read from the classic slot. The global state and game
// type are saved in SetUp and put back in TearDown.
class PlayersNames : public ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        Service<iSaveServices>::Install(&mProfile);
        mStateBefore = gVantor.m_State;
        mTypeBefore = gVantor.m_StartGameOptions.m_GameType;
        gVantor.m_StartGameOptions.m_GameType = Vantor::EGT_Classic;
        gVantor.m_State = Vantor::FRONTEND;
        Object car = Picture("CAR");
        car.scripts = {"On", "Off"};
        Object hat = car;
        hat.name = "HAT";
        Object iron = car;
        iron.name = "IRON";
        Serve(cFePlayersNames::kPackage, {Text("NAME"), car, hat, iron});
    }
    void TearDown() override {
        gVantor.m_State = mStateBefore;
        gVantor.m_StartGameOptions.m_GameType = mTypeBefore;
        // Takes the profile out of the service slot while it still exists, since it is a member of
        // this fixture.
        Service<iSaveServices>::Install(nullptr);
        ScreenFixture::TearDown();
    }
    cFePlayersNames* Open() {
        EXPECT_NE(Show(cFePlayersNames::kPackage), nullptr);
        return dynamic_cast<cFePlayersNames*>(ScreenOf(cFePlayersNames::kPackage));
    }
    void Send(cFePlayersNames* screen, std::uint32_t msg) {
        screen->BaseNotify(msg, nullptr, 0, Running(cFePlayersNames::kPackage));
    }
    [[nodiscard]] std::u16string Name() const {
        const FEString* name = FindText(cFePlayersNames::kPackage, "NAME");
        return name->string.Get() != nullptr ? std::u16string(name->string.Get()) : std::u16string();
    }
    [[nodiscard]] std::uint32_t IconScript(const char* icon) const {
        return Find(cFePlayersNames::kPackage, icon)->pCurrentScript->ID;
    }
    SetupProfile mProfile;
    // Refers into mProfile, so assigning to it resets the slot in place and reading it shows what
    // the screen wrote.
    cVantorProfile::LoadData& mData = mProfile.profile.mClassicGameSlot.mLoadData;
    Vantor::State mStateBefore{};
    Vantor::EGameType mTypeBefore{};
};

TEST_F(PlayersNames, LettersFollowTheSeatTextUpToSixtyFourCharacters) {
    cFePlayersNames* screen = Open();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(Name(), u"Player1");
    Send(screen, cFePlayersNames::LetterMessage('J'));
    Send(screen, cFePlayersNames::LetterMessage('Z'));
    EXPECT_EQ(Name(), u"Player1JZ");
    for (int i = 0; i < 60; ++i) {
        Send(screen, cFePlayersNames::LetterMessage('A'));
    }
    // "Player1JZ" has 9 characters, so 55 of the 60 letters fit and the last five are refused.
    EXPECT_EQ(Name().size(), 64u);
    EXPECT_FALSE(cFePlayersNames::AddCharacter(FindText(cFePlayersNames::kPackage, "NAME"), u"B", 64));
    EXPECT_FALSE(cFePlayersNames::AddCharacter(nullptr, u"B", 64));
}

TEST_F(PlayersNames, IconsWrapBothWays) {
    cFePlayersNames* screen = Open();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(IconScript("CAR"), FEHashUpper("On"));
    Send(screen, cFePlayersNames::kMsgIconLeft);
    // Going left from icon 0 wraps to 2, the last of the three, and going right from there wraps
    // back to 0. The icon being left is switched off, so that one stays lit.
    EXPECT_EQ(screen->mIconCnt, 2);
    EXPECT_EQ(IconScript("CAR"), FEHashUpper("Off"));
    EXPECT_EQ(IconScript("IRON"), FEHashUpper("On"));
    Send(screen, cFePlayersNames::kMsgIconRight);
    EXPECT_EQ(screen->mIconCnt, 0);
    EXPECT_EQ(IconScript("IRON"), FEHashUpper("Off"));
}

TEST_F(PlayersNames, PlayWalksTheHumanSeatsThenLoadsTheGame) {
    using LD = cVantorProfile::LoadData;
    struct Case {
        const char* what;
        LD::ePlayerType types[4];
        Vantor::State during;
        int seatsNamed;
        Vantor::State after;
    };
    // The walk stops at the first seat that is not human, so in the first case the human in the
    // fourth seat is not asked. With all four human it ends after the last seat. While the front
    // end is reloading, finishing leaves the state alone instead of starting a load.
    const Case cases[] = {
        {"two humans",
         {LD::ePT_Human, LD::ePT_Human, LD::ePT_EasyAI, LD::ePT_Human},
         Vantor::FRONTEND,
         2,
         Vantor::LOAD_GAME},
        {"four humans",
         {LD::ePT_Human, LD::ePT_Human, LD::ePT_Human, LD::ePT_Human},
         Vantor::FRONTEND,
         4,
         Vantor::LOAD_GAME},
        {"reloading",
         {LD::ePT_Human, LD::ePT_None, LD::ePT_None, LD::ePT_None},
         Vantor::RELOADING_FRONTEND,
         1,
         Vantor::RELOADING_FRONTEND},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        mData = cVantorProfile::LoadData{};
        std::copy(std::begin(c.types), std::end(c.types), std::begin(mData.mPlayerTypes));
        gVantor.m_State = c.during;
        cFePlayersNames* screen = Open();
        ASSERT_NE(screen, nullptr);
        for (int seat = 0; seat < c.seatsNamed; ++seat) {
            // Checked before each seat is named, so moving to the load after any seat but the last
            // would fail.
            EXPECT_EQ(gVantor.m_State, c.during);
            EXPECT_EQ(Name(), u"Player" + std::u16string(1, static_cast<char16_t>(u'1' + seat)));
            Send(screen, cFePlayersNames::LetterMessage(static_cast<char>('K' + seat)));
            Send(screen, cFePlayersNames::kMsgPlay);
            // For seat 1, the default "Player2" followed by the typed 'L' gives "Player2L". The
            // differing letters reveal a name stored under the wrong seat.
            const std::u16string expected = u"Player" + std::u16string(1, static_cast<char16_t>(u'1' + seat)) +
                                            std::u16string(1, static_cast<char16_t>(u'K' + seat));
            EXPECT_EQ(std::u16string(mData.mPlayerNames[seat]), expected);
        }
        EXPECT_EQ(gVantor.m_State, c.after);
        // Removes the screen before the next case, so that Open creates a fresh one that starts
        // again at the first seat.
        VantorFEng::PopPackage(cFePlayersNames::kPackage);
        Step();
    }
}

class DemoPlayersNames : public ScreenFixture {};

TEST_F(DemoPlayersNames, LetterButtonsAppendThroughTheirResponses) {
    ServeDemo(cFePlayersNames::kPackage);
    ASSERT_NE(Show(cFePlayersNames::kPackage), nullptr);
    FEPackage* package = Running(cFePlayersNames::kPackage);
    for (const std::uint32_t icon : cFePlayersNames::kIcons) {
        EXPECT_NE(package->FindObjectByHash(icon), nullptr);
    }
    // Both buttons work only through the package's own responses: the first appends its letter,
    // and the second moves the icon from 0 to 1.
    for (const char* button : {"LETTER_Q", "ICONRIGHT"}) {
        FEObject* box = package->FindObjectByHash(FEHashUpper(button));
        ASSERT_NE(box, nullptr) << button;
        gFEngManager.mpFEngine->QueueMessage(cFeMenuScreen::kMsgAccept, nullptr, package, box, FEMsgTarget::kBroadcast,
                                             0xFF);
        Step();
    }
    const FEString* name = static_cast<const FEString*>(package->FindObjectByHash(cFePlayersNames::kNameText));
    EXPECT_EQ(std::u16string(name->string.Get()), u"Player1Q");
    EXPECT_EQ(static_cast<cFePlayersNames*>(ScreenOf(cFePlayersNames::kPackage))->mIconCnt, 1);
}

}  // namespace typewriter_test
