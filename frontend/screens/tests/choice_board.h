// A board scene that only records what the screens ask of it (choice pop-ups, corner and tile selection)
// and answers as the test tells it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "game/rules/format/locale.h"
#include "game/rules/services/board_scene_services.h"
#include "game/rules/tests/rules_test_board.h"

namespace ScreenTest {

// The rules tests' recording board answers everything else.
class ChoiceBoard final : public rules_test::FakeBoardScene {
public:
    // One pop-up as it was asked for. The strings are copies, so a test can read them after the
    // caller's own are gone.
    struct Choice {
        std::uint32_t message;
        std::string button1;
        std::string button2;
        std::vector<std::u16string> params;
    };

    void DisplayChoicePopup(Vant::cVNBasePlayer*, std::uint32_t message, const char* button1, const char* button2,
                            std::uint32_t numParams, const Param* const* params) override {
        // A button passed as null is recorded as an empty string.
        Choice c{message, button1 != nullptr ? button1 : "", button2 != nullptr ? button2 : "", {}};
        for (std::uint32_t i = 0; i < numParams; ++i) {
            char16_t text[64] = {};
            // The buffer starts zeroed and one character is held back from the length. A null
            // return records an empty parameter.
            char16_t* end = params[i]->FormatInto(text, 63);
            c.params.emplace_back(text, end != nullptr ? end : text);
        }
        choices.push_back(c);
    }
    std::int32_t GetChoicePopupResult() override {
        // An answer is given once. Asking again yields kNoChoice until the test sets another
        // result.
        const std::int32_t answer = result;
        result = kNoChoice;
        return answer;
    }

    void StartSelectingPlayer(std::int32_t player, const std::int32_t* players, std::int32_t count) override {
        selecting = player;
        cornerChoices.assign(players, players + count);
    }
    // The offered corners stay recorded, so a test can still check them after the choice has
    // ended.
    void StopSelectingPlayer() override { selecting = -1; }
    [[nodiscard]] std::int32_t GetSelectedCorner() const override { return corner; }
    void StartTileSelection(Vant::cVNPlayerState*, std::int32_t, std::int32_t count, cVNTile* const* properties,
                            bool) override {
        tileActive = true;
        // Copies the pointers but not the tiles, which must outlive any look at this list.
        tiles.assign(properties, properties + count);
    }
    std::int32_t TakeTileSelectionResult() override {
        // Taking the result resets it to -1 but leaves the selection active; only
        // CloseTileSelection ends that.
        const std::int32_t taken = tileResult;
        tileResult = -1;
        return taken;
    }
    [[nodiscard]] bool IsTileSelectionActive() const override { return tileActive; }
    void SetTileSelectionResult(std::int32_t value) override { tileResult = value; }
    void CloseTileSelection() override { tileActive = false; }

    std::vector<Choice> choices;
    std::int32_t result = kNoChoice;
    std::int32_t selecting = -1;  // the seat choosing by corner, -1 none
    std::vector<std::int32_t> cornerChoices;
    std::int32_t corner = -1;
    bool tileActive = false;
    std::vector<cVNTile*> tiles;
    std::int32_t tileResult = -1;
};

}  // namespace ScreenTest
