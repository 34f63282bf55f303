/*
 * Tests the save interface at three levels: its records and messages without a library, the whole
 * interface over a fresh flash folder with the real library, and the storage module opened through
 * its service hook. The flow tests share a fixture that lists the icon images, initialises a game
 * and drives it with Run, which pumps updates, answers waiting messages by their id and notes what
 * was shown. A test that plays a second run destroys the first game before it makes the next,
 * because a second interface would reuse the library of the first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "framework/reset/reset_button.h"
#include "framework/services/service_hooks.h"
#include "platform/nand/nand.h"
#include "platform/os/os_time.h"
#include "save/memvocard/memvo_task_manager.h"
#include "save/storage/memcard_icon.h"
#include "save/storage_system/memvo_game.h"
#include "save/storage_system/storage_system.h"
#include "save/tests/memcard_interface_support.h"
#include "tests/support/test_directory.h"

namespace memcard_game_test {

using namespace MemvoIface;
using KRELL::MEMCARD::GameInterface;
using KRELL::MEMCARD::SInitParams;

// Null becomes a visible text, so a comparison can fail with a readable value; building a string
// from a null pointer would be undefined.
std::u16string Text(const char16_t* text) {
    return text != nullptr ? std::u16string(text) : std::u16string(u"(null)");
}

// The records and the message without a library: what the callbacks leave behind.
TEST(MemcardGame, MessagesAndTheirAnswers) {
    NStorage::MemvoGame game;
    const char16_t* two[] = {u"Yes", u"No"};
    game.ShowMessage(u"Overwrite?", 2, two);
    const KRELL::MEMCARD::TRCMessages& m = game.m_TRCMessages;
    EXPECT_EQ(m.m_nOptions, 2);
    EXPECT_TRUE(m.m_bWaitingForResponse);
    // Options count from 0, so 1 is the second of the two and 2 lies past the end.
    EXPECT_EQ(Text(m.GetMessageOption(1)), u"No");
    EXPECT_EQ(m.GetMessageOption(2), nullptr);
    game.ClearMessage();  // options go, the text stays
    EXPECT_EQ(m.m_nOptions, 0);
    EXPECT_EQ(m.GetMessageOption(0), nullptr);
    EXPECT_EQ(Text(m.GetTRCMessage()), u"Overwrite?");
    // Answering drops the text as well as the wait, while ClearMessage above left the text in
    // place.
    game.SelectOption(1);
    EXPECT_FALSE(m.m_bWaitingForResponse);
    EXPECT_EQ(m.GetTRCMessage(), nullptr);

    game.ShowMessage(u"Checking", 0, nullptr);
    EXPECT_FALSE(m.m_bWaitingForResponse);
    game.SelectOption(0);  // nothing waits: nothing happens
    EXPECT_EQ(Text(m.GetTRCMessage()), u"Checking");

    // Texts that do not fit are stored empty; options beyond four are counted only.
    const std::u16string long1024(1024, u'x'), long63(63, u'o'), fits62(62, u'o');
    // The 63-character option is one too long and the 62-character one just fits. All five are
    // counted, although the fifth has no place.
    const char16_t* five[] = {long63.c_str(), fits62.c_str(), u"c", u"d", u"e"};
    game.ShowMessage(long1024.c_str(), 5, five);
    // A text stored empty reads back as null.
    EXPECT_EQ(m.GetTRCMessage(), nullptr);
    EXPECT_EQ(m.m_nOptions, 5);
    EXPECT_EQ(m.GetMessageOption(0), nullptr);
    EXPECT_EQ(Text(m.GetMessageOption(1)), fits62);
    EXPECT_EQ(Text(m.GetMessageOption(3)), u"d");
    game.ShowMessage(nullptr, 0, nullptr);  // a null text keeps the one there
    EXPECT_EQ(m.GetTRCMessage(), nullptr);
}

// A global, because the callback is a plain function pointer and a lambda that captures a counter
// would not convert to one. Tests share it, so a test that counts sets it to 0 first.
int gGuidelineCalls = 0;

TEST(MemcardGame, DuringAutosaveMessagesWithoutOptionsAreDropped) {
    NStorage::MemvoGame game;
    gGuidelineCalls = 0;
    game.SetOnUpdateGuidelineCallback([] { ++gGuidelineCalls; });
    game.m_TaskSetAutosave.FlagAutosaveEnabled();
    game.ShowMessage(u"Saving", 0, nullptr);
    EXPECT_EQ(game.m_TRCMessages.GetTRCMessage(), nullptr);
    EXPECT_EQ(gGuidelineCalls, 0);
    const char16_t* two[] = {u"Retry", u"Cancel"};
    game.ShowMessage(u"Error", 2, two);
    EXPECT_EQ(Text(game.m_TRCMessages.GetTRCMessage()), u"Error");
    EXPECT_EQ(gGuidelineCalls, 1);
    // With autosave off the same call goes through, so the count rises from 1 to 2.
    game.m_TaskSetAutosave.FlagAutosaveDisabled();
    game.ShowMessage(u"Saving", 0, nullptr);
    EXPECT_EQ(gGuidelineCalls, 2);
}

TEST(MemcardGame, CallbacksCompleteTheirRecords) {
    NStorage::MemvoGame game;
    game.SetAutosaveDone(Memvo::RESULT_SUCCESS, STATUS_OK, AUTOSAVE_ENABLE);
    EXPECT_TRUE(game.m_TaskSetAutosave.IsAutosaveEnabled());
    game.SetAutosaveDone(Memvo::RESULT_FAILED, STATUS_CARD_ERROR, AUTOSAVE_DISABLE);  // keeps the state
    EXPECT_TRUE(game.m_TaskSetAutosave.IsAutosaveEnabled());
    EXPECT_EQ(game.m_Card.GetCardStatus(), STATUS_CARD_ERROR);
    game.SetAutosaveDone(Memvo::RESULT_SUCCESS, STATUS_OK, AUTOSAVE_DISABLE);
    EXPECT_FALSE(game.m_TaskSetAutosave.IsAutosaveEnabled());
    game.m_TaskSetAutosave.FlagAutosaveEnabled();
    // Taking the card out also switches autosave off, which is why it is flagged on just before.
    game.CardRemoved();
    EXPECT_FALSE(game.m_TaskSetAutosave.IsAutosaveEnabled());
    EXPECT_TRUE(game.m_CardRemoved.m_bWasCardRemoved);

    // Failed completes what is pending, and only that.
    game.m_TaskSave.m_bCompleted = true;
    // The save is set up as already finished with success, and the load, autosave and search as
    // pending. Failed has to leave the first alone and complete the other three.
    game.m_TaskSave.m_Result = Memvo::RESULT_SUCCESS;
    game.m_TaskLoad.m_bCompleted = false;
    game.m_TaskSetAutosave.m_bCompleted = false;
    game.GetTaskFindEntries()->Prepare();
    game.Failed(Memvo::RESULT_FAILED, STATUS_ENTRY_CORRUPTED);
    EXPECT_EQ(game.m_TaskSave.GetResult(), Memvo::RESULT_SUCCESS);
    EXPECT_TRUE(game.m_TaskLoad.IsCompleted());
    EXPECT_TRUE(game.m_TaskLoad.m_bLoadDataCorrupted);
    EXPECT_EQ(game.m_TaskLoad.m_Result, Memvo::RESULT_FAILED);
    EXPECT_TRUE(game.m_TaskSetAutosave.IsCompleted());
    EXPECT_TRUE(game.GetTaskFindEntries()->m_bCompleted);
    EXPECT_EQ(game.GetTaskFindEntries()->m_Status, STATUS_ENTRY_CORRUPTED);
    EXPECT_EQ(game.m_Card.GetCardStatus(), STATUS_ENTRY_CORRUPTED);

    // The load gate: the sizes of the profile header and image, else the load is cancelled.
    char* header = nullptr;
    char* body = nullptr;
    // One byte short of 8192 is enough to cancel. The body buffer is handed out all the same, and
    // the load record that Failed completed above counts as pending again.
    EXPECT_EQ(game.LoadReady("KSTRBQ0", 56, 8191, header, body), TASK_CANCEL);
    EXPECT_EQ(body, game.m_TaskParams.m_pFileBody);
    EXPECT_FALSE(game.m_TaskLoad.IsCompleted());
    EXPECT_EQ(game.LoadReady("KSTRBQ0", 56, 8192, header, body), TASK_CONTINUE);
    EXPECT_EQ(header, reinterpret_cast<char*>(&NStorage::profileHeader));

    // Found entries: not-found ones are ignored, a fifth only updates the corrupted flag.
    GameInterface::TaskFindEntries* find = game.GetTaskFindEntries();
    find->Init();
    EntryInfo missing{"KSTRBQ9", STATUS_ENTRY_NOT_FOUND, 0, 0};
    game.FoundEntry(&missing);
    EXPECT_EQ(find->m_Count, 0);
    const char* names[] = {"KSTRBQ0", "KSTRBQ1", "KSTRBQ2", "KSTRBQ3"};
    for (const char* name : names) {
        EntryInfo entry{name, STATUS_OK, 1, 0};
        game.FoundEntry(&entry);
    }
    EntryInfo fifth{"KSTRBQ4", STATUS_ENTRY_CORRUPTED, 1, 0};
    game.FoundEntry(&fifth);
    EXPECT_EQ(find->m_Count, 4);
    EXPECT_STREQ(find->m_FoundEntryInfo[3], "KSTRBQ3");
    EXPECT_TRUE(find->m_bEntryFoundWasCorrupted);

    // The record is complete right after the call, with no update in between.
    game.TASK_SetMonitor(true, nullptr, nullptr);
    EXPECT_TRUE(game.GetTaskMonitor()->m_bCompleted);
    EXPECT_TRUE(game.GetTaskMonitor()->m_bMonitorOn);
}

TEST(MemcardGame, TheSaveHeaderCarriesTheCalendarStamp) {
    NStorage::SProfileHeader header;
    // Set to 1 beforehand, to show that Set leaves the flag alone and Flush clears it.
    header.m_bDamaged = 1;
    header.Set("", KRELL::System::ETime{2026, 12, 2, 15, 14, 5, 30, 250, 0}, 0, 3, 0);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&header);
    // The first 24 bytes are six big-endian words: version 12, year 2026 as 0x07EA, month 12, day
    // of the week 2, day 15 and hour 14.
    const std::vector<std::uint8_t> start(bytes, bytes + 24);
    EXPECT_EQ(start, (std::vector<std::uint8_t>{0, 0, 0, 12, 0, 0, 0x07, 0xEA, 0, 0, 0, 12,
                                                0, 0, 0, 2,  0, 0, 0,    15,   0, 0, 0, 14}));
    EXPECT_EQ(header.m_Clock[5], 5);
    EXPECT_EQ(bytes[0x28], 1);  // the damaged flag keeps its value
    EXPECT_EQ(header.m_LocationStringId, 0);
    EXPECT_EQ(header.m_ChapterId, 3);
    EXPECT_EQ(header.m_GameCompletionPercentage, 0);
    header.Flush();
    EXPECT_EQ(bytes[0x28], 0);
    EXPECT_EQ(header.m_ChapterId, 0);
    EXPECT_EQ(header.m_VersionIndex, 12);
}

// The game's interface over a fresh flash and the real library; messages ("t<id>") are answered by id.
class MemcardGameFlow : public testing::Test {
protected:
    void SetUp() override {
        mRoot = test_directory::FreshFlash("game");
        // The images are listed before the game is initialised, because its set-up looks them up
        // by name. It keeps pointers to these bytes, so the vectors must stay unchanged while the
        // game lives.
        for (int i = 1; i <= 8; ++i) {
            mFrames[i - 1].assign(KRELL::MEMCARD::kIconFrameBytes, static_cast<char>(i));
            ASSERT_TRUE(mIcons.Add(mFrames[i - 1].data(), KRELL::MEMCARD::kIconFrameBytes,
                                   ("icon" + std::to_string(i) + ".ico").c_str()));
        }
        mBannerImage.assign(KRELL::MEMCARD::kBannerImageBytes, 0x55);
        ASSERT_TRUE(mIcons.Add(mBannerImage.data(), KRELL::MEMCARD::kBannerImageBytes, "banner.ico"));
        mGame = std::make_unique<NStorage::MemvoGame>();
        Init(*mGame);
    }
    void TearDown() override {
        // The game goes first, since its library works on the flash that the next lines reset and
        // delete.
        mGame.reset();
        Host::Flash::ResetFaults();
        Host::Flash::SetRoot("");
        std::filesystem::remove_all(mRoot);
    }
    void Init(NStorage::MemvoGame& game) {
        SInitParams params;
        params.pGameInterface = &game;
        params.pGameTitle = u"Vantor";
        params.pIPLComment1 = u"Vantor";
        params.pIPLComment2 = u"Profile";
        params.pContentName = u"Player";
        params.pTypeName = u"Profile";
        // These must agree with sizeof(SProfileHeader) and kBodySize, the sizes at which LoadReady
        // lets a load go on.
        params.SaveGameHeaderSize = 56;
        params.SaveGameSize = 8192;
        params.m_pfnPlatformLocaleGetStrCallback = &save_test::IdTexts;
        game.Init(params);
    }
    // Pumps until done() holds, answering every waiting message; false when it never does.
    template <class Done>
    bool Run(NStorage::MemvoGame& game, Done done) {
        // At least 0.5 ms passes in a round, so a task that does not finish is given up after 1.5
        // seconds or more.
        for (int i = 0; i < 3000; ++i) {
            if (done()) {
                return true;
            }
            game.Update();
            Host::Clock::Advance(mStepTicks);
            KRELL::MEMCARD::TRCMessages& m = game.m_TRCMessages;
            if (Text(m.GetTRCMessage()) == u"t27") {  // the save warning: no reset while it shows
                mResetDuringWarning.push_back(NGCResetButton::pCanResetCallBack());
                // Noted in each round in which the warning is up, so the first and last entries
                // tell how long it showed.
                mWarningTimes.push_back(OSGetTime());
            }
            if (m.m_bWaitingForResponse) {
                const std::u16string text = Text(m.GetTRCMessage());
                // Dropping the first letter of "t29" leaves the id 29, and a text of one character
                // or none gives -1. A longer text must have digits after its first character, or
                // std::stoi throws and the test fails.
                const int id = text.size() > 1 ? std::stoi(std::string(text.begin() + 1, text.end())) : -1;
                mShown.push_back(id);
                const auto answer = mAnswers.find(id);
                // An id missing from mAnswers gets the first option; of the listed ones, 25 gets
                // the second.
                game.SelectOption(answer != mAnswers.end() ? answer->second : 0);
            }
            // Passes real time, which moving the simulated clock does not, so that work on other
            // threads can go on.
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        return false;
    }
    bool Bootup(NStorage::MemvoGame& game, std::int32_t profile) {
        game.m_TaskParams.m_ActiveProfileIndex = profile;
        game.TASK_BootupCheck();
        // The check and its load complete separately, and tests read the results of both, so the
        // wait covers both.
        return Run(game, [&] { return game.GetTaskBootupCheck()->IsCompleted() && game.m_TaskLoad.IsCompleted(); });
    }
    [[nodiscard]] std::filesystem::path Saved(const char* name) const { return mRoot / "title/vantor/data" / name; }

    std::filesystem::path mRoot;
    KRELL::MEMCARD::Icon mIcons;
    std::vector<char> mFrames[8], mBannerImage;
    std::unique_ptr<NStorage::MemvoGame> mGame;
    std::map<int, int> mAnswers{{26, 0}, {25, 1}};
    std::vector<bool> mResetDuringWarning;
    std::vector<int> mShown;
    std::vector<OSTime> mWarningTimes;
    OSTime mStepTicks = 0;  // what the simulated clock moves after each update, when a test runs on it
};

TEST_F(MemcardGameFlow, SaveThenABootupCheckOfANewRunFindsAndLoadsIt) {
    ASSERT_TRUE(Bootup(*mGame, 0));
    EXPECT_FALSE(mGame->GetTaskBootupCheck()->WasEntryFound());
    for (int i = 0; i < 8192; ++i) {
        // A pattern that depends on the position. The last byte comes from 8191 * 7 = 57337, which
        // is 0xF9 after the cut to eight bits.
        mGame->m_TaskParams.m_pFileBody[i] = static_cast<char>(i * 7);
    }
    mGame->TASK_Save();
    // The call just queues the save; the work happens in the updates that Run makes.
    EXPECT_FALSE(mGame->m_TaskSave.IsCompleted());
    ASSERT_TRUE(Run(*mGame, [&] { return mGame->m_TaskSave.IsCompleted(); }));
    EXPECT_EQ(mGame->m_TaskSave.GetResult(), Memvo::RESULT_SUCCESS);
    // Header and body alone make 56 + 8192 = 8248 bytes, and the file on the flash is larger than
    // that.
    EXPECT_EQ(std::filesystem::file_size(Saved("KSTRBQ0")), 16384u);
    EXPECT_TRUE(std::filesystem::exists(Saved("banner.bin")));
    ASSERT_FALSE(mResetDuringWarning.empty());
    EXPECT_FALSE(mResetDuringWarning.front());         // held from the moment the warning shows
    EXPECT_TRUE(NGCResetButton::pCanResetCallBack());  // after the write

    // Destroying the game also drops its body buffer. The next one starts with zeros, so the bytes
    // compared below must have come from the file.
    mGame.reset();  // a new run
    mGame = std::make_unique<NStorage::MemvoGame>();
    Init(*mGame);
    ASSERT_TRUE(Bootup(*mGame, 0));
    EXPECT_TRUE(mGame->GetTaskBootupCheck()->WasEntryFound());
    EXPECT_EQ(mGame->GetTaskBootupCheck()->m_CompletedStatus, STATUS_OK);
    EXPECT_EQ(mGame->m_TaskLoad.m_Result, Memvo::RESULT_SUCCESS);
    EXPECT_EQ(static_cast<std::uint8_t>(mGame->m_TaskParams.m_pFileBody[8191]), static_cast<std::uint8_t>(8191 * 7));
    EXPECT_EQ(NStorage::profileHeader.m_VersionIndex, 12);
}

// The save warning stays up for its three seconds however long the game has run before the save: a
// frame's update at a time on the simulated clock, five seconds after the boot-up check.
TEST_F(MemcardGameFlow, TheSaveWarningShowsForItsLeastTimeLateInARun) {
    const Host::ScopedSimulatedClock clock;
    // A sixtieth of a second, about 16.7 ms, for an update.
    mStepTicks = OSMillisecondsToTicks(1000) / 60;
    ASSERT_TRUE(Bootup(*mGame, 0));
    // 300 steps of a sixtieth of a second make the five seconds between the check and the save.
    for (int i = 0; i < 300; ++i) {
        mGame->Update();
        Host::Clock::Advance(mStepTicks);
    }
    // Drops what the rounds of the boot-up check may have noted, so that the first entry belongs
    // to this save.
    mWarningTimes.clear();
    mGame->TASK_Save();
    ASSERT_TRUE(Run(*mGame, [&] { return mGame->m_TaskSave.IsCompleted(); }));
    ASSERT_FALSE(mWarningTimes.empty());
    // The warning is sampled once per update, so a step of up to 17 ms can be missing from the
    // measured span. At least 2983 ms are asked for.
    EXPECT_GE(OSTicksToMilliseconds(mWarningTimes.back() - mWarningTimes.front()), 3000 - 17);
}

// A damaged file: the check shows text 29, the player goes on without it, and the check and its load
// both end, the load as failed, so that a poll of the two comes to an end.
TEST_F(MemcardGameFlow, ABootupCheckOfADamagedFileEndsItsLoadToo) {
    ASSERT_TRUE(Bootup(*mGame, 0));
    mGame->TASK_Save();
    ASSERT_TRUE(Run(*mGame, [&] { return mGame->m_TaskSave.IsCompleted(); }));
    std::vector<char> bytes;
    {
        std::ifstream in(Saved("KSTRBQ0"), std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    ASSERT_EQ(bytes.size(), 16384u);
    // Flips the lowest bit of the byte at offset 8 + 28 + 56 + 100 = 192. The file keeps its
    // length, so the damage lies in the contents alone.
    bytes[8 + 28 + 56 + 100] ^= 1;
    std::ofstream(Saved("KSTRBQ0"), std::ios::binary | std::ios::trunc).write(bytes.data(), 16384);

    mGame.reset();
    mGame = std::make_unique<NStorage::MemvoGame>();
    Init(*mGame);
    // Forgets the messages of the first run, so that a 29 found below must come from this check.
    mShown.clear();
    ASSERT_TRUE(Bootup(*mGame, 0));
    EXPECT_NE(std::find(mShown.begin(), mShown.end(), 29), mShown.end());
    // A damaged entry still counts as found; the status is what tells it from a good one.
    EXPECT_TRUE(mGame->GetTaskBootupCheck()->WasEntryFound());
    EXPECT_NE(mGame->GetTaskBootupCheck()->m_CompletedStatus, STATUS_OK);
    EXPECT_EQ(mGame->m_TaskLoad.m_Result, Memvo::RESULT_FAILED);
}

TEST_F(MemcardGameFlow, ABootupCheckQueuesTheSearchAndLoadOfTheProfileUnlessThereIsNone) {
    // The queue is read right after the call and before an update, so the slots stand as
    // TASK_BootupCheck filled them.
    TaskManager* tasks = mGame->m_Memcard->Impl()->GetTaskManager();
    mGame->m_TaskParams.m_ActiveProfileIndex = 0;
    mGame->TASK_BootupCheck();
    EXPECT_EQ(tasks->Slot(0).mTask, TASK_BOOTUPCHECK);
    EXPECT_EQ(tasks->Slot(1).mTask, TASK_FINDENTRIES);
    EXPECT_STREQ(tasks->Slot(1).mFindEntries.mEntryNamePattern, "*");
    ASSERT_EQ(tasks->Slot(2).mTask, TASK_LOAD);
    // The entry name is the base name with the profile number behind it: "KSTRBQ" and 0. The
    // search in slot 1 takes in all names, while the load asks for this one.
    EXPECT_STREQ(tasks->Slot(2).mLoad.mLoadInfos[0].mEntryName, "KSTRBQ0");
    EXPECT_STREQ(tasks->Slot(0).mBootupCheck.mBootupParams->mEntryNamePattern, "KSTRBQ0");
    ASSERT_TRUE(Run(*mGame, [&] { return mGame->GetTaskBootupCheck()->IsCompleted(); }));

    // An index of -1 stands for no profile, so the check is queued without a search or a load
    // behind it.
    mGame->m_TaskParams.m_ActiveProfileIndex = -1;
    mGame->TASK_BootupCheck();
    EXPECT_EQ(tasks->Slot(0).mTask, TASK_BOOTUPCHECK);
    EXPECT_EQ(tasks->Slot(1).mTask, TASK_NONE);
    EXPECT_EQ(tasks->Slot(2).mTask, TASK_NONE);
    ASSERT_TRUE(Run(*mGame, [&] { return mGame->GetTaskBootupCheck()->IsCompleted(); }));
}

// Also without a bootup check before it: the save still carries the profile header and image.
TEST_F(MemcardGameFlow, ASaveBehindAnotherRequestStaysPendingUntilItRuns) {
    // Queued first, so the save has to wait behind it. Both records are pending until updates run.
    mGame->SetAutosave(true);
    mGame->TASK_Save();
    EXPECT_FALSE(mGame->m_TaskSetAutosave.IsCompleted());
    EXPECT_FALSE(mGame->m_TaskSave.IsCompleted());
    ASSERT_TRUE(Run(*mGame, [&] { return mGame->m_TaskSetAutosave.IsCompleted(); }));
    ASSERT_TRUE(Run(*mGame, [&] { return mGame->m_TaskSave.IsCompleted(); }));
    EXPECT_EQ(mGame->m_TaskSave.GetResult(), Memvo::RESULT_SUCCESS);
    std::ifstream file(Saved("KSTRBQ0"), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), {});
    ASSERT_EQ(bytes.size(), 16384u);
    // Two big-endian sizes from offset 16 on: 0x38 is 56 and 0x2000 is 8192. The length 8 is given
    // because the literal starts with a zero byte and would otherwise end there.
    EXPECT_EQ(bytes.substr(16, 8), std::string("\0\0\0\x38\0\0\x20\0", 8));  // user header 56, body 8192
}

TEST_F(MemcardGameFlow, TheBannerComesFromTheIconAssetsAndTheLibraryIsMadeOnce) {
    const KRELL::MEMCARD::GameInterfaceREV& rev = *mGame;
    EXPECT_EQ(rev.m_Banner.mIcons.numIconFrames, 8);
    // Names count from 1 and the array from 0, so "icon8.ico" is at index 7. The pointer is the
    // listed one, which shows that the pixels are used in place.
    EXPECT_EQ(rev.m_Banner.mIcons.imageData[7], mFrames[7].data());
    EXPECT_EQ(rev.m_Banner.mBanner.imageData, mBannerImage.data());
    EXPECT_STREQ(rev.m_pIPLComment1, "Vantor");
    EXPECT_EQ(KRELL::MEMCARD::pRMC, mGame->m_Memcard);
    EXPECT_EQ(NGCResetButton::pCanResetCallBack, &KRELL::MEMCARD::GameInterfaceREV::CanResetCallback);
    EXPECT_TRUE(NGCResetButton::pCanResetCallBack());

    NStorage::MemvoGame second;  // a second interface reuses the facade
    Init(second);
    EXPECT_EQ(second.m_Memcard, mGame->m_Memcard);
    // Without this line the destructor of the second interface would shut down the library that
    // mGame still uses.
    second.m_Memcard = nullptr;  // the first one owns it
}

TEST(MemcardGameBanner, AMissingFrameStaysNullAndCommentsAreNarrowed) {
    KRELL::MEMCARD::Icon icons;
    std::vector<std::vector<char>> frames;
    for (int i = 1; i <= 8; ++i) {
        // The outer vector may move its elements as it grows, but a moved vector keeps its buffer,
        // so the pointers listed earlier stay valid.
        frames.emplace_back(KRELL::MEMCARD::kIconFrameBytes, static_cast<char>(i));
        // Frame 3 is made but not listed. The frame count below is still 8 and index 2 is null, so
        // the later frames do not move up.
        if (i != 3) {
            ASSERT_TRUE(icons.Add(frames.back().data(), KRELL::MEMCARD::kIconFrameBytes,
                                  ("icons\\icon" + std::to_string(i) + ".ico").c_str()));
        }
    }
    KRELL::MEMCARD::GameInterfaceREV* rev = new NStorage::MemvoGame();
    // U+0141 becomes 0x41. The 63 characters fill indices 0 to 62, and the terminator lands at 63.
    const std::u16string comment(63, u'\u0141');  // only the low byte is kept
    SInitParams params;
    params.pIPLComment1 = comment.c_str();
    // Called directly, so the banner set-up is tested without a library or a flash folder.
    rev->Platform_InitDirectoryInfos(params);
    EXPECT_EQ(rev->m_Banner.mIcons.numIconFrames, 8);
    EXPECT_EQ(rev->m_Banner.mIcons.imageData[2], nullptr);
    EXPECT_EQ(rev->m_Banner.mIcons.imageData[3], frames[3].data());
    EXPECT_EQ(rev->m_pIPLComment1[62], '\x41');
    EXPECT_EQ(rev->m_pIPLComment1[63], 0);
    delete rev;
}

TEST(MemcardGameExit, TheCardManagerExitLeavesForTheMenu) {
    // This style runs the test program afresh for the child process instead of going on from a
    // bare fork, which matters once other threads exist.
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    NStorage::MemvoGame game;
    // The call runs in a child process, so its exit does not end the test program. The child must
    // exit with code 0 and have "OSReturnToMenu" in its error output.
    EXPECT_EXIT(game.BootupCheckDone(STATUS_EXIT_TO_CARD_MANAGER, BootupCheckResults{}), testing::ExitedWithCode(0),
                "OSReturnToMenu");
}

TEST(StorageSystem, TheGameServicesOpenItAndTheRunningTickPumpsIt) {
    const KRELL::ServiceHook& hook = KRELL::GetServiceHook(KRELL::ExternalService::StorageSystem);
    ASSERT_NE(hook.open, nullptr);
    // The hook returns just success or failure, so the object is fetched through Get afterwards.
    ASSERT_TRUE(hook.open("PAV::NStorage::System"));
    NStorage::System* system = NStorage::System::Get();
    ASSERT_NE(system, nullptr);
    ASSERT_NE(system->Game(), nullptr);
    EXPECT_STREQ(NStorage::System::GetpModuleName(), "Storage::System");
    // No task has run yet, so the name is still the bare one without a profile number.
    EXPECT_STREQ(system->Game()->m_TaskParams.m_EntryName, "KSTRBQ");
    EXPECT_EQ(system->Game()->m_TaskParams.m_BodySize, 8192);
    EXPECT_EQ(system->Game()->m_TaskParams.m_HeaderSize, 56);
    gGuidelineCalls = 0;
    system->SetOnUpdateGuidelineCallback([] { ++gGuidelineCalls; });
    system->Game()->ShowMessage(u"Checking", 0, nullptr);
    EXPECT_EQ(gGuidelineCalls, 1);
    system->SimUpdate();  // no library yet: nothing
    // The hook built the object with placement new in a block of its own, so the test calls the
    // destructor by hand and then frees the block.
    system->~System();
    ::operator delete(system);
    EXPECT_EQ(NStorage::System::Get(), nullptr);
}

}  // namespace memcard_game_test
