// Sounds of character animations: footsteps remapped by the ground under the character (and to their non-player
// variant), requests read from the "qrtaudio" mailbox once a step onto 30 emitters, oldest first.
#include "audio/game/qrt_audio_manager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "audio/game/tests/pool_audio_main.h"
#include "entities/entity_audio.h"
#include "entities/tests/test_arena.h"
#include "framework/mail/mailbox.h"
#include "framework/mail/post_office.h"

namespace {

std::uint32_t N(const char* name) {
    return audio::SoundNameHash(name);
}

// Playback here never ends by itself: mPlaying stays true until Stop is called or a test clears
// it. An emitter given a sound therefore stays busy across updates, which lets the mailbox test
// fill all thirty.
class QRTEmitter final : public audio::IEmitter {
public:
    // Keeps x alone, which is enough because the mailbox test puts the message's number there.
    void SetPos(const cVector& p) override { mX = p.x; }
    void PlayEvent(std::uint32_t event) override {
        mEvent = event;
        mPlaying = true;
    }
    void Stop() override { mPlaying = false; }
    bool IsPlaying() const override { return mPlaying; }
    void AttachResource(const audio::ResourceId& r) override { mCategory = r.mCategory; }
    bool mPlaying = false;
    float mX = 0.0f;
    std::uint32_t mEvent = 0, mCategory = 0;
};

class QRTPool final : public audio::SFXHandler {
public:
    // Appends, so an emitter's index in mEmitters is its order of creation; the mailbox test
    // relies on this when it pairs slot n with mEmitters[n]. Holding them by unique_ptr keeps the
    // returned pointers valid when the vector grows.
    audio::IEmitter* CreateSFXEmitter(int&) override {
        mEmitters.push_back(std::make_unique<QRTEmitter>());
        return mEmitters.back().get();
    }
    // Frees nothing: the pool owns its emitters until the fixture is destroyed, so a test can
    // still read one after it is handed back.
    void RemoveEmitter(audio::IEmitter*) override {}
    std::vector<std::unique_ptr<QRTEmitter>> mEmitters;
};

class QRTAudioManagerTest : public testing::Test {
protected:
    // The post office and gAudioMain are set up before the manager's Init, so both are there for
    // as long as the manager is in use. If an ASSERT fails here, the test body is skipped but
    // TearDown still runs.
    void SetUp() override {
        ASSERT_EQ(mOffice.PreInit(&mAllocator), eCALL_SUCCESS);
        ASSERT_EQ(mOffice.Init(), eCALL_SUCCESS);
        KRELL::Framework::gAudioMain = &mModule;
        mManager.Init();
    }
    // Undoes SetUp in reverse order. gAudioMain must be cleared because mModule dies with the
    // fixture and the global would be left dangling.
    void TearDown() override {
        mManager.DeInit();
        KRELL::Framework::gAudioMain = nullptr;
        mOffice.PostDeInit();
    }
    // A null object gives object type 0, and the fields not named here are zero from the braces.
    static cQRTAudioMailMessage Request(const char* category, std::uint32_t surface, const char* object, bool player) {
        cQRTAudioMailMessage m{};
        m.m_CategoryId = N(category);
        m.m_SurfaceId = surface;
        m.m_ObjectType = object != nullptr ? N(object) : 0;
        m.m_PlayerCharacter = player;
        return m;
    }

    // Members are destroyed from the last to the first, so the allocator has to stay declared
    // ahead of the office that was given its address.
    probe::Heap mAllocator;
    cPostOffice mOffice;
    QRTPool mPool;
    audio_game_test::PoolAudioMain mModule{&mPool};
    QRTAudioManagerImpl mManager;
};

TEST_F(QRTAudioManagerTest, FootstepsTakeTheGroundsCategoryAndTheNonPlayerVariant) {
    // The non-player variant comes only with a successful remap: stone on surface 8 becomes
    // footsteps_stone_npc, while on surface 4 it stays plain footsteps_stone even for a
    // non-player. The object type counts when the surface is 0, as "brick" shows.
    const struct {
        const char* category;
        std::uint32_t surface;
        const char* object;
        bool player;
        const char* heard;
    } cases[] = {
        {"footsteps_stone", 1, nullptr, true, "footsteps_wood"},
        {"footsteps_stone", 3, nullptr, false, "footsteps_wood_npc"},
        {"footsteps_stone", 8, nullptr, false, "footsteps_stone_npc"},
        {"footsteps_stone", 11, nullptr, true, "footsteps_tiles"},
        {"footsteps_stone", 0, "brick", false, "footsteps_ledge_npc"},
        {"footsteps_stone", 4, "wood", false, "footsteps_stone"},  // a surface without a pair; the object not tried
        {"footsteps_stone", 0, "glass", false, "footsteps_stone"},
        {"footsteps_stairs", 12, nullptr, true, "footsteps_carpet"},
        {"footsteps_stairs", 5, nullptr, false, "footsteps_stairs"},
        {"footsteps_slide", 19, nullptr, true, "pipe_slide_iron"},
        {"footsteps_slide", 8, nullptr, false, "pipe_slide_npc"},
        {"door_creak", 1, nullptr, false, "door_creak"},
    };
    for (const auto& c : cases) {
        // DoRemappings rewrites m_CategoryId in place, so each row needs a fresh message.
        cQRTAudioMailMessage m = Request(c.category, c.surface, c.object, c.player);
        mManager.DoRemappings(m);
        EXPECT_EQ(m.m_CategoryId, N(c.heard)) << c.category << " on " << c.surface;
    }
}

TEST_F(QRTAudioManagerTest, TheMailboxIsReadOnceAStepOntoThirtyEmittersOldestFirst) {
    cMailboxHandle writer;
    writer.Init(&QRTAudioManager::smMailbox, false, true);
    for (std::uint32_t i = 1; i <= 31; ++i) {
        cQRTAudioMailMessage* m = cQRTAudioMailMessage::CreateNewMessage();
        ASSERT_NE(m, nullptr);
        // Used for its category hash. The payload fields are written one by one because assigning
        // the whole struct would also copy body's mail header over the one CreateNewMessage made.
        const cQRTAudioMailMessage body = Request("footsteps_stone", 1, nullptr, true);
        m->m_MessageId = 0;
        m->m_CategoryId = body.m_CategoryId;
        m->m_SurfaceId = 1;
        m->m_ObjectType = 0;
        m->m_PlayerCharacter = true;
        m->m_EventId = N("step");
        // The id and the x position both carry i, so the manager's slot and the pool's emitter can
        // be checked separately: message 7 must show up as 7 in both at index 6.
        m->m_CharacterId = i;
        m->m_Position = cMatrix{};
        m->m_Position.wa = cVector(static_cast<float>(i), 0.0f, 0.0f, 1.0f);
        writer.SendMail(m);
        // It sits between messages 2 and 3, so if it took up an emitter, slot 2 would not hold
        // character 3.
        if (i == 2) {  // a message of another class is read and dropped
            auto* other = static_cast<cMailMessage*>(mOffice.AllocateMessageData(12));
            other->muID = 0xFFFF;
            other->muSize = 12;
            writer.SendMail(other);
        }
    }
    mManager.SimUpdate();
    for (int slot = 0; slot < QRTAudioManagerImpl::kEmitters; ++slot) {
        EXPECT_EQ(mManager.Slot(slot).mCharacterId, static_cast<std::uint32_t>(slot + 1));
        const auto& e = *mPool.mEmitters[static_cast<std::size_t>(slot)];
        EXPECT_EQ(e.mCategory, N("footsteps_wood"));
        EXPECT_EQ(e.mX, static_cast<float>(slot + 1));
    }
    EXPECT_EQ(mManager.GetFreeEmitter(), nullptr);  // the 31st was dropped
    // Frees the emitter of character 5. Had message 31 been kept for later, this update would put
    // it in slot 4 and the id would read 31.
    mPool.mEmitters[4]->mPlaying = false;
    mManager.SimUpdate();  // nothing left in the mailbox
    EXPECT_EQ(mManager.Slot(4).mCharacterId, 5u);
    writer.Deinit();
}

}  // namespace
