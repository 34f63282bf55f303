// The round number at the start of each quick-play round: the simulator shows it, and accepting it
// begins the round.
#pragma once
#include <cstdint>

#include "frontend/screens/fe_menu_screen.h"

class cFeGetReadyToPlay : public cFeMenuScreen {
public:
    static constexpr const char* kPackage = "round_number_screen_KPW.fng";
    static constexpr std::uint32_t kMsgStart = 0xE3DAD28Fu;
    static constexpr std::uint32_t kRoundText = 0x0348DF05u;
    static constexpr std::uint32_t kStartButton = 0xA2AC87E8u;
    static constexpr const char* kRoundFormat = "StartRoundNOfNFormat";
    static constexpr std::uint32_t kTextLength = 128;

    explicit cFeGetReadyToPlay(const ScreenConstructorData& data) : cFeMenuScreen(data) {}
    void NotificationMessage(std::uint32_t msg, FEObject* object, std::uint32_t param, FEPackage* package) override;
    void Initialize() override;

    char16_t buf[kTextLength] = {};
};

[[nodiscard]] cFeMenuScreen* CreateGetReadyToPlayScreen(const ScreenConstructorData& data);
