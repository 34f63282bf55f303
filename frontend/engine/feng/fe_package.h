// One loaded front-end package: its object tree, package responses, resource requests, message target
// lists, library references and buttons, with lookups and walks over the objects.
#pragma once
#include <cstdint>

#include "frontend/engine/feng/fe_input.h"
#include "frontend/engine/feng/fe_list.h"
#include "frontend/engine/feng/fe_object.h"

class FEGameInterface;
class FEngine;
class FEGroup;

struct FEResourceRequest {
    std::uint32_t ID = 0;
    const char* pFilename = nullptr;  // into the package's name pool
    std::uint32_t Type = 0;
    std::uint32_t Flags = 0;
    std::uint32_t Handle = 0;  // set by the platform
    std::uint32_t UserParam = 0;
    std::uint32_t HitAreaHandle = 0;
};

struct FEMsgTargetList {
    bool Allocate(std::uint32_t n);  // keeps the first entries; false when no memory
    bool AppendTarget(FEObject* object);

    std::uint32_t MsgID = 0;
    std::uint32_t Alloc = 0;
    std::uint32_t Count = 0;
    FEObject** pTargets = nullptr;
};

struct FELibraryRef {
    std::uint32_t ObjGUID = 0;
    std::uint32_t PackNameHash = 0xFFFFFFFFu;
    std::uint32_t LibGUID = 0;
};

struct FELoadPackageDesc {
    const char* pPackageName = nullptr;
    std::uint32_t Type = 0;  // the loading response's ID
};

// One block: the entries, then the names they point at.
struct alignas(FELoadPackageDesc) FELoadPackageDescArray {
    std::uint32_t Num = 0;
    FELoadPackageDesc* Entries() { return reinterpret_cast<FELoadPackageDesc*>(this + 1); }
};

class FEObjectComment : public FEMinNode {
public:
    ~FEObjectComment() override;
    std::uint32_t ObjectGUID = 0;
    char* pStr = nullptr;
    std::size_t Capacity = 0;
};

enum PLATFORM : std::uint32_t {
    PLATFORM_UNKNOWN = 0,
    PLATFORM_PSP,
    PLATFORM_PS2,
    PLATFORM_WII,
    PLATFORM_PC,
    PLATFORM_NDS_SINGLE,
    PLATFORM_NDS_MAIN_SUB,
    PLATFORM_NDS_SUB_MAIN,
};

class FEPackage : public FENode {
public:
    FEPackage() { ++NumAllocated; }
    FEPackage(const FEPackage&) = delete;
    FEPackage& operator=(const FEPackage&) = delete;
    ~FEPackage() override;

    bool SetFilename(const char* name);
    // Packages in existence; the front-end manager reports it.
    static inline std::int32_t NumAllocated = 0;

    bool Startup(FEGameInterface* iface);
    bool ReloadResources(FEGameInterface* iface);
    // Every object's resource is there (the game answers per object).
    [[nodiscard]] bool IsDataLoaded(FEGameInterface* iface) const;
    void Shutdown(FEGameInterface* iface);
    void InitializePackage();
    void ConnectObjectResources();

    bool ForAllObjects(FEObjectCallback& callback) const;
    [[nodiscard]] FEObject* FindObjectByHash(std::uint32_t hash) const;
    [[nodiscard]] FEObject* FindObjectByName(const char* name) const;
    [[nodiscard]] FEObject* FindObjectByGUID(std::uint32_t guid) const;
    [[nodiscard]] FEMessageResponse* FindResponse(std::uint32_t msgID) const;
    [[nodiscard]] FEMsgTargetList* GetMessageTargets(std::uint32_t msgID) const;
    [[nodiscard]] FELibraryRef* FindLibraryReference(std::uint32_t guid) const;
    bool SetNumLibraryRefs(std::uint32_t n);
    // False when the placeholder already has an entry (or no memory).
    bool AddLibraryReference(std::uint32_t objGUID, std::uint32_t libGUID, const FEPackage* library);
    bool RemoveLibraryReference(std::uint32_t objGUID);
    void PurgeUnusedPackageLibraries();

    void SetComment(std::uint32_t guid, const char* text);  // an empty text removes the comment
    [[nodiscard]] const char* FindComment(std::uint32_t guid) const;

    // The package-loading responses (512, 513, 514, 516) of the package, then of its objects; null for none.
    [[nodiscard]] FELoadPackageDescArray* GetLoadPackageDescArray() const;
    static void FreeLoadPackageDescArray(FELoadPackageDescArray* array);
    [[nodiscard]] static const char* StripPackagePath(const char* name) { return name; }
    bool SetNumRequests(std::uint32_t n);
    bool SetNumMsgTargets(std::uint32_t n);

    // One update: scripts advance, events fire, tracks apply, change flags follow (see fe_package_update.cpp).
    void Update(FEngine* engine, std::int32_t ticks);
    void UpdateObject(FEObject* object, std::int32_t ticks);
    void UpdateGroup(FEGroup* group, std::int32_t ticks);
    void UpdateObjectTracks(FEObject* object, const FEScript* script) const;
    void IssueScriptMessages(FEngine* engine, FEObject* object, const FEScript* script, std::int32_t from,
                             std::int32_t to);
    // 0 when a frame was rendered since the last update, all bits otherwise: clearing a change flag ANDs
    // with its complement ORed with this, so flags are cleared only once the renderer has seen them.
    static inline std::uint32_t uHoldDirtyFlags = 0;

    // Buttons and pointers.
    bool BuildButtonMap();
    [[nodiscard]] FEObject* GetCurrentButton() const { return pCurrentButton; }
    // Focus messages go to sink when enabled and a sink is given; the new button becomes current anyway.
    void SetCurrentButton(FEObject* button, bool bEnabled, bool select, FEMessageSink* sink);
    bool BuildMouseObjectStateList();
    void AddMouseObjectState(FEObject* object);
    [[nodiscard]] FEObjectMouseState* GetMouseObjectState(const FEObject* object) const;
    void UpdateMouseObjectOffsets(FEObject* object);

    bool bExecuting = false;
    bool bUseIdleList = false;
    bool bIsLibrary = false;
    bool bStartEqualsAccept = false;
    bool bErrorScreen = false;
    bool bInputEnabled = false;
    std::int32_t Priority = 0;  // a library's reference count
    std::uint32_t Controllers = 255;
    std::uint32_t OldControllers = 255;
    const void* mpPushedFor = nullptr;  // call-back data of the push that brought it up
    std::uint32_t VersionNumber = 0;
    FEngine* pEnginePtr = nullptr;
    std::int32_t iTickIncrement = 0;
    char* pFilename = nullptr;
    FEPackage* pParentPackage = nullptr;
    std::uint32_t UserParam = 0;
    FEMinList Objects;
    FEMinList Responses;
    std::uint32_t NumRequests = 0;
    FEResourceRequest* pRequests = nullptr;
    std::uint32_t NumMsgTargets = 0;
    FEMsgTargetList* pMsgTargets = nullptr;
    FEList LibrariesUsed;
    std::uint32_t NumLibRefs = 0;
    FELibraryRef* pLibRefs = nullptr;
    FEObject* pCurrentButton = nullptr;
    FEButtonMap ButtonMap;
    FEMinList Comments;
    char* pResourceNames = nullptr;
    std::uint32_t ResourceNamesSize = 0;
    FEObjectMouseState* MouseObjectStates = nullptr;
    std::int32_t NumMouseObjects = 0;
    PLATFORM mePlatform = PLATFORM_UNKNOWN;
};
