// The doctor's fee: each player looks through an X-ray window that follows the remote's pointer, finds
// the organ he is told to fix and holds A on it for a second. Richer players have longer lists; the
// moment only one player still has organs left, that player is stopped and comes last.
#pragma once
#include <cstdint>

#include "game/minigames/doctorsfee/doctorsfee_per_player.h"
#include "game/minigames/doctorsfee/doctorsfee_rules.h"
#include "game/minigames/fe/selectable_object.h"
#include "game/minigames/framework/minigame_framework.h"

class cMiniGameDoctorsFee : public cMiniGameFramework {
public:
    static constexpr const char* kWidePackage = "DoctorsFee_KPW_169.fng";
    static constexpr const char* kStandardPackage = "DoctorsFee_KPW_43.fng";
    static constexpr const char* kIntroPackage = "MG_Intro_DoctorsFee_KPW_.fng";
    static constexpr const char* kInstructionPackage = "MG_Instruction_DoctorsFee_KPW_.fng";
    static constexpr const char* kEndStatesPackage = "MG_EndStates_DoctorsFee.fng";
    static constexpr const char* kMaskTexture = "Xray_Mask";
    static constexpr const char* kWideBackgroundTexture = "Doctors_Fee_Background";
    static constexpr const char* kStandardBackgroundTexture = "Doctors_Fee_Background_4_3";
    static constexpr std::uint32_t kTextureFlags = 0xC0000;
    static constexpr std::uint32_t kXRayColour = 0x80808080u;
    static constexpr FEVector3 kIconGrowth{0.9f, 0.9f, 0.0f};

    struct PerPlayerInfo {
        cMGComponentDoctorsFeePerPlayer* mpPlayer = nullptr;
        std::uint32_t mauAssignedOrgans[DoctorsFee::kMaxAssigned] = {};
        std::uint32_t muNumAssignedOrgans = 0;
        std::uint32_t muNumOrgansFixed = 0;
        cFEngImage maOrganIcons[DoctorsFee::kNumMarkers];
        cFEngImage mTargetIcon;
        cFEngString mTargetText;
        std::uint32_t mauGeneratedOrgans[DoctorsFee::kMaxAssigned] = {};  // the fallback for a bad recording
    };

    using cMiniGameFramework::Create;
    void Create(std::uint8_t numPlayers, bool* humans) override;
    void Destroy() override;
    void Init() override;
    void Deinit() override;
    void Render() override {}
    void Update(const cTime* time) override;
    void OnMinigameStart() override;
    void OnMinigameEnd() override;

    void AssignOrganToPlayer(std::uint32_t player);
    // The background image's drawing: the X-ray windows of the players still searching.
    static void RenderXRay(void* game);

    [[nodiscard]] static bool IsWide();

    PerPlayerInfo maPlayers[4];
    cFEngSelectableImage maOrgans[DoctorsFee::kNumOrgans];
    std::uint32_t m_OrganIconHandles[DoctorsFee::kNumTargets] = {};
    std::int16_t mClearZBufferMaterial = 0;
    std::int16_t mAlphaMaskMaterial = 0;
    std::int16_t mFailZTestMaterial = 0;
    std::int16_t mDontRenderMeMaterial = 0;
    std::int32_t mBackgroundTextureHandle = 0;
    std::int32_t mXRayMaskTextureHandle = 0;
    bool mRegisteredMaterialWithBackground = false;
    bool mabPlayerIsFinished[4] = {};
    bool mbHeartMonitorPlaying = false;
    FEImage* mpBackground = nullptr;

private:
    void InitPlayer(std::uint32_t p, const FEVector3& root, std::uint32_t& lastOrgan);
    void CheckRecordedOrgans();
    void FinishPlayer(std::uint32_t p, std::uint32_t& searching);
    void ShowTarget(std::uint32_t p, std::uint32_t target);
    void RegisterXRay();
    void UnregisterXRay();
    void DrawXRay() const;
};
