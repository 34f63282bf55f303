// The game's engine module: it runs the top-level flow of the game and keeps the table of the stream
// buffers its packages are loaded into.
#pragma once
#include <cstdint>

#include "framework/modules/module.h"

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

    void ResetStreamLoadingInfo();
    void SetStreamLoadInfo(std::int32_t buffer);
    void StreamLoadFinished(std::int32_t buffer);
    void StreamUnloadFinished(std::int32_t buffer);
    [[nodiscard]] bool AllStreamsHaveState(std::int32_t state) const;

    StreamLoadInfo m_StreamLoadInfo[kStreamRecords];
    std::uint32_t mLanguageSelectLoads = 0;
    std::uint32_t mFrontEndLoads = 0;

private:
    void Advance(std::int32_t buffer, StreamLoadInfo::State from, StreamLoadInfo::State to);
};

extern Vantor gVantor;
