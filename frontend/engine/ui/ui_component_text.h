// A line or box of text: its own text or a string of a table, a colour, a scale, a font and an optional
// drop shadow. It draws and measures through the loaded bitmap fonts; without a font it draws nothing
// and measures 0.
#pragma once
#include <cstdint>

#include "frontend/engine/ui/ui_component.h"

namespace FE {

// The platform's font scale: text scales are stored multiplied by it.
[[nodiscard]] constexpr float GetPlatformFontScaler() {
    return 1.0f;
}

class UIComponentText : public UIComponent {
public:
    static constexpr std::int32_t kNoString = -1;

    struct SRegisterInfo : IRegisterInfo {
        const char16_t* pText = nullptr;
        std::int32_t StringId = kNoString;
        const char* pDatabase = nullptr;
        ScrRect Screen;
        float Scale = 1.0f;
        std::uint32_t Colour = 0;
        std::uint32_t FontIndex = 0;
        std::uint32_t Justification = 0;
        bool DropShadow = false;
        std::uint32_t DropShadowColour = 0;
    };

    void Register(IRegisterInfo* info) override;
    void UnRegister() override;
    void Render(Screen* screen, cMatrix& parent) override;
    void Process(Screen* /*screen*/, cMatrix& /*parent*/) override {}
    void SetColour(std::uint32_t colour, bool /*apply*/) override { m_Colour = colour; }
    void SetDropShadow(bool on) override { m_DropShadow = on; }
    [[nodiscard]] long GetNumLinesWritten(ScrRect size, float xScale, float yScale, const char16_t* text,
                                          long id) override;
    [[nodiscard]] float GetScale() override { return m_Scale / GetPlatformFontScaler(); }
    [[nodiscard]] float GetStringHeight(float scale, const char16_t* text) override;
    [[nodiscard]] float GetStringLength(const char16_t* text) override;
    [[nodiscard]] bool IsText() const override { return true; }

    // The own text, else the table's string of the id, else null.
    [[nodiscard]] const char16_t* GetText() const;
    void SetText(int id, const char* database);
    void SetText(const char16_t* text) { m_pText = text; }
    [[nodiscard]] std::uint32_t GetColour() const { return m_Colour; }
    [[nodiscard]] bool HasDropShadow() const { return m_DropShadow; }
    // How far the drop shadow sits right and down: twice the scale, truncated.
    [[nodiscard]] int DropShadowOffset() { return static_cast<int>(2.0f * GetScale()); }
    // The shadow's colour: the shadow colour under the text's alpha.
    [[nodiscard]] std::uint32_t DropShadowColour() const {
        return (m_DropShadowColour & 0x00FFFFFFu) | (m_Colour & 0xFF000000u);
    }

private:
    const char16_t* m_pText = nullptr;
    const char* m_pDatabase = nullptr;
    std::int32_t m_StringId = kNoString;
    std::uint32_t m_Colour = 0;
    std::uint32_t m_DropShadowColour = 0;
    float m_Scale = 1.0f;
    std::uint32_t m_FontIndex = 0;
    std::uint32_t m_Justification = 0;
    bool m_DropShadow = false;
    bool m_BackdropRect = false;
};

}  // namespace FE
