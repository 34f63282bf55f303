// What lower subsystems call of the rules engine: the game module's operations.
#pragma once
#include <cstdint>

#include "foundation/core/service.h"

class iRulesEngineServices {
public:
    virtual ~iRulesEngineServices() = default;

    virtual void LoadLanguageSelect() = 0;                       // Vantor::LoadLanguageSelect
    virtual void LoadFrontEnd() = 0;                             // Vantor::LoadFrontEnd
    virtual void StreamLoadFinished(std::int32_t buffer) = 0;    // Vantor::StreamLoadFinished
    virtual void StreamUnloadFinished(std::int32_t buffer) = 0;  // Vantor::StreamUnloadFinished
    virtual void StreamLoadFailed(std::int32_t buffer) = 0;      // Vantor::StreamLoadFailed
};
