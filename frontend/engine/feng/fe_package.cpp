/*
 * Runs a package from resource loading to teardown and answers lookups over its objects, responses
 * and message targets. Objects name their resources by index into the request array; once the game
 * interface has handled the requests, a walk over the object tree copies the resulting handles
 * into the objects and list box cells. That walk, ForAllObjects, also carries the hash and GUID
 * searches, the readiness poll and the state reset. The arrays are plain heap blocks with separate
 * counts, so each resize must keep pointer and count in step.
 */
#include "frontend/engine/feng/fe_package.h"

#include <cstring>

#include "frontend/engine/feng/fe_hash.h"
#include "frontend/engine/feng/fe_list_box.h"
#include "frontend/engine/feng/fe_memory.h"
#include "frontend/engine/interfaces/fe_game_interface.h"

namespace {

template <typename T>
[[nodiscard]] T* NewArray(const std::uint32_t n, const char* tag) {
    T* array = FEngMallocArray<T>(n, tag);
    if (array != nullptr) {
        // Callers copy at most the old entries over, so the remaining ones must already hold
        // default values.
        for (std::uint32_t i = 0; i < n; ++i) {
            array[i] = T{};
        }
    }
    return array;
}

class ResourceConnector : public FEObjectCallback {
public:
    explicit ResourceConnector(const FEPackage& package) : mPackage(package) {}
    bool Callback(FEObject* object) override {
        if (object->Type == FE_List) {
            ConnectListBoxResources(static_cast<FEListBox*>(object));
            return true;
        }
        // Groups, code lists and objects with index 0xFFFF keep the handles they have.
        if (object->Type == FE_Group || object->Type == FE_CodeList || object->ResourceIndex == 0xFFFF) {
            return true;
        }
        if (object->ResourceIndex < mPackage.NumRequests) {
            const FEResourceRequest& r = mPackage.pRequests[object->ResourceIndex];
            object->Handle = r.Handle;
            object->UserParam = r.UserParam;
            object->HitAreaHandle = r.HitAreaHandle;
        }
        return true;
    }

private:
    // An index past the requests connects nothing, like no resource at all.
    void ConnectListBoxResources(FEListBox* list) const {
        // The loop reaches cells through the list's own cursor, so it starts from the first cell
        // and the previously current cell is forgotten. A list of 3 columns and 2 rows takes 6
        // steps.
        list->mulCurrentColumn = 0;
        list->mulCurrentRow = 0;
        for (std::uint32_t i = 0; i < list->mulNumColumns * list->mulNumRows; ++i) {
            FEListBoxCell* cell = list->GetCurrentCell();
            const std::uint32_t index = cell->stResource.ResourceIndex;
            if (index < mPackage.NumRequests) {
                cell->stResource.Handle = mPackage.pRequests[index].Handle;
                cell->stResource.UserParam = mPackage.pRequests[index].UserParam;
            } else {
                cell->stResource.Handle = 0;
                cell->stResource.UserParam = 0;
            }
            list->IncrementCellByColumn();
        }
    }

    const FEPackage& mPackage;
};

}  // namespace

// Sets the capacity to exactly n. Shrinking drops the targets past n: with five targets,
// Allocate(3) keeps the first three and Count becomes 3.
bool FEMsgTargetList::Allocate(const std::uint32_t n) {
    if (n == Alloc) {
        return true;
    }
    if (n == 0) {
        FEngFree(pTargets);
        pTargets = nullptr;
        Alloc = 0;
        Count = 0;
        return true;
    }
    auto** targets = NewArray<FEObject*>(n, "FEMsgTargetList");
    // The old array is still untouched here, so a failed allocation leaves the list as it was.
    if (targets == nullptr) {
        return false;
    }
    for (std::uint32_t i = 0; i < n && i < Alloc; ++i) {
        targets[i] = pTargets[i];
    }
    FEngFree(pTargets);
    pTargets = targets;
    Alloc = n;
    Count = Count < n ? Count : n;
    return true;
}

// A full list grows by a single slot, copying the whole array each time; call Allocate first when
// the number is known. Duplicates are not filtered out.
bool FEMsgTargetList::AppendTarget(FEObject* object) {
    if (Count == Alloc && !Allocate(Alloc + 1)) {
        return false;
    }
    pTargets[Count++] = object;
    return true;
}

FEPackage::~FEPackage() {
    --NumAllocated;
    FEngFree(pFilename);
    FEngFree(pRequests);
    // Each entry's target array is reachable only through pMsgTargets, so it goes first. The
    // targets themselves are not freed here; they are only pointed to.
    for (std::uint32_t i = 0; i < NumMsgTargets; ++i) {
        FEngFree(pMsgTargets[i].pTargets);
    }
    FEngFree(pMsgTargets);
    FEngFree(pResourceNames);
    FEngFree(pLibRefs);
    FEngFree(MouseObjectStates);
    Comments.DeleteAll();
    LibrariesUsed.DeleteAll();
    Responses.DeleteAll();
    // Objects go last, when the requests and message targets are already freed, so their
    // destructors must not reach back for those.
    Objects.DeleteAll();
}

// The old name is freed before the new one is read, so name must not point into pFilename. Null
// just clears the name; a failed allocation also leaves none.
bool FEPackage::SetFilename(const char* name) {
    FEngFree(pFilename);
    pFilename = nullptr;
    if (name == nullptr) {
        return true;
    }
    const std::size_t length = std::strlen(name);
    pFilename = static_cast<char*>(FEngMallocImpl(length + 1, "FEPackage::SetFilename", __FILE__, __LINE__));
    if (pFilename == nullptr) {
        return false;
    }
    std::memcpy(pFilename, name, length + 1);
    return true;
}

bool FEPackage::Startup(FEGameInterface* iface) {
    const bool loaded = (iface == nullptr) || iface->LoadResources(this, NumRequests, pRequests);
    // Connecting copies handles out of the requests, so it has to follow the load. It runs even
    // when the load reports failure.
    ConnectObjectResources();
    BuildMouseObjectStateList();
    return loaded;
}

bool FEPackage::ReloadResources(FEGameInterface* iface) {
    const bool loaded = (iface == nullptr) || iface->ReloadResources(this, NumRequests, pRequests);
    // Objects hold copies of the handles, which would stay at their old values without this second
    // pass.
    ConnectObjectResources();
    BuildMouseObjectStateList();
    return loaded;
}

bool FEPackage::IsDataLoaded(FEGameInterface* iface) const {
    FEngObjectPoller poller(iface);
    return ForAllObjects(poller);
}

void FEPackage::Shutdown(FEGameInterface* iface) {
    if (iface != nullptr) {
        iface->UnloadResources(this, NumRequests, pRequests);
    }
}

void FEPackage::InitializePackage() {
    PackageInitStateCB reset;
    ForAllObjects(reset);
}

void FEPackage::ConnectObjectResources() {
    ResourceConnector connector(*this);
    ForAllObjects(connector);
}

// Visits a group before its children and returns false as soon as a callback stops the walk. The
// next link is read after the callback, so a callback must not delete or unlink the object it is
// given.
bool FEPackage::ForAllObjects(FEObjectCallback& callback) const {
    for (auto* o = static_cast<FEObject*>(Objects.GetHead()); o != nullptr; o = o->GetNext()) {
        if (!callback.Callback(o)) {
            return false;
        }
        if (o->Type == FE_Group && !static_cast<FEGroup*>(o)->ForAllChildren(callback)) {
            return false;
        }
    }
    return true;
}

FEObject* FEPackage::FindObjectByHash(const std::uint32_t hash) const {
    FEFindByHash finder(hash);
    ForAllObjects(finder);
    return finder.pFound;
}

FEObject* FEPackage::FindObjectByName(const char* name) const {
    return FindObjectByHash(FEHashUpper(name));
}

FEObject* FEPackage::FindObjectByGUID(const std::uint32_t guid) const {
    FEFindByGUID finder(guid);
    ForAllObjects(finder);
    return finder.pFound;
}

FEMessageResponse* FEPackage::FindResponse(const std::uint32_t msgID) const {
    for (auto* r = static_cast<FEMessageResponse*>(Responses.GetHead()); r != nullptr; r = r->GetNext()) {
        if (r->MsgID == msgID) {
            return r;
        }
    }
    return nullptr;
}

// The result points into the array, so it is valid only until SetNumMsgTargets replaces that
// array.
FEMsgTargetList* FEPackage::GetMessageTargets(const std::uint32_t msgID) const {
    for (std::uint32_t i = 0; i < NumMsgTargets; ++i) {
        if (pMsgTargets[i].MsgID == msgID) {
            return &pMsgTargets[i];
        }
    }
    return nullptr;
}

FELibraryRef* FEPackage::FindLibraryReference(const std::uint32_t guid) const {
    for (std::uint32_t i = 0; i < NumLibRefs; ++i) {
        if (pLibRefs[i].ObjGUID == guid) {
            return &pLibRefs[i];
        }
    }
    return nullptr;
}

// Unlike the two setters below, this keeps existing entries: going from 2 to 5 preserves the first
// two and adds three default ones. On failure the old array stays.
bool FEPackage::SetNumLibraryRefs(const std::uint32_t n) {
    if (n == 0) {
        FEngFree(pLibRefs);
        pLibRefs = nullptr;
        NumLibRefs = 0;
        return true;
    }
    auto* refs = NewArray<FELibraryRef>(n, "FEPackage::LibRefs");
    if (refs == nullptr) {
        return false;
    }
    for (std::uint32_t i = 0; i < n && i < NumLibRefs; ++i) {
        refs[i] = pLibRefs[i];
    }
    FEngFree(pLibRefs);
    pLibRefs = refs;
    NumLibRefs = n;
    return true;
}

// Discards the old requests even when n is unchanged. If the allocation fails the count drops to
// 0, so index checks against NumRequests reject every index.
bool FEPackage::SetNumRequests(const std::uint32_t n) {
    FEngFree(pRequests);
    pRequests = (n != 0) ? NewArray<FEResourceRequest>(n, "FEPackage::Requests") : nullptr;
    NumRequests = (pRequests != nullptr) ? n : 0;
    return n == 0 || pRequests != nullptr;
}

bool FEPackage::SetNumMsgTargets(const std::uint32_t n) {
    for (std::uint32_t i = 0; i < NumMsgTargets; ++i) {
        FEngFree(pMsgTargets[i].pTargets);
    }
    FEngFree(pMsgTargets);
    pMsgTargets = (n != 0) ? NewArray<FEMsgTargetList>(n, "FEPackage::MsgTargets") : nullptr;
    NumMsgTargets = (pMsgTargets != nullptr) ? n : 0;
    return n == 0 || pMsgTargets != nullptr;
}
