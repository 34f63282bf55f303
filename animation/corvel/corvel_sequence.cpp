/*
 * Plays a cutscene held as a packed binary stream of operations. Start verifies the binary, sets
 * up the relative matrix and runs a first zero-length tick; Tick then walks the stream, spending
 * elapsed time on waits and sending other opcodes through a table to handlers. The handlers take
 * no arguments: they read byte offsets from the operation that mpOperation points at. Actors,
 * cameras and effects are borrowed from pools behind the creation interface and tracked as slot
 * lists, which Stop hands back. SetComponents must supply that interface before a sequence starts,
 * and after Initialize, which clears it.
 */
#include <algorithm>

#include "animation/corvel/corvel_runtime.h"

namespace QV::Corvel {

namespace {

using SeqOperation = SequenceBin::Operation;

// The field offsets of the operations the handlers read.
constexpr std::size_t kRefOffset = 4;
// Cameras and effects carry a plain signed id straight after the four-byte header. Actors carry a
// longer reference at the same place, which CalculateActorId resolves.
constexpr std::size_t kIdOffset = 4;
// One spline per axis: three for translation, then three for rotation.
constexpr std::size_t kSeqSplineCount = 6;

// Gives a byte view of an operation, so that sizes and offsets from the binary count bytes and not
// whole Operation structs.
const std::uint8_t* CorvelBytes(const SeqOperation* op) {
    return reinterpret_cast<const std::uint8_t*>(op);
}

}  // namespace

// Tick searches this table by opcode. The end, wait and actor-wait opcodes have no entry because
// Tick handles them itself, as they control the walk. An opcode that is found nowhere raises an
// assert and is then stepped over by its size.
const std::array<SCorvelOpCodeFuncEntry, kOpCodeFuncCount> scOpCodeFuncs = {{
    {kActorCreate, &Sequence::ActorCreate},
    {kActorTranslate, &Sequence::ActorTranslate},
    {kActorRotate, &Sequence::ActorRotate},
    {kActorSetTargetPosition, &Sequence::ActorSetTargetPosition},
    {kActorSetTargetRotation, &Sequence::ActorSetTargetRotation},
    {kActorPlayAnim, &Sequence::ActorPlayAnim},
    {kActorTransformSampled, &Sequence::ActorTransformSampled},
    {kActorTransformSpline, &Sequence::ActorTransformSpline},
    {kActorHeadTrack, &Sequence::ActorHeadTrack},
    {kActorLipSync, &Sequence::ActorLipSync},
    {kActorEyeBlink, &Sequence::ActorEyeBlink},
    {kActorAttach, &Sequence::ActorAttach},
    {kActorShowHide, &Sequence::ActorShowHide},
    {kActorEvent, &Sequence::ActorEvent},
    {kCameraCreate, &Sequence::CameraCreate},
    {kCameraTransformSampled, &Sequence::CameraTransformSampled},
    {kCameraTransformSpline, &Sequence::CameraTransformSpline},
    {kCameraFOVSampled, &Sequence::CameraFOVSampled},
    {kCameraFOVSpline, &Sequence::CameraFOVSpline},
    {kScriptExecute, &Sequence::ScriptExecute},
    {kScriptExecuteText, &Sequence::ScriptExecuteText},
    {kScriptEvent, &Sequence::ScriptEvent},
    {kNoInterrupt, &Sequence::NoInterrupt},
    {kLetterBox, &Sequence::LetterBox},
    {kScreenFade, &Sequence::ScreenFade},
    {kScreenBlur, &Sequence::ScreenBlur},
    {kScreenBloom, &Sequence::ScreenBloom},
    {kScreenDepth, &Sequence::ScreenDepth},
    {kVfxCreate, &Sequence::VfxCreate},
    {kVfxTransformSampled, &Sequence::VfxTransformSampled},
    {kVfxTransformSpline, &Sequence::VfxTransformSpline},
    {kVfxOnOff, &Sequence::VfxOnOff},
    {kVfxAttachToActor, &Sequence::VfxAttachToActor},
    {kVfxAttachToScreen, &Sequence::VfxAttachToScreen},
    {kVfxAttachToAlert, &Sequence::VfxAttachToAlert},
    {kAudioPlaySeq, &Sequence::AudioPlaySeq},
    {kAudioPrimeStream, &Sequence::AudioPrimeStream},
    {kAudioPlayStream, &Sequence::AudioPlayStream},
    {kTimeGradient, &Sequence::TimeGradient},
    {kFadeAlpha, &Sequence::FadeAlpha},
    {kVoidCallback, &Sequence::VoidCallback},
}};

// Zeroing the counts forgets the slot lists without returning anything to the pools, so a sequence
// that still holds objects has to go through Stop first.
void Sequence::Initialize() {
    mRunning = false;
    mNonSequenceActorsActive = true;
    mInstanceRelative = mIsIGC = mNoInterrupt = mIsStart = false;
    mpSeqBin = nullptr;
    mpOperation = nullptr;
    mfSequenceTime = 0.0f;
    mfWaitDeltaTime = 0.0f;
    mActorCount = mCameraCount = mVfxCount = 0;
    mActiveCameraId = 0;
    mCreationInterface = nullptr;
    mScreenFxInterface = nullptr;
    mScriptedEventsInterface = nullptr;
    mAudioManagerInterface = nullptr;
    mChainCallbackFn = nullptr;
    mChainSequenceHash = 0;
    mWaitAtEnd = false;
    mReachedEnd = false;
}

// The create handlers and Stop use the creation interface without a null check, so it must be
// real. The screen effects and scripted events may be null: their handlers then return without
// doing anything.
void Sequence::SetComponents(CorvelCreationInterface* creation, CorvelScreenFx* screenFx, CorvelScriptedEvents* events,
                             CorvelAudioManager* audio) {
    mCreationInterface = creation;
    mScreenFxInterface = screenFx;
    mScriptedEventsInterface = events;
    mAudioManagerInterface = audio;
}

// A null binary or one that fails Verify returns before mRunning is set and before any operation
// is read.
void Sequence::Start(const SequenceParams& seqParams, SequenceBin* pSequenceBin) {
    if (pSequenceBin == nullptr) {
        CorvelAssertNow();
        return;
    }
    mpSeqBin = pSequenceBin;
    if (!pSequenceBin->Verify()) {
        CorvelAssertFormat("ERROR : Sequence::start : Sequence binary invalid");
        return;
    }
    // Stays true only through the zero-length tick below, which lets code called from the first
    // operations tell the start from later ticks.
    mIsStart = true;
    mRunning = true;
    mNonSequenceActorsActive = seqParams.mNonSequenceActorsActive;
    mInstanceRelative = seqParams.mInstanceRelative;
    CorvelMath& maths = CorvelMaths();
    // An instance-relative sequence is moved from where it was authored to where the instance
    // stands: world-to-local from the binary is combined with the instance matrix. Translation
    // sits in row 3, so the local step comes first in the product.
    if (mInstanceRelative) {
        const float q[4] = {pSequenceBin->mWorldToLocalRot[0].Get(), pSequenceBin->mWorldToLocalRot[1].Get(),
                            pSequenceBin->mWorldToLocalRot[2].Get(), pSequenceBin->mWorldToLocalRot[3].Get()};
        float worldToLocal[4][4];
        maths.Quat_ToMatrix44(q, &worldToLocal[0][0]);
        for (int i = 0; i < 3; ++i) {
            worldToLocal[3][i] = pSequenceBin->mWorldToLocalTrans[i].Get();
        }
        worldToLocal[3][3] = 1.0f;
        maths.Mat44flt_Multiply44(&worldToLocal[0][0], &seqParams.mInstanceMatrix[0][0], &mRelativeMatrix[0][0]);
    } else {
        // Without an instance the matrix must still be valid, so identity leaves the authored
        // placement unchanged.
        maths.Mat44flt_SetIdentity44(&mRelativeMatrix[0][0]);
    }
    mpOperation = pSequenceBin->FirstOperation();
    mfSequenceTime = 0.0f;
    mfWaitDeltaTime = 0.0f;
    // With no time to spend, this runs the operations up to the first wait of positive length or
    // the first actor wait that does not pass, so the opening objects exist when Start returns. A
    // wait of zero length does not hold it up.
    Tick(0.0f);
    mIsStart = false;
    // The head start is a separate tick, so that mIsStart is already false and the opening
    // operations have run before time moves.
    if (seqParams.mStartDelta > 0.0f) {
        Tick(seqParams.mStartDelta);
    }
}

// Advances the sequence by fDeltaSec. One call may run many operations, and it may finish several
// waits, ticking the objects in slices so that each operation acts on objects brought up to its
// own moment.
void Sequence::Tick(float fDeltaSec) {
    if (mpOperation == nullptr) {
        return;
    }
    mfSequenceTime += fDeltaSec;
    // The stream is already used up and only the actors' animations are awaited. Objects keep
    // ticking until these are done; Stop then clears the flag.
    if (mReachedEnd) {
        if (IsAllActorsFinished()) {
            Stop(false);
        } else {
            TickObjects(fDeltaSec);
        }
        return;
    }
    // The share of this tick that waits have not yet used.
    float remaining = fDeltaSec;
    for (;;) {
        const std::uint16_t code = mpOperation->mOpCode.Get();
        if (code == kSequenceEnd) {
            // With mWaitAtEnd set, the sequence lingers until its actors finish. The flag sends
            // later ticks to the branch at the top, so the end operation is not processed again.
            if (mWaitAtEnd) {
                mReachedEnd = true;
                if (!IsAllActorsFinished()) {
                    return;
                }
            }
            // Takes back the time left over after the end, so the clock shows when the sequence
            // ended. If a 0.5 s tick finishes a wait with 0.2 s to go and then meets the end, 0.3
            // is taken off and the clock has moved by 0.2.
            mfSequenceTime -= remaining;
            Stop(false);
            return;
        }
        if (code == kSequenceWait) {
            // Waits add up across ticks in mfWaitDeltaTime. Take a 1.0 s wait with 0.8 already
            // passed and a tick of 0.5: total is 1.3 and slack 0.3, so objects tick by 0.2 to the
            // moment the wait ends, and 0.3 goes on to the operations behind it.
            const float duration = OpF32(mpOperation, 4);
            const float total = mfWaitDeltaTime + remaining;
            // The wait is not over: the progress is kept, mpOperation stays on it, and the objects
            // receive the remaining time after the loop.
            if (total < duration) {
                mfWaitDeltaTime = total;
                break;
            }
            const float slack = total - duration;
            if (slack > 0.0f) {
                TickObjects(duration - mfWaitDeltaTime);
                remaining = slack;
            }
            // The next wait must start counting from zero.
            mfWaitDeltaTime = 0.0f;
        } else if (code == kActorWait) {
            CorvelActor* const actor = GetSequenceActor(CalculateActorId(mpOperation, kRefOffset));
            if (actor == nullptr) {
                CorvelAssertFormat("ERROR : Sequence::tick : actor hasn't been created");
                return;
            }
            const std::uint32_t type = OpU32(mpOperation, 20);
            // Type 0 waits until the actor is no longer moving to its target, type 1 until its
            // animation has looped, and other types pass at once. An actor wait uses up no time
            // itself; if it does not pass, it is tested again on the next tick.
            const bool passes = type == 0 ? !actor->mTransToTarget : type == 1 ? actor->mAnimLooped : true;
            if (!passes) {
                break;
            }
        } else {
            const auto* entry = std::find_if(scOpCodeFuncs.begin(), scOpCodeFuncs.end(),
                                             [code](const SCorvelOpCodeFuncEntry& e) { return e.mOpCode == code; });
            if (entry != scOpCodeFuncs.end()) {
                (this->*(entry->mpFunc))();
            } else {
                CorvelAssertFormat("ERROR : Sequence::tick : Unable to find OpCode function");
            }
        }
        // The size counts from the start of the operation, header included, so adding it lands on
        // the next one. Handlers must leave mpOperation alone, or this step would start from the
        // wrong place.
        const std::uint16_t size = mpOperation->mSizeInBytes.Get();
        // A size of zero would keep the loop on this same operation forever, so the walk stops for
        // this tick.
        if (size == 0) {
            CorvelAssertFormat("Corvel sequence [%s] operation size is %d", Name(), static_cast<int>(size));
            break;
        }
        mpOperation = reinterpret_cast<const SeqOperation*>(CorvelBytes(mpOperation) + size);
    }
    // Reached when a wait holds the walk: objects still have to live through the time that is
    // left.
    TickObjects(remaining);
}

// May run more than once within a single Tick, once for each finished wait with time to spare and
// once for the rest, so a delta here can be smaller than the frame's.
void Sequence::TickObjects(float fDeltaSec) {
    for (std::uint8_t i = 0; i < mActorCount; ++i) {
        ActorAt(i)->Tick(fDeltaSec);
    }
    for (std::uint8_t i = 0; i < mCameraCount; ++i) {
        CameraAt(i)->Tick(fDeltaSec);
    }
    for (std::uint8_t i = 0; i < mVfxCount; ++i) {
        VfxAt(i)->Tick(fDeltaSec);
    }
    if (mScreenFxInterface != nullptr) {
        mScreenFxInterface->Tick(fDeltaSec);
    }
}

// Ends the sequence and returns its objects to the pools. An interrupted stop also lifts the
// letterbox, kills the effects and skips the chained sequence.
void Sequence::Stop(bool wasInterrupted, float /*unused*/) {
    if (mScreenFxInterface != nullptr) {
        mScreenFxInterface->BlurStop(0.0f);
        mScreenFxInterface->BloomStop(0.0f);
        mScreenFxInterface->DepthStop(0.0f);
        // At a natural end the letterbox stays as the last operation left it, so bars can carry
        // over into what follows.
        if (wasInterrupted) {
            mScreenFxInterface->LetterBoxOff(0.0f);
        }
        // ScreenDepth stores the owning sequence here. It is cleared only if it is still this one,
        // so that stopping does not take it away from another sequence.
        if (mScreenFxInterface->mpSequence == this) {
            mScreenFxInterface->mpSequence = nullptr;
        }
    }
    // Each actor is released from the sequence before its slot is freed, since the pool may hand a
    // freed slot to someone else.
    for (std::uint8_t i = 0; i < mActorCount; ++i) {
        ActorAt(i)->Dispossess();
        mCreationInterface->FreeThisActorIndex(mActorIndexList[i]);
    }
    mActorCount = 0;
    for (std::uint8_t i = 0; i < mCameraCount; ++i) {
        CameraAt(i)->StopCamera();
        mCreationInterface->FreeThisCameraIndex(mCameraIndexList[i]);
    }
    mCameraCount = 0;
    // At a natural end effects may play on, unless the binary asks for them to be killed. Their
    // slots go back to the pool in both cases.
    const bool kill = wasInterrupted || (mpSeqBin != nullptr && mpSeqBin->mKillVfxAtEnd != 0);
    for (std::uint8_t i = 0; i < mVfxCount; ++i) {
        if (kill) {
            VfxAt(i)->Kill();
        }
        mCreationInterface->FreeThisVfxIndex(mVfxIndexList[i]);
    }
    mVfxCount = 0;
    mReachedEnd = false;
    mRunning = false;
    // Comes last, so the callback finds this sequence already stopped with empty lists. A hash of
    // zero means that nothing is chained.
    if (!wasInterrupted && mChainSequenceHash != 0 && mChainCallbackFn != nullptr) {
        mChainCallbackFn(mChainSequenceHash);
    }
}

// Turns a position in this sequence's list into a pool object. The index must be below
// mActorCount, as entries past it are stale.
CorvelActor* Sequence::ActorAt(std::uint8_t i) const {
    return mCreationInterface->GetActorByIndex(mActorIndexList[i]);
}
CorvelCamera* Sequence::CameraAt(std::uint8_t i) const {
    return mCreationInterface->GetCameraByIndex(mCameraIndexList[i]);
}
CorvelVfx* Sequence::VfxAt(std::uint8_t i) const {
    return mCreationInterface->GetVfxByIndex(mVfxIndexList[i]);
}

// Looks only at this sequence's own actors, not the whole pool. If two share an id, the one
// created first is returned; null means no match.
CorvelActor* Sequence::GetSequenceActor(unsigned long id) {
    for (std::uint8_t i = 0; i < mActorCount; ++i) {
        if (CorvelActor* actor = ActorAt(i); actor->GetActorId() == id) {
            return actor;
        }
    }
    return nullptr;
}

CorvelCamera* Sequence::GetSequenceCamera(long id) {
    for (std::uint8_t i = 0; i < mCameraCount; ++i) {
        if (CorvelCamera* camera = CameraAt(i); camera->GetCameraId() == id) {
            return camera;
        }
    }
    return nullptr;
}

CorvelVfx* Sequence::GetSequenceVfx(long id) {
    for (std::uint8_t i = 0; i < mVfxCount; ++i) {
        if (CorvelVfx* vfx = VfxAt(i); vfx->GetVfxId() == id) {
            return vfx;
        }
    }
    return nullptr;
}

// CameraCreate calls this before listing the new camera, so it gets the one created previously, or
// null for the first.
CorvelCamera* Sequence::LastCamera() {
    return mCameraCount != 0 ? CameraAt(static_cast<std::uint8_t>(mCameraCount - 1)) : nullptr;
}

// True when there are no actors, so a sequence without any does not linger at its end.
bool Sequence::IsAllActorsFinished() {
    for (std::uint8_t i = 0; i < mActorCount; ++i) {
        if (!ActorAt(i)->IsAnimDone()) {
            return false;
        }
    }
    return true;
}

// The word at offset + 8 overrides the one at offset + 4 unless it is zero. For a reference at
// byte 4, that means byte 12 is tried first and byte 8 is the fallback.
unsigned long Sequence::CalculateActorId(const SeqOperation* op, std::size_t offset) {
    const std::uint32_t overriding = OpU32(op, offset + 8);
    return overriding != 0 ? overriding : OpU32(op, offset + 4);
}

// The block is six big-endian counts followed by all the keys, packed in the same order. Returns
// its size in bytes: counts 2, 0, 0, 1, 0, 0 give 24 + 3 * sizeof(Coeff). A null object is
// allowed: nothing is set, but the size is still worked out for the caller's check.
unsigned long Sequence::BaseTransformSpline(CorvelTransformBase* object, const std::uint8_t* block) {
    const auto* counts = reinterpret_cast<const BeI32*>(block);
    const auto* keys = reinterpret_cast<const Coeff*>(block + kSeqSplineCount * 4);
    unsigned long total = 0;
    for (std::size_t i = 0; i < kSeqSplineCount; ++i) {
        const long n = counts[i].Get();
        if (object != nullptr) {
            switch (i) {
                case 0:
                    object->SetXTransKeys(n, keys);
                    break;
                case 1:
                    object->SetYTransKeys(n, keys);
                    break;
                case 2:
                    object->SetZTransKeys(n, keys);
                    break;
                case 3:
                    object->SetXRotKeys(n, keys);
                    break;
                case 4:
                    object->SetYRotKeys(n, keys);
                    break;
                default:
                    object->SetZRotKeys(n, keys);
                    break;
            }
        }
        // Steps to the next axis even when there is no object, since the curves have no offsets of
        // their own.
        keys += n;
        total += static_cast<unsigned long>(n);
    }
    return kSeqSplineCount * 4 + total * sizeof(Coeff);
}

// A mismatch only raises an assert. The result is not reported back, so the calling handler
// carries on with its reads.
void Sequence::CheckOperationSize(long expected) {
    if (expected != static_cast<long>(mpOperation->mSizeInBytes.Get())) {
        CorvelAssertNow();
    }
}

// Looks up the expected size by opcode. Opcodes without a layout, or whose layout allows any size,
// are not checked.
void Sequence::CheckOperationSize() {
    const OperationLayout* layout = FindOperationLayout(mpOperation->mOpCode.Get());
    if (layout == nullptr || layout->anySize) {
        return;
    }
    const std::size_t size = mpOperation->mSizeInBytes.Get();
    CheckOperationSize(ExpectedOperationSize(*layout, CorvelBytes(mpOperation), size));
}

CorvelActor* Sequence::OperationActor(const char* missing) {
    CorvelActor* const actor = GetSequenceActor(CalculateActorId(mpOperation, kRefOffset));
    if (actor == nullptr) {
        // The sequence name fills the %s in messages that have one, as in ActorPlayAnim; the
        // others ignore the extra argument.
        CorvelAssertFormat(missing, Name());
    }
    return actor;
}

CorvelCamera* Sequence::OperationCamera(const char* missing) {
    CorvelCamera* const camera = GetSequenceCamera(OpI32(mpOperation, kIdOffset));
    if (camera == nullptr) {
        CorvelAssertFormat(missing);
    }
    return camera;
}

CorvelVfx* Sequence::OperationVfx(const char* missing) {
    CorvelVfx* const vfx = GetSequenceVfx(OpI32(mpOperation, kIdOffset));
    if (vfx == nullptr) {
        CorvelAssertFormat(missing);
    }
    return vfx;
}

// A single count covers both arrays: n translation keys, then n rotation keys right behind them.
// With the count at 20, translations begin at 24 and rotations at 24 + n * sizeof(Key3d). Both
// pointers lead straight into the binary.
void Sequence::TransformSampled(CorvelTransformBase* object, std::size_t countOffset) {
    const long n = OpI32(mpOperation, countOffset);
    const auto* translations = OpAt<Key3d>(mpOperation, countOffset + 4);
    object->SetTranslationKeys(n, translations);
    object->SetRotationKeys(n, reinterpret_cast<const Key4d*>(translations + n));
}

// ---- actors

void Sequence::ActorCreate() {
    CheckOperationSize();
    // The list limit is tested before the pool is asked, so a full list does not take a slot that
    // nobody would free.
    const long slot = mActorCount < kMaxObjects ? mCreationInterface->GetNewActorIndex() : -1;
    if (slot < 0) {
        CorvelAssertFormat("ERROR : Sequence::actorCreate : Unable to request new sequence actor from pool");
        return;
    }
    CorvelActor* const actor = mCreationInterface->GetActorByIndex(slot);
    const float spawn[3] = {OpF32(mpOperation, 64), OpF32(mpOperation, 68), OpF32(mpOperation, 72)};
    if (!actor->InitActor(CalculateActorId(mpOperation, kRefOffset), OpAt<char>(mpOperation, 20), this,
                          OpF32(mpOperation, 52), OpI32(mpOperation, 56) != 0, OpI32(mpOperation, 60) != 0, spawn)) {
        // The slot is not in the list yet, so Stop would never return it; it has to be given back
        // here.
        mCreationInterface->FreeThisActorIndex(slot);
        return;
    }
    // Links to the actor created before this one. This must happen before the count grows, or the
    // actor would link to itself.
    actor->mpNext = mActorCount != 0 ? ActorAt(static_cast<std::uint8_t>(mActorCount - 1)) : nullptr;
    mActorIndexList[mActorCount++] = static_cast<std::uint8_t>(slot);
}

void Sequence::ActorTranslate() {
    CheckOperationSize();
    if (CorvelActor* actor = OperationActor("ERROR : Sequence::actorTranslate : actor hasn't been created")) {
        actor->SetTranslationKeys(OpI32(mpOperation, 20), OpAt<Key3d>(mpOperation, 24));
    }
}

void Sequence::ActorRotate() {
    CheckOperationSize();
    if (CorvelActor* actor = OperationActor("ERROR : Sequence::actorRotate : actor hasn't been created")) {
        actor->SetRotationKeys(OpI32(mpOperation, 20), OpAt<Key4d>(mpOperation, 24));
    }
}

void Sequence::ActorSetTargetPosition() {
    CheckOperationSize();
    CorvelActor* const actor = OperationActor("ERROR : Sequence::actorSetTargetPosition : actor hasn't been created");
    if (actor == nullptr) {
        return;
    }
    // Eight single-byte settings at bytes 32 to 39. Numbers 0 to 2 concern the move and 3 the stop
    // transition, 4 and 5 go to the actor itself, 6 is ground collision and 7 is the lerp to the
    // target.
    const auto* flags = OpAt<std::uint8_t>(mpOperation, 32);
    actor->SetAnimSpeed(OpF32(mpOperation, 104));
    actor->mTurnRate = OpF32(mpOperation, 116);
    actor->mStartFrame = OpI32(mpOperation, 188);
    actor->mBlendDuration = OpI32(mpOperation, 192);
    actor->mSourceBehavior = flags[4];
    actor->mDestBehavior = flags[5];
    CorvelActor::TargetPosParams params;
    params.mTargetPos[0] = OpF32(mpOperation, 20);
    params.mTargetPos[1] = OpF32(mpOperation, 24);
    params.mTargetPos[2] = OpF32(mpOperation, 28);
    params.mTargetPos[3] = 1.0f;
    params.mpMoveAnim = OpAt<char>(mpOperation, 40);
    params.mMoveSpeed = OpF32(mpOperation, 104);
    params.mMoveStartFrame = OpI32(mpOperation, 108);
    params.mMoveBlendDuration = OpI32(mpOperation, 112);
    params.mMoveSourceBehavior = flags[1];
    params.mMoveDestBehavior = flags[2];
    params.mpStopAnim = OpAt<char>(mpOperation, 120);
    params.mStopDist = OpF32(mpOperation, 196);
    params.mLerpDuration = OpF32(mpOperation, 200);
    params.mbMoveCustomTransition = flags[0] != 0;
    params.mbStopCustomTransition = flags[3] != 0;
    params.mbDoGroundCollision = flags[6] != 0;
    params.mbLerpToTarget = flags[7] != 0;
    actor->Tick(0.0f);
    actor->SetTargetPosition(params);
    // The order matters: the move speed from byte 104 is in force while the target is set, and
    // only then does the speed from byte 184 replace it.
    actor->SetAnimSpeed(OpF32(mpOperation, 184));
}

void Sequence::ActorSetTargetRotation() {
    CheckOperationSize();
    if (CorvelActor* actor = OperationActor("ERROR : Sequence::actorSetTargetRotation : actor hasn't been created")) {
        actor->mTurnRate = OpF32(mpOperation, 36);
        const float q[4] = {OpF32(mpOperation, 20), OpF32(mpOperation, 24), OpF32(mpOperation, 28),
                            OpF32(mpOperation, 32)};
        actor->SetTargetRotation(q);
    }
}

void Sequence::ActorPlayAnim() {
    CheckOperationSize();
    if (CorvelActor* actor = OperationActor("ERROR : Sequence::actorPlayAnim : actor hasn't been created for %s")) {
        // The speed is set first, so it is already in place when the animation starts.
        actor->SetAnimSpeed(OpF32(mpOperation, 84));
        actor->PlayAnim(OpAt<char>(mpOperation, 20), OpI32(mpOperation, 88) != 0, OpI32(mpOperation, 92),
                        OpI32(mpOperation, 96), OpI32(mpOperation, 100), OpI32(mpOperation, 104));
    }
}

void Sequence::ActorTransformSampled() {
    CheckOperationSize();
    if (CorvelActor* actor = OperationActor("ERROR : Sequence::actorTransform : actor hasn't been created")) {
        TransformSampled(actor, 20);
    }
}

void Sequence::ActorTransformSpline() {
    CorvelActor* const actor = OperationActor("ERROR : Sequence::actorTransform : actor hasn't been created");
    // The size depends on the six counts, so it is computed while the keys are handed over. The 20
    // bytes ahead are the header and the actor reference. This runs without an actor too, so the
    // size is checked either way.
    CheckOperationSize(20 + static_cast<long>(BaseTransformSpline(actor, CorvelBytes(mpOperation) + 20)));
}

void Sequence::ActorHeadTrack() {
    CheckOperationSize();
    if (CorvelActor* actor = OperationActor("ERROR : Sequence::actorHeadTrack : actor hasn't been created")) {
        actor->SetHeadTrackKeys(OpI32(mpOperation, 20), OpAt<Key3d>(mpOperation, 24));
    }
}

void Sequence::ActorLipSync() {
    CheckOperationSize();
    if (CorvelActor* actor = OperationActor("ERROR : Sequence::actorLipSync : actor hasn't been created")) {
        actor->SetLipSyncKeys(OpF32(mpOperation, 20), OpI32(mpOperation, 24), OpAt<Key1d>(mpOperation, 28));
    }
}

void Sequence::ActorEyeBlink() {
    CheckOperationSize();
    if (CorvelActor* actor = OperationActor("ERROR : Sequence::actorEyeBlink : actor hasn't been created")) {
        const long type = OpI32(mpOperation, 20);
        // Type 1 comes without keys, so the count and key bytes are not read for it.
        if (type == 1) {
            actor->SetEyeBlink(type, 0, nullptr);
        } else {
            actor->SetEyeBlink(type, OpI32(mpOperation, 24), OpAt<Key3d>(mpOperation, 28));
        }
    }
}

void Sequence::ActorAttach() {
    CheckOperationSize();
    CorvelActor* const actor = OperationActor("ERROR : Sequence::actorAttach: actor hasn't been created");
    if (actor == nullptr) {
        return;
    }
    const long state = OpI32(mpOperation, 100);
    if (state == 0) {
        // The target id is stored as four words, one for each byte, highest first: 1, 2, 3, 4
        // become 0x01020304.
        const unsigned long target = (OpU32(mpOperation, 20) << 24) + (OpU32(mpOperation, 24) << 16) +
                                     (OpU32(mpOperation, 28) << 8) + OpU32(mpOperation, 32);
        // The target must have been created earlier in this same sequence, otherwise the actor is
        // left unattached.
        if (GetSequenceActor(target) == nullptr) {
            CorvelAssertFormat("ERROR : Sequence::actorAttach : actor to attach to hasn't been created");
            return;
        }
        actor->AttachToActor(target, OpAt<char>(mpOperation, 36), OpAt<char>(mpOperation, 68));
    } else if (state == 1) {
        actor->DetachFromActor();
    }
}

void Sequence::ActorShowHide() {
    CheckOperationSize();
    if (CorvelActor* actor = OperationActor("ERROR : Sequence::actorShowHide: actor hasn't been created")) {
        // Zero shows and one hides, the reverse of a visibility flag. Other values change nothing.
        const long state = OpI32(mpOperation, 20);
        if (state == 0) {
            actor->Show();
        } else if (state == 1) {
            actor->Hide();
        }
    }
}

void Sequence::ActorEvent() {
    CheckOperationSize();
    if (CorvelActor* actor = OperationActor("ERROR : Sequence::actorEvent : actor hasn't been created")) {
        actor->ActorEvent(OpS8(mpOperation, 20), OpS8(mpOperation, 21), OpAt<char>(mpOperation, 22));
    }
}

// ---- cameras

void Sequence::CameraCreate() {
    CheckOperationSize();
    const long slot = mCameraCount < kMaxObjects ? mCreationInterface->GetNewCameraIndex() : -1;
    if (slot < 0) {
        CorvelAssertFormat("ERROR : Sequence::cameraCreate : Unable to create camera");
        return;
    }
    CorvelCamera* const camera = mCreationInterface->GetCameraByIndex(slot);
    // Must come before the camera is listed, or LastCamera would return this very camera.
    camera->mpNext = LastCamera();
    // Listed before InitCamera runs, so a lookup through the sequence from there can already find
    // it.
    mCameraIndexList[mCameraCount++] = static_cast<std::uint8_t>(slot);
    camera->InitCamera(this, OpI32(mpOperation, 4), OpF32(mpOperation, 40), OpAt<char>(mpOperation, 8));
    // Creating a camera is what marks the sequence as an IGC; one without cameras keeps the value
    // false from Initialize.
    mIsIGC = true;
}

void Sequence::CameraTransformSampled() {
    CheckOperationSize();
    if (CorvelCamera* camera =
            OperationCamera("ERROR : Sequence::cameraTransformSampled : camera has not been created")) {
        TransformSampled(camera, 8);
    }
}

void Sequence::CameraTransformSpline() {
    CorvelCamera* const camera =
        OperationCamera("ERROR : Sequence::cameraTransformSpline : camera has not been created");
    // The block starts at byte 8, after the header and the camera id. As with actors, the size is
    // checked even if the camera is missing.
    CheckOperationSize(8 + static_cast<long>(BaseTransformSpline(camera, CorvelBytes(mpOperation) + 8)));
}

void Sequence::CameraFOVSampled() {
    CheckOperationSize();
    if (CorvelCamera* camera = OperationCamera("ERROR : Sequence::cameraFOVSampled : camera has not been created")) {
        camera->SetFOVKeys(OpI32(mpOperation, 8), OpAt<Key1d>(mpOperation, 12));
    }
}

void Sequence::CameraFOVSpline() {
    CheckOperationSize();
    // Set from the operation before the lookup, so the active id changes even when no such camera
    // exists.
    mActiveCameraId = OpI32(mpOperation, 4);
    if (CorvelCamera* camera = OperationCamera("ERROR : Sequence::cameraFOVSpline : camera has not been created")) {
        camera->StopInterpolation(true);
        // The Coeff pointer selects the spline form of SetFOVKeys; CameraFOVSampled passes Key1d
        // to reach the sampled one.
        camera->SetFOVKeys(OpI32(mpOperation, 8), OpAt<Coeff>(mpOperation, 12));
    }
}

// ---- scripts and the screen

void Sequence::ScriptExecute() {
    // Only the size is checked and no script runs. The table entry keeps the opcode from being
    // reported as unknown.
    CheckOperationSize();
}

void Sequence::ScriptExecuteText() {}

void Sequence::ScriptEvent() {
    if (mScriptedEventsInterface == nullptr) {
        return;
    }
    CheckOperationSize();
    const std::int8_t size1 = OpS8(mpOperation, 5);
    // The second string's length byte follows the first string, so its place depends on size1:
    // with 3 it is at byte 9 and its text at 10. A negative size1 counts as 0 here, which keeps
    // the unsigned offset from wrapping.
    const std::size_t second = 6 + static_cast<std::size_t>(std::max<std::int8_t>(size1, 0));
    mScriptedEventsInterface->ScriptedEvents(OpS8(mpOperation, 4), size1, OpAt<char>(mpOperation, 6),
                                             OpS8(mpOperation, second), OpAt<char>(mpOperation, second + 1));
}

void Sequence::NoInterrupt() {
    CheckOperationSize();
    // Only the lowest bit counts: 1 and 3 block interruption, 0 and 2 allow it. A later operation
    // can switch it back.
    mNoInterrupt = (OpS8(mpOperation, 4) & 1) != 0;
}

void Sequence::LetterBox() {
    CheckOperationSize();
    if (mScreenFxInterface == nullptr) {
        return;
    }
    const float duration = OpF32(mpOperation, 8);
    if (OpI32(mpOperation, 4) != 0) {
        mScreenFxInterface->LetterBoxOn(duration);
    } else {
        mScreenFxInterface->LetterBoxOff(duration);
    }
}

void Sequence::ScreenFade() {
    CheckOperationSize();
    if (mScreenFxInterface == nullptr) {
        return;
    }
    const float duration = OpF32(mpOperation, 8);
    const float r = OpF32(mpOperation, 12);
    const float g = OpF32(mpOperation, 16);
    const float b = OpF32(mpOperation, 20);
    if (OpI32(mpOperation, 4) != 0) {
        mScreenFxInterface->ScreenFadeIn(r, g, b, duration);
    } else {
        mScreenFxInterface->ScreenFadeOut(r, g, b, duration);
    }
}

void Sequence::ScreenBlur() {
    CheckOperationSize();
    if (mScreenFxInterface == nullptr) {
        return;
    }
    // One count serves both arrays, with the colour keys starting right after the n intensity
    // keys. ScreenBloom uses the same layout.
    const long n = OpI32(mpOperation, 4);
    const auto* intensities = OpAt<Key1d>(mpOperation, 8);
    mScreenFxInterface->BlurStart(true, true, 0.0f);
    mScreenFxInterface->SetBlurIntensityKeys(n, intensities);
    mScreenFxInterface->SetBlurColorKeys(n, reinterpret_cast<const Key3d*>(intensities + n));
}

void Sequence::ScreenBloom() {
    CheckOperationSize();
    if (mScreenFxInterface == nullptr) {
        return;
    }
    const long n = OpI32(mpOperation, 4);
    const auto* intensities = OpAt<Key1d>(mpOperation, 8);
    mScreenFxInterface->BloomStart(true, true, 0.0f);
    mScreenFxInterface->SetBloomIntensityKeys(n, intensities);
    mScreenFxInterface->SetBloomColorKeys(n, reinterpret_cast<const Key3d*>(intensities + n));
}

void Sequence::ScreenDepth() {
    CheckOperationSize();
    if (mScreenFxInterface == nullptr) {
        return;
    }
    const long n = OpI32(mpOperation, 4);
    const auto* intensities = OpAt<Key1d>(mpOperation, 8);
    // Records which sequence owns the depth effect; Stop clears it again if it is still this one.
    mScreenFxInterface->mpSequence = this;
    mScreenFxInterface->DepthStart(true, true, 0.0f);
    mScreenFxInterface->SetDepthIntensityKeys(n, intensities);
    mScreenFxInterface->SetDepthDistanceKeys(n, intensities + n);
    // Three arrays share the count n: intensities, distances, then colours, which therefore start
    // 2 * n Key1d entries in.
    mScreenFxInterface->SetDepthColorKeys(n, reinterpret_cast<const Key3d*>(intensities + 2 * n));
}

// ---- effects

void Sequence::VfxCreate() {
    CheckOperationSize();
    // The sequence lists 32 effects while the pool holds 64: a 33rd would not fit the list.
    const long slot = mVfxCount < kMaxObjects ? mCreationInterface->GetNewVfxIndex() : -1;
    if (slot < 0) {
        CorvelAssertFormat("ERROR : Sequence::vfxCreate : Unable to create VFX");
        return;
    }
    CorvelVfx* const vfx = mCreationInterface->GetVfxByIndex(slot);
    vfx->mpNext = mVfxCount != 0 ? VfxAt(static_cast<std::uint8_t>(mVfxCount - 1)) : nullptr;
    // The position is kept in a member, in step with the slot list, so the pointer passed to
    // InitVfx stays valid after this handler returns. It has to be written before the count moves
    // on.
    auto& initial = mVfxInitialPos[mVfxCount];
    initial = {OpF32(mpOperation, 72), OpF32(mpOperation, 76), OpF32(mpOperation, 80)};
    mVfxIndexList[mVfxCount++] = static_cast<std::uint8_t>(slot);
    vfx->InitVfx(this, OpI32(mpOperation, 4), OpAt<char>(mpOperation, 8),
                 reinterpret_cast<const float(*)[3]>(initial.data()));
}

void Sequence::VfxTransformSampled() {
    CheckOperationSize();
    if (CorvelVfx* vfx = OperationVfx("ERROR : Sequence::vfxTransform : VFX has not been created")) {
        TransformSampled(vfx, 8);
    }
}

void Sequence::VfxTransformSpline() {
    CorvelVfx* const vfx = OperationVfx("ERROR : Sequence::vfxTransform : VFX has not been created");
    CheckOperationSize(8 + static_cast<long>(BaseTransformSpline(vfx, CorvelBytes(mpOperation) + 8)));
}

void Sequence::VfxOnOff() {
    CheckOperationSize();
    CorvelVfx* const vfx = OperationVfx("ERROR : Sequence::vfxOnOff : VFX has not been created");
    if (vfx == nullptr) {
        return;
    }
    // Stop and Kill are separate requests to the effect. Neither frees its slot, which stays with
    // the sequence until Stop runs.
    switch (OpI32(mpOperation, 8)) {
        case 0:
            vfx->Start();
            break;
        case 1:
            vfx->Stop();
            break;
        case 2:
            vfx->Kill();
            break;
        default:
            break;
    }
}

void Sequence::VfxAttachToActor() {
    CheckOperationSize();
    CorvelVfx* const vfx = OperationVfx("ERROR : Sequence::vfxAttachToActor : VFX has not been created");
    if (vfx == nullptr) {
        return;
    }
    // The effect's own id takes bytes 4 to 7, so the actor reference starts at 8 and its id words
    // are at 12 and 16.
    CorvelActor* const actor = GetSequenceActor(CalculateActorId(mpOperation, 8));
    const float offset[3] = {OpF32(mpOperation, 56), OpF32(mpOperation, 60), OpF32(mpOperation, 64)};
    // The offset is a local array, so the pointer is good only for the duration of this call.
    vfx->AttachToActor(actor, OpAt<char>(mpOperation, 24), &offset);
}

void Sequence::VfxAttachToScreen() {
    // The opcode keeps its table entry, so old data gets this clear message, and Tick then steps
    // over the operation.
    CorvelAssertFormat("VfxAttachToScreen has been deprecated.");
}

void Sequence::VfxAttachToAlert() {
    CorvelAssertFormat("VfxAttachToAlert has been deprecated.");
}

void Sequence::AudioPlaySeq() {
    // Checks the size and starts no sound. TimeGradient and FadeAlpha below likewise do no more
    // than this check.
    CheckOperationSize();
}
void Sequence::AudioPrimeStream() {}
void Sequence::AudioPlayStream() {}
void Sequence::TimeGradient() {
    CheckOperationSize();
}
void Sequence::FadeAlpha() {
    CheckOperationSize();
}

void Sequence::VoidCallback() {
    // The binary's function address is never called: no data may choose code to run.
    CheckOperationSize();
}

}  // namespace QV::Corvel
