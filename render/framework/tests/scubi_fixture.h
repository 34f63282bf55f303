// The value channels brought up on counting heap allocators, and torn down with a check that every
// record and buffer went back.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>

#include "foundation/memory/allocator.h"
#include "foundation/memory/pyra_small_alloc.h"
#include "render/framework/scubi/scubi.h"
#include "render/framework/scubi/scubi_module.h"

// All Alloc forms meet in the aligned one, so setting mRefuse makes every request fail. mLive
// keeps the size asked for, not the rounded one.
class CountingAllocator final : public QV::Allocator::ITaggedAllocator {
public:
    void* Alloc(std::size_t size, const char* name, unsigned int flags) override {
        return Alloc(size, name, flags, 16, 0);
    }
    void* Alloc(std::size_t size, const char*, unsigned int, unsigned int align, unsigned int) override {
        if (mRefuse) {
            return nullptr;
        }
        // Alignment is at least 16 and the size is rounded up to a multiple of it, as
        // aligned_alloc requires: 20 bytes become 32.
        const std::size_t a = align < 16 ? 16 : align;
        void* block = std::aligned_alloc(a, (size + a - 1) / a * a);
        mLive[block] = size;
        return block;
    }
    void* Alloc(std::size_t size, const QV::TagValuePair*) override { return Alloc(size, nullptr, 0, 16, 0); }
    void Free(void* block, std::size_t) override {
        if (block != nullptr) {
            EXPECT_EQ(mLive.erase(block), 1u) << "freed a block it never gave";
            std::free(block);
        }
    }
    int AddRef() override { return 1; }
    int Release() override { return 1; }

    std::map<void*, std::size_t> mLive;
    bool mRefuse = false;
};

class ScubiTest : public ::testing::Test {
protected:
    void SetUp() override {
        static CountingAllocator pages;  // small-block pages live as long as the program
        PyraSmallAlloc::SetPageAllocator(&pages);
        // The small-block count runs on across tests, so TearDown compares with this starting
        // value, not with zero.
        mSmallBefore = PyraSmallAlloc::UsedCount();
        gScubiModule.PreInit(&mAlloc);
        SCUBI::RenderCut(false, cTime{0}, cTime{0});
    }
    void TearDown() override {
        // The module must let go of its records before the counts are checked. The static
        // allocator pointer is cleared because mAlloc dies with the fixture.
        gScubiModule.PostDeInit();
        SCUBI::mpAllocator = nullptr;
        EXPECT_EQ(SCUBI::mpTypes, nullptr);
        EXPECT_TRUE(mAlloc.mLive.empty()) << mAlloc.mLive.size() << " blocks left";
        EXPECT_EQ(PyraSmallAlloc::UsedCount(), mSmallBefore);
    }

    template <typename T>
    static T Read(cScubiReader* reader, int at, T fallback = T{}) {
        // Starting from the fallback means a reader that writes nothing returns it, so a test can
        // tell no value from a value.
        T out = fallback;
        SCUBI::ReaderUpdate(reader, &out, cTime{at});
        return out;
    }

    CountingAllocator mAlloc;
    std::uint32_t mSmallBefore = 0;
};
