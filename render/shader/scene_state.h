// The GPU state last sent by the draw loop, so that a primitive sends only what changed; shared by the
// draw loop, the material and texture set-up and the region selection.
#pragma once
#include <array>
#include <cstdint>

#include "platform/gx/gx_draw.h"
#include "platform/gx/gx_vertex.h"

struct EngineMaterial;
struct RenderRegion;
struct cSceneLights;

namespace SceneState {

inline constexpr std::uint32_t kUnlitChanCtrl = 0x28008000;  // unlit, ambient and material from the vertex
inline constexpr std::uint32_t kChan1Ctrl = 0x8000;          // unlit, from registers, no attenuation

enum PrimType : std::uint32_t { PT_YUV = 0, PT_32BITCLUT = 1, PT_NORMAL = 2 };

struct BlendModeInfo {
    std::uint32_t type, src, dst, op;
    bool operator==(const BlendModeInfo&) const = default;
};
struct ZModeInfo {
    std::uint32_t compare, func, update;
    bool operator==(const ZModeInfo&) const = default;
};

// Channel control word, from the top: enable (1), ambient source (2), material source (2), light mask (9),
// diffuse function (2), attenuation function (2).
[[nodiscard]] constexpr std::uint32_t ChanCtrl(bool enable, std::uint32_t amb, std::uint32_t mat, std::uint32_t lights,
                                               std::uint32_t diffuse, std::uint32_t attn) {
    return (enable ? 1u : 0u) << 31 | (amb & 3u) << 29 | (mat & 3u) << 27 | (lights & 0x1FFu) << 18 |
           (diffuse & 3u) << 16 | (attn & 3u) << 14;
}

inline std::array<std::int32_t, 20> LastPrim_PosMtxIndx{};
inline const std::uint8_t* LastPrim_Lights = nullptr;
inline std::array<std::uint32_t, 8> LastPrim_TexGenMtxTypes{};
inline std::array<std::uint32_t, 8> LastPrim_TexGenSrcs{};
inline std::array<std::uint32_t, 8> LastPrim_TexGenMtx{};
inline std::uint32_t LastPrim_TexGenMtxIndex = 0;
inline std::uint32_t LastPrim_CullMode = 0;
inline std::uint32_t LastPrim_ClipMode = 0;
inline std::uint32_t LastPrim_CurentMtx = 0;
inline std::uint32_t LastPrim_ProjectionType = 0;
inline const float* LastPrim_ProjectionMtx = nullptr;
inline GXColor LastPrim_AmbientColor{0, 0, 0, 0};
inline GXColor LastPrim_MaterialColor{255, 255, 255, 255};
inline std::uint32_t LastPrim_FrameMask = 0;
inline std::uint32_t LastPrim_Format = 0;
inline std::array<std::uint32_t, 4> LastPrim_ChanCtrl{};  // colour 0, colour 1, alpha 0, alpha 1
inline PrimType LastPrim_Type = PT_NORMAL;
inline std::uint8_t LastPrim_Dither = 1;
inline std::uint32_t LastMaterial_ShaderType = 0;
inline std::int32_t LastMaterial_IndirectStages = -1;
inline std::array<std::array<std::uint32_t, 2>, 16> LastMaterial_SwapModes{};
inline BlendModeInfo LastMaterial_BlendMode{GX_BM_LOGIC, GX_BL_ZERO, GX_BL_ZERO, 3};
inline std::uint8_t LastMaterial_ZCompLoc = 1;
inline ZModeInfo LastMaterial_ZMode{1, GX_LEQUAL, 1};
inline std::uint32_t LastMaterial_ZTextureOp = 0;

inline const RenderRegion* LastPrim_region = nullptr;
inline const RenderRegion* CurrentOverlay = nullptr;
inline std::int64_t LastRegion_PSM = -1;
inline std::array<float, 8> currentZbias{};
inline std::uint32_t LastPrim_FogType = 0;
inline const EngineMaterial* LastPrim_Material = nullptr;
// Counts region blits (overlays coming and going), which replace the material's combiner and texture.
inline std::uint32_t RegionBlits = 0;

// Senders that compare with the shadows above and update them.
void SendSwapMode(std::uint32_t stage, std::uint32_t ras, std::uint32_t tex);
void SendTexGen(std::uint32_t coord, GXTexGenType type, GXTexGenSrc src, std::uint32_t matrix);
// Slot 0 colour 0, 1 colour 1, 2 alpha 0, 3 alpha 1.
void SendChanCtrl(std::uint32_t slot, GXChannel channel, std::uint32_t value);

}  // namespace SceneState
