#include "effects/gropers.h"

#include <array>

#include "render/framework/layer_manager.h"
#include "render/shader/engine_texture_manager.h"
#include "render/shader/primitive_list.h"
#include "render/shader/scene.h"

namespace {

// Every animated material is a plain texture slot: its base texture and one material, drawn straight
// into the frame's primitive lists.
class cGropers final : public iGropers {
public:
    cGropers() { Service<iGropers>::Install(this); }

    std::uint16_t TextureRegister(const char* texture, const char* group, long layer, long, std::uintptr_t slotAddress,
                                  const void*, float, bool useContext) override {
        std::uint16_t index = 0;
        while (index < kSlots && mSlots[index].used) {
            ++index;
        }
        if (index == kSlots) {
            return kSlots;
        }
        Slot& slot = mSlots[index];
        slot.texture = 0;
        if (texture != nullptr && texture[0] != '\0') {
            slot.texture = EngineTextureManager::Register_Texture(texture, useContext ? 0x080C0000u : 0x000C0000u);
        }
        slot.material = LayerManager::_Register_Material(slot.texture, group, static_cast<std::int16_t>(layer),
                                                         static_cast<std::uint32_t>(slotAddress), 0,
                                                         LayerManager::LayerType{}, __FILE__, __LINE__);
        if (slot.material == LayerManager::kInvalidMaterial) {
            if (slot.texture != 0) {
                (void)EngineTextureManager::UnRegister_Texture(slot.texture);
            }
            return kSlots;
        }
        slot.used = true;
        return index;
    }

    void TexturePostRegister(std::uint16_t) override {}

    void TextureUnRegister(std::uint16_t index) override {
        if (index >= kSlots || !mSlots[index].used) {
            return;
        }
        Slot& slot = mSlots[index];
        (void)LayerManager::UnRegister_Material(slot.material);
        if (slot.texture != 0) {
            (void)EngineTextureManager::UnRegister_Texture(slot.texture);
        }
        slot = Slot{};
    }

    [[nodiscard]] std::int16_t Material(std::uint16_t index) const override {
        return index < kSlots && mSlots[index].used ? mSlots[index].material : 0;
    }

    void Draw(eGroperEntry entry, const GroperDraw& draw) override {
        const std::int16_t material = Material(draw.index);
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
    struct Slot {
        std::int32_t texture = 0;
        std::int16_t material = 0;
        bool used = false;
    };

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

    std::array<Slot, kSlots> mSlots{};
    cTime mTime{0};
};

cGropers gGropers;

}  // namespace
