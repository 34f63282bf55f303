
#include <cstdlib>

#include "foundation/core/start_up_object.h"

namespace {

struct StartUpLogEntry {
    void (*mDestroy)(void*);
    void* mpObject;
};

// Constant-initialised, so usable from the first start-up constructor on. Fixed capacity: nothing is
// allocated before main.
struct StartUpLogState {
    const char* mNames[StartUpLog::kCapacity] = {};
    std::size_t mNameCount = 0;
    StartUpLogEntry mLive[StartUpLog::kCapacity] = {};
    std::size_t mLiveCount = 0;
};
constinit StartUpLogState gStartUpLogState;

// Registered once per built object. Handlers run in the reverse order of their registration, so each
// run's newest live object is the one registered with it.
void DestroyNewestStartUpObject() {
    if (gStartUpLogState.mLiveCount == 0) {
        return;
    }
    const StartUpLogEntry entry = gStartUpLogState.mLive[--gStartUpLogState.mLiveCount];
    entry.mDestroy(entry.mpObject);
}

}  // namespace

void StartUpLog::Note(const char* name, void (*destroy)(void*), void* object) {
    if (gStartUpLogState.mNameCount < kCapacity) {
        gStartUpLogState.mNames[gStartUpLogState.mNameCount++] = name;
    }
    if (destroy == nullptr) {
        return;
    }
    if (gStartUpLogState.mLiveCount == kCapacity || std::atexit(&DestroyNewestStartUpObject) != 0) {
        return;  // kept to the end of the run
    }
    gStartUpLogState.mLive[gStartUpLogState.mLiveCount++] = {destroy, object};
}

std::size_t StartUpLog::Count() {
    return gStartUpLogState.mNameCount;
}

const char* StartUpLog::Name(std::size_t index) {
    return index < gStartUpLogState.mNameCount ? gStartUpLogState.mNames[index] : nullptr;
}
