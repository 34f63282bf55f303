// The player set-up: one seat at a time, its player type, token and name, each change written at once
// into the set-up of the game being prepared. The name is typed on the keyboard screen; accept on the
// last seat (or an empty one) goes on to the player summary.
#pragma once
#include <cstddef>
#include <cstdint>

#include "frontend/engine/feng/fe_hash.h"
#include "frontend/screens/fe_menu_screen.h"
#include "game/rules/vantor_profile.h"

namespace FePlayerSetup_Internal {

inline constexpr std::int32_t kMaxIcons = cVantorProfile::LoadData::kNumTokens;

// MEDIUM_PIECE_1 to MEDIUM_PIECE_30: token image i is MEDIUM_PIECE_ followed by i + 1.
[[nodiscard]] constexpr std::uint32_t PieceHash(const std::int32_t icon) {
    std::uint32_t h = FEHashUpper("MEDIUM_PIECE_");
    const std::int32_t n = icon + 1;
    if (n >= 10) {
        h = h * 33u + static_cast<std::uint32_t>('0' + n / 10);
    }
    return h * 33u + static_cast<std::uint32_t>('0' + n % 10);
}
static_assert(PieceHash(0) == FEHashUpper("MEDIUM_PIECE_1") && PieceHash(29) == FEHashUpper("MEDIUM_PIECE_30"));

// How many tokens can be chosen on a board theme: all on the main board, eight on the classic one.
[[nodiscard]] constexpr std::int32_t SelectableIcons(const std::int32_t theme) {
    return theme == cVantorProfile::LoadData::THEME_TELLUS    ? 30
           : theme == cVantorProfile::LoadData::THEME_CLASSIC ? 8
                                                              : 6;
}

// 30 until the first set-up screen is shown, then the board theme's count.
inline std::int32_t s_MaxSelectableIcons = kMaxIcons;

// Tells the players a remote was disconnected and returns to the choice of players when they accept.
void FlowToControllerErrorScreen();

}  // namespace FePlayerSetup_Internal

class cFePlayerSetup : public cFeMenuScreen {
public:
    using LoadData = cVantorProfile::LoadData;
    using PlayerType = LoadData::ePlayerType;

    static constexpr const char* kPackage = "PlayerSetup.fng";
    static constexpr const char* kBackPackage = "choose_players_KPW.fng";
    static constexpr const char* kSummaryPackage = "PlayerSummary.fng";
    static constexpr std::uint32_t kSeats = 4;

    static constexpr std::uint32_t kMsgNext = FEHashUpper("NEXTBUTTON_PRESSED");
    static constexpr std::uint32_t kMsgBack = FEHashUpper("BACKBUTTON_PRESSED");
    static constexpr std::uint32_t kMsgTypePlus = FEHashUpper("PLAYERTYPEPLUS");
    static constexpr std::uint32_t kMsgTypeMinus = FEHashUpper("PLAYERTYPEMINUS");
    static constexpr std::uint32_t kMsgIconPlus = FEHashUpper("PLAYERICONPLUS");
    static constexpr std::uint32_t kMsgIconMinus = FEHashUpper("PLAYERICONMINUS");
    static constexpr std::uint32_t kMsgNameEdit = FEHashUpper("PLAYERNAMEEDIT");
    static constexpr std::uint32_t kMsgHideEdit = FEHashUpper("HIDEEDIT");
    static constexpr std::uint32_t kMsgShowEdit = FEHashUpper("SHOWEDIT");

    static constexpr std::uint32_t kNextButton = FEHashUpper("NEXTBUTTONBODY");
    static constexpr std::uint32_t kTitleText = FEHashUpper("PLAYERSETUPTITLETEXT");
    static constexpr std::uint32_t kTypeGroup = FEHashUpper("PLAYERTYPEGROUP");
    static constexpr std::uint32_t kPlayerName = FEHashUpper("PLAYERNAME");
    static constexpr std::uint32_t kPlayerIcon = FEHashUpper("PLAYERICON");
    static constexpr std::uint32_t kChooseIconBox = FEHashUpper("CHOOSE_ICON_BOX");
    static constexpr std::uint32_t kMeasureText = 0xEF877AC1u;  // the keyboard's measuring text
    // The three shown colour objects, CHOOSE_ICON_BOX first.
    static constexpr std::uint32_t kShownColours[3] = {kChooseIconBox, 0x4927398Au, 0x265B2AC0u};
    // Each seat's three colour images.
    static constexpr std::uint32_t kSeatColours[kSeats][3] = {{0xBBD45EF8u, 0x61952892u, 0x16A07A27u},
                                                              {0x323D8BABu, 0x4C497E25u, 0xE1A808BAu},
                                                              {0x7C3AA541u, 0xBA73637Bu, 0xEB0D4010u},
                                                              {0x60409A0Cu, 0x0DA08E26u, 0x75CAD3BBu}};
    // The token-choice objects hidden for an empty seat.
    static constexpr std::uint32_t kTokenChoice[5] = {FEHashUpper("ICONPLUS"), FEHashUpper("ICONMINUS"), 0x755CD309u,
                                                      0x11BD18B6u, 0x75F75CA1u};

    explicit cFePlayerSetup(const ScreenConstructorData& data) : cFeMenuScreen(data) {}
    ~cFePlayerSetup() override;
    void NotificationMessage(std::uint32_t msg, FEObject* object, std::uint32_t param, FEPackage* package) override;
    void Initialize() override;
    void UpdateStrings() override {}

    // The seat being set up (0-3), despite its name; the keyboard writes it back when it returns.
    static inline std::uint32_t mPlayerCount = 0;
    static inline cFePlayerSetup* mspCurrentPlayerSetupScreen = nullptr;

    // Seat rules, by the number of human players.
    [[nodiscard]] static bool AllowHumanPlayer(std::uint32_t seat);
    [[nodiscard]] static bool AllowNonHumanPlayer(std::uint32_t seat);
    [[nodiscard]] static bool AllowEmptyPlayer(std::uint32_t seat);
    [[nodiscard]] static PlayerType GetDefaultPlayerType(std::uint32_t seat);
    [[nodiscard]] static PlayerType GetMinPlayerType(std::uint32_t seat);
    [[nodiscard]] static PlayerType GetMaxPlayerType(std::uint32_t seat);

    // The seat's type in the set-up (ePT_Invalid without one); storing it also tells the mini-games.
    [[nodiscard]] static std::int32_t GetPlayerType(std::uint32_t seat);
    static void SetPlayerType(std::uint32_t seat, std::int32_t type);
    // An empty name gives the seat its default name.
    static void SetPlayerName(std::uint32_t seat, const char16_t* name);
    static void SetTokenID(std::uint32_t seat, std::int32_t token);
    [[nodiscard]] static const char* GetPlayerSetupTitleStringLabel(std::uint32_t seat);
    [[nodiscard]] static const char* GetPlayerTypeStringLabel(std::int32_t type);

    // U+0020 and U+00A0 only.
    [[nodiscard]] static bool IsSpace(char16_t c) { return c == u' ' || c == u'\u00A0'; }
    // src without its leading and trailing spaces, cut to fit capacity units with the terminator.
    static void CopyAndTrim(char16_t* dst, std::size_t capacity, const char16_t* src);
    // Another seat's stored name is equal, character for character.
    [[nodiscard]] static bool CheckForDuplicateName(const char16_t* name, std::uint32_t seat);
    // A seat before this one holds the token.
    [[nodiscard]] static bool IsIconTaken(std::int32_t icon, std::uint32_t seat);
    // The result of a text entry for the current seat: trimmed, cut to the name box and stored, unless
    // another seat has it.
    static void KeyboardResult(cFePlayerSetup* screen, const char16_t* text);

    void SetTitleText(const char* label);
    void SetPlayerTypeText(const char* label);
    void SetPlayerNameText(const char16_t* name);
    // Shortens the name from its end until it fits the name box on one line.
    void LimitPlayerNameLength(char16_t* name);

    void PlayerCountChanged();
    void PlayerTypeChanged(std::uint32_t seat);
    void SwitchIcon(std::uint32_t seat, std::int32_t icon);
    void ChangeIconUp(std::uint32_t seat);
    void ChangeIconDown(std::uint32_t seat);

    std::int32_t mCurrentIconIdx = 0;
    FEObject* maPlayerIcons[kSeats] = {};
    FEObject* mapIcons[FePlayerSetup_Internal::kMaxIcons] = {};

private:
    [[nodiscard]] static LoadData* Data();
    [[nodiscard]] std::uint32_t Seat() const;
    void EnableControllerFor(std::uint32_t seat);
    void ShowIcon(std::uint32_t seat, std::int32_t icon);
    void QueueToPackage(std::uint32_t msg);
};

[[nodiscard]] cFeMenuScreen* CreatePlayerSetupScreen(const ScreenConstructorData& data);
