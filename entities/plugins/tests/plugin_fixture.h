// Plug-ins inside hybrids created by the real manager: start-up over the linked types, a bounded arena,
// and creation from a class's default seed chain with the test's changes to its plug-in seeds.
#pragma once
#include <gtest/gtest.h>

#include <functional>

#include "entities/hybrid_reference/hybrid_ref.h"
#include "entities/hybrid_system/hybrid_loader.h"
#include "entities/tests/test_arena.h"
#include "foundation/hash/elf_hash.h"
#include "framework/clocks/clocks.h"

class PluginFixture : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(gHybridManager.PreInit(&mHeap), eCALL_SUCCESS);
        gHybridManager.SetArena(&mArena);
        HybridRef::ClearPending();
        SetNow(0);
    }
    void TearDown() override {
        gHybridManager.DestroyAll();
        gHybridManager.SetArena(nullptr);
    }

    static void SetNow(std::int32_t ticks) { KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME] = cTime(ticks); }

    // edit receives each plug-in seed of the chain.
    Hybrid* Create(const char* type, const char* name, const std::function<void(HybridPluginSeed&)>& edit = {},
                   const cVector& position = cVector(0.0f, 0.0f, 0.0f, 1.0f)) {
        auto* seed = reinterpret_cast<HybridSeed*>(mSeed);
        if (CreateHybridSeed(ELFHASH::BuildHash(type), seed, sizeof mSeed) == nullptr) {
            ADD_FAILURE() << type;
            return nullptr;
        }
        seed->mpEntityName = name;
        seed->mPosition.wa = position;
        for (HybridSeedHeader* header = seed->Next(); edit && header->mType != kHybridSeedEnd;
             header = header->Next()) {
            edit(*static_cast<HybridPluginSeed*>(header));
        }
        Hybrid* hybrid = gHybridManager.HybridCreate(seed);
        gHybridManager.LinkDeferredHybrids();
        return hybrid;
    }

    probe::Heap mHeap;
    probe::Arena mArena{256 * 1024};
    alignas(16) std::uint8_t mSeed[8192];
};
