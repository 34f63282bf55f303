// The credits: two texts scrolled upwards as one column, starting again from below once it has passed;
// the exit message returns to the game select.
#pragma once
#include <cstdint>

#include "frontend/screens/fe_menu_screen.h"

// Set when the credits were left by their exit message.
inline bool m_ifEnteredCredits = false;

class CreditsScreen : public cFeMenuScreen {
public:
    static constexpr const char* kPackage = "Credits.fng";
    static constexpr std::uint32_t kFirstText = 0xA880C963u;
    static constexpr std::uint32_t kSecondText = 0xA880C964u;
    static constexpr std::uint32_t kStartButton = 0x0F8F37E7u;
    static constexpr std::uint32_t kMsgExit = 0x8617B6BCu;
    static constexpr std::uint32_t kMsgRestartMusic = 0xD874FBAFu;
    static constexpr float kStartY = 300.0f;
    static constexpr float kStep = 2.0f;

    explicit CreditsScreen(const ScreenConstructorData& data) : cFeMenuScreen(data) {}
    void NotificationMessage(std::uint32_t msg, FEObject* object, std::uint32_t param, FEPackage* package) override;
    void Initialize() override;
    void Update() override;

    float m_CreditsTextY = kStartY;

private:
    void Exit();
};

[[nodiscard]] cFeMenuScreen* CreateCreditsScreen(const ScreenConstructorData& data);
