// The headless board scene with a text view: game messages and popups are printed as text lines, and
// at the end of every go the board is printed by the board text device. The auction screen that the
// rules wait for is taken as up at once.
#pragma once
#include <cstdint>
#include <string>

#include "game/scene/cli/text_render_device.h"
#include "game/scene/least/zero_time_scene.h"

class cVNTextBoardScene : public cVNZeroTimeScene {
public:
    cVNTextBoardScene();

    void TriggerEvent(Vant::eVNEvent event, Vant::cVNPlayerState* player, cVNTile* tile, bool showStamp,
                      bool flag) override;
    void DisplayGameMessage(Vant::eVN_GAME_MESSAGE_POS position, Vant::cVNBasePlayer* focus, std::uint32_t message,
                            std::uint32_t numParams, const Param* const* params) override;
    void DisplayMessagePopupText(const char16_t* text) override;
    void DisplayMessagePopupKey(const char* key, std::uint32_t numParams, const Param* const* params) override;
    void DisplayMessagePopupFormat(const char16_t* format, std::uint32_t numParams,
                                   const Param* const* params) override;

    // Prints the board and the seats in play now.
    void PrintBoard();

protected:
    // Whether the seats' lines under the board show their money.
    void SetBoardShowsMoney(bool shows) { mBoardDevice.m_bShowMoney = shows; }
    void PrintTemplate(const char16_t* format, std::uint32_t numParams, const Param* const* params);
    // The text of a key; a key without a text shows the key itself, as the message box does.
    [[nodiscard]] static std::u16string Text(const char* key);

private:
    cVNBoardCLIRenderDevice mBoardDevice;
};
