// Plain front-end objects with data blocks, owned by a test, and the mini-game clock the wrappers read.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "frontend/engine/feng/fe_object.h"
#include "frontend/engine/tests/fe_test_heap.h"
#include "game/minigames/fe/minigame_fe_link.h"

// Owns the front-end objects of one test and points the global mini-game link at a clock that the
// test sets. The raw pointers from NewImage and NewString stay valid until this object is
// destroyed. The clock is static and keeps its value from one instance to the next, so a test that
// needs a given time calls SetNow.
class FETestObjects {
public:
    FETestObjects() : mSavedLink(gMiniGameFEngLink) {
        InitFEngMemoryPool(&mHeap);
        gMiniGameFEngLink = {&Now, &sInvalidRequested};
    }
    ~FETestObjects() {
        gMiniGameFEngLink = mSavedLink;
        // As a member, mObjects would otherwise be destroyed only after this body, with the pool
        // closed and the leak check already run.
        mObjects.clear();
        CloseFEngMemoryPool();
        // A leftover block fails the test and is then freed.
        for (auto& [block, name] : mHeap.live) {
            ADD_FAILURE() << "front-end block leaked: " << name;
            std::free(block);
        }
    }
    FETestObjects(const FETestObjects&) = delete;
    FETestObjects& operator=(const FETestObjects&) = delete;

    FEImage* NewImage() {
        std::unique_ptr<FEImage> image(new ("FETestObjects") FEImage);
        EXPECT_TRUE(image->SetDataSize(kFEImageDataSize));
        std::memset(image->pData, 0, image->DataSize);
        mObjects.push_back(std::move(image));
        return static_cast<FEImage*>(mObjects.back().get());
    }
    FEString* NewString() {
        std::unique_ptr<FEString> string(new ("FETestObjects") FEString);
        EXPECT_TRUE(string->SetDataSize(kFEObjDataSize));
        std::memset(string->pData, 0, string->DataSize);
        mObjects.push_back(std::move(string));
        return static_cast<FEString*>(mObjects.back().get());
    }

    static const cTime& Now() { return sNow; }
    static void SetNow(const std::int32_t ticks) { sNow = cTime(ticks); }

    static inline cTime sNow{0};
    static inline bool sInvalidRequested = false;

private:
    FETestHeap mHeap;
    std::vector<std::unique_ptr<FEObject>> mObjects;
    cMiniGameFEngLink mSavedLink;
};
