/*
 * Turns level data for the board's cameras and hot spots into live plug-ins and registers both
 * entity kinds with the hybrid system. The static tables describe where each seed value lies,
 * where each plug-in sits inside its entity and how the entity is constructed. Init then copies
 * the seed into the plug-in. After that, FindBoardCamera is the way from an entity name to its
 * camera, and the camera reads its pose from the entity that carries it.
 */
#include "game/scene/camera/camera_entities.h"

#include "entities/hybrid_system/start_up_types.h"

#include <bit>
#include <cstddef>

#include "entities/hybrid_system/hybrid_manager.h"
#include "entities/hybrid_system/hybrid_registry.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
// The attribute tables below repeat these offsets as plain numbers, so moving a seed field has to
// fail here rather than let a value land in the wrong field.
static_assert(offsetof(cVNCameraPluginSeed, m_FOV) == 16);
static_assert(offsetof(cVNCameraPluginSeed, m_FollowOrbitOffset) == 32);
static_assert(offsetof(cVNCameraPluginSeed, m_LerpSpeed) == 48);
static_assert(offsetof(cVNCameraPluginSeed, m_NearClipDistance) == 52);
static_assert(offsetof(cVNCameraPluginSeed, m_FarClipDistance) == 56);
static_assert(offsetof(cVNCameraPluginSeed, m_Type) == 60);
static_assert(offsetof(cVNCameraPluginSeed, m_PathNodeType) == 64);
static_assert(offsetof(cVNCameraPluginSeed, m_NextPathCamera) == 68);
static_assert(offsetof(cVNCameraHotSpotPluginSeed, m_CameraToSelect) == 16);
#pragma GCC diagnostic pop

// Negating two rows is a half turn about the y axis, so the matrix stays a proper rotation and is
// not mirrored. The y row and the position pass through unchanged. Doing it twice gives back the
// original axes.
cMatrix CameraFromTransform(const cMatrix& transform) {
    cMatrix m = transform;
    m.xa = cVector(-transform.xa.x, -transform.xa.y, -transform.xa.z, 0.0f);
    m.za = cVector(-transform.za.x, -transform.za.y, -transform.za.z, 0.0f);
    return m;
}

// The seed must be a cVNCameraPluginSeed, since the cast is not checked. A plug-in without an
// entity is accepted: it gets no name and an identity original position.
void cVNCameraPlugin::Init(HybridPluginSeed* seed) {
    const auto* s = static_cast<const cVNCameraPluginSeed*>(seed);
    CameraShotBase::Init(mpHybrid != nullptr ? mpHybrid->mpEntityName : nullptr, true);
    m_Type = static_cast<EVantCameraTypes>(s->m_Type);
    m_PathNodeType = static_cast<EVantCameraPathNodeTypes>(s->m_PathNodeType);
    m_NextPathCamera = s->m_NextPathCamera;
    m_LerpSpeed = s->m_LerpSpeed;
    // The seed holds these floats as raw bits. A numeric conversion would turn 0x3F800000 into
    // 1065353216.0, while the bit cast gives 1.0.
    m_FollowOrbitOffset =
        cVector(std::bit_cast<float>(s->m_FollowOrbitOffset[0]), std::bit_cast<float>(s->m_FollowOrbitOffset[1]),
                std::bit_cast<float>(s->m_FollowOrbitOffset[2]), std::bit_cast<float>(s->m_FollowOrbitOffset[3]));
    // The lens is set once here. UpdateShotState leaves it alone, and the transitions copy it from
    // m_State.
    m_State.m_NearClipDistance = s->m_NearClipDistance;
    m_State.m_FarClipDistance = s->m_FarClipDistance;
    m_State.m_Fov = s->m_FOV;
    if (mpHybrid != nullptr) {
        // A snapshot: if the entity moves later, mPosition follows it but this matrix does not.
        m_OriginalPos = mpHybrid->mPosition;
    } else {
        m_OriginalPos.BuildIdentity();
    }
    m_Fading = false;
}

// Follows the entity's present position. The target lies one z row in front: at (2, 3, 4) with a z
// row of (0, 0, 1) it is (2, 3, 3). Without an entity the last state is returned unchanged.
CameraShotState& cVNCameraPlugin::UpdateShotState() {
    if (mpHybrid != nullptr) {
        const cMatrix& m = mpHybrid->mPosition;
        m_State.m_Position = m.wa;
        m_State.m_TargetPosition = cVector(m.wa.x - m.za.x, m.wa.y - m.za.y, m.wa.z - m.za.z, m.wa.w);
    }
    return m_State;
}

void cVNCameraHotSpotPlugin::Init(HybridPluginSeed* seed) {
    m_CameraToSelect = static_cast<const cVNCameraHotSpotPluginSeed*>(seed)->m_CameraToSelect;
}

Hybrid* cVNCameraHybrid::Construct(void* memory) {
    return ConstructHybrid<cVNCameraHybrid>(memory);
}

Hybrid* cVNCameraHotSpotHybrid::Construct(void* memory) {
    return ConstructHybrid<cVNCameraHotSpotHybrid>(memory);
}

cVNCameraPlugin* FindBoardCamera(const char* entityName) {
    if (entityName == nullptr) {
        return nullptr;
    }
    Hybrid* const hybrid = gHybridManager.GetpHybridFromEntityName(entityName, 0);
    HybridPlugin* const plugin = gHybridManager.GetpPlugin(hybrid, cVNCameraPlugin::kEnum);
    // The type ID is compared as well as the enumeration value, because the static_cast below
    // relies on the plug-in really being this class.
    if (plugin == nullptr || plugin->GetTypeID() != cVNCameraPlugin::mBaseID) {
        return nullptr;
    }
    return static_cast<cVNCameraPlugin*>(plugin);
}

namespace {

// Each entry gives an index, a name and the byte offset in the seed. AttrU32 serves floats such as
// FOV as well as integers such as Type. New entries go before AttrEnd, which closes the list.
HybridAttributeEntry gCameraPluginTags[] = {
    AttrU32(0, "FOV", 16),
    Attr16(1, "FollowOrbitOffset", 32),
    AttrU32(2, "LerpSpeed", 48),
    AttrU32(3, "Near", 52),
    AttrU32(4, "Far", 56),
    AttrU32(5, "Type", 60),
    AttrU32(6, "PathNodeType", 64),
    Attr16(7, "NextPathCam", 68),
    AttrEnd(),
};
HybridAttributeEntry gHotSpotPluginTags[] = {
    Attr16(0, "CameraToSelect", 16),
    AttrEnd(),
};
// Neither entity kind has attributes of its own; both use the plain HybridSeed, and their settings
// live in the plug-in seeds.
HybridAttributeEntry gNoTags[] = {AttrEnd()};

HybridAttributeTable gCameraPluginTable(gCameraPluginTags);
HybridAttributeTable gHotSpotPluginTable(gHotSpotPluginTags);
HybridAttributeTable gCameraHybridTable(gNoTags);
HybridAttributeTable gHotSpotHybridTable(gNoTags);

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
// The plug-ins are members of the entity, so each is located by its offset from the entity's
// start, paired with its enumeration value.
HybridPluginOffset gCameraOffsets[] = {
    HybridPluginOffset::Entry(offsetof(cVNCameraHybrid, mCamera), cVNCameraPlugin::kEnum),
    HybridPluginOffset::End(),
};
HybridPluginOffset gHotSpotOffsets[] = {
    HybridPluginOffset::Entry(offsetof(cVNCameraHotSpotHybrid, mRegion), PluginRegion::kEnum),
    HybridPluginOffset::Entry(offsetof(cVNCameraHotSpotHybrid, mHotSpot), cVNCameraHotSpotPlugin::kEnum),
    HybridPluginOffset::End(),
};
#pragma GCC diagnostic pop

// The address of mBaseID is passed, not its value, because the type ID is still 0 at this point.
HybridPluginInfo gCameraPluginInfo("VNCameraPlugin", &cVNCameraPlugin::mBaseID, cVNCameraPlugin::kEnum,
                                   sizeof(cVNCameraPlugin), sizeof(cVNCameraPluginSeed), &gCameraPluginTable, nullptr);
HybridPluginInfo gHotSpotPluginInfo("VNCameraHotSpotPlugin", &cVNCameraHotSpotPlugin::mBaseID,
                                    cVNCameraHotSpotPlugin::kEnum, sizeof(cVNCameraHotSpotPlugin),
                                    sizeof(cVNCameraHotSpotPluginSeed), &gHotSpotPluginTable, nullptr);
}  // namespace

// The function-local static is built on the first call and only once, so it does not matter
// whether this file or another caller asks first.
HybridInfo& VNCameraHybridRegistration() {
    static HybridInfo info("VNCameraHybrid", &cVNCameraHybrid::Construct, gCameraOffsets, &cVNCameraHybrid::mBaseID,
                           sizeof(cVNCameraHybrid), sizeof(HybridSeed), &gCameraHybridTable, &HybridSeed_Init);
    return info;
}

namespace {

// At this file's start-up unless the program's start-up table registered it earlier.
const HybridInfo& gCameraHybridInfo = VNCameraHybridRegistration();
// A plain object, so it is built during this file's start-up, after the tables defined above it.
HybridInfo gHotSpotHybridInfo("VNCameraHotSpotHybrid", &cVNCameraHotSpotHybrid::Construct, gHotSpotOffsets,
                              &cVNCameraHotSpotHybrid::mBaseID, sizeof(cVNCameraHotSpotHybrid), sizeof(HybridSeed),
                              &gHotSpotHybridTable, &HybridSeed_Init);

}  // namespace
