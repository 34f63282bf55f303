/*
 * Reads the running game through gVantor for the in-game screens and writes text, colours, keys
 * and textures into their front-end objects. The readers answer null, an empty name or false when
 * no game state exists, so a screen can call them before a game is set up.
 */
#include "frontend/screens/hud/hud_support.h"

#include "frontend/engine/feng/fe_object.h"
#include "frontend/engine/feng/fe_script.h"
#include "frontend/screens/fe_menu_screen.h"
#include "frontend/screens/hud/card_helper_funcs.h"
#include "frontend/screens/small_scalable_dialog.h"
#include "game/rules/board/game_options.h"
#include "game/rules/board/game_state.h"
#include "game/rules/board/tile.h"
#include "game/rules/format/locale.h"
#include "game/rules/vantor.h"
#include "render/framework/render_framework.h"

namespace Hud {

Vant::cVNGameState* GameState() {
    return gVantor.GetGameState();
}

// The sign test comes before the cast to unsigned, which would turn -1 into a huge index. The
// result is never null.
const char16_t* PlayerName(const std::int32_t player) {
    const Vant::cVNGameState* state = GameState();
    return state != nullptr && player >= 0 && static_cast<std::uint32_t>(player) < state->GetNumPlayers()
               ? state->GetPlayer(static_cast<std::uint32_t>(player))->GetName()
               : u"";
}

void SetColour(FEObject* object, const std::uint32_t argb) {
    cFeMenuScreen::SetObjectColour(object, FEColor(argb));
}

void SetKey(FEScript* script, const std::int32_t time, const FEVector3& value) {
    if (script != nullptr) {
        (void)script->SetKeyTrackValueAt(time, 0, value);
    }
}

// The range is tested on the long itself, before the cast could narrow an outside value into 0-39.
const cVNTile* TileAt(const long square) {
    const Vant::cVNGameState* state = GameState();
    if (state == nullptr || square < 0 || square >= FeCardHelperFuncs::kTiles) {
        return nullptr;
    }
    return state->GetTile(static_cast<std::int32_t>(square));
}

bool IsQuickPlay() {
    const Vant::cVNGameState* state = GameState();
    return state != nullptr && state->GetType() != 0;
}

std::int32_t Theme() {
    return Vant::GetBoardTheme();
}

// 16:9 (about 1.78) counts as wide; 4:3 (about 1.33) and exactly 3:2 do not.
bool IsWide() {
    const cRenderFrameWork* render = cRenderFrameWork::GetMe();
    return render != nullptr && render->GetRenderAspect() > 1.5f;
}

void SetMoneyText(FEString* text, const std::int32_t value, const std::uint32_t characters) {
    if (text == nullptr) {
        return;
    }
    constexpr std::uint32_t kMost = 64;
    // The format call may be promised no more than the local buffer holds, so a request above 64
    // is cut to 64.
    const std::uint32_t capacity = characters < kMost ? characters : kMost;
    char16_t buffer[kMost] = {};
    using namespace Vant::Locale;
    const CountryFormatting* country = g_pDefaultCountryFormatting;
    if (country == nullptr || country->m_pCurrencyFormat == nullptr ||
        !country->m_pCurrencyFormat->Format(buffer, capacity, g_pDefaultNumberFormat, g_pDefaultCurrencySymbol,
                                            value)) {
        // A failed format may leave part of a number behind; emptying the buffer shows no amount
        // rather than a wrong one.
        buffer[0] = u'\0';
    }
    cFeMenuScreen::SetObjectString(text, buffer);
}

void SetSmallDialogHidden(const bool hidden) {
    cFeSmallScalableDialog::sm_DialogData.m_Hidden = hidden;
}

bool SmallDialogHidden() {
    return cFeSmallScalableDialog::sm_DialogData.m_Hidden;
}

// Only the texture handle is taken over; position, colour and scripts stay the target's own. The
// dirty flag marks the target as changed.
void CopyImageHandle(FEObject* to, const FEObject* from) {
    if (to != nullptr && from != nullptr) {
        to->Handle = from->Handle;
        to->Flags |= cFeMenuScreen::kFlagDirty;
    }
}

}  // namespace Hud
