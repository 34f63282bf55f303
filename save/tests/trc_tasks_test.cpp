#include "platform/nand/nand.h"
#include "save/memvocard/memvo_locale.h"
#include "save/memvocard/rev_interface.h"
#include "save/tests/core_test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace trc_tasks_test {

using namespace Memvo;
namespace fs = std::filesystem;

// Text ids outside the three cases, such as 35 and 10 which the tests also meet, come out as "?";
// those tests compare the id and not the wording.
const char16_t* Texts(int id) {
    switch (id) {
        case 44:
            return u"Retry";
        case 49:
            return u"Damaged";
        case 50:
            return u"Go on";
        default:
            return u"?";
    }
}

// Starts one sub-task, and reports with LMSG_TASK_UNKNOWN once it has ended.
class SubTaskHarness final : public Task {
public:
    SubTaskHarness(TaskManager* parent, std::function<void()> start) : Task(parent, TID_NONE), mStart(start) {}
    void Update(REVInterface& core) override {
        // The first update only launches the sub-task. Moving to TS_DONE makes the next update
        // report the end instead of launching it a second time.
        if (mState == TS_START) {
            mStart();
            mState = TS_DONE;
            return;
        }
        core.TaskMsg().mMsg = LMSG_TASK_UNKNOWN;
        Parent()->EndTask(this);
    }

private:
    std::function<void()> mStart;
};

class TrcTaskTest : public save_test::CoreTest {
protected:
    TrcTaskTest() : CoreTest("trc", &Texts) {}
    void TearDown() override {
        CoreTest::TearDown();
        // The icon count is a global, so a value left by one test would change the banner size
        // counted in the next.
        gNumBannerIcons = 0;
    }
    // Runs the space check for a save of `bytes` bytes of user data.
    TaskTrcCheckSpace& CheckSpace(int bytes) {
        // The task belongs to the core and is used again by each call, so the returned reference
        // shows the latest check: read its results before calling again.
        TaskTrcCheckSpace& check = mCore->mTaskTrcCheckSpace;
        // The harness and its captures live on this stack frame, so the wait for its closing
        // message has to finish before the function returns.
        SubTaskHarness harness(&mCore->Tasks(), [&] {
            check.Init(false);
            check.mFileInfo.fileName = "KSTRBQ0";
            check.mFileInfo.fileByteSize = bytes;
            check.mTaskID = TID_TRC_SAVEFILE;
            mCore->Tasks().StartTask(&check);
        });
        mCore->StartTask(harness);
        EXPECT_EQ(Until(LMSG_TASK_UNKNOWN).size(), 1u);  // the check itself says nothing
        return check;
    }
};

TEST_F(TrcTaskTest, CardChecksMountAnswerAndLeaveTheFlashUnmounted) {
    mCore->TrcCardExists(0);
    std::vector<Message> messages = Until(LMSG_TRC_CARDEXISTS_DONE);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].mTaskResult, RESULT_SUCCESS);
    EXPECT_EQ(messages[0].mCardStatus, STATUS_OK);
    EXPECT_FALSE(REVDriver::mMounted);

    // The home limits are far below the system ones, so a free space of 300 shows that the answer
    // comes from the system side.
    Host::Flash::SetLimits({.homeBlocks = 10, .homeFiles = 5, .systemBlocks = 300, .systemFiles = 40});
    mCore->TrcGetCardInfo(0);
    messages = Until(LMSG_TRC_GETCARDINFO_DONE);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].mCardStatus, STATUS_OK);
    EXPECT_EQ(messages[0].info.cardInfo.freeSpace, 300);
    EXPECT_EQ(messages[0].info.cardInfo.freeFiles, 40 - 4);
    EXPECT_FALSE(REVDriver::mMounted);
}

TEST_F(TrcTaskTest, ListingsReportEachMatchOrThatNoneWasFound) {
    FileInfo info;
    // The # stands for the digit at the end: KSTRBQ0 and KSTRBQ1 match below, while banner.bin is
    // left out.
    info.fileName = "KSTRBQ#";
    mCore->TrcListFiles(0, info);
    std::vector<Message> messages = Until(LMSG_TRC_LISTFILES_DONE);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].mTaskResult, RESULT_SUCCESS);
    // Finding nothing is not a failed task: the result is success and only the card status tells.
    EXPECT_EQ(messages[0].mCardStatus, STATUS_FILE_NOT_FOUND);

    PutHostFile("banner.bin", std::string(10, 'x'));
    PutHostFile("KSTRBQ0", std::string(20, 'x'));
    PutHostFile("KSTRBQ1", std::string(30, 'x'));
    mCore->TrcListFiles(0, info);
    mNames.clear();
    messages = Until(LMSG_TRC_LISTFILES_DONE);
    // Two file messages, then the closing one.
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[0].mMsg, LMSG_FILE_INFO);
    EXPECT_EQ(mNames[0], "KSTRBQ0");
    EXPECT_EQ(mNames[1], "KSTRBQ1");
    EXPECT_EQ(messages[1].info.fileInfo.fileSize, 30);
    EXPECT_EQ(messages[2].mCardStatus, STATUS_OK);

    // The folder still holds files, yet an overlong pattern must end as no match. The string has
    // to outlive the request because the info keeps only a pointer to its characters.
    const std::string tooLong(40, '*');
    info.fileName = tooLong.c_str();
    mCore->TrcListFiles(0, info);
    messages = Until(LMSG_TRC_LISTFILES_DONE);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].mCardStatus, STATUS_FILE_NOT_FOUND);
}

TEST_F(TrcTaskTest, SpaceCheckCountsTheBannerOnlyWhenItIsMissingAndSomethingIsNeeded) {
    // The banner adds 2 blocks for 1 icon, 3 for 3 and 4 for 8, plus one file entry. With 1 icon
    // and no banner that makes 3 blocks and 2 files. When the save already exists nothing is
    // needed, so the missing banner is not counted either.
    struct Case {
        std::uint32_t icons;
        bool banner;
        bool fileExists;
        std::uint32_t blocks, files;
    };
    // An 8,192-byte save needs one block and one file entry.
    const Case cases[] = {
        {1, false, false, 1 + 2, 2}, {3, false, false, 1 + 3, 2}, {8, false, false, 1 + 4, 2},
        {1, true, false, 1, 1},      {1, false, true, 0, 0},
    };
    for (const Case& c : cases) {
        // Files from the previous case would change the counts, so each case starts with an empty
        // folder.
        fs::remove_all(SaveFolder());
        fs::create_directories(SaveFolder());
        if (c.banner) {
            PutHostFile("banner.bin", std::string(100, 'x'));
        }
        if (c.fileExists) {
            PutHostFile("KSTRBQ0", std::string(16384, 'x'));
        }
        gNumBannerIcons = c.icons;
        const TaskTrcCheckSpace& check = CheckSpace(8192);
        EXPECT_EQ(check.mTaskResult, RESULT_SUCCESS);
        EXPECT_EQ(check.mCardStatus, STATUS_OK);
        EXPECT_EQ(check.mBlocksNeeded, c.blocks) << c.icons << " icons";
        EXPECT_EQ(check.mFilesNeeded, c.files) << c.icons << " icons";
        EXPECT_EQ(check.mFileExists, c.fileExists);
    }
}

TEST_F(TrcTaskTest, SpaceCheckNamesTheFirstLimitPassed) {
    struct Case {
        Host::FlashLimits limits;
        CardStatus status;
    };
    // With one icon and no banner the check needs 3 blocks and 2 files. Limits of 2 blocks or 1
    // home file therefore fall short. The system file limit of 5 falls short too, although it is
    // above 2, in line with the card info answer being four below its limit.
    const Case cases[] = {
        {{.homeBlocks = 100, .homeFiles = 10, .systemBlocks = 2, .systemFiles = 100}, STATUS_INSUFFICIENT_SYS_BLOCK},
        {{.homeBlocks = 100, .homeFiles = 10, .systemBlocks = 100, .systemFiles = 5}, STATUS_INSUFFICIENT_SYS_FILE},
        {{.homeBlocks = 2, .homeFiles = 10, .systemBlocks = 100, .systemFiles = 100}, STATUS_INSUFFICIENT_HOME_BLOCK},
        {{.homeBlocks = 100, .homeFiles = 1, .systemBlocks = 100, .systemFiles = 100}, STATUS_INSUFFICIENT_HOME_FILE},
    };
    gNumBannerIcons = 1;
    for (const Case& c : cases) {
        Host::Flash::SetLimits(c.limits);
        EXPECT_EQ(CheckSpace(8192).mCardStatus, c.status);
    }
    // A free-area question that fails is asked again; one that never succeeds fails the check rather
    // than have it started over for ever.
    Host::Flash::ResetFaults();
    Host::Flash::InjectAnswer(Host::NandCall::GetAvailableArea, NAND_RESULT_UNKNOWN);
    // The limits of the last case still apply, so the card status is not compared here; only the
    // task result shows that asking again worked.
    EXPECT_EQ(CheckSpace(8192).mTaskResult, RESULT_SUCCESS);
    Host::Flash::CutPowerAfter(0);
    const TaskTrcCheckSpace& failed = CheckSpace(8192);
    EXPECT_EQ(failed.mTaskResult, RESULT_FAILED);
    EXPECT_EQ(failed.mCardStatus, STATUS_FAILED);
    // The calls made in the loop above are not in this total: it covers the two checks made after
    // the faults were reset.
    EXPECT_EQ(Host::Flash::Calls(Host::NandCall::GetAvailableArea), 2 + 3);  // asked again once, then three times
    Host::Flash::ResetFaults();
}

TEST_F(TrcTaskTest, CardStatusTextsAskAndTheAnswerDecides) {
    struct Case {
        CardStatus status;
        UserMessage answer;
        std::uint32_t text;  // 0: none shown
        TaskResult result;
    };
    // The first option means retry and the second cancel. An answer that matches neither keeps the
    // failed result set beforehand, while a status with no text turns it into success without
    // asking.
    const Case cases[] = {
        {STATUS_CARD_DAMAGED, UMSG_OPTION1, 49, RESULT_RETRY},
        {STATUS_CARD_DAMAGED, UMSG_OPTION2, 49, RESULT_CANCELLED},
        {STATUS_NO_CARD, UMSG_OPTION3, 35, RESULT_FAILED},  // no such option: the result stays
        {STATUS_OK, UMSG_NONE, 0, RESULT_SUCCESS},
        {STATUS_INSUFFICIENT_HOME_FILE, UMSG_NONE, 0, RESULT_SUCCESS},
    };
    TaskShowCardStatusMsg& status = mCore->mTaskShowCardStatusMsg;
    for (const Case& c : cases) {
        SubTaskHarness harness(&mCore->Tasks(), [&] {
            status.Init(false);
            status.mTrcTaskID = TID_TRC_LOADFILE;
            // Starting from failure makes it visible whether the task changed the result or left
            // it alone.
            status.mTaskResult = RESULT_FAILED;
            status.mCardStatus = c.status;
            mCore->Tasks().StartTask(&status);
        });
        mCore->StartTask(harness);
        if (c.text != 0) {
            const std::vector<Message> asked = Until(LMSG_TRC);
            ASSERT_EQ(asked.size(), 1u);
            EXPECT_EQ(asked[0].info.trc.mMsgId, c.text);
            ASSERT_EQ(asked[0].info.trc.mNumOptions, 2u);
            EXPECT_EQ(std::u16string(asked[0].info.trc.mOptions[0].mMsg), u"Retry");
            EXPECT_EQ(std::u16string(asked[0].info.trc.mOptions[1].mMsg), u"Go on");
            // The task waits for this answer, so it must be sent before waiting for the harness to
            // report.
            mCore->SendMessage(c.answer, 0);
        }
        EXPECT_EQ(Until(LMSG_TASK_UNKNOWN).size(), 1u);
        EXPECT_EQ(status.mTaskResult, c.result) << c.status << " " << c.answer;
    }
}

TEST_F(TrcTaskTest, StartGameAsksAboutEachListedFileAndFindsRoom) {
    PutHostFile("banner.bin", std::string(100, 'x'));
    PutHostFile("KSTRBQ0", std::string(16384, 'x'));
    PutHostFile("KSTRBQ1", std::string(16384, 'x'));
    StartGameInfo request;
    request.fileInfo.fileName = "KSTRBQ#";
    request.totalBlocksNeeded = 1;
    request.totalFilesNeeded = 1;
    mCore->TrcStartGame(request);
    // The questions come one at a time: the second file is asked about only after the first has
    // its answer. Yes counts the 16,384-byte file as one used block, no leaves the other out.
    for (const UserMessage answer : {UMSG_YES, UMSG_NO}) {
        const std::vector<Message> asked = Until(LMSG_IS_IT_YOUR_FILE);
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].info.fileInfo.fileSize, 16384);
        mCore->SendMessage(answer, 0);
    }
    const std::vector<Message> done = Until(LMSG_TRC_STARTGAME_DONE);
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(done[0].mTaskResult, RESULT_SUCCESS);
    EXPECT_EQ(done[0].mCardStatus, STATUS_OK);
    EXPECT_EQ(mCore->mTaskTrcCheckSpace.mBlocksUsed, 1u);  // only the file the player owned
    EXPECT_FALSE(REVDriver::mMounted);
}

TEST_F(TrcTaskTest, StartGameWithTooFewHomeBlocksOffersToGoOn) {
    // Just the home blocks are short: 9 for the save and 4 for an eight-icon banner make 13
    // against 8.
    Host::Flash::SetLimits({.homeBlocks = 8, .homeFiles = 10, .systemBlocks = 100, .systemFiles = 100});
    gNumBannerIcons = 8;
    StartGameInfo request;
    request.fileInfo.fileName = "KSTRBQ0";
    request.fileInfo.fileTypeName = u"Profile";
    request.fileInfo.deleteScreen = u"Data";
    request.totalBlocksNeeded = 9;
    request.totalFilesNeeded = 1;
    mCore->TrcStartGame(request);
    const std::vector<Message> asked = Until(LMSG_TRC);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].info.trc.mMsgId, 10u);
    EXPECT_EQ(asked[0].info.trc.mNumOptions, 1u);
    EXPECT_EQ(mCore->mTaskTrcCheckSpace.mBlocksNeeded, 9u + 4u);  // and the missing banner's
    EXPECT_FALSE(REVDriver::mMounted);                            // unmounted before the text
    // This text has a single option, and choosing it cancels, unlike the damaged-card text where
    // the first option retries.
    mCore->SendMessage(UMSG_OPTION1, 0);
    const std::vector<Message> done = Until(LMSG_TRC_STARTGAME_DONE);
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(done[0].mTaskResult, RESULT_CANCELLED);
    // The status keeps the reason for the shortage even though the result is the player's choice.
    EXPECT_EQ(done[0].mCardStatus, STATUS_INSUFFICIENT_HOME_BLOCK);
}

}  // namespace trc_tasks_test
