// The short announcement that a player has gone bankrupt: the player's token on a stage, a line naming
// the player, a thunder rumble and the theme's bankruptcy music. The board scene stores the player in
// m_sPlayerIdx before it pushes the package; the screen pops itself after four seconds of simulation
// time, and while it is up the Classic simulator and the end-game action wait (ms_bScreenStarted).
#pragma once
#include <cstdint>

#include "frontend/screens/fe_menu_screen.h"
#include "game/rules/services/screens_services.h"

class cFeBankruptcy : public cFeMenuScreen, public cFeBankruptcyRecords {
public:
    static constexpr const char* kPackage = "Bankruptcy.fng";
    static constexpr std::int32_t kShowMilliseconds = 4000;
    static constexpr std::uint32_t kAnnouncementText = 0x78EBD627u;
    static constexpr std::int32_t kTokens = 30;
    // The token objects by token index; the names differ only in their trailing token number.
    static constexpr std::uint32_t m_sPieceHashes[kTokens] = {
        0x669C3DD5u, 0x669C3DD6u, 0x669C3DD7u, 0x669C3DD8u, 0x669C3DD9u, 0x669C3DDAu, 0x669C3DDBu, 0x669C3DDCu,
        0x669C3DDDu, 0x3A23F8A5u, 0x3A23F8A6u, 0x3A23F8A7u, 0x3A23F8A8u, 0x3A23F8A9u, 0x3A23F8AAu, 0x3A23F8ABu,
        0x3A23F8ACu, 0x3A23F8ADu, 0x3A23F8AEu, 0x3A23F8C6u, 0x3A23F8C7u, 0x3A23F8C8u, 0x3A23F8C9u, 0x3A23F8CAu,
        0x3A23F8CBu, 0x3A23F8CCu, 0x3A23F8CDu, 0x3A23F8CEu, 0x3A23F8CFu, 0x3A23F8E7u};

    explicit cFeBankruptcy(const ScreenConstructorData& data) : cFeMenuScreen(data) {}
    ~cFeBankruptcy() override;

    void NotificationMessage(std::uint32_t msg, FEObject* object, std::uint32_t param, FEPackage* package) override;
    void Initialize() override;
    void Uninitialize() override;
    void Update() override;
    void UpdateStrings() override;
    void SetupTokens();

    static inline std::int32_t m_sPlayerIdx = -1;  // the bankrupt player, 0-3; -1 when none

    std::int32_t m_StartTime = 0;  // simulation milliseconds at start

private:
    [[nodiscard]] static bool HasPlayer() { return m_sPlayerIdx >= 0 && m_sPlayerIdx < 4; }
};

[[nodiscard]] cFeMenuScreen* CreateBankruptcyScreen(const ScreenConstructorData& data);
