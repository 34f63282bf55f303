// Shadow and lighting types shared by instances, props, skins and game meshes.
#pragma once
#include <cstdint>

enum eShadowType : std::int32_t {
    eNOSHADOW = 0,
    eQBLOB = 1,
    eBLOB = 2,
    ePROJECTED = 3,
    eQSQUARE = 4,
    eSQUARE = 5,
    eQPROJECTEDBLOB = 6,
    ePROJECTEDGEOM = 7,
};

enum eLightingType : std::int32_t { eNONE = 0, eFLAT = 1, eLIT = 2, eFX_LIT = 3 };

enum eAttachType : std::int32_t {
    eUNATTACHED = 0,
    eATTACH_XZ = 1,
    eATTACH_XYZ = 2,
    eATTACH_MATRIX = 3,
    eATTACH_SPRITE = 4,
    eATTACH_ROTATING_SPRITE = 5,
};

// A shadow request of ePROJECTED is always kept as ePROJECTEDGEOM.
[[nodiscard]] constexpr eShadowType StoredShadowType(std::int32_t type) {
    return type == ePROJECTED ? ePROJECTEDGEOM : static_cast<eShadowType>(type);
}
