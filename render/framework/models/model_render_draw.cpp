// The drawing family of the model renderer: one walk over sub-models, levels, primitives and copies,
// shaped by what each variant asks.
#include <algorithm>

#include "framework/modules/camera.h"
#include "render/framework/gropers.h"
#include "render/framework/models/model_render.h"
#include "render/shader/cull_bounds.h"
#include "render/shader/engine_material_manager.h"
#include "render/shader/primitive_list.h"
#include "render/shader/scene.h"

using namespace ModelFile;

namespace {

constexpr float kBlendshapeFactorTol = 0.01f;
constexpr std::uint32_t kSilhouetteFlags = 0x38;

// Loads the visibility state that Visible tests against. It is shared, so it must be set before
// the first test and again whenever the cull matrix changes.
void SetCull(const cMatrix& cullM, const cMatrix* cellM) {
    if (cellM != nullptr) {
        Object_CalcVisibility_SetMat(cullM, *cellM);
    } else {
        Object_CalcVisibility_SetMat(cullM);
    }
}

// Tests a box from the file against the matrices last loaded by SetCull and hands the clip bits
// back through clip. The two range values are needed by the call but dropped here.
[[nodiscard]] bool Visible(const BeBound& b, std::uint32_t& clip) {
    const cBound bound = ToBound(b);
    float first = 0.0f;
    float second = 1.0f;
    return Object_CalcVisibility_FromSetMat(&bound, clip, first, second) != 0;
}

[[nodiscard]] const std::uint32_t* Prim(std::uint32_t address) {
    return Link<std::uint32_t>(address);
}

// The lights with every directional diffuse colour divided by (1 + wrap), for soft-diffuse materials.
[[nodiscard]] cSceneLights SoftDiffuse(const cSceneLights& lights, float wrap) {
    // Works on a copy, so the caller's lights stay as they are for the other materials. With a
    // wrap of 0.2, a diffuse component of 0.6 becomes 0.6 / 1.2 = 0.5.
    cSceneLights soft = lights;
    for (std::uint32_t i = 0; i < soft.m_NumDirectionalLights && i < cSceneLights::kMaxDirectionalLights; ++i) {
        cVector& c = soft.m_DirectionalLight[i].diffuse_colour;
        c = cVector(c.x / (1.0f + wrap), c.y / (1.0f + wrap), c.z / (1.0f + wrap), c.w);
    }
    soft.m_SoftDiffuse = wrap;
    return soft;
}

// Frame-data handles made on first use, so that nothing is added for a model with nothing visible.
class Handles {
public:
    // The lights are kept by pointer and read on first use, so they must outlive this object.
    Handles(const cSceneLights* lights, bool softBlock) : mpLights(lights), mSoft(softBlock) {}
    // The cache does not look at its argument: once a handle exists it is returned for whatever
    // matrix is passed. A caller that changes matrix must call ResetMatrix first.
    [[nodiscard]] const std::uint8_t* Matrix(const cMatrix& m) {
        if (mpMatrix == nullptr) {
            mpMatrix = Scene::Add_Matrix(&m);
        }
        return mpMatrix;
    }
    void ResetMatrix() { mpMatrix = nullptr; }
    // Holds up to two blocks, plain and softened, each added once. The softened one is used only
    // when both the material and the draw variant ask for it; without lights the result is null.
    [[nodiscard]] const std::uint8_t* Lights(bool softDiffuse) {
        if (mpLights == nullptr) {
            return nullptr;
        }
        if (softDiffuse && mSoft) {
            if (mpSoftBlock == nullptr) {
                const cSceneLights soft = SoftDiffuse(*mpLights, cModelRender::gSoftDiffuseWrap);
                mpSoftBlock = Scene::Add_Lights(&soft, 1.0f);
            }
            return mpSoftBlock;
        }
        if (mpBlock == nullptr) {
            mpBlock = Scene::Add_Lights(mpLights, 1.0f);
        }
        return mpBlock;
    }

private:
    const cSceneLights* mpLights;
    bool mSoft;
    const std::uint8_t* mpMatrix = nullptr;
    const std::uint8_t* mpBlock = nullptr;
    const std::uint8_t* mpSoftBlock = nullptr;
};

}  // namespace

namespace ModelFile {

const std::uint32_t* ApplyBlendshapePrimitive(const std::uint32_t* prim, const FilePrim& record, const float* weights,
                                              const std::uint8_t* table) {
    // Without shapes, weights or a target table the stored primitive is drawn directly and nothing
    // is copied.
    if (table == nullptr || weights == nullptr || record.blendshape.Get() == 0) {
        return prim;
    }
    const auto& shapes = *Link<FilePrimBlendshape>(record.blendshape.Get());
    const auto* shape = Link<FileBlendshape>(shapes.blendshape.Get());
    std::uint32_t* copy = nullptr;
    for (std::uint32_t k = 0; k < shapes.blendshapes.Get(); ++k) {
        // The table turns a shape's position into a weight index. With a base of 5, shape 2 reads
        // table[7]; if that holds 12, its weight is weights[12].
        const float w = weights[table[shapes.blendshape_base.Get() + k]];
        // Weights from -0.01 to 0.01 are skipped as having too little effect. Written as a
        // negation, the test also skips a NaN weight.
        if (!(w > kBlendshapeFactorTol || w < -kBlendshapeFactorTol) || shape[k].data.Get() == 0) {
            continue;
        }
        // One copy is made at the first shape that counts, and later shapes add to it. The stored
        // primitive is never altered, as it is used again by later draws. If the copy fails, the
        // unshaped primitive is drawn.
        if (copy == nullptr) {
            copy = Scene::CopyPrimitive(prim);
            if (copy == nullptr) {
                return prim;
            }
        }
        const PRIMITIVE_BLENDSHAPE host{Link<std::uint8_t>(shape[k].data.Get()), shape[k].size.Get()};
        (void)Scene::ApplyBlendshape(copy, &host, w);
    }
    return copy != nullptr ? copy : prim;
}

}  // namespace ModelFile

// The public variants fill this by position, so reordering or inserting fields silently changes
// what their initialisers mean.
struct cModelRender::DrawRequest {
    eGroperEntry entry = eGroperEntry::Render;
    const cMatrix* drawM = nullptr;
    const cMatrix* cullM = nullptr;
    const cCamera* camera = nullptr;
    const cSceneLights* lights = nullptr;
    bool softBlock = false;  // lit variants give soft-diffuse materials their own block
    std::uint32_t colour = 0x80808080;
    std::uint32_t flags = 0;
    const cMatrix* cellM = nullptr;
    bool submodelCull = false;
    bool instances = false;
    const cMatrix* rigid = nullptr;  // one per sub-model
};

// Level 0 is the finest, and the level rises with squared distance. With L = 4, a camera scale of
// 1, lod_radius 2 and lod_max2 0.25, the fraction is 1 - 8 / d2: d2 = 16 gives 4 * 0.5 = 2, so
// level 2, while d2 = 8 gives level 0, both with zero offset and minimum.
int cModelRender::SelectLevel(std::uint32_t L, const cVector& c, const cCamera& camera) const {
    if (L <= 1) {
        return 0;
    }
    const float d2 = (c - camera.mPos).SquaredLength();
    float f = static_cast<float>(L) * (1.0f - camera.mLodScale2 * lod_radius / (lod_max2 * d2));
    // Catches close range, where the value goes negative, and also the NaN from a zero lod_radius
    // at zero distance; both select the finest level before the offset.
    if (!(f >= 0.0f)) {
        f = 0.0f;
    }
    int level = static_cast<int>(camera.mLodOffset + f);
    // The camera's minimum may force a coarser level, but the last level of the sub-model is the
    // final limit.
    level = std::max(level, static_cast<int>(camera.mLodIndexMin));
    return std::min(level, static_cast<int>(L) - 1);
}

// The shared walk for unskinned variants: sub-model, detail level, primitives, then placed copies.
// It returns 0 only when the model is not drawable; a model that is culled entirely still returns
// 1.
int cModelRender::Draw(const DrawRequest& request) {
    if (!IsDrawable()) {
        return 0;
    }
    mSceneID = Scene::GetID();
    iGropers* gropers = Service<iGropers>::Get();
    const FileGeomModelGroup& group = *Group();
    const cMatrix xform = ModelTransform();
    // The flag counts only for variants that test sub-models. It is an instruction to this walk,
    // so it is removed from the flags passed on with each primitive.
    const bool cullOff = request.submodelCull && (request.flags & kNoSubModelCull) != 0;
    const std::uint32_t drawFlags = (request.flags & ~kNoSubModelCull) | kDrawFlag;
    Handles handles(request.lights, request.softBlock);
    cMatrix world = *request.drawM;
    // Quantised positions need the model transform applied before the world matrix; other
    // positions go through the world matrix alone unless the draw is rigid.
    cMatrix model = IsQuantised() ? xform * world : world;
    // Rigid variants pass a null cullM, so it must not be read for them. The first rigid matrix
    // only fills the variable until the loop sets each sub-model's own.
    cMatrix cull = request.rigid != nullptr ? request.rigid[0] : *request.cullM;
    if (request.rigid == nullptr) {
        SetCull(cull, request.cellM);
    }
    const auto* submodel = Link<FileGeomLODGroup>(group.submodel.Get());
    for (std::uint32_t s = 0; s < group.submodels.Get(); ++s) {
        if (request.rigid != nullptr) {
            cull = request.rigid[s];
            world = request.rigid[s] * *request.drawM;
            model = xform * world;
            // Without this, Handles would return the previous sub-model's matrix. The visibility
            // state is reloaded for the same reason.
            handles.ResetMatrix();
            SetCull(cull, nullptr);
        }
        std::uint32_t clip = 0;
        if (request.submodelCull && !cullOff && !Visible(submodel[s].bounds, clip)) {
            continue;
        }
        const std::uint32_t count = submodel[s].lods.Get();
        // The cull matrix has to lead to world space here, because SelectLevel measures the
        // distance from this centre to the camera position.
        const cVector c = cull.Apply(ToBound(submodel[s].bounds).center());
        const int level = count > 1 ? SelectLevel(count, c, *request.camera) : 0;
        const FileGeom& geom = Link<FileGeom>(submodel[s].lod.Get())[level];
        const auto* prim = geom.prims.Get() != 0 ? Link<FilePrim>(geom.prim.Get()) : nullptr;
        for (std::uint32_t p = 0; p < geom.prims.Get(); ++p) {
            std::uint32_t primClip = clip;
            // Primitives are tested even when the sub-model test is switched off. Their clip bits
            // start from the sub-model's result, which is 0 if no test was made.
            if (!Visible(prim[p].bounds, primClip)) {
                continue;
            }
            const std::uint16_t material = prim[p].material.Get();
            GroperDraw draw;
            // The material word carries flags such as soft diffuse beside the index, so it is
            // masked before it selects a slot.
            draw.index = groper[material & kMaterialIndexMask];
            draw.primitive = Prim(prim[p].primitive.Get());
            draw.matrix = handles.Matrix(model);
            draw.lights = handles.Lights((material & kSoftDiffuse) != 0);
            draw.colour = request.colour;
            draw.flags = primClip | drawFlags | prim[p].engine_flags.Get();
            // world and model point at locals that change with each rigid sub-model, so they hold
            // only for the duration of the Draw call.
            draw.world = &world;
            draw.model = IsQuantised() || request.rigid != nullptr ? &xform : nullptr;
            draw.bound = bounds_xyz16;
            if (gropers != nullptr) {
                gropers->Draw(request.entry, draw);
            }
        }
        // Copies are drawn in addition to the level's ordinary primitives, and only by variants
        // that ask for them.
        if (!request.instances || geom.instances.Get() == 0 || geom.inst_prims.Get() == 0) {
            continue;
        }
        const auto* copyBounds = Link<BeBound>(geom.instance_model_bounds.Get());
        const auto* placement = Link<BeMatrix>(geom.instance_to_model.Get());
        const auto* instPrim = Link<FilePrimInstance>(geom.inst_prim.Get());
        for (std::uint32_t k = 0; k < geom.instances.Get(); ++k) {
            std::uint32_t copyClip = 0;
            // One test covers a whole copy, using the cull matrix already loaded. Three visible
            // copies of two primitives make three matrices and six draws.
            if (!Visible(copyBounds[k], copyClip)) {
                continue;
            }
            const cMatrix copy = xform * ToMatrix(placement[k]) * *request.drawM;
            // Added directly and not through Handles, whose single cached matrix belongs to the
            // ordinary primitives.
            const std::uint8_t* copyMatrix = Scene::Add_Matrix(&copy);
            for (std::uint32_t p = 0; p < geom.inst_prims.Get(); ++p) {
                const std::uint16_t material = instPrim[p].material.Get();
                GroperDraw draw;
                draw.index = groper[material & kMaterialIndexMask];
                // Each instanced primitive has its own table of primitive addresses, with one
                // entry per copy.
                draw.primitive = Prim(Link<BeU32>(instPrim[p].instance_primitive.Get())[k].Get());
                draw.matrix = copyMatrix;
                draw.lights = handles.Lights((material & kSoftDiffuse) != 0);
                draw.colour = request.colour;
                draw.flags = copyClip | drawFlags | instPrim[p].engine_flags.Get();
                if (gropers != nullptr) {
                    gropers->Draw(request.entry, draw);
                }
            }
        }
    }
    return 1;
}

// Differs from Draw in making one visibility test and one level choice for the whole skin, so that
// its parts change detail together. Positions come from the bone palette, so no matrix is added.
int cModelRender::DrawSkin(const DrawRequest& request, const SkinDraw& skin) {
    if (!IsDrawable() || skin.clip == nullptr || skin.camera == nullptr) {
        return 0;
    }
    mSceneID = Scene::GetID();
    iGropers* gropers = Service<iGropers>::Get();
    const FileGeomModelGroup& group = *Group();
    SetCull(*skin.clip, nullptr);
    std::uint32_t clip = 0;
    // Without bounds the skin is always submitted, with no clip bits. A culled skin returns 1, as
    // 0 means it could not be drawn.
    if (skin.bounds != nullptr) {
        float first = 0.0f;
        float second = 1.0f;
        if (Object_CalcVisibility_FromSetMat(skin.bounds, clip, first, second) == 0) {
            return 1;
        }
    }
    const int level = lods > 1 ? SelectLevel(lods, skin.lodCentre, *skin.camera) : 0;
    const auto* table = group.morphTargetIndex.Get() != 0 ? Link<std::uint8_t>(group.morphTargetIndex.Get()) : nullptr;
    Handles handles(request.lights, request.softBlock);
    const std::uint32_t drawFlags = request.flags | kDrawFlag;
    const auto* submodel = Link<FileGeomLODGroup>(group.submodel.Get());
    for (std::uint32_t s = 0; s < group.submodels.Get(); ++s) {
        const std::uint32_t count = submodel[s].lods.Get();
        const int own = count > 1 ? level : 0;
        // The level is chosen from the highest count in the model, so a sub-model may lack it. At
        // level 3 a sub-model with two levels is left out, while one with a single level is drawn
        // at every distance.
        if (own >= static_cast<int>(count)) {
            continue;
        }
        const FileGeom& geom = Link<FileGeom>(submodel[s].lod.Get())[own];
        const auto* prim = geom.prims.Get() != 0 ? Link<FilePrim>(geom.prim.Get()) : nullptr;
        for (std::uint32_t p = 0; p < geom.prims.Get(); ++p) {
            const std::uint16_t material = prim[p].material.Get();
            GroperDraw draw;
            draw.index = groper[material & kMaterialIndexMask];
            // Shapes are applied per primitive, so only those with a significant weight cost a
            // frame copy.
            draw.primitive = ApplyBlendshapePrimitive(Prim(prim[p].primitive.Get()), prim[p], skin.weights, table);
            draw.palette = skin.palette;
            draw.bones = prim[p].bone_ref.Get() != 0 ? Link<std::uint8_t>(prim[p].bone_ref.Get()) : nullptr;
            draw.lights = handles.Lights((material & kSoftDiffuse) != 0);
            draw.colour = request.colour;
            draw.flags = clip | drawFlags | prim[p].engine_flags.Get();
            if (gropers != nullptr) {
                gropers->Draw(request.entry, draw);
            }
        }
    }
    return 1;
}

// The one variant that tests whole sub-models before their primitives, and so the one for which
// kNoSubModelCull makes a difference.
int cModelRender::Render(const cMatrix& drawM, const cMatrix& cullM, const cCamera& camera, const cSceneLights* lights,
                         std::uint32_t flags, const cMatrix* cellM) {
    return Draw(
        {eGroperEntry::Render, &drawM, &cullM, &camera, lights, false, 0x80808080, flags, cellM, true, true, nullptr});
}

// Passes no lights and leaves out placed copies; the colour comes from the caller.
int cModelRender::RenderFlat(const cMatrix& drawM, const cMatrix& cullM, const cCamera& camera, std::uint32_t colour,
                             std::uint32_t flags, const cMatrix* cellM) {
    return Draw({eGroperEntry::RenderFlat, &drawM, &cullM, &camera, nullptr, false, colour, flags, cellM, false, false,
                 nullptr});
}

// Draws placed copies too, but soft-diffuse materials get the ordinary light block.
int cModelRender::RenderFade(const cMatrix& drawM, const cMatrix& cullM, const cCamera& camera,
                             const cSceneLights* lights, std::uint32_t colour, std::uint32_t flags,
                             const cMatrix* cellM) {
    return Draw(
        {eGroperEntry::RenderFade, &drawM, &cullM, &camera, lights, false, colour, flags, cellM, false, true, nullptr});
}

int cModelRender::RenderLit(const cMatrix& drawM, const cMatrix& cullM, const cCamera& camera,
                            const cSceneLights& lights, std::uint32_t flags, const cMatrix* cellM) {
    return Draw({eGroperEntry::RenderLit, &drawM, &cullM, &camera, &lights, true, 0x80808080, flags, cellM, false, true,
                 nullptr});
}

// Gives soft-diffuse materials their own light block, as RenderLit does, but leaves out placed
// copies.
int cModelRender::RenderLitFade(const cMatrix& drawM, const cMatrix& cullM, const cCamera& camera,
                                const cSceneLights& lights, std::uint32_t colour, std::uint32_t flags,
                                const cMatrix* cellM) {
    return Draw({eGroperEntry::RenderLitFade, &drawM, &cullM, &camera, &lights, true, colour, flags, cellM, false,
                 false, nullptr});
}

// drawM carries world to view here, and Draw puts each rigid matrix in front of it. The array must
// hold one matrix per sub-model, as it is indexed without a count. Placed copies are not drawn.
int cModelRender::RenderRigidAnimation(const cMatrix& viewM, const cMatrix* rigid, const cCamera& camera,
                                       const cSceneLights* lights, std::uint32_t flags) {
    return Draw({eGroperEntry::Render, &viewM, nullptr, &camera, lights, false, 0x80808080, flags, nullptr, false,
                 false, rigid});
}

int cModelRender::RenderLitRigidAnimation(const cMatrix& viewM, const cMatrix* rigid, const cCamera& camera,
                                          const cSceneLights& lights, std::uint32_t flags) {
    return Draw({eGroperEntry::RenderLit, &viewM, nullptr, &camera, &lights, true, 0x80808080, flags, nullptr, false,
                 false, rigid});
}

// Matrices, camera and bounds are read from the SkinDraw, so the request carries only the entry,
// lights and flags. The colour in the SkinDraw is ignored, and the neutral default is used.
int cModelRender::RenderSkin(const SkinDraw& draw) {
    DrawRequest request;
    request.entry = eGroperEntry::RenderSkinnedBy1;
    request.lights = draw.lights;
    request.flags = draw.flags;
    return DrawSkin(request, draw);
}

// Lights in the SkinDraw are not passed on, so each primitive is submitted without a light block.
int cModelRender::RenderFlatSkin(const SkinDraw& draw) {
    DrawRequest request;
    request.entry = eGroperEntry::RenderSkinnedBy1Flat;
    request.colour = draw.colour;
    request.flags = draw.flags;
    return DrawSkin(request, draw);
}

int cModelRender::RenderLitSkin(const SkinDraw& draw) {
    // The lit entries require lights, so a draw without them is refused before any frame data is
    // added.
    if (draw.lights == nullptr) {
        return 0;
    }
    DrawRequest request;
    request.entry = eGroperEntry::RenderSkinnedBy1Lit;
    request.lights = draw.lights;
    request.softBlock = true;
    request.flags = draw.flags;
    return DrawSkin(request, draw);
}

int cModelRender::RenderLitFadeSkin(const SkinDraw& draw) {
    if (draw.lights == nullptr) {
        return 0;
    }
    DrawRequest request;
    request.entry = eGroperEntry::RenderSkinnedBy1LitFade;
    request.lights = draw.lights;
    request.softBlock = true;
    request.colour = draw.colour;
    request.flags = draw.flags;
    return DrawSkin(request, draw);
}

namespace {

// Adds straight to the scene on the given material, passing over the model's own materials and
// their animation. Callers pass either a matrix or a bone palette and leave the other null.
void AddSilhouette(std::int16_t material, const std::uint32_t* prim, const std::uint8_t* matrix,
                   const std::uint8_t* palette, std::uint32_t colour, std::uint32_t flags) {
    std::uint32_t entryFlags = flags | cModelRender::kDrawFlag | kSilhouetteFlags;
    // No reflection record is made for silhouettes, so a reflecting one falls back to the plain shader.
    if ((entryFlags & cModelRender::kEnvReflection) != 0) {
        EngineMaterialManager::SetPixelShader(material, 1);
    }
    PrimitiveParameters fields{};
    fields.matref1 = matrix;
    fields.flags = entryFlags;
    fields.prim = prim;
    fields.rgba = colour;
    fields.matref3 = palette;
    (void)Scene::AddPrimitiveEntry(material, prim, fields);
}

}  // namespace

// Nothing is culled here, so the caller decides whether the model is in view. One matrix serves
// all primitives.
int cModelRender::RenderSilhouette(const cMatrix& drawM, std::int16_t material, std::uint32_t colour,
                                   std::uint32_t flags) {
    if (!IsDrawable()) {
        return 0;
    }
    mSceneID = Scene::GetID();
    const FileGeomModelGroup& group = *Group();
    const cMatrix model = ModelTransform() * drawM;
    const std::uint8_t* matrix = nullptr;
    const auto* submodel = Link<FileGeomLODGroup>(group.submodel.Get());
    for (std::uint32_t s = 0; s < group.submodels.Get(); ++s) {
        // Three levels give index 2, the coarsest. The count is unsigned, so each sub-model must
        // have at least one level.
        const FileGeom& geom = Link<FileGeom>(submodel[s].lod.Get())[submodel[s].lods.Get() - 1];
        const auto* prim = geom.prims.Get() != 0 ? Link<FilePrim>(geom.prim.Get()) : nullptr;
        for (std::uint32_t p = 0; p < geom.prims.Get(); ++p) {
            // Added at the first primitive, so a model with none adds no matrix.
            if (matrix == nullptr) {
                matrix = Scene::Add_Matrix(&model);
            }
            AddSilhouette(material, Prim(prim[p].primitive.Get()), matrix, nullptr, colour, flags);
        }
    }
    return 1;
}

int cModelRender::RenderSilhouetteRigidAnimation(const cMatrix& viewM, const cMatrix* rigid, std::int16_t material,
                                                 std::uint32_t colour, std::uint32_t flags) {
    if (!IsDrawable() || rigid == nullptr) {
        return 0;
    }
    mSceneID = Scene::GetID();
    const FileGeomModelGroup& group = *Group();
    const cMatrix xform = ModelTransform();
    const auto* submodel = Link<FileGeomLODGroup>(group.submodel.Get());
    for (std::uint32_t s = 0; s < group.submodels.Get(); ++s) {
        // Applies the model transform, then the sub-model's rigid matrix, then the view. Each
        // sub-model therefore needs a matrix of its own.
        const cMatrix model = xform * rigid[s] * viewM;
        const std::uint8_t* matrix = Scene::Add_Matrix(&model);
        const FileGeom& geom = Link<FileGeom>(submodel[s].lod.Get())[submodel[s].lods.Get() - 1];
        const auto* prim = geom.prims.Get() != 0 ? Link<FilePrim>(geom.prim.Get()) : nullptr;
        for (std::uint32_t p = 0; p < geom.prims.Get(); ++p) {
            AddSilhouette(material, Prim(prim[p].primitive.Get()), matrix, nullptr, colour, flags);
        }
    }
    return 1;
}

int cModelRender::RenderSilhouetteSkin(const SkinDraw& draw, std::int16_t material) {
    if (!IsDrawable()) {
        return 0;
    }
    mSceneID = Scene::GetID();
    const FileGeomModelGroup& group = *Group();
    const auto* table = group.morphTargetIndex.Get() != 0 ? Link<std::uint8_t>(group.morphTargetIndex.Get()) : nullptr;
    const auto* submodel = Link<FileGeomLODGroup>(group.submodel.Get());
    for (std::uint32_t s = 0; s < group.submodels.Get(); ++s) {
        const FileGeom& geom = Link<FileGeom>(submodel[s].lod.Get())[submodel[s].lods.Get() - 1];
        const auto* prim = geom.prims.Get() != 0 ? Link<FilePrim>(geom.prim.Get()) : nullptr;
        for (std::uint32_t p = 0; p < geom.prims.Get(); ++p) {
            // The outline follows the same morph weights as the drawn skin. Without a target table
            // the stored shape is used.
            const std::uint32_t* shaped =
                ApplyBlendshapePrimitive(Prim(prim[p].primitive.Get()), prim[p], draw.weights, table);
            // The palette takes the place of the matrix, and the skinned flag is added here so
            // that callers need not set it.
            AddSilhouette(material, shaped, nullptr, draw.palette, draw.colour, draw.flags | PPFLAG_SKINNED);
        }
    }
    return 1;
}
