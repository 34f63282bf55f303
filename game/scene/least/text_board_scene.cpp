/*
 * Adds printed output to the zero-time scene, whose base methods still keep the state that the
 * rules read back. A message number becomes a key through the Classic table, a key becomes a text
 * through the string service, and that text is a template which PrintTemplate fills before
 * VantPrint writes it. The board is printed from the simulator's current state at the end of a go,
 * so the simulator has to be set before that.
 */
#include "game/scene/least/text_board_scene.h"

#include <string>

#include "entities/presentation/string_manager_services.h"
#include "game/rules/board/game_state.h"
#include "game/rules/board/player_state.h"
#include "game/rules/format/locale.h"
#include "game/rules/random/vant_print.h"
#include "game/rules/services/screens_services.h"
#include "game/rules/simulator/simulator.h"
#include "game/scene/message/game_message_table.h"

namespace {

constexpr std::uint32_t kTextSceneTextLength = 512;

// A key without a text shows the key itself, as the message box does.
std::u16string TextSceneText(const char* key) {
    iStringManagerServices* strings = Service<iStringManagerServices>::Get();
    const char16_t* text = strings != nullptr ? strings->GetString(key) : nullptr;
    if (text != nullptr) {
        return text;
    }
    std::u16string wide;
    for (const char* p = key; *p != 0; ++p) {
        // Each byte becomes one UTF-16 unit. The cast keeps a byte above 127 from being
        // sign-extended where char is signed: 0xE9 becomes 0x00E9, not 0xFFE9.
        wide.push_back(static_cast<unsigned char>(*p));
    }
    return wide;
}

}  // namespace

cVNTextBoardScene::cVNTextBoardScene() {
    mBoardDevice.Init();
}

std::u16string cVNTextBoardScene::Text(const char* key) {
    return TextSceneText(key);
}

void cVNTextBoardScene::TriggerEvent(Vant::eVNEvent event, Vant::cVNPlayerState* player, cVNTile* tile, bool showStamp,
                                     bool flag) {
    if (event == Vant::eVNE_EndTileProcessing) {
        // Printed inside the event: the base only marks the go here and ends the round in a later
        // Update, so the board is shown before that.
        PrintBoard();
    } else if (event == Vant::eVNE_StartAuction) {
        cFeAuction::smAuctionData.meState = EAS_Normal;
    } else if (event == Vant::eVNE_PropertyTransferred) {
        // The base ignores the owner argument, so null will do. This call also records the last
        // purchase, which the base's own handling of the event does not.
        PurchaseProperty(nullptr, tile);  // the new owner's stamp is down at once
    }
    cVNZeroTimeScene::TriggerEvent(event, player, tile, showStamp, flag);
}

void cVNTextBoardScene::PrintBoard() {
    Vant::cVNSimulator* simulator = GetSimulator();
    Vant::cVNGameState* state = simulator != nullptr ? simulator->GetGameState() : nullptr;
    if (state == nullptr) {
        return;
    }
    mBoardDevice.Init();
    for (std::int32_t i = 0; i < state->GetNumTiles(); ++i) {
        mBoardDevice.DrawTile(state->GetTile(i));
    }
    for (std::uint32_t i = 0; i < state->GetNumPlayers(); ++i) {
        const Vant::cVNPlayerState* player = state->GetPlayer(i);
        // An inactive seat can lie within the player count, so the status decides who is drawn.
        if (player->GetPlayerStatus() != Vant::ePS_Inactive) {
            mBoardDevice.DrawPlayer(player);
        }
    }
    mBoardDevice.PostRender();
}

void cVNTextBoardScene::PrintTemplate(const char16_t* format, std::uint32_t numParams, const Param* const* params) {
    char16_t text[kTextSceneTextLength];
    // The buffer is not initialised, so it is read only after a successful format; a failed one
    // prints nothing. The text goes in as an argument, so a percent sign in it is not taken as a
    // conversion.
    if (format != nullptr && Vant::Locale::FormatParams(text, kTextSceneTextLength, format, numParams, params)) {
        VantPrint(u"%s\n", text);
    }
}

void cVNTextBoardScene::DisplayGameMessage(Vant::eVN_GAME_MESSAGE_POS position, Vant::cVNBasePlayer* focus,
                                           std::uint32_t message, std::uint32_t numParams, const Param* const* params) {
    // The base remembers the number even when it has no Classic key and nothing is printed.
    cVNZeroTimeScene::DisplayGameMessage(position, focus, message, numParams, params);
    if (const char* key = Vant::GetClassicGameMessageKey(message)) {
        PrintTemplate(TextSceneText(key).c_str(), numParams, params);
    }
}

void cVNTextBoardScene::DisplayMessagePopupText(const char16_t* text) {
    if (text != nullptr) {
        VantPrint(u"%s\n", text);
    }
}

void cVNTextBoardScene::DisplayMessagePopupKey(const char* key, std::uint32_t numParams, const Param* const* params) {
    if (key != nullptr) {
        PrintTemplate(TextSceneText(key).c_str(), numParams, params);
    }
}

void cVNTextBoardScene::DisplayMessagePopupFormat(const char16_t* format, std::uint32_t numParams,
                                                  const Param* const* params) {
    PrintTemplate(format, numParams, params);
}
