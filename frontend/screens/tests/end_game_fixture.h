// What the end-of-round and end-of-game screen tests share: the corners' game state and package, the
// 30 token pictures known only by hash, the game clock set by hand, and the music and speech the screens
// started.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "audio/game/audio_interface.h"
#include "audio/game/sound_recording.h"
#include "framework/clocks/clocks.h"
#include "frontend/screens/hud/bankruptcy.h"
#include "frontend/screens/tests/corners_fixture.h"
#include "platform/os/os_report.h"

namespace ScreenTest {

// The token pictures as the bankruptcy screen and the leaderboard name them: "Piece1" to "Piece30",
// hidden and ignored, a little apart.
inline std::vector<Object> PiecePictures() {
    std::vector<Object> objects;
    for (int t = 0; t < cFeBankruptcy::kTokens; ++t) {
        Object piece = Picture(Numbered("Piece", t + 1), {10.0f * static_cast<float>(t), 5.0f, 0.0f});
        piece.hash = cFeBankruptcy::m_sPieceHashes[t];
        piece.flags = cFeMenuScreen::kFlagHide | cFeMenuScreen::kFlagIgnore;
        objects.push_back(piece);
    }
    return objects;
}

class EndGameFixture : public CornersFixture {
protected:
    void SetUp() override {
        CornersFixture::SetUp();
        mSavedClock = KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME];
        mSavedType = gVantor.m_StartGameOptions.m_GameType;
        SetGameMilliseconds(1000);
    }
    void TearDown() override {
        CornersFixture::TearDown();
        KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME] = mSavedClock;
        gVantor.m_StartGameOptions.m_GameType = mSavedType;
    }
    static void SetGameMilliseconds(std::int32_t ms) {
        KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME] = cTime(ms * 3);
    }
    [[nodiscard]] std::string Traces() const { return mReport.Text(); }
    [[nodiscard]] static std::vector<std::string> Music() {
        std::vector<std::string> out;
        for (const auto& e : gSoundRecording.Events()) {
            if (e.kind == SoundRecording::Kind::PlayMusic) {
                out.push_back(e.event);
            }
        }
        return out;
    }
    // (line, player) of every speech line started.
    [[nodiscard]] static std::vector<std::pair<std::string, std::int64_t>> Speech() {
        std::vector<std::pair<std::string, std::int64_t>> out;
        for (const auto& e : gSoundRecording.Events()) {
            if (e.kind == SoundRecording::Kind::Speech) {
                out.emplace_back(e.category, e.value);
            }
        }
        return out;
    }
    [[nodiscard]] static bool Stopped(const BrimboAudio::AudioEventDefinition& sound) {
        for (const auto& e : gSoundRecording.Events()) {
            if (e.kind == SoundRecording::Kind::StopSFX && e.category == sound.mCategory.mName &&
                e.event == sound.mEvent.mName) {
                return true;
            }
        }
        return false;
    }
    [[nodiscard]] bool HiddenIn(const char* package, const std::string& name) const {
        const FEObject* o = Find(package, name.c_str());
        return o != nullptr && (o->Flags & cFeMenuScreen::kFlagHide) != 0 &&
               (o->Flags & cFeMenuScreen::kFlagIgnore) != 0;
    }
    [[nodiscard]] std::u16string TextIn(const char* package, const std::string& name) const {
        const FEString* s = FindText(package, name.c_str());
        if (s == nullptr) {
            return u"<none>";
        }
        return s->string.Get() != nullptr ? std::u16string(s->string.Get()) : std::u16string();
    }
    // Pops the package and steps until it and its screen have gone.
    void Close(const char* package) {
        if (FEPackage* running = Running(package)) {
            gFEngManager.mpFEngine->QueuePackagePop(running);
        }
        for (int i = 0; i < 8 && (Running(package) != nullptr || ScreenOf(package) != nullptr); ++i) {
            Step(0);
        }
    }

private:
    Host::ReportCapture mReport;  // the traces stay out of a passing run
    cTime mSavedClock{0};
    Vantor::EGameType mSavedType = Vantor::EGT_Classic;
};

}  // namespace ScreenTest
