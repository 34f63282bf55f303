/*
 * Turns a front-end package image into an FEPackage, refusing it at the first malformed chunk or
 * tag. Load runs the reading steps in a fixed order, because objects need the type sizes, the
 * libraries and the library references, and message targets need the objects. The steps share one
 * Impl, which holds the image, the package being built and the object currently being read.
 * Libraries are loaded by a nested reader that goes through the same steps. A failure records an
 * error with its offset, and the unfinished package is deleted.
 */
#include "frontend/engine/feng/fe_package_reader.h"

#include <cstring>

#include "frontend/engine/feng/fe_byte_reader.h"
#include "frontend/engine/feng/fe_code_list_box.h"
#include "frontend/engine/feng/fe_hash.h"
#include "frontend/engine/feng/fe_list_box.h"
#include "frontend/engine/feng/fe_memory.h"
#include "frontend/engine/feng/fe_package.h"
#include "frontend/engine/feng/fe_package_format.h"
#include "frontend/engine/feng/fe_type_lib.h"
#include "frontend/engine/interfaces/fe_game_interface.h"
#include "platform/os/os_report.h"

// Returns the part after the last slash of either kind: "a/b\c.x" gives "c.x". Without a slash the
// whole path comes back, with a trailing slash an empty string, and null gives null.
const char* FindLastSlash(const char* path) {
    const char* last = path;
    for (const char* p = path; p != nullptr && *p != '\0'; ++p) {
        if (*p == '/' || *p == '\\') {
            last = p + 1;
        }
    }
    return last;
}

// State of a single load, made afresh by each call of Load. Offsets in it count from the start of
// the image, not from the enclosing chunk, so they can be reported as they are.
struct FEPackageReader::Impl {
    struct Chunk {
        std::uint32_t id = 0;
        std::size_t start = 0;  // of the header
        std::size_t data = 0;
        std::size_t end = 0;
    };

    struct Tag {
        std::uint16_t id = 0;
        std::size_t data = 0;
        std::uint16_t size = 0;
    };

    Impl(FEPackageReader& owner, const FEByteReader& image) : self(owner), in(image) {}

    FEPackageReader& self;
    FEByteReader in;
    FEGameInterface* pInterface = nullptr;
    // Holds the loaded libraries and the type library. Without it a package that lists libraries
    // is refused.
    FELibraryHost* pHost = nullptr;
    // The libraries being loaded around this one, innermost first; used to stop cycles.
    const FELoadChain* pChain = nullptr;
    bool bLoadObjectNames = false;
    bool bLoadScriptNames = false;
    bool bIsLibrary = false;
    FEPackage* pPack = nullptr;
    // Belongs to the reader until ReadObject appends it to a list; until then a failure must
    // delete it.
    FEObject* pObj = nullptr;
    // The group the current object goes into, or null for the package's top level.
    FEGroup* pParent = nullptr;
    // The last group found by a "PA" tag. It is kept from one object to the next, so that a run of
    // siblings needs a single search of the tree.
    FEGroup* pLastParent = nullptr;
    // Set once the current object has been replaced by a library clone. From then on, tags for its
    // type-specific content are skipped and new scripts are dropped.
    bool bIsReference = false;
    std::size_t typeSizes = 0;
    std::uint32_t TypeSizeCount = 0;
    std::uint32_t ButtonCount = 0;
    // The next free entry in the button map, counted over the whole package, unlike the list
    // counters below, which restart with each object.
    std::uint32_t CurButton = 0;
    // Index of the last column, row and cell read; -1 means none yet, so the first increment gives
    // 0.
    std::int64_t CurListCol = -1;
    std::int64_t CurListRow = -1;
    std::int64_t CurListCell = -1;
    Chunk root;

    // The first error wins. Callers add broader messages on the way out, such as "bad object
    // data", and these must not cover the precise one. The text is kept by pointer, so it has to
    // be a literal or live as long as one. Returning false lets a caller write "test ||
    // Fail(...)".
    bool Fail(const char* what, std::size_t offset) {
        if (self.mError == nullptr) {
            self.mError = what;
            self.mErrorOffset = offset;
        }
        return false;
    }

    // The chunk at offset, which must lie inside [offset, limit).
    bool ReadChunk(std::size_t offset, std::size_t limit, Chunk& out) {
        std::uint32_t size = 0;
        // Sizes are compared by subtraction, so a huge size cannot wrap around. With offset 100
        // and limit 120, a size of 12 fits exactly and 13 is refused. The offset must not lie
        // beyond the limit, or the subtraction itself would wrap.
        if (limit - offset < 8 || !in.U32(offset, out.id) || !in.U32(offset + 4, size)) {
            return Fail("chunk header runs past its container", offset);
        }
        if (size > limit - offset - 8) {
            return Fail("chunk size runs past its container", offset);
        }
        out.start = offset;
        out.data = offset + 8;
        out.end = out.data + size;
        return true;
    }

    // The first child with the identifier; false only for a malformed container.
    bool FindChild(const Chunk& parent, std::uint32_t id, Chunk& out, bool& found) {
        found = false;
        // Steps over direct children by their sizes without looking inside them. Chunks after the
        // match are not checked here.
        for (std::size_t at = parent.data; at < parent.end;) {
            Chunk c;
            if (!ReadChunk(at, parent.end, c)) {
                return false;
            }
            if (c.id == id) {
                out = c;
                found = true;
                return true;
            }
            at = c.end;
        }
        return true;
    }

    // Calls each(tag) for every tag of the chunk; false for a malformed list or when each refuses.
    template <typename Each>
    bool ForTags(const Chunk& chunk, Each each) {
        for (std::size_t at = chunk.data; at < chunk.end;) {
            Tag t;
            // A tag is a 2-byte identifier, a 2-byte size and then the data, so a tag with 8 bytes
            // of data takes 12. The size may be zero; the tag reader decides whether that is
            // enough.
            if (chunk.end - at < 4 || !in.U16(at, t.id) || !in.U16(at + 2, t.size) || t.size > chunk.end - at - 4) {
                return Fail("tag runs past its chunk", at);
            }
            t.data = at + 4;
            if (!each(t)) {
                return Fail("bad tag", at);
            }
            at = t.data + t.size;
        }
        return true;
    }

    // The index counts 4-byte words: index 3 needs a tag of at least 16 bytes. The check is
    // against the tag, so a short tag cannot pick up bytes of the one after it.
    bool TagU32(const Tag& t, std::uint32_t& v, std::size_t index = 0) {
        return t.size >= (index + 1) * 4 && in.U32(t.data + index * 4, v);
    }
    bool TagU16(const Tag& t, std::uint16_t& v) { return t.size >= 2 && in.U16(t.data, v); }
    const char* TagText(const Tag& t) { return in.Text(t.data, t.data + t.size); }

    // The table is a run of 8-byte pairs, type then size, searched in the image itself. A type
    // that is not listed yields 0, and CreateObject then asks for a data block of size 0.
    [[nodiscard]] std::uint32_t GetTypeSize(std::uint32_t type) const {
        for (std::uint32_t i = 0; i < TypeSizeCount; ++i) {
            std::uint32_t id = 0;
            std::uint32_t size = 0;
            if (in.U32(typeSizes + i * 8, id) && in.U32(typeSizes + i * 8 + 4, size) && id == type) {
                return size;
            }
        }
        return 0;
    }

    bool ReadHeader() {
        std::uint32_t magic = 0;
        if (!in.U32(0, magic) || magic != FEChunk::kRoot) {
            return Fail("not a front-end package", 0);
        }
        // The root chunk is bounded by the image, and later chunks are bounded by the root, so
        // bytes after the root's end are ignored.
        if (!ReadChunk(0, in.Size(), root)) {
            return false;
        }
        Chunk header;
        if (!ReadChunk(root.data, root.end, header) || header.id != FEChunk::kHeader) {
            return Fail("the header chunk does not come first", root.data);
        }
        std::uint32_t version = 0;
        std::uint32_t platform = 0;
        std::uint32_t nameLength = 0;
        // The fixed offsets follow from the two 8-byte chunk headers at the start: the header's
        // data begins at 16 with the version, and its name field at 44.
        if (!in.U32(16, version) || !in.U32(24, platform) || !in.U32(36, nameLength)) {
            return Fail("header truncated", 16);
        }
        if (version < kFEMinimumVersion) {
            return Fail("format version too old", 16);
        }
        const char* name = in.Text(kFEHeaderNameOffset, root.end);
        // The name must end inside its own field, because the file name starts right after that
        // field. With a field length of 12 the name has at most 11 characters and the file name
        // begins at 56.
        if (name == nullptr || nameLength > root.end - kFEHeaderNameOffset || std::strlen(name) >= nameLength) {
            return Fail("package name not terminated in its field", kFEHeaderNameOffset);
        }
        const char* fileName = in.Text(kFEHeaderNameOffset + nameLength, root.end);
        if (fileName == nullptr) {
            return Fail("package file name not terminated", kFEHeaderNameOffset + nameLength);
        }
        // The package is created only when the header has passed. From here on Load deletes it if
        // a later step fails.
        pPack = new ("FEPackage") FEPackage;
        if (pPack == nullptr || !pPack->SetName(name) || !pPack->SetFilename(fileName)) {
            return Fail("out of memory", 0);
        }
        pPack->mePlatform = static_cast<PLATFORM>(platform);
        return true;
    }

    bool ReadTypeSizes() {
        Chunk c;
        bool found = false;
        if (!FindChild(root, FEChunk::kTypeSizes, c, found)) {
            return false;
        }
        // The chunk is optional. Only its position and the number of whole pairs are kept, so the
        // image must stay in place until the objects have been read.
        if (found) {
            typeSizes = c.data;
            TypeSizeCount = static_cast<std::uint32_t>((c.end - c.data) / 8);
        }
        return true;
    }

    bool ReadLibraries() {
        Chunk c;
        bool found = false;
        if (!FindChild(root, FEChunk::kLibraries, c, found)) {
            return false;
        }
        if (!found) {
            return true;
        }
        std::uint32_t count = 0;
        // The chunk holds a count, that many 4-byte offsets, and the names. The offsets count from
        // the start of the chunk's data.
        if (!in.U32(c.data, count) || count > (c.end - c.data - 4) / 4) {
            return Fail("library count runs past its chunk", c.data);
        }
        for (std::uint32_t i = 0; i < count; ++i) {
            std::uint32_t offset = 0;
            const char* name = in.U32(c.data + 4 + i * 4, offset) && offset < c.end - c.data
                                   ? in.Text(c.data + offset, c.end)
                                   : nullptr;
            if (name == nullptr) {
                return Fail("library name offset outside its chunk", c.data + 4 + i * 4);
            }
            auto* node = new ("FENode") FENode;
            if (node == nullptr || !node->SetName(name)) {
                delete node;
                return Fail("out of memory", c.data);
            }
            pPack->LibrariesUsed.AddTail(node);
        }
        // Loading starts after the whole name table has been checked, so a bad name offset is
        // reported before any library is brought in.
        for (auto* node = static_cast<FENode*>(pPack->LibrariesUsed.GetHead()); node != nullptr;
             node = node->GetNext()) {
            if (!LoadLibrary(node->name, c.data)) {
                return false;
            }
        }
        return true;
    }

    // Finds a library already held by the host or loads it. Priority serves as the reference count
    // here: a library that is found gets one more, a newly loaded one starts at 1.
    bool LoadLibrary(const char* fileName, std::size_t offset) {
        if (pHost == nullptr) {
            return Fail("no engine to hold libraries", offset);
        }
        // Libraries are looked up by the hash of the file name without its path, so the same
        // library listed under two directories is loaded once.
        std::uint32_t hash = FEHashUpper(FindLastSlash(fileName));
        const std::uint32_t wanted = hash;
        if (FEPackage* library = pHost->FindLibraryPackage(hash)) {
            ++library->Priority;
            return true;
        }
        int depth = 0;
        // A library joins the host's list only after its load is complete, so one still being
        // loaded is not found above and has to be caught here. If B lists A and A lists B, loading
        // B starts A, and A's request for B meets B on the chain. The depth limit ends long
        // nesting without a cycle.
        for (const FELoadChain* c = pChain; c != nullptr; c = c->pOuter, ++depth) {
            if (c->NameHash == wanted || depth >= kMaxLibraryDepth) {
                return Fail("libraries use each other in a cycle or nest too deep", offset);
            }
        }
        if (pInterface == nullptr) {
            return Fail("no platform to supply a library", offset);
        }
        std::uint8_t* block = nullptr;
        std::size_t size = 0;
        bool release = false;
        const std::uint8_t* image = pInterface->GetPackageData(fileName, &block, size, release);
        if (image == nullptr) {
            return Fail("library not supplied", offset);
        }
        // The chain entry lives on this stack frame, which outlasts the nested load that points at
        // it.
        const FELoadChain inner{wanted, pChain};
        FEPackageReader nested;
        FEPackage* library =
            nested.Load(image, size, pInterface, pHost, bLoadObjectNames, bLoadScriptNames, true, &inner);
        // Freed as soon as the nested load returns, whether it worked or not. A loaded package
        // must therefore own copies of whatever it needs and must not point into the image.
        if (release) {
            FEngFree(block);
        }
        if (library == nullptr) {
            // The nested reader's error text is passed on, while the offset is the one in this
            // package's library chunk.
            return Fail(nested.GetError() != nullptr ? nested.GetError() : "library refused", offset);
        }
        pInterface->PackageWasLoaded(library);
        library->Priority = 1;
        pHost->AddToLibraryList(library);
        return true;
    }

    bool ReadLibraryRefs() {
        Chunk c;
        bool found = false;
        if (!FindChild(root, FEChunk::kLibraryRefs, c, found)) {
            return false;
        }
        if (!found) {
            // A package without libraries may leave the chunk out. With libraries it is required,
            // since MakeReference finds the library object through these entries.
            return pPack->LibrariesUsed.GetHead() == nullptr || Fail("libraries listed without references", 0);
        }
        const std::size_t size = c.end - c.data;
        if (size % 12 != 0) {
            return Fail("library references not a multiple of 12 bytes", c.start);
        }
        if (!pPack->SetNumLibraryRefs(static_cast<std::uint32_t>(size / 12))) {
            return Fail("out of memory", c.start);
        }
        for (std::uint32_t i = 0; i < pPack->NumLibRefs; ++i) {
            FELibraryRef& r = pPack->pLibRefs[i];
            // Three words per entry: the placeholder's GUID, the hash of the library's name and
            // the GUID of the object in the library. A 36-byte chunk holds three entries.
            if (!in.U32(c.data + i * 12, r.ObjGUID) || !in.U32(c.data + i * 12 + 4, r.PackNameHash) ||
                !in.U32(c.data + i * 12 + 8, r.LibGUID)) {
                return Fail("library reference truncated", c.data + i * 12);
            }
        }
        return true;
    }

    bool ReadResources() {
        Chunk res;
        bool found = false;
        if (!FindChild(root, FEChunk::kResources, res, found)) {
            return false;
        }
        if (!found) {
            return Fail("no resource chunk", root.start);
        }
        Chunk names;
        Chunk requests;
        // The order inside the resource chunk is fixed: first the name pool, then directly after
        // it the requests that index into it.
        if (!ReadChunk(res.data, res.end, names) || names.id != FEChunk::kResourceNames) {
            return Fail("resource names do not come first", res.data);
        }
        if (!ReadChunk(names.end, res.end, requests) || requests.id != FEChunk::kResourceRequests) {
            return Fail("resource requests do not follow the names", names.end);
        }
        std::uint32_t count = 0;
        if (!in.U32(requests.data, count) || count > (requests.end - requests.data - 4) / 24) {
            return Fail("request count runs past its chunk", requests.data);
        }
        // Without requests no name pool is copied, and pResourceNames stays null.
        if (count == 0) {
            return true;
        }
        const std::size_t poolSize = names.end - names.data;
        if (!pPack->SetNumRequests(count)) {
            return Fail("out of memory", requests.data);
        }
        pPack->pResourceNames =
            static_cast<char*>(FEngMallocImpl(poolSize + 1, "FEPackage::ResourceNames", __FILE__, __LINE__));
        if (pPack->pResourceNames == nullptr) {
            return Fail("out of memory", names.data);
        }
        // The pool is copied because requests point into it for the package's lifetime, while the
        // image may be released after loading. The extra byte ends the copy even if its last name
        // is unterminated.
        std::memcpy(pPack->pResourceNames, in.Data() + names.data, poolSize);
        pPack->pResourceNames[poolSize] = '\0';
        pPack->ResourceNamesSize = static_cast<std::uint32_t>(poolSize);
        for (std::uint32_t i = 0; i < count; ++i) {
            // Requests are 24 bytes apart after the 4-byte count, so request 1 starts 28 bytes
            // into the data. The first four words are read: ID, name offset, type and flags.
            const std::size_t at = requests.data + 4 + static_cast<std::size_t>(i) * 24;
            FEResourceRequest& r = pPack->pRequests[i];
            std::uint32_t nameOffset = 0;
            if (!in.U32(at, r.ID) || !in.U32(at + 4, nameOffset) || !in.U32(at + 8, r.Type) ||
                !in.U32(at + 12, r.Flags)) {
                return Fail("request truncated", at);
            }
            // The offset must fall inside the pool and the name must end there as well, so no
            // request shares a string cut off by the pool's end.
            if (nameOffset >= poolSize || in.Text(names.data + nameOffset, names.end) == nullptr) {
                return Fail("request name outside the name pool", at + 4);
            }
            r.pFilename = pPack->pResourceNames + nameOffset;
            // Handles and user words are the platform's; values in a file are never addresses.
            r.Handle = 0;
            r.UserParam = 0;
        }
        return true;
    }

    // Makes an object with the defaults it keeps when the file has no tag for them, plus a data
    // block of the size the package lists for its type. A null result makes the "Ot" tag, and with
    // it the package, fail; FE_None ends that way too.
    FEObject* CreateObject(std::uint32_t type) {
        FEObject* object = nullptr;
        switch (type) {
            case FE_None:
                return nullptr;
            case FE_Model:
                object = new ("FEObject") FEObject;
                break;
            case FE_List:
                object = new ("FEListBox") FEListBox;
                break;
            case FE_CodeList: {
                auto* list = new ("FECodeListBox") FECodeListBox;
                if (list != nullptr) {
                    list->mpobRenderer = pInterface;
                }
                object = list;
                break;
            }
            default:
                object = FECreateObjectOfType(type, "FEPackageReader::CreateObject");
                break;
        }
        if (object == nullptr) {
            return nullptr;
        }
        // Set here for the whole switch. Later code picks its static_casts by Type, so it must
        // match the class that was created.
        object->Type = type;
        if (auto* image = (type == FE_Image || type == FE_ColoredImage || type == FE_AnimImage || type == FE_MultiImage)
                              ? static_cast<FEImage*>(object)
                              : nullptr) {
            // Sprite is the default; an "Id" tag with value 0 changes it to background.
            image->DisplayMode = FEImageDisplayMode_Sprite;
        }
        if (type == FE_MultiImage) {
            auto* multi = static_cast<FEMultiImage*>(object);
            for (std::uint32_t& f : multi->TextureFlags) {
                f = 1;
            }
        }
        if (type == FE_String) {
            auto* s = static_cast<FEString*>(object);
            // Defaults that "SH" and "Sw" tags replace.
            s->LabelHash = 0xFFFFFFFFu;
            s->MaxWidth = 200;
        }
        if (type == FE_Effect) {
            static_cast<FEEffect*>(object)->m_pPackage = pPack;
        }
        const std::uint32_t size = GetTypeSize(type);
        if (!object->SetDataSize(size)) {
            delete object;
            return nullptr;
        }
        // An "SA" tag may fill just the front of the block, so the rest has to start as zero.
        if (object->pData != nullptr) {
            std::memset(object->pData, 0, object->DataSize);
        }
        return object;
    }

    // Replaces the placeholder with a clone of the library object its GUID refers to. The
    // placeholder keeps its identity (GUID, name hash, resource index), while scripts, data and
    // other content come from the library. The placeholder is deleted, so pointers to it taken
    // before this call are dead.
    bool MakeReference(std::size_t offset) {
        FELibraryRef* ref = pPack->FindLibraryReference(pObj->GUID);
        FEPackage* library =
            (ref != nullptr && pHost != nullptr) ? pHost->FindLibraryPackage(ref->PackNameHash) : nullptr;
        FEObject* libObj = (library != nullptr) ? library->FindObjectByGUID(ref->LibGUID) : nullptr;
        if (libObj == nullptr) {
            return Fail("referenced library object not found", offset);
        }
        bIsReference = true;
        // Flags are joined, not replaced: 0x00100001 in the placeholder and 0x00000004 in the
        // library object give 0x00100005.
        pObj->Flags |= libObj->Flags;
        // A placeholder with a resource of its own keeps its own handle and user word; otherwise
        // the library's are taken over.
        if (pObj->ResourceIndex == kFENoResource) {
            pObj->Handle = libObj->Handle;
            pObj->UserParam = libObj->UserParam;
        }
        FEObject* clone = libObj->Clone(true);
        if (clone == nullptr) {
            return Fail("out of memory", offset);
        }
        // These values are copied before the placeholder is deleted below.
        clone->GUID = pObj->GUID;
        clone->NameHash = pObj->NameHash;
        clone->Flags = pObj->Flags;
        clone->ResourceIndex = pObj->ResourceIndex;
        clone->Handle = pObj->Handle;
        clone->UserParam = pObj->UserParam;
        delete pObj;
        pObj = clone;
        // Chain pointers are turned back into script IDs, the form in which scripts from a file
        // arrive. ReadObject resolves the IDs for both kinds in one pass when the whole object has
        // been read.
        for (auto* s = static_cast<FEScript*>(pObj->Scripts.GetHead()); s != nullptr; s = s->GetNext()) {
            s->ChainToID = (s->pChainTo != nullptr) ? s->pChainTo->ID : 0;
            s->pChainTo = nullptr;
        }
        return true;
    }

    // Reads the tags common to all types and hands the others to ReadTypeTag. "Ot" must come
    // first, as it creates the object the other tags write to.
    bool ReadObjectTags(const Chunk& c) {
        bIsReference = false;
        return ForTags(c, [&](const Tag& t) {
            std::uint32_t v = 0;
            if (t.id == FETagId("Ot")) {
                if (pObj != nullptr || !TagU32(t, v)) {
                    return false;  // one type, first
                }
                pObj = CreateObject(v);
                return pObj != nullptr;
            }
            if (pObj == nullptr) {
                return false;  // "Ot" comes first
            }
            if (t.id == FETagId("On")) {
                const char* name = TagText(t);
                // The text must be terminated even when names are not wanted; it is just not
                // stored then.
                if (name != nullptr && bLoadObjectNames) {
                    pObj->SetName(name);
                }
                return name != nullptr;
            }
            if (t.id == FETagId("Oh")) {
                return TagU32(t, pObj->NameHash);
            }
            if (t.id == FETagId("OP")) {
                std::uint32_t resource = 0;
                if (!TagU32(t, pObj->GUID, 0) || !TagU32(t, pObj->NameHash, 1) || !TagU32(t, pObj->Flags, 2) ||
                    !TagU32(t, resource, 3)) {
                    return false;
                }
                // The index is cut to 16 bits, so 0x0000FFFF in the file equals kFENoResource
                // afterwards.
                pObj->ResourceIndex = static_cast<std::uint16_t>(resource);
                if ((pObj->Flags & kFEObjFlagReference) != 0 && !MakeReference(t.data)) {
                    return false;
                }
                // Tested after MakeReference, since the clone can bring the button flag from the
                // library and the map must hold the clone, not the deleted placeholder.
                if ((pObj->Flags & FEObjFlags::kButton) != 0) {
                    if (CurButton >= ButtonCount) {
                        return false;  // more buttons than the package declared
                    }
                    pPack->ButtonMap.pList[CurButton++] = pObj;
                }
                return true;
            }
            if (t.id == FETagId("PA")) {
                if (!TagU32(t, v)) {
                    return false;
                }
                if (pLastParent == nullptr || pLastParent->GUID != v) {
                    FEObject* parent = pPack->FindObjectByGUID(v);
                    if (parent == nullptr || parent->Type != FE_Group) {
                        return false;  // a parent must be a group read earlier
                    }
                    pLastParent = static_cast<FEGroup*>(parent);
                }
                pParent = pLastParent;
                return true;
            }
            if (t.id == FETagId("SA")) {
                const std::uint32_t words = t.size / 4u;
                // Copies whole words to the start of the data block: a 10-byte tag gives 2 words,
                // and the last 2 bytes are ignored. The block must hold them all or the object is
                // refused.
                std::uint8_t* block = pObj->DataAt(0, words * 4);
                if (block == nullptr && words != 0) {
                    return false;  // the values do not fit the data block
                }
                for (std::uint32_t i = 0; i < words; ++i) {
                    if (!in.U32(t.data + i * 4, v)) {
                        return false;
                    }
                    std::memcpy(block + i * 4, &v, 4);
                }
                return true;
            }
            return ReadTypeTag(t);
        });
    }

    bool ReadTypeTag(const Tag& t) {
        std::uint32_t v = 0;
        const std::uint32_t type = pObj->Type;
        const bool image = type == FE_Image || type == FE_ColoredImage || type == FE_AnimImage || type == FE_MultiImage;
        // A reference keeps the library's content, so the type-specific tags below are skipped for
        // it and count as read.
        if (image && !bIsReference) {
            auto* img = static_cast<FEImage*>(pObj);
            if (t.id == FETagId("If")) {
                return TagU32(t, img->ImageFlags);
            }
            if (t.id == FETagId("Id")) {
                if (!TagU32(t, v)) {
                    return false;
                }
                img->DisplayMode = (v == 0) ? FEImageDisplayMode_Background : FEImageDisplayMode_Sprite;
                return true;
            }
        }
        if (type == FE_MultiImage && !bIsReference) {
            auto* multi = static_cast<FEMultiImage*>(pObj);
            const char* handles[] = {"M1", "M2", "M3"};
            const char* flags[] = {"Ma", "Mb", "Mc"};
            for (int i = 0; i < 3; ++i) {
                // The digits and letters give the index: "M1" to "M3" fill hTexture[0] to [2], and
                // "Ma" to "Mc" fill TextureFlags[0] to [2].
                if (t.id == FETagId({handles[i][0], handles[i][1], '\0'})) {
                    return TagU32(t, multi->hTexture[i]);
                }
                if (t.id == FETagId({flags[i][0], flags[i][1], '\0'})) {
                    return TagU32(t, multi->TextureFlags[i]);
                }
            }
        }
        if (type == FE_String && !bIsReference) {
            return ReadStringTag(static_cast<FEString*>(pObj), t);
        }
        if (type == FE_List && !bIsReference) {
            return ReadListBoxTag(static_cast<FEListBox*>(pObj), t);
        }
        if (type == FE_CodeList && !bIsReference) {
            return ReadCodeListBoxTag(static_cast<FECodeListBox*>(pObj), t);
        }
        return true;  // unknown tags are skipped
    }

    bool TagF32(const Tag& t, float& f, std::size_t index = 0) {
        std::uint32_t v = 0;
        if (!TagU32(t, v, index)) {
            return false;
        }
        // The bits are copied unchanged, because the file stores the float itself: 0x3F800000
        // becomes 1.0.
        std::memcpy(&f, &v, 4);
        return true;
    }

    // Zero-terminated 16-bit text filling part of the tag, copied into a new block; null when unterminated.
    char16_t* TagWideText(const Tag& t) {
        const std::uint32_t units = t.size / 2u;
        std::uint32_t length = 0;
        std::uint16_t u = 1;
        // Counts units up to the first zero. A 6-byte tag holding A, 0, B has length 1 and gives a
        // 2-unit block; without a zero the length reaches the unit count and the text is refused.
        // The caller frees the block, and null also stands for no memory.
        while (length < units && in.U16(t.data + length * 2, u) && u != 0) {
            ++length;
        }
        if (length == units) {
            return nullptr;
        }
        char16_t* text = FEngMallocArray<char16_t>(length + 1, "FEPackageReader::Text");
        for (std::uint32_t i = 0; text != nullptr && i <= length; ++i) {
            std::uint16_t unit = 0;
            (void)in.U16(t.data + i * 2, unit);
            text[i] = static_cast<char16_t>(unit);
        }
        return text;
    }

    // Window and pool sizes are checked before anything is allocated; the flags' allocated bit stays the
    // object's own.
    bool ReadCodeListBoxTag(FECodeListBox* list, const Tag& t) {
        std::uint32_t v = 0;
        std::uint32_t w = 0;
        if (t.id == FETagId("LD")) {
            return TagU32(t, v, 0) && TagU32(t, w, 1) && list->Initialize(v, w);
        }
        if (t.id == FETagId("Lv")) {
            return TagF32(t, list->mstViewDimensions.h, 0) && TagF32(t, list->mstViewDimensions.v, 1);
        }
        if (t.id == FETagId("SI")) {
            return TagU32(t, v, 0) && TagU32(t, w, 1) && list->AllocateStrings(v, w);
        }
        if (t.id == FETagId("Lt")) {
            if (!TagU32(t, v)) {
                return false;
            }
            // The file's value replaces the other flags, but the allocated bit comes from the list
            // and is masked out of the value.
            list->mulFlags = (list->mulFlags & FECodeListFlags::kAllocated) | (v & ~FECodeListFlags::kAllocated);
            return true;
        }
        if (t.id == FETagId("Lj")) {
            // The comma expression runs the setter and then yields true, so the result depends on
            // whether the tag could be read, not on the value. Other tags below use the same form.
            return TagU32(t, v) && (list->SetAllJustication(v), true);
        }
        if (t.id == FETagId("Cc")) {
            return TagU32(t, v) && (list->SetAllColor(v), true);
        }
        if (t.id == FETagId("Cs")) {
            FEPoint scale;
            return TagF32(t, scale.h, 0) && TagF32(t, scale.v, 1) && (list->SetAllScale(scale), true);
        }
        return true;
    }

    // Every cell, column and row a tag names must lie inside the grid "Ld" declared.
    bool ReadListBoxTag(FEListBox* list, const Tag& t) {
        std::uint32_t v = 0;
        std::uint32_t w = 0;
        if (t.id == FETagId("Ld")) {
            // The product is formed in 64 bits: 0x10000 columns by 0x10000 rows would wrap to 0 in
            // 32 bits and pass the limit.
            if (!TagU32(t, v, 0) || !TagU32(t, w, 1) || static_cast<std::uint64_t>(v) * w > FEListBox::kMaxCells ||
                !list->SetNumColumns(v) || !list->SetNumRows(w)) {
                return false;
            }
            // A new grid makes the old positions meaningless, so the counters and the current cell
            // go back to the start.
            CurListCol = CurListRow = CurListCell = -1;
            list->mulCurrentColumn = 0;
            list->mulCurrentRow = 0;
            return true;
        }
        if (t.id == FETagId("Lw")) {
            return TagU32(t, v) && (list->SetAutoWrap(v != 0), true);
        }
        if (t.id == FETagId("Lv")) {
            return TagF32(t, list->mstViewDimensions.h, 0) && TagF32(t, list->mstViewDimensions.v, 1);
        }
        if (t.id == FETagId("Ls")) {
            return TagF32(t, list->mstSelectionSpeed.h, 0) && TagF32(t, list->mstSelectionSpeed.v, 1);
        }
        if (t.id == FETagId("Lc") || t.id == FETagId("Lr")) {
            const bool column = t.id == FETagId("Lc");
            // These tags carry no index: the nth "Lc" describes column n and the nth "Lr" row n.
            // With 3 columns a fourth "Lc" is refused.
            std::int64_t& counter = column ? CurListCol : CurListRow;
            if (++counter >= (column ? list->mulNumColumns : list->mulNumRows)) {
                return false;
            }
            FEListEntryData& entry = (column ? list->mpstColumnData : list->mpstRowData)[counter];
            return TagF32(t, entry.fValue, 0) && TagU32(t, entry.ulJustification, 1);
        }
        const bool cellTag = t.id == FETagId("Cc") || t.id == FETagId("Cs") || t.id == FETagId("Cr") ||
                             t.id == FETagId("CT") || t.id == FETagId("Ct") || t.id == FETagId("Ci");
        if (!cellTag) {
            return true;
        }
        // "Cc" starts a new cell, and the other cell tags fill the current one. The first "Cc"
        // stays on cell 0, which is current after "Ld"; later ones step on first. In a grid of 2
        // by 3, a seventh "Cc" is refused.
        if (t.id == FETagId("Cc")) {
            if (++CurListCell >= static_cast<std::int64_t>(list->mulNumColumns) * list->mulNumRows) {
                return false;  // more cells than the grid holds
            }
            if (CurListCell > 0) {
                list->IncrementCellByColumn();
            }
        }
        FEListBoxCell* cell = list->GetCurrentCell();
        if (cell == nullptr) {
            return false;  // an empty grid has no cells to fill
        }
        if (t.id == FETagId("Cc")) {
            return TagU32(t, cell->ulColor);
        }
        if (t.id == FETagId("Cs")) {
            return TagF32(t, cell->stScale.h, 0) && TagF32(t, cell->stScale.v, 1);
        }
        if (t.id == FETagId("Cr")) {
            // Cleared first, so the fields other than the index do not keep values from before.
            cell->stResource = {};
            return TagU32(t, cell->stResource.ResourceIndex);
        }
        if (t.id == FETagId("CT")) {
            return TagU32(t, v) && (list->SetCellType(v), true);
        }
        if (t.id == FETagId("Ci")) {
            return TagF32(t, cell->rect.left, 0) && TagF32(t, cell->rect.top, 1) && TagF32(t, cell->rect.right, 2) &&
                   TagF32(t, cell->rect.bottom, 3);
        }
        // What remains is "Ct", the cell's text. The temporary copy is freed here whether or not
        // the list accepted it.
        char16_t* text = TagWideText(t);
        const bool ok = text != nullptr && list->SetCellString(text);
        FEngFree(text);
        return ok;
    }

    bool ReadStringTag(FEString* s, const Tag& t) {
        std::uint32_t v = 0;
        if (t.id == FETagId("Sb")) {
            // The length is limited before the string is asked to allocate.
            return TagU32(t, v) && (v <= 0xFFFFu) && s->string.SetLength(v);
        }
        if (t.id == FETagId("St")) {
            char16_t* text = TagWideText(t);
            if (text == nullptr) {
                return false;  // unterminated text, or no memory
            }
            s->string = text;
            FEngFree(text);
            return true;
        }
        if (t.id == FETagId("Sj")) {
            return TagU32(t, s->Format);
        }
        if (t.id == FETagId("Sl")) {
            return TagU32(t, v) && ((s->Leading = static_cast<std::int32_t>(v)), true);
        }
        if (t.id == FETagId("Sw")) {
            return TagU32(t, s->MaxWidth);
        }
        if (t.id == FETagId("SL")) {
            const char* label = TagText(t);
            if (label != nullptr && bLoadObjectNames) {
                s->SetLabel(label);
            }
            return label != nullptr;
        }
        if (t.id == FETagId("SH")) {
            if (!TagU32(t, s->LabelHash)) {
                return false;
            }
            // The hash is stored before the callback runs, since the callback is given just the
            // string object.
            s->Flags |= FEObjFlags::kContentChanged;
            if (FEString::pLabelCallback != nullptr) {
                FEString::pLabelCallback(s);
            }
            return true;
        }
        return true;
    }

    // The script's track for a field index, made and inserted by data offset when it has none.
    FEKeyTrack* TrackForField(FEScript* script, std::uint32_t index) {
        // Only the base fields are looked up in the script first; any other index goes straight to
        // making a track from the type library's description of the object's type.
        if (index < Num_BaseFETracks) {
            if (FEKeyTrack* track = script->FindTrack(index)) {
                return track;
            }
        }
        const FETypeLib* lib = (pHost != nullptr) ? pHost->GetTypeLib() : nullptr;
        const FETypeNode* type = (lib != nullptr) ? lib->FindType(pObj->Type) : nullptr;
        const FEFieldNode* field = (type != nullptr) ? type->GetField(index) : nullptr;
        // A field larger than FEGenericVal has no room in a key, so it gets no track.
        if (field == nullptr || field->Size > sizeof(FEGenericVal)) {
            return nullptr;
        }
        FEKeyTrack* tracks = FEScript::AllocateTracks(static_cast<std::int32_t>(script->TrackCount + 1));
        if (tracks == nullptr) {
            return nullptr;
        }
        // Track offsets count 4-byte words: a field at byte 28 has offset 7. Among tracks at 0, 4
        // and 10 it is inserted at index 2, and the last one moves to index 3.
        const auto offset = static_cast<std::int32_t>(field->Offset / 4);
        std::uint32_t insertAt = script->TrackCount;
        for (std::uint32_t i = 0; i < script->TrackCount; ++i) {
            if (script->pTracks[i].GetLongOffset() >= offset) {
                insertAt = i;
                break;
            }
        }
        // Walks the new array and leaves out the free entry, so o, the index in the old array,
        // falls one behind i from there on.
        for (std::uint32_t i = 0, o = 0; i <= script->TrackCount; ++i) {
            if (i == insertAt) {
                continue;
            }
            tracks[i] = script->pTracks[o++];
        }
        FEKeyTrack& t = tracks[insertAt];
        t.ParamType = static_cast<std::uint8_t>(field->Type);
        t.ParamSize = static_cast<std::uint8_t>(field->Size);
        // Starting values; "Tt" and "Ta" tags can replace them.
        t.InterpType = 1;
        t.InterpAction = 0;
        t.SetLength(script->Length);
        t.SetLongOffset(offset);
        // The old array goes away after the copy, so track pointers into this script taken earlier
        // are dead. The caller uses the returned pointer from here on.
        FEScript::FreeTracks(script->pTracks, script->TrackCount);
        script->pTracks = tracks;
        ++script->TrackCount;
        return &script->pTracks[insertAt];
    }

    // A key is a 4-byte time followed by ParamSize bytes of value. ParamSize must not exceed
    // FEGenericVal, which is checked where tracks get their size. The reads go by image offset, so
    // the last test makes sure that the key ends inside its tag.
    bool ReadKeyValue(const Tag& t, std::size_t at, const FEKeyTrack& track, FEKeyNode& key) {
        if (!in.I32(at, key.tTime)) {
            return false;
        }
        key.Val = FEGenericVal{};
        for (std::uint32_t w = 0; w < track.ParamSize / 4u; ++w) {
            if (!in.U32(at + 4 + w * 4, key.Val.Data[w])) {
                return false;
            }
        }
        return at + 4 + track.ParamSize <= t.data + t.size;
    }

    // Reads one chunk into one script. "Sn" or "Sh" starts a new script, while "SI" picks one the
    // object already has, which is how a reference changes a script it got from its library. A new
    // script belongs to this function until it is appended at the end; a picked one belongs to the
    // object.
    bool ReadScriptTags(const Chunk& c) {
        FEScript* script = nullptr;
        bool isNew = false;
        std::int32_t trackIndex = -1;
        std::int32_t offset = 0;
        FEKeyTrack* track = nullptr;
        const auto openNew = [&]() {
            // A second new script would lose the pointer to the first, which is not yet in any
            // list.
            if (script != nullptr && isNew) {
                return false;  // one script a chunk
            }
            script = new FEScript;
            isNew = true;
            trackIndex = -1;
            offset = 0;
            track = nullptr;
            return script != nullptr;
        };
        const bool ok = ForTags(c, [&](const Tag& t) {
            std::uint32_t v = 0;
            std::uint16_t h = 0;
            if (t.id == FETagId("Sn")) {
                const char* name = TagText(t);
                if (name == nullptr || !openNew()) {
                    return false;
                }
                if (bLoadScriptNames) {
                    script->SetName(name);
                }
                return true;
            }
            if (t.id == FETagId("Sh")) {
                std::uint32_t id = 0;
                std::uint32_t length = 0;
                std::uint32_t flags = 0;
                std::uint32_t count = 0;
                if (!TagU32(t, id, 0) || !TagU32(t, length, 1) || !TagU32(t, flags, 2) || !TagU32(t, count, 3)) {
                    return false;
                }
                // "Sn" is optional: without it, this tag starts the script itself.
                if (script == nullptr && !openNew()) {
                    return false;
                }
                // Track counts are bounded by what one chunk can describe: an "FI" tag is 12 bytes.
                if (count > (c.end - c.data) / 12 + 1 || !script->SetTrackCount(count)) {
                    return false;
                }
                script->ID = id;
                script->Length = static_cast<std::int32_t>(length);
                script->Flags = flags;
                return true;
            }
            if (t.id == FETagId("SI")) {
                // Refused after a new script was started, because replacing the pointer would
                // leave that script without an owner.
                if (!TagU32(t, v) || (script != nullptr && isNew)) {
                    return false;
                }
                script = pObj->FindScript(v);
                isNew = false;
                track = nullptr;
                return script != nullptr;
            }
            if (script == nullptr) {
                return true;  // tags of no script: skipped
            }
            if (t.id == FETagId("Sc")) {
                return TagU32(t, script->ChainToID);
            }
            if (t.id == FETagId("Sl")) {
                return TagU32(t, v) && ((script->Length = static_cast<std::int32_t>(v)), true);
            }
            if (t.id == FETagId("Sf")) {
                return TagU32(t, script->Flags);
            }
            if (t.id == FETagId("FI")) {
                std::uint8_t b[4] = {};
                for (int i = 0; i < 4; ++i) {
                    if (t.size < 8 || !in.U8(t.data + static_cast<std::size_t>(i), b[i])) {
                        return false;
                    }
                }
                // "FI" tags fill the tracks in order, one per tag, up to the count given by "Sh".
                // The size limit keeps later key reads inside FEGenericVal.
                if (!TagU32(t, v, 1) || static_cast<std::uint32_t>(++trackIndex) >= script->TrackCount ||
                    b[1] > sizeof(FEGenericVal)) {
                    return false;
                }
                track = &script->pTracks[trackIndex];
                track->ParamType = b[0];
                track->ParamSize = b[1];
                track->InterpType = b[2];
                track->InterpAction = b[3];
                // The low 24 bits hold a signed length: 0x0000001E gives 30 and 0x00FFFFFF gives
                // -1, whatever the top byte contains.
                track->SetLength(static_cast<std::int32_t>(v << 8) >> 8);
                // Offsets add up from the sizes in words: tracks of 16, 12 and 4 bytes get 0, 4
                // and 7. The order of the "FI" tags therefore decides which data a track drives.
                track->SetLongOffset(offset);
                offset += b[1] / 4;
                return true;
            }
            if (t.id == FETagId("Ti")) {
                if (!TagU16(t, h)) {
                    return false;
                }
                track = TrackForField(script, h);
                return track != nullptr;
            }
            if (t.id == FETagId("EV")) {
                // Each event takes 12 bytes: ID, target and time. A 24-byte tag gives two, and a
                // tag too short for one is refused.
                const std::uint32_t n = t.size / 12u;
                if (n == 0 || !script->Events.SetCount(static_cast<std::int32_t>(n))) {
                    return false;
                }
                for (std::uint32_t i = 0; i < n; ++i) {
                    FEEvent& e = script->Events.pEvent[i];
                    if (!in.U32(t.data + i * 12, e.EventID) || !in.U32(t.data + i * 12 + 4, e.Target) ||
                        !in.U32(t.data + i * 12 + 8, e.tTime)) {
                        return false;
                    }
                }
                return true;
            }
            if (t.id == FETagId("To") || t.id == FETagId("Tt") || t.id == FETagId("Ta") || t.id == FETagId("Tb") ||
                t.id == FETagId("Kd")) {
                // These tags change the track chosen by the last "FI" or "Ti", so one of those has
                // to come first.
                if (track == nullptr) {
                    return false;  // no track selected
                }
            } else {
                return true;
            }
            if (t.id == FETagId("To")) {
                return TagU16(t, h) && ((track->SetLongOffset(h & 0xFF)), true);
            }
            if (t.id == FETagId("Tt")) {
                return TagU16(t, h) && ((track->InterpType = static_cast<std::uint8_t>(h)), true);
            }
            if (t.id == FETagId("Ta")) {
                return TagU16(t, h) && ((track->InterpAction = static_cast<std::uint8_t>(h)), true);
            }
            if (t.id == FETagId("Tb")) {
                return ReadKeyValue(t, t.data, *track, track->BaseKey);
            }
            // "Kd": the first key is the base, the rest the delta keys.
            const std::uint32_t stride = 4u + track->ParamSize;
            // With a 12-byte value a key takes 16 bytes, so a 48-byte tag holds the base key and
            // two delta keys.
            const std::uint32_t n = t.size / stride;
            if (n == 0) {
                return false;
            }
            track->DeltaKeys.ReferenceList(nullptr);
            if (!ReadKeyValue(t, t.data, *track, track->BaseKey)) {
                return false;
            }
            for (std::uint32_t i = 1; i < n; ++i) {
                auto* key = new FEKeyNode;
                if (key == nullptr) {
                    return false;
                }
                // Appended before it is read, so a failed read leaves no key outside the list.
                track->DeltaKeys.AddTail(key);
                if (!ReadKeyValue(t, t.data + static_cast<std::size_t>(i) * stride, *track, *key)) {
                    return false;
                }
            }
            return true;
        });
        if (script != nullptr && isNew) {
            // A reference takes its scripts from the library, so a new one is read to check the
            // chunk and then dropped. The same delete cleans up after an error. A script picked by
            // "SI" never gets here, since the object owns it.
            if (!ok || bIsReference) {
                delete script;
                return ok;
            }
            pObj->Scripts.AddTail(script);
            if (script->ID == kFEScriptInit) {
                pObj->pCurrentScript = script;
            }
        }
        return ok;
    }

    // Reads message responses for the package or for the current object. "Mi" opens a message,
    // "MC" sets how many responses it has, each "Ri" moves to the next one, and "Ru", "Rs" and
    // "Rt" fill in that one.
    bool ReadResponseTags(const Chunk& c, bool bPackage) {
        FEMessageResponse* response = nullptr;
        std::int32_t index = -1;
        return ForTags(c, [&](const Tag& t) {
            std::uint32_t v = 0;
            if (t.id == FETagId("Mi")) {
                if (!TagU32(t, v)) {
                    return false;
                }
                // If a reference's library clone already answers this message, that response is
                // emptied and refilled, so the file's version replaces the library's instead of
                // standing beside it.
                response = (!bPackage && bIsReference) ? pObj->FindResponse(v) : nullptr;
                if (response != nullptr) {
                    response->SetCount(0);
                } else {
                    response = new FEMessageResponse;
                    if (response == nullptr) {
                        return false;
                    }
                    response->MsgID = v;
                    (bPackage ? pPack->Responses : pObj->Responses).AddTail(response);
                }
                index = -1;
                return true;
            }
            if (response == nullptr) {
                return true;  // skipped: no response open
            }
            if (t.id == FETagId("MC")) {
                // A response is at least an 8-byte "Ri" tag; no chunk holds more than its size allows.
                return TagU32(t, v) && v <= (c.end - c.data) / 8 + 1 && index < 0 && response->SetCount(v);
            }
            if (t.id == FETagId("Ri")) {
                if (!TagU32(t, v) || static_cast<std::uint32_t>(index + 1) >= response->Count) {
                    return false;  // more responses than "MC" declared
                }
                response->pResponseList[++index].ResponseID = v;
                return true;
            }
            if (t.id != FETagId("Ru") && t.id != FETagId("Rs") && t.id != FETagId("Rt")) {
                return true;
            }
            if (index < 0) {
                return false;
            }
            FEResponse& r = response->pResponseList[index];
            if (t.id == FETagId("Ru")) {
                return TagU32(t, r.ResponseParam);
            }
            if (t.id == FETagId("Rt")) {
                return TagU32(t, r.ResponseTarget);
            }
            const char* text = TagText(t);
            if (text == nullptr) {
                return false;
            }
            // Whether the text is stored depends on the response ID, so "Ri" has to come before
            // "Rs". For other IDs the text is checked for its terminator and ignored.
            return !FEResponse::TakesName(r.ResponseID) ||
                   response->SetParamName(static_cast<std::uint32_t>(index), text);
        });
    }

    bool ReadObjects() {
        Chunk objects;
        bool found = false;
        if (!FindChild(root, FEChunk::kObjects, objects, found)) {
            return false;
        }
        if (!found) {
            return Fail("no object chunk", root.start);
        }
        std::size_t at = objects.data;
        // Reads what precedes the first object. The button count must come from here, because
        // ButtonCount starts at 0 and a button object beyond it is refused. On the break, at still
        // points to that object, and the second loop reads it again.
        for (; at < objects.end;) {
            Chunk c;
            if (!ReadChunk(at, objects.end, c)) {
                return false;
            }
            if (c.id == FEChunk::kObject) {
                break;
            }
            if (c.id == FEChunk::kButtons) {
                std::uint32_t count = 0;
                // Each button needs an object chunk with a header of 8 bytes, so 80 bytes of
                // objects allow at most 10.
                if (!in.U32(c.data, count) || c.end - c.data < 4 || count > (objects.end - objects.data) / 8 ||
                    !pPack->ButtonMap.SetCount(count)) {
                    return Fail("bad button count", c.data);
                }
                ButtonCount = pPack->ButtonMap.Count;
            }
            at = c.end;
        }
        // From the first object on, each chunk is read as an object. Their order matters: a "PA"
        // tag finds only groups that are already in the package.
        for (; at < objects.end;) {
            Chunk object;
            if (!ReadChunk(at, objects.end, object) || !ReadObject(object)) {
                return false;
            }
            at = object.end;
        }
        return true;
    }

    // Reads one object from its chunks, then links, initializes and appends it. The object data
    // must come first, since scripts and responses are stored in the object it creates. A chunk
    // without object data adds nothing and is no error.
    bool ReadObject(const Chunk& object) {
        pObj = nullptr;
        pParent = nullptr;
        bIsReference = false;
        CurListCol = CurListRow = CurListCell = -1;
        bool ok = true;
        for (std::size_t at = object.data; at < object.end && ok;) {
            Chunk c;
            if (!ReadChunk(at, object.end, c)) {
                ok = false;
                break;
            }
            if (c.id == FEChunk::kObjectData) {
                ok = ReadObjectTags(c) || Fail("bad object data", c.start);
            } else if (c.id == FEChunk::kScript || c.id == FEChunk::kMessageResponses) {
                if (pObj == nullptr) {
                    ok = Fail("script or responses before the object data", c.start);
                } else if (c.id == FEChunk::kScript) {
                    ok = ReadScriptTags(c) || Fail("bad script", c.start);
                } else {
                    ok = ReadResponseTags(c, false) || Fail("bad message responses", c.start);
                }
            }
            at = c.end;
        }
        if (pObj == nullptr) {
            return ok;
        }
        if (!ok) {
            // The object may already be in the button map, so its entry is cleared before the
            // delete. It is in no list yet, so nothing else would free it.
            ForgetButton(pObj);
            delete pObj;
            pObj = nullptr;
            return false;
        }
        for (auto* s = static_cast<FEScript*>(pObj->Scripts.GetHead()); s != nullptr; s = s->GetNext()) {
            // Resolved after the last chunk, so a script can chain to one that comes later in the
            // file. ID 0 means no chain, and an unknown ID gives null.
            s->pChainTo = (s->ChainToID != 0) ? pObj->FindScript(s->ChainToID) : nullptr;
        }
        if (pObj->Type == FE_List) {
            static_cast<FEListBox*>(pObj)->RecalculateCummulative();
        }
        if (pObj->Type == FE_CodeList) {
            static_cast<FECodeListBox*>(pObj)->FillAllCells();
        }
        if (FEScript* init = pObj->FindScript(kFEScriptInit)) {
            pObj->pCurrentScript = init;
            init->CurTime = 0;
            // In a running package the tracks are applied at time 0, so the object starts with the
            // values of its init script. A library's objects skip this and keep their data as
            // read.
            if (!bIsLibrary) {
                for (std::uint32_t i = 0; i < init->TrackCount; ++i) {
                    FEKeyInterp(init, static_cast<std::uint8_t>(i), 0, pObj);
                }
            }
        }
        (pParent != nullptr ? pParent->Children : pPack->Objects).AddTail(pObj);
        // The list now owns the object, so the reader lets go of it.
        pObj = nullptr;
        return true;
    }

    void ForgetButton(const FEObject* object) {
        for (std::uint32_t i = 0; i < pPack->ButtonMap.Count; ++i) {
            if (pPack->ButtonMap.pList[i] == object) {
                pPack->ButtonMap.pList[i] = nullptr;
            }
        }
    }

    bool ReadPackageResponses() {
        Chunk c;
        bool found = false;
        if (!FindChild(root, FEChunk::kPackageResponses, c, found)) {
            return false;
        }
        // Reads as: no chunk is fine, otherwise the tags must be good. Fail returns false, so the
        // last part can only record the error.
        return !found || ReadResponseTags(c, true) || Fail("bad package responses", c.start);
    }

    bool ReadTargets() {
        Chunk c;
        bool found = false;
        if (!FindChild(root, FEChunk::kTargets, c, found)) {
            return false;
        }
        if (!found) {
            return true;
        }
        std::uint32_t next = 0;
        bool counted = false;
        return ForTags(
                   c,
                   [&](const Tag& t) {
                       std::uint32_t v = 0;
                       if (t.id == FETagId("Tc")) {
                           // An "Mt" tag is at least 8 bytes: no chunk lists more than its size allows.
                           if (counted || !TagU32(t, v) || v > (c.end - c.data) / 8 || !pPack->SetNumMsgTargets(v)) {
                               return false;
                           }
                           counted = true;
                           return true;
                       }
                       if (t.id != FETagId("Mt")) {
                           return true;
                       }
                       if (next >= pPack->NumMsgTargets || !TagU32(t, v)) {
                           return false;  // more lists than "Tc" declared
                       }
                       FEMsgTargetList& list = pPack->pMsgTargets[next++];
                       list.MsgID = v;
                       // The first word is the message ID and the rest are target GUIDs: a 12-byte
                       // tag lists two targets. TagU32 above has made sure of the first word, so
                       // the subtraction cannot wrap.
                       const std::uint32_t n = t.size / 4u - 1u;
                       if (!list.Allocate(n)) {
                           return false;
                       }
                       for (std::uint32_t i = 0; i < n; ++i) {
                           if (!TagU32(t, v, i + 1) || !list.AppendTarget(pPack->FindObjectByGUID(v))) {
                               return false;
                           }
                       }
                       return true;
                   }) ||
               Fail("bad message targets", c.start);
    }
};

// The caller owns the returned package. Null means it was refused, and the error and its offset
// stay readable in the reader until the next call.
FEPackage* FEPackageReader::Load(const void* data, const std::size_t size, FEGameInterface* iface, FELibraryHost* host,
                                 const bool loadObjectNames, const bool loadScriptNames, const bool isLibrary,
                                 const FELoadChain* chain) {
    mError = nullptr;
    mErrorOffset = 0;
    // Null data is treated as an empty image, which ReadHeader then refuses.
    Impl r(*this, FEByteReader(static_cast<const std::uint8_t*>(data), data != nullptr ? size : 0));
    r.pInterface = iface;
    r.pHost = host;
    r.pChain = chain;
    r.bLoadObjectNames = loadObjectNames;
    r.bLoadScriptNames = loadScriptNames;
    r.bIsLibrary = isLibrary;
    // The && chain stops at the first failing step, so a step can count on the ones before it.
    const bool ok = r.ReadHeader() && r.ReadTypeSizes() && r.ReadLibraries() && r.ReadLibraryRefs() &&
                    r.ReadResources() && r.ReadObjects() && r.ReadPackageResponses() && r.ReadTargets();
    if (ok) {
        // Set before Startup, so the package already knows what it is when the platform sees it.
        r.pPack->bIsLibrary = isLibrary;
        if (r.pPack->Startup(iface)) {
            return r.pPack;
        }
        r.Fail("package failed to start", 0);
    }
    OSReport("front-end package refused: %s at offset 0x%zX\n", mError != nullptr ? mError : "?", mErrorOffset);
    // pPack is still null if the header was refused, and deleting null does nothing.
    delete r.pPack;
    return nullptr;
}
