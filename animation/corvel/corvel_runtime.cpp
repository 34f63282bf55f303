/*
 * Plays cut-scenes from parsed binaries. The manager claims an idle sequence, lends it actors,
 * cameras and effects from the creation interface's pools, and on each Process call moves its
 * clock forward, runs the effect operations that have come due, applies the current camera key and
 * ticks the effects. A sequence ends when its clock reaches the binary's length, unless it is told
 * to wait, and Stop then hands actor and effect slots back. Manager Initialize has to come first,
 * since it supplies the pools and the core that messages go through. Sequences keep pointers into
 * their binary, so it must stay loaded while they run.
 */
#include "animation/corvel/corvel_runtime.h"

#include <algorithm>

namespace QV::Corvel {

namespace {

constexpr const char* kCorvelHookText = "Game-specific version of this function needs to be implemented.";

// Drops the message when no core is installed, as before Initialize or after Shutdown. Callers
// here return or fall back on their own afterwards and do not rely on it to stop them.
template <class... Args>
void CorvelAssertText(const char* format, Args... args) {
    if (CorvelCore* const core = CorvelCore::smpInterface) {
        core->CorvelAssertF(format, args...);
    }
}

template <class... Args>
void CorvelReportText(const char* format, Args... args) {
    if (CorvelCore* const core = CorvelCore::smpInterface) {
        core->CorvelReport(format, args...);
    }
}

// Builds an identity matrix with the position in its last row: (2, 3, 4) gives mat[12] = 2,
// mat[13] = 3, mat[14] = 4 and mat[15] = 1. The target needs room for 16 floats.
void CorvelPlacement(const float* position, float* mat) {
    std::fill(mat, mat + 16, 0.0f);
    mat[0] = mat[5] = mat[10] = mat[15] = 1.0f;
    std::copy(position, position + 3, mat + 12);
}

}  // namespace

// Resets all movement, since the object may come from an earlier use. Start and target both equal
// the position, so nothing moves until SetTranslation; a null initial position means the origin.
void CorvelVfx::InitVfx(Sequence* pSequence, std::int32_t vfxId, const char* pVfxName, const float* pInitialPos) {
    mpSequence = pSequence;
    mVfxId = vfxId;
    mpVfxName = pVfxName;
    mpInitialPos = pInitialPos;
    mType = 0;
    mTransDone = true;
    mRotDone = true;
    mTransTime = 0.0f;
    mTransDuration = 0.0f;
    for (int i = 0; i < 3; ++i) {
        mPosition[i] = pInitialPos != nullptr ? pInitialPos[i] : 0.0f;
        mTransFrom[i] = mTransTo[i] = mPosition[i];
    }
}

void CorvelVfx::ReInitVfx() {
    // The qualified name bypasses virtual dispatch, so an InitVfx override in the game's class
    // does not run with these null arguments.
    CorvelVfx::InitVfx(nullptr, 0, nullptr, nullptr);
}

void CorvelVfx::SetTranslation(const float* to, float duration) {
    // Starting from the current position lets a new move interrupt an old one without a jump:
    // stopped at x = 4 on the way from 0 to 10, the next move begins at 4.
    std::copy(mPosition, mPosition + 3, mTransFrom);
    std::copy(to, to + 3, mTransTo);
    mTransTime = 0.0f;
    mTransDuration = duration;
    mTransDone = false;
}

void CorvelVfx::Tick(float fDeltaSec) {
    if (mTransDone) {
        return;
    }
    mTransTime += fDeltaSec;
    // The fraction of the move that is done: 0.5 s into a 2 s move gives 0.25. A duration of zero
    // or less gives 1, which avoids the division and arrives on this tick.
    const float s = mTransDuration > 0.0f ? std::clamp(mTransTime / mTransDuration, 0.0f, 1.0f) : 1.0f;
    for (int i = 0; i < 3; ++i) {
        mPosition[i] = mTransFrom[i] + s * (mTransTo[i] - mTransFrom[i]);
    }
    // The tick that arrives still goes on to UpdateMatrix, so the end position reaches the game;
    // later ticks return at the top.
    if (s >= 1.0f) {
        mTransDone = true;
    }
    float mat[16];
    CorvelPlacement(mPosition, mat);
    UpdateMatrix(mat);
}

void CorvelVfx::Start() {
    if (mpVfxName == nullptr || mpVfxName[0] == '\0') {
        CorvelAssertText("ERROR : CorvelVfx::start : VFX name was not set");
        return;
    }
    // The game's effect shows up where it is placed, so it is placed before it is made.
    float mat[16];
    CorvelPlacement(mPosition, mat);
    UpdateMatrix(mat);
    if (!CreateVfx(mpVfxName)) {
        // Falls back to an empty string, so the %s below is not handed a null pointer.
        const char* const sequenceName =
            (mpSequence != nullptr && mpSequence->mpSeqBin != nullptr) ? mpSequence->mpSeqBin->maName : "";
        CorvelReportText("ERROR : CorvelVfx::start : Unable to create VFX [%s] in sequence [%s]", mpVfxName,
                         sequenceName);
    }
}

void CorvelVfx::AttachToActor(CorvelActor* /*actor*/, const char* /*boneName*/, const float* /*offset*/) {
    CorvelAssertText(kCorvelHookText);
}

bool CorvelVfx::IsVfxAttachedToActor() {
    CorvelAssertText(kCorvelHookText);
    return false;
}

void CorvelCreationInterface::Initialize() {
    mInitialized = true;
    Reinitialize();
}

// Marks the slots unused but leaves the objects alone. Calling it while a sequence still holds
// some would let the same slot be handed out twice.
void CorvelCreationInterface::Reinitialize() {
    mActorStates.fill(kElementUnused);
    mCameraStates.fill(kElementUnused);
    mVfxStates.fill(kElementUnused);
    mNextFreeActor = 0;
    mNextFreeCamera = 0;
    mNextFreeVfx = 0;
}

namespace {
// Takes the lowest unused slot: with 0 and 1 in use, it calls create(2), marks slot 2 and writes 2
// to *index. The caller's index stays untouched when nothing is taken.
template <class T, std::size_t N, class Create>
T* CorvelTakeFirstUnused(std::array<T*, N>& list, std::array<std::int32_t, N>& states, std::int32_t max,
                         std::int32_t& nextFree, std::int32_t* index, Create create) {
    for (std::int32_t i = 0; i < max && i < static_cast<std::int32_t>(N); ++i) {
        if (states[static_cast<std::size_t>(i)] != CorvelCreationInterface::kElementUnused) {
            continue;
        }
        T* const element = create(i);
        // A null object ends the search instead of trying the next slot. The slot is marked only
        // further down, so it stays unused after this.
        if (element == nullptr) {
            return nullptr;
        }
        list[static_cast<std::size_t>(i)] = element;
        states[static_cast<std::size_t>(i)] = CorvelCreationInterface::kElementInUse;
        nextFree = i + 1;
        if (index != nullptr) {
            *index = i;
        }
        return element;
    }
    return nullptr;
}
}  // namespace

// The creation hook runs each time a slot is taken, not once per slot, so it must cope with being
// asked for the same index again after a release.
CorvelActor* CorvelCreationInterface::AllocateActor(std::int32_t* index) {
    return CorvelTakeFirstUnused(mActorList, mActorStates, mMaxActors, mNextFreeActor, index,
                                 [this](std::int32_t i) { return CreateCorvelActor(i); });
}

CorvelCamera* CorvelCreationInterface::AllocateCamera(std::int32_t* index) {
    return CorvelTakeFirstUnused(mCameraList, mCameraStates, mMaxCameras, mNextFreeCamera, index,
                                 [this](std::int32_t i) { return CreateCorvelCamera(i); });
}

CorvelVfx* CorvelCreationInterface::AllocateVfx(std::int32_t* index) {
    return CorvelTakeFirstUnused(mVfxList, mVfxStates, mMaxVfx, mNextFreeVfx, index,
                                 [this](std::int32_t i) { return CreateCorvelVfx(i); });
}

// Only the state changes; the object stays in the list. An index outside the pool, such as -1, is
// ignored. Releasing late is dangerous: once the slot has been taken again, it frees the new
// holder's slot.
void CorvelCreationInterface::ReleaseActor(std::int32_t index) {
    if (index >= 0 && index < kMaxActors) {
        mActorStates[static_cast<std::size_t>(index)] = kElementUnused;
    }
}

void CorvelCreationInterface::ReleaseVfx(std::int32_t index) {
    if (index >= 0 && index < kMaxVfx) {
        mVfxStates[static_cast<std::size_t>(index)] = kElementUnused;
    }
}

void CorvelScreenFx::Reset() {
    mFlags = 0;
    mpSequence = nullptr;
    for (Interpolator* interp : {&mBlurIntensityInterp, &mBlurColorInterp, &mBloomIntensityInterp, &mBloomColorInterp,
                                 &mDepthIntensityInterp, &mDepthDistanceInterp, &mDepthColorInterp}) {
        interp->Reset();
    }
}

void Sequence::Stop(bool wasInterrupted, float time) {
    if (!IsRunning()) {
        return;
    }
    // Cleared before the hooks below run, so a hook that calls Stop again returns at the check
    // above.
    mFlags &= ~kRunning;
    mTime = time;
    if (mpCamera != nullptr) {
        mpCamera->StopCamera();
        mpCamera = nullptr;
    }
    CorvelCreationInterface* const pools = mpManager != nullptr ? mpManager->GetCreationInterface() : nullptr;
    // On a normal end, effects are killed only if the binary asks for it; otherwise their slots
    // are released without a Kill. An interruption always kills them.
    const bool kill = wasInterrupted || (mpSeqBin != nullptr && (mpSeqBin->mFlags.Get() & kSequenceKillVfxAtEnd) != 0);
    for (std::uint32_t i = 0; i < mVfxCount; ++i) {
        if (kill) {
            mVfx[i]->Kill();
        }
        if (pools != nullptr) {
            pools->ReleaseVfx(mVfxSlots[i]);
        }
        mVfx[i] = nullptr;
    }
    mVfxCount = 0;
    for (std::size_t i = 0; i < mActors.size(); ++i) {
        if (mActors[i] != nullptr && pools != nullptr) {
            pools->ReleaseActor(mActorSlots[i]);
        }
        mActors[i] = nullptr;
    }
    // Only a normal end chains on. The actor and effect slots are already back in the pools, so a
    // sequence started from the callback can take them.
    if (!wasInterrupted && mChainSequenceHash != 0 && mChainCallbackFn != nullptr) {
        mChainCallbackFn(mChainSequenceHash);
    }
    if (mpManager != nullptr) {
        mpManager->StopIGC();
    }
}

// Gives the first match, so if two effects share an id the one created earlier gets the
// operations. The cast undoes the signed storage: an id of 0xFFFFFFFF is kept as -1 and still
// matches.
CorvelVfx* Sequence::FindVfx(std::uint32_t vfxId) const {
    for (std::uint32_t i = 0; i < mVfxCount; ++i) {
        if (static_cast<std::uint32_t>(mVfx[i]->GetVfxId()) == vfxId) {
            return mVfx[i];
        }
    }
    return nullptr;
}

// Pass null to begin and then the previous result: after the sequence at index 3 the search starts
// at 4. A pointer that is not in the list starts again from 0.
Sequence* CorvelSequencer::GetNextRunningSequence(const Sequence* seq) {
    std::size_t start = 0;
    if (seq != nullptr) {
        for (std::size_t i = 0; i < mSequences.size(); ++i) {
            if (&mSequences[i] == seq) {
                start = i + 1;
                break;
            }
        }
    }
    for (std::size_t i = start; i < mSequences.size(); ++i) {
        if (mSequences[i].IsRunning()) {
            return &mSequences[i];
        }
    }
    return nullptr;
}

// Finds a slot without reserving it; it counts as taken only once the caller sets the running
// flag. Null when all of them run.
Sequence* CorvelSequencer::FreeSequence() {
    for (Sequence& seq : mSequences) {
        if (!seq.IsRunning()) {
            return &seq;
        }
    }
    return nullptr;
}

void CorvelManager::Initialize(CorvelCore* core, CorvelMath* math, CorvelCreationInterface* creationInterface,
                               CorvelAudioManager* audioManager, CorvelScriptedEvents* scriptedEvents,
                               CorvelScreenFx* screenFx) {
    // Installed first, so that messages from the components' own Initialize calls have somewhere
    // to go.
    CorvelCore::smpInterface = core;
    mpMath = math;
    mpCreationInterface = creationInterface;
    mpAudioManager = audioManager;
    mpScriptedEvents = scriptedEvents;
    mpScreenFx = screenFx;
    if (mpCreationInterface != nullptr) {
        mpCreationInterface->Initialize();
    }
    if (mpAudioManager != nullptr) {
        mpAudioManager->Initialize();
    }
    if (mpScriptedEvents != nullptr) {
        mpScriptedEvents->Initialize();
    }
}

void CorvelManager::Shutdown() {
    for (Sequence& seq : mSequencer.mSequences) {
        seq.mpManager = nullptr;  // no game hooks from a manager going away
        // Stopping as interrupted kills the effects and keeps the chain callback from starting
        // anything new. With the manager pointer cleared, no slots are released; the pools shut
        // down as a whole below.
        seq.Stop(true, 0.0f);
        seq = Sequence{};
    }
    if (mpCreationInterface != nullptr) {
        mpCreationInterface->Shutdown();
    }
    if (mpAudioManager != nullptr) {
        mpAudioManager->Shutdown();
    }
    if (mpScriptedEvents != nullptr) {
        mpScriptedEvents->Shutdown();
    }
    CorvelCore::smpInterface = nullptr;
}

const SequenceBin* CorvelManager::ParseSequenceBin(const void* data, std::size_t size) const {
    return CheckSequenceBin(data, size);
}

Sequence* CorvelManager::StartSequenceFromBinary(const SequenceBin* pSeqBin) {
    if (pSeqBin == nullptr) {
        return nullptr;
    }
    Sequence* const seq = mSequencer.FreeSequence();
    // The slot is checked first, so StartIGC is not called when there is no sequence to run and no
    // StopIGC would follow.
    if (seq == nullptr || !StartIGC()) {
        return nullptr;
    }
    *seq = Sequence{};
    seq->mpSeqBin = pSeqBin;
    seq->mpManager = this;
    seq->mFlags = Sequence::kRunning;
    if (mpScreenFx != nullptr) {
        mpScreenFx->mpSequence = seq;
    }
    ReportSequenceStartUp(seq);
    // Actors come before the operations, because an Attach at time 0 already looks them up.
    // Operations and camera keys due at time 0 take effect within this call, without waiting for
    // Process.
    TakeActors(*seq);
    RunVfxOperations(*seq);
    StepCamera(*seq);
    return seq;
}

void CorvelManager::Process(float fDeltaSec) {
    for (Sequence& seq : mSequencer.mSequences) {
        if (!seq.IsRunning()) {
            continue;
        }
        seq.mTime += fDeltaSec;
        RunVfxOperations(seq);
        StepCamera(seq);
        // The count is read again on each pass: if a hook stops the sequence, Stop sets it to 0
        // and the loop ends.
        for (std::uint32_t i = 0; i < seq.mVfxCount; ++i) {
            seq.mVfx[i]->Tick(fDeltaSec);
        }
        // With a length of 5, a clock going from 4.98 to 5.01 stops here, and Stop receives 5.01
        // with the overshoot included.
        if (seq.IsRunning() && !seq.mWaitAtEnd && seq.mTime >= seq.mpSeqBin->mLength.Get()) {
            seq.Stop(false, seq.mTime);
        }
    }
}

void CorvelManager::TakeActors(Sequence& seq) {
    if (mpCreationInterface == nullptr) {
        return;
    }
    const std::uint32_t count = seq.mpSeqBin->mNumActors.Get();
    const SequenceActor* const actors = count != 0 ? SequenceActors(*seq.mpSeqBin) : nullptr;
    for (std::uint32_t i = 0; i < count; ++i) {
        CorvelActor* const actor = mpCreationInterface->AllocateActor(&seq.mActorSlots[i]);
        // Stored at the actor's own table index even when null, so that a full pool does not shift
        // later actors and Attach indices stay right.
        seq.mActors[i] = actor;
        if (actor != nullptr) {
            actor->InitActor(actors[i].mGUID.Get(), actors[i].maName, &seq, 1.0f, false, false, nullptr);
        }
    }
}

void CorvelManager::RunVfxOperations(Sequence& seq) {
    const std::uint32_t count = seq.mpSeqBin->mNumVfxOperations.Get();
    if (count == 0) {
        return;
    }
    const SequenceVfxOperation* const operations = SequenceVfxOperations(*seq.mpSeqBin);
    // An operation may stop the sequence (a game hook), which ends the walk.
    while (seq.IsRunning() && seq.mNextVfxOperation < count &&
           operations[seq.mNextVfxOperation].mTime.Get() <= seq.mTime) {
        // Runs everything due, in stream order: with times 0, 0.5 and 2 and the clock at 1, two
        // run and the third waits. This relies on the operations being sorted by time. The index
        // moves on before the call, so no operation is repeated.
        RunVfxOperation(seq, operations[seq.mNextVfxOperation++]);
    }
}

void CorvelManager::RunVfxOperation(Sequence& seq, const SequenceVfxOperation& op) {
    const auto kind = static_cast<VfxOperation>(op.mOperation.Get());
    // Converted once for all kinds, though its meaning differs: the initial position for Create,
    // the offset for Attach, the target for MoveTo.
    float vector[3];
    for (int i = 0; i < 3; ++i) {
        vector[i] = op.mVector[i].Get();
    }
    if (kind == VfxOperation::Create) {
        std::int32_t slot = -1;
        // The sequence's own limit is tested before the pool is asked, so no slot is taken that
        // the sequence could not record and later release.
        CorvelVfx* const vfx = (seq.mVfxCount < kMaxSequenceVfx && mpCreationInterface != nullptr)
                                   ? mpCreationInterface->AllocateVfx(&slot)
                                   : nullptr;
        if (vfx == nullptr) {
            CorvelAssertText("ERROR : Sequence::vfxCreate : Unable to create VFX");
            return;
        }
        const std::uint32_t at = seq.mVfxCount++;
        seq.mVfx[at] = vfx;
        seq.mVfxSlots[at] = slot;
        // Copied into the sequence because the effect keeps the pointer, and the local vector is
        // gone after this call.
        std::copy(vector, vector + 3, seq.mVfxInitialPos[at].begin());
        vfx->InitVfx(&seq, static_cast<std::int32_t>(op.mVfxId.Get()), op.maName, seq.mVfxInitialPos[at].data());
        return;
    }
    CorvelVfx* const vfx = seq.FindVfx(op.mVfxId.Get());
    if (vfx == nullptr) {
        CorvelAssertText("ERROR : Sequence : VFX has not been created");
        return;
    }
    switch (kind) {
        case VfxOperation::Start:
            vfx->Start();
            break;
        case VfxOperation::Stop:
            vfx->Stop();
            break;
        case VfxOperation::Kill:
            vfx->Kill();
            break;
        case VfxOperation::Attach: {
            // The index was checked against the actor table when the binary was parsed.
            const std::int32_t index = op.mActorIndex.Get();
            // A negative index attaches with a null actor, and so does an actor the pool could not
            // supply, so the hook has to handle null.
            CorvelActor* const actor = index >= 0 ? seq.mActors[static_cast<std::size_t>(index)] : nullptr;
            vfx->AttachToActor(actor, op.maName, vector);
            break;
        }
        case VfxOperation::MoveTo:
            vfx->SetTranslation(vector, op.mDuration.Get());
            break;
        // Already handled above and listed only to complete the switch. With no default, an
        // unknown kind that finds its effect does nothing.
        case VfxOperation::Create:
            break;
    }
}

// Holds the last key whose time has come, without blending: with keys at 0, 2 and 5 and the clock
// at 3, the key at 2 applies. The keys must be in time order, since the scan ends at the first
// later one.
void CorvelManager::StepCamera(Sequence& seq) {
    const std::uint32_t count = seq.mpSeqBin->mNumCameraKeys.Get();
    if (count == 0) {
        return;
    }
    const SequenceCameraKey* const keys = SequenceCameraKeys(*seq.mpSeqBin);
    const SequenceCameraKey* key = nullptr;
    for (std::uint32_t i = 0; i < count && keys[i].mTime.Get() <= seq.mTime; ++i) {
        key = &keys[i];
    }
    if (key == nullptr) {
        return;
    }
    // A camera is taken only when the first key is due. If the pool has none, the next step tries
    // again.
    if (seq.mpCamera == nullptr && mpCreationInterface != nullptr) {
        seq.mpCamera = mpCreationInterface->AllocateCamera();
        if (seq.mpCamera != nullptr) {
            seq.mpCamera->InitCamera();
        }
    }
    CorvelCamera* const camera = seq.mpCamera;
    if (camera == nullptr) {
        return;
    }
    camera->mCameraId = static_cast<std::int32_t>(key->mCameraId.Get());
    for (int i = 0; i < 3; ++i) {
        camera->mvCamPos[i] = key->mPosition[i].Get();
        camera->mvCamRot[i] = key->mRotation[i].Get();
    }
    camera->mCamFOV = key->mFov.Get();
    camera->BeginUpdate();
    camera->EndUpdate();
}

}  // namespace QV::Corvel
