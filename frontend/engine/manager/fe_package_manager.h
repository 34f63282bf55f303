// The records of the front-end package assets in memory: each creates its package's screen object when
// the engine loads the package, destroys it when the engine unloads it, and passes the engine's
// notifications to it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "frontend/engine/feng/fe_memory.h"

class cFeMenuScreen;
class FEngine;
class FEObject;
class FEPackage;
struct ScreenFactoryDatum;

class cFEPackageData {
public:
    explicit cFEPackageData(const char* name);
    ~cFEPackageData();
    cFEPackageData(const cFEPackageData&) = delete;
    cFEPackageData& operator=(const cFEPackageData&) = delete;

    static void* operator new(std::size_t size) noexcept {
        return FEngMallocImpl(size, "cFEPackageData", __FILE__, __LINE__);
    }
    static void operator delete(void* block) { FEngFree(block); }

    // Makes the package's screen from the registry; null when it has none.
    cFeMenuScreen* Activate(FEPackage* package, std::uint32_t arg);
    void UnActivate();
    void Close();
    void NotificationMessage(std::uint32_t msg, FEObject* object, std::uint32_t param, FEPackage* package);
    void NotifySoundMessage(std::uint32_t msg, FEObject* object, std::uint32_t param, FEPackage* package);

    cFeMenuScreen* mpScreen = nullptr;
    FEPackage* mpPackage = nullptr;
    std::uint32_t mHashName = 0;  // FEPackageNameHash of the package's name
    const ScreenFactoryDatum* mpCreateData = nullptr;
};

class cFEPackageManager {
public:
    static constexpr const char* kInitPackage = "InitPackage";

    static void Init(FEngine* engine);
    static void Destroy();
    static inline cFEPackageManager* mInstance = nullptr;

    // The text after the last '\' (one in the first place does not count), or the whole name.
    [[nodiscard]] static const char* GetBasePkgName(const char* name);

    [[nodiscard]] cFEPackageData* FindFEPackageData(const char* name) const;
    [[nodiscard]] cFeMenuScreen* FindScreen(const char* name) const;
    [[nodiscard]] FEPackage* FindPackage(const char* name) const;
    cFEPackageData* Loader(const char* name);
    void UnLoader(const char* name);
    cFEPackageData* Add(cFEPackageData* data);
    void Remove(const cFEPackageData* data);

    void PackageWasLoaded(FEPackage* package);
    void PackageWillBeUnloaded(FEPackage* package);
    void Update(std::int32_t time);
    void NotificationMessage(std::uint32_t msg, FEObject* object, std::uint32_t param, FEPackage* package);
    void NotifySoundMessage(std::uint32_t msg, FEObject* object, std::uint32_t param, FEPackage* package);

    [[nodiscard]] const std::vector<cFEPackageData*>& Records() const { return ScreenList; }

    cFeMenuScreen* mpCurrentScreen = nullptr;

private:
    static void* operator new(std::size_t size) noexcept {
        return FEngMallocImpl(size, "cFEPackageManager", __FILE__, __LINE__);
    }
    static void operator delete(void* block) { FEngFree(block); }
    explicit cFEPackageManager(FEngine* engine) : mpEngine(engine) {}
    ~cFEPackageManager();

    FEngine* mpEngine = nullptr;
    std::vector<cFEPackageData*> ScreenList;
};
