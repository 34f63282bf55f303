/*
 * Drives the save system's task manager through a scripted game and checks the exact calls the
 * game gets back, in order. The requests made here go into a queue, and RunToIdle then works it
 * off; TakeCalls hands over the calls gathered since it was last used, so each comparison covers
 * just the requests before it. The boot check, the queue with its limit, and the building of
 * banner.bin from loaded icons are covered, with the resulting files read back from the host
 * folder that stands for the flash.
 */
#include "save/memvocard/memcard_interface_impl.h"
#include "save/memvocard/memvo_task_manager.h"
#include "save/storage/memcard_banner.h"
#include "save/tests/memcard_interface_support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace task_manager_test {

using namespace MemvoIface;
using save_test::InterfaceTest;
using Strings = std::vector<std::string>;

class TaskManagerTest : public InterfaceTest {
protected:
    // Links one request for a single slot through mReqs into mParams, then runs the boot check to
    // its end. The ASSERT only leaves this helper, so a caller carries on with its own
    // expectations after a failure here.
    void Bootup(const char* loadEntry) {
        mReq = {1, &mSaveInfo};
        mReqs[0] = &mReq;
        mParams.mEntryNamePattern = "KSTRBQ#";
        mParams.mNumSaveTypes = 1;
        mParams.mSaveReqs = mReqs;
        mImpl->GetTaskManager()->BootupCheck(&mParams, loadEntry, u"Player");
        ASSERT_TRUE(RunToIdle());
    }
    SaveReq mReq;
    SaveReq* mReqs[1] = {};
    BootupCheckParams mParams;
};

TEST_F(TaskManagerTest, BootupFindsAndLoadsTheSave) {
    SaveProfile();
    TakeCalls();
    mGame.mShown.clear();
    Bootup("KSTRBQ0");
    EXPECT_EQ(TakeCalls(), (Strings{"LoadReady 56 8192", "LoadDone KSTRBQ0", "BootupCheckDone 0"}));
    EXPECT_TRUE(mGame.mBootupResults.mEntryFound);
    EXPECT_EQ(mGame.mBootupResults.mFirstGoodCard, REV_FLASHMEMORY_PORT);
    EXPECT_EQ(mGame.mBody, mBody);
    EXPECT_EQ(mGame.mShown, std::vector<int>{62});  // the load-ready text answers itself at boot

    // Nothing saved yet: the load is not tried and the check reports the entry missing.
    std::filesystem::remove(SaveFolder() / "KSTRBQ0");
    Bootup("KSTRBQ0");
    // With the file gone there is neither a LoadReady nor a LoadDone, just the one closing report.
    EXPECT_EQ(TakeCalls(), Strings{"BootupCheckDone 9"});
    EXPECT_FALSE(mGame.mBootupResults.mEntryFound);
}

TEST_F(TaskManagerTest, RequestsQueueInOrderAndEachCompletesOnce) {
    // Answers are keyed by text id: 26 lets the save go ahead, 24 comes from the check because the
    // save queued before it has already made the file, and 48 confirms the delete. Another order
    // of requests would need other answers.
    mGame.mAnswers = {{26, CHOICE_OPTION1}, {24, CHOICE_OPTION2}, {48, CHOICE_OPTION2}};
    TaskManager& manager = *mImpl->GetTaskManager();
    manager.Save("KSTRBQ0", mHeader.data(), mBody.data(), &mSaveInfo);
    manager.SaveCheck("KSTRBQ0", &mSaveInfo);
    manager.Delete("KSTRBQ0", u"Player");
    manager.CheckCard(REV_FLASHMEMORY_PORT);  // no slot left
    ASSERT_TRUE(RunToIdle());
    // Three requests fill the queue. The fourth is refused while it is being made, so its Failed
    // comes before the reports of the three that were accepted earlier.
    EXPECT_EQ(TakeCalls(), (Strings{"Failed 1 7", "SaveDone KSTRBQ0", "SaveCheckDone 0 0", "DeleteDone KSTRBQ0"}));
    EXPECT_FALSE(HostHas("KSTRBQ0"));
    EXPECT_FALSE(HostHas("banner.bin"));  // went with the last file

    // The same request that was refused above is accepted now that the queue has drained.
    manager.CheckCard(REV_FLASHMEMORY_PORT);
    ASSERT_TRUE(RunToIdle());
    EXPECT_EQ(TakeCalls(), Strings{"CardChecked 0"});

    manager.SetAutosave(AUTOSAVE_DISABLE, nullptr, nullptr);  // done at once
    EXPECT_EQ(TakeCalls(), Strings{"SetAutosaveDone 0 0 0"});
    EXPECT_EQ(manager.MainTask(), TASK_NONE);
}

TEST_F(TaskManagerTest, TheBannerHoldsTheFramesPresentAndNeedsItsImage) {
    struct Case {
        std::vector<int> frames;  // icon numbers loaded
        bool bannerImage;
        std::size_t size;  // of banner.bin, 0 for none
        std::uint16_t speed;
    };
    // The size is 0x60A0 bytes plus 0x1200 for each frame, so eight frames give 0x60A0 + 0x9000 =
    // 0xF0A0. The speed word holds the value 2 in two bits for each frame, from the lowest bits
    // up: three frames give binary 101010, or 0x2A. Icons 1, 2 and 4 are stored side by side, with
    // no gap for the missing 3.
    const Case cases[] = {
        {{1, 2, 3, 4, 5, 6, 7, 8}, true, 0xF0A0, 0xAAAA},
        {{1}, true, 0x60A0 + 0x1200, 0x0002},
        {{1, 2, 4}, true, 0x60A0 + 3 * 0x1200, 0x002A},
        {{}, true, 0x60A0, 0},
        {{1, 2}, false, 0, 0},
    };
    KRELL::MEMCARD::Icon icons;
    std::vector<std::vector<char>> frames(8);
    for (int i = 0; i < 8; ++i) {
        frames[i].assign(KRELL::MEMCARD::kIconFrameBytes, static_cast<char>(i + 1));
    }
    const std::vector<char> image(KRELL::MEMCARD::kBannerImageBytes, 0x42);
    for (const Case& c : cases) {
        // The icon set is shared by all cases, so each one first takes out what the last one
        // added. On the first pass nothing has been added yet, and Remove has to accept that.
        for (int i = 0; i < 8; ++i) {
            icons.Remove(frames[i].data());
        }
        icons.Remove(image.data());
        for (const int n : c.frames) {
            const std::string path = "disc\\icon" + std::to_string(n) + ".ico";
            ASSERT_TRUE(icons.Add(frames[n - 1].data(), KRELL::MEMCARD::kIconFrameBytes, path.c_str()));
        }
        if (c.bannerImage) {
            ASSERT_TRUE(icons.Add(image.data(), KRELL::MEMCARD::kBannerImageBytes, "banner.ico"));
        }
        KRELL::MEMCARD::SaveBannerSource source;
        source.FromIcons(icons, u"Vantor", u"Profile");
        std::filesystem::remove(SaveFolder() / "banner.bin");
        EXPECT_EQ(WriteSaveBannerFile(&source.mSaveBanner), c.size != 0);
        if (c.size == 0) {
            EXPECT_FALSE(HostHas("banner.bin"));
            continue;
        }
        const std::string banner = HostBytes("banner.bin");
        ASSERT_EQ(banner.size(), c.size) << c.frames.size();
        // The speed is stored high byte first. Without the casts a byte such as 0xAA would be
        // sign-extended where char is signed and spoil the combined value.
        EXPECT_EQ((static_cast<std::uint8_t>(banner[8]) << 8 | static_cast<std::uint8_t>(banner[9])), c.speed);
        for (std::size_t i = 0; i < c.frames.size(); ++i) {
            // Each frame is filled with its own icon number, so its first byte tells which icon
            // landed in this place.
            EXPECT_EQ(banner[0x60A0 + i * 0x1200], static_cast<char>(c.frames[i]));
        }
    }
    // No room for it: nothing is written, and the save itself is unaffected.
    Host::Flash::SetLimits({.homeBlocks = 1, .homeFiles = 32, .systemBlocks = 8192, .systemFiles = 512});
    KRELL::MEMCARD::SaveBannerSource source;
    source.FromIcons(icons, u"Vantor", u"Profile");
    std::filesystem::remove(SaveFolder() / "banner.bin");
    EXPECT_FALSE(WriteSaveBannerFile(&source.mSaveBanner));
    EXPECT_FALSE(HostHas("banner.bin"));
}

}  // namespace task_manager_test
