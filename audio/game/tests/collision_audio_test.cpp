// Collision sounds: the table's size rule and its searches, volumes by speed, one sound a pair within 300 ms,
// the report queue, movement stops and scrapes held until their object moves.
#include "audio/game/collision_audio.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "audio/game/tests/pool_audio_main.h"
#include "framework/clocks/clocks.h"
#include "tools/formats/byte_put.h"
#include "tools/sound/collision_table_writer.h"

namespace {

// Names reach the game code as hashes, so expected events, materials and ids are built here with
// the same function that the audio code uses.
std::uint32_t H(const char* name) {
    return audio::SoundNameHash(name);
}

// Stands in for a pooled emitter and keeps the last value of each call for the tests to read. It
// never ends a sound by itself: mPlaying stays true until Stop() or until a test clears it, so
// slots stay busy across updates.
class CollisionEmitter final : public audio::IEmitter {
public:
    // The position is cut to a whole number; Report() puts 7.0 in the x position, which is logged
    // as "pos 7".
    void SetPos(const cVector& p) override { mLog.push_back("pos " + std::to_string(static_cast<int>(p.x))); }
    void SetVolume(float v) override { mVolume = v; }
    void PlayEvent(std::uint32_t event) override {
        mEvent = event;
        mPlaying = true;
    }
    void Stop() override { mPlaying = false; }
    void Pause() override { mPaused = true; }
    void UnPause() override { mPaused = false; }
    bool IsPlaying() const override { return mPlaying; }
    void AttachResource(const audio::ResourceId& r) override { mCategory = r.mCategory; }

    bool mPlaying = false, mPaused = false;
    // Starts below the volumes the tests expect, so an emitter whose volume was never set cannot
    // pass for one set to 0, which a hit at speed 0 expects.
    float mVolume = -1.0f;
    std::uint32_t mEvent = 0, mCategory = 0;
    std::vector<std::string> mLog;
};

class CollisionPool final : public audio::SFXHandler {
public:
    // Each request makes a new emitter, whatever its category. The pool owns them through
    // unique_ptr, so the raw pointers handed out stay valid when the vector grows.
    audio::IEmitter* CreateSFXEmitter(int&) override {
        mEmitters.push_back(std::make_unique<CollisionEmitter>());
        return mEmitters.back().get();
    }
    // Only counts: the emitter itself stays in mEmitters, so pointers that a test still holds can
    // be read after a removal.
    void RemoveEmitter(audio::IEmitter*) override { ++mRemoved; }
    // The emitters that play, in pool order.
    std::vector<CollisionEmitter*> Playing() {
        // Pool order is the order of creation, so back() on the result is the youngest emitter
        // that still plays.
        std::vector<CollisionEmitter*> out;
        for (auto& e : mEmitters) {
            if (e->mPlaying) {
                out.push_back(e.get());
            }
        }
        return out;
    }
    std::vector<std::unique_ptr<CollisionEmitter>> mEmitters;
    int mRemoved = 0;
};

// Dice against the world and things; a ball whose type has only a material-material record.
constexpr const char* kTable =
    "Sfx die_type impact   Wood Small Die        NoValue NoValue NoValue\n"
    "Sfx die_size impact   Wood Small Other      NoValue NoValue NoValue\n"
    "Sfx die_wood impact   Wood Big Other        NoValue NoValue NoValue\n"
    "Sfx die_move move     Wood Small Die        NoValue NoValue NoValue\n"
    "Sfx scrape_wood scrape Wood NoValue NoValue NoValue NoValue NoValue\n"
    "Sfx die_on_die impact Wood Small Die        Wood Small Die\n"
    "Sfx die_on_cup impact Wood Small Die        Tin Big NoValue\n"
    "Loaded wood_tin impact Wood NoValue NoValue Tin NoValue NoValue\n"
    "Sfx wood_wood impact  Wood NoValue NoValue  Wood NoValue NoValue\n"
    "Sfx die_on_thing impact Wood Small Die      0 0 0\n";  // an object without a collision plug-in is 0, 0, 0

class CollisionAudioTest : public testing::Test {
protected:
    void SetUp() override {
        // The game clock is global to the process, so its value is kept here and put back in
        // TearDown() for the tests that follow.
        mSavedClock = KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME];
        // All later times in these tests count from this one: 1300 is 300 ms on, 2000 a full
        // second on.
        At(1000);
        KRELL::Framework::gAudioMain = &mAudio;
        std::string error;
        mTable = Tools::WriteCollisionTable(kTable, "table.txt", error);
        // A table that does not compile is a fatal failure here, which makes the framework skip
        // the test body instead of searching a broken table.
        ASSERT_EQ(error, "");
        mManager.Init();
        mManager.Database().RegisterData(mTable.data(), static_cast<std::uint32_t>(mTable.size()));
    }
    void TearDown() override {
        // The manager shuts down while gAudioMain still points at the fixture's audio module; only
        // then is the pointer cleared, before that module is destroyed.
        mManager.DeInit();
        KRELL::Framework::gAudioMain = nullptr;
        KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME] = mSavedClock;
    }
    // The clock counts three units to a millisecond, so At(1000) stores 3000.
    static void At(std::int32_t ms) { KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME] = cTime(ms * 3); }
    // Fills in one object's side of a report. It leaves mTimeFromLastCollision alone; the queue
    // test sets that itself.
    static void Report(AudioCollisionInfo& info, const char* material, const char* size, const char* type,
                       std::uint32_t me, std::uint32_t other, float speed) {
        info.mObjectMaterial = H(material);
        info.mObjectSize = H(size);
        info.mObjectType = H(type);
        info.mMyId = me;
        info.mOtherId = other;
        info.mMySpeed = speed;
        info.mXObjectPos = 7.0f;
    }
    // The search for a single object. The key picks the kind of record, "impact" unless a test
    // asks for another.
    const CollisionSound* World(const char* m, const char* s, const char* t, const char* key = "impact") {
        return mManager.Database().Find(CollisionObject{H(m), H(s), H(t)}, H(key));
    }
    const CollisionSound* Pair(CollisionObject a, CollisionObject b) {
        return mManager.Database().Find(a, b, H("impact"));
    }

    cTime mSavedClock{0};
    CollisionPool mPool;
    // Takes the address of mPool, which therefore has to be declared before it.
    audio_game_test::PoolAudioMain mAudio{&mPool};
    std::vector<std::uint8_t> mTable;
    AudioCollisionManagerImpl mManager;
};

TEST_F(CollisionAudioTest, TheTableIsExactlyItsRecordsOrEmpty) {
    EXPECT_EQ(mManager.Database().Count(), 10u);
    // A table is a 4-byte count and then 36 bytes a record, and its size must agree exactly. A
    // count of 2 needs 4 + 72 = 76 bytes, so 40 bytes give an empty database and not one record; a
    // size of 3 cannot even hold the count.
    const struct {
        std::uint32_t count;
        std::size_t size;
        std::uint32_t expected;
    } cases[] = {
        {1, 4 + 36, 1},          {0, 4, 0}, {2, 4 + 36, 0},
        {1, 4 + 35, 0},          {1, 3, 0}, {0x40000000, 4, 0},  // 36 times the count is 0 in 32 bits
        {0xFFFFFFFF, 4 + 36, 0},
    };
    for (const auto& c : cases) {
        std::vector<std::uint8_t> bytes(c.size, 0);
        // The 3-byte case has no room for a count and stays all zeros; the others get theirs in
        // big-endian order.
        if (c.size >= 4) {
            Tools::PatchBe(bytes, 0, c.count, 4);
        }
        AudioCollisionDatabase db;
        db.Init();
        db.RegisterData(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
        EXPECT_EQ(db.Count(), c.expected) << c.count << " in " << c.size;
    }
}

// Searches try the type first, then the size, then the material, and within each step the first
// record in table order wins. Records whose category is not loaded are passed over.
TEST_F(CollisionAudioTest, SearchesGoFromTheMostSpecificAndSkipUnloadedRecords) {
    EXPECT_EQ(World("Wood", "Small", "Die")->mEvent, H("die_type"));
    EXPECT_EQ(World("Wood", "Big", "Cup")->mEvent, H("die_wood"));       // by size, past earlier records
    EXPECT_EQ(World("Wood", "Tiny", "NoValue")->mEvent, H("die_type"));  // by material: the first wood record
    // NoValue as a material finds nothing, although the table has records with NoValue in other
    // columns.
    EXPECT_EQ(World("NoValue", "NoValue", "NoValue"), nullptr);
    EXPECT_EQ(World("Wood", "Small", "Die", "move")->mEvent, H("die_move"));
    mAudio.mUnloaded.insert(H("Sfx"));
    // The record describes a pair, yet the search for one object finds it too, by the material of
    // its first object.
    EXPECT_EQ(World("Wood", "Small", "Die")->mEvent, H("wood_tin"));  // the one loaded record, by material
    mAudio.mUnloaded.clear();

    const CollisionObject die{H("Wood"), H("Small"), H("Die")};
    const CollisionObject cup{H("Tin"), H("Big"), H("Cup")};
    const CollisionObject nothing{H("NoValue"), H("NoValue"), H("NoValue")};
    EXPECT_EQ(Pair(die, die)->mEvent, H("die_on_die"));  // type-type
    EXPECT_EQ(Pair(die, cup)->mEvent, H("die_on_cup"));  // type-size
    EXPECT_EQ(Pair(cup, die)->mEvent, H("die_on_cup"));  // type-size matches either way round
    mAudio.mUnloaded.insert(H("Sfx"));
    EXPECT_EQ(Pair(die, cup)->mEvent, H("wood_tin"));  // the loaded material-material record
    EXPECT_EQ(Pair(cup, die), nullptr);                // which matches only in its own order
    mAudio.mUnloaded.clear();
    EXPECT_EQ(Pair(cup, nothing), nullptr);
    const CollisionObject ball{H("Wood"), H("NoValue"), H("NoValue")};
    // NoValue is not matched as a type or a size: if it were, wood_wood, whose columns hold it on
    // both sides, would be found before the search came down to the material.
    EXPECT_EQ(Pair(ball, ball)->mEvent, H("die_on_die"));  // material-material: the first wood-on-wood record
}

// The same speed gives different volumes by what was hit: 1.0 is 60 against the world but 2
// against a thing. Both reach 100 at their highest speeds here.
TEST_F(CollisionAudioTest, VolumesFollowTheSpeed) {
    const struct {
        const char* other;
        float speed;
        float volume;
    } cases[] = {
        {"HasHitWorld", 0.0f, 0.0f}, {"HasHitWorld", 1.0f, 60.0f}, {"HasHitWorld", 1.3f, 100.0f},
        {"Thing", 1.0f, 2.0f},       {"Thing", 5.0f, 40.0f},       {"Thing", 8.0f, 100.0f},
    };
    // Each case takes a new id, 2 to 7. The clock stands still, so a repeated pair would fall
    // under the 300 ms rule and make no sound.
    std::uint32_t id = 1;
    for (const auto& c : cases) {
        AudioCollisionInfo info;
        Report(info, "Wood", "Small", "Die", ++id, H(c.other), c.speed);
        mManager.Notify(&info, true);
        mManager.SimUpdate(0);
        // Must be fatal, since back() on an empty vector is undefined. The first case also shows
        // that a hit at speed 0 still starts a sound, at volume 0.
        ASSERT_FALSE(mPool.Playing().empty()) << c.other << " " << c.speed;
        CollisionEmitter* e = mPool.Playing().back();
        EXPECT_EQ(e->mVolume, c.volume) << c.other << " " << c.speed;
        EXPECT_EQ(e->mLog.back(), "pos 7");
        // Silenced so that the next round finds only its own emitter in Playing().
        e->mPlaying = false;
    }
}

TEST_F(CollisionAudioTest, APairSoundsOnceWithin300MsAndMovementStopsByItsOwnOrder) {
    const std::uint32_t a = 10, b = 20;
    const std::uint32_t hit = H("HasHitWorld");
    // Queues one report and handles it at once, so the reports in this test never meet in the
    // queue and only the player's own rules decide.
    auto report = [&](std::uint32_t me, std::uint32_t other, bool on = true) {
        AudioCollisionInfo info;
        Report(info, "Wood", "Small", "Die", me, other, 1.0f);
        mManager.Notify(&info, on);
        mManager.SimUpdate(0);
    };
    report(a, b);
    report(b, a);  // the same pair the other way round
    EXPECT_EQ(mManager.Player().GetNumCollisions(), 1);
    // Exactly 300 ms after the first sound the pair may sound again; the limit itself is already
    // outside the window.
    At(1300);
    report(b, a);
    EXPECT_EQ(mManager.Player().GetNumCollisions(), 2);

    report(a, H("ObjectMove"));
    EXPECT_EQ(mManager.Player().GetNumCollisions(), 3);
    report(H("ObjectMove"), a, false);  // the other order: not its sound
    EXPECT_EQ(mManager.Player().GetNumCollisions(), 3);
    // A report with false stops the movement sound begun with the same two ids in the same order,
    // and its slot is free again: 3 goes back to 2.
    report(a, H("ObjectMove"), false);
    EXPECT_EQ(mManager.Player().GetNumCollisions(), 2);

    // Ten slots, nothing stolen.
    for (std::uint32_t i = 0; i < 12; ++i) {
        // Two slots are still busy, so ids 100 to 107 take the other eight and the last four
        // reports are refused.
        report(100 + i, hit);
    }
    EXPECT_EQ(mManager.Player().GetNumCollisions(), AudioCollisionPlayer::kEmitters);
}

TEST_F(CollisionAudioTest, TheQueueDropsQuickRepeatsAndASeventhReport) {
    AudioCollisionInfo info;
    Report(info, "Wood", "Small", "Die", 1, H("HasHitWorld"), 1.0f);
    mManager.Notify(&info, true);
    // The limit is inclusive: 20 is dropped, 21 is queued.
    info.mTimeFromLastCollision = 20;
    mManager.Notify(&info, true);  // the same object 20 ms later while still queued: dropped
    EXPECT_EQ(mManager.Queue().Size(), 1);
    info.mTimeFromLastCollision = 21;
    mManager.Notify(&info, true);
    EXPECT_EQ(mManager.Queue().Size(), 2);
    for (std::uint32_t id = 2; id <= 6; ++id) {
        // The same info is changed and sent again, so the queue must hold copies; with pointers,
        // the entries would all carry the last id and make one sound.
        info.mMyId = id;
        mManager.Notify(&info, true);
    }
    EXPECT_EQ(mManager.Queue().Size(), AudioCollisionQueue::kSize);
    // Two reports of id 1 and those of 2 to 5 fill the six places. The time is still 21, so id 6
    // is lost for lack of room and not as a quick repeat.
    EXPECT_FALSE(mManager.Queue().IdExistsInQueue(6));  // the seventh
    mManager.SimUpdate(0);
    EXPECT_EQ(mManager.Queue().Size(), 0);
    EXPECT_EQ(mManager.Player().GetNumCollisions(), 5);  // ids 1 to 5; the second report of 1 is the same pair
}

TEST_F(CollisionAudioTest, AScrapeStartsHeldAndIsDroppedAfterASecondUnheard) {
    AudioCollisionInfo info;
    Report(info, "Wood", "Small", "Die", 5, H("scrape"), 0.0f);
    // No SimUpdate() follows: a scrape does not wait in the queue. At speed 0 its volume is 20 (1
    // + 0) = 20.
    mManager.Notify(&info, true);  // handled at once
    ASSERT_EQ(mPool.Playing().size(), 1u);
    CollisionEmitter* scrape = mPool.Playing()[0];
    EXPECT_TRUE(scrape->mPaused);
    EXPECT_EQ(scrape->mVolume, 20.0f);
    EXPECT_EQ(scrape->mEvent, H("scrape_wood"));

    info.mMySpeed = 4.0f;
    mManager.Notify(&info, true);  // that pair scrapes already
    EXPECT_EQ(mPool.Playing().size(), 1u);

    // Held and busy for a second even when its sound has gone.
    scrape->mPlaying = false;
    // The scrape began at 1000, so this is 999 ms on. The slot answers from the clock and not from
    // its emitter, which is already silent, and it needs no update in between to run out.
    At(1999);
    EXPECT_TRUE(mManager.Scrapes().Slot(0).IsPlaying());
    At(2000);
    EXPECT_FALSE(mManager.Scrapes().Slot(0).IsPlaying());
    info.mMyId = 6;
    mManager.Notify(&info, true);
    EXPECT_EQ(mPool.Playing().back()->mVolume, 100.0f);  // 20 (1 + 4)
}

}  // namespace
