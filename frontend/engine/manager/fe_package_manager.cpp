/*
 * Ties package records to live screen objects. Loader adds a record under its name's hash;
 * PackageWasLoaded later finds it by that hash, creates the screen and makes it current. While the
 * screen lives, Update reaches it with the elapsed units, and engine notifications reach it when
 * their package pointer matches the record's. PackageWillBeUnloaded destroys the screen but keeps
 * the record, which UnLoader removes together with the engine's asset.
 */
#include "frontend/engine/manager/fe_package_manager.h"

#include <algorithm>
#include <cstring>

#include "frontend/engine/feng/fe_engine.h"
#include "frontend/engine/feng/fe_hash.h"
#include "frontend/engine/feng/fe_package.h"
#include "frontend/screens/fe_menu_screen.h"
#include "frontend/screens/screen_registry.h"

namespace {

constexpr std::uint32_t kOwnPackageResponses = static_cast<std::uint32_t>(-3);

const char* PackageName(const FEPackage* package) {
    return package != nullptr ? package->name : nullptr;
}

}  // namespace

// The second initialiser reads mHashName, so that member must stay declared before mpCreateData in
// the class.
cFEPackageData::cFEPackageData(const char* name)
    : mHashName(FEPackageNameHash(name)), mpCreateData(FindScreenCreateData(mHashName)) {}

cFEPackageData::~cFEPackageData() {
    Close();
}

// The package is remembered even when the factory returns no screen; notifications for it then do
// nothing.
cFeMenuScreen* cFEPackageData::Activate(FEPackage* package, const std::uint32_t arg) {
    mpPackage = package;
    mpScreen = ScreenFactory(mHashName, package, arg);
    return mpScreen;
}

// Clearing the pointer makes a second call harmless. The package pointer stays until Close.
void cFEPackageData::UnActivate() {
    delete mpScreen;
    mpScreen = nullptr;
}

// May run twice: UnLoader calls it and the destructor calls it again, finding mpPackage already
// null.
void cFEPackageData::Close() {
    if (mpPackage != nullptr) {
        UnActivate();
    }
    mpPackage = nullptr;
}

void cFEPackageData::NotificationMessage(const std::uint32_t msg, FEObject* object, const std::uint32_t param,
                                         FEPackage* package) {
    if (mpScreen != nullptr) {
        mpScreen->BaseNotify(msg, object, param, package);
    }
}

void cFEPackageData::NotifySoundMessage(const std::uint32_t msg, FEObject* object, const std::uint32_t param,
                                        FEPackage* package) {
    if (mpScreen != nullptr) {
        mpScreen->BaseNotifySound(msg, object, param, package);
    }
}

void cFEPackageManager::Init(FEngine* engine) {
    if (mInstance == nullptr) {
        mInstance = new cFEPackageManager(engine);
    }
}

void cFEPackageManager::Destroy() {
    delete mInstance;
    mInstance = nullptr;
}

cFEPackageManager::~cFEPackageManager() {
    for (cFEPackageData* data : ScreenList) {
        delete data;
    }
}

const char* cFEPackageManager::GetBasePkgName(const char* name) {
    if (name == nullptr) {
        return nullptr;
    }
    // Scans back from the end and stops before index 0. For A\B the backslash at index 1 is met
    // with i = 2, so the result is B; a name ending in a backslash gives an empty string. Forward
    // slashes are not separators.
    for (std::size_t i = std::strlen(name); i > 1; --i) {
        if (name[i - 1] == '\\') {
            return name + i;
        }
    }
    return name;
}

// Compares hashes only, so when several records share a hash the one added first is returned.
cFEPackageData* cFEPackageManager::FindFEPackageData(const char* name) const {
    const std::uint32_t hash = FEPackageNameHash(GetBasePkgName(name));
    const auto it = std::find_if(ScreenList.begin(), ScreenList.end(),
                                 [hash](const cFEPackageData* d) { return d->mHashName == hash; });
    return it != ScreenList.end() ? *it : nullptr;
}

cFeMenuScreen* cFEPackageManager::FindScreen(const char* name) const {
    const cFEPackageData* data = FindFEPackageData(name);
    return data != nullptr ? data->mpScreen : nullptr;
}

FEPackage* cFEPackageManager::FindPackage(const char* name) const {
    const cFEPackageData* data = FindFEPackageData(name);
    return data != nullptr ? data->mpPackage : nullptr;
}

cFEPackageData* cFEPackageManager::Loader(const char* name) {
    cFEPackageData* data = new cFEPackageData(name);
    // The record's operator new is noexcept, so a failed allocation yields null here instead of
    // throwing.
    return data != nullptr ? Add(data) : nullptr;
}

// The screen is destroyed and the record taken off the list before the engine is asked to unload,
// so a lookup made during that unload no longer finds this record. The engine is asked even when
// there was no record.
void cFEPackageManager::UnLoader(const char* name) {
    const char* base = GetBasePkgName(name);
    if (cFEPackageData* data = FindFEPackageData(base)) {
        data->Close();
        Remove(data);
        delete data;
    }
    if (mpEngine != nullptr) {
        mpEngine->UnloadPackageAsset(base);
    }
}

cFEPackageData* cFEPackageManager::Add(cFEPackageData* data) {
    ScreenList.push_back(data);
    return data;
}

// Takes the pointer off the list without deleting it; UnLoader does that next.
void cFEPackageManager::Remove(const cFEPackageData* data) {
    std::erase(ScreenList, data);
}

void cFEPackageManager::PackageWasLoaded(FEPackage* package) {
    if (package == nullptr) {
        return;
    }
    if (mpEngine != nullptr) {
        package->Update(mpEngine, 0);
        mpEngine->QueueMessage(FEHashUpper(kInitPackage), nullptr, package, nullptr, kOwnPackageResponses, 0);
    }
    cFEPackageData* data = FindFEPackageData(PackageName(package));
    if (data != nullptr) {
        data->Activate(package, 0);
    }
    // A package without a record or a screen leaves no current screen, even if another was current
    // before.
    mpCurrentScreen = data != nullptr ? data->mpScreen : nullptr;
    if (mpCurrentScreen != nullptr) {
        // The new screen gets its initialise message at once, whereas the engine's InitPackage
        // message above is only queued.
        mpCurrentScreen->NotificationMessage(cFeMenuScreen::kMsgInitialize, nullptr, 0, nullptr);
    }
}

void cFEPackageManager::PackageWillBeUnloaded(FEPackage* package) {
    if (package == nullptr) {
        return;
    }
    if (cFEPackageData* data = FindFEPackageData(PackageName(package))) {
        // The screen must hear of the unload while it still exists, so the message goes out before
        // UnActivate deletes it.
        if (data->mpScreen != nullptr) {
            data->mpScreen->NotificationMessage(cFeMenuScreen::kMsgUninitialize, nullptr, 0, nullptr);
        }
        data->UnActivate();
    }
    // The parent's screen becomes current, or without a parent that of the last package in the
    // engine's list. If that is the package now leaving, its screen is already null and so is the
    // current one.
    const FEPackage* next = package->pParentPackage;
    if (next == nullptr && mpEngine != nullptr) {
        next = static_cast<const FEPackage*>(mpEngine->PackList.Packages.GetTail());
    }
    const char* name = PackageName(next);
    const cFEPackageData* data = name != nullptr ? FindFEPackageData(name) : nullptr;
    mpCurrentScreen = data != nullptr ? data->mpScreen : nullptr;
}

void cFEPackageManager::Update(const std::int32_t time) {
    // Screens must not add or remove records while handling this message, because changing the
    // vector would invalidate the running loop.
    for (cFEPackageData* data : ScreenList) {
        if (data->mpScreen != nullptr) {
            data->mpScreen->NotificationMessage(cFeMenuScreen::kMsgUpdate, nullptr, static_cast<std::uint32_t>(time),
                                                nullptr);
        }
    }
}

void cFEPackageManager::NotificationMessage(const std::uint32_t msg, FEObject* object, const std::uint32_t param,
                                            FEPackage* package) {
    for (cFEPackageData* data : ScreenList) {
        // Matching is by package pointer, and a null package reaches no record, not even those
        // that have no package yet.
        if (data->mpPackage != nullptr && data->mpPackage == package) {
            data->NotificationMessage(msg, object, param, package);
        }
    }
}

void cFEPackageManager::NotifySoundMessage(const std::uint32_t msg, FEObject* object, const std::uint32_t param,
                                           FEPackage* package) {
    for (cFEPackageData* data : ScreenList) {
        // Same matching rule as for ordinary notifications, but the screen receives it through
        // BaseNotifySound.
        if (data->mpPackage != nullptr && data->mpPackage == package) {
            data->NotifySoundMessage(msg, object, param, package);
        }
    }
}
