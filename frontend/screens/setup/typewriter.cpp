/*
 * Runs the on-screen keyboard that edits one seat's name in a static buffer shared with the player
 * set-up. A key press is resolved from the package's current button to a character of the loaded
 * layout, then added to the buffer if the length and the width of the name box allow it. The mode
 * and capitals keys flip a flag and reload the layout, which relabels the keys. Leaving by Next or
 * Back sets or clears the seat's entered flag, the sign by which the set-up knows whether to take
 * the name over, and returns to that seat.
 */
#include "frontend/screens/setup/typewriter.h"

#include "audio/game/audio_interface.h"
#include "framework/text/rundel_database.h"
#include "frontend/engine/feng/fe_object.h"
#include "frontend/engine/feng/fe_package.h"
#include "frontend/screens/fe_text_layout.h"
#include "frontend/screens/setup/player_setup.h"
#include "frontend/screens/vantor_feng.h"

namespace {

constexpr char16_t kNoBreakSpace = u'\u00A0';
constexpr std::uint32_t kBars[cFeTypeWriter::kSeats] = {FEHashUpper("BLUE"), FEHashUpper("RED"), FEHashUpper("GREEN"),
                                                        FEHashUpper("YELLOW")};
// The trimmed name's work buffer: a name of 20 characters and room to spare.
constexpr std::size_t kTrimBuffer = 26;

[[nodiscard]] std::uint32_t Length(const char16_t* text) {
    return FEWideString::GetStringLength(text);
}

void PlayTypewriter() {
    gAudioInterface.PlaySFX(&Sounds::SFX::GUI::g_Typewriter, false);
}

void PlayCantDo() {
    gAudioInterface.PlaySFX(&Sounds::SFX::GUI::g_CantDo, false);
}

}  // namespace

cFeMenuScreen* CreateTypeWriterScreen(const ScreenConstructorData& data) {
    return new cFeTypeWriter(data);
}

void cFeTypeWriter::NotificationMessage(const std::uint32_t msg, FEObject* object, const std::uint32_t param,
                                        FEPackage* package) {
    if (msg == kMsgPressedKey) {
        const FEPackage* own = GetPackage();
        // The key is taken from this package's current button, not from the message's object. The
        // sound plays before the lookup, so a button without a character is heard but types
        // nothing.
        if (const FEObject* button = own != nullptr ? own->GetCurrentButton() : nullptr) {
            PlayTypewriter();
            if (const char16_t c = GetCharacterForButton(button->NameHash); c != 0) {
                AddLetterToPlayerName(c);
            }
        }
    } else if (msg == kMsgChangeMode) {
        PlayTypewriter();
        // The flag must change before LayoutChanged, which picks the layout string from both
        // flags.
        mAlphabet = !mAlphabet;
        LayoutChanged();
    } else if (msg == kMsgCaps) {
        PlayTypewriter();
        mCapitals = !mCapitals;
        LayoutChanged();
    } else if (msg == kMsgSpace) {
        PlayTypewriter();
        AddLetterToPlayerName(kNoBreakSpace);  // a plain space would let the name wrap in its box
    } else if (msg == kMsgDelete) {
        PlayTypewriter();
        RemoveLetterFromPlayerName();
    } else if (msg == kMsgNext) {
        // Trimming comes before the flag is set, so the set-up finds the finished name. A name
        // made up of spaces becomes empty.
        TrimPlayerName();
        if (sCurrPlayerldx < kSeats) {
            sHasEnteredName[sCurrPlayerldx] = true;
        }
        ReturnToSetup();
    } else if (msg == kMsgBack) {
        if (sCurrPlayerldx < kSeats) {
            sHasEnteredName[sCurrPlayerldx] = false;  // the edit is dropped
        }
        ReturnToSetup();
    }
    cFeMenuScreen::NotificationMessage(msg, object, param, package);
}

void cFeTypeWriter::Initialize() {
    SetInitialButton(kNextButton);
    if (sCurrPlayerldx < kSeats && sHasEnteredName[sCurrPlayerldx]) {
        ShowName();
    }
    SetPlayerBar(sCurrPlayerldx, true);
    LayoutChanged();
    cFeMenuScreen::Initialize();
}

// Character k of the layout string belongs to key k, so the order of the string decides the
// keyboard. Both branches set the text's visibility and the box's state, because a key greyed by a
// short layout must come back when a longer one is loaded. With a layout of 30 characters, keys 0
// to 29 are labelled and 30 to 35 are hidden, greyed and ignored.
void cFeTypeWriter::LayoutChanged() {
    const char* key = mAlphabet ? (mCapitals ? "KeyboardLayoutAlphaUpper" : "KeyboardLayoutAlphaLower")
                                : (mCapitals ? "KeyboardLayoutAccentsUpper" : "KeyboardLayoutAccentsLower");
    mpLayout = KRELL::gRundelDataBase.GetLocalizedString(key, KRELL::CRundelDataBase::g_pFrontend);
    // The fallback keeps mpLayout non-null from here on, so the length can be taken here and in
    // GetCharacterForButton.
    if (mpLayout == nullptr) {
        mpLayout = kMissingLayout;
    }
    const std::uint32_t length = Length(mpLayout);
    for (std::uint32_t k = 0; k < FeTypewriterDetail::kNumKeys; ++k) {
        const FeTypewriterDetail::ButtonIds& ids = FeTypewriterDetail::gButtonIds[k];
        if (k < length) {
            SetButtonText(ids.text, mpLayout[k]);
            ShowButtonText(ids.text);
            SetButtonBoxScript(ids.box, kScriptRegular, false);
        } else {
            HideButtonText(ids.text);
            SetButtonBoxScript(ids.box, kScriptGrey, true);
        }
    }
    // Each mode key offers the other mode.
    if (FEString* mode = FindString(kAlphabetText)) {
        mode->SetLabel(mAlphabet ? "KeyboardAccents" : "KeyboardAlphabet");
    }
    if (FEString* caps = FindString(kCapsText)) {
        caps->SetLabel(mCapitals ? "KeyboardLower" : "KeyboardUpper");
    }
}

// Finds the key by its box hash and uses the key's index in the layout, the same pairing
// LayoutChanged used for the labels. LayoutChanged must have run first, since mpLayout starts as
// null.
char16_t cFeTypeWriter::GetCharacterForButton(const std::uint32_t boxHash) const {
    const std::uint32_t length = Length(mpLayout);
    for (std::uint32_t key = 0; key < FeTypewriterDetail::kNumKeys; ++key) {
        if (FeTypewriterDetail::gButtonIds[key].box == boxHash) {
            return key < length ? mpLayout[key] : char16_t{0};
        }
    }
    // A button that is no key types nothing, however long the layout is.
    return 0;
}

void cFeTypeWriter::SetButtonText(const std::uint32_t textHash, const char16_t character) {
    const char16_t text[2] = {character, 0};
    SetObjectString(textHash, text);
}

void cFeTypeWriter::HideButtonText(const std::uint32_t textHash) {
    if (FEObject* text = FindObject(textHash)) {
        text->Flags |= kFlagHide;
    }
}

void cFeTypeWriter::ShowButtonText(const std::uint32_t textHash) {
    if (FEObject* text = FindObject(textHash)) {
        text->Flags &= ~kFlagHide;
    }
}

void cFeTypeWriter::SetButtonBoxScript(const std::uint32_t boxHash, const std::uint32_t scriptHash,
                                       const bool disable) {
    FEObject* box = FindObject(boxHash);
    if (box == nullptr) {
        return;
    }
    if (disable) {
        box->Flags |= kFlagIgnore;
    } else {
        box->Flags &= ~kFlagIgnore;
    }
    if (FEScript* script = box->FindScript(scriptHash)) {
        box->SetScript(script, false);
    }
}

void cFeTypeWriter::AddLetterToPlayerName(const char16_t character) {
    char16_t* name = CurrentName();
    if (name == nullptr) {
        return;
    }
    const std::uint32_t length = Length(name);
    // Past this test the length is at most 19, so the character and its terminator end at index
    // 20, the last of the 21 in the buffer.
    if (length >= kMaxNameLength) {
        PlayCantDo();
        return;
    }
    name[length] = character;
    name[length + 1] = 0;
    // The name must stay on one line of the name box.
    if (FEString* measure = FindString(kMeasureText)) {
        measure->string = name;
        // A LineCount of 0 means the text did not break. Otherwise the terminator goes back to its
        // old place: adding C to "AB" writes index 2, and a refusal sets index 2 to 0, leaving
        // "AB". The shown name has not been touched by then. Without the measuring text only the
        // 20-character limit applies.
        if (CreateRenderInfo(*measure).LineCount != 0) {
            name[length] = 0;
            PlayCantDo();
            return;
        }
    }
    ShowName();
}

void cFeTypeWriter::RemoveLetterFromPlayerName() {
    char16_t* name = CurrentName();
    // The empty check matters because the length is unsigned: 0 - 1 would wrap to a huge index.
    if (name == nullptr || name[0] == 0) {
        return;
    }
    name[Length(name) - 1] = 0;
    ShowName();
}

void cFeTypeWriter::TrimPlayerName() {
    char16_t* name = CurrentName();
    if (name == nullptr) {
        return;
    }
    // The trimmed name is built in a second buffer, so source and destination do not overlap, and
    // is then copied back within the seat's 21 units.
    char16_t trimmed[kTrimBuffer] = {};
    cFePlayerSetup::CopyAndTrim(trimmed, kTrimBuffer, name);
    FEWideString::CopyString(name, trimmed, kMaxNameLength + 1);
}

// Clears the flags but leaves the name buffers as they are.
void cFeTypeWriter::ResetHasEnteredNames() {
    for (bool& entered : sHasEnteredName) {
        entered = false;
    }
}

void cFeTypeWriter::SetPlayerBar(const std::uint32_t seat, const bool on) {
    if (seat >= kSeats) {
        return;
    }
    if (FEObject* bar = FindObject(kBars[seat])) {
        if (FEScript* script = bar->FindScript(on ? FEHashUpper("ON") : FEHashUpper("OFF"))) {
            bar->SetScript(script, false);
        }
    }
}

void cFeTypeWriter::SetCurrPlayerName(const std::uint32_t seat, const char16_t* name) {
    if (seat >= kSeats) {
        return;
    }
    // A null name is stored as an empty one, and the seat is still marked as entered. Initialize
    // then shows whatever was stored here when the keyboard opens for that seat.
    FEWideString::CopyString(sPlayerName[seat], name != nullptr ? name : u"", kMaxNameLength + 1);
    sHasEnteredName[seat] = true;
}

// The editing methods reach the buffer through this check, so a seat index outside the array makes
// them do nothing. The buffers are static and therefore outlive the screen.
char16_t* cFeTypeWriter::CurrentName() {
    return sCurrPlayerldx < kSeats ? sPlayerName[sCurrPlayerldx] : nullptr;
}

void cFeTypeWriter::ShowName() {
    if (const char16_t* name = CurrentName()) {
        SetObjectString(kPlayerName, name);
    }
}

void cFeTypeWriter::ReturnToSetup() {
    // Hands back the edited seat, so the set-up continues there and not at its first seat.
    cFePlayerSetup::mPlayerCount = sCurrPlayerldx;
    VantorFEng::SwitchPackage(cFePlayerSetup::kPackage);
}
