/*
 * Applies a language to the game and starts loading the front end, first by itself and again if
 * the player presses a flag. Initialize hides flags, picks a starting mapping and passes it to
 * SelectLanguage; NotificationMessage passes the pressed flag's mapping to the same method. The
 * mappings are copied from the package table at construction, and the HOME menu is banned from
 * Initialize until the screen is destroyed.
 */
#include "frontend/screens/boot/language_select.h"

#include <cstring>

#include "framework/system/system_queries.h"
#include "framework/text/locale.h"
#include "frontend/engine/feng/fe_object.h"
#include "frontend/engine/feng/fe_package.h"
#include "frontend/engine/overlays/home_menu_controller.h"
#include "game/rules/vantor.h"

namespace {

constexpr float kHomeMenuBanSeconds = 10000000.0f;

bool Same(const char* a, const char* b) {
    return a != nullptr && b != nullptr && std::strcmp(a, b) == 0;
}

}  // namespace

cFeMenuScreen* CreateLanguageSelect(const ScreenConstructorData& data) {
    return new cFeLanguageSelect(data);
}

cFeLanguageSelect::cFeLanguageSelect(const ScreenConstructorData& data) : cFeMenuScreen(data) {
    const FlagMapping(&table)[kFlags] = VantorPackages::LanguageTable();
    for (int i = 0; i < kFlags; ++i) {
        m_FlagMappings[i] = table[i];
    }
}

// The ban keeps HOME out while the language is chosen and its front end loads; outliving the screen, it would
// keep the home menu shut for the rest of the run.
cFeLanguageSelect::~cFeLanguageSelect() {
    FE::gWiiHomeMenuController.BanFor(0.0f, false);
}

void cFeLanguageSelect::NotificationMessage(const std::uint32_t msg, FEObject* object, const std::uint32_t param,
                                            FEPackage* package) {
    for (const FlagMapping& mapping : m_FlagMappings) {
        if (mapping.m_PressedHash == msg) {
            SelectLanguage(&mapping);
            break;
        }
    }
    cFeMenuScreen::NotificationMessage(msg, object, param, package);
}

void cFeLanguageSelect::Initialize() {
    cFeMenuScreen::Initialize();
    UpdateStrings();
    // Ten million seconds is over 115 days, so in practice the ban lasts until the destructor
    // lifts it. It is set before SelectLanguage, which already starts the loading.
    FE::gWiiHomeMenuController.BanFor(kHomeMenuBanSeconds, false);
    KRELL::Modules::Locale* locale = KRELL::Modules::Locale::GetSingletonPtr();
    m_InitialButton = nullptr;
    const char* console = KRELL::System::GetLanguageCode();
    // The first listed flag that is not the console's language sets the fallback, which is table
    // entry 0. A later match with the console's language replaces it: if the third flag matches,
    // entry 0 is chosen first and the third entry in the end.
    for (const FlagMapping& mapping : m_FlagMappings) {
        FEObject* flag = FindObject(mapping.m_ObjectHash);
        const bool listed = locale != nullptr && locale->SKU().HasLanguage(mapping.m_Language);
        if (!listed) {
            IgnoreAndHideObject(flag);
        } else if (Same(mapping.m_Language, console)) {
            m_InitialButton = &mapping;
            IgnoreAndHideObject(flag);
        } else if (m_InitialButton == nullptr) {
            m_InitialButton = &m_FlagMappings[0];
            IgnoreAndHideObject(flag);
        }
    }
    // An SKU listing none of the flags still starts in the first flag's language.
    SelectLanguage(m_InitialButton != nullptr ? m_InitialButton : &m_FlagMappings[0]);
    m_InitialButton = nullptr;
    AllowFENGControl();
}

// Everything the front end depends on is set before LoadFrontEnd at the end: language, number
// formats, SKU and board name. A setting moved below that call could miss the load. A null mapping
// changes nothing.
void cFeLanguageSelect::SelectLanguage(const FlagMapping* mapping) {
    if (mapping == nullptr) {
        return;
    }
    KRELL::Modules::Locale* locale = KRELL::Modules::Locale::GetSingletonPtr();
    if (locale != nullptr) {
        locale->Language().Set(mapping->m_Language);
    }
    if (mapping->m_pCountryFormatting != nullptr) {
        Vant::Locale::g_pDefaultCountryFormatting = mapping->m_pCountryFormatting;
        Vant::Locale::g_pDefaultNumberFormat = mapping->m_pCountryFormatting->m_pNormalNumberFormat;
    }
    // Whether this is the US SKU is read from the package itself: its US flag must exist and not
    // be hidden. Initialize therefore calls this method only after its loop has hidden flags.
    const FEObject* usFlag = FindObject(kUSFlag);
    const bool us = usFlag != nullptr && (usFlag->Flags & kFlagHide) == 0;
    if (locale != nullptr) {
        locale->SKU().SetUSSKU(us);
    }
    // French on the US SKU gets its own board; any other pairing uses the board named in the
    // mapping.
    gVantor.m_ClassicBoardName =
        us && mapping->m_ObjectHash == kFrenchFlag ? "Harbourton" : mapping->m_pClassicBoardName;
    gVantor.LoadFrontEnd();
    Fade(1.0f, 500);
}

void cFeLanguageSelect::AllowFENGControl() {
    if (FEPackage* package = GetPackage()) {
        package->Controllers = 1;
    }
}
