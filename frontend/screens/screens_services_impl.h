// The screens' side of what the rules engine and the world services call of them: package calls go to
// VantorFEng, corner calls to cPlayerCorners, the rest to the screen that owns them. Installed only by
// the engine program's screen layer: programs without one (the text games) keep their own or none.
#pragma once
#include <cstdint>

#include "game/rules/services/screens_services.h"

class cVantorScreensServices final : public iScreensServices {
public:
    // cPlayerCorners
    void MoveMoney(std::int32_t fromID, std::int32_t toID, std::int32_t amount) override;
    void ShowCornerUpToPlayer(std::int32_t player) override;
    void SetCurrentPlayerHighlightIndex(std::int32_t player) override;
    void EnableText() override;
    void PushMoveProperty(std::int32_t fromID, std::int32_t toID, std::uint32_t tile) override;
    void RemoveCorner(std::int32_t player) override;
    void DisableUpcount() override;
    void DisableDowncount() override;
    void DisablePlayerCorner(std::int32_t player) override;
    // VantorFEng
    void PopPackage(const char* package) override;
    void PopDialogPackage(const char* package) override;
    [[nodiscard]] std::uint32_t DetermineControlMask() override;
    void SwitchPackage(const char* package, std::uint32_t controlMask) override;
    void PushPackage(const char* package, std::uint32_t controlMask) override;
    // The pause menu
    void PushPause(std::int32_t mode, std::int32_t player) override;
    [[nodiscard]] bool IsPauseOpen() const override;
    void ClosePause() override;
    // The accounts, the calculator, the trading player select and the property overlay
    void CreateAccounts() override;
    void DestroyAccounts() override;
    void EnableAccountsButtons() override;
    [[nodiscard]] bool IsAccountsTradingMode() const override;
    void ShutdownCalculator() override;
    void ResignShutdownAccounts() override;
    void ResignShutdownTradingPlayerSelect() override;
    void CreatePropInfo() override;
    void HidePropInfo() override;
    void DestroyPropInfo() override;
    // cFeSmallScalableDialog
    void TimeOutSmallDialogFor(std::int32_t player, std::int32_t milliseconds) override;
};

// Puts the screens' services in their slot; the screen layer's start-up calls it.
void InstallScreensServices();
