/*
 * Speech data sets are registered here, line requests are sent to them, and the sequences that
 * result are driven. A loaded asset reaches AddDataSet through the resource handler and leaves
 * through RemoveDataSet, matched by its data address. The sets live in a fixed bucket, while a
 * separate pointer list keeps their order of registration, which decides who answers a request.
 * Sequences belong to the queue, so both removal paths empty the queue before they release a set.
 */
#include "audio/game/vorble2_manager.h"

#include "foundation/core/service.h"

Vorble2Manager gVorble2Manager;

bool VorbleResourceHandler::Init(void* data, std::uint32_t size, cVoskFileIdentifier* id) {
    if (size == 0) {
        return false;
    }
    mManager.AddDataSet(id != nullptr && id->mpFileName != nullptr ? id->mpFileName : "", data, size);
    return true;
}

bool VorbleResourceHandler::DeInit(void* data, std::uint32_t, cVoskFileIdentifier*) {
    mManager.RemoveDataSet(data);
    return true;
}

void Vorble2Manager::Init() {
    // The flag is set only once a registry was there to take the handler, so a later call tries
    // again and a repeated call does not add it twice.
    if (!mbHandlerAdded) {
        if (iVoskAssetHandlerRegistry* assets = Service<iVoskAssetHandlerRegistry>::Get()) {
            assets->AssetHandlerAdd(&m_ResourceHandler, "VRL");
            mbHandlerAdded = true;
        }
    }
    Clear();
}

void Vorble2Manager::Deinit() {
    if (mbHandlerAdded) {
        if (iVoskAssetHandlerRegistry* assets = Service<iVoskAssetHandlerRegistry>::Get()) {
            assets->AssetHandlerRemove(&m_ResourceHandler);
        }
        mbHandlerAdded = false;
    }
}

IVorble2Sequence* Vorble2Manager::Play(std::uint32_t lineId, Vorble2InputData* input, Vorble2Callback* callback,
                                       IVorble2Sequence* sequence) {
    IVorble2Sequence* queued = QueueSequence(lineId, input, callback, sequence);
    if (queued != nullptr) {
        queued->Play();
    }
    return queued;
}

IVorble2Sequence* Vorble2Manager::QueueSequence(std::uint32_t lineId, Vorble2InputData* input,
                                                Vorble2Callback* callback, IVorble2Sequence* sequence) {
    // Only the queue's own sequences can be chained into.
    Vorble2Sequence* own = nullptr;
    // A sequence that is not one of the queue's leaves own null, and the request goes on as if
    // none had been passed.
    for (int i = 0; i < Vorble2Queue::kSequences && sequence != nullptr; ++i) {
        if (&m_Queue.Sequence(i) == sequence) {
            own = &m_Queue.Sequence(i);
        }
    }
    // With three sets loaded the order is 2, 1, 0. A non-null but empty sequence also ends the
    // search.
    for (int i = m_DataSetsLoaded - 1; i >= 0; --i) {
        if (Vorble2Sequence* answer =
                m_ppDataSets[static_cast<std::size_t>(i)]->QueueSequence(lineId, input, callback, own)) {
            return answer;
        }
    }
    return nullptr;
}

void Vorble2Manager::Process() {
    iVorble2Playback* playback = m_Queue.Playback();
    if (mbPaused || (playback != nullptr && playback->IsCutscenePlaying())) {
        return;
    }
    m_Queue.Process();
}

void Vorble2Manager::AddDataSet(const char* fileName, void* data, std::uint32_t size) {
    if (m_DataSetsLoaded >= kMaxDataSets) {
        return;
    }
    for (Vorble2DataSet& set : m_DataSetBucket) {
        // The bucket slot says nothing about age: with the first of three sets removed, a new one
        // may reuse its slot yet is listed last, at index 2.
        if (set.IsFree()) {
            m_ppDataSets[static_cast<std::size_t>(m_DataSetsLoaded++)] = &set;
            set.Init(fileName, data, size, this);
            return;
        }
    }
}

void Vorble2Manager::RemoveDataSet(const void* data) {
    for (int i = 0; i < m_DataSetsLoaded; ++i) {
        Vorble2DataSet* set = m_ppDataSets[static_cast<std::size_t>(i)];
        if (set->Data() != data) {
            continue;
        }
        m_Queue.ClearDataSet(set);
        set->Deinit();
        // Closing the gap keeps the order and leaves no null below the count: removing index 0 of
        // 3 moves 1 and 2 to 0 and 1, then clears entry 2.
        for (int k = i + 1; k < m_DataSetsLoaded; ++k) {
            m_ppDataSets[static_cast<std::size_t>(k - 1)] = m_ppDataSets[static_cast<std::size_t>(k)];
        }
        m_ppDataSets[static_cast<std::size_t>(--m_DataSetsLoaded)] = nullptr;
        return;
    }
}

void Vorble2Manager::Clear() {
    m_Queue.Reset();
    m_DataSetsLoaded = 0;
    m_ppDataSets.fill(nullptr);
    for (Vorble2DataSet& set : m_DataSetBucket) {
        set.Deinit();
    }
}

void Vorble2Manager::EmergencyStop() {
    for (int i = 0; i < Vorble2Queue::kSequences; ++i) {
        m_Queue.Sequence(i).Stop(0);
    }
}

void Vorble2Manager::Pause(bool pause) {
    // Only Process looks at this flag, so requests are still queued during a pause; Clear leaves
    // it as it is.
    mbPaused = pause;
}

bool Vorble2Manager::AnyQueued() const {
    for (int i = 0; i < Vorble2Queue::kSequences; ++i) {
        const IVorble2Sequence::Status status = m_Queue.Sequence(i).GetStatus();
        if (status != IVorble2Sequence::CLEAR && status != IVorble2Sequence::PLAYED) {
            return true;
        }
    }
    return false;
}
