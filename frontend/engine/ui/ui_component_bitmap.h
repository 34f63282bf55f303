// A textured quad placed by its transform: its own texture from a file, or a texture and material it is
// handed; drawn from its corner or about its centre.
#pragma once
#include <array>
#include <cstdint>

#include "frontend/engine/ui/ui_component.h"
#include "render/shader/primitive_builder.h"

namespace FE {

class UIComponentBitmap : public UIComponent {
public:
    static constexpr std::uint32_t kDefaultColour = 0x80808080u;

    struct SRegisterInfo : IRegisterInfo {
        const char* pFilename = nullptr;
        ScrRect Screen;
        std::int32_t TextureId = -1;
        std::int16_t MaterialId = 0;
        bool UseCentralOriginOfRotation = false;
        bool OnTopLayer = false;
    };

    UIComponentBitmap();
    ~UIComponentBitmap() override;

    void Register(IRegisterInfo* info) override;
    void UnRegister() override;
    void Render(Screen* screen, cMatrix& parent) override;
    void Process(Screen* /*screen*/, cMatrix& /*parent*/) override {}
    void SetColour(std::uint32_t colour, bool apply) override;
    [[nodiscard]] bool IsBitmap() const override { return true; }

    // Corners in the order top-left, top-right, bottom-right, bottom-left, at depth -1, written into the
    // quad's vertices.
    void PlaceCorners(const cMatrix& parent);
    [[nodiscard]] const std::array<PRIM_VERTEX, 4>& Vertices() const { return pv; }
    // The vertex colour of a colour word: its bytes reversed, the alpha doubled and capped.
    [[nodiscard]] static std::uint32_t CornerColour(std::uint32_t colour);
    [[nodiscard]] std::int32_t Texture() const { return m_demo_texture_id; }
    [[nodiscard]] std::int16_t Material() const { return m_demo_material_id; }

private:
    bool m_InternallyManaged = true;
    std::uint32_t m_RGBA = 0;
    std::int32_t m_demo_texture_id;
    std::int16_t m_demo_material_id;
    std::array<PRIM_VERTEX, 4> pv{};
    bool m_UseCentralOriginOfRotation = false;
};

}  // namespace FE
