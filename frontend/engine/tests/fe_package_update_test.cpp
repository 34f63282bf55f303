/*
 * Drives script playback through FEPackage::Update and checks what comes out: script time, the
 * position track, change flags and messages sent to the game. Each test generates a package as
 * text, loads it through the fixture's interface, sets the current script's time by hand and then
 * updates. Most start at 25 and advance by 10, which crosses the script's end at 30. Event IDs
 * hold their own time, so the list of fired messages shows which events ran and in what order.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "frontend/engine/tests/fe_engine_fixture.h"

namespace {

// Load's object has the script with this ID as its current one straight after loading, so tests
// set its time without selecting it first.
constexpr std::uint32_t kUpdateInitScript = 0x001744B3;

// A script of length 30 with the end behaviour flags, a position track, and events to the game at the times,
// each with the ID base + time.
std::string Script(std::uint32_t id, std::uint32_t flags, std::uint32_t base, const std::vector<std::uint32_t>& times,
                   std::uint32_t chain = 0) {
    // The track's x runs from 0 at time 0 to 30 at time 30, so within the script x equals the
    // time.
    std::string text = " chunk Scrp {\n tag Sh u32 " + std::to_string(id) + " i32 30 u32 " + std::to_string(flags) +
                       " u32 1\n tag FI u8 4 u8 12 u8 1 u8 0 u32 30\n tag To u16 7\n"
                       " tag Kd i32 -1 f32 0 f32 0 f32 0  i32 0 f32 0 f32 0 f32 0  i32 30 f32 30 f32 0 f32 0\n";
    if (chain != 0) {
        text += " tag Sc u32 " + std::to_string(chain) + "\n";
    }
    if (!times.empty()) {
        text += " tag EV";
        for (std::uint32_t t : times) {
            text += " u32 " + std::to_string(base + t) + " u32 0xFFFFFFFF u32 " + std::to_string(t);
        }
        text += "\n";
    }
    return text + " }\n";
}

class FEPackageUpdateTest : public FEEngineTest {
protected:
    FEObject* Load(const std::string& scripts) {
        // Alpha 0x80 so that tracks past the colour apply.
        const std::string object = FEObjectText(1, 1, 0x1, 0, scripts);
        iface.Serve("U", FEReplace(FEPackageText("U", object), "tag OP", "tag SA u32 0 u32 0 u32 0 u32 128\n tag OP"));
        package = engine->PushPackage("U", 0, 1, false, nullptr, nullptr);
        // An ASSERT cannot be used in a function that returns a value, so a failed load returns
        // null and the caller asserts on it.
        EXPECT_NE(package, nullptr);
        return package != nullptr ? package->FindObjectByGUID(1) : nullptr;
    }
    // Empties the record as it reads it, so each call reports only the messages since the previous
    // one.
    std::vector<std::uint32_t> Fired() {
        std::vector<std::uint32_t> ids;
        for (const auto& n : iface.game) {
            ids.push_back(n.msg);
        }
        iface.game.clear();
        return ids;
    }
    FEPackage* package = nullptr;
};

// Times sit on both sides of each boundary: an update from 25 fires 25 but not 24, and one that
// stops at 5 fires 4 but not 5.
const std::vector<std::uint32_t> kTimes = {0, 4, 5, 24, 25, 30};

TEST_F(FEPackageUpdateTest, ScriptEndsPlayOnceLoopAndPingPong) {
    struct Case {
        std::uint32_t flags;
        std::int32_t time;
        std::vector<std::uint32_t> fired;
    };
    // All start at 25 and advance 10 to 35. Flags 0 park one past the end at 31, flags 1 wrap to
    // 35 - 30 = 5 and fire the events at 0 and 4 as well, and flags 2 let the time run on to 35
    // with no event fired.
    const Case cases[] = {
        {0, 31, {0x1000 + 25, 0x1000 + 30}},
        {1, 5, {0x1000 + 25, 0x1000 + 30, 0x1000, 0x1000 + 4}},
        {2, 35, {}},
    };
    for (const Case& c : cases) {
        FEObject* o = Load(Script(kUpdateInitScript, c.flags, 0x1000, kTimes));
        ASSERT_NE(o, nullptr);
        o->pCurrentScript->CurTime = 25;
        package->Update(engine, 10);
        EXPECT_EQ(o->pCurrentScript->CurTime, c.time) << c.flags;
        EXPECT_EQ(Fired(), c.fired) << c.flags;
        // Every case loads under the same name and overwrites the package pointer, so this one has
        // to go first.
        engine->UnloadPackage(package);
    }
}

TEST_F(FEPackageUpdateTest, AFinishedScriptStaysParkedAndIsNotReapplied) {
    FEObject* o = Load(Script(kUpdateInitScript, 0, 0x1000, kTimes));
    ASSERT_NE(o, nullptr);
    o->pCurrentScript->CurTime = 25;
    package->Update(engine, 10);
    // The track is applied at its end value of 30 although the time is parked at 31.
    EXPECT_FLOAT_EQ(o->GetPosition().x, 30.0f);
    (void)Fired();
    const float moved = 99.0f;
    // Position x follows four colour words and three pivot words, so it lies at byte 7 * 4 = 28.
    std::memcpy(o->DataAt(28, 4), &moved, 4);  // behind the setters' back: only a re-application undoes it
    o->Flags &= ~FEObjFlags::kChangeBits;
    package->Update(engine, 10);
    EXPECT_EQ(o->pCurrentScript->CurTime, 31);
    EXPECT_TRUE(Fired().empty());
    EXPECT_FLOAT_EQ(o->GetPosition().x, 99.0f);
    EXPECT_EQ(o->Flags & (FEObjFlags::kTrackAnimating | FEObjFlags::kColorAnimating), 0u);

    // Not executing: time moves and tracks apply, but no event fires and the end does not park it.
    o->pCurrentScript->CurTime = 25;
    package->bExecuting = false;
    package->Update(engine, 10);
    EXPECT_EQ(o->pCurrentScript->CurTime, 35);
    EXPECT_TRUE(Fired().empty());
    package->Update(engine, -100);
    // 35 - 100 would be negative; the time stops at 0 and the track is applied there.
    EXPECT_EQ(o->pCurrentScript->CurTime, 0);
    EXPECT_FLOAT_EQ(o->GetPosition().x, 0.0f);
}

TEST_F(FEPackageUpdateTest, AChainedScriptTakesOverWithTheRemainingTime) {
    FEObject* o = Load(Script(kUpdateInitScript, 0, 0x1000, kTimes, 0xC) + Script(0xC, 0, 0x2000, kTimes));
    ASSERT_NE(o, nullptr);
    o->pCurrentScript->CurTime = 25;
    package->Update(engine, 10);
    ASSERT_EQ(o->pCurrentScript->ID, 0xCu);
    // The 5 units left over from 35 - 30 carry into the chained script, which fires its events at
    // 0 and 4; the first script is rewound to 0.
    EXPECT_EQ(o->pCurrentScript->CurTime, 5);
    EXPECT_EQ(o->FindScript(kUpdateInitScript)->CurTime, 0);
    EXPECT_EQ(Fired(), (std::vector<std::uint32_t>{0x1000 + 25, 0x1000 + 30, 0x2000, 0x2000 + 4}));
}

TEST_F(FEPackageUpdateTest, ChangeFlagsClearOnlyAfterARender) {
    FEObject* o = Load(Script(kUpdateInitScript, 0, 0x1000, {}));
    ASSERT_NE(o, nullptr);
    o->pCurrentScript->CurTime = 40;  // finished: nothing animates
    o->Flags |= FEObjFlags::kContentChanged;
    // This mask is static and outlives the test's package, so it is set back to 0 below.
    FEPackage::uHoldDirtyFlags = 0xFFFFFFFFu;  // no render since the last update
    package->Update(engine, 1);
    package->Update(engine, 1);
    EXPECT_NE(o->Flags & FEObjFlags::kContentChanged, 0u);
    EXPECT_NE(o->Flags & FEObjFlags::kDirty, 0u);
    FEPackage::uHoldDirtyFlags = 0;
    for (int i = 0; i < 3; ++i) {  // the dirty bit follows the others one update later
        package->Update(engine, 1);
    }
    EXPECT_EQ(o->Flags & FEObjFlags::kChangeBits, 0u);
}

}  // namespace
