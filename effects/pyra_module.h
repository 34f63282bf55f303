// The effects module. Callers elsewhere switch it off through its module-disabled flag while a movie, a
// paused mini-game or the home menu has the screen.
#pragma once
#include <cstdint>

#include "foundation/maths/time.h"
#include "framework/modules/module.h"

class cPyraModule final : public iModule {
public:
    cPyraModule() { mSingleton = this; }
    ~cPyraModule() override {
        if (mSingleton == this) {
            mSingleton = nullptr;
        }
    }

    [[nodiscard]] const char* GetpModuleName() const override { return "PyraModule"; }
    eCallResult PreInit(QV::Allocator::ITaggedAllocator* allocator) override;
    eCallResult Init() override;    // registers the effect asset handlers
    eCallResult DeInit() override;  // removes them

    [[nodiscard]] QV::Allocator::ITaggedAllocator* GetAllocator() const { return mpAllocator; }

    static inline cPyraModule* mSingleton = nullptr;

private:
    QV::Allocator::ITaggedAllocator* mpAllocator = nullptr;
    std::uint32_t mTimeOverrideFlag = 0;  // bit n: world index n runs on the override time
};
