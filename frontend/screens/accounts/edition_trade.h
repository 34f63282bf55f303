// The quick-play game's trade panel: while a human player composes a swap of properties on the board
// it offers propose and cancel, and keeps propose dimmed until both sides of the swap hold a property.
// It tells the quick-play client the decision and pops its own package.
#pragma once
#include <cstdint>

#include "frontend/screens/fe_menu_screen.h"
#include "game/rules/services/screens_services.h"

// Read by the property overlay: hide its houses and set data while this panel is up.
inline bool gPropInfoShowHouseVantData = true;
inline bool gPropInfoShowHouseVantDataChanged = false;

class cFeQVEditionTradeKPW : public cFeMenuScreen, public cFeQVEditionTradeRecords {
public:
    static constexpr const char* kPackage = "new_vant_richest_trade.fng";
    static constexpr std::uint32_t kCancelLabel = 0x13167F41u;
    static constexpr std::uint32_t kProposeButton = 0x59146DAEu;  // "ACCOUNTS_TRADE"
    static constexpr std::uint32_t kProposeLabel = 0x195DF9E0u;
    static constexpr std::uint32_t kMsgCancel = 0xAD482CC2u;
    static constexpr std::uint32_t kMsgPropose = 0x772B4F81u;
    static constexpr std::uint8_t kDimmedAlpha = 64;

    explicit cFeQVEditionTradeKPW(const ScreenConstructorData& data) : cFeMenuScreen(data) {}

    void NotificationMessage(std::uint32_t msg, FEObject* object, std::uint32_t param, FEPackage* package) override;
    void Initialize() override;
    void Uninitialize() override;
    void Update() override;

private:
    void SetButtonAlpha(std::uint32_t hash, std::uint8_t alpha, bool ignore) const;
    void PopSelf() const;
};
