// GROPERSHOWER: how the model renderer draws a primitive whose texture lies in a groper slot. Each path
// walks the slot at the material time and queues one shader-core record per answer (material, colour,
// lights, texture-coordinate matrix or environment reflection, skinning, cull bits); a slot with nothing
// to show is drawn once with its base material. The nine paths differ in lighting, skinning and fading.
// Light sets, object matrices and palettes are the frame handles the shader core handed out.
#pragma once
#include <cstdint>

#include "foundation/maths/bound.h"
#include "foundation/maths/matrix.h"
#include "foundation/maths/time.h"
#include "framework/modules/camera.h"

class GROPERSHOWER {
public:
    using Handle = const std::uint8_t*;

    static void Render(std::uint16_t slot, const std::uint32_t* prim, Handle lights, Handle matrix, const cMatrix* world,
                       float, float, const cMatrix* model, const cBound* bound, std::uint32_t flags);
    static void RenderFlat(std::uint16_t slot, const std::uint32_t* prim, Handle matrix, const cMatrix* world,
                           std::uint32_t colour, float, float, const cMatrix* model, const cBound* bound,
                           std::uint32_t flags);
    static void RenderLit(std::uint16_t slot, const std::uint32_t* prim, Handle lights, Handle matrix,
                          const cMatrix* world, float, float, const cMatrix* model, const cBound* bound,
                          std::uint32_t flags);
    static void RenderSkinnedBy1(std::uint16_t slot, const std::uint32_t* prim, Handle lights, Handle matrix,
                                 const cMatrix* world, Handle palette, Handle bones, float, float, std::uint32_t flags);
    static void RenderSkinnedBy1Lit(std::uint16_t slot, const std::uint32_t* prim, Handle lights, Handle matrix,
                                    const cMatrix* world, Handle palette, Handle bones, float, float,
                                    std::uint32_t flags);
    static void RenderSkinnedBy1Flat(std::uint16_t slot, const std::uint32_t* prim, Handle matrix, const cMatrix* world,
                                     Handle palette, Handle bones, std::uint32_t colour, float, float,
                                     std::uint32_t flags);
    static void RenderFade(std::uint16_t slot, const std::uint32_t* prim, Handle matrix, Handle lights,
                           const cMatrix* world, std::uint32_t fade, float, float, std::uint32_t flags);
    static void RenderLitFade(std::uint16_t slot, const std::uint32_t* prim, Handle lights, Handle matrix,
                              const cMatrix* world, std::uint32_t fade, float, float, std::uint32_t flags);
    static void RenderSkinnedBy1LitFade(std::uint16_t slot, const std::uint32_t* prim, Handle lights, Handle matrix,
                                        const cMatrix* world, Handle palette, Handle bones, std::uint32_t fade, float,
                                        float, std::uint32_t flags);

    // The reflection record for the primitive's own position space (16-bit positions over the bound when
    // one is given), seen from the camera.
    [[nodiscard]] static Handle GetEnvReflection(const cMatrix* world, const cBound* bound, bool view);
    static void SetTime(const cTime& time) { mTime = time; }
    static void SetCamera(const cCamera& camera) { mCamera = camera; }

    static inline cTime mTime{0};
    static inline cCamera mCamera;
    // Record cull bits by a pass's cull type; a DEFAULT pass keeps the caller's.
    static constexpr std::uint32_t mCullFlags[4] = {0, 0x20, 0, 0x400};
};
