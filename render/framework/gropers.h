// Animated materials ("gropers") as the render framework reaches them: a texture slot registers its
// base texture and material, and the draw entries add one primitive on that material. The render framework
// owns the interface; the effects runtime installs its implementation, and callers check for an empty slot.
#pragma once
#include <cstdint>

#include "foundation/core/service.h"
#include "foundation/maths/bound.h"
#include "foundation/maths/matrix.h"
#include "foundation/maths/time.h"

class cCamera;

// What one draw entry hands over: the primitive and the frame-data handles that go with it.
struct GroperDraw {
    std::uint16_t index = 0;  // the texture slot
    const std::uint32_t* primitive = nullptr;
    const std::uint8_t* matrix = nullptr;   // from Scene::Add_Matrix
    const std::uint8_t* lights = nullptr;   // from Scene::Add_Lights, lit entries only
    const std::uint8_t* palette = nullptr;  // from Scene::Add_MatrixPalette, skinned entries only
    const std::uint8_t* bones = nullptr;    // the primitive's bone table, skinned entries only
    std::uint32_t colour = 0x80808080;      // flat and fade entries
    std::uint32_t flags = 0;
    const cMatrix* world = nullptr;  // the object's world transform
    const cMatrix* model = nullptr;  // the model file's own transform, before the world one; rigid entries
    const cBound* bound = nullptr;   // the bound of 16-bit positions; rigid entries of such models
};

// The draw entries of GROPERSHOWER.
enum class eGroperEntry : std::uint8_t {
    Render,
    RenderFlat,
    RenderFade,
    RenderLit,
    RenderLitFade,
    RenderSkinnedBy1,
    RenderSkinnedBy1Flat,
    RenderSkinnedBy1Lit,
    RenderSkinnedBy1LitFade,
};

class iGropers {
public:
    static constexpr std::uint16_t kNone = 0;  // no slot: the material is drawn without gropers

    virtual ~iGropers() = default;

    // Registers a model texture (null or empty: untextured) on a layer of a named group; flags bit 0 asks
    // for a pre-pass material one layer below (the caller has raised the layer for it), the other bits are
    // only kept; flag marks a texture of the current resource context. kNone when no slot is free.
    virtual std::uint16_t TextureRegister(const char* texture, const char* group, std::int32_t layer, std::int32_t type,
                                          std::uint32_t flags, const void* instanceId, float bias, bool flag) = 0;
    // After the caller has set up the slot's base material.
    virtual void TexturePostRegister(std::uint16_t slot) = 0;
    virtual void TextureUnRegister(std::uint16_t slot) = 0;
    // The slot's base material, which the caller sets up between the two registrations; 0 for none.
    [[nodiscard]] virtual std::int16_t BaseMaterial(std::uint16_t slot) const = 0;

    virtual void Draw(eGroperEntry entry, const GroperDraw& draw) = 0;
    virtual void SetTime(const cTime& time) = 0;
    // The camera of the view being drawn, which environment-mapped passes reflect.
    virtual void SetCamera(const cCamera& camera) = 0;
};
