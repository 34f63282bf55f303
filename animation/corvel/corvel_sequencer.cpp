/*
 * Plays sequences from a fixed list of slots, backed by shared static state: the table of loaded
 * binaries, the queue of postponed starts and the time scale. A binary is started by pointer, or
 * by id once it is listed. A start takes the first idle slot, or waits in the queue when the
 * sequencer sleeps and the binary creates a camera. Process moves time on: it may correct the time
 * scale against audio, then Simulate drains the queue and ticks the running slots. The manager's
 * Initialize has to come first, since it empties the table and gives the slots their components.
 */
#include <algorithm>

#include "animation/corvel/corvel_runtime.h"

namespace QV::Corvel {

namespace {

// Process treats a delta at or below this, negative ones included, as no time at all.
constexpr float kLeastStep = 0.00001f;
// Drift in seconds, about 1/60, within which audio and sequence count as in step and the scale
// returns to 1.
constexpr float kAudioTolerance = 0.016666668f;
constexpr float kFastestScale = 2.0f;
constexpr float kSlowestScale = 0.5f;

// Null interfaces are skipped, so a game may leave a component out. The four have different types,
// so f must be a generic callable.
template <class F>
void CorvelEachComponent(CorvelManager& manager, F f) {
    if (CorvelCreationInterface* c = manager.GetCorvelCreationInterface()) {
        f(*c);
    }
    if (CorvelAudioManager* a = manager.GetAudioManagerInterface()) {
        f(*a);
    }
    if (CorvelScriptedEvents* e = manager.GetScriptedEventsInterface()) {
        f(*e);
    }
    if (CorvelScreenFx* s = manager.GetScreenFxInterface()) {
        f(*s);
    }
}

// Carries the pointer as well as the id, which lets Start skip its search of the loaded table.
SequenceParams CorvelBinaryParams(SequenceBin* bin) {
    SequenceParams params;
    params.mSequenceId = static_cast<long>(bin->mId.Get());
    params.mpSequenceBin = bin;
    return params;
}

}  // namespace

void CorvelSequencer::Initialize(CorvelManager* manager) {
    mCorvelManager = manager;
    CorvelEachComponent(*manager, [](auto& component) { component.Initialize(); });
    // Binaries listed before this point are forgotten, so parsing has to follow initialization.
    smLoadedSequenceBinCount = 0;
    smapLoadedSequenceBinList.fill(nullptr);
    for (Sequence& sequence : gaSequenceList) {
        sequence.Initialize();
        sequence.SetComponents(manager->GetCorvelCreationInterface(), manager->GetScreenFxInterface(),
                               manager->GetScriptedEventsInterface(), manager->GetAudioManagerInterface());
    }
}

void CorvelSequencer::Simulate(float fDeltaSec) {
    smbInsideSim = true;
    // While the sequencer sleeps the queue is left alone, but running sequences below still tick.
    if (smQueuedSequencesCount > 0 && !smbSleeping) {
        long i = 0;
        while (i < smQueuedSequencesCount) {
            SequenceParams& request = smaQueuedSequences[static_cast<std::size_t>(i)];
            // The binary is not loaded at the moment: the request keeps its place and is tried
            // again on the next Simulate.
            if (GetSequenceBinFromId(static_cast<unsigned long>(request.mSequenceId)) == nullptr) {
                ++i;
                continue;
            }
            Sequence* const started = Start(request);
            if (mCorvelManager != nullptr) {
                mCorvelManager->ReportSequenceStartUp(started);
            }
            --smQueuedSequencesCount;
            // The last request fills the gap and i stays put, so the moved one is examined next.
            // With three queued and i at 0, the count drops to 2 and entry 2 is copied to entry 0.
            // Queue order is therefore not kept.
            if (i != smQueuedSequencesCount) {
                request = smaQueuedSequences[static_cast<std::size_t>(smQueuedSequencesCount)];
            }
        }
    }
    // This loop comes after the queue, so a sequence started from it above can get its first tick
    // in the same call.
    for (Sequence& sequence : gaSequenceList) {
        if (sequence.IsRunning()) {
            sequence.Tick(fDeltaSec);
        }
    }
    smbInsideSim = false;
}

// Walks the variable-length operations until a camera creation or the end. There is no bound on
// the walk besides the end code or a zero size, so the binary must contain one of them. A zero
// size has to stop it, because the pointer would otherwise stay on the same operation forever.
bool CorvelSequencer::CreatesCamera(const SequenceBin& bin) {
    const SequenceBin::Operation* op = bin.FirstOperation();
    for (;;) {
        const std::uint16_t code = op->mOpCode.Get();
        const std::uint16_t size = op->mSizeInBytes.Get();
        if (code == kSequenceEnd || size == 0) {
            return false;
        }
        if (code == kCameraCreate) {
            return true;
        }
        // The size is added to the operation's own start, so it has to include the header fields
        // as well as the data.
        op = reinterpret_cast<const SequenceBin::Operation*>(reinterpret_cast<const std::uint8_t*>(op) + size);
    }
}

// Returns the slot now in use, or null when nothing started at once: no idle slot, unknown id,
// queued, or queue full. The idle slot is looked for first, so a full list refuses even a request
// that would only have been queued.
Sequence* CorvelSequencer::Start(const SequenceParams& params) {
    auto free =
        std::find_if(gaSequenceList.begin(), gaSequenceList.end(), [](const Sequence& s) { return !s.IsRunning(); });
    if (free == gaSequenceList.end()) {
        CorvelAssertFormat("ERROR: CorvelSequencer::start : unable to find open sequence slot");
        return nullptr;
    }
    SequenceBin* bin = params.mpSequenceBin;
    if (bin == nullptr) {
        for (long i = 0; i < smLoadedSequenceBinCount; ++i) {
            SequenceBin* const listed = smapLoadedSequenceBinList[static_cast<std::size_t>(i)];
            if (listed == nullptr) {
                CorvelAssertNow();
                continue;
            }
            // If two listed binaries share an id, the one nearest the front of the table wins.
            if (static_cast<long>(listed->mId.Get()) == params.mSequenceId) {
                bin = listed;
                break;
            }
        }
    }
    if (bin == nullptr) {
        // Nothing to play: no slot is taken and the game's StartIGC is not told of a start.
        CorvelReportFormat("CORVEL - Can't find seq binary %d", static_cast<int>(params.mSequenceId));
        return nullptr;
    }
    // Only binaries that create a camera wait for the sequencer to wake; others start even while
    // it sleeps.
    if (smbSleeping && CreatesCamera(*bin)) {
        if (smQueuedSequencesCount >= static_cast<long>(kMaxQueued)) {
            CorvelAssertFormat("ERROR: CorvelSequencer::start : Too many queued sequences in wait queue");
            return nullptr;
        }
        SequenceParams& queued = smaQueuedSequences[static_cast<std::size_t>(smQueuedSequencesCount++)];
        // The whole parameter block is copied, since the caller's is often a local that is gone by
        // the time Simulate reads the queue.
        queued = params;
        queued.mDelayTilSimulate = false;
        return nullptr;
    }
    Sequence& sequence = *free;
    // Slots are reused, so each start repeats the Initialize and SetComponents steps before the
    // binary begins.
    sequence.Initialize();
    if (mCorvelManager != nullptr) {
        sequence.SetComponents(mCorvelManager->GetCorvelCreationInterface(), mCorvelManager->GetScreenFxInterface(),
                               mCorvelManager->GetScriptedEventsInterface(),
                               mCorvelManager->GetAudioManagerInterface());
    }
    sequence.Start(params, bin);
    if (mCorvelManager != nullptr) {
        (void)mCorvelManager->StartIGC();
    }
    return &sequence;
}

SequenceBin* CorvelSequencer::GetSequenceBinFromId(unsigned long id) {
    for (long i = 0; i < smLoadedSequenceBinCount; ++i) {
        SequenceBin* const bin = smapLoadedSequenceBinList[static_cast<std::size_t>(i)];
        if (bin != nullptr && bin->mId.Get() == id) {
            return bin;
        }
    }
    return nullptr;
}

// Iterates over running sequences: pass null for the first, then the previous result. The previous
// one need not be running any more, so a caller may stop it inside the loop. A pointer from
// outside the list ends the iteration.
Sequence* CorvelSequencer::GetNextRunningSequence(const Sequence* previous) {
    auto from = gaSequenceList.begin();
    if (previous != nullptr) {
        from = std::find_if(gaSequenceList.begin(), gaSequenceList.end(),
                            [previous](const Sequence& s) { return &s == previous; });
        if (from == gaSequenceList.end()) {
            return nullptr;
        }
        ++from;
    }
    const auto next = std::find_if(from, gaSequenceList.end(), [](const Sequence& s) { return s.IsRunning(); });
    return next != gaSequenceList.end() ? &*next : nullptr;
}

void CorvelSequencer::AdjustTimeScale(float fDeltaSec) {
    if (fDeltaSec <= 0.0f) {
        return;
    }
    bool found = false;
    for (Sequence& sequence : gaSequenceList) {
        if (!sequence.IsRunning() || sequence.mAudioManagerInterface == nullptr) {
            continue;
        }
        const std::int32_t ms = sequence.mAudioManagerInterface->GetMillisecondPostionForSequence(0);
        // No audio position to follow, so the time scale keeps its present value.
        if (ms <= 0) {
            continue;
        }
        if (found) {
            CorvelAssertFormat("CorvelSequencer::adjustTimeScale found two sequences trying to sync with audio");
        }
        found = true;
        const float error = static_cast<float>(ms) / 1000.0f - sequence.mfSequenceTime;
        // Picks the scale that would close the gap within one step of this length. With audio at
        // 1.02 s, the sequence at 1.00 s and a delta of 0.04 s, the error is 0.02 and the
        // correction 1.5. An error of -0.1 would give -1.5, which is raised to 0.5 so that time
        // never stops or runs backwards.
        const float correction = 1.0f + error / fDeltaSec;
        if (error > kAudioTolerance) {
            smTimeScale = std::min(correction, kFastestScale);
        } else if (error < -kAudioTolerance) {
            smTimeScale = std::max(correction, kSlowestScale);
        } else {
            smTimeScale = 1.0f;
        }
    }
}

// ---- manager

bool CorvelManager::Initialize(CorvelCore* core, CorvelMath* math, CorvelCreationInterface* creationInterface,
                               CorvelAudioManager* audioManager, CorvelScriptedEvents* scriptedEvents,
                               CorvelScreenFx* screenFx) {
    CorvelCore::smpInterface = core;
    CorvelMath::smpInterface = math;
    mAudioManager = audioManager;
    mScriptedEvents = scriptedEvents;
    mScreenFx = screenFx;
    // Reported only; setup goes on and the component loop passes over the null.
    if (creationInterface == nullptr) {
        CorvelAssertNow();
    }
    mCreationInterface = creationInterface;
    CorvelSequencer::Initialize(this);
    return true;
}

void CorvelManager::Shutdown() {
    // The queue is emptied first so that no postponed start survives the shutdown.
    CorvelSequencer::smQueuedSequencesCount = 0;
    CorvelSequencer::smbInsideSim = false;
    CorvelSequencer::smbSleeping = false;
    CorvelSequencer::smbIsIGCRunning = false;
    CorvelSequencer::smbIsIGCRunningWithAudio = false;
    for (Sequence& sequence : CorvelSequencer::gaSequenceList) {
        if (sequence.IsRunning()) {
            sequence.Stop(true);
        }
    }
    StopIGC();
    // Comes after the sequences have been stopped, because they hold pointers to these components.
    CorvelEachComponent(*this, [](auto& component) { component.Shutdown(); });
}

void CorvelManager::Process(float fDeltaSec) {
    if (fDeltaSec > kLeastStep) {
        if (CorvelSequencer::smbIsIGCRunning) {
            CorvelSequencer::AdjustTimeScale(fDeltaSec);
        }
        CorvelSequencer::Simulate(fDeltaSec);
    } else {
        // Time stands still, yet queued starts are still served. The audio correction is left out
        // because it divides by the delta.
        CorvelSequencer::Simulate(0.0f);
    }
}

// Checks the data and lists it in place, without a copy, so the memory must stay valid until
// FreeSequenceBin has removed it. CheckSequenceBin returns null for valid data, otherwise the
// reason, with the byte offset in at.
SequenceBin* CorvelManager::ParseSequenceBin(void* data, std::size_t size) {
    if (data == nullptr) {
        return nullptr;
    }
    std::size_t at = 0;
    if (const char* why = CheckSequenceBin(data, size, &at)) {
        CorvelAssertFormat(
            "ERROR: CorvelSequencer::parseResource : sequence binary resource isn't valid (%s at byte %u)", why,
            static_cast<unsigned>(at));
        return nullptr;
    }
    auto* const bin = static_cast<SequenceBin*>(data);
    if (CorvelSequencer::smLoadedSequenceBinCount >= static_cast<long>(CorvelSequencer::kMaxSequenceBins)) {
        // Full: this one is not listed, so no start can find it.
        CorvelAssertNow();
        return nullptr;
    }
    CorvelSequencer::smapLoadedSequenceBinList[static_cast<std::size_t>(CorvelSequencer::smLoadedSequenceBinCount++)] =
        bin;
    return bin;
}

// Only takes the binary off the list; the memory stays with the caller. The last entry moves into
// the gap to keep the first count entries packed: removing entry 1 of 4 puts entry 3 there. An
// unlisted pointer changes nothing.
void CorvelManager::FreeSequenceBin(const SequenceBin* bin) {
    auto& list = CorvelSequencer::smapLoadedSequenceBinList;
    long& count = CorvelSequencer::smLoadedSequenceBinCount;
    for (long i = 0; i < count; ++i) {
        if (list[static_cast<std::size_t>(i)] == bin) {
            list[static_cast<std::size_t>(i)] = list[static_cast<std::size_t>(count - 1)];
            list[static_cast<std::size_t>(count - 1)] = nullptr;
            --count;
            return;
        }
    }
}

Sequence* CorvelManager::StartWith(SequenceParams& params) {
    // This flag is what allows Process to adjust the time scale.
    CorvelSequencer::smbIsIGCRunning = true;
    CorvelSequencer::smbIsIGCRunningWithAudio = true;
    return CorvelSequencer::Start(params);
}

Sequence* CorvelManager::StartSequenceFromBinary(SequenceBin* bin) {
    if (bin == nullptr) {
        CorvelAssertNow();
        return nullptr;
    }
    // An immediate start needs no table entry, as the pointer travels along; a queued one waits
    // until its id is listed.
    SequenceParams params = CorvelBinaryParams(bin);
    return StartWith(params);
}

Sequence* CorvelManager::StartSequenceFromMasterByIndex(const SequenceMaster* master, unsigned long index) {
    if (master == nullptr || master->mNumBins == 0 || master->mpOffsetTable == nullptr) {
        CorvelAssertNow();
        return nullptr;
    }
    // Reported, then the last binary is played instead: index 7 in a master of 4 becomes 3. The
    // empty master was refused above, so the subtraction cannot wrap.
    if (index >= master->mNumBins) {
        CorvelAssertNow();
        index = master->mNumBins - 1;
    }
    SequenceBin* const bin = master->mpOffsetTable[index];
    if (bin == nullptr) {
        CorvelAssertNow();
        return nullptr;
    }
    SequenceParams params = CorvelBinaryParams(bin);
    CorvelMaths().Mat44flt_SetIdentity44(&params.mInstanceMatrix[0][0]);
    return StartWith(params);
}

void CorvelManager::StopSequence(Sequence* sequence) {
    if (sequence != nullptr && sequence->IsRunning()) {
        sequence->Stop(true);
    }
}

}  // namespace QV::Corvel
