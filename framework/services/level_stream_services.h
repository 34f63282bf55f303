// What the level load uses of the zone manager and the stream slots; the zone streaming library
// installs the implementation and calls the installed callbacks from its updates on the main thread.
#pragma once
#include <cstdint>

#include "foundation/core/service.h"
#include "foundation/maths/vector.h"

struct LevelStreamCallbacks {
    // Zone manager.
    void (*mLevelStreamCallback)() = nullptr;
    void (*mUnLoadLevelCallback)() = nullptr;
    void (*mStreamUnloadPreStartCallback)(std::int32_t buffer) = nullptr;
    void (*mStreamUnloadStartCallback)(std::int32_t buffer) = nullptr;
    void (*mStreamUnloadCallback)(std::int32_t buffer) = nullptr;
    void (*mStreamLoadedNotificationCallback)(std::int32_t buffer) = nullptr;
    void (*mStreamFailedNotificationCallback)(std::int32_t buffer) = nullptr;  // a load that could not be done
    void (*mEnteredNewZoneCallback)() = nullptr;
    void (*mEnteredNewVolatileZoneCallback)() = nullptr;
    // Stream.
    bool (*mAudioBankLoadProcessCallback)() = nullptr;
    bool (*mIsSafeToFreeCallback)() = nullptr;
};

class iLevelStreamServices {
public:
    // Loads a game-database stream into slot baseSlot + index; the zone manager calls it for a level's
    // chapter streams.
    using GameDatabaseLoader = bool (*)(const char* fileName, std::int32_t baseSlot, long index);

    virtual ~iLevelStreamServices() = default;
    virtual void InstallCallbacks(const LevelStreamCallbacks& callbacks) = 0;
    // No slot has an unload in progress and no stream is pending.
    [[nodiscard]] virtual bool StreamsQuiet() const = 0;
    virtual void UnloadLevel(bool force) = 0;                             // SOV::ZoneManager::UnloadLevel
    virtual void DeferredDestruction() = 0;                               // SOV::ZoneManager::DeferredDestruction
    [[nodiscard]] virtual bool GetUnloadLevelState() const = 0;           // an unload still runs
    virtual void LoadLevel(const char* level, const char* language) = 0;  // SOV::ZoneManager::LoadLevel
    virtual void SetTrackedPosition(const cVector& position) = 0;         // mTrackedPosition
    // SOV::SlotLoad(slot, name, null, null): the slot's transaction id, 0 for a slot that does not exist.
    virtual int SlotLoad(std::int32_t slot, const char* fileName) = 0;
    // SOV::SlotUnload(slot): the transaction id, 0 for a slot that does not exist.
    virtual int SlotUnload(std::int32_t slot) = 0;
    // The buffer of the slot holds parsed content (its parse state is PARSESTATE_READ).
    [[nodiscard]] virtual bool BufferParsed(std::int32_t slot) const = 0;
    // Installs the zone manager's game-database loader (null: none).
    virtual void SetGameDatabaseLoader(GameDatabaseLoader loader) = 0;
};
