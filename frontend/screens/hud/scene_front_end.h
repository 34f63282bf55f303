// What the scene event manager asks of the front end: packages, transitions, the fade, the podium and the
// property overlay. The front end installs it; with none installed those requests show nothing.
#pragma once
#include <cstdint>

#include "foundation/core/service.h"

class iSceneFrontEnd {
public:
    virtual ~iSceneFrontEnd() = default;
    virtual void StartSelfSwap(const char* from, const char* to) = 0;  // cFeTransition::StartSelfSwap
    // VantorFEng::PushPackage with the control mask (-1: VantorFEng::DetermineControlMask) and, with
    // equalise, cFeMenuScreen::EqualisePackagePriorities as the loaded callback.
    virtual void PushPackage(const char* name, std::int32_t controlMask, bool equalise) = 0;
    virtual void PopPackage(const char* name) = 0;
    virtual void Fade(float level, std::int32_t ms) = 0;  // FE::FadeScreen::Fade
    virtual void SetCurrentPointerToPlayer(std::int32_t player) = 0;
    virtual void ShowPlayerCardResult(std::uint8_t player, std::intptr_t count, const void* properties) = 0;
    virtual void HighlightPlayer(std::int32_t player) = 0;
    virtual void HideCurrentCardResult() = 0;
    virtual void ResetPropInfo() = 0;   // cFePropInfo::Reset
    virtual void CreatePropInfo() = 0;  // cFePropInfo::Create
    [[nodiscard]] virtual bool IsAuctionTurnBased() const = 0;
    virtual void SetBankruptPlayer(std::int32_t player) = 0;  // cFeBankruptcy::m_sPlayerIdx
    [[nodiscard]] virtual bool UseNewAccounts() const = 0;    // cFeAccounts::sbUseNewAccounts
};
