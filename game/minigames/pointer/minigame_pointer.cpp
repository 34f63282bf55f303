/*
 * Moves one player's pointer, finds the selectable object under it and passes on enter, leave and
 * button events. The position and buttons come from the remote, a recording or code, as Init
 * decides, and all three meet in mFEngPos and the two button arrays. For a human, Render reads the
 * remote into them and Update acts on what was last stored there. Update picks the object, settles
 * any change of selection, handles the buttons, and only then moves a code-driven pointer. Objects
 * can refuse an event, so the selection may stay on an object the pointer has left.
 */
#include "game/minigames/pointer/minigame_pointer.h"

#include <cmath>
#include <cstddef>

#include "foundation/core/service.h"
#include "foundation/maths/rand_table.h"
#include "framework/services/shader_core_services.h"
#include "frontend/engine/feng/fe_object.h"
#include "frontend/engine/feng/fe_package.h"
#include "frontend/engine/interfaces/fe_platform_renderer.h"
#include "game/minigames/base/minigame_base.h"
#include "game/minigames/fe/minigame_fe_link.h"
#include "game/minigames/fe/selectable_object.h"
#include "game/minigames/tracker/variable_tracker.h"
#include "input/input_manager.h"
#include "input/pad/pad_manager.h"

namespace {

constexpr float kMinCursorMoveSquared = 4.0f;  // the remote's jitter of up to 2 virtual pixels is ignored

// The active render region's virtual size, as the remote's cursor is measured; a console-sized 640 x 480 when no region
// is active, so that a pointer made before the renderer (or in a headless test) still has a screen to live on.
void VirtualScreenSize(float* w, float* h) {
    int width = 0;
    int height = 0;
    const iShaderCoreServices* shader = Service<iShaderCoreServices>::Get();
    // A region with a zero side is turned down too, because the conversion to FEng coordinates
    // divides by half of each side.
    if (shader != nullptr && shader->ActiveRegionVirtualSize(width, height) && width > 0 && height > 0) {
        *w = static_cast<float>(width);
        *h = static_cast<float>(height);
        return;
    }
    *w = 640.0f;
    *h = 480.0f;
}

[[nodiscard]] float Length(const FEVector3& v) {
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

}  // namespace

// Starts with no selection, no stream and no button down. The input type set here is provisional,
// as Init chooses the real one.
void cMGComponentPointer::Create(const char* package, const std::uint8_t flags) {
    cMiniGameComponentFEPackage::Create();
    mpCurrentlySelectedObject = nullptr;
    mcpaVarTrackingStreamName = nullptr;
    PushPackage(package);
    mFEngVelocity = FEVector3{};
    m_InputType = EPC_Human;
    maButtonsDown[0] = maButtonsDown[1] = false;
    maButtonsPressed[0] = maButtonsPressed[1] = false;
    mPositionLocked = false;
    mx8Flags = flags;
}

void cMGComponentPointer::Destroy() {
    cMiniGameComponentFEPackage::Destroy();
}

// Keeps the objects pointer as it is given, so the array must outlive its use here. classSize is
// the size in bytes of one element, which may be of a class derived from cSelectableObject. A null
// streamName means that nothing is recorded or played back.
void cMGComponentPointer::Init(const std::uint32_t player, cSelectableObject* objects, const std::uint32_t classSize,
                               const std::uint32_t count, const ESelectionType selectionType, const char* streamName) {
    cMiniGameComponentFEPackage::Init();
    // Keeps the image index within 0 to 3; muPlayerIdx below still holds the player as given.
    const std::uint32_t own = player & 3;
    if ((mx8Flags & kHideOtherPointers) != 0) {
        for (std::uint32_t p = 0; p < 4; ++p) {
            if (p != own) {
                cFEngObject other;
                other.Init(mpFEPackage != nullptr ? mpFEPackage->FindObjectByHash(kauPointerImageHashes[p]) : nullptr);
                other.Hide();
            }
        }
    }
    FEObject* image = mpFEPackage != nullptr ? mpFEPackage->FindObjectByHash(kauPointerImageHashes[own]) : nullptr;
    mRootGroupWrapper.Init(image);
    // Lookups below the own image when it is a group; a plain image keeps the package's root for them.
    if (image != nullptr && image->Type == FE_Group) {
        // The check on Type is what makes this downcast valid.
        mpRootGroup = static_cast<FEGroup*>(image);
    }

    muPlayerIdx = player;
    mInputIdx = InputManager::GetControllerIndexFromPlayerIndex(static_cast<std::int32_t>(player));
    mpaSelectableObjects = objects;
    muObjectClassSize = classSize;
    // A null array counts as empty, so the selection loops never reach it.
    muNumSelectableObjects = objects != nullptr ? count : 0;
    mSelectionType = selectionType;

    const bool human = _mpGameBase != nullptr && _mpGameBase->IsPlayerHuman(player);
    // A human stays EPC_Human even with a stream name; the name then serves to register and start
    // the stream. A computer player without one is driven by code through SetTargetFEngPos and the
    // button setters.
    m_InputType = human ? EPC_Human : (streamName != nullptr ? EPC_Playback : EPC_Code);
    mSensitivity = kSensitivity;
    mIsShaking = false;
    mShakeOffset = FEVector3{};
    if (human && mInputIdx >= 0) {
        PlatformPadManager::SetPointerActive(mInputIdx, true);
    }

    float w = 0.0f;
    float h = 0.0f;
    VirtualScreenSize(&w, &h);
    // Spreads the players along the lower part of the screen. On 640 x 480, players 0 to 3 start
    // at x 192, 272, 352 and 432, all at y 420.
    mVirtualPos = cVector(w / 2.0f * (0.6f + 0.25f * static_cast<float>(player)), h / 2.0f * 1.75f, 0.0f, 0.0f);
    mFEngPos = ConvertVirtualPosToFEngPos(mVirtualPos);
    mTargetFEngPos = mFEngPos;

    mcpaVarTrackingStreamName = streamName;
    // Zero selects the plain point test in SelectFirst and SelectNearestZ. A radius set before
    // Init is lost here.
    mrSelectionRadius = 0.0f;
    if (streamName != nullptr) {
        // The tracker is handed the addresses of members with their sizes in bytes: 16 for four
        // floats, 12 for three, 2 for a pair of bools. A change to one of these types must be
        // matched here.
        gVariableTracker.SetIsRecordedVariable(&mVirtualPos, 16, "PointerVirtualPos", streamName, 4,
                                               eTrackedValue::Float);
        gVariableTracker.SetIsRecordedVariable(&mFEngPos, 12, "PointerFEngPos", streamName, 4, eTrackedValue::Float);
        gVariableTracker.SetIsRecordedVariable(maButtonsDown, 2, "ButtonsDown", streamName, 1, eTrackedValue::Bool);
        gVariableTracker.SetIsRecordedVariable(maButtonsPressed, 2, "ButtonsPressed", streamName, 1,
                                               eTrackedValue::Bool);
    }
}

void cMGComponentPointer::Deinit() {
    cMiniGameComponentFEPackage::Deinit();
    if (mInputIdx != -1) {
        PlatformPadManager::SetPointerActive(mInputIdx, false);
    }
}

void cMGComponentPointer::OnMinigameStart() {
    if (mcpaVarTrackingStreamName == nullptr) {
        return;
    }
    // Playback names its file before the stream starts; a human's stream starts without one.
    if (m_InputType == EPC_Playback) {
        gVariableTracker.SetPlaybackFile(mcpaVarTrackingStreamName, mcpaVarTrackingStreamName);
    }
    gVariableTracker.StartPlaybackRecord(mcpaVarTrackingStreamName);
}

void cMGComponentPointer::OnMinigameEnd() {
    // Sends the selected object a last button-up, whether or not a button is down, so that it
    // isn't left held when the game ends.
    if (mpCurrentlySelectedObject != nullptr &&
        mpCurrentlySelectedObject->UpdateSelectedInfo(static_cast<std::uint8_t>(muPlayerIdx),
                                                      ePointerSelectionAction_ButtonUp, ImagePosition())) {
        mpCurrentlySelectedObject->OnButtonUp(true);
    }
    if (mcpaVarTrackingStreamName != nullptr) {
        gVariableTracker.StopPlaybackRecord(mcpaVarTrackingStreamName);
    }
}

FEVector3 cMGComponentPointer::ConvertVirtualPosToFEngPos(const cVector& virtualPos) const {
    float w = 0.0f;
    float h = 0.0f;
    VirtualScreenSize(&w, &h);
    float screenW = 0.0f;
    float screenH = 0.0f;
    (void)cFEInterfacePlatform::DetermineFEngScreenDimensions(&screenW, &screenH, false);
    // Maps the screen to -1 to 1 about its centre, then to half the FEng size. On a width of 640,
    // x of 480 gives 0.5, a quarter of the FEng width right of centre.
    const float nx = (virtualPos.x - w / 2.0f) / (w / 2.0f);
    const float ny = (virtualPos.y - h / 2.0f) / (h / 2.0f);
    return FEVector3{screenW / 2.0f * nx, screenH / 2.0f * ny, 1.0f};
}

// Where the image was last put, shake included, or the zero vector without an image. Objects are
// told this position, while the hit tests use the unshaken mFEngPos.
FEVector3 cMGComponentPointer::ImagePosition() const {
    const FEObject* image = mRootGroupWrapper.GetObject();
    return image != nullptr ? image->GetPosition() : FEVector3{};
}

void cMGComponentPointer::ReadRemote() {
    float w = 0.0f;
    float h = 0.0f;
    VirtualScreenSize(&w, &h);
    std::int32_t x = 0;
    std::int32_t y = 0;
    // When locked, shaking or without a reading, the pointer keeps its last position, but the
    // buttons are still read below.
    if (!mPositionLocked && !mIsShaking && mInputIdx >= 0 &&
        PlatformPadManager::GetWiiCursorPosition(static_cast<std::uint8_t>(mInputIdx), &x, &y, nullptr)) {
        const float dx = static_cast<float>(x) - mVirtualPos.x;
        const float dy = static_cast<float>(y) - mVirtualPos.y;
        // Measured from the stored position, so slow drift adds up until it counts. A move of (2,
        // 0) gives 4 and is ignored; (2, 1) gives 5 and is taken.
        if (dx * dx + dy * dy > kMinCursorMoveSquared) {
            mVirtualPos = cVector(static_cast<float>(x), static_cast<float>(y), 0.0f, 0.0f);
        }
    }
    // Clamps even when no new reading came, since the screen size is fetched afresh on each call
    // and may have shrunk.
    mVirtualPos.x = mVirtualPos.x < 0.0f ? 0.0f : (mVirtualPos.x > w ? w : mVirtualPos.x);
    mVirtualPos.y = mVirtualPos.y < 0.0f ? 0.0f : (mVirtualPos.y > h ? h : mVirtualPos.y);
    mFEngPos = ConvertVirtualPosToFEngPos(mVirtualPos);
    // A human without a controller has no buttons to read.
    if (mInputIdx < 0) {
        return;
    }
    const sLocalGameInput& input = InputManager::GetControllerGameInput(static_cast<std::uint8_t>(mInputIdx));
    maButtonsDown[0] = input.Accept;
    maButtonsDown[1] = input.Decline;
    maButtonsPressed[0] = input.AcceptPressed;
    maButtonsPressed[1] = input.DeclinePressed;
}

void cMGComponentPointer::Render() {
    if (m_InputType == EPC_Human && (mx8Flags & kIgnoreRemote) == 0) {
        ReadRemote();
    }
    const FEVector3 image{mFEngPos.x + mShakeOffset.x, mFEngPos.y + mShakeOffset.y, mFEngPos.z + mShakeOffset.z};
    if (FEObject* object = mRootGroupWrapper.GetObject()) {
        object->SetPosition(image, false);
    }
    // Comes after the image is moved, so the object gets this frame's position and not the last
    // one's.
    if (mpCurrentlySelectedObject != nullptr) {
        mpCurrentlySelectedObject->UpdateFromPointer(static_cast<std::uint8_t>(muPlayerIdx), ImagePosition());
    }
}

// Steps by muObjectClassSize because indexing the base pointer would step by the size of
// cSelectableObject and land inside a larger derived element. With a size of 200, object 2 starts
// at byte 400. The base must lie at the start of each element.
cSelectableObject* cMGComponentPointer::SelectableObject(const std::uint32_t i) const {
    auto* bytes = reinterpret_cast<std::byte*>(mpaSelectableObjects);
    return reinterpret_cast<cSelectableObject*>(bytes + static_cast<std::size_t>(i) * muObjectClassSize);
}

// Array order is the priority: where objects overlap, the earliest wins, whatever its depth.
cSelectableObject* cMGComponentPointer::SelectFirst() const {
    for (std::uint32_t i = 0; i < muNumSelectableObjects; ++i) {
        cSelectableObject* object = SelectableObject(i);
        float squared = 0.0f;
        const bool over = mrSelectionRadius == 0.0f
                              ? object->IsPointerOverObject(mFEngPos)
                              : object->IsPointerOverObject(mFEngPos, mrSelectionRadius, &squared);
        if (over) {
            return object;
        }
    }
    return nullptr;
}

// Picks the object with the smallest z among those under the pointer, or null when there is none.
cSelectableObject* cMGComponentPointer::SelectNearestZ() const {
    cSelectableObject* chosen = nullptr;
    float chosenSquared = 0.0f;
    for (std::uint32_t i = 0; i < muNumSelectableObjects; ++i) {
        cSelectableObject* object = SelectableObject(i);
        float squared = 0.0f;
        bool over = false;
        if (mrSelectionRadius == 0.0f) {
            over = object->IsPointerOverObject(mFEngPos);
        } else {
            // With a radius, a later object must be closer to the pointer than the chosen one
            // before its depth is even compared, so it needs both to take over.
            over = object->IsPointerOverObject(mFEngPos, mrSelectionRadius, &squared) &&
                   (chosen == nullptr || squared < chosenSquared);
        }
        if (!over) {
            continue;
        }
        // On equal depth the earlier object stays.
        if (chosen == nullptr || object->GetPosition().z < chosen->GetPosition().z) {
            chosen = object;
            chosenSquared = squared;
        }
    }
    return chosen;
}

// Calls the pointer's own hook first, even with a null object, then the object's handler if
// UpdateSelectedInfo accepts the event.
void cMGComponentPointer::ProcessBtn(cSelectableObject* object, const EPointerButton button, const bool down,
                                     const bool changed) {
    if (!changed) {
        return;
    }
    const auto player = static_cast<std::uint8_t>(muPlayerIdx);
    if (down) {
        OnPointerBtnDown(object, button, true);
        if (object != nullptr &&
            object->UpdateSelectedInfo(player, ePointerSelectionAction_ButtonDown, ImagePosition())) {
            object->OnButtonDown(true);
        }
        return;
    }
    OnPointerBtnUp(object, button, true);
    if (object != nullptr && object->UpdateSelectedInfo(player, ePointerSelectionAction_ButtonUp, ImagePosition())) {
        object->OnButtonUp(true);
    }
}

void cMGComponentPointer::Update(const cTime* /*time*/) {
    cSelectableObject* candidate = nullptr;
    if (mSelectionType == EST_First) {
        candidate = SelectFirst();
    } else if (mSelectionType == EST_NearestZ) {
        candidate = SelectNearestZ();
    }
    const auto player = static_cast<std::uint8_t>(muPlayerIdx);
    // The old object is told of the leave before the new one hears of the enter. The pointer's own
    // hooks run before the object answers, so they are called for a refused change too.
    if (candidate != mpCurrentlySelectedObject) {
        bool refused = false;
        if (mpCurrentlySelectedObject != nullptr) {
            OnPointerOut(mpCurrentlySelectedObject);
            if (mpCurrentlySelectedObject->UpdateSelectedInfo(player, ePointerSelectionAction_Out, ImagePosition())) {
                mpCurrentlySelectedObject->OnMouseOut();
            } else {
                refused = true;  // a held object keeps the pointer
            }
        }
        if (!refused && candidate != nullptr) {
            OnPointerOver(candidate);
            if (candidate->UpdateSelectedInfo(player, ePointerSelectionAction_Over, ImagePosition())) {
                candidate->OnMouseOver();
            } else {
                refused = true;
            }
        }
        if (!refused) {
            mpCurrentlySelectedObject = candidate;
        }
    }

    const bool down = maButtonsDown[0] || maButtonsDown[1];
    // The two buttons act as one. Pressing the second while the first is held counts as a new
    // press, but releasing one while the other stays down is no change; the release comes when
    // both are up.
    const bool changed = (maButtonsDown[0] && maButtonsPressed[0]) || (maButtonsDown[1] && maButtonsPressed[1]) ||
                         (!down && (maButtonsPressed[0] || maButtonsPressed[1]));
    ProcessBtn(mpCurrentlySelectedObject, EPB_Accept, down, changed);

    // Must stay after ProcessBtn, because MoveTowardTarget clears the pressed flags and would wipe
    // out a click set by code. The new position counts in the next Update's selection.
    if (m_InputType == EPC_Code) {
        MoveTowardTarget();
    }
    UpdateShake();
}

void cMGComponentPointer::MoveTowardTarget() {
    FEVector3& v = mFEngVelocity;
    // Averages the old velocity with the distance left, which makes the pointer ease in, swing
    // past and return. From rest with 100 to go, and no limit reached, it stands at 50, 100, 125,
    // 125, then 112.5.
    v.x = (v.x + (mTargetFEngPos.x - mFEngPos.x)) * 0.5f;
    v.y = (v.y + (mTargetFEngPos.y - mFEngPos.y)) * 0.5f;
    v.z = v.z * 0.5f;
    const float length = Length(v);
    if (length > kMaxCodeStep) {
        const float scale = kMaxCodeStep / length;
        v = FEVector3{v.x * scale, v.y * scale, v.z * scale};
    } else if (length < kMinCodeStep) {
        // Ends the creeping near the target; the pointer can come to rest up to twice kMinCodeStep
        // away from it.
        v = FEVector3{};
    }
    mFEngPos.x += v.x;
    mFEngPos.y += v.y;
    mFEngPos.z = 1.0f;
    // The flags mark a change for one Update only; left set, a held button would be reported as
    // pressed again each time.
    maButtonsPressed[0] = maButtonsPressed[1] = false;
}

// Makes a new offset on each Update while shaking. Only the drawn image moves, as Render adds the
// offset without changing mFEngPos.
void cMGComponentPointer::UpdateShake() {
    if (!mIsShaking) {
        mShakeOffset = FEVector3{};
        return;
    }
    const float a = NextRand01();
    const float b = NextRand01();
    // Centres the draw on zero: 0 gives minus half the amplitude, 0.5 gives none and 1 gives plus
    // half.
    mShakeOffset =
        FEVector3{kShakeAmplitude * b - kShakeAmplitude / 2.0f, kShakeAmplitude * a - kShakeAmplitude / 2.0f, 0.0f};
    const cTime elapsed = GetMiniGameFEngTime() - mShakeStartTime;
    if (static_cast<float>(elapsed.mTicks) / static_cast<float>(cTime::kTicksPerSecond) > mShakeDuration) {
        mIsShaking = false;  // this update's offset stays until the next
    }
}

// Does nothing for a human or a playback pointer, so callers needn't check the input type. The
// target's z is left alone.
void cMGComponentPointer::SetTargetFEngPos(const FEVector2& target) {
    if (m_InputType == EPC_Code) {
        mTargetFEngPos.x = target.x;
        mTargetFEngPos.y = target.y;
    }
}

void cMGComponentPointer::SetTargetFEngPos(const FEVector3& target) {
    if (m_InputType == EPC_Code) {
        // The z is stored but plays no part in the movement, which follows x and y and holds the
        // pointer's z at 1.
        mTargetFEngPos = target;
    }
}

void cMGComponentPointer::SetButtonDown(const EPointerButton button) {
    if (m_InputType != EPC_Code || (button != EPB_Accept && button != EPB_Decline)) {
        return;
    }
    // Read before the button is marked down, so that pressed means it was up until now.
    maButtonsPressed[button] = !maButtonsDown[button];
    maButtonsDown[button] = true;
}

void cMGComponentPointer::SetButtonUp(const EPointerButton button) {
    if (m_InputType != EPC_Code || (button != EPB_Accept && button != EPB_Decline)) {
        return;
    }
    // Releasing a button that is already up is no change. A down and an up without an Update
    // between them show as an up alone, so code that wants a full click must let one Update pass.
    maButtonsPressed[button] = maButtonsDown[button];
    maButtonsDown[button] = false;
}

// A call during a shake restarts its time with the new length. Even with 0 seconds the next Update
// gives an offset, since the time is checked after the offset is made.
void cMGComponentPointer::Shake(const float seconds) {
    mShakeStartTime = GetMiniGameFEngTime();
    mShakeDuration = seconds;
    mIsShaking = true;
}
