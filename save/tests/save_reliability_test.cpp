// Every flash call of a save, a load, a bootup check and a delete, made to fail each way the flash
// can answer or to move fewer bytes: each request still ends in exactly one report to the game, and
// a save never leaves the file in neither its old nor its new state. A power cut at every call of a
// save: a restarted library loads the old bytes or the new.
#include "platform/nand/nand.h"
#include "save/memvocard/memcard_interface_impl.h"
#include "save/memvocard/memvo_task_manager.h"
#include "save/tests/memcard_interface_support.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace save_reliability_test {

using namespace MemvoIface;
using Host::NandCall;

constexpr std::array<std::int32_t, 8> kAnswers{
    NAND_RESULT_CORRUPT,  NAND_RESULT_ECC_CRIT,       NAND_RESULT_INVALID,     NAND_RESULT_MAXFD,
    NAND_RESULT_NOEXISTS, NAND_RESULT_AUTHENTICATION, NAND_RESULT_FATAL_ERROR, NAND_RESULT_UNKNOWN};

class ReliabilityTest : public save_test::InterfaceTest {
protected:
    ReliabilityTest() { mFast = true; }

    void SetUp() override {
        InterfaceTest::SetUp();
        mGame.mGoOn = true;
        SaveProfile();  // the old file
        mOld = HostBytes("KSTRBQ0");
        mBanner = HostBytes("banner.bin");
        Fill(7);
        mReq = {1, &mSaveInfo};
        mReqs[0] = &mReq;
        mParams.mEntryNamePattern = "KSTRBQ#";
        mParams.mNumSaveTypes = 1;
        mParams.mSaveReqs = mReqs;
    }

    // The flash as before every run: the old file and the banner.
    void Restore() {
        PutHostFile("KSTRBQ0", mOld);
        PutHostFile("banner.bin", mBanner);
        TakeCalls();
    }

    // Reports to the game that end a request.
    [[nodiscard]] std::vector<std::string> Endings() {
        std::vector<std::string> endings;
        for (const std::string& call : TakeCalls()) {
            if (call.rfind("LoadReady", 0) != 0) {
                endings.push_back(call);
            }
        }
        return endings;
    }

    struct Flow {
        const char* name;
        std::function<void()> start;
    };
    [[nodiscard]] std::vector<Flow> Flows() {
        TaskManager& manager = *mImpl->GetTaskManager();
        return {
            {"save", [&] { manager.Save("KSTRBQ0", mHeader.data(), mBody.data(), &mSaveInfo); }},
            {"load", [&] { manager.Load("KSTRBQ0", mLoadHeader.data(), mLoadBody.data(), u"P", u"T", nullptr); }},
            {"bootup", [&] { manager.BootupCheck(&mParams, nullptr, nullptr); }},
            {"delete", [&] { manager.Delete("KSTRBQ0", u"P"); }},
        };
    }

    std::string mOld, mBanner;
    std::vector<char> mLoadHeader = std::vector<char>(56), mLoadBody = std::vector<char>(8192);
    SaveReq mReq;
    SaveReq* mReqs[1] = {};
    BootupCheckParams mParams;
};

TEST_F(ReliabilityTest, EveryFailingCallEndsInOneReport) {
    for (const Flow& flow : Flows()) {
        // How many calls of each kind the flow makes when nothing fails.
        Restore();
        Host::Flash::ResetFaults();
        flow.start();
        ASSERT_TRUE(RunToIdle()) << flow.name;
        ASSERT_EQ(Endings().size(), 1u) << flow.name;
        std::array<int, static_cast<std::size_t>(NandCall::Count)> counts{};
        for (std::size_t k = 0; k < counts.size(); ++k) {
            counts[k] = Host::Flash::Calls(static_cast<NandCall>(k));
        }
        const std::string newFile = HostBytes("KSTRBQ0");

        const auto check = [&](const std::string& what) {
            ASSERT_TRUE(RunToIdle()) << flow.name << " " << what;
            Host::Flash::ResetFaults();
            const std::vector<std::string> endings = Endings();
            ASSERT_EQ(endings.size(), 1u) << flow.name << " " << what;
            if (std::string(flow.name) == "save") {
                const std::string now = HostBytes("KSTRBQ0");
                EXPECT_TRUE(now == mOld || now == newFile) << what << ": " << endings[0];
            }
        };
        for (std::size_t k = 0; k < counts.size(); ++k) {
            const auto call = static_cast<NandCall>(k);
            for (int i = 0; i < counts[k]; ++i) {
                for (const std::int32_t answer : kAnswers) {
                    Restore();
                    Host::Flash::ResetFaults();
                    Host::Flash::InjectAnswer(call, answer, i);
                    flow.start();
                    check("call " + std::to_string(k) + " #" + std::to_string(i) + " answers " +
                          std::to_string(answer));
                }
                if (call == NandCall::Read || call == NandCall::Write) {
                    Restore();
                    Host::Flash::ResetFaults();
                    Host::Flash::ShortenNext(call, 100, i);
                    flow.start();
                    check("call " + std::to_string(k) + " #" + std::to_string(i) + " short");
                }
            }
        }
    }
}

TEST_F(ReliabilityTest, APowerCutDuringASaveLeavesTheOldBytesOrTheNew) {
    Restore();
    Host::Flash::ResetFaults();
    mImpl->GetTaskManager()->Save("KSTRBQ0", mHeader.data(), mBody.data(), &mSaveInfo);
    ASSERT_TRUE(RunToIdle());
    const int total = Host::Flash::TotalCalls();
    const std::vector<char> oldBody = [&] {
        std::vector<char> body(mBody.size());
        for (std::size_t i = 0; i < body.size(); ++i) {
            body[i] = static_cast<char>(1 + i * 13);  // Fill(1), the first save's
        }
        return body;
    }();
    int sawNew = 0;
    for (int k = 0; k <= total; ++k) {
        Restore();
        Host::Flash::ResetFaults();
        Host::Flash::CutPowerAfter(k);
        mImpl->GetTaskManager()->Save("KSTRBQ0", mHeader.data(), mBody.data(), &mSaveInfo);
        ASSERT_TRUE(RunToIdle()) << k;
        Host::Flash::ResetFaults();
        MakeImpl();  // the console starts again
        TakeCalls();
        mGame.mShown.clear();
        mImpl->GetTaskManager()->Load("KSTRBQ0", mLoadHeader.data(), mLoadBody.data(), u"P", u"T", nullptr);
        ASSERT_TRUE(RunToIdle()) << k;
        ASSERT_EQ(Endings(), std::vector<std::string>{"LoadDone KSTRBQ0"})
            << "power cut after " << k << " calls" << testing::PrintToString(mGame.mShown);
        EXPECT_TRUE(mLoadBody == oldBody || mLoadBody == mBody) << k;
        sawNew += mLoadBody == mBody ? 1 : 0;
        EXPECT_FALSE(std::filesystem::exists(mRoot / "tmp" / "KSTRBQ0")) << "leftover after restart " << k;
    }
    EXPECT_GT(sawNew, 0);
}

}  // namespace save_reliability_test
