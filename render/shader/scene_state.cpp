/*
 * Sends a piece of GPU state only when it differs from the shadow of what was last sent, then
 * updates the shadow. Code that calls GX directly has to keep the shadows in step, or a later send
 * may be skipped by mistake.
 */
#include "render/shader/scene_state.h"

namespace SceneState {

void SendSwapMode(std::uint32_t stage, std::uint32_t ras, std::uint32_t tex) {
    if (LastMaterial_SwapModes[stage][0] != ras || LastMaterial_SwapModes[stage][1] != tex) {
        GXSetTevSwapMode(stage, ras, tex);
        LastMaterial_SwapModes[stage] = {ras, tex};
    }
}

// The matrix is compared too: two programs generate coordinate 1 from set 0 through different matrices.
void SendTexGen(std::uint32_t coord, GXTexGenType type, GXTexGenSrc src, std::uint32_t matrix) {
    if (LastPrim_TexGenMtxTypes[coord] != type || LastPrim_TexGenSrcs[coord] != src ||
        LastPrim_TexGenMtx[coord] != matrix) {
        GXSetTexCoordGen(coord, type, src, matrix);
        LastPrim_TexGenMtxTypes[coord] = type;
        LastPrim_TexGenSrcs[coord] = src;
        LastPrim_TexGenMtx[coord] = matrix;
    }
}

void SendChanCtrl(std::uint32_t slot, GXChannel channel, std::uint32_t value) {
    if (LastPrim_ChanCtrl[slot] == value) {
        return;
    }
    LastPrim_ChanCtrl[slot] = value;
    // Unpacks the fields as ChanCtrl packs them: 0x28008000 gives lighting off, both sources 1, no
    // lights, diffuse function 0 and attenuation function 2.
    GXSetChanCtrl(channel, (value >> 31) != 0, static_cast<GXColorSrc>(value >> 29 & 3u),
                  static_cast<GXColorSrc>(value >> 27 & 3u), value >> 18 & 0x1FFu,
                  static_cast<GXDiffuseFn>(value >> 16 & 3u), static_cast<GXAttnFn>(value >> 14 & 3u));
}

}  // namespace SceneState
