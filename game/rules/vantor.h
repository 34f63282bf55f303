// The game's engine module: it runs the top-level flow of the game and keeps the table of the stream
// buffers its packages are loaded into.
#pragma once
#include <cstdint>

#include "framework/modules/module.h"
#include "save/vantor_profile.h"

namespace Vant {
class cVNGameState;
class cVNSimulator;
}  // namespace Vant

struct StreamLoadInfo {
    enum State : std::int32_t { NOT_LOADED = 0, LOADING = 1, LOADED = 2, UN_LOADING = 3 };
    std::int32_t buffer = -1;  // -1: the record is empty
    State state = NOT_LOADED;
};

class Vantor final : public iModule {
public:
    static constexpr int kStreamRecords = 32;

    [[nodiscard]] const char* GetpModuleName() const override { return "Vantor"; }
    eCallResult Init() override;

    void LoadLanguageSelect();
    void LoadFrontEnd();

    // The profile's Classic game slot and its set-up data (through the save data); null when there is
    // no profile.
    [[nodiscard]] cVantorProfile::ClassicGameSlot* GetClassicGameSlot() const;
    [[nodiscard]] cVantorProfile::LoadData* GetProfileLoadOptions() const;
    [[nodiscard]] Vant::cVNGameState* GetGameState() const { return m_pGameState; }
    [[nodiscard]] Vant::cVNSimulator* GetSimulator() const { return m_pSimulator; }
    // Saves the running game into the profile's slot when autosave is possible.
    void SaveProfile(bool bFinished);
    // Whether the localised chapter stream (the texts the game shows) is loaded; the stream system
    // reports it through m_bChapterLocalisationLoaded.
    [[nodiscard]] bool CheckChapterLocalisationLoaded() const { return m_bChapterLocalisationLoaded; }

    void ResetStreamLoadingInfo();
    void SetStreamLoadInfo(std::int32_t buffer);
    void StreamLoadFinished(std::int32_t buffer);
    void StreamUnloadFinished(std::int32_t buffer);
    [[nodiscard]] bool AllStreamsHaveState(std::int32_t state) const;

    Vant::cVNSimulator* m_pSimulator = nullptr;
    Vant::cVNGameState* m_pGameState = nullptr;
    bool m_bStorageOperations = true;  // saving to the profile is allowed
    bool m_bChapterLocalisationLoaded = true;
    StreamLoadInfo m_StreamLoadInfo[kStreamRecords];
    std::uint32_t mLanguageSelectLoads = 0;
    std::uint32_t mFrontEndLoads = 0;

private:
    void Advance(std::int32_t buffer, StreamLoadInfo::State from, StreamLoadInfo::State to);
};

extern Vantor gVantor;
