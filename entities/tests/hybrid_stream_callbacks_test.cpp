/*
 * Checks the path from the zone manager and the stream to the entity model. InitStreamCallbacks
 * hooks into both singletons, after which a prepare notification or a change of sleep state
 * reaches the installed iFlowEntityServices with the number of the buffer. The service here logs
 * those three calls and answers the others with neutral values.
 */
#include "entities/hybrid_stream_callbacks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assets/stream/stream.h"
#include "assets/zone/zone_manager.h"
#include "framework/services/flow_entity_services.h"

namespace {

class StreamingEntities final : public iFlowEntityServices {
public:
    std::int32_t GetCurrentChapter() const override { return 0; }
    bool HasActivePlayer() const override { return false; }
    void DeferrForUnload_Hybrids(std::int32_t) override {}
    std::uint32_t FindHybrid(const char*) const override { return 0; }
    cVector GetHybridPosition(std::uint32_t) const override { return cVector(0.0f, 0.0f, 0.0f); }
    void TeleportParty(std::uint32_t) override {}
    void TeleportPlayer(std::uint32_t) override {}
    void StreamPrepared(std::int32_t buffer) override { mLog.push_back("prepared " + std::to_string(buffer)); }
    void Sleep_Hybrids(std::int32_t buffer) override { mLog.push_back("sleep " + std::to_string(buffer)); }
    void Wake_Hybrids(std::int32_t buffer) override { mLog.push_back("wake " + std::to_string(buffer)); }

    std::vector<std::string> mLog;
};

TEST(HybridStreamCallbacks, TheHybridsOfABufferHearItsPrepareAndSleepWithIt) {
    StreamingEntities entities;
    const ScopedService<iFlowEntityServices> installed(&entities);
    SOV::ZoneManager& zones = SOV::ZoneManager::It();
    SOV::Stream& stream = SOV::Stream::It();
    HybridManager::InitStreamCallbacks();

    zones.ProcessStreamPrepareNotifications(SOV::SOV_BUFFER_ZONE);
    stream.SetSleepState(SOV::SOV_BUFFER_ZONE, SOV::SLEEPSTATE_ASLEEP);
    stream.SetSleepState(SOV::SOV_BUFFER_ZONE, SOV::SLEEPSTATE_ASLEEP);  // no change, no call
    stream.SetSleepState(SOV::SOV_BUFFER_ZONE, SOV::SLEEPSTATE_AWAKE);
    EXPECT_EQ(entities.mLog, (std::vector<std::string>{"prepared 5", "sleep 5", "wake 5"}));

    // Without an entity model the calls go nowhere.
    {
        // The hooks stay in place while the service is replaced by null, so the callbacks
        // themselves have to cope with its absence.
        const ScopedService<iFlowEntityServices> none(nullptr);
        zones.ProcessStreamPrepareNotifications(SOV::SOV_BUFFER_ZONE);
        stream.SetSleepState(SOV::SOV_BUFFER_ZONE, SOV::SLEEPSTATE_ASLEEP);
    }
    EXPECT_EQ(entities.mLog.size(), 3u);
    // The block above left the zone buffer asleep. Stream and zone manager outlive the test, so
    // the buffer is woken and both hooks are cleared; otherwise later tests would start with them.
    stream.WakeAll();
    zones.mStreamPrepareNotificationsCallback = nullptr;
    stream.mSleepCallback = nullptr;
}

}  // namespace
