/*
 * Takes speech lines into a fixed set of slots and ends them without sound, while their callbacks
 * still hear the line queued, started, streamed and ended. Play fills a free slot; Process, unless
 * paused, or EmergencyStop then reports the rest of the progress and marks the slot played, which
 * frees it. The status in each slot is what the calls share, and it decides whether a slot may be
 * filled, ended or counted.
 */
#include "audio/game/least_speech_queue.h"

#include <algorithm>
#include <vector>

LeastSpeechQueue gLeastSpeechQueue;

IVorble2Sequence* LeastSpeechQueue::Play(std::uint32_t line, Vorble2Callback* callback) {
    if (line == 0) {
        return nullptr;
    }
    for (LeastSpeechLine& s : mSequences) {
        if (s.mStatus == IVorble2Sequence::CLEAR || s.mStatus == IVorble2Sequence::PLAYED) {
            s.mStatus = IVorble2Sequence::UNPLAYED;
            s.mpCallback = callback;
            s.mElement.m_Id = line;
            // Slot order is not queue order. If slots 0 and 1 end and the callback of slot 1
            // queues two lines, they take slots 0 and 2 with orders 3 and 4; the next line takes
            // slot 1 with order 5.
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

void LeastSpeechQueue::Process() {
    if (!mbPaused) {
        EndAll();
    }
}

void LeastSpeechQueue::EmergencyStop() {
    EndAll();
}

void LeastSpeechQueue::EndAll() {
    // In queue order; a line that a callback queues meanwhile ends at the next step, not within this one.
    std::vector<LeastSpeechLine*> ending;
    // Lines already PLAYING are left out, so an EmergencyStop called from a callback does not
    // report the current line twice.
    for (LeastSpeechLine& s : mSequences) {
        if (s.mStatus == IVorble2Sequence::UNPLAYED) {
            ending.push_back(&s);
        }
    }
    std::sort(ending.begin(), ending.end(),
              [](const LeastSpeechLine* a, const LeastSpeechLine* b) { return a->mOrder < b->mOrder; });
    for (LeastSpeechLine* line : ending) {
        LeastSpeechLine& s = *line;
        if (s.mStatus != IVorble2Sequence::UNPLAYED) {
            continue;  // cleared by an earlier line's callback
        }
        // Set before the callbacks run, so that a line they queue cannot take this slot and
        // AnyQueued still counts it.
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

// The slots become free again, but no end is reported to the callbacks.
void LeastSpeechQueue::Clear() {
    for (LeastSpeechLine& s : mSequences) {
        if (s.mStatus == IVorble2Sequence::UNPLAYED || s.mStatus == IVorble2Sequence::PLAYING) {
            s.mStatus = IVorble2Sequence::PLAYED;
        }
        s.mpCallback = nullptr;
    }
}

void LeastSpeechQueue::ClearCallback(const Vorble2Callback* callback) {
    for (LeastSpeechLine& s : mSequences) {
        if (s.mpCallback == callback) {
            s.mpCallback = nullptr;
        }
    }
}

bool LeastSpeechQueue::AnyQueued() const {
    for (const LeastSpeechLine& s : mSequences) {
        if (s.mStatus == IVorble2Sequence::UNPLAYED || s.mStatus == IVorble2Sequence::PLAYING) {
            return true;
        }
    }
    return false;
}
