// A heap for front-end tests: counts live blocks, remembers each block's tag name, and can be told to
// refuse requests. Installed for the lifetime of the fixture.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>

#include "frontend/engine/feng/fe_memory.h"

// The Alloc overloads all end in Take, so refusal and tag recording behave alike whichever one the
// code under test calls.
class FETestHeap : public QV::Allocator::ITaggedAllocator {
public:
    void* Alloc(std::size_t size, const char* name, unsigned int) override { return Take(size, name); }
    void* Alloc(std::size_t size, const char* name, unsigned int, unsigned int, unsigned int) override {
        return Take(size, name);
    }
    void* Alloc(std::size_t size, const QV::TagValuePair* tags) override {
        std::uintptr_t name = 0;
        QV::FindTag(tags, QV::TagValuePair::kName, &name);
        return Take(size, reinterpret_cast<const char*>(name));
    }
    // Counts every call, even one for null, which lets a test prove that no call was made.
    void Free(void* block, std::size_t) override {
        ++frees;
        live.erase(block);
        std::free(block);
    }
    // The fixture owns the heap as a member, so the reference counts are constants and Release
    // destroys nothing.
    int AddRef() override { return 1; }
    int Release() override { return 0; }

    [[nodiscard]] int LiveWithTag(const std::string& tag) const {
        int n = 0;
        for (const auto& [block, name] : live) {
            n += (name == tag) ? 1 : 0;
        }
        return n;
    }

    std::map<void*, std::string> live;
    int frees = 0;
    int refuseAfter = -1;  // requests still granted before refusing; -1 grants all

private:
    void* Take(std::size_t size, const char* name) {
        // Zero is sticky: a value of 2 grants two requests, then refuses until the test resets it.
        if (refuseAfter == 0) {
            return nullptr;
        }
        if (refuseAfter > 0) {
            --refuseAfter;
        }
        // malloc may return null for size zero, which would look like a refusal.
        void* block = std::malloc(size == 0 ? 1 : size);
        live[block] = (name != nullptr) ? name : "";
        return block;
    }
};

class FEHeapTest : public ::testing::Test {
protected:
    void SetUp() override { InitFEngMemoryPool(&heap); }
    void TearDown() override {
        CloseFEngMemoryPool();
        // Uses std::free directly because Free would erase from the map being walked.
        for (auto& [block, name] : heap.live) {
            ADD_FAILURE() << "front-end block leaked: " << name;
            std::free(block);
        }
    }
    FETestHeap heap;
};
