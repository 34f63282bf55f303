/*
 * Runs queued speech as a state machine that Vorble2Queue::Process moves on one step per call. The
 * calls go in order: GetFreeSequence, Prepare, Add for each element, then Play; until Play, speech
 * in the sequence stays untouched. A pass runs the emote sequences, then the active speech
 * sequence or, when there is none, the waiting one with the highest priority. Within a sequence
 * StartCurrent gets an emitter from the playback, FollowCurrent polls it, and EndCurrent moves to
 * the next element or to PLAYED, after which the slot is cleared for reuse. SetStatus reports
 * starts and ends to the callback and the playback.
 */
#include "audio/game/speech_sequence.h"

#include "audio/game/game_sound_services.h"
#include "audio/game/speech_data_set.h"
#include "framework/flow/game_state.h"
#include "input/input_manager.h"
#include "render/shader/platform_trace.h"

using namespace Vorble2Format;

void Vorble2Sequence::Init(Vorble2Queue* queue) {
    m_pQueue = queue;
    Clear();
}

// Only forgets the emitter and the callback: nothing is stopped and no end is reported, so a
// caller that wants silence calls Stop first. The old element pointers stay in the array, out of
// reach because the count is 0.
void Vorble2Sequence::Clear() {
    m_Status = CLEAR;
    m_CallState = {};
    m_CurrentElementIdx = 0;
    m_ElementCount = 0;
    m_pEmitter = nullptr;
    m_SubtitleOverride = false;
}

// Must come before Add, which reports through the call state stored here. Leaving CLEAR reserves
// the slot, and the expiry clock starts here rather than in Play.
void Vorble2Sequence::Prepare(const Vorble2CallState& state) {
    m_CallState = state;
    m_QueueTime = Vorble2ExternalLinkage::GetTimeMs();
    m_Status = PREPARED;
    m_CurrentElementIdx = 0;
    m_ElementCount = 0;
    m_pEmitter = nullptr;
    m_SubtitleOverride = false;
}

void Vorble2Sequence::Add(Vorble2Element* element) {
    // Elements past the eighteenth are dropped without a VorbleQueued call.
    if (m_ElementCount >= kMaxElements) {
        return;
    }
    m_ppElements[static_cast<std::size_t>(m_ElementCount++)] = element;
    if (m_CallState.m_pCallback != nullptr) {
        m_CallState.m_pCallback->VorbleQueued(element, m_CallState);
    }
}

void Vorble2Sequence::Play() {
    SetStatus(UNPLAYED);
}

// Leaves the status alone; callers change it themselves, or wait in WAITINGFORABORT until the fade
// is over.
void Vorble2Sequence::Stop(int fadeMs) {
    if (m_pEmitter != nullptr) {
        m_pEmitter->Stop(fadeMs);
    }
}

void Vorble2Sequence::Abort(bool immediate) {
    if (m_Status == CLEAR || m_Status == WAITINGFORABORT || m_Status == PLAYED) {
        return;
    }
    // Only an immediate abort of a sequence in PLAYING or MIDPLAY takes the ABORTING route with
    // its fade. Any other abort goes straight to PLAYED, and a later Process clears the slot.
    SetStatus(immediate && (m_Status == PLAYING || m_Status == MIDPLAY) ? ABORTING : PLAYED);
}

void Vorble2Sequence::SkipLine() {
    if (m_Status != PLAYING) {
        return;
    }
    Stop(0);
    ++m_CurrentElementIdx;
    // MIDPLAY leaves the next element to a later Process, so it goes through the same expiry and
    // emote checks as the first.
    SetStatus(GetCurrentElement() != nullptr ? MIDPLAY : PLAYED);
}

bool Vorble2Sequence::HasSpeech() const {
    for (int i = 0; i < m_ElementCount; ++i) {
        if (m_ppElements[static_cast<std::size_t>(i)]->IsSpeech()) {
            return true;
        }
    }
    return false;
}

int Vorble2Sequence::GetParticipants(std::uint8_t* ids, int max) const {
    int count = 0;
    for (int i = 0; i < m_ElementCount; ++i) {
        const Vorble2Element& element = *m_ppElements[static_cast<std::size_t>(i)];
        if (!element.IsSpeech()) {
            continue;
        }
        for (const std::uint8_t id : {element.m_Speaker, element.m_Listener}) {
            // Id 0 counts as already known, so it never takes a place in the list.
            bool known = id == 0;
            for (int k = 0; k < count && !known; ++k) {
                known = ids[k] == id;
            }
            if (known) {
                continue;
            }
            if (count >= max) {
                return -1;
            }
            ids[count++] = id;
        }
    }
    return count;
}

const VorblePatch* Vorble2Sequence::CurrentPatch() const {
    const Vorble2Element* element = GetCurrentElement();
    const Vorble2DataSet* set = m_CallState.m_pDataSet;
    if (element == nullptr || set == nullptr || set->GetVorblePatches() == nullptr) {
        return nullptr;
    }
    return &set->GetVorblePatches()[element->m_VorblePatchIndex];
}

int Vorble2Sequence::CurrentPriority() const {
    const VorblePatch* patch = CurrentPatch();
    return patch != nullptr ? patch->m_Priority : 0;
}

// Callbacks run before m_Status changes, so they still see the old status, and a status they set
// themselves is overwritten at the end. The comparisons rely on the enum's order: above UNPLAYED
// means the sequence had started. With quiet set the subtitle notice is left out but the callback
// is still told. VorblePlayEnd receives null when the index has already moved past the last
// element.
void Vorble2Sequence::SetStatus(Status status, bool quiet) {
    Vorble2Callback* callback = m_CallState.m_pCallback;
    iVorble2Playback* playback = m_pQueue != nullptr ? m_pQueue->Playback() : nullptr;
    if (status == PLAYING && callback != nullptr) {
        callback->VorblePlayStart(GetCurrentElement(), m_CallState);
    } else if (status == MIDPLAY && !quiet && playback != nullptr) {
        playback->OnSubtitleEnd(false);
    } else if (status == PLAYED && m_Status > UNPLAYED) {
        if (!quiet && playback != nullptr) {
            playback->OnSubtitleEnd(true);
        }
        if (callback != nullptr) {
            callback->VorblePlayEnd(GetCurrentElement(), m_CallState);
        }
    } else if (status == PLAYED && m_Status != CLEAR) {
        const Vorble2Element* element = GetCurrentElement();
        PlatformTrace("Speech line %08X dropped\n", element != nullptr ? static_cast<unsigned>(element->m_Id) : 0u);
        // Dropped before it was heard (expired in the queue, or aborted): whoever waits for its end, as a hint
        // whose button shows once its line is over, hears it all the same.
        if (callback != nullptr) {
            callback->VorblePlayEnd(GetCurrentElement(), m_CallState);
        }
    }
    m_Status = status;
}

void Vorble2Sequence::Process() {
    if (GameState::IsPaused()) {
        return;
    }
    // Frees a sequence that has run past its last element, or was played with none, and guarantees
    // the cases below a current element to dereference.
    if (GetCurrentElement() == nullptr) {
        Clear();
        return;
    }
    iVorble2Playback* playback = m_pQueue != nullptr ? m_pQueue->Playback() : nullptr;
    const bool cutsceneRunning = playback != nullptr && playback->IsLineCutsceneRunning();
    switch (m_Status) {
        case UNPLAYED:
        case MIDPLAY:
            StartCurrent();
            break;
        case PLAYING:
            FollowCurrent();
            break;
        case ABORTING:
            if (GetCurrentElement()->IsSpeech()) {
                Stop(100);
                SetStatus(WAITINGFORABORT);
            } else {
                SetStatus(PLAYED);
            }
            break;
        case WAITINGFORABORT:
            if (m_pEmitter == nullptr || !m_pEmitter->IsPlaying()) {
                SetStatus(PLAYED);
            }
            break;
        case WAITINGFORCORVEL_MID:
            if (!cutsceneRunning) {
                SetStatus(MIDPLAY);
            }
            break;
        case WAITINGFORCORVEL_END:
            if (!cutsceneRunning) {
                Clear();
            }
            break;
        case PLAYED:
            Clear();
            break;
        default:
            break;
    }
}

void Vorble2Sequence::StartCurrent() {
    const std::uint32_t now = Vorble2ExternalLinkage::GetTimeMs();
    const VorblePatch* patch = CurrentPatch();
    // The expiry time counts tenths of a second: 50 gives 5000 ms. It is measured from Prepare for
    // every element, so a later line can expire while earlier ones play. Zero means no expiry, and
    // the unsigned subtraction stays right when the millisecond counter wraps.
    if (patch != nullptr && patch->m_ExpireTime != 0 && now - m_QueueTime > patch->m_ExpireTime * 100u) {
        SetStatus(PLAYED);
        return;
    }
    Vorble2Element& element = *GetCurrentElement();
    Vorble2DataSet* set = m_CallState.m_pDataSet;
    iVorble2Playback* playback = m_pQueue->Playback();
    switch (element.GetElementType()) {
        case kLine:
            if (m_pQueue->IsCurrentlyEmoting(element.m_Speaker)) {
                return;  // the line waits for the speaker's emote
            }
            SetStatus(PLAYING);
            element.SetLastPlayedTime(static_cast<std::int32_t>(now));
            if (set != nullptr && playback != nullptr) {
                // -1 means the bank has not been looked up yet. An answer of 0 or 1 is kept in the
                // data set; -1 is not, so the next line asks again.
                if (set->m_BankID == -1) {
                    const std::int32_t exists = playback->BankExists(set->GetBankName());
                    if (exists >= 0) {
                        set->m_BankID = exists;
                    }
                }
                m_pEmitter =
                    playback->PlaySpeechEvent(element, set->GetBriselPatches(), set->GetBankName(), set->m_BankID);
            }
            PlatformTrace("Speech line %08X %s\n", static_cast<unsigned>(element.m_Id),
                          m_pEmitter != nullptr ? "starts" : "has no voice");
            break;
        case kEmote:
            // Unlike a line, an emote does not wait for its speaker: the first sequence found in
            // PLAYING is sent to ABORTING and fades while the emote starts.
            if (m_pQueue->IsCurrentlySpeaking(element.m_Speaker)) {
                if (Vorble2Sequence* speaking = m_pQueue->GetPlayingSequence()) {
                    speaking->Abort(true);
                }
            }
            SetStatus(PLAYING);
            element.SetLastPlayedTime(static_cast<std::int32_t>(now));
            if (set != nullptr && playback != nullptr) {
                m_pEmitter = playback->PlayEmoteEvent(set->GetCategoryHash(), element.m_Id, element.m_Speaker);
            }
            break;
        default:
            m_pEmitter = nullptr;  // the last line's emitter may be playing someone else's by now
            SetStatus(PLAYING);
            element.SetLastPlayedTime(static_cast<std::int32_t>(now));
            break;
    }
}

void Vorble2Sequence::FollowCurrent() {
    Vorble2Element& element = *GetCurrentElement();
    bool playing = false;
    if (element.IsSpeech()) {
        playing = m_pEmitter != nullptr && m_pEmitter->IsPlaying();
    } else if (element.GetElementType() == kSilence) {
        // For a silence m_Id is its length in ms: started at 10000 with m_Id 500, it lasts until
        // the clock reads 10500. Element types that are neither speech nor silence end on the
        // first pass after their start.
        playing =
            static_cast<std::uint32_t>(element.m_LastPlayedTime) + element.m_Id > Vorble2ExternalLinkage::GetTimeMs();
    }
    if (playing) {
        if (m_CallState.m_pCallback != nullptr) {
            m_CallState.m_pCallback->VorblePlayStreaming(
                &element, m_CallState, m_pEmitter != nullptr ? m_pEmitter->GetStreamCurrentTime() : 0);
        }
        return;
    }
    EndCurrent();
}

void Vorble2Sequence::EndCurrent() {
    // Read before the index moves on. An emote ends quietly, so that it does not end the subtitle
    // of a line playing alongside.
    const bool emote = GetCurrentElement()->GetElementType() == kEmote;
    iVorble2Playback* playback = m_pQueue->Playback();
    const bool cutscene = playback != nullptr && playback->IsLineCutsceneRunning();
    ++m_CurrentElementIdx;
    const bool more = GetCurrentElement() != nullptr;
    SetStatus(more ? MIDPLAY : PLAYED, emote);
    if (cutscene) {
        playback->AbortLineCutscene();
        // Set directly, as SetStatus has already reported the end. In the MID state the next line
        // is held back until the cut-scene no longer reports running.
        m_Status = more ? WAITINGFORCORVEL_MID : WAITINGFORCORVEL_END;
    }
}

Vorble2Queue::Vorble2Queue() {
    for (Vorble2Sequence& sequence : m_pSequences) {
        // Each sequence keeps a pointer back to this queue, which is why the queue cannot be
        // copied.
        sequence.Init(this);
    }
}

// The slot stays CLEAR until Prepare, so two calls without one return the same sequence. Null when
// all sixteen are taken.
Vorble2Sequence* Vorble2Queue::GetFreeSequence() {
    for (Vorble2Sequence& sequence : m_pSequences) {
        if (sequence.GetStatus() == IVorble2Sequence::CLEAR) {
            return &sequence;
        }
    }
    return nullptr;
}

void Vorble2Queue::ClearDataSet(const Vorble2DataSet* dataSet) {
    for (Vorble2Sequence& sequence : m_pSequences) {
        if (sequence.GetCallState().m_pDataSet == dataSet) {
            if (sequence.GetStatus() == IVorble2Sequence::PLAYING) {
                sequence.Stop(0);
            }
            // Cleared in any status, as a waiting sequence also points at the data set through its
            // call state.
            sequence.Clear();
        }
    }
}

void Vorble2Queue::Reset() {
    for (Vorble2Sequence& sequence : m_pSequences) {
        if (sequence.GetStatus() != IVorble2Sequence::CLEAR) {
            sequence.Stop(0);
        }
        sequence.Clear();
    }
}

bool Vorble2Queue::IsCurrentlySpeaking(std::uint8_t id) const {
    for (const Vorble2Sequence& sequence : m_pSequences) {
        const Vorble2Element* current = sequence.GetCurrentElement();
        if (sequence.GetStatus() == IVorble2Sequence::PLAYING && current != nullptr && current->m_Speaker == id) {
            return true;
        }
    }
    return false;
}

bool Vorble2Queue::IsCurrentlyEmoting(std::uint8_t id) const {
    for (const Vorble2Sequence& sequence : m_pSequences) {
        const Vorble2Element* current = sequence.GetCurrentElement();
        // An emote still waiting its turn counts too, so a line of the same speaker already holds
        // back for it.
        if (sequence.GetStatus() != IVorble2Sequence::CLEAR && current != nullptr &&
            current->GetElementType() == kEmote && current->m_Speaker == id) {
            return true;
        }
    }
    return false;
}

Vorble2Sequence* Vorble2Queue::GetPlayingSequence() {
    for (Vorble2Sequence& sequence : m_pSequences) {
        if (sequence.GetStatus() == IVorble2Sequence::PLAYING) {
            return &sequence;
        }
    }
    return nullptr;
}

// Detaches the callback without stopping anything: the sequences play on and report to nobody.
void Vorble2Queue::ClearCallback(const Vorble2Callback* callback) {
    for (Vorble2Sequence& sequence : m_pSequences) {
        if (sequence.GetCallState().m_pCallback == callback) {
            sequence.ForgetCallback();
        }
    }
}

bool Vorble2Queue::SkipPressed() {
    for (std::uint8_t c = 0; c < InputManager::ControllerCount(); ++c) {
        if (InputManager::GetControllerGameInput(c).Skip) {
            return true;
        }
    }
    return false;
}

void Vorble2Queue::Process() {
    Vorble2Sequence* best = nullptr;
    Vorble2Sequence* active = nullptr;
    int bestPriority = -1;
    for (Vorble2Sequence& sequence : m_pSequences) {
        if (sequence.GetStatus() == IVorble2Sequence::CLEAR) {
            continue;
        }
        const Vorble2Element* current = sequence.GetCurrentElement();
        if (current != nullptr && current->GetElementType() == kEmote) {
            sequence.Process();  // emotes run alongside speech
        } else if (sequence.GetStatus() == IVorble2Sequence::UNPLAYED) {
            const int priority = sequence.CurrentPriority();
            // Strictly greater, so among equal priorities the lowest slot wins; starting from -1
            // lets priority 0 take part.
            if (priority > bestPriority) {
                bestPriority = priority;
                best = &sequence;
            }
        } else if (sequence.GetStatus() > IVorble2Sequence::UNPLAYED) {
            active = &sequence;
        }
    }
    if (SkipPressed()) {
        // Changes only the interruption test below, not which sequence is chosen, and works with
        // nothing waiting.
        bestPriority = 100;
    }
    if (active != nullptr) {
        // Interrupting takes a lead of at least 100: a waiting 120 cuts off an active 20, but 119
        // does not. A skip counts as 100, so it aborts a priority 0 sequence and leaves one of
        // priority 1 playing.
        if (bestPriority >= 0 && bestPriority - active->CurrentPriority() > 99) {
            active->Abort(true);
        }
        // Runs in the same pass as the abort, so the fade begins at once. The waiting sequence
        // starts only in a later pass, when no active one is left.
        active->Process();
    } else if (best != nullptr) {
        best->Process();
    }
}
