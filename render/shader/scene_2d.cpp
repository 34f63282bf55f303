// 2D primitives and region commands queued for the active region; drawn by the frame end's draw loop.
#include "render/shader/engine_material_manager.h"
#include "render/shader/engine_texture_manager.h"
#include "render/shader/scene.h"

namespace scene_2d {
namespace {

// Queue adds no bits of its own, so this constant and the next are each the whole flag word of
// their entry.
constexpr std::uint32_t kResolveFlags = 0x44008030;
constexpr std::uint32_t kTextureResolve = 0x08000000;

// The adders below all end here. Fields not set stay zero, so the draw finds no light set and no
// bone palette. AddPrimitiveEntry copies the parameters but keeps prim as a pointer, so the
// geometry must live until the frame is drawn. A dropped entry is not reported to the caller.
void Queue(std::int16_t id, const std::uint32_t* prim, const std::uint8_t* matrix, std::uint32_t flags,
           std::uint32_t rgba, std::uintptr_t texMatrix) {
    PrimitiveParameters fields{};
    fields.matref1 = matrix;
    fields.flags = flags;
    fields.rgba = rgba;
    fields.matref2 = texMatrix;
    static_cast<void>(Scene::AddPrimitiveEntry(id, prim, fields));
}

// The texture-coordinate scale of a material whose first texture is not a power of two in size: a
// matrix in the frame, and flag 0x100; nothing for other textures.
std::uintptr_t TextureScale(std::int16_t id, std::uint32_t& flags) {
    // A bad id just gives no scale here; AddPrimitiveEntry makes the same range test and drops the
    // entry.
    const EngineMaterial* m =
        id >= 0 && id < EngineMaterialManager::kMaxMaterials ? EngineMaterialManager::MaterialList[id] : nullptr;
    const EngineTexture* t = m != nullptr ? EngineTextureManager::Find(m->texture_list[0].tex_handle) : nullptr;
    if (t == nullptr || !t->nonpwr2texture) {
        return 0;
    }
    cMatrix scale;
    scale.BuildIdentity();
    // With a u_scale of 0.75, a u of 1 reads the texture at 0.75.
    scale.GetAxisX().x = t->u_scale;
    scale.GetAxisY().y = t->v_scale;
    const std::uint8_t* ref = Scene::Add_Matrix(&scale);
    if (ref == nullptr) {
        return 0;
    }
    flags |= PPFLAG_TEXMTX;
    return reinterpret_cast<std::uintptr_t>(ref);
}

}  // namespace
}  // namespace scene_2d

// The draw reads rgba for a tint or a flat colour, so 0 does for a plain primitive.
void Scene::Add2DPrimitive(std::int16_t id, const std::uint32_t* prim, std::uint32_t flags) {
    scene_2d::Queue(id, prim, ident_ref, flags | PPFLAG_2D, 0, 0);
}

// The matrix must lie in the frame's memory, because the draw turns its address into an index from
// the frame's base. Null draws with the identity.
void Scene::Add2DPrimitive(std::int16_t id, const std::uint32_t* prim, const std::uint8_t* matrix,
                           std::uint32_t flags) {
    scene_2d::Queue(id, prim, matrix, flags | PPFLAG_2D, 0, 0);
}

// Red is the low byte and alpha the top one, which the draw doubles: 0x40FF8000 gives red 0, green
// 128, blue 255, alpha 128.
void Scene::AddFlat2DPrimitive(std::int16_t id, const std::uint32_t* prim, std::uint32_t rgba, std::uint32_t flags) {
    scene_2d::Queue(id, prim, ident_ref, flags | PPFLAG_2D | PPFLAG_FLAT_COLOUR, rgba, 0);
}

void Scene::Add2DPrimitiveNP2T(std::int16_t id, const std::uint32_t* prim, std::uint32_t flags) {
    // This must be its own statement: it can set a bit in flags, and the order in which arguments
    // of one call are evaluated is not fixed.
    const std::uintptr_t scale = scene_2d::TextureScale(id, flags);
    scene_2d::Queue(id, prim, ident_ref, flags | PPFLAG_2D, 0, scale);
}

void Scene::Add2DPrimitiveNP2T(std::int16_t id, const std::uint32_t* prim, const std::uint8_t* matrix,
                               std::uint32_t flags) {
    const std::uintptr_t scale = scene_2d::TextureScale(id, flags);
    scene_2d::Queue(id, prim, matrix, flags | PPFLAG_2D, 0, scale);
}

void Scene::AddFlat2DPrimitiveNP2T(std::int16_t id, const std::uint32_t* prim, std::uint32_t rgba,
                                   std::uint32_t flags) {
    const std::uintptr_t scale = scene_2d::TextureScale(id, flags);
    scene_2d::Queue(id, prim, ident_ref, flags | PPFLAG_2D | PPFLAG_FLAT_COLOUR, rgba, scale);
}

void Scene::AddFlat2DPrimitiveNP2T(std::int16_t id, const std::uint32_t* prim, const std::uint8_t* matrix,
                                   std::uint32_t rgba, std::uint32_t flags) {
    const std::uintptr_t scale = scene_2d::TextureScale(id, flags);
    scene_2d::Queue(id, prim, matrix, flags | PPFLAG_2D | PPFLAG_FLAT_COLOUR, rgba, scale);
}

// The draw handles this entry before it looks at any matrix or geometry, so both are null.
void Scene::AddTextureBindingResetPrimitive(std::int16_t id) {
    scene_2d::Queue(id, nullptr, nullptr, PPFLAG_BINDING_RESET, 0, 0);
}

void Scene::AddTextureResolvePrimitive(std::int16_t id) {
    scene_2d::Queue(id, nullptr, nullptr, scene_2d::kTextureResolve, 0, 0);
}

void Scene::AddResolvePrimitive(std::int16_t id) {
    // Counts the request, even when the entry is then dropped.
    ++s_Counters.resolvePrimitives;
    scene_2d::Queue(id, nullptr, ident_ref, scene_2d::kResolveFlags, 0, 0);
}
