/*
 * Runs the set-up of the players one seat at a time: each seat's type, name and token are shown,
 * changed by button messages and written straight into the profile's load options, so nothing
 * waits for a final accept. The static mPlayerCount is the index of the seat being set up, while
 * cFeChoosePlayersKPW::mPlayerCount is the number of human players, and the seat rules compare the
 * two. Initialize finds the icon objects and the icon limit before PlayerCountChanged, which
 * repairs the stored values of a seat and draws it. Next and Back move the index and call
 * PlayerCountChanged again, until an empty seat or the last one leads to the summary. Names come
 * back from the typewriter screen through its static fields, or through KeyboardResult.
 */
#include "frontend/screens/setup/player_setup.h"

#include "audio/game/audio_interface.h"
#include "foundation/core/service.h"
#include "frontend/engine/feng/fe_engine.h"
#include "frontend/engine/feng/fe_object.h"
#include "frontend/engine/feng/fe_package.h"
#include "frontend/engine/interfaces/fe_interface.h"
#include "frontend/engine/manager/fe_manager.h"
#include "frontend/screens/fe_text_layout.h"
#include "frontend/screens/hud/hud_support.h"
#include "frontend/screens/scalable_dialog.h"
#include "frontend/screens/setup/controllers.h"
#include "frontend/screens/setup/typewriter.h"
#include "frontend/screens/vantor_feng.h"
#include "game/rules/services/minigame_services.h"
#include "game/rules/vantor.h"
#include "input/input_manager.h"
#include "render/shader/platform_trace.h"
#include "save/save_services.h"

namespace {

using LoadData = cVantorProfile::LoadData;

constexpr std::uint32_t kGroupBar = FEHashUpper("BAR");
constexpr std::uint32_t kGroupText = FEHashUpper("TEXT");
// Looked up inside the type group rather than the whole package; PlayerTypeChanged hides all four
// on a human seat, whose type cannot be stepped.
constexpr std::uint32_t kTypeArrows[4] = {FEHashUpper("LEFT_BUTTON"), FEHashUpper("RIGHT_BUTTON"), FEHashUpper("MINUS"),
                                          FEHashUpper("PLUS")};
constexpr float kTitleHeight = 50.0f;
// The trimmed name's work buffer: as long as a stored name.
constexpr std::size_t kNameBuffer = LoadData::kNameLength;

[[nodiscard]] bool IsQuickPlay() {
    return gVantor.m_StartGameOptions.m_GameType == Vantor::EGT_QuickPlay;
}

[[nodiscard]] std::int32_t PlayerZeroController() {
    return InputManager::GetControllerIndexFromPlayerIndex(0);
}

// Returns null for a missing object or one that is not a group, so callers can pass a FindObject
// result directly; the type test must come before the cast to FEGroup.
[[nodiscard]] FEObject* ChildOf(FEObject* group, const std::uint32_t hash) {
    return group != nullptr && group->Type == FE_Group ? static_cast<FEGroup*>(group)->FindChildRecursive(hash)
                                                       : nullptr;
}

// Any close of the disconnection notice returns to the choice of players.
class ControllerErrorCallback final : public IScalableDialogCallback {
public:
    void OnUpdate(DialogBase*) override {}
    bool OnClosing(DialogBase*, DialogResult::Enum) override { return true; }
    void OnClose(DialogBase*, DialogResult::Enum) override { VantorFEng::SwitchPackage(cFePlayerSetup::kBackPackage); }
};

// Lives for the whole program because the dialog data holds its address after
// FlowToControllerErrorScreen has returned.
ControllerErrorCallback gControllerErrorCallback;

// The controller question starts the set-up at the first seat.
const bool gSeatResetHooked = (
    gpResetPlayerSetupSeat = [] { cFePlayerSetup::mPlayerCount = 0; }, true);

}  // namespace

// The dialog's data is static and shared, so it is cleared first to drop the previous notice's
// settings, and filled completely before the switch to the dialog's package.
void FePlayerSetup_Internal::FlowToControllerErrorScreen() {
    cFeScalableDialog::DialogData& data = cTRCScalableDialog::sm_TRCDialogData;
    data.Clear();
    data.m_PlayerId = 0;
    data.m_TitleText = u"";
    data.m_BodyText = u"CONTROLLER DISCONNECTED";
    data.m_DefaultButtonEnabled = true;
    data.SetButtonText(0, u"OK");
    data.m_pCallback = &gControllerErrorCallback;
    VantorFEng::SwitchPackage(cTRCScalableDialog::kPackage);
}

cFeMenuScreen* CreatePlayerSetupScreen(const ScreenConstructorData& data) {
    return new cFePlayerSetup(data);
}

cFePlayerSetup::~cFePlayerSetup() {
    // Clears the shared pointer only if it still names this screen; a newer screen may have
    // registered itself in Initialize before this one is destroyed.
    if (mspCurrentPlayerSetupScreen == this) {
        mspCurrentPlayerSetupScreen = nullptr;
    }
}

// Seat rules.

bool cFePlayerSetup::AllowHumanPlayer(const std::uint32_t seat) {
    // Human players take the lowest seats: with two humans, seats 0 and 1 are human and seats 2
    // and 3 are not. AllowNonHumanPlayer is the exact complement.
    return seat < cFeChoosePlayersKPW::mPlayerCount;
}

bool cFePlayerSetup::AllowNonHumanPlayer(const std::uint32_t seat) {
    return seat >= cFeChoosePlayersKPW::mPlayerCount;
}

// The first two seats can never be empty, which keeps at least two players in a game, and quick
// play allows no empty seat at all.
bool cFePlayerSetup::AllowEmptyPlayer(const std::uint32_t seat) {
    if (IsQuickPlay() || seat < 2) {
        return false;
    }
    return seat >= cFeChoosePlayersKPW::mPlayerCount;
}

cFePlayerSetup::PlayerType cFePlayerSetup::GetDefaultPlayerType(const std::uint32_t seat) {
    return seat < cFeChoosePlayersKPW::mPlayerCount ? LoadData::ePT_Human : LoadData::ePT_EasyAI;
}

cFePlayerSetup::PlayerType cFePlayerSetup::GetMinPlayerType(const std::uint32_t seat) {
    return GetDefaultPlayerType(seat);
}

// Together with GetMinPlayerType this gives the range the type arrows cycle through. With one
// human, seat 0 has only Human, seat 1 runs from EasyAI to HardAI, and seat 2 runs from EasyAI to
// None, or to HardAI in quick play. The range tests rely on the enum's order, Human first and None
// last.
cFePlayerSetup::PlayerType cFePlayerSetup::GetMaxPlayerType(const std::uint32_t seat) {
    if (seat == 0 || seat < cFeChoosePlayersKPW::mPlayerCount) {
        return LoadData::ePT_Human;
    }
    return AllowEmptyPlayer(seat) ? LoadData::ePT_None : LoadData::ePT_HardAI;
}

LoadData* cFePlayerSetup::Data() {
    return gVantor.GetProfileLoadOptions();
}

// ePT_Invalid stands for a missing profile and a bad seat as well as for a stored invalid type, so
// callers must be ready for it even after a SetPlayerType.
std::int32_t cFePlayerSetup::GetPlayerType(const std::uint32_t seat) {
    const LoadData* data = Data();
    return data != nullptr && seat < kSeats ? data->mPlayerTypes[seat] : LoadData::ePT_Invalid;
}

void cFePlayerSetup::SetPlayerType(const std::uint32_t seat, const std::int32_t type) {
    LoadData* data = Data();
    if (data == nullptr || seat >= kSeats) {
        return;
    }
    data->mPlayerTypes[seat] = type;
    // The mini-game manager keeps its own record of who is human, so it has to be updated together
    // with the profile; without the service only the profile changes.
    if (iMiniGameServices* games = Service<iMiniGameServices>::Get()) {
        cMiniGameManagerData& manager = games->GetManager();
        if (type != LoadData::ePT_None) {
            manager.mu8NumPlayers = static_cast<std::uint8_t>(seat + 1);
        }
        manager.mabIsPlayerHuman[seat] = type == LoadData::ePT_Human;
    }
}

// A null or empty name asks the save service for the seat's default name instead of storing a
// blank one.
void cFePlayerSetup::SetPlayerName(const std::uint32_t seat, const char16_t* name) {
    iSaveServices* save = Service<iSaveServices>::Get();
    if (save == nullptr || seat >= kSeats) {
        return;
    }
    if (name == nullptr || name[0] == 0) {
        save->SetDefaultPlayerName(static_cast<std::int32_t>(seat));
    } else {
        save->SetPlayerName(static_cast<std::int32_t>(seat), name);
    }
}

void cFePlayerSetup::SetTokenID(const std::uint32_t seat, const std::int32_t token) {
    LoadData* data = Data();
    if (data != nullptr && seat < kSeats) {
        data->mPlayerTokenID[seat] = token;
    }
}

const char* cFePlayerSetup::GetPlayerSetupTitleStringLabel(const std::uint32_t seat) {
    static constexpr const char* kTitles[kSeats] = {"Player1Title", "Player2Title", "Player3Title", "Player4Title"};
    return seat < kSeats ? kTitles[seat] : "UNKNOWN";
}

// The table is indexed by the type's value, so its entries must stay in the enum's order; a value
// outside it, such as ePT_Invalid, gives "UNKNOWN".
const char* cFePlayerSetup::GetPlayerTypeStringLabel(const std::int32_t type) {
    static constexpr const char* kTypes[LoadData::ePT_Count] = {
        "PlayerTypeHuman", "PlayerTypeEasyAI", "PlayerTypeMediumAI", "PlayerTypeHardAI", "PlayerTypeNone"};
    return type >= 0 && type < LoadData::ePT_Count ? kTypes[type] : "UNKNOWN";
}

// Names and tokens.

void cFePlayerSetup::CopyAndTrim(char16_t* dst, const std::size_t capacity, const char16_t* src) {
    // Capacity counts the terminator, so at most capacity - 1 characters are copied. With no room
    // at all not even the terminator may be written.
    if (dst == nullptr || capacity == 0) {
        return;
    }
    dst[0] = 0;
    if (src == nullptr) {
        return;
    }
    const char16_t* first = src;
    while (*first != 0 && IsSpace(*first)) {
        ++first;
    }
    // The end moves only past characters that are not spaces, so trailing spaces are dropped while
    // inner ones stay: "  Al B " becomes "Al B". Text made only of spaces leaves end at first and
    // gives an empty name.
    const char16_t* end = first;
    for (const char16_t* c = first; *c != 0; ++c) {
        if (!IsSpace(*c)) {
            end = c + 1;
        }
    }
    std::size_t n = 0;
    for (const char16_t* c = first; c < end && n + 1 < capacity; ++c) {
        dst[n++] = *c;
    }
    dst[n] = 0;
}

// Compares with the names of all other seats, later ones included, character by character and with
// case. The seat's own name is skipped, so confirming it unchanged is no duplicate.
bool cFePlayerSetup::CheckForDuplicateName(const char16_t* name, const std::uint32_t seat) {
    const LoadData* data = Data();
    if (data == nullptr || name == nullptr) {
        return false;
    }
    for (std::uint32_t other = 0; other < kSeats; ++other) {
        if (other == seat) {
            continue;
        }
        const char16_t* stored = data->mPlayerNames[other];
        std::int32_t i = 0;
        while (i < LoadData::kNameLength && stored[i] != 0 && stored[i] == name[i]) {
            ++i;
        }
        // The loop stops at a difference or at the stored name's end, so equality here means both
        // strings ended together. For stored "Ann" and new "Anna" it stops at index 3, where 0
        // differs from 'a', and the names count as different.
        if (i < LoadData::kNameLength && stored[i] == name[i]) {
            return true;
        }
    }
    return false;
}

// Looks only at earlier seats: the seat being set up has precedence over later ones, whose tokens
// are moved on by PlayerCountChanged when their turn comes.
bool cFePlayerSetup::IsIconTaken(const std::int32_t icon, const std::uint32_t seat) {
    const LoadData* data = Data();
    if (data == nullptr) {
        return false;
    }
    for (std::uint32_t earlier = 0; earlier < seat && earlier < kSeats; ++earlier) {
        if (data->mPlayerTokenID[earlier] == icon) {
            return true;
        }
    }
    return false;
}

void cFePlayerSetup::KeyboardResult(cFePlayerSetup* screen, const char16_t* text) {
    if (text == nullptr) {
        return;
    }
    char16_t name[kNameBuffer] = {};
    CopyAndTrim(name, kNameBuffer, text);
    if (screen != nullptr) {
        // Shortening comes before the duplicate test because cutting a long name can make it equal
        // to another seat's name. Without a screen there is no text object to measure with, and
        // the name is only trimmed.
        screen->LimitPlayerNameLength(name);
    }
    if (CheckForDuplicateName(name, mPlayerCount)) {
        gAudioInterface.PlaySFX(&Sounds::SFX::GUI::g_CantDo, false);
        return;
    }
    SetPlayerName(mPlayerCount, name);
    // Shows the name read back from the profile rather than the typed text, since an empty entry
    // is replaced by a default name.
    const LoadData* data = Data();
    if (screen != nullptr && data != nullptr && mPlayerCount < kSeats) {
        screen->SetPlayerNameText(data->mPlayerNames[mPlayerCount]);
    }
}

void cFePlayerSetup::SetTitleText(const char* label) {
    // The label is set before the scaling so that the fit is worked out for the new title.
    FEString* title = FindString(kTitleText);
    SetStringLabel(title, label);
    ScaleFEStringToFit(title, kTitleHeight);
}

void cFePlayerSetup::SetPlayerTypeText(const char* label) {
    FEObject* text = ChildOf(FindObject(kTypeGroup), kGroupText);
    if (text != nullptr && text->Type == FE_String) {
        SetStringLabel(static_cast<FEString*>(text), label);
    }
}

void cFePlayerSetup::SetPlayerNameText(const char16_t* name) {
    SetObjectString(kPlayerName, name);
}

// Shortens the name in place, one character at a time from the end, until the layout of the
// measuring text reports a LineCount of 0. If not even one character passes, the name ends up
// empty. The buffer must be writable and terminated.
void cFePlayerSetup::LimitPlayerNameLength(char16_t* name) {
    FEString* measure = FindString(kMeasureText);
    if (measure == nullptr || name == nullptr) {
        return;
    }
    for (std::uint32_t length = FEWideString::GetStringLength(name); length > 0; --length) {
        name[length] = 0;
        measure->string = name;
        if (CreateRenderInfo(*measure).LineCount == 0) {
            return;
        }
        name[length - 1] = 0;
    }
}

// The screen.

std::uint32_t cFePlayerSetup::Seat() const {
    return mPlayerCount < kSeats ? mPlayerCount : 0;
}

void cFePlayerSetup::NotificationMessage(const std::uint32_t msg, FEObject* object, const std::uint32_t param,
                                         FEPackage* package) {
    const std::uint32_t seat = Seat();
    if (msg == kMsgInitialize) {
        if (cVantorProfile::QuickPlayGameSlot* slot = gVantor.GetQuickPlayGameSlot()) {
            slot->mFlags &= ~cVantorProfile::kSlotCustomised;
        }
    } else if (msg == kMsgNext) {
        // An empty seat ends the set-up at once, so the seats after it are not visited. Otherwise
        // the index moves on, and going past the last seat also ends it.
        bool summary = GetPlayerType(seat) == LoadData::ePT_None;
        if (!summary) {
            mPlayerCount = seat + 1;
            summary = mPlayerCount >= kSeats;
            if (!summary) {
                PlayerCountChanged();
            }
        }
        if (summary) {
            if (FEInterface* fe = gFEngManager.mpFEInterface) {
                // The seat's own controller may have held the pointer, so it is handed back to
                // player zero's controller before the summary opens.
                const std::int32_t controller = PlayerZeroController();
                for (long c = 0; c < 4; ++c) {
                    fe->SetPointerEnabled(c, c == controller);
                }
            }
            // The index is static and outlives the screen; resetting it makes the next set-up
            // begin at the first seat.
            mPlayerCount = 0;
            VantorFEng::SwitchPackage(kSummaryPackage);
        }
    } else if (msg == kMsgBack) {
        if (seat > 0) {
            mPlayerCount = seat - 1;
            PlayerCountChanged();
        } else {
            VantorFEng::SwitchPackage(kBackPackage);
        }
    } else if (msg == kMsgTypePlus || msg == kMsgTypeMinus) {
        gAudioInterface.PlaySFX(&Sounds::SFX::GUI::g_ArrowSelect, false);
        const std::int32_t type = GetPlayerType(seat);
        const std::int32_t min = GetMinPlayerType(seat);
        const std::int32_t max = GetMaxPlayerType(seat);
        // Both directions wrap at the seat's limits. On a seat that may be empty, plus goes from
        // HardAI to None and then to EasyAI, and minus goes from EasyAI to None. On a human seat
        // both limits are Human, so nothing changes.
        if (msg == kMsgTypePlus) {
            SetPlayerType(seat, type >= max ? min : type + 1);
        } else {
            SetPlayerType(seat, type <= min ? max : type - 1);
        }
        PlayerTypeChanged(seat);
    } else if (msg == kMsgIconPlus) {
        ChangeIconUp(seat);
    } else if (msg == kMsgIconMinus) {
        ChangeIconDown(seat);
    } else if (msg == kMsgNameEdit) {
        gAudioInterface.PlaySFX(&Sounds::SFX::GUI::g_Select, false);
        // The typewriter reads its seat and starting text from static fields, so they are filled
        // before its package is opened.
        cFeTypeWriter::sCurrPlayerldx = seat;
        const LoadData* data = Data();
        cFeTypeWriter::SetCurrPlayerName(seat, data != nullptr ? data->mPlayerNames[seat] : u"");
        // The remote that asked drives the keyboard, with those that drive this seat.
        std::uint32_t mask = param & 0x0Fu;
        if (const FEPackage* own = GetPackage()) {
            mask |= own->Controllers;
        }
        // With param 0x12 and package controllers 0x1 the mask is 0x2 | 0x1 = 0x3. A mask of zero
        // would leave nobody to drive the keyboard, so the general control mask is used instead.
        VantorFEng::SwitchPackage(cFeTypeWriter::kPackage, mask != 0 ? mask : VantorFEng::DetermineControlMask(),
                                  nullptr, nullptr, nullptr);
    }
    // Every message goes on to the base screen, including those handled above.
    cFeMenuScreen::NotificationMessage(msg, object, param, package);
}

void cFePlayerSetup::Initialize() {
    cFeMenuScreen::Initialize();
    mspCurrentPlayerSetupScreen = this;
    if (mPlayerCount >= kSeats) {
        mPlayerCount = 0;
    }
    const std::uint32_t seat = Seat();
    // Takes over the name left by the typewriter screen. This must happen before
    // PlayerCountChanged draws the stored name; a duplicate is refused with a sound and the old
    // name stays.
    if (cFeTypeWriter::sHasEnteredName[seat]) {
        const char16_t* typed = cFeTypeWriter::sPlayerName[seat];
        if (CheckForDuplicateName(typed, seat)) {
            gAudioInterface.PlaySFX(&Sounds::SFX::GUI::g_CantDo, false);
        } else {
            SetPlayerName(seat, typed);
        }
    }
    // Cleared whether or not the name was accepted, so that a refused or already stored name is
    // not applied again the next time the screen starts.
    cFeTypeWriter::ResetHasEnteredNames();
    const LoadData* data = Data();
    // The theme decides how many pieces can be chosen. PlayerCountChanged checks the stored token
    // against this limit, so it has to be set first.
    FePlayerSetup_Internal::s_MaxSelectableIcons =
        FePlayerSetup_Internal::SelectableIcons(data != nullptr ? data->GetTheme() : LoadData::THEME_TELLUS);
    for (std::int32_t icon = 0; icon < FePlayerSetup_Internal::kMaxIcons; ++icon) {
        mapIcons[icon] = FindObject(FePlayerSetup_Internal::PieceHash(icon));
    }
    // Every seat's entry points to the same object, because the screen shows one seat at a time.
    for (FEObject*& icon : maPlayerIcons) {
        icon = FindObject(kPlayerIcon);
    }
    PlayerCountChanged();
    UpdateStrings();
    SetInitialButton(kNextButton);
}

// Brings the whole screen to the current seat. It must run after each change of mPlayerCount, as
// it also corrects stored values that the present number of humans or the theme no longer allows.
void cFePlayerSetup::PlayerCountChanged() {
    const std::uint32_t seat = Seat();
    SetTitleText(GetPlayerSetupTitleStringLabel(seat));
    // The seat's colours are applied by copying image handles from its own set of objects into the
    // three that are shown.
    for (std::size_t i = 0; i < 3; ++i) {
        Hud::CopyImageHandle(FindObject(kShownColours[i]), FindObject(kSeatColours[seat][i]));
    }

    const std::int32_t stored = GetPlayerType(seat);
    if (stored == LoadData::ePT_Invalid) {
        SetPlayerType(seat, GetDefaultPlayerType(seat));
    }
    // A type kept from an earlier set-up may not fit now: a stored Human on a computer seat
    // becomes EasyAI, an AI type on a human seat becomes Human, and None on seat 1 becomes HardAI.
    if (GetPlayerType(seat) < GetMinPlayerType(seat)) {
        SetPlayerType(seat, GetMinPlayerType(seat));
    }
    if (GetPlayerType(seat) > GetMaxPlayerType(seat)) {
        SetPlayerType(seat, GetMaxPlayerType(seat));
    }
    PlayerTypeChanged(seat);
    const LoadData* data = Data();
    if (data != nullptr) {
        SetPlayerNameText(data->mPlayerNames[seat]);
    }

    std::int32_t token = data != nullptr ? data->mPlayerTokenID[seat] : 0;
    if (token < 0 || token >= FePlayerSetup_Internal::s_MaxSelectableIcons) {
        token = 0;
        SetTokenID(seat, token);
    }
    // Set before the test below because ChangeIconUp starts its search from this index. If seat 0
    // holds token 2 and seat 1 also has 2 stored, seat 1 moves to 3.
    mCurrentIconIdx = token;
    if (IsIconTaken(token, seat)) {
        ChangeIconUp(seat);
    } else {
        ShowIcon(seat, token);
    }
}

void cFePlayerSetup::EnableControllerFor(const std::uint32_t seat) {
    const LoadData* data = Data();
    const std::int32_t own = InputManager::GetControllerIndexFromPlayerIndex(static_cast<std::int32_t>(seat));
    const std::int32_t first = PlayerZeroController();
    // In controller mode 1 the seat's own controller is used if it has one; in other modes, or
    // when the lookup gives -1, player zero's controller does the work.
    const std::int32_t controller = data != nullptr && data->mControllerMode == 1 && own != -1 ? own : first;
    if (FEInterface* fe = gFEngManager.mpFEInterface) {
        for (long c = 0; c < 4; ++c) {
            fe->SetPointerEnabled(c, c == controller);
        }
    }
    // Player zero's controller stays in the package's mask even when another controller has the
    // pointer. With seat 1 on controller 2 and player zero on controller 0, only pointer 2 is
    // enabled but both are in the mask.
    if (FEPackage* package = GetPackage()) {
        package->Controllers = VantorFEng::DetermineControlMaskByControllerIdx(controller) |
                               VantorFEng::DetermineControlMaskByControllerIdx(first);
    }
}

void cFePlayerSetup::QueueToPackage(const std::uint32_t msg) {
    if (FEngine* engine = gFEngManager.mpFEngine) {
        engine->QueueMessage(msg, nullptr, GetPackage(), nullptr, FEMsgTarget::kPackageObjects, 0);
    }
}

void cFePlayerSetup::PlayerTypeChanged(const std::uint32_t seat) {
    EnableControllerFor(seat);
    const std::int32_t type = GetPlayerType(seat);
    // Writing the same type back looks idle, but it brings the mini-game manager into line with
    // the profile when a seat is merely visited and not changed.
    SetPlayerType(seat, type);
    SetPlayerTypeText(GetPlayerTypeStringLabel(type));
    const bool empty = type == LoadData::ePT_None;
    QueueToPackage(empty ? kMsgHideEdit : kMsgShowEdit);
    // An empty seat has no token to choose, so the token controls are hidden; they must be
    // restored in the other branch because the same objects serve the next seat.
    if (empty) {
        IgnoreObject(kChooseIconBox);
        for (const std::uint32_t hash : kTokenChoice) {
            IgnoreAndHideObject(hash);
        }
    } else {
        UnIgnoreAndUnHideObject(kChooseIconBox);
        for (const std::uint32_t hash : kTokenChoice) {
            UnIgnoreAndUnHideObject(hash);
        }
    }
    FEObject* group = FindObject(kTypeGroup);
    FEObject* bar = ChildOf(group, kGroupBar);
    // Decided by the seat's number, not by its type, so the arrows stay on a computer seat even
    // when it is set to None and can be filled again.
    const bool human = seat < cFeChoosePlayersKPW::mPlayerCount;
    if (human) {
        IgnoreObject(bar);
        for (const std::uint32_t arrow : kTypeArrows) {
            IgnoreAndHideObject(ChildOf(group, arrow));
        }
    } else {
        UnIgnoreAndUnHideObject(bar);
        for (const std::uint32_t arrow : kTypeArrows) {
            UnIgnoreAndUnHideObject(ChildOf(group, arrow));
        }
    }
    // The un-hide calls above also lift the ignored state, so it is set again here whichever
    // branches ran.
    IgnoreObject(kGroupBar);
    IgnoreObject(kChooseIconBox);
}

void cFePlayerSetup::ShowIcon(const std::uint32_t seat, const std::int32_t icon) {
    if (seat < kSeats && icon >= 0 && icon < FePlayerSetup_Internal::kMaxIcons) {
        Hud::CopyImageHandle(maPlayerIcons[seat], mapIcons[icon]);
    }
}

// The one place where a chosen token takes effect: picture, search position and profile change
// together. An icon with no object in the package is refused before any of them is touched.
void cFePlayerSetup::SwitchIcon(const std::uint32_t seat, const std::int32_t icon) {
    if (icon < 0 || icon >= FePlayerSetup_Internal::kMaxIcons || mapIcons[icon] == nullptr) {
        return;
    }
    ShowIcon(seat, icon);
    mCurrentIconIdx = icon;
    SetTokenID(seat, icon);
    gAudioInterface.PlaySFX(&Sounds::SFX::Pieces::g_Selected, false);
    PlatformTrace("SwitchIcon: %d\n", icon);
}

// Searches upwards from the current icon, wrapping from the last to 0, and skips tokens held by
// earlier seats. With eight icons, current 6 and 7 taken, it tries 7, then takes 0. The current
// icon is tried last, and if all are taken nothing changes.
void cFePlayerSetup::ChangeIconUp(const std::uint32_t seat) {
    const std::int32_t count = FePlayerSetup_Internal::s_MaxSelectableIcons;
    std::int32_t icon = mCurrentIconIdx;
    for (std::int32_t tries = 0; tries < count; ++tries) {
        icon = icon + 1 >= count ? 0 : icon + 1;
        if (!IsIconTaken(icon, seat)) {
            SwitchIcon(seat, icon);
            return;
        }
    }
}

void cFePlayerSetup::ChangeIconDown(const std::uint32_t seat) {
    const std::int32_t count = FePlayerSetup_Internal::s_MaxSelectableIcons;
    std::int32_t icon = mCurrentIconIdx;
    for (std::int32_t tries = 0; tries < count; ++tries) {
        // The index is signed, so stepping below 0 can be tested directly and wraps to count - 1.
        icon = icon - 1 < 0 ? count - 1 : icon - 1;
        if (!IsIconTaken(icon, seat)) {
            SwitchIcon(seat, icon);
            return;
        }
    }
}
