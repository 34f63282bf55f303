/*
 * Draws one primitive through every pass a groper slot answers with, queuing one record per pass
 * on the shader core. Each public entry point packs its arguments into a Call tagged with a
 * variant, and Walk steps a cGroperIterator over the slot. Answer turns each pass into a
 * PrimitiveParameters record, while Fallback builds a single record from the base material when
 * the iterator does not start. Both finish in Queue, which deals with environment reflection
 * before handing the record to Scene. The walk reads the shared GROPERSHOWER time and the
 * reflections read its camera, so both must be current before a draw.
 */
#include "effects/gropers/groper_shower.h"

#include "effects/gropers/groper_iterator.h"
#include "render/shader/engine_material.h"
#include "render/shader/engine_material_manager.h"
#include "render/shader/env_reflection.h"
#include "render/shader/primitive_list.h"
#include "render/shader/scene.h"

namespace groper_shower_detail {

// One value per public entry point. The variant decides which colours, lights and matrices a
// record takes, so a new one needs a case in both Answer and Fallback, and in Skinned() or
// Projects() where it applies.
enum class Variant { Render, Flat, Lit, Skinned, SkinnedLit, SkinnedFlat, Fade, LitFade, SkinnedLitFade };

// Record bits the paths set beyond the shared primitive flags.
constexpr std::uint32_t kWorldMatrix = 0x2;
// Attaches the light handle without PPFLAG_LIT. The unlit variants use it, and only when the
// caller gave lights.
constexpr std::uint32_t kLightSet = 0x1000;
// Stripped from the caller's flags before a record is built, so these bits reach the queue only if
// a path sets them again, as Fallback does with kWorldMatrix.
constexpr std::uint32_t kCallerOnly = 0x2 | 0x200 | 0x2000;

// The entry points fill this by position, and neighbouring members share types (matrix and lights,
// world and model, palette and bones). Reordering members would still compile but would swap their
// meanings, so change the initialisers with them.
struct Call {
    Variant variant;
    std::uint16_t slot;
    const std::uint32_t* prim;
    GROPERSHOWER::Handle matrix;
    GROPERSHOWER::Handle lights;
    // May be null, which the matrix code treats as identity.
    const cMatrix* world;
    // Null for the skinned and fading variants; only the projected texture path reads it.
    const cMatrix* model;
    const cBound* bound;  // the paths that reflect over a position bound; none in the others
    GROPERSHOWER::Handle palette;
    GROPERSHOWER::Handle bones;
    std::uint32_t colour;  // flat or fade colour
    std::uint32_t flags;

    [[nodiscard]] bool Skinned() const {
        return variant == Variant::Skinned || variant == Variant::SkinnedLit || variant == Variant::SkinnedFlat ||
               variant == Variant::SkinnedLitFade;
    }
    // The unskinned, non-fading variants, the only ones whose entry points take a model matrix.
    // For the others a projected answer falls back to its plain UV matrix.
    [[nodiscard]] bool Projects() const {
        return variant == Variant::Render || variant == Variant::Flat || variant == Variant::Lit;
    }
};

// The record's environment swap, then the shader core's queue.
void Queue(std::int16_t material, PrimitiveParameters& record) {
    // Expects matref2 to hold the reflection set by Reflect, because the swap reads it from there.
    if ((record.flags & PPFLAG_ENV_REFLECTION) != 0) {
        std::uint32_t* const swapped =
            EnvReflectionPrimitive(record.prim, (record.flags & PPFLAG_LIT) != 0,
                                   reinterpret_cast<std::uint64_t*>(const_cast<std::uint8_t*>(record.matref1)),
                                   reinterpret_cast<const std::uint8_t*>(record.matref2));
        if (swapped != nullptr) {
            // The swapped primitive takes the place of the reflection, so the flag must go with
            // it. Otherwise the record would still ask for a reflection.
            record.prim = swapped;
            record.flags &= ~PPFLAG_ENV_REFLECTION;
        } else {
            // With no swapped primitive the flag stays on the record and the material's pixel
            // shader is changed instead. That setting belongs to the material, not to this one
            // record.
            EngineMaterialManager::SetPixelShader(material, 1);
        }
    }
    (void)Scene::AddPrimitiveEntry(material, record.prim, record);
}

// Builds the part common to all records. Skinned variants occupy matref3 and matref4 with palette
// and bones, so later steps must not reuse those two for them.
PrimitiveParameters Start(const Call& call, std::uint32_t flags) {
    PrimitiveParameters record{};
    record.matref1 = call.matrix;
    record.flags = flags;
    record.prim = call.prim;
    if (call.Skinned()) {
        record.flags |= PPFLAG_SKINNED;
        record.matref3 = call.palette;
        record.matref4 = call.bones;
    }
    return record;
}

// Stores the reflection in matref2, the same field UVMatrix writes. A pass can therefore have a UV
// matrix or a reflection but not both, and the pass builders test for the UV matrix first.
void Reflect(const Call& call, const cBound* bound, PrimitiveParameters& record) {
    record.matref2 = reinterpret_cast<std::uintptr_t>(GROPERSHOWER::GetEnvReflection(call.world, bound, true));
    record.flags |= PPFLAG_ENV_REFLECTION;
}

// The bit selects how the lights are used: PPFLAG_LIT for lit variants, kLightSet for the others.
void LightSet(const Call& call, PrimitiveParameters& record, std::uint32_t bit) {
    record.litref1 = call.lights;
    record.flags |= bit;
}

// Adds the matrix to the scene and keeps the returned handle, so the record does not point into
// the iterator, whose matrix belongs to the current pass.
void UVMatrix(const cMatrix& uv, PrimitiveParameters& record) {
    record.matref2 = reinterpret_cast<std::uintptr_t>(Scene::Add_Matrix(&uv));
    record.flags |= PPFLAG_TEXMTX;
}

// The answer's colour word as the material colour, or as the ambient one when vertex modulated.
void AnswerColour(const cGroperIterator& it, PrimitiveParameters& record) {
    record.rgba = it.mRGBA;
    record.flags |= (it.mFlags & cGroperIterator::kVertexModulate) != 0 ? PPFLAG_TINT : PPFLAG_FLAT_COLOUR;
}

// Colour step: only an answer that gives a colour sets one.
void Colour(const cGroperIterator& it, PrimitiveParameters& record) {
    if ((it.mFlags & cGroperIterator::kColour) != 0) {
        AnswerColour(it, record);
    }
}

// Texture-coordinate step: the answer's UV matrix (projected through the model and world when asked), or
// an environment-mapped pass's reflection.
void TexCoords(const Call& call, const cGroperIterator& it, bool projection, PrimitiveParameters& record) {
    if ((it.mFlags & cGroperIterator::kUVMatrix) != 0) {
        if (projection && (it.mFlags & cGroperIterator::kProjected) != 0) {
            cMatrix world;
            world.BuildIdentity();
            if (call.world != nullptr) {
                world = *call.world;
            }
            // Reads left to right: model to world, then world to texture space. A null model
            // leaves world * UV, and a null world counts as identity.
            const cMatrix placed = (call.model != nullptr ? *call.model * world : world) * it.mMatUV;
            record.matref2 = reinterpret_cast<std::uintptr_t>(Scene::Add_Matrix(&placed));
            record.flags |= PPFLAG_TEXGEN_POS;
        } else {
            UVMatrix(it.mMatUV, record);
        }
    } else if (it.mSurface == Groper::Bin::SURFACE_ENVMAP) {
        Reflect(call, call.bound, record);
    }
}

// A fading path's alpha test follows the colour's alpha where the slot draws a pre-pass first.
void AlphaTestFollows(const cGroperIterator& it, std::int16_t material, std::uint32_t colour) {
    if (it.mPrePassMaterialHandle == 0) {
        return;
    }
    const EngineMaterial* const m = EngineMaterialManager::Find(material);
    if (m != nullptr && m->rstate.alphatest_enable != 0) {
        // Three quarters of the colour's alpha: 0x80 gives 128 * 96 >> 7 = 96, and a half-faded
        // 0x40 gives 48. The threshold drops with the fade, so texels that passed at full strength
        // are not all rejected as alpha falls. It is written to the material, not the record.
        EngineMaterialManager::SetAlphaTest_Value(material, static_cast<std::uint8_t>(((colour >> 24) * 96) >> 7));
    }
}

// A colour from the pass replaces lighting altogether, and so does an environment map. Only the
// remaining passes, with or without a UV matrix, receive PPFLAG_LIT and the light handle.
void Lit(const Call& call, const cGroperIterator& it, PrimitiveParameters& record) {
    if ((it.mFlags & cGroperIterator::kColour) != 0) {
        Colour(it, record);
        TexCoords(call, it, false, record);
    } else if ((it.mFlags & cGroperIterator::kUVMatrix) != 0) {
        // Only this branch can project, and only when unskinned; a coloured pass takes its UV
        // matrix as it is.
        TexCoords(call, it, call.Projects(), record);
        LightSet(call, record, PPFLAG_LIT);
    } else if (it.mSurface == Groper::Bin::SURFACE_ENVMAP) {
        Reflect(call, call.bound, record);
    } else {
        LightSet(call, record, PPFLAG_LIT);
    }
}

// Colour priority is the pass's own, then neutral 0x80808080 for a kPrePass answer, then the
// caller's fade colour. It always goes in as a tint, whatever kVertexModulate says.
void Fade(const Call& call, const cGroperIterator& it, std::int16_t material, PrimitiveParameters& record) {
    const bool coloured = (it.mFlags & cGroperIterator::kColour) != 0;
    const bool prePass = (it.mFlags & cGroperIterator::kPrePass) != 0;
    const std::uint32_t c = coloured ? it.mRGBA : prePass ? 0x80808080u : call.colour;
    // An uncoloured kPrePass answer leaves the alpha test alone, since its neutral colour says
    // nothing about the fade.
    if (coloured || !prePass) {
        AlphaTestFollows(it, material, c);
    }
    if ((it.mFlags & cGroperIterator::kUVMatrix) != 0) {
        UVMatrix(it.mMatUV, record);
        record.flags |= PPFLAG_TINT;
        record.rgba = c;
    } else if (it.mSurface == Groper::Bin::SURFACE_ENVMAP) {
        // Fading entry points take no bound, so the reflection works on positions as they are,
        // without bound scaling.
        Reflect(call, nullptr, record);
    } else {
        record.rgba = c;
        record.flags |= PPFLAG_TINT;
    }
    if (call.lights != nullptr) {
        LightSet(call, record, kLightSet);
    }
}

// Splits in two: a coloured or kPrePass answer is drawn in a flat colour without lights, and any
// other is drawn lit unless it is environment mapped.
void LitFade(const Call& call, const cGroperIterator& it, std::int16_t material, PrimitiveParameters& record) {
    const bool coloured = (it.mFlags & cGroperIterator::kColour) != 0;
    const bool prePass = (it.mFlags & cGroperIterator::kPrePass) != 0;
    if (coloured || prePass) {
        std::uint32_t c = coloured ? it.mRGBA : 0x80808080u;
        if (prePass) {
            // Multiplies the two alphas with 0x80 as one. A fade alpha of 0x40 on the neutral
            // 0x80808080 gives 128 * 64 >> 7 = 64, so c becomes 0x40808080 and the alpha test
            // value that follows is 48. A coloured answer without kPrePass skips this and keeps
            // its own alpha.
            const std::uint32_t alpha = (((c >> 24) * (call.colour >> 24)) >> 7) & 0xFFu;
            c = (c & 0x00FFFFFFu) | (alpha << 24);
        }
        AlphaTestFollows(it, material, c);
        record.rgba = c;
        record.flags |= PPFLAG_FLAT_COLOUR;
        if ((it.mFlags & cGroperIterator::kUVMatrix) != 0) {
            UVMatrix(it.mMatUV, record);
            record.flags |= PPFLAG_TINT;
        } else if (it.mSurface == Groper::Bin::SURFACE_ENVMAP) {
            Reflect(call, nullptr, record);
        }
        return;
    }
    // On this lit path the caller's colour drives only the alpha test; it is not written to the
    // record.
    AlphaTestFollows(it, material, call.colour);
    if ((it.mFlags & cGroperIterator::kUVMatrix) != 0) {
        UVMatrix(it.mMatUV, record);
        LightSet(call, record, PPFLAG_LIT);
    } else if (it.mSurface == Groper::Bin::SURFACE_ENVMAP) {
        Reflect(call, nullptr, record);
    } else {
        LightSet(call, record, PPFLAG_LIT);
    }
}

// Turns the iterator's current pass into one queued record. It must run before the next PassBuild,
// which moves the iterator on.
void Answer(const Call& call, const cGroperIterator& it) {
    const auto material = static_cast<std::int16_t>(it.mMaterialHandle);
    std::uint32_t flags = call.flags & ~kCallerOnly;
    if (it.mCullType != Groper::Bin::CULL_DEFAULT) {
        // Both cull bits are cleared first so that the pass's choice replaces the caller's instead
        // of combining with it. CULL_DEFAULT keeps what the caller asked for.
        flags = (flags & ~(PPFLAG_NO_CULL | PPFLAG_CULL_FRONT)) | GROPERSHOWER::mCullFlags[it.mCullType & 3u];
    }
    PrimitiveParameters record = Start(call, flags);
    switch (call.variant) {
        case Variant::Render:
        case Variant::Skinned:
            Colour(it, record);
            TexCoords(call, it, call.Projects(), record);
            // Lights are optional for these variants: null leaves the record without kLightSet.
            if (call.lights != nullptr) {
                LightSet(call, record, kLightSet);
            }
            break;
        case Variant::Flat:
            AnswerColour(it, record);  // 0x80808080 when the pass gives none
            TexCoords(call, it, true, record);
            break;
        case Variant::SkinnedFlat:
            Colour(it, record);
            TexCoords(call, it, false, record);
            break;
        case Variant::Lit:
        case Variant::SkinnedLit:
            Lit(call, it, record);
            break;
        case Variant::Fade:
            Fade(call, it, material, record);
            break;
        case Variant::LitFade:
        case Variant::SkinnedLitFade:
            LitFade(call, it, material, record);
            break;
    }
    Queue(material, record);
}

// The slot's base material once, when the walk has nothing to draw.
void Fallback(const Call& call, std::int16_t material) {
    // No base material either, so nothing is drawn.
    if (material == EngineMaterialManager::INVALID_MATERIAL_HANDLE) {
        return;
    }
    PrimitiveParameters record = Start(call, call.flags & ~kCallerOnly);
    // With no pass to consult, the caller's own flags decide whether to reflect, not a surface
    // type.
    const bool env = (call.flags & PPFLAG_ENV_REFLECTION) != 0;
    if (env) {
        Reflect(call, call.bound, record);
    }
    switch (call.variant) {
        case Variant::Render:
        case Variant::Skinned:
            if (call.lights != nullptr) {
                LightSet(call, record, kLightSet);
            }
            // Skinned shares this case but is excluded, because its matref3 already holds the
            // palette. The bit was stripped with kCallerOnly and returns only when there is a
            // matrix to go with it.
            if (call.variant == Variant::Render && (call.flags & kWorldMatrix) != 0 && call.world != nullptr) {
                record.matref3 = Scene::Add_Matrix(call.world);
                record.matref4 = nullptr;
                record.flags |= kWorldMatrix;
            }
            break;
        case Variant::Flat:
            // A reflecting flat draw takes no flat colour.
            if (!env) {
                record.rgba = call.colour;
                record.flags |= PPFLAG_FLAT_COLOUR;
            }
            break;
        case Variant::Lit:
        case Variant::LitFade:
        case Variant::SkinnedLit:
        case Variant::SkinnedLitFade:
            LightSet(call, record, PPFLAG_LIT);
            break;
        case Variant::SkinnedFlat:
            break;
        case Variant::Fade:
            record.rgba = call.colour;
            record.flags |= PPFLAG_TINT;
            if (call.lights != nullptr) {
                LightSet(call, record, kLightSet);
            }
            break;
    }
    Queue(material, record);
}

// Init failing selects the fallback, which still uses the material handle the iterator holds. Once
// Init succeeds, a slot whose first PassBuild returns false draws nothing.
void Walk(const Call& call) {
    cGroperIterator it;
    if (!it.Init(call.slot, GROPERSHOWER::mTime)) {
        Fallback(call, static_cast<std::int16_t>(it.mMaterialHandle));
        return;
    }
    while (it.PassBuild()) {
        Answer(call, it);
    }
}

}  // namespace groper_shower_detail

using groper_shower_detail::Call;
using groper_shower_detail::Variant;
using groper_shower_detail::Walk;

// The unnamed floats are accepted but not used, here and in the other entry points.
void GROPERSHOWER::Render(std::uint16_t slot, const std::uint32_t* prim, Handle lights, Handle matrix,
                          const cMatrix* world, float, float, const cMatrix* model, const cBound* bound,
                          std::uint32_t flags) {
    Walk(Call{Variant::Render, slot, prim, matrix, lights, world, model, bound, nullptr, nullptr, 0, flags});
}

void GROPERSHOWER::RenderFlat(std::uint16_t slot, const std::uint32_t* prim, Handle matrix, const cMatrix* world,
                              std::uint32_t colour, float, float, const cMatrix* model, const cBound* bound,
                              std::uint32_t flags) {
    Walk(Call{Variant::Flat, slot, prim, matrix, nullptr, world, model, bound, nullptr, nullptr, colour, flags});
}

void GROPERSHOWER::RenderLit(std::uint16_t slot, const std::uint32_t* prim, Handle lights, Handle matrix,
                             const cMatrix* world, float, float, const cMatrix* model, const cBound* bound,
                             std::uint32_t flags) {
    Walk(Call{Variant::Lit, slot, prim, matrix, lights, world, model, bound, nullptr, nullptr, 0, flags});
}

void GROPERSHOWER::RenderSkinnedBy1(std::uint16_t slot, const std::uint32_t* prim, Handle lights, Handle matrix,
                                    const cMatrix* world, Handle palette, Handle bones, float, float,
                                    std::uint32_t flags) {
    Walk(Call{Variant::Skinned, slot, prim, matrix, lights, world, nullptr, nullptr, palette, bones, 0, flags});
}

void GROPERSHOWER::RenderSkinnedBy1Lit(std::uint16_t slot, const std::uint32_t* prim, Handle lights, Handle matrix,
                                       const cMatrix* world, Handle palette, Handle bones, float, float,
                                       std::uint32_t flags) {
    Walk(Call{Variant::SkinnedLit, slot, prim, matrix, lights, world, nullptr, nullptr, palette, bones, 0, flags});
}

void GROPERSHOWER::RenderSkinnedBy1Flat(std::uint16_t slot, const std::uint32_t* prim, Handle matrix,
                                        const cMatrix* world, Handle palette, Handle bones, std::uint32_t colour,
                                        float, float, std::uint32_t flags) {
    Walk(Call{Variant::SkinnedFlat, slot, prim, matrix, nullptr, world, nullptr, nullptr, palette, bones, colour,
              flags});
}

// Takes matrix before lights, the reverse of RenderLitFade and Render. Both are Handles, so
// swapped arguments compile without complaint.
void GROPERSHOWER::RenderFade(std::uint16_t slot, const std::uint32_t* prim, Handle matrix, Handle lights,
                              const cMatrix* world, std::uint32_t fade, float, float, std::uint32_t flags) {
    Walk(Call{Variant::Fade, slot, prim, matrix, lights, world, nullptr, nullptr, nullptr, nullptr, fade, flags});
}

void GROPERSHOWER::RenderLitFade(std::uint16_t slot, const std::uint32_t* prim, Handle lights, Handle matrix,
                                 const cMatrix* world, std::uint32_t fade, float, float, std::uint32_t flags) {
    Walk(Call{Variant::LitFade, slot, prim, matrix, lights, world, nullptr, nullptr, nullptr, nullptr, fade, flags});
}

void GROPERSHOWER::RenderSkinnedBy1LitFade(std::uint16_t slot, const std::uint32_t* prim, Handle lights,
                                           Handle matrix, const cMatrix* world, Handle palette, Handle bones,
                                           std::uint32_t fade, float, float, std::uint32_t flags) {
    Walk(Call{Variant::SkinnedLitFade, slot, prim, matrix, lights, world, nullptr, nullptr, palette, bones, fade,
              flags});
}

// Moves the camera into the primitive's own space and registers it with the matrix that places the
// primitive. A null world means identity, and view chooses whether the camera's view is included.
GROPERSHOWER::Handle GROPERSHOWER::GetEnvReflection(const cMatrix* world, const cBound* bound, bool view) {
    cVector scale(1.0f, 1.0f, 1.0f, 0.0f);
    cMatrix inverse;
    inverse.BuildIdentity();
    if (bound != nullptr) {
        // A bound with min above max on any axis counts as having no extent, so the scale never
        // turns negative.
        const bool ordered = bound->min.x <= bound->max.x && bound->min.y <= bound->max.y && bound->min.z <= bound->max.z;
        const cVector extent = ordered ? cVector(bound->max.x - bound->min.x, bound->max.y - bound->min.y,
                                                 bound->max.z - bound->min.z, 0.0f)
                                       : cVector(0.0f, 0.0f, 0.0f, 0.0f);
        // Positions under a bound run from 0 to 65535 across it, so this is the size of one step:
        // an extent of 131.07 gives 0.002.
        scale = cVector(extent.x / 65535.0f, extent.y / 65535.0f, extent.z / 65535.0f, 0.0f);
        cMatrix scaling;
        scaling.BuildScale(scale);
        cMatrix offset;
        offset.BuildTranslation(bound->min);
        // Undoes the packing in order: scale the steps, shift to the bound's minimum, then apply
        // world. The inverse therefore carries a world position back into packed units.
        cMatrix m = scaling * offset;
        if (world != nullptr) {
            m = m * *world;
        }
        inverse = m.Invert4x3();
    } else if (world != nullptr) {
        inverse = world->Invert4x3();
    }
    cVector eye = inverse.Apply(mCamera.mPos);
    eye.w = 0.0f;
    cMatrix matrix;
    matrix.BuildIdentity();
    if (world != nullptr) {
        // Bound scale and offset are left out of this matrix; the scale travels separately, and
        // the last argument below tells whether a bound was used.
        matrix = view ? *world * mCamera.mView : *world;
    } else if (view) {
        matrix = mCamera.mView;
    }
    return Scene::Add_EnvReflection(eye, &matrix, scale, bound != nullptr);
}
