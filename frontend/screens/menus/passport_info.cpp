/*
 * Runs the passport book as a single page number that is turned into either the opening page, a
 * board's title page or a page of stamps. Initialize prepares everything the pages share: it
 * clones the stamp objects, fixes each stamp's place, fills in the level and counts, then shows
 * page 0. After that SwitchPage changes m_Page and ShowPassport redraws from it. The pages reuse
 * the same package objects, so each page function shows its own groups and hides those of the
 * other kinds. Objects are found by hashes of numbered names, which is why the clones must exist
 * and be renamed before a page is drawn.
 */
#include "frontend/screens/menus/passport_info.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <string>

#include "audio/game/audio_interface.h"
#include "framework/random/random_number.h"
#include "framework/text/tx_data.h"
#include "frontend/engine/feng/fe_color.h"
#include "frontend/engine/feng/fe_hash.h"
#include "frontend/engine/feng/fe_object.h"
#include "frontend/engine/feng/fe_package.h"
#include "frontend/engine/feng/fe_script.h"
#include "frontend/engine/interfaces/fe_interface.h"
#include "frontend/engine/manager/fe_manager.h"
#include "frontend/screens/menus/passport_movies.h"
#include "frontend/screens/menus/passport_sections.h"
#include "frontend/screens/vantor_feng.h"
#include "save/save_services.h"

namespace passport_info_detail {

constexpr std::int32_t kProperties = cVantorProfile::MetaGame::kNumProperties;
constexpr std::uint32_t kUnhighlight = FEHashUpper("Unhighlight");
constexpr std::uint32_t kOpeningTint = 0xFF7F7F7Fu;

// The index i serves both PassportSectionBoard and kPassportBook, so the two must list the boards
// in the same order. Null when no section has the theme.
const PassportSection* SectionOfTheme(const long theme) {
    for (std::int32_t i = 0; i < kPassportSections; ++i) {
        if (PassportSectionBoard(i).mTheme == theme) {
            return &kPassportBook[i];
        }
    }
    return nullptr;
}

// The fallback of 0.5 is the neutral draw: in StampPosition::Initialise it gives size * 0.5 - size
// * 0.5 = 0 for the offsets and 2 * 0.05 - 0.1 = 0 for the turn, so stamps sit centred and
// straight.
float Draw() {
    RandomNumberManager* random = RandomNumberManager::GetInstance();
    return random != nullptr ? random->FRand() : 0.5f;
}

const char16_t* Localised(const char* key) {
    return KRELL::TxData::GetLocalizedString(KRELL::TxData::GetLocalizedStringHash(key));
}

// Widens character by character, which is enough because to_string gives only ASCII digits and a
// possible minus sign.
std::u16string Decimal(const std::int32_t value) {
    const std::string digits = std::to_string(value);
    return {digits.begin(), digits.end()};
}

}  // namespace passport_info_detail

cFeMenuScreen* CreatePassportInfoScreen(const ScreenConstructorData& data) {
    return new cFePassportInfo(data);
}

// A missing zone resets every value to zero instead of keeping old ones.
void cFePassportInfo::StampPosition::Initialise(const FEObject* zone) {
    using passport_info_detail::Draw;
    if (zone == nullptr) {
        *this = StampPosition{};
        return;
    }
    const FEVector3 position = zone->GetPosition();
    const FEVector3 size = zone->GetSize();
    m_X = position.x;
    m_Y = position.y;
    // Shifts the draw to lie around the centre: with a width of 80, a draw of 0.75 gives 60 - 40 =
    // 20 to the right, and a draw of 0 gives -40, the zone's edge.
    m_RandomXOfs = size.x * Draw() - size.x * 0.5f;
    m_RandomYOfs = size.y * Draw() - size.y * 0.5f;
    m_RandomZRot = 2.0f * (0.1f * Draw()) - 0.1f;
}

void cFePassportInfo::NotificationMessage(const std::uint32_t msg, FEObject* object, const std::uint32_t param,
                                          FEPackage* package) {
    switch (msg) {
        case kMsgBack:
            VantorFEng::SwitchPackage(kBoardChoicePackage);
            break;
        case kMsgPreviousPage:
            // SwitchPage runs while the argument is worked out, so the page has already turned, or
            // been refused, when the sound starts.
            gAudioInterface.PlaySFX(SwitchPage(-1) ? &Sounds::SFX::GUI::g_PageBack : &Sounds::SFX::GUI::g_CantDo,
                                    false);
            break;
        case kMsgNextPage:
            gAudioInterface.PlaySFX(SwitchPage(+1) ? &Sounds::SFX::GUI::g_PageForward : &Sounds::SFX::GUI::g_CantDo,
                                    false);
            break;
        default:
            break;
    }
    cFeMenuScreen::NotificationMessage(msg, object, param, package);
}

void cFePassportInfo::Initialize() {
    using namespace passport_info_detail;
    cFeMenuScreen::Initialize();
    for (int zone = 1; zone <= kStampsPerPage; ++zone) {
        IgnoreAndHideObject(FormatHash(ZONE_FMT, zone));  // read only for their places and sizes
    }
    // Cloning and layout come before the first ShowPassport, which addresses stamps 1 to 6 by name
    // and reads their stored positions. Hiding the zones above does not disturb the layout, which
    // only reads their geometry.
    CloneStamps();
    LayoutStamps();
    const iSaveServices* save = Service<iSaveServices>::Get();
    if (const cVantorProfile::MetaGame* passport = ProfilePassport(); passport != nullptr && save != nullptr) {
        // A count beyond the book (a profile not checked on loading) shows as a full book.
        const std::int32_t held = std::clamp(passport->mNumStamps, 0, cVantorProfile::MetaGame::kMaxStamps);
        const std::int32_t needed = save->GetNumStampsNeededForNextPassportLevel();
        SetObjectString(kLevelText, Decimal(save->GetPassportLevel()).c_str());
        SetObjectString(kHeldText, Decimal(held).c_str());
        // A negative number still needed is shown as 0.
        SetObjectString(kNeededText, Decimal(needed > 0 ? needed : 0).c_str());
    }
    m_Page = 0;
    ShowPassport();
    SetInitialButton(kInitialButton);
    if (FEInterface* fe = gFEngManager.mpFEInterface) {
        // Leaves the pointer on for player 0 alone, so one player turns the pages.
        for (long player = 0; player < FEInterface::kPointers; ++player) {
            fe->SetPointerEnabled(player, player == 0);
        }
    }
}

// The range check comes before any change: from page 54, a delta of +1 gives 55, which is refused
// with m_Page and the display as they were.
bool cFePassportInfo::SwitchPage(const int delta) {
    const std::int32_t page = m_Page + delta;
    if (page < 0 || page > kLastPage) {
        return false;
    }
    m_Page = page;
    ShowPassport();
    return true;
}

// When hiding, the focus is dealt with before the loop, while the button is still in use. It moves
// only if it rests on the button being hidden; otherwise the player's selection stays where it
// was.
void cFePassportInfo::ShowControls(const std::uint32_t (&controls)[3], const std::uint32_t button, const bool show) {
    using passport_info_detail::kUnhighlight;
    if (!show) {
        FEPackage* package = GetPackage();
        FEObject* current = package != nullptr ? package->GetCurrentButton() : nullptr;
        if (current != nullptr && current->NameHash == button) {
            // The focus leaves a button about to vanish: it is drawn unlit, and the focus moves on.
            if (FEScript* script = current->FindScript(kUnhighlight);
                script != nullptr && current->pCurrentScript != script) {
                current->SetCurrentScript(script);
                current->SetupMoveToTracks();
                // Rewinds the script so that the unlit look plays from its start.
                script->CurTime = 0;
            }
            SetInitialButton(kInitialButton);
        }
    }
    for (const std::uint32_t control : controls) {
        Show(control, show);
    }
}

void cFePassportInfo::ShowPassport() {
    ShowControls(kPreviousControls, kPreviousButton, m_Page != 0);
    ShowControls(kNextControls, kNextButton, m_Page != kLastPage);
    if (m_Page == 0) {
        ShowIntroStart();
        return;
    }
    // Page 0 is the opening, so boards count from page 1 in runs of six: one title and five stamp
    // pages. Page 20 gives k = 19, section 19 / 6 = 3 and sub 19 % 6 = 1, the first stamp page of
    // the fourth section. The run length only happens to equal kStampsPerPage; changing the stamps
    // on a page would break this division.
    const std::int32_t k = m_Page - 1;
    const std::int32_t theme = PassportSectionBoard(k / kStampsPerPage).mTheme;
    const std::int32_t sub = k % kStampsPerPage;
    if (sub == 0) {
        ShowIntroTheme(theme);
    } else {
        ShowPage(theme, sub - 1);
    }
}

void cFePassportInfo::ShowIntroStart() {
    using passport_info_detail::kOpeningTint;
    for (const std::uint32_t hash : kOpeningGroup) {
        Show(hash, true);
    }
    Show(kCoverGroup, true);
    for (const std::uint32_t hash : kTitleGroup) {
        Show(hash, false);
    }
    for (const std::uint32_t hash : kStampPageGroup) {
        Show(hash, false);
    }
    SetBackgroundTint(FEColor(kOpeningTint));
    HideStamps();
}

void cFePassportInfo::ShowIntroTheme(const long theme) {
    for (const std::uint32_t hash : kOpeningGroup) {
        Show(hash, false);
    }
    Show(kCoverGroup, true);
    for (const std::uint32_t hash : kTitleGroup) {
        Show(hash, true);
    }
    for (const std::uint32_t hash : kStampPageGroup) {
        Show(hash, false);
    }
    char key[96];
    // The title page takes its text from the PassportBoardName_ keys, whereas the stamp pages use
    // the BoardName_ keys for the same board.
    std::snprintf(key, sizeof key, "PassportBoardName_%s", PassportBoardName(theme));
    SetLocalisedObjectString(kTitleText, key);
    SetBackgroundTint(FEColor(GetThemeTint(theme)));
    ShowThemePicture(theme);
    HideStamps();
}

void cFePassportInfo::ShowPage(const long theme, const long page) {
    using namespace passport_info_detail;
    for (const std::uint32_t hash : kOpeningGroup) {
        Show(hash, false);
    }
    Show(kCoverGroup, false);
    for (const std::uint32_t hash : kTitleGroup) {
        Show(hash, false);
    }
    for (const std::uint32_t hash : kStampPageGroup) {
        Show(hash, true);
    }
    char key[96];
    std::snprintf(key, sizeof key, "BoardName_%s", PassportBoardName(theme));
    for (const std::uint32_t hash : kBoardNameTexts) {
        SetLocalisedObjectString(hash, key);
    }
    SetBackgroundTint(FEColor(GetThemeTint(theme)));

    // Guards the index into m_StampPositions below; THEME_NUMBOARDS must not exceed that array's
    // nine rows.
    const bool knownTheme = theme >= 0 && theme < cVantorProfile::LoadData::THEME_NUMBOARDS;
    const iSaveServices* save = Service<iSaveServices>::Get();
    const char* namesStream = PassportNamesStream(theme);
    for (std::int32_t i = 0; i < kStampsPerPage; ++i) {
        // Continues the numbering across a board's pages: page 2 with i = 3 is property 15. The
        // last page, 4, covers 24 to 29, and the numbers from kNumProperties up have no stamp.
        const std::int32_t property = static_cast<std::int32_t>(page) * kStampsPerPage + i;
        const std::int32_t n = i + 1;
        const std::uint32_t paleGroup = FormatHash(PALE_STAMP_GROUP_FMT, n);
        const std::uint32_t heavyGroup = FormatHash(HEAVY_STAMP_GROUP_FMT, n);
        if (property >= kProperties || property < 0 || !knownTheme) {
            // Both groups are hidden explicitly because the same six pairs served the page shown
            // before and may still be visible.
            Show(paleGroup, false);
            Show(heavyGroup, false);
            continue;
        }
        const StampPosition& p = m_StampPositions[theme][property];
        const char16_t* name = GetPropertyName(namesStream, property);
        // Without a save service no stamp counts as collected, so the page shows pale stamps only.
        const bool collected = save != nullptr && save->IsStampSet(property, static_cast<std::int32_t>(theme));

        Show(paleGroup, true);
        MoveObject(paleGroup, p.m_X, p.m_Y);
        const std::uint32_t paleText = FormatHash(PALE_STAMP_TEXT_FMT, n);
        SetObjectString(paleText, name);
        // Back to full scale before fitting, since this text object may have been scaled for a
        // longer name on another page.
        SetStringSize(paleText, 1.0f, 1.0f);
        ScaleFEStringToFit(paleText, kStampTextHeight);
        if (collected) {
            Show(heavyGroup, true);
            // The stored offset is added to the zone's place, so the heavy stamp lands on the same
            // spot each time the page is turned back to.
            MoveObject(heavyGroup, p.m_X + p.m_RandomXOfs, p.m_Y + p.m_RandomYOfs);
            RotateObject(heavyGroup, p.m_RandomZRot);
            const std::uint32_t heavyText = FormatHash(HEAVY_STAMP_TEXT_FMT, n);
            SetObjectString(heavyText, name);
            SetStringSize(heavyText, 1.0f, 1.0f);
            ScaleFEStringToFit(heavyText, kStampTextHeight);
        } else {
            Show(heavyGroup, false);
        }
    }
}

void cFePassportInfo::HideStamps() {
    for (int n = 1; n <= kStampsPerPage; ++n) {
        Show(FormatHash(HEAVY_STAMP_GROUP_FMT, n), false);
        Show(FormatHash(PALE_STAMP_GROUP_FMT, n), false);
    }
}

// The colour is a copy whose alpha is replaced twice, 160 for the pale stamp bodies and 80 for the
// background, so the alpha in a section's tint has no effect.
void cFePassportInfo::SetBackgroundTint(FEColor colour) {
    colour.a = 160;
    for (int n = 1; n <= kStampsPerPage; ++n) {
        SetObjectColour(FormatHash(PALE_STAMP_BODY_FMT, n), colour);
    }
    colour.a = 80;
    for (const std::uint32_t hash : kTintedBackground) {
        SetObjectColour(hash, colour);
    }
}

// Goes through all the sections instead of showing one picture, so that the previous board's
// picture is switched off in the same pass.
void cFePassportInfo::ShowThemePicture(const long theme) {
    for (std::int32_t i = 0; i < kPassportSections; ++i) {
        Show(kPassportBook[i].picture, PassportSectionBoard(i).mTheme == theme);
    }
}

void cFePassportInfo::Show(const std::uint32_t hash, const bool show) {
    if (show) {
        UnIgnoreAndUnHideObject(hash);
    } else {
        IgnoreAndHideObject(hash);
    }
}

// A theme without a section gives 0, to which SetBackgroundTint still applies its own alpha.
std::uint32_t cFePassportInfo::GetThemeTint(const long theme) {
    const PassportSection* section = passport_info_detail::SectionOfTheme(theme);
    return section != nullptr ? section->tint : 0;
}

// The swap affects the text alone; position and collected state still go by the unswapped
// property. The number is padded to two digits, so property 5 reads a key ending in _05.
const char16_t* cFePassportInfo::GetPropertyName(const char* namesStream, const long property) {
    // Deliberate: the two keys are swapped in the string tables' numbering.
    const long number = property == 19 ? 20 : property == 20 ? 19 : property;
    char key[96];
    std::snprintf(key, sizeof key, "PassportNames_%s_%02ld", namesStream != nullptr ? namesStream : "", number);
    return passport_info_detail::Localised(key);
}

// Turns a format and number into an object's hash, such as HeavyStamp3Group for 3. A name over 39
// characters would be cut and hash to something else, so longer formats need a larger buffer.
std::uint32_t cFePassportInfo::FormatHash(const char* format, ...) {
    char name[40];
    va_list args;
    va_start(args, format);
    std::vsnprintf(name, sizeof name, format, args);
    va_end(args);
    return FEHashUpper(name);
}

// The package supplies stamp number 1 of each kind, and numbers 2 to 6 are copied from it. Run
// this once per package: a second run would append another set under the same names.
void cFePassportInfo::CloneStamps() {
    const auto group = [this](const char* format) -> FEGroup* {
        FEObject* object = FindObject(FormatHash(format, 1));
        // The type check makes the cast valid; a null result makes CloneStamp return without
        // adding anything.
        return object != nullptr && object->Type == FE_Group ? static_cast<FEGroup*>(object) : nullptr;
    };
    FEGroup* heavy = group(HEAVY_STAMP_GROUP_FMT);
    FEGroup* pale = group(PALE_STAMP_GROUP_FMT);
    for (long n = 2; n <= kStampsPerPage; ++n) {
        CloneStamp(n, HEAVY_STAMP_GROUP_FMT, HEAVY_STAMP_BODY_FMT, HEAVY_STAMP_TEXT_FMT, heavy,
                   FormatHash(HEAVY_STAMP_BODY_FMT, 1), FormatHash(HEAVY_STAMP_TEXT_FMT, 1));
        CloneStamp(n, PALE_STAMP_GROUP_FMT, PALE_STAMP_BODY_FMT, PALE_STAMP_TEXT_FMT, pale,
                   FormatHash(PALE_STAMP_BODY_FMT, 1), FormatHash(PALE_STAMP_TEXT_FMT, 1));
    }
}

void cFePassportInfo::CloneStamp(const long number, const char* groupFormat, const char* bodyFormat,
                                 const char* textFormat, FEGroup* source, const std::uint32_t bodyHash,
                                 const std::uint32_t textHash) {
    FEPackage* package = GetPackage();
    if (source == nullptr || package == nullptr) {
        return;
    }
    FEObject* copy = source->Clone(false);
    if (copy == nullptr) {
        return;
    }
    auto* clone = static_cast<FEGroup*>(copy);
    // A fresh copy still carries the names of stamp 1, so the group, body and text are renamed
    // before it joins the package. Otherwise a lookup by hash could not tell the copy from its
    // source. The children are sought inside the clone, which leaves the source's own names alone.
    clone->NameHash = FormatHash(groupFormat, number);
    if (FEObject* body = clone->FindChild(bodyHash)) {
        body->NameHash = FormatHash(bodyFormat, number);
    }
    if (FEObject* text = clone->FindChild(textHash)) {
        text->NameHash = FormatHash(textFormat, number);
    }
    package->Objects.AddNode(package->Objects.GetTail(), clone);
}

// Slots six apart share a zone but draw their own offsets: slots 1 and 7 both use zone 2, since 7
// % 6 + 1 = 2. Drawing here and not in ShowPage keeps the stamps still while pages turn.
void cFePassportInfo::LayoutStamps() {
    for (std::int32_t theme = 0; theme < cVantorProfile::LoadData::THEME_NUMBOARDS; ++theme) {
        for (std::int32_t slot = 0; slot < kStampSlots; ++slot) {
            m_StampPositions[theme][slot].Initialise(FindObject(FormatHash(ZONE_FMT, slot % kStampsPerPage + 1)));
        }
    }
}
