// Keyframe channels of record members, and effects that follow the value channels: one instance per child
// node of a watched node, reading its locator, scaler and trigger every frame.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>

#include "effects/pyra_runtime/pyra_asset_handlers.h"
#include "effects/pyra_runtime/pyra_channel.h"
#include "effects/pyra_runtime/pyra_fx.h"
#include "effects/pyra_runtime/pyra_scubi_effects.h"
#include "effects/tests/console_image.h"
#include "effects/tests/no_draw_particle_render.h"
#include "effects/tests/test_allocator.h"
#include "foundation/maths/colour8.h"
#include "foundation/memory/pyra_small_alloc.h"
#include "render/framework/scubi/scubi.h"
#include "render/framework/scubi/scubi_module.h"
#include "tools/formats/effect_writer.h"

namespace {

// The member sits at offset 4, so a write lands in bytes 4 to 7 of a record. That is why the
// checks below read at record + 4 and the records are 8 bytes long.
sPyraMemberToken ChannelToken(ePyraMember type) {
    sPyraMemberToken t;
    t.mType = type;
    t.mOffset = 4;
    return t;
}

// Worked through: keys 2 and 4 at times 0 and 1 give 2 + (-0.5 * 2) = 1 before the start, yet hold
// 4 after the end. Of three keys, time 2 falls in the second span, so 2 + (2 - 1) / (3 - 1) * (8 -
// 2) = 5. Two keys at the same time leave a span of zero length: a time before it takes the first
// value, a time on it the last.
TEST(PyraChannels, KeysBlendExtrapolateBackwardsAndHoldAtTheEnd) {
    struct Case {
        std::vector<float> times;
        std::vector<float> values;
        float at, expected;
    };
    const Case cases[] = {
        {{0, 1}, {2, 4}, 0.5f, 3.0f},
        {{0, 1}, {2, 4}, 5.0f, 4.0f},
        {{0, 1}, {2, 4}, -0.5f, 1.0f},
        {{3}, {7}, -9.0f, 7.0f},
        {{3}, {7}, 9.0f, 7.0f},  // one key
        {{1, 1}, {10, 20}, 0.5f, 10.0f},
        {{1, 1}, {10, 20}, 1.0f, 20.0f},  // equal times
        {{0, 1, 3}, {0, 2, 8}, 2.0f, 5.0f},
    };
    const sPyraMemberToken token = ChannelToken(ePyraMember::FP32);
    for (const Case& c : cases) {
        // Key values are stored big-endian, four bytes to a float, while key times stay host
        // floats. The vector is filled before its address goes to the channel, because growing it
        // could move its storage.
        std::vector<std::uint8_t> values;
        for (float v : c.values) {
            std::uint8_t be[4];
            reinterpret_cast<Image::BeF32*>(be)->Set(v);
            values.insert(values.end(), be, be + 4);
        }
        const sPyraChannel channel{&token, static_cast<std::uint32_t>(c.times.size()), c.times.data(), values.data()};
        std::uint8_t record[8] = {};
        channel.Evaluate(c.at, record);
        EXPECT_FLOAT_EQ(reinterpret_cast<const Image::BeF32*>(record + 4)->Get(), c.expected) << c.at;
    }

    // Integers step by the truncated share of their difference: 10 to 5 at 0.4 is 8.
    const sPyraMemberToken u32 = ChannelToken(ePyraMember::U32);
    const std::uint8_t words[] = {0, 0, 0, 10, 0, 0, 0, 5};
    const float times[] = {0.0f, 1.0f};
    std::uint8_t record[8] = {};
    // The difference here is negative: (5 - 10) * 0.4 = -2, and 10 - 2 = 8. Taken as unsigned, 5 -
    // 10 would wrap to a huge number, so the blend has to keep the sign.
    sPyraChannel{&u32, 2, times, words}.Evaluate(0.4f, record);
    EXPECT_EQ(reinterpret_cast<const Image::BeU32*>(record + 4)->Get(), 8u);
    // Colours blend as colour words.
    const sPyraMemberToken rgba = ChannelToken(ePyraMember::Rgba);
    const std::uint8_t colours[] = {0, 0, 0, 255, 255, 255, 255, 255};
    sPyraChannel{&rgba, 2, times, colours}.Evaluate(0.5f, record);
    std::uint32_t blended, from, to;
    // The colour words are copied without swapping bytes, so the expected and the blended word
    // have the same memory layout and can be compared whole.
    std::memcpy(&from, colours, 4);
    std::memcpy(&to, colours + 4, 4);
    std::memcpy(&blended, record + 4, 4);
    EXPECT_EQ(blended, cColour8::Lerp(cColour8(from), cColour8(to), 0.5f).m_RGBA);
    EXPECT_EQ(record[4], 126) << "the colour blend's own rounding, not the member's 127";
    // No keys: nothing written.
    std::memset(record, 0xAB, sizeof record);
    // The key arrays are real but the count is 0, so the count alone must stop the write. The 0xAB
    // fill shows whether the member was touched.
    sPyraChannel{&u32, 0, times, words}.Evaluate(0.4f, record);
    EXPECT_EQ(record[4], 0xAB);
}

// Wires up one definition by hand: an effect image loaded through its handler, a watched node
// "Tokens", and a watcher joining the two. Tests create writers under "Tokens" and step the
// manager with Update, which makes and ends the instances.
class PyraScubiEffects : public testing::Test {
protected:
    void SetUp() override {
        // Taken before anything is started, so that TearDown can compare against it and find any
        // small block that was not given back.
        mSmallBefore = PyraSmallAlloc::UsedCount();
        // The runtime first, as the effects module starts before the value channels: their nodes take small
        // blocks from it.
        cPyraFX::Init(&mHeap, &mNoDraw, 8, 64, 32);
        gScubiModule.PreInit(&mHeap);
        SCUBI::RenderCut(false, cTime{0}, cTime{0});
        cPyraScubiDefinitionManager::mSingleton.Init(&mHeap);

        Tools::Effect::Effect spark;
        spark.mDescriptors.emplace_back();
        spark.mDescriptors.back().mBehaviours.emplace_back();
        spark.mDescriptors.back().mRecord.mEmitterLifeInfiniteFlag.Set(1);
        // The handler, the definition lookup and the DeInit in TearDown are all given this image's
        // address and size, so the view is kept in the fixture for the whole test.
        mImage = ConsoleImage(Tools::Effect::WriteEffectImage(spark));
        ASSERT_TRUE(gPyraPefHandler.Init(mImage.Data(), mImage.Size(), nullptr));

        // The board's named values and the node whose children are tokens.
        mWatched = SCUBI::NodeFind(nullptr, "Tokens", cTime{0});
        // The links have to agree in all directions: the watcher names its node and its event
        // handler, the node lists the watcher, and the definition points back to the watcher.
        mWatcher.mpNode = mWatched;
        mWatcher.mpEventHandler = &mDefinition;
        mWatched->mpWatchers = &mWatcher;
        mDefinition.mpWatcher = &mWatcher;
        mDefinition.mpEffDef = Pyra::LoadedDefinition(mImage.Data(), mImage.Size());
        // Pairs of node and variable name. "Strength" on "Board" is the value that the test later
        // writes and then finds in the scaler.
        static const char* const names[6] = {"Board", "Spot", "Board", "Strength", "Board", "Lit"};
        std::copy(std::begin(names), std::end(names), mDefinition.mpNames);
        cPyraScubiDefinitionManager::mSingleton.mpDefs = &mDefinition;
    }
    // Order matters. Writers go first, then the manager runs once more at a late time, then the
    // instances still left are ended by hand. After that the manager and the node drop their
    // pointers to the definition and the watcher, which are members of this fixture, and the
    // effect image is released once no instance uses it.
    void TearDown() override {
        for (cScubiWriter* w : mWriters) {
            SCUBI::WriterDestroy(w, cTime{0});
        }
        cPyraScubiDefinitionManager::mSingleton.Update(cTime{99000});
        // Takes the head of the list on each pass, so the loop ends because OnChildNodeDestroy
        // unlinks the instance belonging to that node.
        while (cPyraScubiInstance* i = mDefinition.mpInstances) {
            mDefinition.OnChildNodeDestroy(mWatched, i->mpNode);
        }
        cPyraScubiDefinitionManager::mSingleton.mpDefs = nullptr;
        mWatched->mpWatchers = nullptr;
        SCUBI::NodeDestroyAttempt(mWatched, cTime{0});
        EXPECT_TRUE(gPyraPefHandler.DeInit(mImage.Data(), mImage.Size(), nullptr));
        gScubiModule.PostDeInit();
        SCUBI::mpAllocator = nullptr;
        // Checked after the value channels are shut down, but while the effects runtime that set
        // up the small blocks is still running.
        EXPECT_EQ(PyraSmallAlloc::UsedCount(), mSmallBefore) << "nodes, variables and readers all went back";
        cPyraFX::DeInit();
    }

    // Records the writer so that TearDown destroys it. A test that destroys a writer itself must
    // first take it out of mWriters, or it would be destroyed twice.
    cScubiWriter* Writer(const char* node, const char* var, const char* type, std::int32_t at) {
        mWriters.push_back(SCUBI::WriterCreate(nullptr, node, var, type, cTime{at}, 0, 1, 0));
        return mWriters.back();
    }

    EffectsTestAllocator mHeap;
    std::uint32_t mSmallBefore = 0;
    NoDrawParticleRender mNoDraw;
    Image::ImageView mImage;
    cScubiNode* mWatched = nullptr;
    cScubiNodeWatcher mWatcher;
    cPyraScubiDefinition mDefinition;
    std::deque<cScubiWriter*> mWriters;
};

TEST_F(PyraScubiEffects, EachChildNodeRunsOneInstanceUntilItsNodeGoes) {
    Writer("Tokens/Lantern", "alive", "U32", 3000);
    cScubiWriter* kettle = Writer("Tokens/Kettle", "alive", "U32", 3000);
    cPyraScubiDefinitionManager::mSingleton.Update(cTime{3000});
    ASSERT_NE(mDefinition.mpInstances, nullptr);
    ASSERT_NE(mDefinition.mpInstances->mpNext, nullptr);
    EXPECT_EQ(mDefinition.mpInstances->mpNext->mpNext, nullptr) << "one instance per child";
    // The head of the list. The test does not check which child it belongs to, and stops using
    // this reference before the kettle's node goes, since this may be the instance that ends then.
    cPyraScubiInstance& newest = *mDefinition.mpInstances;
    ASSERT_NE(newest.mpEff, nullptr);
    // The effect is bound to the instance's own locator, so a pose put there by Update reaches the
    // effect without another copy.
    EXPECT_EQ(newest.mpEff->mBindings.mpLocator, newest.mpLocator);

    // Nothing written to the named values: the identity, 0.0 and on.
    cPyraScubiDefinitionManager::mSingleton.Update(cTime{6000});
    EXPECT_EQ(newest.mpLocator->NewestPos().x, 0.0f);
    EXPECT_EQ(newest.mpLocator->mCacheQuat[0].w, 1.0f);
    EXPECT_EQ(newest.mpScaler->mScale, 0.0f);
    EXPECT_EQ(newest.mpTrigger->mFlag, 1u);

    // Written values are read.
    cScubiWriter* strength = Writer("Board", "Strength", "FP32", 6000);
    const float two = 2.0f;
    // The same value is written at 6000 and 9000, so a reading anywhere between the two writes is
    // 2.0 as well.
    SCUBI::WriterUpdate(strength, &two, cTime{6000});
    SCUBI::WriterUpdate(strength, &two, cTime{9000});
    cPyraScubiDefinitionManager::mSingleton.Update(cTime{9000});
    EXPECT_EQ(newest.mpScaler->mScale, 2.0f);

    // The kettle's node goes: exactly its instance stops.
    cScubiNode* kettleNode = SCUBI::NodeFind(nullptr, "Tokens/Kettle", cTime{9000});
    std::erase(mWriters, kettle);
    SCUBI::WriterDestroy(kettle, cTime{9000});
    cPyraScubiDefinitionManager::mSingleton.Update(cTime{12000});
    ASSERT_NE(mDefinition.mpInstances, nullptr);
    EXPECT_EQ(mDefinition.mpInstances->mpNext, nullptr);
    // Compares addresses without following kettleNode, which may no longer point to a live node.
    EXPECT_NE(mDefinition.mpInstances->mpNode, kettleNode);
    EXPECT_EQ(cPyraEffectManager::mSingleton.InstancesInUse(), 1u);
}

}  // namespace
