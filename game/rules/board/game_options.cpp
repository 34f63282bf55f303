/*
 * Answers what the rules ask about settings, reading the profile slot, the installed Classic rules
 * and the board scene anew on each call. When a source is absent, a default stands in. Callers
 * therefore need no null checks.
 */
#include "game/rules/board/game_options.h"

#include "game/rules/services/board_scene_services.h"
#include "save/save_services.h"

namespace Vant {

namespace game_options_detail {
const cVantorProfile::ClassicRuleSet* gClassicRules = nullptr;
}  // namespace game_options_detail

cVantorProfile::LoadData& GetLoadOptions() {
    static cVantorProfile::LoadData defaults;
    iSaveServices* save = Service<iSaveServices>::Get();
    cVantorProfile* profile = save != nullptr ? save->GetSlot() : nullptr;
    return profile != nullptr ? profile->mClassicGameSlot.mLoadData : defaults;
}

std::int32_t GetBoardTheme() {
    return GetLoadOptions().GetTheme();
}

std::int32_t GetMoneyUnit() {
    return GetBoardTheme() == cVantorProfile::LoadData::THEME_TELLUS ? 10000 : 1;
}

const cVantorProfile::ClassicRuleSet& GetClassicRules() {
    static const cVantorProfile::ClassicRuleSet defaults;
    return game_options_detail::gClassicRules != nullptr ? *game_options_detail::gClassicRules : defaults;
}

void SetClassicRules(const cVantorProfile::ClassicRuleSet* rules) {
    // Only the pointer is stored, so the rules must stay alive until another call replaces them;
    // null brings the defaults back.
    game_options_detail::gClassicRules = rules;
}

bool IsQVEdition() {
    const iBoardSceneServices* board = Service<iBoardSceneServices>::Get();
    return board != nullptr && board->IsQVEdition();
}

}  // namespace Vant
