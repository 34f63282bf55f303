// A game thread over a fresh flash and a fresh save core: starts operations and collects their messages.
#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "foundation/containers/default_allocator.h"
#include "platform/nand/nand.h"
#include "save/memvocard/memvo_memory.h"
#include "save/memvocard/rev_interface.h"
#include "save/storage/memcard_thread.h"
#include "tests/support/test_directory.h"

namespace save_test {

class CoreTest : public testing::Test {
protected:
    CoreTest(std::string kind, Memvo::GetStringCallback texts) : mKind(std::move(kind)), mTexts(texts) {}

    void SetUp() override {
        mRoot = test_directory::FreshFlash(mKind);
        Memvo::gAllocator = TOLV::Common::DefaultIAllocator::GetSingletonPtr();
        mMutex = KRELL::MEMCARD::Mutex::Create();
        mThreads = KRELL::MEMCARD::Thread::Create();
        mCore = Memvo::REVInterface::Create(Memvo::SystemInterface{Memvo::gAllocator, mThreads, mMutex, mTexts});
        ASSERT_NE(mCore, nullptr);
    }
    void TearDown() override {
        EXPECT_EQ(mCore->Release(), 0);
        mThreads->Release();
        mMutex->Release();
        Host::Flash::ResetFaults();
        Host::Flash::SetRoot("");
        std::filesystem::remove_all(mRoot);
    }

    // The messages of the running task up to and including the first of kind `last`; the names they
    // carry are kept in mNames, since they live in the core only until its next step.
    std::vector<Memvo::Message> Until(Memvo::LibMessage last) {
        std::vector<Memvo::Message> messages;
        for (int i = 0; i < 4000; ++i) {
            if (const Memvo::Message* message = mCore->GetMessage(1)) {
                messages.push_back(*message);
                const char* name = message->info.fileInfo.fileName;
                mNames.emplace_back(name != nullptr ? name : "");
                if (message->mMsg == last) {
                    if (mIdleAtLast) {
                        EXPECT_FALSE(mCore->IsBusy());
                    }
                    return messages;
                }
                continue;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ADD_FAILURE() << "no message " << last;
        return messages;
    }

    // The flash's save folder on the host disk, and files put there behind the library's back.
    [[nodiscard]] std::filesystem::path SaveFolder() const { return mRoot / "title/vantor/data"; }
    void PutHostFile(const char* name, const std::string& bytes) const {
        std::ofstream(SaveFolder() / name, std::ios::binary) << bytes;
    }
    [[nodiscard]] bool HostHas(const char* name) const { return std::filesystem::exists(SaveFolder() / name); }

    std::filesystem::path mRoot;
    KRELL::MEMCARD::Mutex* mMutex = nullptr;
    Memvo::IThread* mThreads = nullptr;
    Memvo::REVInterface* mCore = nullptr;
    std::vector<std::string> mNames;
    bool mIdleAtLast = false;  // the task must have ended when the last message of Until arrives

private:
    std::string mKind;
    Memvo::GetStringCallback mTexts;
};

}  // namespace save_test
