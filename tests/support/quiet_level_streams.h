// Level streams for tests: quiet, loading and parsing nothing. Tests derive and record what they need.
#pragma once
#include <cstdint>

#include "framework/services/level_stream_services.h"

// Holds no state, so a load or unload request changes none of the answers: the streams still
// report quiet straight after LoadLevel.
class QuietLevelStreams : public iLevelStreamServices {
public:
    // The callbacks are dropped and so never run from here; a test that relies on them has to
    // override this and keep them.
    void InstallCallbacks(const LevelStreamCallbacks&) override {}
    [[nodiscard]] bool StreamsQuiet() const override { return true; }
    void UnloadLevel(bool) override {}
    void DeferredDestruction() override {}
    [[nodiscard]] bool GetUnloadLevelState() const override { return false; }
    void LoadLevel(const char*, const char*) override {}
    void SetTrackedPosition(const cVector&) override {}
    int SlotLoad(std::int32_t, const char*) override { return 0; }
    int SlotUnload(std::int32_t) override { return 0; }
    [[nodiscard]] bool BufferParsed(std::int32_t) const override { return false; }
    void SetGameDatabaseLoader(GameDatabaseLoader) override {}
};
