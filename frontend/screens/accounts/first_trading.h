// The trading screen of the first accounts layout: the two players of a deal side by side with the cards
// each gives (nine places a side), the cash and its direction; propose or accept, cancel, and the way out
// to the first-layout accounts screen to fill a side and to the cash keypad.
#pragma once
#include <cstdint>

#include "frontend/screens/fe_menu_screen.h"
#include "game/rules/services/accounts_records.h"
#include "game/rules/services/screens_services.h"

// Adds no data members of its own, which is why SetupPropertyLists and EnablePointer can be
// static. A new instance of the screen picks up the deal where the last one left it.
class cFeTrading : public cFeMenuScreen, public cFeTradingRecords {
public:
    using cTradingData = ::cTradingData;
    static constexpr const char* kPackage = "Trading.fng";
    // Places on one side; a list with more than nine properties shows the nine with the lowest
    // IDs.
    static constexpr std::int32_t kPlaces = 9;

    // Serves for both proposing and accepting; mbDataDirty tells them apart.
    static constexpr std::uint32_t kMsgPropose = 0x00145F75u;
    static constexpr std::uint32_t kMsgCancel = 0x6EB42C12u;
    static constexpr std::uint32_t kMsgMoney = 0x0348DD27u;  // "Money"
    // Shared by the slots of both sides, so the handler finds the pressed one by the object's
    // NameHash.
    static constexpr std::uint32_t kMsgCardPlace = 0x89C8BDF7u;
    static constexpr std::uint32_t kMsgToReceiver = 0x49F14D23u;
    static constexpr std::uint32_t kMsgToOfferer = 0x92D4C1CBu;

    static constexpr std::uint32_t kFromName = 0xE93F0D01u;
    static constexpr std::uint32_t kToName = 0xEB9435A2u;
    // Same value as kMsgMoney, but used here to find the text object rather than as a message.
    static constexpr std::uint32_t kMoney = 0x0348DD27u;
    static constexpr std::uint32_t kArrowLeft = 0x722B63ACu;
    static constexpr std::uint32_t kArrowRight = 0xB806A0BFu;
    // Scripts played on the arrow objects, not objects themselves.
    static constexpr std::uint32_t kArrowOn = 0x36819D93u;
    static constexpr std::uint32_t kArrowOff = 0x59A1F566u;

    // Indexed by player. Entry 0 also marks the left flag's spot, while the right flag's spot
    // comes from entry 1 of the next table.
    static constexpr std::uint32_t smLeftFlagHashes[4] = {0x9958D74Cu, 0x49F99D3Fu, 0x7471AA55u, 0x7B53A4E0u};
    static constexpr std::uint32_t smRightFlagHashes[4] = {0xE056D89Fu, 0xD7C34032u, 0x9B2FD608u, 0x7B53A4E0u};
    static constexpr std::uint32_t smBackgroundHashes[4] = {0x59475AC6u, 0xE6682B79u, 0x8DB3190Fu, 0xC525C7DAu};
    // Indexed by property ID, 0 to 27; SetupScreen's loop relies on this length.
    static constexpr std::uint32_t smCardObjHash[28] = {
        0x09026B1Fu, 0x09026B20u, 0x13BEF2B9u, 0xDDF95AA2u, 0xDDF95AA3u, 0xDDF95AA4u, 0x8891BB49u,
        0xC64D41DAu, 0x8891BB4Au, 0x8891BB4Bu, 0x13BEF2BAu, 0x3560D973u, 0x3560D974u, 0x3560D975u,
        0x6B6918D1u, 0x6B6918D2u, 0x6B6918D3u, 0x13BEF2BBu, 0xC626A1F3u, 0xC626A1F4u, 0xC6D75124u,
        0xC626A1F5u, 0xA499A0A8u, 0xA499A0A9u, 0xA499A0AAu, 0x13BEF2BCu, 0x423F0641u, 0x423F0642u};
    // The order is the filling order. The same hashes identify the pressed button, and the first
    // is the button selected at the start.
    static constexpr std::uint32_t smLeftEmptySlotHashes[kPlaces] = {0x339D8238u, 0x339D8239u, 0x339D823Eu,
                                                                     0x339D8151u, 0x339D8152u, 0x339D8157u,
                                                                     0x339D7FE6u, 0x339D7FE7u, 0x339D7FECu};
    static constexpr std::uint32_t smRightEmptySlotHashes[kPlaces] = {0x6637E40Bu, 0x6637E40Cu, 0x6637E411u,
                                                                      0x6637E324u, 0x6637E325u, 0x6637E32Au,
                                                                      0x6637E1B9u, 0x6637E1BAu, 0x6637E1BFu};
    // Token numbers fall into three runs with their own bases: 8 gives 0x669C3DDD, 9 starts the
    // second run at 0x3A23F8A5, and 20 gives 0x3A23F8C7. From 29 up, all tokens share one piece.
    [[nodiscard]] static constexpr std::uint32_t PieceHash(const std::int32_t token) {
        return token < 9    ? 0x669C3DD5u + static_cast<std::uint32_t>(token)
               : token < 19 ? 0x3A23F8A5u + static_cast<std::uint32_t>(token - 9)
               : token < 29 ? 0x3A23F8C6u + static_cast<std::uint32_t>(token - 19)
                            : 0x3A23F8E7u;
    }

    explicit cFeTrading(const ScreenConstructorData& data) : cFeMenuScreen(data) {}

    void NotificationMessage(std::uint32_t msg, FEObject* object, std::uint32_t param, FEPackage* package) override;
    void Initialize() override;

    static void SetupPropertyLists();
    // May lower mMoney in the shared deal to what the paying side holds.
    void SetupScreen();
    void ToggleMoneyDirectionButtons(bool towardsReceiver);
    static void EnablePointer();

private:
    // The from object goes to anchor0's position and the to object to anchor1's.
    void PlaceAt(std::uint32_t anchor0, std::uint32_t anchor1, std::uint32_t from, std::uint32_t to);
};
