// The screens' side of what the board scene's event manager asks of the front end: packages go to
// VantorFEng, the podium, the property overlay, the auction and bankruptcy records and the accounts
// layout setting to their screens. It joins the screen layer, so that programs without one keep none.
#pragma once
#include <cstdint>

#include "frontend/screens/hud/scene_front_end.h"

class cVantorSceneFrontEnd final : public iSceneFrontEnd {
public:
    void StartSelfSwap(const char* from, const char* to) override;
    void PushPackage(const char* name, std::int32_t controlMask, bool equalise) override;
    void PopPackage(const char* name) override;
    void Fade(float level, std::int32_t ms) override;
    void SetCurrentPointerToPlayer(std::int32_t player) override;
    void ShowPlayerCardResult(std::uint8_t player, std::intptr_t count, const void* properties) override;
    void HighlightPlayer(std::int32_t player) override;
    void HideCurrentCardResult() override;
    void ResetPropInfo() override;
    void CreatePropInfo() override;
    [[nodiscard]] bool IsAuctionTurnBased() const override;
    void SetBankruptPlayer(std::int32_t player) override;
    [[nodiscard]] bool UseNewAccounts() const override;
};

// Puts it in its slot (the screen layer's start-up does; tests may).
void InstallSceneFrontEnd();
void UninstallSceneFrontEnd();
