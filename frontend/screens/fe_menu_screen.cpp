/*
 * Turns package messages into calls on the screen's virtual methods and gives buttons their shared
 * focus behaviour. Focus changes go out through SetCurrentButton, whose sink sends the focus
 * messages back to NotificationMessage, where Highlight and Unhighlight start scripts and sounds.
 * Pointer hover and pad mode compete for that focus: g_flagMouseOrPadD and sm_pHoverFocusScreen
 * are shared by every screen and record that the pointer holds it, and CheckDpadMode compares the
 * mode with the previous update's. The object helpers accept null, so a failed lookup by hash
 * changes nothing, and they raise the dirty flag when what is drawn changes.
 */
#include "frontend/screens/fe_menu_screen.h"

#include <algorithm>
#include <cmath>

#include "audio/game/audio_interface.h"
#include "framework/text/tx_data.h"
#include "frontend/engine/feng/fe_engine.h"
#include "frontend/engine/feng/fe_hash.h"
#include "frontend/engine/feng/fe_object.h"
#include "frontend/engine/feng/fe_package.h"
#include "frontend/engine/feng/fe_script.h"
#include "frontend/engine/interfaces/fe_interface.h"
#include "frontend/engine/manager/fe_manager.h"
#include "frontend/screens/fe_text_layout.h"
#include "game/rules/services/frontend_engine_services.h"
#include "input/input_manager.h"

namespace {

constexpr std::uint32_t kHighlight = FEHashUpper("Highlight");
constexpr std::uint32_t kUnhighlight = FEHashUpper("Unhighlight");
constexpr std::uint32_t kOn = FEHashUpper("On");

bool Has(const FEObject* object, std::uint32_t flag) {
    return (object->Flags & flag) != 0;
}

bool DpadModeActive() {
    return gFEngManager.mpFEInterface != nullptr && gFEngManager.mpFEInterface->GetDpadModeActive();
}

// Makes the script current from its start, unless it already is.
void RunScript(FEObject* object, FEScript* script) {
    if (object->pCurrentScript == script) {
        return;
    }
    object->SetCurrentScript(script);
    object->SetupMoveToTracks();
    script->CurTime = 0;
}

// Writes the track when a component moved by more than a millionth.
void WriteVectorTrack(FEObject* object, std::uint32_t track, const FEVector3& now, const FEVector3& next) {
    constexpr float kEpsilon = 0.000001f;
    if (std::fabs(next.x - now.x) > kEpsilon || std::fabs(next.y - now.y) > kEpsilon ||
        std::fabs(next.z - now.z) > kEpsilon) {
        object->Flags |= cFeMenuScreen::kFlagDirty;
    }
    // The value is stored even when the difference is below the threshold; only the dirty flag
    // depends on the comparison.
    object->SetTrackValue(track, next, false);
}

class FlagCallback final : public FEObjectCallback {
public:
    explicit FlagCallback(bool set) : mSet(set) {}
    bool Callback(FEObject* object) override {
        if (mSet) {
            object->Flags |= cFeMenuScreen::kFlagIgnore;
        } else {
            object->Flags &= ~cFeMenuScreen::kFlagIgnore;
        }
        return true;
    }

private:
    bool mSet;
};

}  // namespace

cFeMenuScreen::cFeMenuScreen(const ScreenConstructorData& data)
    : PackageFilename(data.PackageFilename), ConstructData(data) {}

cFeMenuScreen::~cFeMenuScreen() {
    ReleaseHoverFocus();
}

// A package that goes while the pointer rests on its button never hears the pointer leave it (a closing
// dialog takes no more input), and the pad's directions would stay dead in every later screen.
void cFeMenuScreen::ReleaseHoverFocus() {
    // Only the screen that took the hover focus may drop it here, so destroying another screen
    // leaves a live hover untouched.
    if (sm_pHoverFocusScreen == this) {
        g_flagMouseOrPadD = 0;
        sm_pHoverFocusScreen = nullptr;
    }
}

void cFeMenuScreen::SoundPress() {
    gAudioInterface.PlaySFX(&Sounds::SFX::GUI::g_Select, false);
}

void cFeMenuScreen::NotificationMessage(const std::uint32_t msg, FEObject* object, const std::uint32_t param,
                                        FEPackage* package) {
    (void)param;
    (void)package;
    // This counts messages of every kind, not time. The test comes before the increment, so the
    // first disconnect falls on the 41st message and later ones follow every 40, on the 81st, the
    // 121st and so on.
    if (m_TickOfDisconnectRemote == kDisconnectInterval) {
        InputManager::DisconnectNonmappedControllers();
        m_TickOfDisconnectRemote = 0;
    }
    ++m_TickOfDisconnectRemote;

    switch (msg) {
        case kMsgInitialize:
            Initialize();
            break;
        case kMsgUninitialize:
            // The release sits outside the virtual Uninitialize, so an override that does not call
            // the base still gives up the hover focus.
            ReleaseHoverFocus();
            Uninitialize();
            break;
        case kMsgUpdate:
            // The mode check runs first, so Update already sees the focus that belongs to the
            // current input mode.
            CheckDpadMode();
            Update();
            break;
        case kMsgUpdateStrings:
            UpdateStrings();
            break;
        case kMsgFocusGained:
            Highlight(object);
            break;
        case kMsgFocusLost:
            Unhighlight(object);
            break;
        case kMsgAccept:
            // The base answers an accept with a sound alone, and an ignored object stays silent.
            // What the button does is left to the derived screen.
            if (object != nullptr && !Has(object, kFlagIgnore)) {
                SoundPress();
            }
            break;
        case kMsgPointerStays:
            HoverFocus(object);
            break;
        case kMsgPointerLeft:
            // The hover state is cleared whichever screen set it, so the next pointer-stays
            // message can take the focus again.
            g_flagMouseOrPadD = 0;
            sm_pHoverFocusScreen = nullptr;
            if (g_EnterOnce) {
                g_flagIfisInCredits = true;
            }
            break;
        default:
            break;
    }
}

void cFeMenuScreen::Highlight(FEObject* object) const {
    if (object == nullptr || Has(object, kFlagIgnore)) {
        return;
    }
    // An object with a Highlight script gets the script and the sound, one with just an On script
    // gets the sound, and one with neither gets nothing.
    if (FEScript* script = object->FindScript(kHighlight); script != nullptr) {
        RunScript(object, script);
        gAudioInterface.PlaySFX(&Sounds::SFX::GUI::g_Highlight, false);
    } else if (object->FindScript(kOn) != nullptr) {
        gAudioInterface.PlaySFX(&Sounds::SFX::GUI::g_Highlight, false);
    }
}

void cFeMenuScreen::Unhighlight(FEObject* object) const {
    if (object == nullptr) {
        return;
    }
    FEScript* script = object->FindScript(kUnhighlight);
    // The script is withheld only when the object is both ignored and hidden. A button ignored
    // while it had the focus but still visible can therefore return to its unlit look.
    if (script != nullptr && (!Has(object, kFlagIgnore) || !Has(object, kFlagHide))) {
        RunScript(object, script);
    }
}

void cFeMenuScreen::HoverFocus(FEObject* object) {
    // The pointer-stays message can repeat while the pointer rests. Once g_flagMouseOrPadD is 1
    // the repeats stop here, so the focus is set once per hover until the pointer leaves or the
    // holding screen goes.
    if (object == nullptr || Has(object, kFlagIgnore) || g_flagMouseOrPadD != 0 || !g_flagIfisInCredits) {
        return;
    }
    SetCurrentButton(object);
    g_flagMouseOrPadD = 1;
    sm_pHoverFocusScreen = this;
}

void cFeMenuScreen::Fade(const float level, const std::uint32_t milliseconds, const bool indicator) {
    if (iFrontEndEngineServices* fe = Service<iFrontEndEngineServices>::Get(); fe != nullptr) {
        fe->Fade(level, milliseconds, indicator);
    }
}

void cFeMenuScreen::Initialize() {
    Fade(0.0f, 0);
    if (FEPackage* package = GetPackage(); package != nullptr) {
        package->bInputEnabled = true;
    }
    // Recording the mode now keeps the first CheckDpadMode from reporting a change that happened
    // before the screen opened.
    m_PreviousDpadModeActive = DpadModeActive();
    m_Initialised = true;
}

void cFeMenuScreen::CheckDpadMode() {
    const bool dpad = DpadModeActive();
    if (dpad == m_PreviousDpadModeActive) {
        return;
    }
    FEPackage* package = GetPackage();
    if (package != nullptr) {
        // Entering pad mode needs a starting button, but a button that is already current is kept.
        // Leaving it clears the focus, unless the pointer's hover gave it.
        if (dpad && package->GetCurrentButton() == nullptr) {
            SetCurrentButton(FindObject(m_InitialButtonHash));
        } else if (!dpad && g_flagMouseOrPadD == 0) {
            SetCurrentButton(nullptr);
        }
    }
    // The mode is recorded even without a package, so each change is reported once.
    // DpadModeChanged comes last and can adjust the focus chosen above.
    m_PreviousDpadModeActive = dpad;
    DpadModeChanged(dpad);
}

void cFeMenuScreen::SetCurrentButton(FEObject* button) {
    if (FEPackage* package = GetPackage(); package != nullptr) {
        // The focus messages carry the package: without it they would never reach this screen.
        if (package->pEnginePtr != nullptr) {
            FEPackageSink sink(*package->pEnginePtr, package);
            package->SetCurrentButton(button, true, true, &sink);
        } else {
            package->SetCurrentButton(button, true, true, nullptr);
        }
    }
}

void cFeMenuScreen::SetInitialButton(const std::uint32_t hash) {
    // The hash is kept even outside pad mode, because CheckDpadMode uses it to choose the button
    // when the pad takes over later.
    m_InitialButtonHash = hash;
    if (DpadModeActive()) {
        SetCurrentButton(FindObject(hash));
    }
}

void cFeMenuScreen::EnableAllObjects() {
    if (const FEPackage* package = GetPackage(); package != nullptr) {
        // This also clears the ignore flag on objects a screen had ignored one by one, so those
        // must be ignored again afterwards. Hidden objects stay hidden and no focus is restored.
        FlagCallback clear(false);
        (void)package->ForAllObjects(clear);
    }
}

void cFeMenuScreen::DisableAllObjects() {
    // The focus goes before the flags are set, so no button remains current while every object is
    // ignored.
    SetCurrentButton(nullptr);
    if (const FEPackage* package = GetPackage(); package != nullptr) {
        FlagCallback set(true);
        (void)package->ForAllObjects(set);
    }
}

FEObject* cFeMenuScreen::FindObject(const std::uint32_t hash) const {
    const FEPackage* package = GetPackage();
    return package != nullptr ? package->FindObjectByHash(hash) : nullptr;
}

FEString* cFeMenuScreen::FindString(const std::uint32_t hash) const {
    FEObject* object = FindObject(hash);
    // The type test makes the downcast valid: a hash that names another kind of object yields null
    // instead of a wrong cast.
    return object != nullptr && object->Type == FE_String ? static_cast<FEString*>(object) : nullptr;
}

void cFeMenuScreen::IgnoreObject(FEObject* object) {
    if (object != nullptr) {
        object->Flags |= kFlagIgnore;
    }
}

void cFeMenuScreen::UnIgnoreObject(FEObject* object) {
    if (object != nullptr) {
        object->Flags &= ~kFlagIgnore;
    }
}

void cFeMenuScreen::IgnoreAndHideObject(FEObject* object) {
    if (object != nullptr) {
        object->Flags |= kFlagIgnore | kFlagHide;
    }
}

void cFeMenuScreen::UnIgnoreAndUnHideObject(FEObject* object) {
    if (object != nullptr) {
        object->Flags &= ~(kFlagIgnore | kFlagHide);
    }
}

void cFeMenuScreen::SetObjectString(FEString* string, const char16_t* text) {
    if (string == nullptr) {
        return;
    }
    // The label is cleared before the callback runs, so the callback sees a string without one.
    // The text is assigned after it and so replaces whatever the callback may have written.
    string->LabelHash = 0;
    string->Flags |= kFlagDirty;
    if (FEString::pLabelCallback != nullptr) {
        FEString::pLabelCallback(string);
    }
    string->string = text != nullptr ? text : u"";
    string->Flags |= kFlagDirty;
}

void cFeMenuScreen::SetLocalisedObjectString(FEString* string, const char* key) {
    SetObjectString(string, KRELL::TxData::GetLocalizedString(KRELL::TxData::GetLocalizedStringHash(key)));
}

void cFeMenuScreen::SetStringLabel(FEString* string, const char* label) {
    if (string == nullptr) {
        return;
    }
    string->SetLabel(label);
    // With bit 0x100 of Format clear, the label itself becomes the displayed text. With the bit
    // set, the text is left as SetLabel leaves it.
    if ((string->Format & 0x100u) == 0 && label != nullptr) {
        string->string = label;
        string->Flags |= kFlagDirty;
    }
}

void cFeMenuScreen::MoveObject(FEObject* object, const float x, const float y) {
    if (object == nullptr || object->Type >= FE_UserMin) {
        return;
    }
    const FEVector3 now = object->GetPosition();
    // The current z is passed through, so a move in the plane keeps the object's depth.
    WriteVectorTrack(object, FETrack_Position, now, FEVector3{x, y, now.z});
}

void cFeMenuScreen::SetObjectSize(FEObject* object, const float w, const float h) {
    if (object == nullptr || object->Type >= FE_UserMin) {
        return;
    }
    const FEVector3 now = object->GetSize();
    WriteVectorTrack(object, FETrack_Size, now, FEVector3{w, h, now.z});
}

void cFeMenuScreen::SetStringSize(FEString* string, const float w, const float h) {
    if (string == nullptr || string->Type >= FE_UserMin) {
        return;
    }
    // The old size must be read before SetObjectSize overwrites it. MaxWidth is measured before
    // scaling, so it changes inversely to the size to keep the wrap width on screen: going from
    // 1.0 to 0.5 turns a MaxWidth of 200 into 400. A zero on either side would break the division
    // and skips the step.
    const float before = string->GetSize().x;
    SetObjectSize(string, w, h);
    if (before != 0.0f && w != 0.0f) {
        string->MaxWidth = static_cast<std::uint32_t>(static_cast<float>(string->MaxWidth) / (w / before));
    }
}

void cFeMenuScreen::RotateObject(FEObject* object, const float angle) {
    if (object == nullptr) {
        return;
    }
    FEQuaternion q = object->GetRotation();
    // This is a rotation about z as a half-angle quaternion, with the angle in radians: pi gives w
    // = 0 and z = 1. The x and y parts are carried over, so the result is a pure z rotation only
    // if they were zero.
    q.w = std::cos(angle * 0.5f);
    q.z = std::sin(angle * 0.5f);
    object->SetRotation(q, false);
}

void cFeMenuScreen::SetObjectColour(FEObject* object, const FEColor& colour) {
    if (object == nullptr || object->Type >= FE_UserMin) {
        return;
    }
    const FEColor now = object->GetColor();
    // A difference of 1 in a channel does not mark the object dirty: 128 to 129 passes as equal,
    // 128 to 130 does not. The new colour is stored either way.
    const auto near = [](std::int32_t a, std::int32_t b) { return a - b <= 1 && b - a <= 1; };
    if (!(near(now.b, colour.b) && near(now.g, colour.g) && near(now.r, colour.r) && near(now.a, colour.a))) {
        object->Flags |= kFlagDirty;
    }
    object->SetTrackValue(FETrack_Color, colour, false);
}

void cFeMenuScreen::ScaleFEStringToFit(FEString* string, const float limit) {
    if (string == nullptr) {
        return;
    }
    string->FitsByScale = true;
    // Scaling starts from the x size and is then applied to both axes, so a string with unequal x
    // and y sizes becomes uniform at the first step.
    float scale = string->GetSize().x;
    // Each step shrinks by at least 2 %, so the loop ends; the cap on steps only guards a measure that
    // never reports a fit (a word wider than any scale keeps being split).
    for (int step = 0; step < 256; ++step) {
        const FETextLayout layout = CreateRenderInfo(*string);
        const float height = layout.bottom - layout.top;
        if (height <= limit && !layout.bWordBroken) {
            return;
        }
        const float ratio = height > 0.0f ? limit / height : 1.0f;
        // Each step covers a tenth of the way to the ratio, because rewrapping changes the height
        // unpredictably. A height of 100 against a limit of 50 gives 0.5 + 0.45 = 0.95. The 0.98
        // cap also forces a shrink when the height fits but a word is split, where the ratio is 1
        // or more.
        const float factor = std::min(ratio + 0.9f * (1.0f - ratio), 0.98f);
        scale *= factor;
        const float before = string->GetSize().x;
        SetObjectSize(string, scale, scale);
        if (before != 0.0f && scale != 0.0f) {
            // As the text shrinks, its wrap width grows in unscaled units, so more characters fit
            // on a line: a step from 1.0 to 0.95 takes a MaxWidth of 200 to 210.
            string->MaxWidth = static_cast<std::uint32_t>(static_cast<float>(string->MaxWidth) / (scale / before));
        }
    }
}

bool cFeMenuScreen::SomeoneHasPressedSkip() {
    for (std::uint8_t c = 0; c < 4; ++c) {
        const sLocalGameInput& in = InputManager::GetControllerGameInput(c);
        // The change flag alone is not enough for pause, since a release is a change too; the
        // state must also be set.
        if ((in.Accept && in.AcceptPressed) || (in.PauseState && in.PauseStateChanged)) {
            return true;
        }
    }
    return false;
}

bool cFeMenuScreen::MusicEndedOrSkipped(bool& skipArmed) {
    const bool skip = SomeoneHasPressedSkip();
    // Successive updates with the skip input on, off and on again give false, false and true: the
    // first press finds skipArmed unset, and the gap arms it.
    const bool skipped = skipArmed && skip;
    skipArmed = skipArmed || !skip;
    return !gAudioInterface.IsMusicPlaying() || skipped;
}

void cFeMenuScreen::SetMenuPresetIndex(const long index) {
    for (std::uint8_t d = 0; d < InputManager::DeviceCount(); ++d) {
        // The index is narrowed to eight bits, so values must lie within 0 to 255; 256 would
        // select 0.
        InputManager::SetMenuPresetIndex(d, static_cast<std::uint8_t>(index));
    }
}

void cFeMenuScreen::EqualisePackagePriorities(FEPackage* package, void*) {
    if (package != nullptr) {
        --package->Priority;
    }
}
