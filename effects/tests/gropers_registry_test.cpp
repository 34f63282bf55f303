// The groper registry: texture slots, and the links between slots, bind groups and gropers whatever order
// they arrive in, seen through a renderer that records what it is asked.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "effects/gropers/groper_render_sc.h"
#include "effects/gropers/gropers_registry.h"
#include "effects/tests/console_image.h"
#include "effects/tests/recording_groper_renderer.h"
#include "foundation/hash/elf_hash.h"
#include "foundation/memory/pyra_small_alloc.h"

namespace GropersRegistryTests {

using namespace Groper::Bin;
using GroperTests::New;
using GroperTests::RecordingRenderer;
using GroperTests::Str;

using GroperTests::MakeBindGroup;
using GroperTests::MakeGroper;
using GroperTests::PassSpec;

// Adds the model renderer's way of registering to the shared registry fixture; the recorder in
// mRenderer shows what the registry created and gave back.
class GropersRegistryTest : public GroperTests::RegistryTest {
protected:
    // As the model renderer registers a texture: register, set up the base material, complete.
    std::uint16_t Model(const char* texture) {
        // The third argument is the layer. The slot is not finished until TexturePostRegister gets
        // the same number.
        const std::uint16_t slot = GROPERS::TextureRegister(texture, "PROPS", 5, 0, 0, &mIdentity, 0.0f, false);
        GROPERS::TexturePostRegister(slot);
        return slot;
    }

    // Only its address is used, as an identity to compare; the value is never read.
    int mIdentity = 0;
};

// Slots are handed out upwards from 1, so the loop counter doubles as the expected slot number. 0
// is the answer for a full table and is not a usable slot.
TEST_F(GropersRegistryTest, SlotsRunOutAfter5631AndAReleasedSlotIsFoundAgainFromItsWord) {
    for (std::uint32_t i = 1; i < GROPERS::kMaterialCount; ++i) {
        ASSERT_EQ(GROPERS::TextureRegister("tile", "PROPS", 0, 0, 0, nullptr, 0.0f, false), i);
    }
    EXPECT_EQ(GROPERS::TextureRegister("tile", "PROPS", 0, 0, 0, nullptr, 0.0f, false), 0);
    GROPERS::TextureUnRegister(70);
    // Slot 70 is bit 6 of 32-bit word 2, since 70 = 2 * 32 + 6. Releasing it moves the search
    // start back to word 2, so the next registration finds it.
    EXPECT_EQ(GROPERS::mMaterialIndexLast, 2u);
    EXPECT_EQ(GROPERS::TextureRegister("tile", "PROPS", 0, 0, 0, nullptr, 0.0f, false), 70);

    // Taken before the two bad releases, so a material given back by mistake would show as a
    // smaller count.
    const std::size_t materials = mRenderer.mMaterials.size();
    GROPERS::TextureUnRegister(static_cast<std::uint16_t>(GROPERS::kMaterialCount));
    GROPERS::TextureUnRegister(0);
    EXPECT_EQ(mRenderer.mMaterials.size(), materials) << "out of range and slot 0 are ignored";
}

TEST_F(GropersRegistryTest, ANameRegisteredTwiceIsTwoSlots) {
    const std::uint16_t first = Model("dice");
    const std::uint16_t second = Model("dice");
    ASSERT_NE(first, second);
    // The second slot's handle is noted first, to prove that releasing the first slot under the
    // same name leaves this material alone.
    const std::uint32_t kept = GROPERS::mMaterials[second].mBaseMaterialHandle;
    GROPERS::TextureUnRegister(first);
    GROPERS::TextureUnRegister(first);  // a second release of a free slot changes nothing
    EXPECT_EQ(mRenderer.mMaterials.count(kept), 1u);
    EXPECT_EQ(GROPERS::mMaterials[first].mBaseMaterialHandle, 0u);
    EXPECT_EQ(mRenderer.mMaterials.size(), 1u);
    EXPECT_EQ(mRenderer.mTextures.size(), 1u);

    // A fade renderer's slot also has a pre-pass material, one layer below, unsettled.
    const std::uint16_t fade = GROPERS::TextureRegister("dice", "FADE", 6, 0, 1, nullptr, 0.0f, false);
    // Registered on layer 6, so the pre-pass material is expected on layer 5.
    const RecordingRenderer::Material& prePass =
        mRenderer.mMaterials.at(GROPERS::mMaterials[fade].mPrePassMaterialHandle);
    EXPECT_EQ(prePass.layer, 5);
    EXPECT_EQ(prePass.flags, 1u);
}

// What the links come to, for comparing load orders.
struct Links {
    bool instance;
    // One entry per state, true where the state's groper reference was filled in.
    std::vector<bool> stateGropers;
    std::vector<std::size_t> handles;  // pass materials per state
    // Counted over the whole recorder, so a pass material left behind by an earlier linking
    // attempt would make the orders differ.
    std::size_t passMaterials;
    std::size_t postRegistered;
    bool operator==(const Links&) const = default;
};

TEST_F(GropersRegistryTest, EveryLoadOrderGivesTheSameLinks) {
    // The order must start sorted: next_permutation returns false when it wraps to the sorted
    // order, so any other start would skip some.
    std::array<int, 3> order = {0, 1, 2};  // bind group, model, groper
    std::vector<Links> results;
    do {
        SCOPED_TRACE(std::to_string(order[0]) + std::to_string(order[1]) + std::to_string(order[2]));
        // Each order begins with an empty recorder and a re-initialised registry, so nothing
        // linked by the previous order can help this one.
        mRenderer = RecordingRenderer{};
        mRenderer.mInstance = &mIdentity;
        GROPERS::AppInit(nullptr);
        GROPERS::SetpRenderer(&mRenderer);
        // One binding with two states. No groper called missing is ever attached, so the second
        // state has to stay unlinked in all orders.
        cGroperBindGroup* const group = MakeBindGroup("tag", 0, {{"glow", "missing"}});
        cGroper* const groper = MakeGroper("glow", {{2}, {1, 1}});  // the second pass draws the base texture
        std::uint16_t slot = 0;
        for (const int step : order) {
            if (step == 0) {
                GROPERS::BindGroupAttach(group);
            } else if (step == 1) {
                slot = Model("tag");
            } else {
                GROPERS::GroperAttach(groper);
            }
        }
        const cGroperInstance* const instance = GROPERS::mMaterials[slot].mpGroperInstance;
        ASSERT_NE(instance, nullptr);
        const cGroperState* const states =
            At<cGroperState>(At<cGroperBinding>(group->mpBindings.Get())->mpStates.Get());
        Links links{true, {}, {}, mRenderer.PassMaterials(), mRenderer.mPostRegistered.size()};
        for (std::uint32_t s = 0; s < 2; ++s) {
            links.stateGropers.push_back(states[s].mpGroper.Get() != 0);
            const std::uint32_t* handles = instance->Controls()[0].Handles(s);
            // Counts only handles the recorder still holds, so a stale handle does not pass as a
            // live one. A state without a handle array counts as 0.
            links.handles.push_back(
                handles == nullptr ? 0
                                   : static_cast<std::size_t>(std::count_if(handles, handles + 3, [&](std::uint32_t h) {
                                         return mRenderer.mMaterials.count(h) == 1;
                                     })));
        }
        // The base-texture pass draws with the slot's own texture.
        const std::uint32_t* handles = instance->Controls()[0].Handles(0);
        EXPECT_EQ(mRenderer.mMaterials.at(handles[2]).texture, GROPERS::mMaterials[slot].mBaseTextureHandle);
        results.push_back(links);

        // After slot, bind group and groper are all gone, materials, textures, readers and small
        // blocks must be back to where they began, or a link has leaked.
        GROPERS::TextureUnRegister(slot);
        GROPERS::BindGroupDetach(group);
        GROPERS::GroperDetach(groper);
        EXPECT_TRUE(mRenderer.mMaterials.empty());
        EXPECT_TRUE(mRenderer.mTextures.empty());
        EXPECT_TRUE(mRenderer.mReaders.empty());
        EXPECT_EQ(PyraSmallAlloc::UsedCount(), mSmallBefore);
    } while (std::next_permutation(order.begin(), order.end()));
    ASSERT_EQ(results.size(), 6u);
    // The first state has three handles, two for the first pass's textures and one for the
    // base-texture pass; the second state has none. All three materials were completed exactly
    // once.
    const Links expected{true, {true, false}, {3, 0}, 3, 3};
    for (const Links& links : results) {
        EXPECT_EQ(links, expected);
    }
}

TEST_F(GropersRegistryTest, CopyAlphaPassesAreNotCompleted) {
    // The first pass has two textures and so takes handles 0 and 1; the second pass takes handle
    // 2. Only the second may appear among the completed ones.
    GROPERS::GroperAttach(MakeGroper("mask", {{2, 0, 3}, {1, 0, 1, SHADER_MASK_VLIT}}));
    GROPERS::BindGroupAttach(MakeBindGroup("rim", FLAG_GLOBAL, {{"mask"}}));
    const std::uint16_t slot = Model("rim");
    const std::uint32_t* handles = GROPERS::mMaterials[slot].mpGroperInstance->Controls()[0].Handles(0);
    ASSERT_EQ(mRenderer.mPostRegistered.size(), 1u);
    EXPECT_EQ(mRenderer.mPostRegistered[0].first, handles[2]);
    EXPECT_EQ(mRenderer.mPostRegistered[0].second, SHADER_MASK_VLIT);
}

// The first half uses a groper that was never attached, so the number of bindings alone denies the
// instance. In the second half five bindings do fit, but the handles for 64 textures do not.
TEST_F(GropersRegistryTest, WhatOneSmallBlockCannotHoldGetsNoInstanceOrHandles) {
    GROPERS::BindGroupAttach(MakeBindGroup("six", FLAG_GLOBAL, {{"a"}, {"a"}, {"a"}, {"a"}, {"a"}, {"a"}}));
    EXPECT_EQ(GROPERS::mMaterials[Model("six")].mpGroperInstance, nullptr);
    EXPECT_TRUE(mRenderer.mReaders.empty());

    std::vector<PassSpec> passes(8, PassSpec{8});  // 64 textures
    GROPERS::GroperAttach(MakeGroper("many", passes));
    GROPERS::BindGroupAttach(MakeBindGroup("five", FLAG_GLOBAL, {{"many"}, {"many"}, {"many"}, {"many"}, {"many"}}));
    const cGroperInstance* const instance = GROPERS::mMaterials[Model("five")].mpGroperInstance;
    ASSERT_NE(instance, nullptr);
    // Index 4 is the last of the five controls. The instance exists, yet without handles no pass
    // material may be made.
    EXPECT_EQ(instance->Controls()[4].Handles(0), nullptr);
    EXPECT_EQ(mRenderer.PassMaterials(), 0u);
}

}  // namespace GropersRegistryTests
