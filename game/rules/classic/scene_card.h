// A card of a deck as the board scene shows it: its effect kind, picture, amounts, popup and text key.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace CardType {
enum Enum : std::int32_t {
    None = 0,
    Advance = 1,
    Birthday = 2,
    Crikey = 3,
    Free = 4,
    GoBack = 5,
    Great = 6,
    Jail = 7,
    Jail_small = 8,
    PayUp = 9,
    Repairs = 10,
    Twizzler = 11,
    Count = 12,
};
}  // namespace CardType

namespace TitleBarType {
enum Enum : std::int32_t {
    Default = 0,
    PayRent = 1,
    PayBail = 2,
    Ziruru = 3,
    ZevOdive = 4,
    GoToJail = 5,
    GetOutOfJail = 6,
    Count = 7
};
}  // namespace TitleBarType

namespace CardColour {
enum Enum : std::int32_t { None = 0, Pink = 1, Orange = 2 };
}  // namespace CardColour

class cVNCard {
public:
    enum eCardType : std::int32_t {
        eCT_None = 0,
        eCT_Fine = 1,
        eCT_Collect = 2,
        eCT_Move = 3,
        eCT_MoveNearestRail = 4,
        eCT_MoveNearestUtility = 5,
        eCT_MoveBack = 6,
        eCT_Repair = 7,
        eCT_Gamble = 8,
        eCT_GetOutOfJailFree = 9,
        eCT_PayOtherPlayers = 10,
        eCT_CollectOtherPlayers = 11,
        eCT_LowestPlayerTakeOneVantor = 12,
        eCT_Landslide = 13,
        eCT_LowestPlayerTakeThree = 14,
        eCT_Earthquake = 15,
        eCT_PropertyBoom = 16,
    };
    static constexpr std::int32_t kNoPopup = 42;  // eQPGP_NumOfGamePopupMessages
    static constexpr std::size_t kDescriptionLength = 32;
    static constexpr std::size_t kKeyCharacters = 30;  // kept of a longer key

    // Empties the card: no type, no amounts, no popup. The picture and the text key are left as they are.
    void Create();
    // Stores the six values; the text key keeps at most its first 30 characters. Always true.
    bool Init(eCardType type, CardType::Enum picture, const char* textKey, std::int32_t popup, std::int32_t value,
              std::int32_t secondaryValue);

    eCardType m_CardType = eCT_None;
    CardType::Enum m_DialogCardType = CardType::None;
    std::int32_t m_Value = 0;
    std::int32_t m_SecondaryValue = 0;
    std::int32_t m_ePopup = kNoPopup;
    char m_DescriptionStringID[kDescriptionLength] = {};
};

// Defined here: the rules engine below the board scene builds its decks from cards.
inline void cVNCard::Create() {
    m_CardType = eCT_None;
    m_Value = 0;
    m_SecondaryValue = 0;
    m_ePopup = kNoPopup;
}

inline bool cVNCard::Init(const eCardType type, const CardType::Enum picture, const char* textKey,
                          const std::int32_t popup, const std::int32_t value, const std::int32_t secondaryValue) {
    m_CardType = type;
    m_DialogCardType = picture;
    m_ePopup = popup;
    m_Value = value;
    m_SecondaryValue = secondaryValue;
    const std::size_t length = textKey != nullptr ? strnlen(textKey, kKeyCharacters) : 0;
    if (length > 0) {
        std::memcpy(m_DescriptionStringID, textKey, length);
    }
    m_DescriptionStringID[length] = '\0';
    m_DescriptionStringID[kDescriptionLength - 1] = '\0';
    return true;
}
