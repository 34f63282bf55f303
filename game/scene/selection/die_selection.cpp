/*
 * Lets a player choose one of up to four dice by pointing at them. EnableSelection wraps each die
 * that has physics in a box and adds it to the shared region pick, with the die as the box's user
 * data. Update reads that pick to find the die pointed at, sets its scale and shows a matching
 * message. Render then starts the highlight effect and sound, once for each newly pointed die it
 * sees. Update and Render do nothing unless the state is SELECTING, which EnableSelection sets and
 * Disable ends.
 */
#include "game/scene/selection/die_selection.h"

#include <algorithm>

#include "audio/game/audio_interface.h"
#include "framework/modules/render_scene.h"
#include "game/rules/board/player_state.h"
#include "game/rules/format/locale.h"
#include "game/scene/dice/die.h"
#include "game/scene/message/message_box.h"
#include "game/scene/selection/region_selection.h"
#include "render/framework/layer_manager.h"
#include "render/shader/engine_material.h"
#include "render/shader/engine_material_manager.h"
#include "render/shader/engine_texture_manager.h"

namespace {

constexpr std::int16_t kSelectionBoxLayer = 111;
const BrimboAudio::AudioEventDefinition& kDiceNavigate = Sounds::SFX::Podium::g_DiceNavigate;

}  // namespace

eCallResult cVNGameSceneDieSelection::Init() {
    mSelectionBoxMaterial =
        LayerManager::_Register_Material(EngineTextureManager::NOTEXTURE_HANDLE, LayerManager::GROUP_DEFAULT_FE,
                                         kSelectionBoxLayer, 0, 0, LayerManager::LT_TRANSPARENT, __FILE__, __LINE__);
    // Registration can fail, and the settings need a valid handle; DeInit makes the same test
    // before it unregisters.
    if (mSelectionBoxMaterial != EngineMaterialManager::INVALID_MATERIAL_HANDLE) {
        EngineMaterialManager::SetAlphaMode(mSelectionBoxMaterial, BLENDMODE_SRCALPHA);
        EngineMaterialManager::SetZCompareEnable(mSelectionBoxMaterial, false);
        EngineMaterialManager::SetZTestMode(mSelectionBoxMaterial, ZDEPTHTEST_NEVER);
        EngineMaterialManager::SetZWriteEnable(mSelectionBoxMaterial, false);
        EngineMaterialManager::SetFramemask(mSelectionBoxMaterial, 0xFF000000u);
        EngineMaterialManager::SetIsWrapping(mSelectionBoxMaterial, 0, 0);
    }
    mNumDice = 0;
    return eCALL_SUCCESS;
}

eCallResult cVNGameSceneDieSelection::DeInit() {
    // Ends a running pick before its material is released.
    Disable();
    if (mSelectionBoxMaterial != EngineMaterialManager::INVALID_MATERIAL_HANDLE) {
        (void)LayerManager::UnRegister_Material(mSelectionBoxMaterial);
    }
    return eCALL_SUCCESS;
}

void cVNGameSceneDieSelection::EnableSelection(Vant::cVNBasePlayer* player, cVNBoardDie* const* dice,
                                               const std::int32_t count) {
    mState = SELECTING;
    mNumDice = std::clamp(count, 0, kMaxDice);  // more than four is a caller's error: four are offered
    for (std::int32_t i = 0; i < mNumDice; ++i) {
        mDieSelectionList[static_cast<std::size_t>(i)] = dice[i];
    }
    mpCurrentlySelectedDie = nullptr;
    // Opens the shared region pick for this player before the dice boxes are added to it.
    // Board-level code that closes the same object ends the pointing here as well.
    gVNGameSceneRegionSelection.Init(player, DCMT_SCREEN_SPACE, true, true);
    for (std::int32_t i = 0; i < mNumDice; ++i) {
        cVNBoardDie* die = mDieSelectionList[static_cast<std::size_t>(i)];
        if (die == nullptr || die->m_pEntity == nullptr || !die->m_pEntity->HasPhysics()) {
            continue;  // nothing to point at
        }
        SelectRegion box;
        box.Mat = die->m_pEntity->WorldMatrix();
        // A unit cube stands in when no hook is installed or the hook leaves the size alone.
        cVector size(1.0f, 1.0f, 1.0f);
        if (gDieSelectionHooks.localBox != nullptr) {
            (void)gDieSelectionHooks.localBox(*die, size);
        }
        box.width = size.x;
        box.height = size.y;
        box.depth = size.z;
        box.rumbleOver = true;
        // Update casts this pointer straight back to a die and uses it without a null test, so
        // each region added during a die pick must carry a real die.
        box.pUserData = die;
        gVNGameSceneRegionSelection.AddRegion(box);
    }
}

// Returns a die to normal size and ends its effect. Null is accepted because Update passes the
// previous die, and there is none on the first hover.
void cVNGameSceneDieSelection::Unhighlight(cVNBoardDie* die, const std::int32_t playerId) {
    if (die == nullptr) {
        return;
    }
    die->m_TargetScale = 1.0f;
    if (gDieSelectionHooks.unhighlight != nullptr) {
        gDieSelectionHooks.unhighlight(*die, playerId);
    }
}

void cVNGameSceneDieSelection::Update(const cTime& /*time*/) {
    if (mState != SELECTING) {
        return;
    }
    cVNGameSceneRegionSelection& regions = gVNGameSceneRegionSelection;
    // The regions must be updated first, as the selected region tested below comes from them.
    regions.Update();
    Vant::cVNBasePlayer* player = regions.GetSelectingPlayer();
    const std::int32_t playerId = PlayerIdOf(player);
    if (regions.HasValidSelectedRegion()) {
        auto* die = static_cast<cVNBoardDie*>(regions.GetSelectedRegion().pUserData);
        // Acts only when the pointer reaches a different die. Moving from die A to die B first
        // shrinks A and ends its effect, then enlarges B; staying on B changes nothing here.
        if (die != mpCurrentlySelectedDie) {
            Unhighlight(mpCurrentlySelectedDie, playerId);
            mpCurrentlySelectedDie = die;
            die->m_TargetScale = kSelectedScale;
        }
        const std::int32_t value = die->GetResult();
        const Vant::Locale::IntParam number(value, Vant::Locale::g_pDefaultNumberFormat);
        // Both message parameters are the same number, the value the die shows.
        const Vant::Locale::Param* params[2] = {&number, &number};
        mLastMessage = HighlightMessage(value);
        // Sent on every update while a die is pointed at, not just when the die changes.
        Vant::gVNGameSceneMessageBox.DisplayGameMessage(Vant::eVNGMPos_ZOOMED_OUT_BOARD_SCREEN, player, mLastMessage, 2,
                                                        params);
        return;
    }
    // Reached when no die is pointed at. From the second such update on, the current die is
    // already null and this call returns at once.
    Unhighlight(mpCurrentlySelectedDie, playerId);
    mpCurrentlySelectedDie = nullptr;
    const Vant::Locale::StringParam name(player != nullptr ? player->GetName() : u"");
    const Vant::Locale::Param* params[1] = {&name};
    mLastMessage = kPickDie;
    Vant::gVNGameSceneMessageBox.DisplayGameMessage(Vant::eVNGMPos_ZOOMED_OUT_BOARD_SCREEN, player, mLastMessage, 1,
                                                    params);
}

void cVNGameSceneDieSelection::Render(const sRenderScene& scene, const cTime& /*time*/) {
    if (mState != SELECTING) {
        return;
    }
    gVNGameSceneRegionSelection.Render(scene);
    if (mpCurrentlySelectedDie != nullptr) {
        HighLightSelectedDie();
    }
    // Recorded after the highlight step, which compares against it. Setting it earlier would make
    // the two equal and the effect and sound would never start. A render with no die pointed at
    // stores null, so coming back to the same die triggers them again.
    mpPrevSelectedDie = mpCurrentlySelectedDie;
}

void cVNGameSceneDieSelection::HighLightSelectedDie() {
    cVNBoardDie* die = mpCurrentlySelectedDie;
    // The last test limits the effect and the sound to the first render after a change, instead of
    // repeating them each frame.
    if (die == nullptr || die->m_pEntity == nullptr || !die->m_pEntity->HasPhysics() || die == mpPrevSelectedDie) {
        return;
    }
    if (gDieSelectionHooks.highlight != nullptr) {
        gDieSelectionHooks.highlight(*die, PlayerIdOf(gVNGameSceneRegionSelection.GetSelectingPlayer()));
    }
    gAudioInterface.PlaySFX(&kDiceNavigate, false);
}

// Drops the current die and closes the shared region pick. The state change then makes Update and
// Render return at once until the next EnableSelection.
void cVNGameSceneDieSelection::Disable() {
    mpCurrentlySelectedDie = nullptr;
    gVNGameSceneRegionSelection.Deinit();
    mState = DISABLED;
}
