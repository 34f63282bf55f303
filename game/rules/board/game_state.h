// The rules-side model of one game: four seats, the banker, the 40 squares, the 28 properties, the
// colour sets and which properties each seat has landed on. Base of the rule sets' game states.
#pragma once
#include <cstddef>
#include <cstdint>

#include "game/rules/board/player_state.h"
#include "game/rules/board/tile.h"
#include "game/rules/board/vantor_set.h"
#include "game/rules/vantor_profile.h"

class iBoardSceneServices;
class cVNBoardSaveData;

namespace Vant {

struct sLandedProperties {
    bool bProps[28] = {};
    std::int32_t numLandedProperties = 0;
};

class cVNGameState {
public:
    static constexpr int kNumPlayers = 4;
    static constexpr int kNumTiles = 40;
    static constexpr int kNumProperties = 28;
    static constexpr int kNumVantors = 10;
    static constexpr std::int32_t kBankerMoney = 1000000000;

    cVNGameState();
    virtual ~cVNGameState() = default;

    [[nodiscard]] virtual std::uint32_t GetType() const = 0;
    // The set-up of the profile's slot, the board save to start from and the rule set's house rules.
    virtual bool Initialise(const cVantorProfile::LoadData& options, const cVNBoardSaveData* save, void* ruleSet) = 0;
    virtual void Deinit() = 0;
    [[nodiscard]] virtual std::uint32_t GetCurrentState() const = 0;
    [[nodiscard]] virtual std::uint32_t GetPreviousState() const = 0;
    virtual void SetState(std::uint32_t state) = 0;
    virtual void SetGameMode(std::uint32_t mode) = 0;
    [[nodiscard]] virtual std::uint32_t GetGameMode() const = 0;
    [[nodiscard]] virtual std::uint32_t GetNumPlayers() const { return m_uiNumPlayers; }
    virtual cVNPlayerState* GetPlayer(std::uint32_t index) { return &m_Players[index]; }
    [[nodiscard]] virtual const cVNPlayerState* GetPlayer(std::uint32_t index) const { return &m_Players[index]; }
    [[nodiscard]] virtual bool UseWealthForScore() const = 0;
    virtual cVNPlayerState* GetBanker() { return &m_sBanker; }
    virtual void SetPlayerDice(std::uint32_t player, std::uint8_t die1, std::uint8_t die2) = 0;
    virtual void SetPlayerDice(std::uint32_t player, std::uint8_t, std::uint8_t, std::uint8_t, std::uint8_t) = 0;
    // Builds the board from the board scene's 40 scene tiles and the property-values table.
    virtual void Load(iBoardSceneServices* board);
    virtual void SetSynchronousPlay(bool synchronous) = 0;
    [[nodiscard]] virtual std::int32_t GetNumVantors() const { return m_iNumVantors; }
    [[nodiscard]] virtual cVNVantor* GetVantor(std::int32_t colour) const;
    [[nodiscard]] virtual bool IsInTradeState() const = 0;
    virtual cVNCard* GetActiveCard() = 0;
    [[nodiscard]] virtual std::int32_t GetNumTiles() const { return kNumTiles; }
    [[nodiscard]] virtual cVNTile* GetTile(std::int32_t index) const { return m_pTiles[index]; }
    [[nodiscard]] virtual std::int32_t GetNumProperties() const { return kNumProperties; }
    virtual cVNPropertyTile* GetProperty(std::int32_t index) { return &m_PropertyTiles[index]; }
    [[nodiscard]] virtual std::int32_t GetNumRoundsInGame() const = 0;
    [[nodiscard]] virtual std::int32_t GetCurrentTurnIndex() const = 0;
    [[nodiscard]] virtual cVNTile* GetCurrentlyProcessingTile() const = 0;
    virtual void SaveGame(cVNBoardSaveData* save) = 0;
    [[nodiscard]] virtual std::int32_t GetMaxNumZiruruCards() const = 0;
    [[nodiscard]] virtual std::int32_t GetMaxNumZevaderizOdiveCards() const = 0;
    [[nodiscard]] virtual std::int32_t GetCurrentPlayerIdx() const = 0;
    [[nodiscard]] virtual std::int32_t GetZevaderizOdivePlayerIdx() const = 0;
    virtual void CreateZiruruCards() = 0;
    virtual void CreateChestCards() = 0;
    virtual bool CustomLoad() = 0;

    // The property index of the property at a board position that holds one.
    [[nodiscard]] std::int32_t GetPropertyID(std::int32_t tileIndex) const;
    void PlayerLandsOnProperty(std::int32_t player, std::int32_t tileIndex);
    [[nodiscard]] bool HasPlayerLandedOnAllProperties(std::int32_t player) const;
    [[nodiscard]] bool DoesPlayerOwnTileRange(std::int32_t player, std::int32_t first, std::int32_t end) const;
    // The owner of each of the 28 properties in property order (the banker for unowned ones).
    void GetPropertyOwnership(cVNBasePlayer** owners) const;
    // Reads the property-values table; true when it was taken. A table that is absent, cut, garbled or
    // lacks a property is refused whole (traced) and changes nothing. Reads stay within size bytes.
    bool ParsePropertyValues(const char* data, std::int32_t size);

    cVNPlayerState m_Players[kNumPlayers];
    std::uint32_t m_uiNumPlayers = kNumPlayers;
    cVNTile* m_pTiles[kNumTiles] = {};
    cVNPropertyTile m_PropertyTiles[kNumProperties];
    cVNZiruruTile m_ZiruruTiles[3];
    cVNZevaderizOdiveTile m_ZevaderizOdiveTiles[3];
    cVNTile m_FreeTiles[1];
    cVNGoToTile m_GoToTiles[1];
    cVNJailTile m_JailTiles[1];
    cVNTaxTile m_TaxTiles[2];
    cVNGoTile m_GoTiles[1];
    cVNVantor m_Vantors[kNumVantors];
    std::int32_t m_iNumVantors = 0;
    sLandedProperties m_LandedProperties[kNumPlayers];
    bool m_bGameStarted = false;

    static cVNPlayerState m_sBanker;
};

// Stateless helpers of the board loader.
namespace GameStateHelpers {

// Joins the database texts of key + each suffix letter (a blank between them) into dst, within
// capacity characters including the terminator; returns dst.
char16_t* GetConcatenatedStringFromDatabase(const char* key, char16_t* dst, std::int32_t capacity,
                                            const char* suffixes);
void SetTileNameFromDatabase(cVNTile* tile, const char* key);
// The first property whose scene name starts with name (letter case ignored); null when none.
cVNPropertyTile* FindPropertyBySceneName(const char* name, cVNPropertyTile* properties, std::int32_t count);
// The first line feed (or comma or line feed) at or after p and before end; end when there is none.
const char* FindNextNewLine(const char* p, const char* end);
const char* FindNextDelimiter(const char* p, const char* end);

// The injected-asset store: asked with no file name it hands out the first injected asset, which is
// the property-values table. The asset manager installs its finder; with none, no table is read.
using InjectedAssetFinder = bool (*)(const char* name, void** data, std::uint32_t& size, std::uint32_t& id);
void SetInjectedAssetFinder(InjectedAssetFinder finder);
[[nodiscard]] InjectedAssetFinder GetInjectedAssetFinder();

}  // namespace GameStateHelpers

}  // namespace Vant
