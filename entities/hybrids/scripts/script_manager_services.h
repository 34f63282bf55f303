// What the script hybrids use of the script manager: registration by script id and the game state they
// read (chapter, available and completed scripts). The world services install the manager; an empty slot
// means no script manager, and the scripts then see nothing completed or available.
#pragma once
#include <cstdint>

#include "foundation/core/service.h"

class Hybrid;

class iScriptManagerServices {
public:
    virtual ~iScriptManagerServices() = default;
    virtual void RegisterScript(Hybrid* script, std::int32_t id) = 0;
    virtual void UnregisterScript(std::int32_t id) = 0;
    // False for id 0.
    [[nodiscard]] virtual bool GetMissionAvailable(std::int32_t id) const = 0;
    [[nodiscard]] virtual bool GetMissionComplete(std::int32_t id) const = 0;
    [[nodiscard]] virtual std::int32_t GetCurrentChapter() const = 0;
    virtual void SetCurrentChapter(std::int32_t chapter) = 0;
    // Dropped when all link slots are used.
    virtual void AddMissionLink(std::int32_t from, std::int32_t to) = 0;
    virtual void UpdateAvailableMissions() = 0;
    virtual void UpdateChapter() = 0;
    virtual void SetSuspendProgressUpdate(bool suspend) = 0;
};
