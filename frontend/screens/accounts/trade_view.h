// The names the accounts screen's trade view finds in its package, and the rules of a deal it shows.
#pragma once
#include <cstdint>

struct cTradingData;

namespace TradeView {

// Scripts.
inline constexpr std::uint32_t kScriptCardIn = 0x2F3CD1E3u;
inline constexpr std::uint32_t kScriptOut = 0xCA382167u;      // a card or a jail card goes
inline constexpr std::uint32_t kScriptCountIn = 0x42DAC1E2u;  // the count group or a jail card comes
inline constexpr std::uint32_t kScriptMoneyShown = 0x0000C8A9u;
inline constexpr std::uint32_t kScriptMoneyCalculator = 0x7758F62Du;

// One on-screen side of the deal, top then bottom.
struct SideHashes {
    std::uint32_t name, background, count, money, countGroup;
    std::uint32_t cards[4];
    std::uint32_t jailCards[2];
};
inline constexpr SideHashes kSides[2] = {
    {0x77AB4D15u,
     0x0FB2EF1Eu,
     0x27501852u,
     0xEE2B0830u,
     0x0B6A52B1u,
     {0xFE773E2Au, 0xFE773E2Bu, 0xFE773E2Cu, 0xFE773E2Du},
     {0xFEF5C470u, 0xFEF5C471u}},
    {0xC836C631u,
     0xB1011F3Au,
     0xD9CB326Eu,
     0x7755744Cu,
     0x0D3B7160u,
     {0x4B717AEBu, 0x4B717AECu, 0x4B717AEDu, 0x4B717AEEu},
     {0x4BF00131u, 0x4BF00132u}},
};

// By player index.
inline constexpr std::uint32_t kPlayerBackgrounds[4] = {0xE7D77347u, 0xE7D77348u, 0xE7D77349u, 0xE7D7734Au};
inline constexpr std::uint32_t kAddCashGroups[4] = {0xAFE93AB2u, 0xAFE93AB3u, 0xAFE93AB4u, 0xAFE93AB5u};
inline constexpr std::uint32_t kAddCashButtons[4] = {0x1F057BC6u, 0x1F057BC7u, 0x1F057BC8u, 0x1F057BC9u};
inline constexpr std::uint32_t kAddCashLabels[4] = {0xC6293F5Cu, 0xC6293F5Du, 0xC6293F5Eu, 0xC6293F5Fu};
inline constexpr std::uint32_t kAddCashTicks[4] = {0x3432FFCFu, 0x27E2B902u, 0x9FE8F098u, 0xAA82C063u};
inline constexpr std::uint32_t kJailCards[4][2] = {
    {0x18B7F772u, 0x18B7F773u}, {0x18B7FBB3u, 0x18B7FBB4u}, {0x18B7FFF4u, 0x18B7FFF5u}, {0x18B80435u, 0x18B80436u}};
inline constexpr std::uint32_t kJailCardTicks[4][2] = {
    {0xBAE2F870u, 0xBAE2F871u}, {0x2489D803u, 0x2489D804u}, {0x9D570259u, 0x9D57025Au}, {0xFB2ACB84u, 0xFB2ACB85u}};

// The small card image of a board position (0-39).
[[nodiscard]] constexpr std::uint32_t TinyCardHash(const std::int32_t position) {
    return 0x7C4AED8Du + 33u * static_cast<std::uint32_t>(position / 10) + static_cast<std::uint32_t>(position % 10);
}
static_assert(TinyCardHash(10) == 0x7C4AEDAEu && TinyCardHash(39) == 0x7C4AEDF9u);

[[nodiscard]] bool FromGives(const cTradingData& deal);
[[nodiscard]] bool ToGives(const cTradingData& deal);
// The shared deal is a received offer shown as it came: both sides give and nobody changed it.
[[nodiscard]] bool IsAcceptableUnchanged();

}  // namespace TradeView
