// A colour set: two to four properties in board order, owned in whole or in part.
#pragma once
#include <cstdint>

class cVNPropertyTile;
namespace Vant {
class cVNBasePlayer;
}

class cVNVantor {
public:
    static constexpr int kMaxProperties = 4;

    virtual ~cVNVantor() = default;
    virtual void Create(Vant::cVNBasePlayer* banker);
    virtual void Destroy() {}

    void Init(std::int32_t count);
    // Also makes this set the property's set; an index outside 0-3 is ignored.
    void SetProperty(std::int32_t index, cVNPropertyTile* property);

    [[nodiscard]] bool CanTrade() const;
    [[nodiscard]] bool FullyBuilt() const;
    [[nodiscard]] bool PlayerHoldsVantor(const Vant::cVNBasePlayer* player) const;
    [[nodiscard]] bool AnyPlayerHoldsVantor() const;
    [[nodiscard]] std::int32_t GetNumPropertiesHeldByPlayer(const Vant::cVNBasePlayer* player) const;
    [[nodiscard]] bool DoesAnotherPlayerOwnAProperty(const Vant::cVNBasePlayer* player) const;
    [[nodiscard]] cVNPropertyTile* GetFirstPropertyOwnedBy(std::int32_t playerID) const;
    [[nodiscard]] std::int32_t CalcValue(std::int32_t level) const;
    [[nodiscard]] std::int32_t GetPropertyIndex(const cVNPropertyTile* property) const;
    // The colour number, fixed by the board position of the first property; -1 for none.
    [[nodiscard]] std::int32_t GetVantorIndex() const;
    void ShowVantorFlagForAllProperties() const;

    std::int32_t m_NumProperties = 0;
    cVNPropertyTile* m_ppaProperties[kMaxProperties] = {};
    Vant::cVNBasePlayer* m_pBanker = nullptr;
};
