// The speech sequencer: up to eight registered speech data sets (the later registered searched first) and the
// queue whose sequences play the lines chosen for each request.
#pragma once
#include <array>
#include <cstdint>

#include "audio/game/speech_data_set.h"
#include "audio/game/speech_sequence.h"
#include "framework/services/asset_handler.h"

class Vorble2Manager;

// Speech data set assets ("VRL"): each registers with the sequencer while it is loaded.
class VorbleResourceHandler final : public cVoskAssetHandler {
public:
    explicit VorbleResourceHandler(Vorble2Manager& manager) : mManager(manager) {}
    bool IsType(void*, std::uint32_t, cVoskFileIdentifier*) override { return true; }
    bool Init(void* data, std::uint32_t size, cVoskFileIdentifier* id) override;
    bool DeInit(void* data, std::uint32_t size, cVoskFileIdentifier* id) override;

private:
    Vorble2Manager& mManager;
};

class Vorble2Manager {
public:
    static constexpr int kMaxDataSets = 8;

    Vorble2Manager() : m_ResourceHandler(*this) {}
    Vorble2Manager(const Vorble2Manager&) = delete;
    Vorble2Manager& operator=(const Vorble2Manager&) = delete;

    // Registers the "VRL" handler with the asset manager, then forgets every data set.
    void Init();
    void Deinit();

    // Queues the line and plays the sequence; null when no data set holds it or no sequence is free.
    IVorble2Sequence* Play(std::uint32_t lineId, Vorble2InputData* input, Vorble2Callback* callback,
                           IVorble2Sequence* sequence = nullptr);
    // Asks the data sets from the last registered to the first; the first that holds the line answers.
    IVorble2Sequence* QueueSequence(std::uint32_t lineId, Vorble2InputData* input, Vorble2Callback* callback,
                                    IVorble2Sequence* sequence);
    // Nothing while the cut-scene audio plays or the speech is paused.
    void Process();

    // Ignored when eight are registered.
    void AddDataSet(const char* fileName, void* data, std::uint32_t size);
    // Sequences of the data set stop; the later ones move down.
    void RemoveDataSet(const void* data);
    // Forgets every data set and drops every sequence.
    void Clear();

    void ClearCallback(const Vorble2Callback* callback) { m_Queue.ClearCallback(callback); }
    // Every emitter stops at once; the sequences end as they see it.
    void EmergencyStop();
    void Pause(bool pause);
    [[nodiscard]] bool IsPaused() const { return mbPaused; }
    // Some sequence is queued or playing.
    [[nodiscard]] bool AnyQueued() const;

    [[nodiscard]] Vorble2Queue& GetQueue() { return m_Queue; }
    [[nodiscard]] int GetDataSetCount() const { return m_DataSetsLoaded; }
    [[nodiscard]] Vorble2DataSet* GetDataSet(int i) const { return m_ppDataSets[static_cast<std::size_t>(i)]; }
    void SetPlayback(iVorble2Playback* playback) { m_Queue.SetPlayback(playback); }
    [[nodiscard]] VorbleResourceHandler& ResourceHandler() { return m_ResourceHandler; }

private:
    Vorble2Queue m_Queue;
    std::array<Vorble2DataSet*, kMaxDataSets> m_ppDataSets{};
    std::array<Vorble2DataSet, kMaxDataSets> m_DataSetBucket{};
    int m_DataSetsLoaded = 0;
    VorbleResourceHandler m_ResourceHandler;
    bool mbPaused = false;
    bool mbHandlerAdded = false;
};

extern Vorble2Manager gVorble2Manager;
