// The property-values table applied to the board: taken whole or not at all, so a cut or garbled table
// never leaves a board of zero rents or of amounts the rules cannot add up.
#include <string>
#include <string_view>

#include "game/rules/board/game_state.h"
#include "game/rules/board/property_value_table.h"
#include "game/rules/board/square_description.h"
#include "game/rules/random/vant_print.h"
#include "game/rules/services/board_scene_services.h"

namespace Vant {

bool cVNGameState::ParsePropertyValues(const char* data, std::int32_t size) {
    if (data == nullptr) {
        VantPrint(u"Failed to parse property values; data is null");
        return false;
    }
    std::string_view sceneNames[kNumProperties];
    for (std::int32_t p = 0; p < kNumProperties; ++p) {
        const cVNSquareDescription* scene = m_PropertyTiles[p].m_pSceneTile;
        sceneNames[p] = scene != nullptr ? std::string_view(scene->GetName()) : std::string_view();
    }
    PropertyValueTable table;
    std::string error;
    const bool read =
        ReadPropertyValueTable(data, size > 0 ? static_cast<std::size_t>(size) : 0, sceneNames, table, &error);
    for (const std::string& name : table.unknownNames) {
        VantPrint(u"Failed to find matching property for %hs from database\n", name.c_str());
    }
    if (!read) {
        VantPrint(u"Failed to parse property values: %hs\n", error.c_str());
        return false;
    }
    for (const PropertyValueRow& row : table.rows) {
        cVNPropertyTile* property = &m_PropertyTiles[row.property];
        GameStateHelpers::SetTileNameFromDatabase(property, row.name.c_str());
        property->m_MortgageValue = row.mortgage;
        property->m_Value = 2 * row.mortgage;
        property->SetRentLevels(row.rents);
        property->SetUpgradeCost(row.buildingCost);
    }
    return true;
}

}  // namespace Vant
