// What the set-up screens reach outside the front end, made observable: the profile whose set-up they
// write (names stored as given, default names as "P" and the seat number), the mini-game manager the
// player types are reported to, and the game module's type and state, put back after each test.
#pragma once
#include <string>
#include <vector>

#include "foundation/core/service.h"
#include "frontend/engine/feng/fe_engine.h"
#include "frontend/engine/feng/fe_wide_string.h"
#include "frontend/engine/manager/fe_manager.h"
#include "frontend/screens/setup/controllers.h"
#include "frontend/screens/setup/player_setup.h"
#include "frontend/screens/setup/typewriter.h"
#include "frontend/screens/tests/question_fixture.h"
#include "frontend/screens/tests/screen_fixture.h"
#include "game/rules/vantor.h"
#include "game/rules/vantor_profile.h"
#include "save/save_services.h"

namespace ScreenTest {

// Hands out its own profile member by address, so it has to outlive the time it is installed as
// the save service. Names are written to whichever load options gVantor currently gives, not
// straight into the profile.
class SetupProfile final : public iSaveServices {
public:
    cVantorProfile* GetSlot() override { return &profile; }
    [[nodiscard]] std::uint32_t GetManagerFlags() const override { return 0; }
    void SetPlayerName(std::int32_t seat, const char16_t* name) override {
        // With no load options the name is dropped. The seat is used as an index unchecked, so
        // callers keep it within 0 to 3.
        if (cVantorProfile::LoadData* data = gVantor.GetProfileLoadOptions()) {
            FEWideString::CopyString(data->mPlayerNames[seat], name, cVantorProfile::LoadData::kNameLength);
        }
    }
    void SetDefaultPlayerName(std::int32_t seat) override {
        // Seat 0 gives "P1" and seat 3 gives "P4". The array has room for one digit and the
        // terminator.
        const char16_t name[3] = {u'P', static_cast<char16_t>(u'1' + seat), 0};
        SetPlayerName(seat, name);
    }
    cVantorProfile profile;
};

class SetupFixture : public ScreenFixture {
protected:
    using LD = cVantorProfile::LoadData;

    void SetUp() override {
        ScreenFixture::SetUp();
        Service<iSaveServices>::Install(&mProfile);
        Service<iMiniGameServices>::Install(&mMiniGames);
        mSavedState = gVantor.m_State;
        mSavedOptions = gVantor.m_StartGameOptions;
        gVantor.m_StartGameOptions = {};
        gVantor.m_State = Vantor::FRONTEND;
        cFePlayerSetup::mPlayerCount = 0;
        cFeChoosePlayersKPW::mPlayerCount = 1;
        cFeTypeWriter::sCurrPlayerldx = 0;
        cFeTypeWriter::ResetHasEnteredNames();
        // Comes last because the names are stored through gVantor, whose options and services have
        // to be in place by then.
        for (int seat = 0; seat < 4; ++seat) {
            mProfile.SetDefaultPlayerName(seat);
        }
    }
    void TearDown() override {
        gVantor.m_State = mSavedState;
        gVantor.m_StartGameOptions = mSavedOptions;
        // These counters are static and outlive the fixture, so a seat reached in one test would
        // otherwise be the starting seat of the next.
        cFePlayerSetup::mPlayerCount = 0;
        cFeChoosePlayersKPW::mPlayerCount = 1;
        cFeTypeWriter::ResetHasEnteredNames();
        // The installed objects are members of this fixture; leaving them installed would leave
        // dangling pointers once it is destroyed.
        Service<iMiniGameServices>::Install(nullptr);
        Service<iSaveServices>::Install(nullptr);
        ScreenFixture::TearDown();
    }
    // Seats without an entry become ePT_Invalid, so an empty list marks all four. The slot written
    // depends on the game type and mode, which therefore have to be set first.
    void SetTypes(std::vector<std::int32_t> types) {
        for (std::size_t seat = 0; seat < 4; ++seat) {
            Data().mPlayerTypes[seat] = seat < types.size() ? types[seat] : LD::ePT_Invalid;
        }
    }
    // Whether a message to the package's objects is waiting in the engine's queue.
    [[nodiscard]] static bool Queued(std::uint32_t msg) {
        auto& queue = gFEngManager.mpFEngine->MsgQ;
        for (std::int32_t i = 0; i < queue.GetNumElements(); ++i) {
            // The queue is a ring read from mLastFree: with mCount 8, mLastFree 6 and three
            // elements, the slots visited are 6, 7 and 0. Purged nodes still occupy a slot and are
            // passed over.
            const FEMessageNode* node = queue.Get((queue.mLastFree + i) % queue.mCount);
            if (!node->bPurged && node->MsgID == msg) {
                return true;
            }
        }
        return false;
    }
    // Classic has a single slot; any other game type, mini-games included, uses the quick-play
    // slot of the current mode. The choice is made on each call, so a reference kept across a
    // change of options points at the old slot.
    [[nodiscard]] LD& Data() {
        return gVantor.m_StartGameOptions.m_GameType == Vantor::EGT_Classic
                   ? mProfile.profile.mClassicGameSlot.mLoadData
                   : mProfile.profile.mQuickPlayGameSlots[gVantor.m_StartGameOptions.m_GameMode].mLoadData;
    }

    SetupProfile mProfile;
    FakeMiniGames mMiniGames;
    Vantor::State mSavedState{};
    Vantor::StartGameOptions mSavedOptions{};
};

}  // namespace ScreenTest
