// What the speech system uses of the cut-scene manager: its sequence-binary handler and the requests by
// name hash. The manager installs itself while it exists; an empty slot means no cut-scene manager, and a
// speech line's cut-scene then has nothing to run.
#pragma once
#include <cstdint>

#include "foundation/core/service.h"

class iCutsceneServices {
public:
    virtual ~iCutsceneServices() = default;
    // CorvelResourceHandler::Init and DeInit with a binary the caller keeps until DeInit.
    virtual bool SequenceBinaryInit(void* data, std::uint32_t size) = 0;
    virtual bool SequenceBinaryDeInit(void* data, std::uint32_t size) = 0;
    [[nodiscard]] virtual bool RequestCutsceneByHash(std::uint32_t hash, bool ignoreMissingCutscene,
                                                     bool vorbleCutscene) = 0;
    [[nodiscard]] virtual bool IsIGCRunning() const = 0;
    virtual void StopRunningSequenceByHash(std::uint32_t hash) = 0;
};
