/*
 * Installs one function as the zone manager's prepare callback and another as the stream's sleep
 * callback. Both look up iFlowEntityServices on each call and pass the buffer id on. While no
 * service is installed, the notification is dropped and not queued.
 */
#include "entities/hybrid_stream_callbacks.h"

#include "assets/stream/stream.h"
#include "assets/zone/zone_manager.h"
#include "framework/services/flow_entity_services.h"

void HybridManager::InitStreamCallbacks() {
    SOV::ZoneManager::It().mStreamPrepareNotificationsCallback = &StreamPrepareCallback;
    SOV::Stream::It().mSleepCallback = &SleepHybrids;
}

void HybridManager::StreamPrepareCallback(SOV::BufferId id) {
    if (iFlowEntityServices* entities = Service<iFlowEntityServices>::Get()) {
        entities->StreamPrepared(id);
    }
}

void SleepHybrids(SOV::BufferId id, SOV::SleepState state) {
    iFlowEntityServices* entities = Service<iFlowEntityServices>::Get();
    if (entities == nullptr) {
        return;
    }
    if (state == SOV::SLEEPSTATE_ASLEEP) {
        entities->Sleep_Hybrids(id);
    } else {
        entities->Wake_Hybrids(id);
    }
}
