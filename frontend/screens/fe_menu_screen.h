// The base of every screen object: the game-side code of one front-end package. The package manager
// creates it through the registry when the package has loaded, passes it every message of the package
// through NotificationMessage and deletes it before the package unloads. The base maps the messages onto
// Initialize, Uninitialize, Update and UpdateStrings, and gives the button focus, pointer hover and accept
// their default scripts and sounds; it also carries the object helpers every screen uses.
#pragma once
#include <cstddef>
#include <cstdint>

#include "frontend/engine/feng/fe_memory.h"

class FEObject;
class FEPackage;
class FEString;
struct FEColor;

// Set while a button got the focus from the pointer hovering over it; the engine then gathers no pad
// directions.
inline std::uint8_t g_flagMouseOrPadD = 0;
// Hover focus is allowed only once the game-select screen has let the pointer in (see the pointer-left
// message); before that the pointer never moves the focus.
inline bool g_flagIfisInCredits = false;
inline bool g_EnterOnce = false;

struct ScreenConstructorData {
    const char* PackageFilename = nullptr;  // the registry row's file name, not owned
    FEPackage* pPackage = nullptr;          // not owned
    std::uint32_t Arg = 0;                  // 0 in every call the engine makes
};

class cFeMenuScreen {
public:
    static constexpr std::uint32_t kMsgInitialize = 0x6F7E7CD1u;
    static constexpr std::uint32_t kMsgUninitialize = 0xDEADBEEFu;
    static constexpr std::uint32_t kMsgUpdate = 0x7F1A5262u;  // elapsed front-end units (1/1200 s) as param
    static constexpr std::uint32_t kMsgUpdateStrings = 0x8445CDCCu;
    static constexpr std::uint32_t kMsgFocusGained = 0xABC08912u;
    static constexpr std::uint32_t kMsgFocusLost = 0x55D1E635u;
    static constexpr std::uint32_t kMsgAccept = 0x0C407210u;
    static constexpr std::uint32_t kMsgPointerStays = 0xB30D0683u;
    static constexpr std::uint32_t kMsgPointerLeft = 0xB30793C1u;

    static constexpr std::uint32_t kFlagIgnore = 0x04000000u;
    static constexpr std::uint32_t kFlagHide = 0x80000000u;
    static constexpr std::uint32_t kFlagDirty = 0x00400000u;

    // Unmapped controllers are disconnected every this many notifications.
    static constexpr std::uint32_t kDisconnectInterval = 40;

    cFeMenuScreen() = default;
    explicit cFeMenuScreen(const ScreenConstructorData& data);
    cFeMenuScreen(const cFeMenuScreen&) = delete;
    cFeMenuScreen& operator=(const cFeMenuScreen&) = delete;
    virtual ~cFeMenuScreen();

    static void* operator new(std::size_t size) noexcept {
        return FEngMallocImpl(size, "cFeMenuScreen", __FILE__, __LINE__);
    }
    static void operator delete(void* block) { FEngFree(block); }

    virtual void NotificationMessage(std::uint32_t msg, FEObject* object, std::uint32_t param, FEPackage* package);
    virtual void Initialize();
    virtual void Uninitialize() {}
    virtual void Update() { UpdateStrings(); }
    virtual void UpdateStrings() {}
    virtual void DpadModeChanged(bool dpadActive) { (void)dpadActive; }

    void BaseNotify(std::uint32_t msg, FEObject* object, std::uint32_t param, FEPackage* package) {
        NotificationMessage(msg, object, param, package);
    }
    // The engine's sound notifications of the package; nothing to do here.
    virtual void BaseNotifySound(std::uint32_t msg, FEObject* object, std::uint32_t param, FEPackage* package) {
        (void)msg;
        (void)object;
        (void)param;
        (void)package;
    }

    void CheckDpadMode();
    void SetInitialButton(std::uint32_t hash);
    void EnableAllObjects();
    void DisableAllObjects();

    [[nodiscard]] FEObject* FindObject(std::uint32_t hash) const;
    [[nodiscard]] FEString* FindString(std::uint32_t hash) const;

    void IgnoreObject(std::uint32_t hash) { IgnoreObject(FindObject(hash)); }
    static void IgnoreObject(FEObject* object);
    void UnIgnoreObject(std::uint32_t hash) { UnIgnoreObject(FindObject(hash)); }
    static void UnIgnoreObject(FEObject* object);
    void IgnoreAndHideObject(std::uint32_t hash) { IgnoreAndHideObject(FindObject(hash)); }
    static void IgnoreAndHideObject(FEObject* object);
    void UnIgnoreAndUnHideObject(std::uint32_t hash) { UnIgnoreAndUnHideObject(FindObject(hash)); }
    static void UnIgnoreAndUnHideObject(FEObject* object);

    void SetObjectString(std::uint32_t hash, const char16_t* text) { SetObjectString(FindString(hash), text); }
    static void SetObjectString(FEString* string, const char16_t* text);
    void SetLocalisedObjectString(std::uint32_t hash, const char* key) {
        SetLocalisedObjectString(FindString(hash), key);
    }
    static void SetLocalisedObjectString(FEString* string, const char* key);
    static void SetStringLabel(FEString* string, const char* label);

    void MoveObject(std::uint32_t hash, float x, float y) { MoveObject(FindObject(hash), x, y); }
    static void MoveObject(FEObject* object, float x, float y);
    void SetObjectSize(std::uint32_t hash, float w, float h) { SetObjectSize(FindObject(hash), w, h); }
    static void SetObjectSize(FEObject* object, float w, float h);
    void SetStringSize(std::uint32_t hash, float w, float h) { SetStringSize(FindString(hash), w, h); }
    static void SetStringSize(FEString* string, float w, float h);
    void RotateObject(std::uint32_t hash, float angle) { RotateObject(FindObject(hash), angle); }
    static void RotateObject(FEObject* object, float angle);
    void SetObjectColour(std::uint32_t hash, const FEColor& colour) { SetObjectColour(FindObject(hash), colour); }
    static void SetObjectColour(FEObject* object, const FEColor& colour);
    void ScaleFEStringToFit(std::uint32_t hash, float limit) { ScaleFEStringToFit(FindString(hash), limit); }
    static void ScaleFEStringToFit(FEString* string, float limit);

    // The whole-screen fade layer towards the level over the milliseconds (FE::FadeScreen::Fade).
    static void Fade(float level, std::uint32_t milliseconds, bool indicator = false);
    [[nodiscard]] static bool SomeoneHasPressedSkip();
    // The music a screen waits on has ended, or a player skipped it: a host without a mixer never reports
    // the end of a music, and the wait must not outlast a person's press. A skip counts only once an update
    // has gone by without one (skipArmed, false when the screen opens), so that the press that opened the
    // screen skips nothing.
    [[nodiscard]] static bool MusicEndedOrSkipped(bool& skipArmed);
    static void SetMenuPresetIndex(long index);
    void SetControllerMode(bool on) { (void)on; }
    void RestoreControllerMode() {}
    // A package-loaded callback that puts the package just below the one it was pushed over.
    static void EqualisePackagePriorities(FEPackage* package, void* user);

    [[nodiscard]] FEPackage* GetPackage() const { return ConstructData.pPackage; }
    [[nodiscard]] bool IsInitialised() const { return m_Initialised; }
    [[nodiscard]] std::uint32_t InitialButtonHash() const { return m_InitialButtonHash; }

    bool m_bTakePointerControl = true;
    const char* PackageFilename = nullptr;
    ScreenConstructorData ConstructData;

protected:
    // Lets go of the pointer's hover focus when this screen holds it, so that the pad's directions work again.
    void ReleaseHoverFocus();
    // The package's current button, with the focus messages sent to its screen.
    void SetCurrentButton(FEObject* button);
    // The select sound of a button pressed. The console's A reaches a screen as the start button's press on
    // the lit button, never as the accept message answered with it here, so a screen that takes a press in
    // that message (a notice, a dialog) sounds it itself.
    static void SoundPress();

    std::uint32_t m_InitialButtonHash = 0;  // names no object until SetInitialButton
    bool m_Initialised = false;
    std::uint32_t m_TickOfDisconnectRemote = 0;
    bool m_PreviousDpadModeActive = false;

private:
    void Highlight(FEObject* object) const;
    void Unhighlight(FEObject* object) const;
    void HoverFocus(FEObject* object);

    // The screen whose button the pointer gave the focus to, while g_flagMouseOrPadD is set.
    static inline const cFeMenuScreen* sm_pHoverFocusScreen = nullptr;
};

using ScreenConstructorFunction = cFeMenuScreen* (*)(const ScreenConstructorData& data);

struct ScreenFactoryDatum {
    const char* FEngPackageFilename = nullptr;
    ScreenConstructorFunction ConstructorFunction = nullptr;
};
