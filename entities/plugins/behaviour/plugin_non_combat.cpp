/*
 * Keeps the list of hybrids casting on this one, the reaction they cause, and the sounds and flags
 * that go with it. AddCaster and RemoveCaster fill and release the slots, and SimUpdate first ages
 * the released ones, dropping the reaction to NONE when no caster stays, before it acts on the
 * reaction. StartOstrel and EndOstrel bracket one use: they switch the height override of the
 * hybrid's PluginNavLock, and the end clears the snap flags. Two separate helpers remember a
 * recent character hit for a while and turn the pad's motion reading into a horizontal direction.
 */
#include "entities/plugins/behaviour/plugin_non_combat.h"

#include "entities/hybrid_system/start_up_types.h"

#include <cmath>

#include "entities/camera_position_services.h"
#include "entities/entity_audio.h"
#include "entities/hybrid_system/hybrid_manager.h"
#include "entities/hybrid_system/hybrid_registry.h"
#include "entities/plugins/audio/plugin_audio.h"
#include "entities/plugins/audio/plugin_collision_audio.h"
#include "entities/plugins/behaviour/plugin_nav_lock.h"
#include "entities/plugins/physics/plugin_physics.h"
#include "entities/plugins/plugin_values.h"
#include "entities/plugins/state_manager/plugin_state_manager.h"
#include "framework/chapters/agent_manager.h"
#include "input/pad/pad_manager.h"
// The base part is filled first, then the defaults that Init later copies into the plug-in's
// members.
void HybridPluginSeedNonCombat_Init(HybridPluginSeed* seed) {
    HybridPluginSeed_Init(seed);
    auto* nonCombat = static_cast<PluginSeedNonCombat*>(seed);
    nonCombat->mSpellReactions = 63;
    nonCombat->mCastersRequired = 1;
    nonCombat->mTargetable = 1;
    nonCombat->mQuondaHeight = 1.5f;
    nonCombat->mSnapToRadius = 2.5f;
    nonCombat->mMaxVerticalSnapHeight = 3.0f;
}

// Releases the registered handles before their memory goes. Empty slots are released as well, so
// UnRegister has to accept a handle that holds nothing.
PluginNonCombat::~PluginNonCombat() {
    for (CasterInfo& caster : m_Casters) {
        caster.m_Character.UnRegister();
    }
    mTargetingArea.UnRegister();
}

void PluginNonCombat::Init(HybridPluginSeed* seed) {
    if (mpHybrid != nullptr) {
        mpHybrid->SetTargetingRelated();
    }
    const auto* nonCombat = static_cast<const PluginSeedNonCombat*>(seed);
    m_SpellReactions = nonCombat->mSpellReactions;
    m_CastersRequired = static_cast<std::int32_t>(nonCombat->mCastersRequired);
    m_Targetable = nonCombat->mTargetable != 0;
    m_TargetableFromInFrontOnly = nonCombat->mOnlyTargetableFromInFront != 0;
    m_TargetRangeOverride = nonCombat->mTargetRangeOverride;
    m_QuondaHeight = nonCombat->mQuondaHeight;
    m_UseAbsoluteHeight = nonCombat->mUseAbsoluteHeight != 0;
    m_OstrelLandReorientForce = nonCombat->mOstrelLandReorientForce;
    m_UseOstrelSnapto = nonCombat->mUseOstrelSnapto != 0;
    m_SnapToRadius = nonCombat->mSnapToRadius;
    m_EnableVerticalSnapping = nonCombat->mEnableVerticalSnapping != 0;
    m_EnableOstrelVertical = nonCombat->mEnableOstrelVertical != 0;
    m_MaxVerticalSnapHeight = nonCombat->mMaxVerticalSnapHeight;
    m_OstrelSnapToType = nonCombat->mOstrelSnapToType;
    m_UseOstrelGravityWell = nonCombat->mUseOstrelGravityWell != 0;
    // Hashed once here, so that the sends during play need no string work.
    m_QuondaMoveHash = audio::helper::MakeHash("volume");
    m_CollisionMoveHash = audio::helper::MakeHash("ObjectMove");
    m_CollisionScrapeHash = audio::helper::MakeHash("scrape");
    // Set directly and not through SetCurrentReaction, which could play or stop sounds through
    // pointers that are not yet cleared.
    m_CurrentReaction = NONE;
    // Null stands for no sound; the code that plays, stops or sends checks for it.
    for (PluginAudio*& audio : m_pAudio) {
        audio = nullptr;
    }
    m_pCollisionAudio = nullptr;
    m_LastFrameVel = 0.0f;
    m_bSixaxisQuonda = false;
    m_OstrelLand = false;
    m_OstrelSnapTo = false;
    m_OstrelSnapToLevitate = false;
    m_OstrelSnapToYOnlyReorient = false;
    m_OstrelCasterPreviousPosition = cVector(0.0f, 0.0f, 0.0f, 0.0f);
}

// The case numbers must match the ids in gPluginNonCombatMetaTags. The value is read both as a
// word and as a float, and the case picks the reading that fits its member. An id without a case
// changes nothing.
void PluginNonCombat::Tweak(std::uint32_t attribute, const void* value) {
    const std::uint32_t word = TweakWord(value);
    const float number = TweakFloat(value);
    switch (attribute) {
        case 0:
            m_SpellReactions = word;
            break;
        case 1:
            m_CastersRequired = static_cast<std::int32_t>(word);
            break;
        case 2:
            m_Targetable = word != 0;
            break;
        case 3:
            m_TargetRangeOverride = number;
            break;
        case 4:
            m_QuondaHeight = number;
            break;
        case 5:
            m_UseAbsoluteHeight = word != 0;
            break;
        case 6:
            m_OstrelLandReorientForce = number;
            break;
        case 7:
            m_UseOstrelSnapto = word != 0;
            break;
        case 8:
            m_SnapToRadius = number;
            break;
        case 9:
            m_EnableVerticalSnapping = word != 0;
            break;
        case 10:
            m_EnableOstrelVertical = word != 0;
            break;
        case 11:
            m_MaxVerticalSnapHeight = number;
            break;
        case 12:
            m_OstrelSnapToType = word;
            break;
        case 13:
            m_UseOstrelGravityWell = word != 0;
            break;
        default:
            break;
    }
}

void PluginNonCombat::SetCurrentReaction(std::uint32_t reaction) {
    // Setting the same reaction again must not restart its sound.
    if (reaction == m_CurrentReaction) {
        return;
    }
    if (reaction == THARN || reaction == PEMMIN) {
        if (m_pCollisionAudio != nullptr) {
            m_pCollisionAudio->Send(m_CollisionScrapeHash, true);
        }
    } else if (reaction == QUONDA) {
        if (m_pAudio[0] != nullptr) {
            m_pAudio[0]->Play();
        }
    } else if (reaction == REPAIR) {
        if (m_pAudio[2] != nullptr) {
            m_pAudio[2]->Play();
        }
    } else if (reaction == NONE) {
        // Which loop to stop depends on the reaction being left, so m_CurrentReaction is
        // overwritten only at the end of the method.
        if (m_CurrentReaction == QUONDA && m_pAudio[0] != nullptr) {
            m_pAudio[0]->Stop();
        }
        if (m_CurrentReaction == REPAIR && m_pAudio[2] != nullptr) {
            m_pAudio[2]->Stop();
        }
    }
    m_CurrentReaction = reaction;
}

void PluginNonCombat::PlayRepairedAudio() {
    if (m_pAudio[3] != nullptr) {
        m_pAudio[3]->Play();
    }
}

// Works in two passes: the first looks for the hybrid in all slots so that it is not entered
// twice, the second takes the first free slot. With no free slot the hybrid is not added, and the
// caller is not told.
void PluginNonCombat::AddCaster(Hybrid* hybrid) {
    if (hybrid == nullptr) {
        return;
    }
    for (CasterInfo& caster : m_Casters) {
        if (caster.m_Character.GetHybrid() == hybrid) {
            if (!caster.m_ToBeRemoved) {
                return;
            }
            // Coming back before its time ran out: the slot is freed and taken again below.
            caster.m_Character.UnRegister();
            // Without this the second pass would not see the slot as free, and UpdateCasters would
            // release the new caster when the old time ran out.
            caster.m_ToBeRemoved = false;
            caster.m_TimeSinceCastFinished.Stop();
        }
    }
    for (CasterInfo& caster : m_Casters) {
        // A slot whose hybrid has vanished while it was being released stays taken until
        // UpdateCasters has cleared its flag.
        if (caster.m_Character.GetHybrid() == nullptr && !caster.m_ToBeRemoved) {
            caster.m_Character.Register(hybrid);
            return;
        }
    }
}

// The slot is not emptied at once: the handle stays registered for kCasterLingerSeconds, so
// IsACaster and GetCaster still find the hybrid. A second call starts the time again.
void PluginNonCombat::RemoveCaster(Hybrid* hybrid) {
    for (CasterInfo& caster : m_Casters) {
        // Empty slots return null, so a null argument would otherwise match one of them.
        if (hybrid != nullptr && caster.m_Character.GetHybrid() == hybrid) {
            caster.m_ToBeRemoved = true;
            caster.m_TimeSinceCastFinished.Start(kCasterLingerSeconds);
            return;
        }
    }
}

// Casters on their way out do not count as staying. The reaction therefore ends at the first
// update after the last caster was removed, not when its linger time is over. A reaction set while
// there is no caster lasts no longer than to the next update either.
void PluginNonCombat::UpdateCasters() {
    bool anyStaying = false;
    for (CasterInfo& caster : m_Casters) {
        if (caster.m_ToBeRemoved) {
            (void)caster.m_TimeSinceCastFinished.Update();
            if (!caster.m_TimeSinceCastFinished.IsRunning()) {
                caster.m_Character.UnRegister();
                caster.m_ToBeRemoved = false;
            }
        } else if (caster.m_Character.GetHybrid() != nullptr) {
            anyStaying = true;
        }
    }
    if (!anyStaying) {
        SetCurrentReaction(NONE);
    }
}

// Leaves out lingering casters: with two registered and one of them being removed the result is 1.
int PluginNonCombat::GetCurrentNumberOfCasters() const {
    int count = 0;
    for (const CasterInfo& caster : m_Casters) {
        if (caster.m_Character.GetHybrid() != nullptr && !caster.m_ToBeRemoved) {
            ++count;
        }
    }
    return count;
}

// Unlike the count above, this still says yes for a caster that is lingering.
bool PluginNonCombat::IsACaster(const Hybrid* hybrid) const {
    for (const CasterInfo& caster : m_Casters) {
        if (hybrid != nullptr && caster.m_Character.GetHybrid() == hybrid) {
            return true;
        }
    }
    return false;
}

// Prefers a caster that stays over one being removed, whatever the slot order: if slot 0 is
// leaving and slot 1 stays, slot 1 is returned. Only when none stays does the first leaving one
// count; null means no caster at all.
Hybrid* PluginNonCombat::GetCaster() const {
    Hybrid* leaving = nullptr;
    for (const CasterInfo& caster : m_Casters) {
        Hybrid* hybrid = caster.m_Character.GetHybrid();
        if (hybrid == nullptr) {
            continue;
        }
        if (!caster.m_ToBeRemoved) {
            return hybrid;
        }
        if (leaving == nullptr) {
            leaving = hybrid;
        }
    }
    return leaving;
}

// Compares the casters' name hashes with the hybrid reference of the player's agent. Lingering
// casters count, and without an agent manager or a player the answer is no.
bool PluginNonCombat::IsPlayerCasting() const {
    const AgentManager* agents = AgentManager::GetInstance();
    const AgentInterface* player = agents != nullptr ? agents->GetAgentInterfaceFromPlayerContoller() : nullptr;
    if (player == nullptr) {
        return false;
    }
    for (const CasterInfo& caster : m_Casters) {
        const Hybrid* hybrid = caster.m_Character.GetHybrid();
        if (hybrid != nullptr && hybrid->mEntityNameHash == player->m_HybridRef) {
            return true;
        }
    }
    return false;
}

// Either pointer may be null. The loop is the sound that SetCurrentReaction starts for QUONDA and
// stops again on the way to NONE.
void PluginNonCombat::SetUpOstrelLoopAudio(PluginAudio* loop, PluginCollisionAudio* collision) {
    m_pAudio[0] = loop;
    m_pCollisionAudio = collision;
}

void PluginNonCombat::StartOstrel() {
    if (auto* navLock = static_cast<PluginNavLock*>(gHybridManager.GetpPlugin(mpHybrid, PluginNavLock::kEnum))) {
        navLock->SetOverride(true, kOstrelFadeSeconds);
    }
    if (m_EnableVerticalSnapping) {
        // A static body could not be moved by the snapping, so it is made movable first.
        if (auto* physics = static_cast<PluginPhysics*>(gHybridManager.GetpPlugin(mpHybrid, PluginPhysics::kEnum))) {
            physics->SetStatic(false);
        }
    }
    // The loop does not stop at the first match, so with several staying casters the position of
    // the last one is kept. With none the earlier position remains.
    for (const CasterInfo& caster : m_Casters) {
        if (const Hybrid* hybrid = caster.m_Character.GetHybrid(); hybrid != nullptr && !caster.m_ToBeRemoved) {
            m_OstrelCasterPreviousPosition = hybrid->mPosition.wa;
        }
    }
    if (m_pAudio[1] != nullptr) {
        m_pAudio[1]->Play();
    }
}

void PluginNonCombat::EndOstrel() {
    if (auto* manager =
            static_cast<PluginStateManager*>(gHybridManager.GetpPlugin(mpHybrid, PluginStateManager::kEnum))) {
        manager->ProdAny(ProdTypes::OSTREL_CANCEL);
    }
    // The saved height is put back only while the flag is set, as m_OldQuondaHeight need not hold
    // a current value otherwise. A height changed through Tweak in the meantime is replaced by the
    // saved one.
    if (m_OstrelVerticalActive) {
        m_QuondaHeight = m_OldQuondaHeight;
        m_UseAbsoluteHeight = false;
        m_OstrelVerticalActive = false;
    }
    m_bSixaxisQuonda = false;
    m_OstrelLand = false;
    m_OstrelSnapTo = false;
    m_OstrelSnapToLevitate = false;
    m_OstrelSnapToYOnlyReorient = false;
    // Landing is asked for only when there is a body to land; without a physics plug-in the flag
    // stays cleared.
    if (gHybridManager.GetpPlugin(mpHybrid, PluginPhysics::kEnum) != nullptr) {
        m_OstrelLand = true;
    }
    if (auto* navLock = static_cast<PluginNavLock*>(gHybridManager.GetpPlugin(mpHybrid, PluginNavLock::kEnum))) {
        // Does nothing if no override is on, so ending without a start leaves the nav lock's
        // distances alone.
        navLock->FadeOverride(kOstrelFadeSeconds);
    }
}

void PluginNonCombat::SimUpdate(const cTime& /*time*/) {
    // Comes first because it can set the reaction to NONE, and the tests below must see this
    // tick's state.
    UpdateCasters();
    if (m_CurrentReaction == QUONDA) {
        if (const auto* physics =
                static_cast<const PluginPhysics*>(gHybridManager.GetpPlugin(mpHybrid, PluginPhysics::kEnum))) {
            cVector v;
            physics->GetLinearVelocity(v);
            const float speed = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
            // Reacts to speeding up only: from 1.0 to 1.3 between two updates sends the sound,
            // from 1.0 to 1.1 or from 1.3 to 1.0 does not.
            if (speed - m_LastFrameVel > 0.2f && m_pCollisionAudio != nullptr) {
                m_pCollisionAudio->Send(m_CollisionMoveHash, true);
            }
            m_LastFrameVel = speed;
        }
    } else if (m_CurrentReaction != NONE) {
        m_OstrelSnapTo = false;
    }
}

// A new hit replaces the earlier position and starts the time afresh, so just the latest hit is
// remembered.
void PluginNonCombat::HitCharacter(const cVector& position) {
    m_HitCharacterTimer.Start(kHitMemorySeconds);
    m_HitCharacterPosition = position;
}

// The timer is updated here and not in SimUpdate, which is why the method is not const. When the
// time is over position is left untouched, so callers must look at the result first.
bool PluginNonCombat::HasHitCharacter(cVector& position) {
    (void)m_HitCharacterTimer.Update();
    if (!m_HitCharacterTimer.IsRunning()) {
        return false;
    }
    position = m_HitCharacterPosition;
    return true;
}

// The raw readings are taken as signed 16-bit numbers, scaled to -1..1 and multiplied by 5, with x
// reversed. A reading of 16384 is 0.5, which gives -2.5 for x; for z 0.11 comes off first, so the
// same reading gives 5 * 0.39 = 1.95.
void PluginNonCombat::QuondaTiltAxes(const PadDataRecord& pad, float& x, float& z) {
    x = 5.0f * (-static_cast<float>(static_cast<std::int16_t>(pad.accX)) / 32768.0f);
    z = 5.0f * (static_cast<float>(static_cast<std::int16_t>(pad.accZ)) / 32768.0f - 0.11f);
}

// The dead zone is tested on the length of both axes together, before the view is applied, so it
// does not depend on the camera. The result uses just the horizontal parts of the view axes: with
// xa = (0, 0, 1) a tilt of x = 2, z = 0 becomes (0, 0, 2). A camera looking up or down shortens
// it.
void PluginNonCombat::QuondaTiltFromAxes(float x, float z, const cMatrix& view, cVector& out) {
    if (std::sqrt(x * x + z * z) <= kTiltDeadZone) {
        out = cVector(0.0f, 0.0f, 0.0f, 0.0f);
        return;
    }
    out = cVector(x * view.xa.x + z * view.za.x, 0.0f, x * view.xa.z + z * view.za.z, 0.0f);
}

void PluginNonCombat::GetQuondaTilt(cVector& out) const {
    const PadDataRecord* pad = PlatformPadManager::GetPadData(0);
    // Without pad data out is not written, so the caller has to give it a value beforehand.
    if (pad == nullptr) {
        return;
    }
    float x = 0.0f;
    float z = 0.0f;
    QuondaTiltAxes(*pad, x, z);
    cMatrix view;
    // Stays in use when there is no camera service; the tilt then follows the world axes.
    view.BuildIdentity();
    if (const iCameraPositionServices* camera = Service<iCameraPositionServices>::Get()) {
        view = camera->CameraView();
    }
    QuondaTiltFromAxes(x, z, view, out);
}
namespace {

// Ties each id and name to a field of the seed. Float fields such as mQuondaHeight are listed as
// 32-bit words too, and the ids up to 13 are the ones Tweak switches on, so both places must
// change together.
HybridAttributeEntry gPluginNonCombatMetaTags[] = {
    AttrU32(0, "Spells To React With", SeedOffset(&PluginSeedNonCombat::mSpellReactions)),
    AttrU32(1, "Casters Required", SeedOffset(&PluginSeedNonCombat::mCastersRequired)),
    AttrU32(2, "Targetable", SeedOffset(&PluginSeedNonCombat::mTargetable)),
    AttrU32(3, "TargetRangeOverride", SeedOffset(&PluginSeedNonCombat::mTargetRangeOverride)),
    AttrU32(4, "QuondaHeight", SeedOffset(&PluginSeedNonCombat::mQuondaHeight)),
    AttrU32(5, "UseAbsoluteHeight", SeedOffset(&PluginSeedNonCombat::mUseAbsoluteHeight)),
    AttrU32(6, "OstrelLandReorientForce", SeedOffset(&PluginSeedNonCombat::mOstrelLandReorientForce)),
    AttrU32(7, "UseOstrelSnapto", SeedOffset(&PluginSeedNonCombat::mUseOstrelSnapto)),
    AttrU32(8, "Snap To Radius", SeedOffset(&PluginSeedNonCombat::mSnapToRadius)),
    AttrU32(9, "EnableVerticalSnapping", SeedOffset(&PluginSeedNonCombat::mEnableVerticalSnapping)),
    AttrU32(10, "EnableOstrelVertical", SeedOffset(&PluginSeedNonCombat::mEnableOstrelVertical)),
    AttrU32(11, "MaximumVerticalHeightSnap", SeedOffset(&PluginSeedNonCombat::mMaxVerticalSnapHeight)),
    AttrU32(12, "OstrelSnapToType", SeedOffset(&PluginSeedNonCombat::mOstrelSnapToType)),
    AttrU32(13, "UseOstrelGravityWell", SeedOffset(&PluginSeedNonCombat::mUseOstrelGravityWell)),
    AttrU32(14, "OnlyTargetableFromInFront", SeedOffset(&PluginSeedNonCombat::mOnlyTargetableFromInFront)),
    AttrEnd(),
};
HybridAttributeTable gPluginNonCombatAttributeTable(gPluginNonCombatMetaTags);
}  // namespace

// Built on the first call, so an early call from the start-up table and the initialiser below
// share one registration.
HybridPluginInfo& PluginNonCombatRegistration() {
    static HybridPluginInfo info("PluginNonCombat", &PluginNonCombat::mBaseID, PluginNonCombat::kEnum,
                                 sizeof(PluginNonCombat), sizeof(PluginSeedNonCombat), &gPluginNonCombatAttributeTable,
                                 &HybridPluginSeedNonCombat_Init);
    return info;
}

namespace {

// At this file's start-up unless the program's start-up table registered it earlier.
const HybridPluginInfo& gPluginNonCombatInfo = PluginNonCombatRegistration();

}  // namespace
