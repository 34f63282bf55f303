/*
 * Drives effects and screen effects from keyed channels and manages the pools that actors, cameras
 * and effects come from. Effects build a matrix from their channels and pass it to UpdateMatrix;
 * screen effects pass each evaluated value to a setter hook or, for focus distance, to the
 * sequence's cameras. The hooks defined here only report, so the visible work belongs to a game's
 * own versions. Each pool pairs an object list with an array of links: a free slot holds the next
 * free index, a taken one a marker. Initialize must create the objects before indexes are handed
 * out.
 */
#include <algorithm>

#include "animation/corvel/corvel_runtime.h"

namespace QV::Corvel {

namespace {
// Focus distances below this are replaced by the default.
constexpr float kNearestFocus = 0.25f;
constexpr float kDefaultFocus = 10.0f;
}  // namespace

// ---- effects

void CorvelVfx::InitVfx(Sequence* pSequence, long id, const char* name, const float (*initialPos)[3]) {
    // Clears earlier keys, so it must come before the key setters. The name and position are kept
    // as pointers, not copied, and have to outlive their use in Start.
    InitBase(pSequence);
    mVfxId = id;
    mpVfxName = name;
    mpInitialPos = initialPos;
    mType = 0;
}

void CorvelVfx::ReInitVfx() {
    // The qualified call runs this class's own version even if a derived class has its own
    // InitVfx.
    CorvelVfx::InitVfx(nullptr, 0, nullptr, nullptr);
}

// Puts the position in row 3, including its w of 1, and returns whether it is final.
bool CorvelVfx::PlaceTranslation(float (*matrix)[4]) {
    float p[4];
    GetPosition(p, 1.0f);  // sets mTransDone once the position is final
    std::copy(p, p + 4, matrix[3]);
    return mTransDone;
}

// Rotation is evaluated before translation because it writes into the same matrix; the position
// then goes on top. If neither channel is active, UpdateMatrix is not called and the effect stays
// where it was.
void CorvelVfx::Tick(float fDeltaSec) {
    CorvelMath& maths = CorvelMaths();
    float matrix[4][4];
    maths.Mat44flt_SetIdentity44(&matrix[0][0]);
    bool handOver = false;
    if (!mRotDone) {
        TickRotBase(fDeltaSec);
        GetRotation34(matrix);
        handOver = true;
    }
    if (!mTransDone) {
        TickTransBase(fDeltaSec);
        (void)PlaceTranslation(matrix);
        handOver = true;
    } else if (handOver) {
        // The rotation is still running but the translation has ended, so there is no position
        // from this tick and the first three entries of row 3 go out as zero.
        matrix[3][0] = matrix[3][1] = matrix[3][2] = 0.0f;
    }
    if (handOver) {
        UpdateMatrix(matrix);
    }
}

// Placement has three sources, in this order: translation keys, the initial position, or else the
// identity matrix. The name is checked first, so an unnamed effect is neither placed nor created.
void CorvelVfx::Start() {
    if (mpVfxName == nullptr) {
        CorvelAssertFormat("ERROR : CorvelVfx::start : VFX name was not set");
        return;
    }
    CorvelMath& maths = CorvelMaths();
    float matrix[4][4];
    maths.Mat44flt_SetIdentity44(&matrix[0][0]);
    if (mTransInterp.mNumKeys != 0) {
        mTransDone = false;
        // A zero step evaluates the keys at their starting time without using any up. The flag was
        // lowered just before, so later ticks carry on unless the first value is already final.
        TickTransBase(0.0f);
        (void)PlaceTranslation(matrix);
    } else if (mpInitialPos != nullptr) {
        const float initial[4] = {(*mpInitialPos)[0], (*mpInitialPos)[1], (*mpInitialPos)[2], 1.0f};
        // GetPosition applies the relative matrix by itself, whereas the initial position bypasses
        // it and needs the step here.
        if (InstanceRelative()) {
            maths.Vec4flt_Mat44fltMultiply44(initial, RelativeMatrix(), matrix[3]);
        } else {
            maths.Vec4flt_Copy4(initial, matrix[3]);
        }
    }
    // The game's effect shows up where it was last placed, so it is placed before it is made.
    UpdateMatrix(matrix);
    // A failed creation is only reported; nothing is undone.
    if (!CreateVfx(mpVfxName)) {
        CorvelReportFormat("ERROR : CorvelVfx::start : Unable to create VFX [%s] in sequence [%s]", mpVfxName,
                           mpSequence != nullptr ? mpSequence->Name() : "");
    }
}

void CorvelVfx::Stop() {
    CorvelAssertFormat(kCorvelHookReport);
}
void CorvelVfx::Kill() {
    CorvelAssertFormat(kCorvelHookReport);
}
void CorvelVfx::UpdateMatrix(const float (*)[4]) {
    CorvelAssertFormat(kCorvelHookReport);
}
bool CorvelVfx::CreateVfx(const char*) {
    CorvelAssertFormat(kCorvelHookReport);
    // Returning false makes Start report that the effect could not be created.
    return false;
}
void CorvelVfx::AttachToActor(CorvelActor*, const char*, const float (*)[3]) {
    CorvelAssertFormat(kCorvelHookReport);
}
bool CorvelVfx::IsVfxAttachedToActor() {
    CorvelAssertFormat(kCorvelHookReport);
    return false;
}

// ---- screen effects

void CorvelScreenFx::Initialize() {
    for (Interpolator* interp : {&mBlurIntensityInterp, &mBlurColorInterp, &mBloomIntensityInterp, &mBloomColorInterp,
                                 &mDepthIntensityInterp, &mDepthDistanceInterp, &mDepthColorInterp}) {
        interp->Reset();
    }
    mDoBlurIntensityInterp = mDoBlurColorInterp = mDoBloomIntensityInterp = mDoBloomColorInterp = false;
    mDoDepthIntensityInterp = mDoDepthDistanceInterp = mDoDepthColorInterp = mLetterBoxIsOn = false;
}

// The hooks from here to ScreenFadeOut draw nothing. Tick calls the intensity and colour setters
// once per step while their channel is active, so a game's versions should expect repeated calls.
void CorvelScreenFx::LetterBoxOn(float) {
    CorvelAssertFormat(kCorvelHookReport);
}
void CorvelScreenFx::BlurStart(bool, bool, float) {
    CorvelAssertFormat(kCorvelHookReport);
}
void CorvelScreenFx::BlurSetIntensity(float) {
    CorvelAssertFormat(kCorvelHookReport);
}
void CorvelScreenFx::BlurSetColor(float, float, float) {
    CorvelAssertFormat(kCorvelHookReport);
}
void CorvelScreenFx::BloomStart(bool, bool, float) {
    CorvelAssertFormat(kCorvelHookReport);
}
void CorvelScreenFx::BloomSetIntensity(float) {
    CorvelAssertFormat(kCorvelHookReport);
}
void CorvelScreenFx::BloomSetColor(float, float, float) {
    CorvelAssertFormat(kCorvelHookReport);
}
void CorvelScreenFx::DepthStart(bool, bool, float) {
    CorvelAssertFormat(kCorvelHookReport);
}
void CorvelScreenFx::DepthSetIntensity(float) {
    CorvelAssertFormat(kCorvelHookReport);
}
void CorvelScreenFx::DepthSetColor(float, float, float) {
    CorvelAssertFormat(kCorvelHookReport);
}
void CorvelScreenFx::ScreenFadeIn(float, float, float, float) {
    CorvelAssertFormat(kCorvelHookReport);
}
void CorvelScreenFx::ScreenFadeOut(float, float, float, float) {
    CorvelAssertFormat(kCorvelHookReport);
}

// This setter and the six after it work in pairs: arm the interpolator, then raise the flag that
// makes Tick look at it. The flag stays up until the final value has been read.
void CorvelScreenFx::SetBlurIntensityKeys(long n, const Key1d* keys) {
    mBlurIntensityInterp.Arm(n, keys, Interpolator::kKey1d);
    mDoBlurIntensityInterp = true;
}
void CorvelScreenFx::SetBlurColorKeys(long n, const Key3d* keys) {
    mBlurColorInterp.Arm(n, keys, Interpolator::kKey3d);
    mDoBlurColorInterp = true;
}
void CorvelScreenFx::SetBloomIntensityKeys(long n, const Key1d* keys) {
    mBloomIntensityInterp.Arm(n, keys, Interpolator::kKey1d);
    mDoBloomIntensityInterp = true;
}
void CorvelScreenFx::SetBloomColorKeys(long n, const Key3d* keys) {
    mBloomColorInterp.Arm(n, keys, Interpolator::kKey3d);
    mDoBloomColorInterp = true;
}
void CorvelScreenFx::SetDepthIntensityKeys(long n, const Key1d* keys) {
    mDepthIntensityInterp.Arm(n, keys, Interpolator::kKey1d);
    mDoDepthIntensityInterp = true;
}
void CorvelScreenFx::SetDepthDistanceKeys(long n, const Key1d* keys) {
    mDepthDistanceInterp.Arm(n, keys, Interpolator::kKey1d);
    mDoDepthDistanceInterp = true;
}
void CorvelScreenFx::SetDepthColorKeys(long n, const Key3d* keys) {
    mDepthColorInterp.Arm(n, keys, Interpolator::kKey3d);
    mDoDepthColorInterp = true;
}

namespace {

// One float channel: tick, evaluate, end it when final, then hand the value over.
template <class Hand>
void CorvelTickFloatChannel(bool& active, Interpolator& interp, float dt, Hand hand) {
    if (!active) {
        return;
    }
    interp.Tick(dt);
    float v = 0.0f;
    // The channel is closed before the value is handed over, so the final value still arrives. If
    // the callback sets new keys, the flag it raises is not lowered again afterwards.
    if (interp.GetFloatValue(v, 1.0f)) {
        active = false;
    }
    hand(v);
}

// The same steps for a three-part value, passed on as separate arguments.
template <class Hand>
void CorvelTickColourChannel(bool& active, Interpolator& interp, float dt, Hand hand) {
    if (!active) {
        return;
    }
    interp.Tick(dt);
    float v[3];
    if (interp.GetVector3Value(v)) {
        active = false;
    }
    hand(v[0], v[1], v[2]);
}

}  // namespace

void CorvelScreenFx::TickFocusDistance(float dt) {
    CorvelTickFloatChannel(mDoDepthDistanceInterp, mDepthDistanceInterp, dt, [this](float v) {
        // A value of 0.1 becomes 10, while exactly 0.25 is kept. NaN fails the comparison and also
        // becomes the default.
        const float distance = v >= kNearestFocus ? v : kDefaultFocus;
        // A sequence that made no camera has nowhere to put it.
        CorvelCamera* camera = mpSequence != nullptr ? mpSequence->LastCamera() : nullptr;
        // Every camera reachable from LastCamera gets the same distance, whichever of them is in
        // view.
        for (; camera != nullptr; camera = camera->mpNext) {
            camera->mFocusDistance = distance;
        }
    });
}

// Finished or unset channels return at once, so calling this with no keys costs little and
// triggers no hook.
void CorvelScreenFx::Tick(float dt) {
    CorvelTickFloatChannel(mDoBlurIntensityInterp, mBlurIntensityInterp, dt, [this](float v) { BlurSetIntensity(v); });
    CorvelTickColourChannel(mDoBlurColorInterp, mBlurColorInterp, dt,
                            [this](float r, float g, float b) { BlurSetColor(r, g, b); });
    CorvelTickFloatChannel(mDoBloomIntensityInterp, mBloomIntensityInterp, dt,
                           [this](float v) { BloomSetIntensity(v); });
    CorvelTickColourChannel(mDoBloomColorInterp, mBloomColorInterp, dt,
                            [this](float r, float g, float b) { BloomSetColor(r, g, b); });
    CorvelTickFloatChannel(mDoDepthIntensityInterp, mDepthIntensityInterp, dt,
                           [this](float v) { DepthSetIntensity(v); });
    TickFocusDistance(dt);
    CorvelTickColourChannel(mDoDepthColorInterp, mDepthColorInterp, dt,
                            [this](float r, float g, float b) { DepthSetColor(r, g, b); });
}

// ---- pools

namespace {

// Creates the objects and chains all slots as free. For four slots the links are 1, 2, 3 and the
// end marker, with the head at 0. A null from create is stored as it is and dealt with when the
// slot is taken.
template <class T, std::size_t N, class Create>
void CorvelFillPool(std::array<T*, N>& list, std::array<long, N>& elements, long& head, Create create) {
    head = 0;
    for (std::size_t i = 0; i < N; ++i) {
        list[i] = create(static_cast<long>(i));
        elements[i] = static_cast<long>(i) + 1;
    }
    // Replaces the last link, which would otherwise point one past the array. N must be at least
    // 1.
    elements[N - 1] = CorvelCreationInterface::kSlotEnd;
}

// Rebuilds the free chain without touching the objects. Slots in use become free as well, so
// indexes handed out earlier are no longer valid.
template <std::size_t N>
void CorvelRelinkPool(std::array<long, N>& elements, long& head) {
    head = 0;
    for (std::size_t i = 0; i < N; ++i) {
        elements[i] = static_cast<long>(i) + 1;
    }
    elements[N - 1] = CorvelCreationInterface::kSlotEnd;
}

// Pops the first free slot and returns its index, or -1 if there is none.
template <class T, std::size_t N>
long CorvelTakeSlot(std::array<T*, N>& list, std::array<long, N>& elements, long& head) {
    if (head < 0 || head >= static_cast<long>(N)) {
        return -1;
    }
    const long slot = head;
    // The head stays on this slot, so later calls stop here too until a freed slot is put in front
    // of it.
    if (list[static_cast<std::size_t>(slot)] == nullptr) {
        // The game gave no object for it: reported, and the pool counts as exhausted.
        CorvelAssertNow();
        return -1;
    }
    // The link must be read before the marker overwrites it. From a fresh pool this returns 0,
    // sets the head to 1 and marks slot 0 as taken.
    head = elements[static_cast<std::size_t>(slot)];
    elements[static_cast<std::size_t>(slot)] = CorvelCreationInterface::kSlotInUse;
    return slot;
}

template <std::size_t N>
void CorvelFreeSlot(std::array<long, N>& elements, long& head, long index) {
    // The marker test catches a second release of the same slot, which would otherwise put it in
    // the chain twice and hand one object to two users.
    if (index < 0 || index >= static_cast<long>(N) ||
        elements[static_cast<std::size_t>(index)] != CorvelCreationInterface::kSlotInUse) {
        CorvelAssertNow();
        return;
    }
    // The slot goes to the front, so the one released last is reused first. Releasing 2 with the
    // head at 5 links 2 to 5, and the next take returns 2.
    elements[static_cast<std::size_t>(index)] = head;
    head = index;
}

template <class T, std::size_t N>
T* CorvelSlotObject(const std::array<T*, N>& list, const std::array<long, N>& elements, long index) {
    if (index < 0 || index >= static_cast<long>(N)) {
        CorvelAssertNow();
        return nullptr;
    }
    // Reading a slot that is not taken is reported, but its object is still returned; only an
    // index outside the pool gives null.
    if (elements[static_cast<std::size_t>(index)] != CorvelCreationInterface::kSlotInUse) {
        CorvelAssertNow();
    }
    return list[static_cast<std::size_t>(index)];
}

}  // namespace

// A repeated call does nothing, which keeps existing objects from being created again and their
// pointers lost.
void CorvelCreationInterface::Initialize() {
    if (mIsInitialized) {
        return;
    }
    mIsInitialized = true;
    mMaxActor = kMaxActors;
    mMaxCamera = kMaxCameras;
    mMaxVfx = kMaxVfx;
    CorvelFillPool(mpCorvelActorList, mActorsListElements, mNextActor, [this](long i) { return CreateCorvelActor(i); });
    CorvelFillPool(mpCorvelCameraList, mCamerasListElements, mNextCamera,
                   [this](long i) { return CreateCorvelCamera(i); });
    CorvelFillPool(mpCorvelVfxList, mVfxListElements, mNextVfx, [this](long i) { return CreateCorvelVfx(i); });
}

// Frees every slot and resets the objects while keeping them allocated. Whoever still holds an
// index or object must drop it before this call.
void CorvelCreationInterface::Reinitialize() {
    if (!mIsInitialized) {
        CorvelAssertNow();
        return;
    }
    CorvelRelinkPool(mActorsListElements, mNextActor);
    CorvelRelinkPool(mCamerasListElements, mNextCamera);
    CorvelRelinkPool(mVfxListElements, mNextVfx);
    for (CorvelActor* actor : mpCorvelActorList) {
        if (actor != nullptr) {
            actor->ReInitActor();
        }
    }
    for (CorvelCamera* camera : mpCorvelCameraList) {
        if (camera != nullptr) {
            camera->ReInitCamera();
        }
    }
    for (CorvelVfx* vfx : mpCorvelVfxList) {
        if (vfx != nullptr) {
            vfx->ReInitVfx();
        }
    }
}

// Lowers the flag so that a later Initialize fills the pools anew. The Delete functions are called
// for empty entries too, unlike the loops in Reinitialize, so they have to accept null.
void CorvelCreationInterface::Shutdown() {
    if (!mIsInitialized) {
        return;
    }
    mIsInitialized = false;
    for (CorvelActor* actor : mpCorvelActorList) {
        DeleteCorvelActor(actor);
    }
    for (CorvelCamera* camera : mpCorvelCameraList) {
        DeleteCorvelCamera(camera);
    }
    for (CorvelVfx* vfx : mpCorvelVfxList) {
        DeleteCorvelVfx(vfx);
    }
}

long CorvelCreationInterface::GetNewActorIndex() {
    // An exhausted actor pool is reported here; for cameras and effects the caller just gets -1.
    if (mNextActor == kSlotEnd) {
        CorvelAssertNow();
        return -1;
    }
    const long slot = CorvelTakeSlot(mpCorvelActorList, mActorsListElements, mNextActor);
    // Actors are initialized on being taken. Cameras and effects need arguments for that, so their
    // index functions leave it out.
    if (slot >= 0) {
        mpCorvelActorList[static_cast<std::size_t>(slot)]->InitActor();
    }
    return slot;
}

long CorvelCreationInterface::GetNewCameraIndex() {
    return CorvelTakeSlot(mpCorvelCameraList, mCamerasListElements, mNextCamera);
}

long CorvelCreationInterface::GetNewVfxIndex() {
    return CorvelTakeSlot(mpCorvelVfxList, mVfxListElements, mNextVfx);
}

// Only the slot is released; the object stays in the list for the next user and is not reset here.
void CorvelCreationInterface::FreeThisActorIndex(long index) {
    CorvelFreeSlot(mActorsListElements, mNextActor, index);
}

void CorvelCreationInterface::FreeThisCameraIndex(long index) {
    CorvelFreeSlot(mCamerasListElements, mNextCamera, index);
}

void CorvelCreationInterface::FreeThisVfxIndex(long index) {
    CorvelFreeSlot(mVfxListElements, mNextVfx, index);
}

CorvelActor* CorvelCreationInterface::GetActorByIndex(long index) {
    return CorvelSlotObject(mpCorvelActorList, mActorsListElements, index);
}

CorvelCamera* CorvelCreationInterface::GetCameraByIndex(long index) {
    return CorvelSlotObject(mpCorvelCameraList, mCamerasListElements, index);
}

CorvelVfx* CorvelCreationInterface::GetVfxByIndex(long index) {
    return CorvelSlotObject(mpCorvelVfxList, mVfxListElements, index);
}

void CorvelScriptedEvents::ScriptedEvents(std::int32_t, std::int32_t, const char*, std::int32_t, const char*) {
    // The base version only reports the event and ignores its arguments.
    CorvelAssertNow();
}

}  // namespace QV::Corvel
