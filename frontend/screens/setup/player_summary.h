// The players chosen for the game, seat by seat, before it starts: from here to the game's
// introduction, back to the last seat of the set-up, or (Classic games) to the house rules.
#pragma once
#include <cstdint>

#include "frontend/engine/feng/fe_hash.h"
#include "frontend/screens/fe_menu_screen.h"
#include "frontend/screens/setup/player_setup.h"

namespace FePlayerSummary_Internal {

// The board theme's selectable token count, set as on the set-up screen.
inline std::int32_t s_MaxSelectableIcons = FePlayerSetup_Internal::kMaxIcons;
// Indexed by seat from 0, while the object names count from 1: seat 0 is PLAYER1ICON. These
// objects receive the image of the seat's MEDIUM_PIECE object.
inline constexpr std::uint32_t gcauPlayerIconPlaceAreaHashes[4] = {
    FEHashUpper("PLAYER1ICON"), FEHashUpper("PLAYER2ICON"), FEHashUpper("PLAYER3ICON"), FEHashUpper("PLAYER4ICON")};

}  // namespace FePlayerSummary_Internal

// The texts and pictures are filled once, in Initialize, so a change to the load options while the
// screen is open does not appear by itself.
class cFePlayerSummary : public cFeMenuScreen {
public:
    static constexpr const char* kPackage = "PlayerSummary.fng";
    static constexpr const char* kHouseRulesPackage = "ClassicHouseRules.fng";
    static constexpr const char* kQuickPlayIntroPackage = "vant_KPW_intro.fng";
    static constexpr const char* kClassicIntroPackage = "XKIntroFMV.fng";

    // Messages received from the package's buttons. Next and Back hash the same names as on the
    // set-up and keyboard screens, so their meaning depends on which screen receives them.
    static constexpr std::uint32_t kMsgOk = FEHashUpper("OKBUTTON_PRESSED");
    static constexpr std::uint32_t kMsgNext = FEHashUpper("NEXTBUTTON_PRESSED");
    static constexpr std::uint32_t kMsgBack = FEHashUpper("BACKBUTTON_PRESSED");
    // This message and the three player counts below go the other way, from Initialize to the
    // package's objects.
    static constexpr std::uint32_t kMsgClassicMode = FEHashUpper("RUNNINGCLASSICMODE");
    static constexpr std::uint32_t kMsgTwoPlayers = FEHashUpper("TWOPLAYER");
    static constexpr std::uint32_t kMsgThreePlayers = FEHashUpper("THREEPLAYER");
    static constexpr std::uint32_t kMsgFourPlayers = FEHashUpper("FOURPLAYER");
    // Group and body are both ignored and hidden outside Classic games; NotificationMessage itself
    // does not check the game type before opening the house rules.
    static constexpr std::uint32_t kOkGroup = FEHashUpper("OKBUTTONGROUP");
    static constexpr std::uint32_t kOkBody = FEHashUpper("OKBUTTONBODY");
    static constexpr std::uint32_t kNextButton = FEHashUpper("NEXTBUTTONBODY");
    // Type texts take string labels, whereas the name texts below take the stored characters
    // directly. Both arrays are indexed by seat.
    static constexpr std::uint32_t kTypeTexts[4] = {FEHashUpper("PLAYER1TYPE"), FEHashUpper("PLAYER2TYPE"),
                                                    FEHashUpper("PLAYER3TYPE"), FEHashUpper("PLAYER4TYPE")};
    static constexpr std::uint32_t kNameTexts[4] = {FEHashUpper("PLAYER1NAME"), FEHashUpper("PLAYER2NAME"),
                                                    FEHashUpper("PLAYER3NAME"), FEHashUpper("PLAYER4NAME")};

    explicit cFePlayerSummary(const ScreenConstructorData& data) : cFeMenuScreen(data) {}
    ~cFePlayerSummary() override;
    void NotificationMessage(std::uint32_t msg, FEObject* object, std::uint32_t param, FEPackage* package) override;
    void Initialize() override;
    void UpdateStrings() override {}
    void Show() {}
    void Hide() {}

    // Set in Initialize, not in the constructor, so it stays null for a screen that has been built
    // but not yet initialised.
    static inline cFePlayerSummary* mspCurrentPlayerSummaryScreen = nullptr;

private:
    void QueueToPackage(std::uint32_t msg);
};

// The screen is allocated with new and returned as a raw pointer, so the caller takes ownership.
[[nodiscard]] cFeMenuScreen* CreatePlayerSummaryScreen(const ScreenConstructorData& data);
