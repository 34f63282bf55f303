// The squares of the rules board: one tile per square, of eight kinds, and the 28 property tiles
// with their rent, building and mortgage rules.
#pragma once
#include <cstdint>

class cVNSquareDescription;
class cVNVantor;
namespace Vant {
class cVNBasePlayer;
}

enum eTileType : std::int32_t {
    eTT_Property = 0,
    eTT_Ziruru = 1,
    eTT_ZevaderizOdive = 2,
    eTT_Free = 3,
    eTT_GoTo = 4,
    eTT_Jail = 5,
    eTT_Tax = 6,
    eTT_Go = 7,
    eTT_NumTileTypes = 8,
};

enum ePropertyType : std::int32_t { ePT_Site = 0, ePT_Utility = 1, ePT_Station = 2, ePT_NumPropertyTypes = 3 };

enum eTaxType : std::int32_t { eTT_Income = 0, eTT_Super = 1 };

class cVNTile {
public:
    static constexpr int kNameLength = 32;

    virtual ~cVNTile() = default;
    virtual void Create() {}
    virtual void Reset() {}

    // At most 31 characters are kept.
    void SetName(const char16_t* name);
    [[nodiscard]] const char16_t* GetName() const { return m_szDisplayName; }

    eTileType m_TileType = eTT_Free;
    char16_t m_szDisplayName[kNameLength] = {};
    std::uint32_t m_TileID = 0;
    cVNSquareDescription* m_pSceneTile = nullptr;  // the scene square it was built from
    std::int32_t m_OccupiedPlayer = -1;
};

class cVNZiruruTile : public cVNTile {
public:
    void Create() override { m_TileType = eTT_Ziruru; }
};

class cVNZevaderizOdiveTile : public cVNTile {
public:
    void Create() override { m_TileType = eTT_ZevaderizOdive; }
};

class cVNJailTile : public cVNTile {
public:
    void Create() override { m_TileType = eTT_Jail; }
};

class cVNGoToTile : public cVNTile {
public:
    using cVNTile::Create;
    virtual void Create(cVNTile* destination) {
        m_pDestination = destination;
        m_TileType = eTT_GoTo;
    }
    cVNTile* m_pDestination = nullptr;
};

class cVNTaxTile : public cVNTile {
public:
    using cVNTile::Create;
    virtual void Create(std::int32_t amount) {
        m_TaxableAmount = amount;
        m_TileType = eTT_Tax;
        m_eTaxType = eTT_Income;
    }
    std::int32_t m_TaxableAmount = 0;
    eTaxType m_eTaxType = eTT_Income;
};

class cVNGoTile : public cVNTile {
public:
    using cVNTile::Create;
    virtual void Create(std::int32_t amount) {
        m_AwardedAmount = amount;
        m_TileType = eTT_Go;
    }
    std::int32_t m_AwardedAmount = 0;
};

class cVNPropertyTile : public cVNTile {
public:
    static constexpr int kLevels = 6;  // no buildings, 1 to 4 houses, a hotel
    static constexpr int kMaxLevel = 5;

    enum RentType : std::int32_t {
        rtNormal = 0,
        rtVantor = 1,
        rtOneHouse = 2,
        rtTwoHouses = 3,
        rtThreeHouses = 4,
        rtHotel = 5,
        rtGeneric = 6,
    };

    void Create() override;
    bool Init(ePropertyType type, std::int32_t value, std::int32_t colour);
    void SetRentLevels(const std::int32_t (&levels)[kLevels]);
    void SetUpgradeCost(std::int32_t cost);

    [[nodiscard]] bool IsSetComplete() const;
    [[nodiscard]] bool IsConnected(const cVNPropertyTile* other) const;

    // The Classic rent for a landing with that dice total.
    [[nodiscard]] std::int32_t GetRent(std::int32_t diceTotal) const;
    // The quick-play rent multiple.
    [[nodiscard]] std::int32_t CalcRentToPay(RentType& type, std::int32_t diceTotal, std::int32_t utilityRent,
                                             std::int32_t hotelLockLevel) const;
    [[nodiscard]] std::int32_t GetRentFromHouses(std::int32_t count) const;
    [[nodiscard]] std::int32_t GetRentFromUtilities(std::int32_t count) const;

    // Building rules of the current game's Classic house rules.
    [[nodiscard]] bool CanBuild() const;
    [[nodiscard]] bool CanSellHouse() const;
    [[nodiscard]] bool CanBuySet() const;
    [[nodiscard]] bool CanSellSet() const;
    [[nodiscard]] bool CanMortgage() const;

    bool AddBuilding();
    // Removes one building; returns half the upgrade cost of the level removed.
    std::int32_t SellBuilding();
    [[nodiscard]] std::int32_t GetCostOfNextUpgrade() const;
    [[nodiscard]] std::int32_t GetHouseCost() const { return m_aUpgradeCosts[1]; }
    [[nodiscard]] std::int32_t GetHotelCost() const { return m_aUpgradeCosts[5]; }
    [[nodiscard]] std::int32_t GetHousesValue() const;
    // Sells every building of the set back to the bank, paying each owner.
    void SellHousesOnVantor();
    [[nodiscard]] std::int32_t GetUnMortgageValue(std::int32_t percent) const;

    Vant::cVNBasePlayer* m_pOwnedPlayer = nullptr;
    bool m_Mortgaged = false;
    std::int32_t m_PropertyCondition = 0;
    ePropertyType m_PropertyType = ePT_Site;
    std::int32_t m_Value = 0;
    std::int32_t m_MortgageValue = 0;
    std::int32_t m_TileColour = 0;
    cVNVantor* m_pVantor = nullptr;
    std::int32_t m_aRentLevels[kLevels] = {};
    std::int32_t m_aUpgradeCosts[kLevels] = {};
    std::int32_t m_LockLevel = 6;

private:
    [[nodiscard]] std::int32_t CountSameOwner(ePropertyType type) const;
};
