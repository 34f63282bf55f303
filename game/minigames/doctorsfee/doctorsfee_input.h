// A doctor's-game player's X-ray pointer: the common pointer with a reticule that fills in quarters
// while A (or B) is held over the patient, a buzz when it comes over the organ to fix, a white flash
// when an organ is fixed and a growing, fading cross with a shake when the place was wrong.
#pragma once
#include <cstdint>

#include "framework/random/game_timer.h"
#include "game/minigames/common/rumble.h"
#include "game/minigames/fe/feng_dynamic_object.h"
#include "game/minigames/fe/feng_object.h"
#include "game/minigames/pointer/minigame_pointer.h"

class cMGComponentDoctorsFeeInput : public cMGComponentPointer {
public:
    static constexpr FEVector2 kCrossStartSize{96.0f, 96.0f};
    static constexpr FEVector2 kCrossEndSize{128.0f, 128.0f};
    static constexpr float kCrossSeconds = 0.75f;
    static constexpr float kShakeSeconds = 0.5f;
    static constexpr FEVector3 kFlashSize{192.0f, 192.0f, 0.0f};
    static constexpr float kFlashSeconds = 1.0f;
    static constexpr float kBuzzSeconds = 1.0f;
    static constexpr float kBuzzPulse = 0.015f;

    struct ReticuleObjects {
        cFEngObject mGroup;  // the player's reticule, moved with the pointer
        cFEngObject maBlankSections[4];
        cFEngObject maFullSections[4];
    };

    static constexpr float kWideAspect = 1.7f;

    [[nodiscard]] static bool IsWideDisplay();
    // The recording of a computer player for a display shape.
    [[nodiscard]] static const char* StreamName(std::uint32_t player, bool wide);

    using cMGComponentPointer::Create;
    using cMGComponentPointer::Init;
    void Create(const char* package);
    void Init(std::uint32_t player, cSelectableObject* objects, std::uint32_t stride, std::uint32_t count,
              ESelectionType selectionType);
    void Deinit() override;
    void Destroy() override;
    void Render() override;
    void Update(const cTime* time) override;
    void OnPointerOver(cSelectableObject* object) override;
    void OnPointerOut(cSelectableObject* object) override;
    void OnPointerBtnDown(cSelectableObject* object, EPointerButton button, bool changed) override;
    void OnPointerBtnUp(cSelectableObject* object, EPointerButton button, bool changed) override;

    void AddSelectableObject(cSelectableObject* organ);
    void ClearSelectableObjects();
    void ResetFixBtnInUseTime(bool clearOver);
    void HideReticule();
    void DrawTick();
    void DrawCross();
    void HideTickAndCross();

    [[nodiscard]] bool IsOrganToFix(const cSelectableObject* object) const;

    cMGComponentRumble mRumbleComponent;
    bool mFixBtnInUse = false;
    float mFixBtnInUseTime = 0.0f;
    bool mFixBtnInUseTimeEnabled = false;
    bool mOverOrganToFix = false;
    bool mOverOrganCheck = false;
    bool mReticuleVisible = false;
    float mMaxFixBtnInUseTime = 0.0f;
    cFEngDynamicImage mCross;
    cFEngImage mWhiteFlash;
    bool mFlashing = false;
    bool mFlashVisible = false;
    cTime m_FlashTime{0};
    cSelectableObject* mpSelectableObjects[2] = {};
    ReticuleObjects mReticuleObjects;
    bool mRumbling = false;
    BasicGameTimer mRumbleTimer;

private:
    [[nodiscard]] FEObject* FindPackageObject(std::uint32_t hash) const;
    [[nodiscard]] cTime GameTime() const;
    void UpdateFixTimer();
    void UpdateBuzz();
    void UpdateFlash();
};
