// The language select: one flag per language of the build. It applies the console's language at once
// (or the first flag's) and starts loading the front end; a flag chosen before the switch applies that
// language instead.
#pragma once
#include <cstdint>

#include "foundation/maths/time.h"
#include "frontend/screens/fe_menu_screen.h"
#include "game/rules/vantor_packages.h"

class cFeLanguageSelect : public cFeMenuScreen {
public:
    static constexpr const char* kPackage = "LanguageSelect.fng";
    static constexpr std::uint32_t kUSFlag = 0x6B4F49C0u;
    static constexpr std::uint32_t kFrenchFlag = 0xC7B21AEEu;
    static constexpr int kFlags = VantorPackages::kLanguages;

    explicit cFeLanguageSelect(const ScreenConstructorData& data);
    // The home menu's ban ends with the screen.
    ~cFeLanguageSelect() override;
    void NotificationMessage(std::uint32_t msg, FEObject* object, std::uint32_t param, FEPackage* package) override;
    void Initialize() override;
    void Update() override {}
    void SelectLanguage(const FlagMapping* mapping);
    // Only controller 0 drives the package.
    void AllowFENGControl();

    FlagMapping m_FlagMappings[kFlags];
    cTime m_FadeTime{0};
    const FlagMapping* m_InitialButton = nullptr;
    std::int32_t m_PreviousMenuPreset = 0;
};

[[nodiscard]] cFeMenuScreen* CreateLanguageSelect(const ScreenConstructorData& data);
