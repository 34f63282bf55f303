#include "audio/game/vorble2_manager.h"

#include <algorithm>
#include <vector>

Vorble2Manager gVorble2Manager;

IVorble2Sequence* Vorble2Manager::Play(std::uint32_t line, const Vorble2GameInputData* input,
                                       Vorble2Callback* callback) {
    if (line == 0) {
        return nullptr;
    }
    for (IVorble2Sequence& s : mSequences) {
        if (s.mStatus == IVorble2Sequence::CLEAR || s.mStatus == IVorble2Sequence::PLAYED) {
            s.mStatus = IVorble2Sequence::QUEUED;
            s.mpCallback = callback;
            s.mElement.m_Id = line;
            s.mInput = input != nullptr ? *input : Vorble2GameInputData{};
            s.mOrder = ++mQueuedCount;
            if (callback != nullptr) {
                Vorble2CallState state;
                callback->VorbleQueued(&s.mElement, state);
            }
            return &s;
        }
    }
    return nullptr;
}

void Vorble2Manager::Process() {
    if (!mbPaused) {
        EndAll();
    }
}

void Vorble2Manager::EmergencyStop() {
    EndAll();
}

void Vorble2Manager::EndAll() {
    // In queue order; a line that a callback queues meanwhile ends at the next step, not within this one.
    std::vector<IVorble2Sequence*> ending;
    for (IVorble2Sequence& s : mSequences) {
        if (s.mStatus == IVorble2Sequence::QUEUED) {
            ending.push_back(&s);
        }
    }
    std::sort(ending.begin(), ending.end(),
              [](const IVorble2Sequence* a, const IVorble2Sequence* b) { return a->mOrder < b->mOrder; });
    for (IVorble2Sequence* line : ending) {
        IVorble2Sequence& s = *line;
        if (s.mStatus != IVorble2Sequence::QUEUED) {
            continue;  // cleared by an earlier line's callback
        }
        s.mStatus = IVorble2Sequence::PLAYING;
        if (Vorble2Callback* callback = s.mpCallback) {
            Vorble2CallState state;
            callback->VorblePlayStart(&s.mElement, state);
            callback->VorblePlayStreaming(&s.mElement, state, kWhollyStreamed);
            callback->VorblePlayEnd(&s.mElement, state);
        }
        s.mStatus = IVorble2Sequence::PLAYED;
        s.mpCallback = nullptr;
    }
}

void Vorble2Manager::Clear() {
    for (IVorble2Sequence& s : mSequences) {
        if (s.mStatus == IVorble2Sequence::QUEUED || s.mStatus == IVorble2Sequence::PLAYING) {
            s.mStatus = IVorble2Sequence::PLAYED;
        }
        s.mpCallback = nullptr;
    }
}

void Vorble2Manager::ClearCallback(const Vorble2Callback* callback) {
    for (IVorble2Sequence& s : mSequences) {
        if (s.mpCallback == callback) {
            s.mpCallback = nullptr;
        }
    }
}

bool Vorble2Manager::AnyQueued() const {
    for (const IVorble2Sequence& s : mSequences) {
        if (s.mStatus == IVorble2Sequence::QUEUED || s.mStatus == IVorble2Sequence::PLAYING) {
            return true;
        }
    }
    return false;
}
