// The back end's deferred bank loads: the table, its order on the disc, the failure hook, flushing, and the
// asynchronous loads' buffer and memory.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "assets/archive/big_vfs.h"
#include "assets/file/file_system.h"
#include "assets/tests/file_test_disc.h"
#include "audio/engine/banks/snd_bank.h"
#include "audio/engine/tests/engine_start.h"
#include "audio/runtime/brisel/audio_heap.h"
#include "audio/runtime/brisel/mem_alloc.h"
#include "audio/runtime/brisel/orvik_module.h"
#include "audio/runtime/tests/trace_capture.h"
#include "platform/os/os_thread.h"
#include "tools/formats/big_writer.h"
#include "tools/sound/sound_bank_writer.h"

namespace orvik_bank_load_test {

namespace rt = audio::BriselRT;

// A bank whose load takes `steps` calls and then either succeeds or not; it says which names it was
// stepped with.
class StepBank final : public rt::Bank::CBank {
public:
    StepBank(int steps, bool succeeds, std::vector<std::string>* log) : mSteps(steps), mSucceeds(succeeds), mLog(log) {
        AddRef();  // owned by the test, never released to the heap
    }
    int ProcessLoad(const char* name, int, int) override {
        mLog->push_back(name);
        ++mCalls;
        if (--mSteps > 0) {
            return 1;
        }
        mLoaded = mSucceeds;
        return 0;
    }
    [[nodiscard]] bool StartedLoad() const override { return mSteps > 0 && mCalls > 0; }

private:
    int mCalls = 0;
    int mSteps;
    bool mSucceeds;
    std::vector<std::string>* mLog;
};

class Failures final : public rt::ICriticalDebug {
public:
    void OnBankLoadFailed(const char* name) override { mNames.emplace_back(name); }
    std::vector<std::string> mNames;
};

// The back end over a disc whose archive "bf:" holds three banks, c.bnk first, then a.bnk, then b.bnk.
class BankLoads : public file_test::ArchiveDiscFixture {
protected:
    void SetUp() override {
        ArchiveDiscFixture::SetUp();
        Tools::BigWriter writer;
        writer.Add("c.bnk", file_test::Pattern(100));
        writer.Add("a.bnk", file_test::Pattern(100));
        writer.Add("b.bnk", file_test::Pattern(100));
        std::vector<std::uint8_t> archive;
        std::string error;
        ASSERT_TRUE(writer.Build(Tools::BigWriterOptions{}, archive, error)) << error;
        Write("banks.big", archive);
        ASSERT_EQ(OrvikFile::BigVFS::AddArchiveFromFile("banks.big", 0), 0);
        engine_start::Start();
        rt::gHeap.InitOwned(0x100000);
        mOrvik = std::make_unique<rt::TbOrvik>();
        rt::TbSoundSystemInfo info;
        info.mNumberOfBanks = 3;
        ASSERT_TRUE(mOrvik->Init(info));
    }
    void TearDown() override {
        mOrvik->Close();
        mOrvik.reset();
        rt::gHeap.Close();
        engine_start::Stop();
        ArchiveDiscFixture::TearDown();
    }

    [[nodiscard]] std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (int i = 0; i < 3; ++i) {
            const rt::CBankStorage* e = mOrvik->GetBankLoadEntry(i);
            names.emplace_back(e != nullptr && e->mpBank != nullptr ? e->mName : "");
        }
        return names;
    }

    audio_runtime_test::TraceCapture mCapture;
    std::unique_ptr<rt::TbOrvik> mOrvik;
    std::vector<std::string> mLog;
};

// One load at a time, from the front: each runs to its end before the next is stepped; a bank that ends
// unusable is told to the failure hook by name; the table empties and answers nothing pending.
TEST_F(BankLoads, LoadsRunOneAtATimeFromTheFront) {
    StepBank a(2, true, &mLog), b(1, false, &mLog), c(1, true, &mLog);
    Failures failures;
    mOrvik->SetCriticalDebugHandler(&failures);
    EXPECT_FALSE(mOrvik->BankLoadPending());
    ASSERT_TRUE(mOrvik->AddToBankLoadList(&a, 0, "bf:/a.bnk", 0, 100));
    ASSERT_TRUE(mOrvik->AddToBankLoadList(&b, 0, "bf:/b.bnk", 0, 100));
    ASSERT_TRUE(mOrvik->AddToBankLoadList(&c, 0, "bf:/c.bnk", 0, 100));
    StepBank d(1, true, &mLog);
    EXPECT_FALSE(mOrvik->AddToBankLoadList(&d, 0, "bf:/d.bnk", 0, 100));  // the table holds three
    EXPECT_TRUE(mOrvik->BankLoadPending());
    for (int frame = 0; frame < 6; ++frame) {
        mOrvik->Process();
    }
    EXPECT_EQ(mLog, (std::vector<std::string>{"bf:/a.bnk", "bf:/a.bnk", "bf:/b.bnk", "bf:/c.bnk"}));
    EXPECT_TRUE(a.IsLoaded());
    EXPECT_EQ(failures.mNames, std::vector<std::string>{"bf:/b.bnk"});
    EXPECT_FALSE(mOrvik->BankLoadPending());
    EXPECT_EQ(Names(), (std::vector<std::string>{"", "", ""}));
    EXPECT_TRUE(mOrvik->AddToBankLoadList(&d, 0, "bf:/d.bnk", 0, 100));  // room again from the start
    EXPECT_EQ(Names()[0], "bf:/d.bnk");
    mOrvik->FlushFromBankLoadList(&d);
}

// Holding the loads stops the stepping; letting them go again orders the waiting loads by where their
// files lie, except one already under way, which keeps the front.
TEST_F(BankLoads, StartingOrdersTheLoadsByTheirPlaceOnTheDisc) {
    StepBank a(3, true, &mLog), b(1, true, &mLog), c(1, true, &mLog);
    ASSERT_TRUE(mOrvik->AddToBankLoadList(&b, 0, "bf:/b.bnk", 0, 100));
    ASSERT_TRUE(mOrvik->AddToBankLoadList(&a, 0, "bf:/a.bnk", 0, 100));
    ASSERT_TRUE(mOrvik->AddToBankLoadList(&c, 0, "bf:/c.bnk", 0, 100));
    mOrvik->BankLoadStart(false);
    mOrvik->Process();
    EXPECT_TRUE(mLog.empty());
    EXPECT_FALSE(mOrvik->IsBankLoadAllowed());
    EXPECT_EQ(Names(), (std::vector<std::string>{"bf:/c.bnk", "bf:/a.bnk", "bf:/b.bnk"}));
    EXPECT_LT(mOrvik->GetBankLoadEntry(0)->mLocation, mOrvik->GetBankLoadEntry(1)->mLocation);
    mOrvik->BankLoadStart(true);
    mOrvik->Process();  // c done
    mOrvik->Process();  // a under way
    EXPECT_EQ(Names(), (std::vector<std::string>{"bf:/a.bnk", "bf:/b.bnk", ""}));
    StepBank z(1, true, &mLog);
    ASSERT_TRUE(mOrvik->AddToBankLoadList(&z, 0, "bf:/c.bnk", 0, 100));  // lies before a
    mOrvik->BankLoadStart(true);
    EXPECT_EQ(Names(), (std::vector<std::string>{"bf:/a.bnk", "bf:/c.bnk", "bf:/b.bnk"}));
    for (rt::Bank::CBank* bank :
         {static_cast<rt::Bank::CBank*>(&a), static_cast<rt::Bank::CBank*>(&b), static_cast<rt::Bank::CBank*>(&z)}) {
        mOrvik->FlushFromBankLoadList(bank);
    }
    EXPECT_FALSE(mOrvik->BankLoadPending());
}

// A flush finishes a load already under way, then takes its bank out and closes the gap; a bank not in
// the table changes nothing.
TEST_F(BankLoads, AFlushFinishesAStartedLoadAndClosesTheGap) {
    StepBank a(3, true, &mLog), b(2, true, &mLog), c(1, true, &mLog);
    ASSERT_TRUE(mOrvik->AddToBankLoadList(&a, 0, "bf:/a.bnk", 0, 100));
    ASSERT_TRUE(mOrvik->AddToBankLoadList(&b, 0, "bf:/b.bnk", 0, 100));
    ASSERT_TRUE(mOrvik->AddToBankLoadList(&c, 0, "bf:/c.bnk", 0, 100));
    mOrvik->Process();                  // a stepped once
    mOrvik->FlushFromBankLoadList(&b);  // not started: out at once
    EXPECT_EQ(Names(), (std::vector<std::string>{"bf:/a.bnk", "bf:/c.bnk", ""}));
    mOrvik->FlushFromBankLoadList(&a);
    EXPECT_TRUE(a.IsLoaded());
    EXPECT_EQ(mLog, (std::vector<std::string>{"bf:/a.bnk", "bf:/a.bnk", "bf:/a.bnk"}));
    EXPECT_EQ(Names(), (std::vector<std::string>{"bf:/c.bnk", "", ""}));
    StepBank stranger(1, true, &mLog);
    mOrvik->FlushFromBankLoadList(&stranger);
    EXPECT_TRUE(mOrvik->BankLoadPending());
    mOrvik->Process();
    EXPECT_FALSE(mOrvik->BankLoadPending());
}

// A shared buffer the tests own.
class Buffer final : public rt::ISharedBuffer {
public:
    explicit Buffer(int size) : mBytes(static_cast<std::size_t>(size) + 64) {}
    bool Lock() const override {
        if (mLocked || mRefuse) {
            return false;
        }
        mLocked = true;
        return true;
    }
    void UnLock() const override { mLocked = false; }
    [[nodiscard]] bool IsLocked() const override { return mLocked; }
    [[nodiscard]] void* GetBuffer() const override {
        const auto at = reinterpret_cast<std::uintptr_t>(mBytes.data());
        return const_cast<std::uint8_t*>(mBytes.data()) + (64 - at % 64) % 64;
    }
    [[nodiscard]] int GetSize() const override { return static_cast<int>(mBytes.size()) - 64; }
    mutable bool mLocked = false;
    bool mRefuse = false;

private:
    std::vector<std::uint8_t> mBytes;
};

// The loader's memory is named after the bank the table is loading, and kept by that bank; with nothing
// loading it carries the plain name.
TEST_F(BankLoads, TheAsyncLoadersMemoryIsNamedAndKeptByItsBank) {
    const Buffer buffer(rt::Bank::CASyncBank::kWorkBytes);
    mOrvik->SetAsyncBuffer(&buffer);
    EXPECT_EQ(rt::TbOrvik::mpAsyncSharedBuf, &buffer);
    EXPECT_EQ(rt::Bank::CASyncBank::mpAsyncSharedBuf, &buffer);
    ASSERT_EQ(rt::Bank::CASyncBank::mpLocalMalloc, &rt::TbOrvik::AsyncBankLoadMalloc);
    void* plain = rt::TbOrvik::AsyncBankLoadMalloc(64);
    ASSERT_NE(plain, nullptr);
    EXPECT_STREQ(rt::AudioBlockName(plain), "Bank Async load Data");
    rt::AudioFree(plain);
    auto* bank = new (rt::AudioAlloc(sizeof(rt::Bank::CASyncBank), "bank", false)) rt::Bank::CASyncBank;
    bank->Init("bf:/a.bnk", 1);
    ASSERT_TRUE(mOrvik->AddToBankLoadList(bank, 0, "bf:/a.bnk", 0, 100));
    void* named = rt::TbOrvik::AsyncBankLoadMalloc(64);
    ASSERT_NE(named, nullptr);
    EXPECT_STREQ(rt::AudioBlockName(named), "Bank Async load Data (bf:/a.bnk)");
    EXPECT_EQ(bank->GetData(), named);
    EXPECT_EQ(rt::TbOrvik::AsyncBankLoadMalloc(0), nullptr);
    mOrvik->FlushFromBankLoadList(bank);
    bank->Release();  // frees the memory it was given
    mOrvik->SetAsyncBuffer(nullptr);
}

// An asynchronous bank without a buffer fails at once; with the buffer taken elsewhere it waits; with a
// buffer too small for the loader's work it is refused and gives the buffer back.
TEST_F(BankLoads, AnAsyncBankNeedsTheWholeSharedBuffer) {
    rt::Bank::CASyncBank bank;
    bank.AddRef();
    bank.Init("bf:/a.bnk", 1);
    mOrvik->SetAsyncBuffer(nullptr);
    EXPECT_EQ(bank.ProcessLoad("bf:/a.bnk", 0, 0), 0);
    EXPECT_NE(mCapture.Text().find("CASyncBank::ProcessLoad - (bf:/a.bnk) failed - invalid async load buffer\n"),
              std::string::npos);
    Buffer small(1024);
    small.mRefuse = true;
    mOrvik->SetAsyncBuffer(&small);
    EXPECT_EQ(bank.ProcessLoad("bf:/a.bnk", 0, 0), 1);
    EXPECT_EQ(bank.GetLoadState(), 0);
    small.mRefuse = false;
    EXPECT_EQ(bank.ProcessLoad("bf:/a.bnk", 0, 0), 1);  // the buffer taken, the load refused
    EXPECT_TRUE(small.IsLocked());
    EXPECT_EQ(bank.ProcessLoad("bf:/a.bnk", 0, 0), 0);
    EXPECT_FALSE(small.IsLocked());
    EXPECT_FALSE(bank.IsLoaded());
    mOrvik->SetAsyncBuffer(nullptr);
}

// A whole asynchronous load through the table: the engine reads the bank from its file into memory the
// back end names, and the bank becomes playable.
TEST_F(BankLoads, AnAsyncBankLoadsThroughTheTable) {
    std::string error;
    Tools::SoundTimbre tone;
    tone.channels = {std::vector<std::int16_t>(3200, 1000)};
    Write("tone.bnk", Tools::WriteSoundBank({Tools::SoundPatch{{tone}}}, error));
    ASSERT_EQ(error, "");
    const Buffer buffer(rt::Bank::CASyncBank::kWorkBytes);
    mOrvik->SetAsyncBuffer(&buffer);
    rt::Bank::CASyncBank bank;
    bank.AddRef();
    bank.Init("tone.bnk", 1);
    ASSERT_TRUE(mOrvik->AddToBankLoadList(&bank, 0, "tone.bnk", 0, 0));
    for (int frame = 0; frame < 1000 && mOrvik->BankLoadPending(); ++frame) {
        mOrvik->Process();
        SNDSYS_entercritical();
        SNDSYSI_100hzserver();
        SNDSYS_leavecritical();
        Host::SettleThreads();
    }
    EXPECT_FALSE(mOrvik->BankLoadPending());
    EXPECT_TRUE(bank.IsLoaded());
    EXPECT_GE(bank.GetHandle(), 0);
    EXPECT_FALSE(buffer.IsLocked());
    ASSERT_NE(bank.GetData(), nullptr);
    EXPECT_STREQ(rt::AudioBlockName(bank.GetData()), "Bank Async load Data (tone.bnk)");
    bank.DeInit();
    mOrvik->SetAsyncBuffer(nullptr);
}

}  // namespace orvik_bank_load_test
