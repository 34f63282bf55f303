// The level load's view of the zone manager and the stream slots: its callbacks are kept here and
// reached through small adapters installed in the zone manager and the stream.
#include "assets/stream/slot.h"
#include "assets/stream/stream.h"
#include "assets/stream/stream_queue.h"
#include "assets/zone/zone_manager.h"
#include "framework/services/level_stream_services.h"

namespace SOV {

namespace level_stream_service {

// Held at namespace scope because the adapters below are free functions with no object to read
// from.
LevelStreamCallbacks gCallbacks;
iLevelStreamServices::GameDatabaseLoader gGameDatabaseLoader = nullptr;

void LevelStream(ZoneManager*, BufferId) {
    if (gCallbacks.mLevelStreamCallback != nullptr) {
        gCallbacks.mLevelStreamCallback();
    }
}
void UnloadPreStart(BufferId id) {
    if (gCallbacks.mStreamUnloadPreStartCallback != nullptr) {
        gCallbacks.mStreamUnloadPreStartCallback(id);
    }
}
void UnloadStart(BufferId id) {
    if (gCallbacks.mStreamUnloadStartCallback != nullptr) {
        gCallbacks.mStreamUnloadStartCallback(id);
    }
}
void Unload(BufferId id) {
    if (gCallbacks.mStreamUnloadCallback != nullptr) {
        gCallbacks.mStreamUnloadCallback(id);
    }
}
void Loaded(BufferId id) {
    if (gCallbacks.mStreamLoadedNotificationCallback != nullptr) {
        gCallbacks.mStreamLoadedNotificationCallback(id);
    }
}
// The error code stops here, as the game's callback takes only the buffer.
void Failed(BufferId id, StreamError) {
    if (gCallbacks.mStreamFailedNotificationCallback != nullptr) {
        gCallbacks.mStreamFailedNotificationCallback(id);
    }
}
// ZoneManager passes the zone it has left; the service's callback takes no argument, so it is
// dropped.
void EnteredNewZone(const Visibility::Zone*) {
    if (gCallbacks.mEnteredNewZoneCallback != nullptr) {
        gCallbacks.mEnteredNewZoneCallback();
    }
}
int AudioBankLoadProcess() {
    // No callback gives 0, the same answer as a callback returning false.
    return gCallbacks.mAudioBankLoadProcessCallback != nullptr && gCallbacks.mAudioBankLoadProcessCallback() ? 1 : 0;
}
bool LoadGameDatabase(const char* path, SlotId baseSlot, long index) {
    return gGameDatabaseLoader != nullptr && gGameDatabaseLoader(path, baseSlot, index);
}
int IsSafeToFree() {
    // Here a missing callback gives 1, the opposite of AudioBankLoadProcess: with nobody to
    // object, freeing goes ahead.
    return gCallbacks.mIsSafeToFreeCallback == nullptr || gCallbacks.mIsSafeToFreeCallback() ? 1 : 0;
}

class LevelStreamService final : public iLevelStreamServices {
public:
    LevelStreamService() { Service<iLevelStreamServices>::Install(this); }

    void InstallCallbacks(const LevelStreamCallbacks& callbacks) override {
        // The copy comes first so that an adapter finds the new set as soon as its hook is in
        // place. A callback left null sets its hook to null, so a second install replaces the
        // whole set and merges nothing from the one before.
        gCallbacks = callbacks;
        ZoneManager& zones = ZoneManager::It();
        zones.mLevelStreamCallback = callbacks.mLevelStreamCallback != nullptr ? &LevelStream : nullptr;
        // Goes in without an adapter, as does mEnteredNewVolatileZoneCallback, so replacing
        // gCallbacks alone would not change these two.
        zones.mUnLoadLevelCallback = callbacks.mUnLoadLevelCallback;
        zones.mStreamUnloadPreStartCallback =
            callbacks.mStreamUnloadPreStartCallback != nullptr ? &UnloadPreStart : nullptr;
        zones.mStreamUnloadStartCallback = callbacks.mStreamUnloadStartCallback != nullptr ? &UnloadStart : nullptr;
        zones.mStreamUnloadCallback = callbacks.mStreamUnloadCallback != nullptr ? &Unload : nullptr;
        zones.mStreamLoadedNotificationCallback =
            callbacks.mStreamLoadedNotificationCallback != nullptr ? &Loaded : nullptr;
        zones.mStreamFailedNotificationCallback =
            callbacks.mStreamFailedNotificationCallback != nullptr ? &Failed : nullptr;
        zones.mEnteredNewZoneCallback = callbacks.mEnteredNewZoneCallback != nullptr ? &EnteredNewZone : nullptr;
        zones.mEnteredNewVolatileZoneCallback = callbacks.mEnteredNewVolatileZoneCallback;
        Stream& stream = Stream::It();
        stream.mAudioBankLoadProcessCallback =
            callbacks.mAudioBankLoadProcessCallback != nullptr ? &AudioBankLoadProcess : nullptr;
        stream.mIsSafeToFreeCallback = callbacks.mIsSafeToFreeCallback != nullptr ? &IsSafeToFree : nullptr;
    }

    // Quiet needs both: no buffer in the middle of an unload, and nothing pending in the stream
    // queue. One buffer in another state than UNLOADSTATE_NULL is enough for false.
    [[nodiscard]] bool StreamsQuiet() const override {
        for (int id = 0; id < kNumBuffers; ++id) {
            if (Stream::It().GetUnloadState(static_cast<BufferId>(id)) != UNLOADSTATE_NULL) {
                return false;
            }
        }
        return !AsyncStreamManager::It().StreamsPending();
    }
    void UnloadLevel(bool force) override { ZoneManager::It().UnloadLevel(force); }
    void DeferredDestruction() override { ZoneManager::It().DeferredDestruction(); }
    [[nodiscard]] bool GetUnloadLevelState() const override { return ZoneManager::It().GetUnloadLevelState(); }
    void LoadLevel(const char* level, const char* language) override { ZoneManager::It().LoadLevel(level, language); }
    void SetTrackedPosition(const cVector& position) override { ZoneManager::It().SetTrackedPosition(position); }
    int SlotLoad(std::int32_t slot, const char* fileName) override {
        // The SOV:: qualifier is needed: the bare name would find this method instead of the free
        // function.
        return SOV::SlotLoad(static_cast<SlotId>(slot), fileName, nullptr, nullptr);
    }
    int SlotUnload(std::int32_t slot) override { return SOV::SlotUnload(static_cast<SlotId>(slot)); }
    [[nodiscard]] bool BufferParsed(std::int32_t slot) const override {
        // The range test must come before the cast and the lookup, so that a number outside 0 to
        // kNumBuffers - 1 gives false without reaching Buffer.
        return slot >= 0 && slot < kNumBuffers &&
               Stream::It().Buffer(static_cast<BufferId>(slot)).mParseState == PARSESTATE_READ;
    }
    void SetGameDatabaseLoader(GameDatabaseLoader loader) override {
        // A null loader also removes the hook, and ZoneManager::LoadLevel then requests no chapter
        // files.
        gGameDatabaseLoader = loader;
        ZoneManager::It().mLoadGameDatabaseFileFunction = loader != nullptr ? &LoadGameDatabase : nullptr;
    }
};

// Constructing this object registers the service. It is defined after gCallbacks and
// gGameDatabaseLoader, which are therefore initialised first.
const LevelStreamService gLevelStreamService;

}  // namespace level_stream_service

}  // namespace SOV
