// The board's fixed cameras as level entities: a camera entity carries a camera plug-in whose shot looks
// along the entity's negative z axis and which remembers where the entity stood when it was made (the
// point camera paths pass through); a hot-spot entity ties a region of the board to the camera it selects.
#pragma once
#include <cstdint>

#include "entities/hybrid_system/hybrid.h"
#include "entities/plugins/behaviour/plugin_region.h"
#include "entities/plugins/camera/plugin_camera.h"
#include "render/framework/memory/resources.h"

enum EVantCameraTypes : std::uint32_t { Standard = 0, Linear = 1, FollowPlayer = 2, HotSpotCamera = 3, PathCamera = 4 };
enum EVantCameraPathNodeTypes : std::uint32_t { Continue = 0, Begin = 1, End = 2 };

// The camera plug-in's level data: 96 bytes, the plug-in seed header first.
struct alignas(16) cVNCameraPluginSeed : HybridPluginSeed {
    float m_FOV;                           // 0x10
    std::uint32_t mUnused[3];              // 0x14
    std::uint32_t m_FollowOrbitOffset[4];  // 0x20, float bits
    float m_LerpSpeed;                     // 0x30
    float m_NearClipDistance;              // 0x34
    float m_FarClipDistance;               // 0x38
    std::uint32_t m_Type;                  // 0x3C
    std::uint32_t m_PathNodeType;          // 0x40
    ResourceIdentifier m_NextPathCamera;   // 0x44
};
static_assert(sizeof(cVNCameraPluginSeed) == 96);

struct alignas(16) cVNCameraHotSpotPluginSeed : HybridPluginSeed {
    ResourceIdentifier m_CameraToSelect;  // 0x10
};
static_assert(sizeof(cVNCameraHotSpotPluginSeed) == 32);

class cVNCameraPlugin final : public PluginBaseCamera {
public:
    static constexpr std::uint32_t kEnum = 17;

    void Init(HybridPluginSeed* seed) override;
    void DeInit() override { CameraShotBase::DeInit(); }
    CameraShotState& UpdateShotState() override;
    [[nodiscard]] std::uint32_t GetTypeID() const override { return mBaseID; }

    float m_LerpSpeed = 0.0f;
    float m_LerpAmount = 0.0f;
    cMatrix m_OriginalPos{};
    bool m_Fading = false;
    cVector m_FollowOrbitOffset = VectorZero;
    EVantCameraTypes m_Type = Standard;
    EVantCameraPathNodeTypes m_PathNodeType = Continue;
    ResourceIdentifier m_NextPathCamera;
    std::uint32_t m_uRegisteredIdx = 0;

    static inline std::uint32_t mBaseID = 0;
};

// Its own enumeration value, so that a camera look-up never takes a hot spot for a camera.
class cVNCameraHotSpotPlugin final : public PluginBaseCamera {
public:
    static constexpr std::uint32_t kEnum = 16;

    void Init(HybridPluginSeed* seed) override;
    [[nodiscard]] std::uint32_t GetTypeID() const override { return mBaseID; }

    ResourceIdentifier m_CameraToSelect;
    std::uint32_t m_uRegisteredIdx = 0;

    static inline std::uint32_t mBaseID = 0;
};

class cVNCameraHybrid final : public Hybrid {
public:
    static Hybrid* Construct(void* memory);
    static inline std::uint32_t mBaseID = 0;

    cVNCameraPlugin mCamera;
};

class cVNCameraHotSpotHybrid final : public Hybrid {
public:
    static Hybrid* Construct(void* memory);
    static inline std::uint32_t mBaseID = 0;

    PluginRegion mRegion;
    cVNCameraHotSpotPlugin mHotSpot;
};

// The camera plug-in of the named entity; null when there is no such entity or it carries no camera.
[[nodiscard]] cVNCameraPlugin* FindBoardCamera(const char* entityName);
// The camera looking along -z from a transform: its x and z rows negated, their w 0.
[[nodiscard]] cMatrix CameraFromTransform(const cMatrix& transform);
