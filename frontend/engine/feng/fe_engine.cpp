/*
 * Keeps packages on running, idle and library lists and provides the lookups and walks over them.
 * The lists are intrusive: a package is its own node, so loops step through next. Object searches
 * and callbacks reach running packages only. The engine also owns the pad and mouse arrays, the
 * message queue, a stack of package markers and a ring of remembered buttons. On destruction
 * ReleaseAll deletes the packages and purges the queue before Deinit shuts that queue down.
 */
#include "frontend/engine/feng/fe_engine.h"

#include <cstring>

#include "frontend/engine/feng/fe_hash.h"
#include "frontend/engine/feng/fe_memory.h"
#include "frontend/engine/feng/fe_package.h"
#include "frontend/engine/interfaces/fe_game_interface.h"

namespace {

// A null node stays null through the cast, which is what ends the loops that step with next.
FEPackage* AsPackage(FEMinNode* node) {
    return static_cast<FEPackage*>(node);
}

}  // namespace

FEngine::FEngine() {
    (void)MsgQ.Init(kMessageQueueSize);
    TypeLib.Startup();
}

FEngine::~FEngine() {
    ReleaseAll();
    Deinit();
    PackList.Packages.DeleteAll();
    IdleList.DeleteAll();
    LibraryList.DeleteAll();
    PackageCommands.DeleteAll();
}

// Replaces both arrays together, one pad and one mouse per player slot. The old arrays and counts
// are dropped first, so a failed allocation leaves null pointers and zero counts, not the previous
// set. Passing 0 is how the arrays are freed.
bool FEngine::SetNumJoyPads(const std::uint32_t n) {
    FEngFree(pJoyPad);
    FEngFree(Mouse);
    pJoyPad = nullptr;
    Mouse = nullptr;
    NumJoyPads = 0;
    NumMice = 0;
    std::memset(HoldDecrement, 0, sizeof(HoldDecrement));
    if (n == 0) {
        return true;
    }
    pJoyPad = FEngMallocArray<FEJoyPad>(n, "FEJoyPad");
    Mouse = FEngMallocArray<FEMouse>(n, "FEMouse");
    if (pJoyPad == nullptr || Mouse == nullptr) {
        FEngFree(pJoyPad);
        FEngFree(Mouse);
        pJoyPad = nullptr;
        Mouse = nullptr;
        return false;
    }
    for (std::uint32_t i = 0; i < n; ++i) {
        new (&pJoyPad[i]) FEJoyPad;
        new (&Mouse[i]) FEMouse;
    }
    // The counts are raised only after both arrays are constructed, so loops bounded by them never
    // index a null array.
    NumJoyPads = n;
    NumMice = n;
    return true;
}

void FEngine::ReleaseAll() {
    // Nodes are taken off the list before deletion, and deleting through the base pointer relies
    // on a virtual destructor in FEMinNode.
    while (FEMinNode* p = PackList.Packages.RemHead()) {
        delete p;
    }
    while (FEMinNode* p = IdleList.RemHead()) {
        delete p;
    }
    while (FEMinNode* p = LibraryList.RemHead()) {
        delete p;
    }
    delete mpLoadingPackage;
    mpLoadingPackage = nullptr;
    MsgQ.Purge();
    (void)SetNumJoyPads(0);
    bRenderedRecently = false;
    FastRep = 0;
    FastRepCache = 0;
    ClearPackageMarkers();
    ClearRememberedPackageButtons();
    PackageCommands.DeleteAll();
}

void FEngine::Deinit() {
    (void)SetNumJoyPads(0);
    ForgetLoaderFile();
    mPackageLoadState = FE_PLS_READY;
    mpRetryCnt = 0;
    PadHoldRegistered = 0;
    std::memset(HeldButtons, 0, sizeof(HeldButtons));
    ClearPackageMarkers();
    ClearRememberedPackageButtons();
    bDebugMessages = false;
    bRenderedRecently = false;
    mbPressStartPressed = false;
    mbButtonPressed = false;
    MsgQ.DeInit();
}

void FEngine::ResetState() {
    ClearPackageMarkers();
    ClearRememberedPackageButtons();
    MsgQ.Purge();
    PackageCommands.DeleteAll();
    // The packages stay loaded; each running one just has its current button set to null.
    for (FEPackage* p = PackList.GetFirstPackage(); p != nullptr; p = AsPackage(p->next)) {
        p->SetCurrentButton(nullptr, false, true, nullptr);
    }
}

void FEngine::SetExecution(const bool b) {
    bExecuting = b;
    // The flag is copied into the packages running now; idle and library packages keep their own
    // value.
    for (FEPackage* p = PackList.GetFirstPackage(); p != nullptr; p = AsPackage(p->next)) {
        p->bExecuting = b;
    }
}

void FEngine::SetProcessInput(FEPackage* package, const bool b) {
    if (package != nullptr) {
        package->bInputEnabled = b;
    }
}

void FEngine::SetInitialState() {
    PackageInitStateCB init;
    for (FEPackage* p = PackList.GetFirstPackage(); p != nullptr; p = AsPackage(p->next)) {
        p->ForAllObjects(init);
    }
    for (std::uint32_t i = 0; i < NumJoyPads; ++i) {
        pJoyPad[i].Reset();
    }
    // One enabled pointer is enough to reset every mouse, while without an interface none is
    // reset. The pads above are reset regardless.
    bool anyPointer = false;
    for (std::uint32_t i = 0; i < NumMice && pInterface != nullptr; ++i) {
        anyPointer = anyPointer || pInterface->IsMouseEnabled(i);
    }
    for (std::uint32_t i = 0; anyPointer && i < NumMice; ++i) {
        Mouse[i].Reset();
    }
}

void FEngine::FlushRenderCache() {
    bRenderedRecently = false;
    FEngSetDirtyFlagsCallback dirty;
    ForAllObjects(dirty);
}

void FEngine::AddToIdleList(FEPackage* package) {
    IdleList.AddTail(package);
}

void FEngine::RemoveFromIdleList(FEPackage* package) {
    // The membership test makes removing a package that is not idle a no-op.
    if (IdleList.IsInList(package)) {
        IdleList.RemNode(package);
    }
}

FEPackage* FEngine::FindIdlePackage(const char* name) const {
    return static_cast<FEPackage*>(IdleList.FindNode(name));
}

FEPackage* FEngine::GetFirstIdle() const {
    return AsPackage(IdleList.GetHead());
}

void FEngine::AddToLibraryList(FEPackage* library) {
    LibraryList.AddTail(library);
}

void FEngine::RemoveFromLibraryList(FEPackage* library) {
    if (LibraryList.IsInList(library)) {
        LibraryList.RemNode(library);
    }
}

FEPackage* FEngine::GetFirstLibrary() const {
    return AsPackage(LibraryList.GetHead());
}

bool FEngine::FindLibraryPackage(const FEPackage* package) const {
    return LibraryList.IsInList(package);
}

// Tries three keys in order of preference: the library's own name hash, the file name after its
// last slash, then the file name with its package path stripped. Each pass covers the whole list
// before the next begins, so an exact name match late in the list beats a file name match near its
// head.
FEPackage* FEngine::FindLibraryPackage(std::uint32_t& hash) {
    for (FEPackage* l = GetFirstLibrary(); l != nullptr; l = AsPackage(l->next)) {
        if (l->nameHash == hash) {
            return l;
        }
    }
    for (FEPackage* l = GetFirstLibrary(); l != nullptr; l = AsPackage(l->next)) {
        if (l->pFilename != nullptr && FEHashUpper(FindLastSlash(l->pFilename)) == hash) {
            return l;
        }
    }
    for (FEPackage* l = GetFirstLibrary(); l != nullptr; l = AsPackage(l->next)) {
        if (l->pFilename != nullptr && FEHashUpper(FEPackage::StripPackagePath(l->pFilename)) == hash) {
            // Only this pass rewrites the caller's hash, so that a later lookup with it succeeds
            // in the first pass.
            hash = l->nameHash;
            return l;
        }
    }
    return nullptr;
}

FEPackage* FEngine::FindLibraryPackage(const char* name) const {
    if (name == nullptr) {
        return nullptr;
    }
    // Drops a drive prefix, so "c:menu" is looked up as "menu". Testing name[0] first keeps
    // name[1] from being read beyond an empty string.
    if (name[0] != '\0' && name[1] == ':') {
        name += 2;
    }
    std::uint32_t hash = FEHashUpper(FindLastSlash(name));
    // The hash is a local copy, so any rewrite by the other overload is discarded here.
    return const_cast<FEngine*>(this)->FindLibraryPackage(hash);
}

FEPackage* FEngine::FindRunningPackage(const char* name) const {
    for (FEPackage* p = PackList.GetFirstPackage(); p != nullptr; p = AsPackage(p->next)) {
        if (FEPackageNamesMatch(p->name, name)) {
            return p;
        }
    }
    return nullptr;
}

FEObject* FEngine::FindObject(const std::uint32_t nameHash, const char* packageName) const {
    if (packageName != nullptr) {
        // A named package that is not running gives null; the search does not widen to the others.
        // Without a name, the first match in list order wins.
        const FEPackage* p = FindRunningPackage(packageName);
        return p != nullptr ? p->FindObjectByHash(nameHash) : nullptr;
    }
    for (FEPackage* p = PackList.GetFirstPackage(); p != nullptr; p = AsPackage(p->next)) {
        if (FEObject* o = p->FindObjectByHash(nameHash)) {
            return o;
        }
    }
    return nullptr;
}

FEObject* FEngine::FindObject(const char* name, const char* packageName) const {
    return FindObject(FEHashUpper(name), packageName);
}

bool FEngine::ForAllObjects(FEObjectCallback& callback) const {
    for (FEPackage* p = PackList.GetFirstPackage(); p != nullptr; p = AsPackage(p->next)) {
        // A callback that returns false ends the walk at once, leaving later packages unvisited.
        if (!p->ForAllObjects(callback)) {
            return false;
        }
    }
    return true;
}

bool FEngine::RecordPackageMarker(const char* name) {
    if (CurrentPackageRecordIndex >= kNumMarkers || name == nullptr || std::strlen(name) >= kMarkerLength) {
        return false;  // a longer name would be cut short and recalled as another package
    }
    // The strict length test above leaves room for the terminator that strcpy also writes.
    std::strcpy(RecordedPackageNames[CurrentPackageRecordIndex++], name);
    return true;
}

// Markers come back last in, first out: after recording A then B, the calls return B, A, then
// null. The pointer refers to the slot itself, which the next RecordPackageMarker overwrites, so
// use or copy the name before then.
const char* FEngine::RecallPackageMarker() {
    if (CurrentPackageRecordIndex <= 0) {
        return nullptr;
    }
    return RecordedPackageNames[--CurrentPackageRecordIndex];
}

void FEngine::RecordLastPackageButton(const std::uint32_t packageHash, const std::uint32_t buttonGUID) {
    // Blanks any earlier record of this package, so a recall cannot find a stale button. Hash 0
    // marks an empty slot.
    for (FEPackageButtonRec& r : RecordedPackageButtons) {
        if (r.PackageHash == packageHash) {
            r.PackageHash = 0;
        }
    }
    RecordedPackageButtons[NextButtonRecordIndex] = {packageHash, buttonGUID};
    // Writing goes round the ring, so once it is full each new record replaces the one in the
    // oldest written slot.
    NextButtonRecordIndex = (NextButtonRecordIndex + 1) % kNumButtonRecords;
}

std::uint32_t FEngine::RecallLastPackageButton(const std::uint32_t packageHash) const {
    for (const FEPackageButtonRec& r : RecordedPackageButtons) {
        if (r.PackageHash == packageHash) {
            return r.ButtonGUID;
        }
    }
    // 0 tells the caller that no button is remembered for this package.
    return 0;
}

void FEngine::ClearRememberedPackageButtons() {
    for (FEPackageButtonRec& r : RecordedPackageButtons) {
        r = {};
    }
    NextButtonRecordIndex = 0;
}
