#include "effects/gropers.h"

#include "effects/Gropers/groper_render_sc.h"
#include "effects/Gropers/gropers_registry.h"
#include "render/shader/primitive_list.h"
#include "render/shader/scene.h"

namespace GropersServiceDetail {

// The render framework's way in: slots go to the registry, and each draw entry queues one primitive on the
// slot's base material.
class cGropers final : public iGropers {
public:
    cGropers() {
        GROPERS::AppInit(nullptr);
        GROPERS::SetpRenderer(&gGroperRender_SC);
        Service<iGropers>::Install(this);
    }

    std::uint16_t TextureRegister(const char* texture, const char* group, std::int32_t layer, std::int32_t type,
                                  std::uint32_t flags, const void* instanceId, float bias, bool flag) override {
        return GROPERS::TextureRegister(texture, group, layer, type, flags, instanceId, bias, flag);
    }

    void TexturePostRegister(std::uint16_t slot) override { GROPERS::TexturePostRegister(slot); }
    void TextureUnRegister(std::uint16_t slot) override { GROPERS::TextureUnRegister(slot); }

    [[nodiscard]] std::int16_t BaseMaterial(std::uint16_t slot) const override {
        return slot < GROPERS::kMaterialCount ? static_cast<std::int16_t>(GROPERS::mMaterials[slot].mBaseMaterialHandle)
                                              : std::int16_t{0};
    }

    void Draw(eGroperEntry entry, const GroperDraw& draw) override {
        const std::int16_t material = BaseMaterial(draw.index);
        if (material == 0 || draw.primitive == nullptr) {
            return;
        }
        PrimitiveParameters fields{};
        fields.matref1 = draw.matrix;
        fields.flags = draw.flags | EntryFlags(entry);
        fields.prim = draw.primitive;
        fields.rgba = draw.colour;
        fields.litref1 = draw.lights;
        fields.matref3 = draw.palette;
        fields.matref4 = draw.bones;
        (void)Scene::AddPrimitiveEntry(material, draw.primitive, fields);
    }

    void SetTime(const cTime& time) override { mTime = time; }

private:
    [[nodiscard]] static std::uint32_t EntryFlags(eGroperEntry entry) {
        switch (entry) {
            case eGroperEntry::Render:
                return 0;
            case eGroperEntry::RenderFlat:
            case eGroperEntry::RenderFade:
                return PPFLAG_FLAT_COLOUR;
            case eGroperEntry::RenderLit:
                return PPFLAG_LIT;
            case eGroperEntry::RenderLitFade:
                return PPFLAG_LIT | PPFLAG_FLAT_COLOUR;
            case eGroperEntry::RenderSkinnedBy1:
                return PPFLAG_SKINNED;
            case eGroperEntry::RenderSkinnedBy1Flat:
                return PPFLAG_SKINNED | PPFLAG_FLAT_COLOUR;
            case eGroperEntry::RenderSkinnedBy1Lit:
                return PPFLAG_SKINNED | PPFLAG_LIT;
            case eGroperEntry::RenderSkinnedBy1LitFade:
                return PPFLAG_SKINNED | PPFLAG_LIT | PPFLAG_FLAT_COLOUR;
        }
        return 0;
    }

    cTime mTime{0};
};

cGropers gGropers;

}  // namespace GropersServiceDetail
