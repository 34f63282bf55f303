// Animated materials ("gropers") as the render framework reaches them: a texture slot registers its
// base texture and material, and the draw entries add one primitive on that material. The interface
// lives here; the effects runtime installs its implementation, and callers check for an empty slot.
#pragma once
#include <cstdint>

#include "foundation/core/service.h"
#include "foundation/maths/time.h"

// What one draw entry hands over: the primitive and the frame-data handles that go with it.
struct GroperDraw {
    std::uint16_t index = 0;  // the animated-material index
    const std::uint32_t* primitive = nullptr;
    const std::uint8_t* matrix = nullptr;   // from Scene::Add_Matrix
    const std::uint8_t* lights = nullptr;   // from Scene::Add_Lights, lit entries only
    const std::uint8_t* palette = nullptr;  // from Scene::Add_MatrixPalette, skinned entries only
    const std::uint8_t* bones = nullptr;    // the primitive's bone table, skinned entries only
    std::uint32_t colour = 0x80808080;      // flat and fade entries
    std::uint32_t flags = 0;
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
    static constexpr std::uint16_t kSlots = 0x1600;  // indices at or above have no material

    virtual ~iGropers() = default;

    // Starts the registration of an animated material for a texture name (null or empty: untextured) on a
    // layer of a named group; kSlots when no slot or material can be had.
    virtual std::uint16_t TextureRegister(const char* texture, const char* group, long layer, long flag,
                                          std::uintptr_t slotAddress, const void* identity, float unused,
                                          bool useContext) = 0;
    virtual void TexturePostRegister(std::uint16_t index) = 0;
    virtual void TextureUnRegister(std::uint16_t index) = 0;
    // The shader-core material of an index (GROPERS::mMaterials); 0 for none.
    [[nodiscard]] virtual std::int16_t Material(std::uint16_t index) const = 0;

    virtual void Draw(eGroperEntry entry, const GroperDraw& draw) = 0;
    virtual void SetTime(const cTime& time) = 0;
};
