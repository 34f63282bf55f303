/*
 * Runs the pool of light modulators and works out the small light set of one object. A search
 * resets the shared mixer, samples the active modulators, maps the world lights and then the
 * effect lights into the mixer, lets it group and blend them, and last converts the directions to
 * the space asked for. PreInit has to run before a modulator can be created, since it builds the
 * free list.
 */
#include "render/framework/lights/lights.h"

#include "render/framework/layer_manager.h"
#include "render/shader/engine_material_manager.h"
#include "render/shader/engine_texture_manager.h"

cLights cLights::Singleton;

namespace {

// 128 lights each, their defaults laid out by the compiler rather than written at start-up.
constinit cLightSettings gWorldLights;
constinit cLightSettings gFxLights;

// FindLocalLights is const but rewrites this one mixer, so two searches must not overlap, and what
// Mixer() shows lasts only until the next search.
cLightMixer gMixer;

constexpr std::int16_t kDebugLayer = 1;
constexpr std::uint32_t kDebugAlphaMode = 3;

}  // namespace

cLights::cLights() : world_lights(gWorldLights), fx_lights(gFxLights) {}

const cLightMixer& cLights::Mixer() {
    return gMixer;
}

eCallResult cLights::PreInit(QV::Allocator::ITaggedAllocator*) {
    enabled = true;
    world_lights.Init();
    fx_lights.Init();
    first_light_modulator = nullptr;
    unused_light_modulator = nullptr;
    light_modulators = 0;
    // Pushing from the last slot down leaves slot 0 at the head, which gives the ascending order
    // that InsertModulator relies on.
    for (int i = kModulators; i-- > 0;) {
        light_modulator[i].next = unused_light_modulator;
        unused_light_modulator = &light_modulator[i];
    }
    return eCALL_SUCCESS;
}

eCallResult cLights::Init() {
    debug_image =
        LayerManager::_Register_Material(EngineTextureManager::NOTEXTURE_HANDLE, LayerManager::GROUP_DEFAULT_DEBUG,
                                         kDebugLayer, 0, 0, LayerManager::LT_TRANSPARENT, __FILE__, __LINE__);
    // A failed registration only skips the alpha mode; the module still reports success.
    if (debug_image != LayerManager::kInvalidMaterial) {
        EngineMaterialManager::SetAlphaMode(debug_image, kDebugAlphaMode);
    }
    return eCALL_SUCCESS;
}

eCallResult cLights::DeInit() {
    if (debug_image != LayerManager::kInvalidMaterial) {
        static_cast<void>(LayerManager::UnRegister_Material(debug_image));
    }
    return eCALL_SUCCESS;
}

eCallResult cLights::Render(sRenderView& view, const cTime&) {
    if ((view.mViewType & RENDERVIEW_FULL) != 0 && debug_modulation) {
        for (const cLightModulator* m = first_light_modulator; m != nullptr; m = m->next) {
            m->DebugDraw(view);
        }
    }
    return eCALL_SUCCESS;
}

bool cLights::IsActive(const cLightModulator* modulator) const {
    // Compares addresses without reading through the argument, so a pointer that was never a
    // modulator is merely not found.
    for (const cLightModulator* m = first_light_modulator; m != nullptr; m = m->next) {
        if (m == modulator) {
            return true;
        }
    }
    return false;
}

namespace {

// Both lists stay in ascending address order.
void InsertModulator(cLightModulator*& head, cLightModulator* m) {
    // Walking the links rather than the nodes makes the head no special case. m must be off both
    // lists, as its next is overwritten.
    cLightModulator** link = &head;
    while (*link != nullptr && *link < m) {
        link = &(*link)->next;
    }
    m->next = *link;
    *link = m;
}

void RemoveModulator(cLightModulator*& head, cLightModulator* m) {
    for (cLightModulator** link = &head; *link != nullptr; link = &(*link)->next) {
        if (*link == m) {
            *link = m->next;
            m->next = nullptr;
            return;
        }
    }
}

}  // namespace

cLightModulator* cLights::CreateLightModulator(const cVector& origin, const cVector& basis_u, const cVector& basis_v,
                                               std::int32_t width, std::int32_t height, std::int32_t pitch,
                                               const std::uint8_t* modmap) {
    cLightModulator* m = unused_light_modulator;
    if (m == nullptr) {
        return nullptr;
    }
    // One next field serves both lists, so m has to leave the free list before it joins the active
    // one. The head is the lowest free slot because the list is sorted.
    RemoveModulator(unused_light_modulator, m);
    InsertModulator(first_light_modulator, m);
    m->width = width;
    m->height = height;
    m->pitch = pitch;
    m->modmap = modmap;
    m->SetPos(origin, basis_u, basis_v);
    ++light_modulators;
    return m;
}

void cLights::DestroyLightModulator(cLightModulator* modulator) {
    if (modulator == nullptr || !IsActive(modulator)) {
        return;
    }
    // The IsActive test above keeps a second destroy from linking the modulator into the free list
    // twice and from taking the count below the true number.
    RemoveModulator(first_light_modulator, modulator);
    InsertModulator(unused_light_modulator, modulator);
    --light_modulators;
}

void cLights::TransformLocalLights(cSceneLights& out, const cMatrix& m, const cMatrix*, const cSceneLights& in) {
    out = in;
    for (std::uint32_t i = 0; i < out.m_NumDirectionalLights && i < cSceneLights::kMaxDirectionalLights; ++i) {
        const cVector d = m.ApplyAxes(in.m_DirectionalLight[i].direction);
        out.m_DirectionalLight[i].direction = cVector(d.x, d.y, d.z, 0.0f);
    }
}

bool cLights::FindLocalLights(const sRenderView& view, cSceneLights& out, cVector& shadowDir, float& shadowLevel,
                              const cBound& bound, const cMatrix& xform, eLightSpace space,
                              const Visibility::CellMask* cells, const cVector* point, cLight::LightSet set,
                              LOCALLIGHT_TYPE kind, cLight::TypeMask types, const cMatrix*) const {
    const sLightMixerSwitches& sw = cLightMixer::switches;
    const cVector litPoint = point != nullptr ? *point : xform.Apply(bound.center());
    // A null cell mask stands for every cell: all 128 bits are set.
    Visibility::CellMask all;
    all.v[0] = all.v[1] = ~std::uint64_t{0};
    gMixer.Init(&view, bound, xform, litPoint, cells != nullptr ? *cells : all,
                static_cast<cLight::LightSet>(set | cLight::LIGHTSET_GLOBAL));

    // Factor 1 is neutral: Modulated then returns c unchanged, whatever the light's own
    // modulation.
    cVector m(1.0f, 1.0f, 1.0f, 1.0f);
    if (sw.ModulateEnable) {
        ModulationLevel above;
        ModulationLevel below;
        for (const cLightModulator* mod = first_light_modulator; mod != nullptr; mod = mod->next) {
            float level = 0.0f;
            float alpha = 0.0f;
            const cVector c = mod->GetModulationFactor(level, alpha, bound, xform, point);
            if (c.w < 0.0f) {
                continue;  // the map does not reach the object
            }
            if (level >= 0.0f) {
                above.Add(c, level, alpha);
            } else {
                // Negated into a distance, so that Add keeps the nearest map below as it does
                // above. A level of exactly 0 counts as above.
                below.Add(c, -level, alpha);
            }
        }
        float la = 0.0f, lb = 0.0f, aa = 0.0f, ab = 0.0f;
        const cVector ca = above.BlendModulationLevel(la, aa);
        const cVector cb = below.BlendModulationLevel(lb, ab);
        if (above.count != 0 && below.count != 0) {
            // Between two maps the nearer one dominates: 2 above and 6 below give 6/8 of ca and
            // 2/8 of cb. With a map on one side only, its value is taken whole.
            m = BlendModulation(ca, la, cb, lb);
        } else if (above.count != 0) {
            m = ca;
        } else if (below.count != 0) {
            m = cb;
        }
    }
    // The whole sample goes to the ambient and its alpha alone to the other modulation. Both are
    // set before the first light is mapped into the mixer.
    gMixer.ambientModulation = m;
    gMixer.modulation = m.w;

    // A prelit object takes no ambient from the world lights; the effect lights below still get
    // the full type mask.
    const auto worldTypes =
        static_cast<cLight::TypeMask>(kind == LOCALLIGHT_PRELIT ? (types & ~cLight::eMASK_AMBIENT) : types);
    for (std::uint32_t i = world_lights.first_light; i < cLightSettings::kLights; i = world_lights.light[i].next) {
        static_cast<void>(world_lights.light[i].MapMixerLight(gMixer, worldTypes));
    }
    bool effectLit = false;
    for (std::uint32_t i = fx_lights.first_light; i < cLightSettings::kLights; i = fx_lights.light[i].next) {
        // The call stands left of the || so that it runs for each light, even once effectLit is
        // true.
        effectLit = fx_lights.light[i].MapMixerLight(gMixer, types) || effectLit;
    }

    // The switch can only lower the limit: 2 turns a dynamic object's 4 into 2, 6 leaves it at 4,
    // and a prelit object stays at 0.
    std::uint32_t limit = kind == LOCALLIGHT_DYNAMIC ? 4 : 0;
    if (sw.MaxMixedLights != 0 && sw.MaxMixedLights < limit) {
        limit = sw.MaxMixedLights;
    }
    // The rim light only joins other lights: with the unmixed list empty it is left out. It has to
    // be added before the partitioning.
    if (gMixer.unmixed != nullptr && gMixer.rim_lights > 0 && sw.rim_enable) {
        gMixer.AddRimLight();
    }
    gMixer.PartitionLights();
    gMixer.MixLights(out, shadowDir, shadowLevel, limit);

    float scale = gMixer.scale;
    if (scale - 1.0f <= 1e-05f && 1.0f - scale <= 1e-05f) {
        scale = 1.0f;
    }
    if (space == eLIGHTSPACE_MODEL) {
        cMatrix inverse = gMixer.inv_inst_xform;
        // The inverse of a frame scaled by 2 has axes of length 0.5, which would halve each
        // direction; unit axes leave only the rotation.
        if (scale != 1.0f) {
            inverse.xa = Normalised(inverse.xa);
            inverse.ya = Normalised(inverse.ya);
            inverse.za = Normalised(inverse.za);
        }
        const cSceneLights world = out;
        TransformLocalLights(out, inverse, nullptr, world);
    } else if (space == eLIGHTSPACE_WORLD_SCALE_COMPENSATED && scale != 1.0f) {
        // At scale 2 a unit direction becomes 0.5 long, which cancels the factor 2 that a normal
        // gains from the object's matrix in a dot product.
        for (std::uint32_t i = 0; i < out.m_NumDirectionalLights; ++i) {
            cVector& d = out.m_DirectionalLight[i].direction;
            d = cVector(d.x / scale, d.y / scale, d.z / scale, 0.0f);
        }
    }
    return effectLit;
}
