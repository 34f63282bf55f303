#include "render/framework/gropers.h"

#include "effects/gropers/groper_render_sc.h"
#include "effects/gropers/groper_shower.h"
#include "effects/gropers/gropers_registry.h"

namespace GropersServiceDetail {

// The render framework's way in: slots go to the registry, and each draw entry takes its shading path.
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

    void Draw(eGroperEntry entry, const GroperDraw& d) override {
        if (d.primitive == nullptr) {
            return;
        }
        switch (entry) {
            case eGroperEntry::Render:
                GROPERSHOWER::Render(d.index, d.primitive, d.lights, d.matrix, d.world, 0.0f, 0.0f, d.model, d.bound,
                                     d.flags);
                break;
            case eGroperEntry::RenderFlat:
                GROPERSHOWER::RenderFlat(d.index, d.primitive, d.matrix, d.world, d.colour, 0.0f, 0.0f, d.model,
                                         d.bound, d.flags);
                break;
            case eGroperEntry::RenderFade:
                GROPERSHOWER::RenderFade(d.index, d.primitive, d.matrix, d.lights, d.world, d.colour, 0.0f, 0.0f,
                                         d.flags);
                break;
            case eGroperEntry::RenderLit:
                GROPERSHOWER::RenderLit(d.index, d.primitive, d.lights, d.matrix, d.world, 0.0f, 0.0f, d.model,
                                        d.bound, d.flags);
                break;
            case eGroperEntry::RenderLitFade:
                GROPERSHOWER::RenderLitFade(d.index, d.primitive, d.lights, d.matrix, d.world, d.colour, 0.0f, 0.0f,
                                            d.flags);
                break;
            case eGroperEntry::RenderSkinnedBy1:
                GROPERSHOWER::RenderSkinnedBy1(d.index, d.primitive, d.lights, d.matrix, d.world, d.palette, d.bones,
                                               0.0f, 0.0f, d.flags);
                break;
            case eGroperEntry::RenderSkinnedBy1Flat:
                GROPERSHOWER::RenderSkinnedBy1Flat(d.index, d.primitive, d.matrix, d.world, d.palette, d.bones,
                                                   d.colour, 0.0f, 0.0f, d.flags);
                break;
            case eGroperEntry::RenderSkinnedBy1Lit:
                GROPERSHOWER::RenderSkinnedBy1Lit(d.index, d.primitive, d.lights, d.matrix, d.world, d.palette,
                                                  d.bones, 0.0f, 0.0f, d.flags);
                break;
            case eGroperEntry::RenderSkinnedBy1LitFade:
                GROPERSHOWER::RenderSkinnedBy1LitFade(d.index, d.primitive, d.lights, d.matrix, d.world, d.palette,
                                                      d.bones, d.colour, 0.0f, 0.0f, d.flags);
                break;
        }
    }

    void SetTime(const cTime& time) override {
        cGroperRender_SC::SetTime(time);
        GROPERSHOWER::SetTime(time);
    }
    void SetCamera(const cCamera& camera) override {
        cGroperRender_SC::SetCamera(camera);
        GROPERSHOWER::SetCamera(camera);
    }
};

cGropers gGropers;

}  // namespace GropersServiceDetail
