// A recording game over a fresh flash and the library interface: every callback is written down, and
// card-status texts (whose text is "t<id>") are answered from a table by id.
#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "foundation/containers/default_allocator.h"
#include "platform/nand/nand.h"
#include "save/memvocard/memcard_interface_impl.h"
#include "save/memvocard/memvo_memory.h"
#include "save/memvocard/memvo_task_manager.h"
#include "save/storage/memcard_thread.h"
#include "tests/support/test_directory.h"

namespace save_test {

// Each thread has one buffer that the next call overwrites, so the pointer holds only until then.
// Id 61 becomes "t61", which ShowMessage turns back into 61.
inline const char16_t* IdTexts(int id) {
    static thread_local std::u16string text;
    text = u"t";
    for (const char c : std::to_string(id)) {
        text += static_cast<char16_t>(c);
    }
    return text.c_str();
}

// Answers come synchronously: ShowMessage calls MessageDone before it returns, so the library must
// accept an answer from inside its own callback. mImpl has to be set before a text with options
// arrives.
class RecordingGame final : public MemvoIface::IGameInterface {
public:
    using TaskResult = MemvoIface::TaskResult;
    using CardStatus = MemvoIface::CardStatus;

    void ShowMessage(const char16_t* text, unsigned long numOptions, const char16_t**) override {
        int id = 0;
        // Skips the leading "t" and reads digits up to the first other character: "t26" gives 2,
        // then 2 * 10 + 6 = 26. A null text counts as id 0.
        for (const char16_t* c = text != nullptr ? text + 1 : u""; *c >= u'0' && *c <= u'9'; ++c) {
            id = id * 10 + (*c - u'0');
        }
        // Noted before the option check, so texts that need no answer, such as progress texts, are
        // in mShown too.
        mShown.push_back(id);
        if (numOptions == 0) {
            return;
        }
        const auto answer = mAnswers.find(id);
        if (answer == mAnswers.end() && mGoOn) {
            mImpl->MessageDone(numOptions >= 2 ? MemvoIface::CHOICE_OPTION2 : MemvoIface::CHOICE_OPTION1);
            return;
        }
        if (answer == mAnswers.end()) {
            // The extra entry makes an exact comparison of the calls fail and names the id, while
            // the answer below keeps the flow from waiting until the time limit.
            Record("unanswered " + std::to_string(id));
            mImpl->MessageDone(MemvoIface::CHOICE_OPTION1);
            return;
        }
        mImpl->MessageDone(answer->second);
    }
    void ClearMessage() override {}
    void BootupCheckDone(CardStatus status, MemvoIface::BootupCheckResults results) override {
        mBootupResults = results;
        Record("BootupCheckDone " + std::to_string(status));
    }
    void SaveCheckDone(TaskResult result, CardStatus status) override { Record("SaveCheckDone", result, status); }
    void ReturnToMenuScreen(TaskResult result, CardStatus status) override {
        Record("ReturnToMenuScreen", result, status);
    }
    void SaveDone(const char* entry) override { Record(std::string("SaveDone ") + entry); }
    MemvoIface::TaskStatus LoadReady(const char*, unsigned long headerSize, unsigned long bodySize, char*& header,
                                     char*& body) override {
        Record("LoadReady " + std::to_string(headerSize) + " " + std::to_string(bodySize));
        // The sizes may come from a damaged file, so anything above 1 << 20 (1048576) bytes is
        // declined before memory is allocated for it.
        if (!mGiveBuffers || headerSize > 1 << 20 || bodySize > 1 << 20) {
            return MemvoIface::TASK_CANCEL;
        }
        mHeader.assign(headerSize, 0);
        mBody.assign(bodySize, 0);
        // The library writes into these vectors, which keep their storage until the next
        // LoadReady, so a test can compare them after the load.
        header = mHeader.data();
        body = mBody.data();
        return MemvoIface::TASK_CONTINUE;
    }
    MemvoIface::DataStatus CheckLoadedData(const char*) override { return MemvoIface::DATA_OK; }
    void LoadDone(const char* entry) override { Record(std::string("LoadDone ") + entry); }
    void DeleteDone(const char* entry) override { Record(std::string("DeleteDone ") + entry); }
    void ClearEntries() override { Record("ClearEntries"); }
    void FoundEntry(const MemvoIface::EntryInfo* entry) override {
        Record(std::string("FoundEntry ") + entry->mName + " " + std::to_string(entry->mEntryBlocks));
    }
    void FindEntriesDone(CardStatus status) override { Record("FindEntriesDone " + std::to_string(status)); }
    void Retry(CardStatus status) override { Record("Retry " + std::to_string(status)); }
    void Failed(TaskResult result, CardStatus status) override { Record("Failed", result, status); }
    void CardChecked(const MemvoIface::CardInfo* info) override {
        Record("CardChecked " + std::to_string(info->mStatus));
    }
    void SetAutosaveDone(TaskResult result, CardStatus status, MemvoIface::AutosaveState state) override {
        Record("SetAutosaveDone", result, status);
        // Record has just pushed the entry, so back() is this call and the state becomes its third
        // number.
        mCalls.back() += " " + std::to_string(state);
    }
    void CardRemoved() override { Record("CardRemoved"); }
    void CardChanged(CardStatus status) override { Record("CardChanged " + std::to_string(status)); }

    void Record(const std::string& call) { mCalls.push_back(call); }
    // Joins name, result and status with spaces, so result 2 with status 8 reads "Failed 2 8".
    void Record(const char* call, TaskResult result, CardStatus status) {
        mCalls.push_back(std::string(call) + " " + std::to_string(result) + " " + std::to_string(status));
    }

    // Not owned. MakeImpl points it at the new interface each time one is built.
    MemvoIface::MemcardInterfaceImpl* mImpl = nullptr;
    std::map<int, MemvoIface::MessageChoices> mAnswers;
    std::vector<int> mShown;
    std::vector<std::string> mCalls;
    MemvoIface::BootupCheckResults mBootupResults;
    bool mGiveBuffers = true;
    bool mGoOn = false;  // unlisted texts take their second answer (never a retry), else their only one
    std::vector<char> mHeader, mBody;
};

// A task thread that steps without pausing, so that sweeps of many runs stay quick.
class FastThread final : public Memvo::IThread {
public:
    [[nodiscard]] IThread* CreateInstance() override { return new FastThread(); }
    int AddRef() override { return ++mRefcount; }
    // The count starts at one for the creator. The destructor is private, so the object has to be
    // on the heap and ends here, with the last reference.
    int Release() override {
        if (--mRefcount > 0) {
            return mRefcount;
        }
        delete this;
        return 0;
    }
    void SetStackSize(unsigned int) override {}
    void Begin(EntryFunction entry) override {
        // A std::thread that is still joinable must not be assigned over, so an earlier run has to
        // be ended with WaitForEnd before Begin is called again.
        mThread = std::thread([this, entry] { (void)entry(this); });
    }
    // Ignores the time limit and blocks until the entry function returns. The joinable check lets
    // it be called again, or without a Begin.
    void WaitForEnd(int) override {
        if (mThread.joinable()) {
            mThread.join();
        }
    }
    void Sleep(int) override { std::this_thread::yield(); }
    void SetPriority(int) override {}

private:
    // Joins first because destroying a joinable std::thread terminates the program. The last
    // Release must therefore come from another thread, as a thread cannot join itself.
    ~FastThread() override { WaitForEnd(0); }
    int mRefcount = 1;
    std::thread mThread;
};

class InterfaceTest : public testing::Test {
protected:
    // Builds everything MakeImpl hands over before calling it: allocator, mutex, thread and the
    // game info with its banner. The banner holds pointers into members of the fixture, so those
    // vectors must not be resized while an interface uses them.
    void SetUp() override {
        mRoot = test_directory::FreshFlash("iface");
        Memvo::gAllocator = TOLV::Common::DefaultIAllocator::GetSingletonPtr();
        mMutex = KRELL::MEMCARD::Mutex::Create();
        mThreads = mFast ? static_cast<Memvo::IThread*>(new FastThread()) : KRELL::MEMCARD::Thread::Create();
        for (int i = 0; i < MemvoIface::kMaxIconFrames; ++i) {
            // Each frame has its own fill byte, 0x10 for frame 0 up to 0x17 for frame 7, so a test
            // can tell from the written banner which frame landed where.
            mFrames[i].assign(kNANDBannerIconSize, static_cast<char>(0x10 + i));
            mIcons.imageData[i] = mFrames[i].data();
            mIcons.animationPause[i] = MemvoIface::REVIS_8FRAMES;
        }
        mIcons.numIconFrames = MemvoIface::kMaxIconFrames;
        mBannerImage.assign(kNANDBannerTextureSize, 0x55);
        mBannerData.imageData = mBannerImage.data();
        mBanner = {u"Vantor", u"Profile", &mIcons, &mBannerData};
        std::u16string title = u"Vantor";
        // copy adds no terminator; the rest of mGameTitle keeps what mInfo was constructed with.
        title.copy(mInfo.mGameTitle, title.size());
        mInfo.mSaveBanner = &mBanner;
        MakeImpl();
        mSaveInfo.mHeaderSize = 56;
        mSaveInfo.mBodySize = 8192;
        mSaveInfo.mTypeName = u"Profile";
        mSaveInfo.mContentName = u"Player";
        mSaveInfo.mREVInfo.mDeleteScreen = u"Data";
        Fill(1);
    }
    void TearDown() override {
        // The interface goes first because it was given the thread and mutex released next. The
        // flash faults and root are reset afterwards so that the next test does not inherit them.
        mImpl.reset();
        mThreads->Release();
        mMutex->Release();
        Host::Flash::ResetFaults();
        Host::Flash::SetRoot("");
        std::filesystem::remove_all(mRoot);
    }

    // A fresh library interface over a fresh core, as after a restart.
    void MakeImpl() {
        // Destroys the old interface before the new one is built; assigning the new one alone
        // would have both alive at once on the same thread, mutex and flash.
        mImpl.reset();
        Memvo::SystemInterface system{Memvo::gAllocator, mThreads, mMutex, &IdTexts};
        mImpl = std::make_unique<MemvoIface::MemcardInterfaceImpl>(&system, &mGame, &mInfo);
        mGame.mImpl = mImpl.get();
        ASSERT_TRUE(mImpl->Ready());
    }

    // Sizes follow mSaveInfo, so that must be set first. Values wrap at a byte: seed 1 gives a
    // header of 3, 4, 5 and a body of 1, 14, 27. Seed 2 changes every byte, so old and new saves
    // cannot be confused.
    void Fill(int seed) {
        mHeader.resize(mSaveInfo.mHeaderSize);
        mBody.resize(mSaveInfo.mBodySize);
        for (std::size_t i = 0; i < mHeader.size(); ++i) {
            mHeader[i] = static_cast<char>(seed * 3 + i);
        }
        for (std::size_t i = 0; i < mBody.size(); ++i) {
            mBody[i] = static_cast<char>(seed + i * 13);
        }
    }

    // Runs game updates until the library and the task manager are idle; false when they never are. The
    // worker thread may be starved on a loaded machine, so the bound is a generous time, not a count.
    bool RunToIdle() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < deadline) {
            (void)mImpl->Update(300);
            // Both the library's active task and the manager's main task must be gone; either one
            // alone still counts as busy.
            if (mImpl->ActiveTask() == MemvoIface::TASK_NONE &&
                mImpl->GetTaskManager()->MainTask() == MemvoIface::TASK_NONE) {
                return true;
            }
            if (mFast) {
                std::this_thread::yield();
            } else {
                std::this_thread::sleep_for(std::chrono::microseconds(500));
            }
        }
        ADD_FAILURE() << "the request never completed";
        return false;
    }

    // Swapping empties the record, so each call returns only what came since the last one. mShown
    // is left as it is and must be cleared separately.
    std::vector<std::string> TakeCalls() {
        std::vector<std::string> calls;
        calls.swap(mGame.mCalls);
        return calls;
    }

    // Text 25 appears only when the entry already exists, and its second option lets the save go
    // on to 26. Both answers are set again on each call, replacing what a test stored for these
    // ids. The assertion leaves only this helper, not the calling test.
    void SaveProfile() {
        mGame.mAnswers[26] = MemvoIface::CHOICE_OPTION1;
        mGame.mAnswers[25] = MemvoIface::CHOICE_OPTION2;
        mImpl->GetTaskManager()->Save("KSTRBQ0", mHeader.data(), mBody.data(), &mSaveInfo);
        ASSERT_TRUE(RunToIdle());
    }

    [[nodiscard]] std::filesystem::path SaveFolder() const { return mRoot / "title/vantor/data"; }
    // Reads straight from the host's disk, past the library. A file that cannot be opened gives an
    // empty string, so check the size before indexing.
    [[nodiscard]] std::string HostBytes(const char* name) const {
        std::ifstream in(SaveFolder() / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    void PutHostFile(const char* name, const std::string& bytes) const {
        // The temporary stream closes at the end of the statement, so the bytes are on disk before
        // the library runs again. Truncating keeps no tail of a longer old file.
        std::ofstream(SaveFolder() / name, std::ios::binary | std::ios::trunc) << bytes;
    }
    [[nodiscard]] bool HostHas(const char* name) const { return std::filesystem::exists(SaveFolder() / name); }

    bool mFast = false;  // set by a derived fixture's constructor
    std::filesystem::path mRoot;
    KRELL::MEMCARD::Mutex* mMutex = nullptr;
    Memvo::IThread* mThreads = nullptr;
    std::vector<char> mFrames[MemvoIface::kMaxIconFrames];
    std::vector<char> mBannerImage;
    MemvoIface::REVIconDataInfo mIcons;
    MemvoIface::REVBannerDataInfo mBannerData;
    MemvoIface::REVSaveBanner mBanner;
    MemvoIface::GameInfo mInfo;
    RecordingGame mGame;
    std::unique_ptr<MemvoIface::MemcardInterfaceImpl> mImpl;
    MemvoIface::SaveInfo mSaveInfo;
    std::vector<char> mHeader, mBody;
};

}  // namespace save_test
