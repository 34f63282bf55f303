// A second name entry: each letter message appends a capital to the name text, and "PLAY" stores the
// name and moves on through the human seats before the game loads. The token icons only highlight.
#pragma once
#include <cstdint>

#include "frontend/engine/feng/fe_hash.h"
#include "frontend/screens/fe_menu_screen.h"

class cFePlayersNames : public cFeMenuScreen {
public:
    static constexpr const char* kPackage = "PlayersNames.fng";
    static constexpr std::uint32_t kNameText = FEHashUpper("NAME");
    static constexpr std::uint32_t kMaxNameLength = 64;
    static constexpr std::uint16_t kNumIcons = 3;
    static constexpr std::uint32_t kIcons[kNumIcons] = {FEHashUpper("CAR"), FEHashUpper("HAT"), FEHashUpper("IRON")};

    static constexpr std::uint32_t kMsgIconRight = FEHashUpper("SELECTICONRIGHT");
    static constexpr std::uint32_t kMsgIconLeft = FEHashUpper("SELECTICONLEFT");
    static constexpr std::uint32_t kMsgPlay = FEHashUpper("PLAY");
    // SELECT_A to SELECT_Z.
    [[nodiscard]] static constexpr std::uint32_t LetterMessage(const char letter) {
        return FEHashUpper("SELECT_") * 33u + static_cast<unsigned char>(letter);
    }

    explicit cFePlayersNames(const ScreenConstructorData& data) : cFeMenuScreen(data) {}
    void NotificationMessage(std::uint32_t msg, FEObject* object, std::uint32_t param, FEPackage* package) override;
    void Initialize() override;
    void UpdateStrings() override {}

    void SelectIcon(std::uint16_t icon);
    void DeSelectIcon(std::uint16_t icon);
    // Appends the characters unless the text already holds maxLength characters or more.
    static bool AddCharacter(FEString* text, const char16_t* characters, std::uint32_t maxLength);

    std::uint16_t mIconCnt = 0;
    std::int32_t mCurrentPlayerIdx = 0;

private:
    void Play();
    void RunIconScript(std::uint16_t icon, const char* script) const;
};

static_assert(cFePlayersNames::LetterMessage('Q') == FEHashUpper("SELECT_Q"));

[[nodiscard]] cFeMenuScreen* CreatePlayersNamesScreen(const ScreenConstructorData& data);
