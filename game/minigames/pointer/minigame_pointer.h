// One player's on-screen pointer in a mini-game: a human's follows the remote's cursor, a computer's
// replays a recording or is steered by the game toward targets. Each update it finds the selectable
// object under it and sends that object enter, leave, press and release events; games derive their own
// pointers and override the four handlers.
#pragma once
#include <cstdint>

#include "foundation/maths/time.h"
#include "foundation/maths/vector.h"
#include "frontend/engine/feng/fe_maths.h"
#include "game/minigames/base/minigame_component_fe_package.h"

class cSelectableObject;

class cMGComponentPointer : public cMiniGameComponentFEPackage {
public:
    enum ESelectionType : std::int32_t { EST_First = 0, EST_NearestZ = 1 };
    enum EPointerControl : std::int32_t { EPC_Human = 0, EPC_Playback = 1, EPC_Code = 2 };
    enum EPointerButton : std::int32_t { EPB_Accept = 0, EPB_Decline = 1 };

    // mx8Flags
    static constexpr std::uint8_t kHideOtherPointers = 0x01;
    static constexpr std::uint8_t kIgnoreRemote = 0x02;

    static constexpr float kSensitivity = 12.0f;
    static constexpr float kMaxCodeStep = 30.0f;
    static constexpr float kMinCodeStep = 0.1f;
    static constexpr float kShakeAmplitude = 30.0f;

    // The pointer images of players 0 to 3 ("P1" to "P4").
    static constexpr std::uint32_t kauPointerImageHashes[4] = {0x640, 0x641, 0x642, 0x643};

    using cMiniGameComponentFEPackage::Create;
    using cMiniGameComponentFEPackage::Init;
    void Destroy() override;
    void Deinit() override;
    void Render() override;
    void Update(const cTime* time) override;
    void OnMinigameStart() override;
    void OnMinigameEnd() override;

    virtual void Create(const char* package, std::uint8_t flags);
    // count objects found every classSize bytes from objects; streamName null for none. Called once the
    // package has loaded.
    virtual void Init(std::uint32_t player, cSelectableObject* objects, std::uint32_t classSize, std::uint32_t count,
                      ESelectionType selectionType, const char* streamName);
    virtual void OnPointerOver(cSelectableObject* object) { (void)object; }
    virtual void OnPointerOut(cSelectableObject* object) { (void)object; }
    virtual void OnPointerBtnDown(cSelectableObject* object, EPointerButton button, bool flag) {
        (void)object, (void)button, (void)flag;
    }
    virtual void OnPointerBtnUp(cSelectableObject* object, EPointerButton button, bool flag) {
        (void)object, (void)button, (void)flag;
    }

    // Code-driven pointers only; the first keeps the target's z.
    void SetTargetFEngPos(const FEVector2& target);
    void SetTargetFEngPos(const FEVector3& target);
    void SetButtonDown(EPointerButton button);
    void SetButtonUp(EPointerButton button);
    void Shake(float seconds);

    [[nodiscard]] cSelectableObject* SelectFirst() const;
    [[nodiscard]] cSelectableObject* SelectNearestZ() const;
    void ProcessBtn(cSelectableObject* object, EPointerButton button, bool down, bool changed);

    [[nodiscard]] cSelectableObject* SelectableObject(std::uint32_t i) const;
    // Where the own pointer image stands (the pointer plus its shake).
    [[nodiscard]] FEVector3 ImagePosition() const;
    [[nodiscard]] FEVector3 ConvertVirtualPosToFEngPos(const cVector& virtualPos) const;

    std::int32_t mInputIdx = -1;
    std::uint32_t muPlayerIdx = 0;
    float mSensitivity = 0.0f;
    cSelectableObject* mpaSelectableObjects = nullptr;
    std::uint32_t muNumSelectableObjects = 0;
    std::uint32_t muObjectClassSize = 0;
    cVector mVirtualPos{0.0f, 0.0f, 0.0f, 0.0f};
    FEVector3 mFEngPos;
    FEVector3 mShakeOffset;
    FEVector3 mTargetFEngPos;
    FEVector3 mFEngVelocity;
    cTime mShakeStartTime{0};
    float mShakeDuration = 0.0f;
    bool mIsShaking = false;
    ESelectionType mSelectionType = EST_First;
    EPointerControl m_InputType = EPC_Human;
    const char* mcpaVarTrackingStreamName = nullptr;
    bool maButtonsDown[2] = {};
    bool maButtonsPressed[2] = {};
    cSelectableObject* mpCurrentlySelectedObject = nullptr;
    float mrSelectionRadius = 0.0f;
    bool mPositionLocked = false;
    std::uint8_t mx8Flags = 0;

private:
    void ReadRemote();
    void MoveTowardTarget();
    void UpdateShake();
};
