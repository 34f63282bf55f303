// Library references, comments and the list of packages a package may load.
#include <cstring>

#include "frontend/engine/feng/fe_hash.h"
#include "frontend/engine/feng/fe_memory.h"
#include "frontend/engine/feng/fe_package.h"
#include "frontend/engine/feng/fe_package_reader.h"

namespace {

// Calls each(response) for every package-loading response of the package, then of its objects.
template <typename Each>
void ForLoadingResponses(const FEPackage& package, Each each) {
    // The same lambda serves the package's own list and, through the walker, the lists of its
    // objects, so both go through one test. A name-taking response without a ParamName is passed
    // over, which is what lets the callers run strlen on it.
    const auto scan = [&](const FEMinList& list) {
        for (auto* r = static_cast<FEMessageResponse*>(list.GetHead()); r != nullptr; r = r->GetNext()) {
            for (std::uint32_t i = 0; i < r->Count; ++i) {
                if (FEResponse::TakesName(r->pResponseList[i].ResponseID) && r->pResponseList[i].ParamName != nullptr) {
                    each(r->pResponseList[i]);
                }
            }
        }
    };
    scan(package.Responses);
    class Walker : public FEObjectCallback {
    public:
        explicit Walker(decltype(scan)& s) : mScan(s) {}
        bool Callback(FEObject* object) override {
            mScan(object->Responses);
            return true;
        }

    private:
        decltype(scan)& mScan;
    };
    // The walker holds a reference to the local lambda, so it must not outlive this call.
    Walker walker(scan);
    package.ForAllObjects(walker);
}

}  // namespace

FEObjectComment::~FEObjectComment() {
    FEngFree(pStr);
}

// One LibrariesUsed node serves every reference to the same library: a second reference adds a
// table entry but no node. objGUID names the placeholder in this package, libGUID the object
// inside the library.
bool FEPackage::AddLibraryReference(const std::uint32_t objGUID, const std::uint32_t libGUID,
                                    const FEPackage* library) {
    if (library == nullptr || FindLibraryReference(objGUID) != nullptr) {
        return false;
    }
    const char* name = StripPackagePath(library->pFilename);
    FENode* node = LibrariesUsed.FindNode(name);
    if (node == nullptr) {
        node = new ("FENode") FENode;
        if (node == nullptr || !node->SetName(name)) {
            delete node;
            return false;
        }
        LibrariesUsed.AddTail(node);
    }
    if (!SetNumLibraryRefs(NumLibRefs + 1)) {
        return false;
    }
    // The table has already grown, so the new entry is the last one: going from 2 to 3 entries
    // fills index 2. The stored hash is that of the list node's name, the value the purge compares
    // with.
    pLibRefs[NumLibRefs - 1] = {objGUID, node->nameHash, libGUID};
    return true;
}

// Later entries shift down, so the table keeps its order: removing index 1 of 4 moves 2 to 1 and 3
// to 2. The library itself stays in LibrariesUsed until a purge.
bool FEPackage::RemoveLibraryReference(const std::uint32_t objGUID) {
    const FELibraryRef* ref = FindLibraryReference(objGUID);
    if (ref == nullptr) {
        return false;
    }
    const auto index = static_cast<std::uint32_t>(ref - pLibRefs);
    for (std::uint32_t i = index; i + 1 < NumLibRefs; ++i) {
        pLibRefs[i] = pLibRefs[i + 1];
    }
    if (!SetNumLibraryRefs(NumLibRefs - 1)) {
        --NumLibRefs;  // no memory for a smaller table: the old one keeps a spare entry
    }
    return true;
}

// A library stays when some reference carries the hash of its full name or of the part after the
// last slash. Both are tested because AddLibraryReference stores the node's own name hash, while a
// package file supplies ready-made hashes.
void FEPackage::PurgeUnusedPackageLibraries() {
    for (auto* node = static_cast<FENode*>(LibrariesUsed.GetHead()); node != nullptr;) {
        // Fetched first, because the node may be deleted below.
        FENode* const next = node->GetNext();
        const std::uint32_t shortHash = FEHashUpper(FindLastSlash(node->name));
        bool used = false;
        for (std::uint32_t i = 0; i < NumLibRefs && !used; ++i) {
            used = pLibRefs[i].PackNameHash == node->nameHash || pLibRefs[i].PackNameHash == shortHash;
        }
        if (!used) {
            delete LibrariesUsed.RemNode(node);
        }
        node = next;
    }
}

// A buffer is reused while the text fits. Capacity counts the terminator: a 5-character text needs
// 6 bytes, and a later 3-character one goes into the same 6.
void FEPackage::SetComment(const std::uint32_t guid, const char* text) {
    FEObjectComment* comment = nullptr;
    for (auto* c = static_cast<FEObjectComment*>(Comments.GetHead()); c != nullptr;
         c = static_cast<FEObjectComment*>(c->next)) {
        if (c->ObjectGUID == guid) {
            comment = c;
            break;
        }
    }
    const bool none = text == nullptr || *text == '\0';
    if (none) {
        delete Comments.RemNode(comment);
        return;
    }
    const std::size_t length = std::strlen(text);
    if (comment == nullptr) {
        comment = new ("FEObjectComment") FEObjectComment;
        if (comment == nullptr) {
            return;
        }
        comment->ObjectGUID = guid;
        Comments.AddHead(comment);
    }
    if (comment->Capacity < length + 1) {
        // The new buffer is obtained before the old one is freed, so without memory the earlier
        // text stays in place.
        char* buffer = static_cast<char*>(FEngMallocImpl(length + 1, "FEObjectComment", __FILE__, __LINE__));
        if (buffer == nullptr) {
            return;
        }
        FEngFree(comment->pStr);
        comment->pStr = buffer;
        comment->Capacity = length + 1;
    }
    std::memcpy(comment->pStr, text, length + 1);
}

const char* FEPackage::FindComment(const std::uint32_t guid) const {
    for (auto* c = static_cast<FEObjectComment*>(Comments.GetHead()); c != nullptr;
         c = static_cast<FEObjectComment*>(c->next)) {
        if (c->ObjectGUID == guid) {
            return c->pStr;
        }
    }
    return nullptr;
}

// The first pass counts the responses and their name bytes, the second fills the block. Both must
// meet the same responses, or the fill would overrun the computed size.
FELoadPackageDescArray* FEPackage::GetLoadPackageDescArray() const {
    std::uint32_t count = 0;
    std::size_t text = 0;
    ForLoadingResponses(*this, [&](const FEResponse& r) {
        ++count;
        text += std::strlen(r.ParamName) + 1;
    });
    if (count == 0) {
        return nullptr;
    }
    // Header, entries and names share one allocation: the names "ab" and "cde" add 3 + 4 = 7 bytes
    // after two entries. A single free therefore releases everything.
    const std::size_t bytes = sizeof(FELoadPackageDescArray) + count * sizeof(FELoadPackageDesc) + text;
    auto* array =
        static_cast<FELoadPackageDescArray*>(FEngMallocImpl(bytes, "FELoadPackageDescArray", __FILE__, __LINE__));
    if (array == nullptr) {
        return nullptr;
    }
    array->Num = count;
    char* names = reinterpret_cast<char*>(array->Entries() + count);
    std::uint32_t i = 0;
    ForLoadingResponses(*this, [&](const FEResponse& r) {
        const std::size_t length = std::strlen(r.ParamName) + 1;
        std::memcpy(names, r.ParamName, length);
        array->Entries()[i++] = {names, r.ResponseID};
        names += length;
    });
    return array;
}

void FEPackage::FreeLoadPackageDescArray(FELoadPackageDescArray* array) {
    FEngFree(array);
}
