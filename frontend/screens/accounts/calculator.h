// The keypad on which a trading player types the cash of a deal. It edits the shared deal in place, so
// the accounts screen under it shows every key at once, and closes with its exit animation on enter.
#pragma once
#include <cstdint>

#include "frontend/screens/fe_menu_screen.h"

class FEImage;
class FEScript;

class cFeCalculator : public cFeMenuScreen {
public:
    static constexpr const char* kPackage = "Calculator.fng";

    static constexpr std::uint32_t kPanel = 0x348428F6u;
    static constexpr std::uint32_t kScriptStart = 0x03B7F86Du;
    static constexpr std::uint32_t kScriptEnd = 0x0000A376u;
    static constexpr std::uint32_t kDisplay = 0x011C8219u;
    static constexpr std::uint32_t kAmount = 0xE5B65072u;
    static constexpr std::uint32_t kFirstKey = 0x981014BDu;
    static constexpr std::uint32_t kMsgDigits[10] = {0xAC2A5CC1u, 0x986C31A2u, 0x84AE0683u, 0x70EFDB64u, 0x5D31B045u,
                                                     0x49738526u, 0x35B55A07u, 0x21F72EE8u, 0x0E3903C9u, 0xFA7AD8AAu};
    static constexpr std::uint32_t kMsgDelete = 0x57B31202u;
    static constexpr std::uint32_t kMsgEnter = 0x329FF72Bu;
    // Digits stop being taken from this amount on.
    static constexpr std::int32_t kLimit = 10000000;
    // On the edition board money counts in steps of this.
    static constexpr std::int32_t kEditionUnit = 10000;

    static constexpr std::uint32_t smScreenHashes[4] = {0x1689A086u, 0x44700FB9u, 0xCBA7A24Fu, 0xED34A39Au};
    static constexpr std::uint32_t smPressedScriptHashes[4] = {0x6153E57Du, 0x77506150u, 0x8C2E1626u, 0x3B066C91u};
    static inline bool smbActive = false;

    explicit cFeCalculator(const ScreenConstructorData& data);
    ~cFeCalculator() override;

    void NotificationMessage(std::uint32_t msg, FEObject* object, std::uint32_t param, FEPackage* package) override;
    void Initialize() override;
    void UpdateStrings() override {}

    // Closes the keypad at once (the player resigned).
    static void Shutdown();

    void SetupScreen();
    void SetupMoney();
    void UpdateValue() const;
    void AddValue(std::int32_t digit);
    void RemoveValue();
    void UpdateMoney() const;
    void FlashButton(FEObject* key) const;
    [[nodiscard]] static std::int32_t GetPlayerID();
    [[nodiscard]] std::int32_t Money() const { return m_Money; }

private:
    [[nodiscard]] static std::int32_t Unit();
    [[nodiscard]] FEScript* PanelScript(std::uint32_t id) const;

    std::int32_t m_Money = 0;  // never negative
    FEImage* m_pScreenImage = nullptr;
    FEObject* m_pBaseScreenImage = nullptr;
    bool m_bExiting = false;
};
