// The nine post-processing plug-ins: their records' first values and defaults, how two records blend and,
// for six of them, the shared material a record holds between RenderInit and RenderDeInit. Only the camera
// shake and the texture tint act when rendered.
#pragma once
#include <cstdint>

#include "effects/pyra_runtime/post_pro/pyra_postpro_effect.h"
#include "effects/pyra_runtime/post_pro/pyra_postpro_material.h"
#include "effects/pyra_runtime/post_pro/pyra_postpro_records.h"

struct PRIM_VERTEX;

// The part of the screen post-processing covers, as fractions of the render region.
struct cPyraState {
    float mLeft = 0.0f, mRight = 1.0f, mTop = 0.0f, mBottom = 1.0f;

    [[nodiscard]] float CalculateX0(float a, float b) const { return a + (b - a) * mLeft; }
    [[nodiscard]] float CalculateX1(float a, float b) const { return a + (b - a) * mRight; }
    [[nodiscard]] float CalculateY0(float a, float b) const { return a + (b - a) * mTop; }
    [[nodiscard]] float CalculateY1(float a, float b) const { return a + (b - a) * mBottom; }
};
extern cPyraState gPyraState;

// What the plug-ins share: name, record size, keywords, whether layers may mix, and the material manager
// with the offset of the record's material handle (the render material's follows it).
class cPyraPostProPluginSC : public cPyraPostProPlugin {
public:
    cPyraPostProPluginSC(const char* name, std::uint32_t size, const cPyraTokenTable* table, bool mixable,
                         cPyraPostProPluginMaterialManagerSC* materials = nullptr, std::uint32_t materialAt = 0)
        : mpName(name),
          mSize(size),
          mpTable(table),
          mMixable(mixable),
          mpMaterials(materials),
          mMaterialAt(materialAt) {}

    [[nodiscard]] const cPyraTokenTable* GetpTokenTable() const override { return mpTable; }
    [[nodiscard]] const char* GetpName() const override { return mpName; }
    [[nodiscard]] std::uint32_t GetBehaviourSize() const override { return mSize; }
    [[nodiscard]] bool IsMixable() const override { return mMixable; }
    // Takes a shared material for the descriptor into both material fields.
    void RenderInit(void* behaviour, Pyra::Bin::cPyraPostProDescriptor& descriptor) const override;
    // Gives the material back; the render material field keeps its value.
    void RenderDeInit(void* behaviour, Pyra::Bin::cPyraPostProDescriptor& descriptor) const override;
    // The render material a record holds; null for none or a plug-in without materials.
    [[nodiscard]] cPyraPostProPluginMaterialSC* RenderMaterial(const void* behaviour) const;

private:
    const char* mpName;
    std::uint32_t mSize;
    const cPyraTokenTable* mpTable;
    bool mMixable;
    cPyraPostProPluginMaterialManagerSC* mpMaterials;
    std::uint32_t mMaterialAt;
};

class cPyraPostProPluginBloom final : public cPyraPostProPluginSC {
public:
    cPyraPostProPluginBloom(const char* name, const cPyraTokenTable* table,
                            cPyraPostProPluginMaterialManagerSC* materials, float luminance);
    void BehaviourInit(void* b) const override;
    void BehaviourSetDefaults(void* b) const override;
    void Lerp(void* out, const void* a, const void* b, float t) const override;

private:
    float mDefaultLuminance;
};

class cPyraPostProPluginBulge final : public cPyraPostProPluginSC {
public:
    cPyraPostProPluginBulge();
    void BehaviourInit(void* b) const override;
    void BehaviourSetDefaults(void* b) const override;
    void Lerp(void* out, const void* a, const void* b, float t) const override;
};

class cPyraPostProPluginCameraShake final : public cPyraPostProPluginSC {
public:
    cPyraPostProPluginCameraShake();
    void BehaviourInit(void* b) const override;
    void BehaviourSetDefaults(void* b) const override;
    void Lerp(void* out, const void* a, const void* b, float t) const override;
    // Hands the renderer the waves' offsets, faded with the distance between the effect and the camera.
    void Render(const void* behaviour, const Pyra::Bin::cPyraPostProDescriptor& descriptor, cPyraBindings& bindings,
                float time) const override;
};

class cPyraPostProPluginFastTint final : public cPyraPostProPluginSC {
public:
    cPyraPostProPluginFastTint();
    void BehaviourInit(void* b) const override;
    void BehaviourSetDefaults(void* b) const override { BehaviourInit(b); }
    void Lerp(void* out, const void* a, const void* b, float t) const override;
};

class cPyraPostProPluginFlexibleTint final : public cPyraPostProPluginSC {
public:
    cPyraPostProPluginFlexibleTint();
    void BehaviourInit(void* b) const override;
    void BehaviourSetDefaults(void* b) const override { BehaviourInit(b); }
    void Lerp(void* out, const void* a, const void* b, float t) const override;
};

class cPyraPostProPluginLens final : public cPyraPostProPluginSC {
public:
    cPyraPostProPluginLens();
    void BehaviourInit(void* b) const override;
    void BehaviourSetDefaults(void* b) const override { BehaviourInit(b); }
    void Lerp(void* out, const void* a, const void* b, float t) const override;
};

class cPyraPostProPluginMotionBlur final : public cPyraPostProPluginSC {
public:
    cPyraPostProPluginMotionBlur();
    void BehaviourInit(void* b) const override;
    void BehaviourSetDefaults(void* b) const override;
    void Lerp(void* out, const void* a, const void* b, float t) const override;
};

class cPyraPostProPluginTextureTint final : public cPyraPostProPluginSC {
public:
    // The most ring divisions drawn: the overlay's vertex buffer holds 8 x 32 + 10 vertices.
    static constexpr std::uint32_t kMaxDivisions = 32;
    static constexpr std::uint32_t kMaxVertices = 8 * kMaxDivisions + 10;

    cPyraPostProPluginTextureTint();
    void BehaviourInit(void* b) const override;
    void BehaviourSetDefaults(void* b) const override { BehaviourInit(b); }
    void Lerp(void* out, const void* a, const void* b, float t) const override;
    // Draws the overlay into the active render region with the record's material.
    void Render(const void* behaviour, const Pyra::Bin::cPyraPostProDescriptor& descriptor, cPyraBindings& bindings,
                float time) const override;
    // The overlay's vertices on a region of width by height pixels: one quad (4), two strips of six, or the
    // ring's one strip; the count written.
    static std::uint32_t Vertices(const Pyra::PostPro::cPyraPostProBehaviourTextureTint& b, std::uint32_t width,
                                  std::uint32_t height, PRIM_VERTEX* out);
};

extern cPyraPostProPluginBloom gPyraPostProPluginBloom;
extern cPyraPostProPluginBulge gPyraPostProPluginBulge;
extern cPyraPostProPluginCameraShake gPyraPostProPluginCameraShake;
extern cPyraPostProPluginFastTint gPyraPostProPluginFastTint;
extern cPyraPostProPluginFlexibleTint gPyraPostProPluginFlexibleTint;
extern cPyraPostProPluginBloom gPyraPostProPluginGloom;
extern cPyraPostProPluginLens gPyraPostProPluginLens;
extern cPyraPostProPluginMotionBlur gPyraPostProPluginMotionBlur;
extern cPyraPostProPluginTextureTint gPyraPostProPluginTextureTint;
