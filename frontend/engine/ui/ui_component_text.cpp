#include "frontend/engine/ui/ui_component_text.h"

#include "framework/text/rundel_database.h"

namespace FE {

void UIComponentText::Register(IRegisterInfo* info) {
    UIComponent::Register(info);
    if (const auto* own = static_cast<SRegisterInfo*>(info)) {
        m_pText = own->pText;
        m_StringId = own->StringId;
        m_pDatabase = own->pDatabase;
        m_Screen = own->Screen;
        m_Colour = own->Colour;
        m_FontIndex = own->FontIndex;
        m_Justification = own->Justification;
        m_DropShadow = own->DropShadow;
        m_DropShadowColour = own->DropShadowColour;
        m_Scale = own->Scale * GetPlatformFontScaler();
    }
    m_BackdropRect = false;
}

void UIComponentText::UnRegister() {
    m_pText = nullptr;
    UIComponent::UnRegister();
}

const char16_t* UIComponentText::GetText() const {
    if (m_pText != nullptr) {
        return m_pText;
    }
    if (m_StringId != kNoString) {
        return KRELL::gRundelDataBase.GetLocalizedString(m_StringId, m_pDatabase);
    }
    return nullptr;
}

void UIComponentText::SetText(const int id, const char* database) {
    m_StringId = id;
    m_pText = nullptr;
    m_pDatabase = database;
}

// The bitmap fonts' drawing and layout come with the render framework's fonts; until a font can be had
// a text draws nothing and measures 0, as with a missing font.
void UIComponentText::Render(Screen* /*screen*/, cMatrix& /*parent*/) {}

long UIComponentText::GetNumLinesWritten(ScrRect /*size*/, float /*xScale*/, float /*yScale*/, const char16_t* /*text*/,
                                         long /*id*/) {
    return 0;
}

float UIComponentText::GetStringHeight(float /*scale*/, const char16_t* /*text*/) {
    return 0.0f;
}

float UIComponentText::GetStringLength(const char16_t* /*text*/) {
    return 0.0f;
}

}  // namespace FE
