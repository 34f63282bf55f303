// What the game flow, the level load, the chapter managers and the streaming of the lower subsystems
// use of the entity object model. The entity model installs it; an empty slot means there are no
// entities, and the call is skipped (a query answers as for no entities).
#pragma once
#include <cstdint>

#include "foundation/core/service.h"
#include "foundation/maths/vector.h"

class iFlowEntityServices {
public:
    virtual ~iFlowEntityServices() = default;
    [[nodiscard]] virtual std::int32_t GetCurrentChapter() const = 0;  // cHybridScriptBase::GetCurrentChapter
    [[nodiscard]] virtual bool HasActivePlayer() const = 0;            // GetActivePlayer refers to an entity
    virtual void DeferrForUnload_Hybrids(std::int32_t buffer) = 0;
    // HybridManager::GetpHybridFromEntityName: a handle of the live entity of that name, 0 when none.
    [[nodiscard]] virtual std::uint32_t FindHybrid(const char* name) const = 0;
    [[nodiscard]] virtual cVector GetHybridPosition(std::uint32_t hybrid) const = 0;
    virtual void TeleportParty(std::uint32_t locator) = 0;   // to the locator's transform
    virtual void TeleportPlayer(std::uint32_t locator) = 0;  // Teleport(player, transform, 0, 0, 0, false, true, false)

    // Streaming (hybrid_stream_callbacks.h relays the stream's calls here).
    // HybridManager::StreamPrepareCallback: the models of a stream buffer are prepared, before its
    // loaded notification.
    virtual void StreamPrepared(std::int32_t buffer) = 0;
    // HybridManager::Sleep_Hybrids and Wake_Hybrids: the hybrids created from a stream buffer.
    virtual void Sleep_Hybrids(std::int32_t buffer) = 0;
    virtual void Wake_Hybrids(std::int32_t buffer) = 0;
};
