// The accounts screen of the first layout: a flat board of the 28 properties with their buildings drawn
// from fixed pools of house and hotel pictures, the owner's token, flag and background, and a popup of up
// to four actions. In trading mode it picks the properties of one side of a deal for the trading screen.
// It only runs when the second layout is switched off.
#pragma once
#include <cstdint>

#include "frontend/engine/feng/fe_hash.h"
#include "frontend/engine/feng/fe_maths.h"
#include "frontend/screens/fe_menu_screen.h"
#include "game/rules/services/accounts_records.h"
#include "game/rules/services/screens_services.h"

class FEScript;
namespace Vant {
class cVNCClient;
class cVNPlayerState;
}  // namespace Vant

namespace FirstLayout {

// The hash of a name followed by a two-digit number ("House07").
[[nodiscard]] constexpr std::uint32_t NumberedHash(const char* prefix, const std::int32_t n) {
    // Carries the prefix's hash on by two more characters, so no string has to be built. 7 adds
    // '0' and '7'. Only the last two digits count, so 107 would give the same hash as 7; n must
    // stay within 0 to 99.
    std::uint32_t h = FEHashUpper(prefix);
    h = h * 33u + static_cast<std::uint32_t>('0' + n / 10 % 10);
    return h * 33u + static_cast<std::uint32_t>('0' + n % 10);
}

}  // namespace FirstLayout

class cFeAccounts : public cFeMenuScreen, public cFeAccountsRecords {
public:
    static constexpr const char* kPackage = "Accounts.fng";
    // Arrays are sized for 32 slots, but only the first 28 stand for properties. Loops over kSlots
    // must allow for the empty ones at the end.
    static constexpr std::int32_t kSlots = 32;
    static constexpr std::int32_t kProperties = 28;
    // Room for 22 hotels or four houses for each of them. Both sizes stay below 100, as the
    // two-digit names require.
    static constexpr std::int32_t kHousePool = 88;
    static constexpr std::int32_t kHotelPool = 22;

    static constexpr std::uint32_t kMsgBack = 0x20B55DE6u;
    static constexpr std::uint32_t kMsgTrade = 0x772B4F81u;
    static constexpr std::uint32_t kMsgPropertyChosen = 0x2AB1AF1Au;
    // Entry k belongs with entry k of smPopUpButtonStringHash, smPopUpButtonHash and mButtonType,
    // so the four arrays must keep the same order.
    static constexpr std::uint32_t kMsgPopupButtons[4] = {0x47265D40u, 0x47265D41u, 0x47265D42u, 0x47265D43u};

    static constexpr std::uint32_t kPopup = 0xD3D00740u;
    static constexpr std::uint32_t kCash = 0xE1944CDEu;
    static constexpr std::uint32_t kOwed = 0x8317B30Bu;
    static constexpr std::uint32_t kOwedBox[2] = {0x0E78599Cu, 0x953C6A46u};
    static constexpr std::uint32_t kBackLabel = 0x4EFED3B3u;
    static constexpr std::uint32_t kBackButton = 0x960DBD6Fu;
    static constexpr std::uint32_t kSecondButton = 0xB4D02B71u;
    static constexpr std::uint32_t smPopUpButtonStringHash[4] = {0xC09486A5u, 0xC09486A6u, 0xC09486A7u, 0xC09486A8u};
    static constexpr std::uint32_t smPopUpButtonHash[4] = {0x1B5D427Du, 0x1B5D427Eu, 0x1B5D427Fu, 0x1B5D4280u};
    static constexpr std::uint32_t smPopupHashes[4] = {0xE3CE1858u, 0xB19224CBu, 0x5DEEA461u, 0x44D8C22Cu};
    // Indexed by player ID from 0 to 3. Entry 0 is also the anchor whose position the other
    // players' flags take, and smBaseBoardHashes works the same way.
    static constexpr std::uint32_t smFlagHashes[4] = {0x54F265C1u, 0x449DE27Bu, 0x40788D28u, 0x5D13FBB7u};
    static constexpr std::uint32_t smBaseBoardHashes[4] = {0x91C5646Du, 0xA7FEC3FAu, 0xA1FFCB50u, 0x6CE798E7u};
    // Turns a slot into the game's property index: slot 14 is property 7 and slot 24 is property
    // 2. The first 28 entries hold each index from 0 to 27 once, so an index also fits as a bit
    // number in the trade list. The last four zeros are padding and do not mean property 0.
    static constexpr std::int32_t smPropertyIdx[kSlots] = {0,  1,  3,  4,  5,  6,  8,  9,  11, 12, 13,
                                                           14, 15, 16, 7,  20, 18, 19, 21, 22, 23, 24,
                                                           26, 27, 2,  10, 17, 25, 0,  0,  0,  0};
    // Our package's names for the longer tables.
    static constexpr std::uint32_t kHighlightScript = FEHashUpper("Highlight");
    static constexpr std::uint32_t kUnhighlightScript = FEHashUpper("UnHighlight");
    [[nodiscard]] static constexpr std::uint32_t ObjHash(const std::int32_t slot) {
        // Zero marks a slot without an object, and SetupObjects skips it.
        return slot < kProperties ? FirstLayout::NumberedHash("AccProperty", slot) : 0u;
    }
    [[nodiscard]] static constexpr std::uint32_t MortgageFlashHash(const std::int32_t slot) {
        return FirstLayout::NumberedHash("AccMortgage", slot);
    }
    [[nodiscard]] static constexpr std::uint32_t HouseHash(const std::int32_t i) {
        return FirstLayout::NumberedHash("AccHouse", i);
    }
    [[nodiscard]] static constexpr std::uint32_t HotelHash(const std::int32_t i) {
        return FirstLayout::NumberedHash("AccHotel", i);
    }
    [[nodiscard]] static constexpr std::uint32_t PieceHash(const std::int32_t token) {
        return FirstLayout::NumberedHash("AccToken", token);
    }
    [[nodiscard]] static constexpr std::uint32_t BackgroundHash(const std::int32_t player, const std::int32_t part) {
        // The tens digit is the player and the units digit the part, so part must stay below 10.
        // Player 3, part 5 gives 35.
        return FirstLayout::NumberedHash("AccBackground", player * 10 + part);
    }

    // Placement.
    static constexpr float sPopupOffsetX = 192.0f;
    static constexpr float sPopupOffsetY = 0.0f;
    static constexpr float sPopupZ = 85.0f;
    static constexpr float sPopupXOffset = -14.0f;
    static constexpr float sfOverlayZOffset = 87.0f;
    static constexpr float sFlashOffsetX = 0.0f;
    static constexpr float sFlashOffsetY = 12.0f;
    static constexpr float sHotelOffsetX = 0.0f;
    static constexpr float sHotelOffsetY = 12.0f;
    // The four houses form two rows of two, 24 units apart across and 32 between the rows. Entry k
    // of both arrays belongs to mHouseIdx[k].
    static constexpr float sHouseOffsetX[4] = {-12.0f, 12.0f, -12.0f, 12.0f};
    static constexpr float sHouseOffsetY[4] = {-4.0f, -4.0f, 28.0f, 28.0f};
    static constexpr std::uint8_t sPropertyAlpha = 64;

    struct sAccountsObjInfo {
        FEObject* mpObject = nullptr;
        FEScript* mpHighlightScript = nullptr;
        FEScript* mpUnhighlightScript = nullptr;
    };
    // Indices into the house and hotel picture pools, with -1 for none. A property holds either
    // houses or a hotel, not both, so buying and selling across that step must release one kind
    // before the record is complete.
    struct sAccountsBuildingInfo {
        std::int32_t mHouseIdx[4] = {-1, -1, -1, -1};
        std::int32_t mHotelIdx = -1;
    };
    // Selects which step function gets a message; the second value means the popup is open.
    enum EAccountsState : std::int32_t { EAS_ChooseProperty = 0, EAS_ActionProperty = 1 };
    enum EButtonTypes : std::int32_t { EBT_None = 0, EBT_Mortgage = 1, EBT_Buy = 2, EBT_Sell = 3 };

    static inline bool sbUseNewAccounts = true;
    static inline bool sbOpenProperties = false;  // debugging: every property selectable

    explicit cFeAccounts(const ScreenConstructorData& data);

    void NotificationMessage(std::uint32_t msg, FEObject* object, std::uint32_t param, FEPackage* package) override;
    void Initialize() override;
    void Uninitialize() override;
    void UpdateStrings() override;

    std::int32_t GetFreeHouse();
    std::int32_t GetFreeHotel();
    void SetupObjects();
    void UpdatePropertyStatus(std::int32_t slot);
    void SetupOwnerDisplay();
    void SetupProperty();
    void DisablePopup();
    void ProcessButton(EButtonTypes type);
    void UpdateTradeStatus(std::int32_t slot) const;

    sAccountsObjInfo maPropertyObjs[kSlots] = {};
    FEObject* mpPopObject = nullptr;
    // A copy of the chosen object's position, which lets the popup be rebuilt in the same place
    // after each data change.
    FEVector3 mPropertyPos{};
    bool mbLeftSideOOB = true;
    bool mbRightSideOOB = true;
    // A slot, not a game property index; it must go through smPropertyIdx before it is passed to
    // the client. It is -1 until a property is chosen and keeps its value after the popup closes.
    std::int32_t mOverPropertyIdx = -1;
    EAccountsState mEAccountsState = EAS_ChooseProperty;
    // True while a picture is reserved by some entry of maBuildingInfo. Whoever drops an index
    // there must clear the flag here too, or the picture is lost to the pool until SetupObjects
    // runs again.
    bool mabHouseActive[kHousePool] = {};
    bool mabHotelActive[kHotelPool] = {};
    sAccountsBuildingInfo maBuildingInfo[kSlots] = {};
    EButtonTypes mButtonType[4] = {};
    bool mbStringsDirty = false;
    bool mbSetupMortgageDisplay = false;
    // Says whether FirstUpdate has run since Initialize. It is separate from the flag of the same
    // name in smAccountsData, which decides whether messages are handled at all.
    bool mbInitialised = false;
    // The value of sbOpenProperties at the last owner display, kept so that a switch while the
    // screen is open is noticed.
    bool mbPreviousOpenProperties = false;

private:
    void ChooseStep(std::uint32_t msg, FEObject* object);
    void ActionStep(std::uint32_t msg);
    void FirstUpdate();
    [[nodiscard]] bool PopupCancelled() const;
    void FreeBuildings(std::int32_t slot);
    void ShowPieceAt(std::uint32_t anchor, std::uint32_t piece) const;
    [[nodiscard]] std::int32_t ShownPlayer() const;
    [[nodiscard]] std::int32_t HouseLimit() const;
    [[nodiscard]] std::int32_t HotelLimit() const;
};
