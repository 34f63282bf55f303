// The menu screens as the front-end engine sees them: the base every screen derives from, the dialog that
// answers button navigation for its package, the registry's record types, and the flag the screens set
// while the pointer drives the focus. The screens themselves come with their own subsystem.
#pragma once
#include <cstddef>
#include <cstdint>

#include "frontend/engine/FEng/fe_memory.h"
#include "frontend/engine/FEng/fe_package.h"
#include "frontend/engine/button_nav.h"

class FEObject;

// Set while the pointer moves the button focus: the engine then gathers no pad directions.
inline std::uint8_t g_flagMouseOrPadD = 0;

class cFeMenuScreen {
public:
    static constexpr std::uint32_t kMsgInitialize = 0x6F7E7CD1u;
    static constexpr std::uint32_t kMsgUninitialize = 0xDEADBEEFu;
    static constexpr std::uint32_t kMsgUpdate = 0x7F1A5262u;  // the front-end time as the first parameter

    cFeMenuScreen() = default;
    cFeMenuScreen(const cFeMenuScreen&) = delete;
    cFeMenuScreen& operator=(const cFeMenuScreen&) = delete;
    virtual ~cFeMenuScreen() = default;

    static void* operator new(std::size_t size) noexcept {
        return FEngMallocImpl(size, "cFeMenuScreen", __FILE__, __LINE__);
    }
    static void operator delete(void* block) { FEngFree(block); }

    virtual void NotificationMessage(std::uint32_t msg, FEObject* object, std::uint32_t param1, FEPackage* package) {
        (void)msg;
        (void)object;
        (void)param1;
        (void)package;
    }
    void BaseNotify(std::uint32_t msg, FEObject* object, std::uint32_t param1, FEPackage* package) {
        NotificationMessage(msg, object, param1, package);
    }
    virtual void BaseNotifySound(std::uint32_t msg, FEObject* object, std::uint32_t param1, FEPackage* package) {
        (void)msg;
        (void)object;
        (void)param1;
        (void)package;
    }
};

// A dialog registers itself as its package's navigation while initialised.
class cFeScalableDialog : public cFeMenuScreen, public IButtonNav {
public:
    explicit cFeScalableDialog(const FEPackage* package)
        : mFilenameHash(ButtonNavManager::GetFilenameHash(package != nullptr ? package->pFilename : nullptr)) {}
    ~cFeScalableDialog() override { (void)ButtonNavManager::Get().RemoveButtonNav(this); }

    void NotificationMessage(std::uint32_t msg, FEObject* object, std::uint32_t param1, FEPackage* package) override {
        if (msg == kMsgInitialize) {
            (void)ButtonNavManager::Get().AddButtonNav(this);
        } else if (msg == kMsgUninitialize) {
            (void)ButtonNavManager::Get().RemoveButtonNav(this);
        }
        cFeMenuScreen::NotificationMessage(msg, object, param1, package);
    }
    [[nodiscard]] bool MatchesFilename(std::uint32_t hash) const override { return hash == mFilenameHash; }
    // The dialog's own layout decides; until a dialog says otherwise, the package's button map does.
    std::uint32_t FindNav(std::uint32_t, ButtonNavDirection::Enum, std::uint32_t*, std::uint32_t) const override {
        return 0;
    }

private:
    std::uint32_t mFilenameHash;
};

struct ScreenConstructorData {
    const char* PackageFilename = nullptr;
    FEPackage* pPackage = nullptr;
    std::uint32_t Arg = 0;
};

using ScreenConstructorFunction = cFeMenuScreen* (*)(const ScreenConstructorData& data);

struct ScreenFactoryDatum {
    const char* FEngPackageFilename = nullptr;
    ScreenConstructorFunction ConstructorFunction = nullptr;
};
