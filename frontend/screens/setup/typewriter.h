// The on-screen keyboard on which a player types the name of one seat for the player set-up: 36 letter
// keys labelled from the language's layout strings, space, delete, capitals and accented letters.
#pragma once
#include <cstdint>

#include "frontend/engine/feng/fe_hash.h"
#include "frontend/screens/fe_menu_screen.h"

namespace FeTypewriterDetail {

inline constexpr std::uint32_t kNumKeys = 36;

// A key's box (the button) and its one-character text.
struct ButtonIds {
    std::uint32_t box;
    std::uint32_t text;
};

// The hash of name + suffix, as FEHash hashes the whole.
[[nodiscard]] constexpr std::uint32_t HashWithSuffix(const char* name, const char* suffix) {
    std::uint32_t h = FEHash(name);
    for (; *suffix != '\0'; ++suffix) {
        h = h * 33u + static_cast<unsigned char>(*suffix);
    }
    return h;
}

// Rows A (10 keys), B (11), C (10) and D (5), row by row.
inline constexpr const char* kKeyNames[kNumKeys] = {
    "A0", "A1", "A2",  "A3", "A4", "A5", "A6", "A7", "A8", "A9", "B0", "B1", "B2", "B3", "B4", "B5", "B6", "B7",
    "B8", "B9", "B10", "C0", "C1", "C2", "C3", "C4", "C5", "C6", "C7", "C8", "C9", "D0", "D1", "D2", "D3", "D4"};

[[nodiscard]] constexpr ButtonIds KeyIds(const std::uint32_t key) {
    return {HashWithSuffix(kKeyNames[key], "_BOX"), HashWithSuffix(kKeyNames[key], "_TEXT")};
}

inline constexpr ButtonIds gButtonIds[kNumKeys] = {
    KeyIds(0),  KeyIds(1),  KeyIds(2),  KeyIds(3),  KeyIds(4),  KeyIds(5),  KeyIds(6),  KeyIds(7),  KeyIds(8),
    KeyIds(9),  KeyIds(10), KeyIds(11), KeyIds(12), KeyIds(13), KeyIds(14), KeyIds(15), KeyIds(16), KeyIds(17),
    KeyIds(18), KeyIds(19), KeyIds(20), KeyIds(21), KeyIds(22), KeyIds(23), KeyIds(24), KeyIds(25), KeyIds(26),
    KeyIds(27), KeyIds(28), KeyIds(29), KeyIds(30), KeyIds(31), KeyIds(32), KeyIds(33), KeyIds(34), KeyIds(35)};

static_assert(gButtonIds[0].box == FEHash("A0_BOX") && gButtonIds[20].text == FEHash("B10_TEXT") &&
              gButtonIds[35].box == FEHash("D4_BOX"));

}  // namespace FeTypewriterDetail

class cFeTypeWriter : public cFeMenuScreen {
public:
    static constexpr const char* kPackage = "typewriter_page.fng";
    static constexpr std::uint32_t kSeats = 4;
    static constexpr std::uint32_t kMaxNameLength = 20;

    static constexpr std::uint32_t kMsgPressedKey = FEHashUpper("PRESSED_KEY");
    static constexpr std::uint32_t kMsgChangeMode = FEHashUpper("PRESSED_CHANGEMODE");
    static constexpr std::uint32_t kMsgCaps = FEHashUpper("PRESSED_CAPS");
    static constexpr std::uint32_t kMsgSpace = FEHashUpper("PRESSED_SPACE");
    static constexpr std::uint32_t kMsgDelete = FEHashUpper("PRESSED_BACK");
    static constexpr std::uint32_t kMsgNext = FEHashUpper("NEXTBUTTON_PRESSED");
    static constexpr std::uint32_t kMsgBack = FEHashUpper("BACKBUTTON_PRESSED");

    static constexpr std::uint32_t kNextButton = FEHashUpper("NEXTBUTTONBODY");
    static constexpr std::uint32_t kPlayerName = FEHashUpper("PLAYER_NAME");
    static constexpr std::uint32_t kAlphabetText = FEHashUpper("ALPHABET_TEXT");
    static constexpr std::uint32_t kCapsText = FEHashUpper("CAPS_TEXT");
    // The hidden text in which a name is measured against the name box.
    static constexpr std::uint32_t kMeasureText = 0xEF877AC1u;
    static constexpr std::uint32_t kScriptRegular = FEHashUpper("REGULAR");
    static constexpr std::uint32_t kScriptGrey = FEHashUpper("GREY");

    // Shown when the language has no layout string: its 21 characters become the keys.
    static constexpr const char16_t* kMissingLayout = u"NOT FOUND IN DATABASE";

    // One name per seat (20 characters and the terminator), the seat being edited, and which seats hold
    // a name the player set-up is to take over.
    static inline char16_t sPlayerName[kSeats][kMaxNameLength + 1] = {};
    static inline std::uint32_t sCurrPlayerldx = 0;
    static inline bool sHasEnteredName[kSeats] = {};

    explicit cFeTypeWriter(const ScreenConstructorData& data) : cFeMenuScreen(data) {}
    void NotificationMessage(std::uint32_t msg, FEObject* object, std::uint32_t param, FEPackage* package) override;
    void Initialize() override;

    // Reloads the layout of the current mode and relabels the keys.
    void LayoutChanged();
    // The character of the key with that box; 0 for a box that is no key or a key past the layout.
    [[nodiscard]] char16_t GetCharacterForButton(std::uint32_t boxHash) const;
    void SetButtonText(std::uint32_t textHash, char16_t character);
    void HideButtonText(std::uint32_t textHash);
    void ShowButtonText(std::uint32_t textHash);
    // Sets (disable) or clears the box's ignore flag, then starts its script of that hash if it has one.
    void SetButtonBoxScript(std::uint32_t boxHash, std::uint32_t scriptHash, bool disable);
    void AddLetterToPlayerName(char16_t character);
    void RemoveLetterFromPlayerName();
    void TrimPlayerName();
    static void ResetHasEnteredNames();
    // The seat's colour bar (BLUE, RED, GREEN, YELLOW) runs its "ON" or "OFF" script.
    void SetPlayerBar(std::uint32_t seat, bool on);
    // Copies at most 20 characters into the seat's buffer and marks it for the set-up screen.
    static void SetCurrPlayerName(std::uint32_t seat, const char16_t* name);

    [[nodiscard]] const char16_t* Layout() const { return mpLayout; }

    bool mAlphabet = true;
    bool mCapitals = false;
    const char16_t* mpLayout = nullptr;  // owned by the string table

private:
    // The buffer of the seat being edited; null for a seat outside 0-3.
    [[nodiscard]] static char16_t* CurrentName();
    void ShowName();
    void ReturnToSetup();
};

[[nodiscard]] cFeMenuScreen* CreateTypeWriterScreen(const ScreenConstructorData& data);
