// Fills a property card on a screen: the square's picture, name and price, the mortgage strip and the
// owner's tag. The screens find the package objects once (the Init calls) and fill a card for any square.
#pragma once
#include <cstdint>

class FEObject;
class FEPackage;
class FEString;

class FeCardHelperFuncs {
public:
    static constexpr std::int32_t kTiles = 40;
    static constexpr std::int32_t kPlayers = 4;
    static constexpr std::uint32_t kVisible = 0xFFFFFFFFu;
    static constexpr std::uint32_t kInvisible = 0x00FFFFFFu;

    // The card picture of board square n is named by its two-digit number.
    [[nodiscard]] static constexpr std::uint32_t CardImageHash(const std::int32_t n) {
        return 0x7C4AED8Du + 33u * static_cast<std::uint32_t>(n / 10) + static_cast<std::uint32_t>(n % 10);
    }

    struct CardImages {
        void Init(const FEPackage* package);
        FEObject* m_apImages[kTiles] = {};
    };
    struct PlayerTagImages {
        static constexpr std::uint32_t kFirstTag = 0x1A990211u;
        void Init(const FEPackage* package);
        FEObject* m_apTags[kPlayers] = {};
    };
    struct MortgageStripImages {
        static constexpr std::uint32_t kProperty = 0xE6BACB68u;
        static constexpr std::uint32_t kUtility = 0xBE6FB1F8u;
        void Init(const FEPackage* package);
        FEObject* m_pImgProp = nullptr;
        FEObject* m_pImgUtil = nullptr;
    };
    struct NamePosInfo {
        static constexpr std::uint32_t kNormal = 0x74E642B5u;
        static constexpr std::uint32_t kUp = 0x0B98AFD1u;
        void Init(const FEPackage* package);
        FEObject* m_pPosNormal = nullptr;
        FEObject* m_pPosUp = nullptr;
    };
    // One card's objects on a screen; not owned.
    struct CardInfo {
        FEObject* m_pGroup = nullptr;
        FEObject* m_pImg = nullptr;
        FEObject* m_pTag = nullptr;
        FEString* m_pName = nullptr;
        FEString* m_pValue = nullptr;
        FEObject* m_pMortgageStrip = nullptr;
    };

    // A square outside 0-39 leaves the picture as it is.
    static void SetCardImg(FEObject* image, const CardImages& images, long tile);
    static void SetCardTag(FEObject* tag, const PlayerTagImages& tags, long tile);
    static void SetCardData(CardInfo& card, const CardImages& images, const PlayerTagImages& tags,
                            const MortgageStripImages& strips, const NamePosInfo& names, long unused, long tile);
    static void SetCardDataNoTags(CardInfo& card, const CardImages& images, const MortgageStripImages& strips,
                                  const NamePosInfo& names, long unused, long tile);

private:
    static void Fill(CardInfo& card, const CardImages& images, const PlayerTagImages* tags,
                     const MortgageStripImages& strips, const NamePosInfo& names, long tile);
};
