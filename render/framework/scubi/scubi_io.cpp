// Writers, readers and element arrays.
#include <cstring>
#include <new>

#include "foundation/hash/elf_hash.h"
#include "render/framework/scubi/scubi.h"
#include "render/framework/scubi/scubi_memory.h"

namespace {

// Gives the number of name parts after the first: "a.b.c" has 2, and a null name has 0.
[[nodiscard]] std::uint32_t CountDots(const char* s) {
    std::uint32_t n = 0;
    for (; s != nullptr && *s != 0; ++s) {
        n += *s == '.' ? 1 : 0;
    }
    return n;
}

// The node's data group, made on first use. The field is read again at the end, so a new group
// counts only through what Init(node) stores there; if no small block was free, the result is
// null.
[[nodiscard]] cScubiDataGroup* GroupOf(cScubiNode* node) {
    if (node->mpDataGroup == nullptr) {
        cScubiDataGroup* group = scubi::SmallNew<cScubiDataGroup>();
        if (group != nullptr) {
            group->Init(node);
        }
    }
    return node->mpDataGroup;
}

// The node's variable of that name hash, made (and announced) when it has none.
[[nodiscard]] cScubiVar* VarFindOrCreate(cScubiNode* node, std::uint32_t id, const char* name, const cTime& time) {
    cScubiDataGroup* group = GroupOf(node);
    if (group == nullptr) {
        return nullptr;
    }
    // Variables are told apart by hash alone; the name is used only when a new one has to be made.
    for (cScubiVar* var = group->mpVars; var != nullptr; var = var->mpNext) {
        if (var->mID == id) {
            return var;
        }
    }
    cScubiVar* var = SCUBI::VarCreate(name);
    if (var == nullptr) {
        if (group->mpVars == nullptr) {  // the group was made for this variable alone
            // The group is detached before it is freed, so that NodeDestroyAttempt does not meet a
            // dangling pointer on the node.
            node->mpDataGroup = nullptr;
            scubi::SmallFree(group);
            SCUBI::NodeDestroyAttempt(node, time);
        }
        return nullptr;
    }
    // The event goes out before the variable is linked, so a receiver that walks the group's list
    // does not find it there yet.
    SCUBI::NodeSendEvent(node, sScubiEvent::kVarCreate, time);
    var->mpGroup = group;
    var->mpNext = group->mpVars;
    group->mpVars = var;
    return var;
}

}  // namespace

// Overwrites every field without freeing, so it must run on a new or already released array. With
// no element names the count and type are still kept but both tables stay null, which is why the
// searches test mpElementHashes before they index it.
void cScubiArray::Init(unsigned long count, const char* arrayName, const char* elementTypeName,
                       const char** elementNames) {
    *this = cScubiArray{};
    mCount = static_cast<std::uint32_t>(count);
    mID = arrayName != nullptr ? ELFHASH::BuildHash(arrayName) : 0;
    mLevel = CountDots(arrayName);
    mpType = SCUBI::TypeRegister(elementTypeName);
    if (count == 0 || elementNames == nullptr) {
        return;
    }
    mpElementHashes = static_cast<std::uint32_t*>(scubi::Alloc(sizeof(std::uint32_t) * count, "Scubi::ElementHases::"));
    mppElementNames = static_cast<char**>(scubi::Alloc(sizeof(char*) * count, "Scubi::ElementNamesArray::"));
    // The two tables exist together or not at all. Free accepts null, so whichever one was
    // obtained is given back, and the zero count keeps later loops from running.
    if (mpElementHashes == nullptr || mppElementNames == nullptr) {
        scubi::Free(mpElementHashes);
        scubi::Free(mppElementNames);
        mpElementHashes = nullptr;
        mppElementNames = nullptr;
        mCount = 0;
        return;
    }
    for (unsigned long i = 0; i < count; ++i) {
        // A null name still fills its slot, so the entries after it keep their index and with it
        // their offset in the value.
        const char* name = elementNames[i] != nullptr ? elementNames[i] : "";
        mpElementHashes[i] = ELFHASH::BuildHash(name);
        mppElementNames[i] = scubi::NameCopy(name);
    }
}

// Name copies live in small blocks and the tables in the service's allocator, so they need
// different free calls. The names go first, as they are reached through the table.
void cScubiArray::DeInit() {
    SCUBI::TypeUnRegister(mpType);
    mpType = nullptr;
    for (std::uint32_t i = 0; mppElementNames != nullptr && i < mCount; ++i) {
        scubi::SmallFree(mppElementNames[i]);
    }
    scubi::Free(mppElementNames);
    scubi::Free(mpElementHashes);
    mppElementNames = nullptr;
    mpElementHashes = nullptr;
}

void cScubiWriter::Init() {
    *this = cScubiWriter{};
}

// Frees only what the writer owns. Unlinking it from its variable is the work of WriterDestroy.
void cScubiWriter::DeInit() {
    while (mpArrays != nullptr) {
        cScubiArray* array = mpArrays;
        // The link is read before the array is freed.
        mpArrays = array->mpNext;
        array->DeInit();
        scubi::SmallFree(array);
    }
}

// Puts a new writer at the head of the variable's list, making the variable if the node has none
// of that name. Type, size and flags belong to the variable, so the latest call sets them for
// writers created earlier on it too.
cScubiWriter* SCUBI::WriterCreate(cScubiNode* node, const char* path, const char* varName, const char* typeName,
                                  const cTime& time, unsigned long size, unsigned long interpolate,
                                  unsigned long cacheAlign) {
    cScubiNode* at = NodeFind(node, path, time);
    if (at == nullptr || varName == nullptr) {
        return nullptr;
    }
    cScubiVar* var = VarFindOrCreate(at, ELFHASH::BuildHash(varName), varName, time);
    if (var == nullptr) {
        return nullptr;
    }
    cScubiWriter* writer = scubi::SmallNew<cScubiWriter>();
    if (writer == nullptr) {
        // The variable may have been made just above for this writer, so it is handed to
        // VarDestroy and not simply left behind.
        VarDestroy(var, time);
        return nullptr;
    }
    // The new type is registered before the old one is released below; if both are the same type,
    // its last reference is not dropped in between.
    cScubiType* type = TypeRegister(typeName);
    // Saved before the setters change them, for the comparison that decides whether the buffers
    // can stay.
    const std::uint32_t oldSize = var->mSize;
    const std::uint32_t oldFlags = var->mFlags;
    var->SetInterpolateFlag(interpolate);
    var->SetCacheAlignFlag(cacheAlign);
    TypeUnRegister(var->mpType);
    var->mpType = type;
    // A later writer may change the value's size or buffer kind: buffers made for the old ones would be
    // overrun or misread, so they are remade at the next write. Size 0 is the type's own size.
    const std::uint32_t newSize = size != 0 ? static_cast<std::uint32_t>(size) : (type != nullptr ? type->mSize : 0);
    var->mSize = newSize;
    const std::uint32_t kinds = cScubiVar::kInterpolate | cScubiVar::kCacheAlign;
    if (var->HasBuffers() && (newSize != oldSize || ((oldFlags ^ var->mFlags) & kinds) != 0)) {
        var->BuffersDeAlloc();
    }
    // Init clears every field, so it has to come before the links are set.
    writer->Init();
    writer->mpVar = var;
    writer->mpNext = var->mpWriters;
    var->mpWriters = writer;
    return writer;
}

void SCUBI::WriterDestroy(cScubiWriter* writer, const cTime& time) {
    if (writer == nullptr) {
        return;
    }
    cScubiVar* var = writer->mpVar;
    if (var != nullptr) {
        // Walks the links rather than the writers, so removing the head needs no special case.
        for (cScubiWriter** link = &var->mpWriters; *link != nullptr; link = &(*link)->mpNext) {
            if (*link == writer) {
                *link = writer->mpNext;
                break;
            }
        }
    }
    writer->DeInit();
    scubi::SmallFree(writer);
    // Comes after the unlink, so that VarDestroy sees the variable's list without this writer.
    VarDestroy(var, time);
}

void SCUBI::WriterUpdate(cScubiWriter* writer, const void* value, const cTime& time) {
    if (writer != nullptr && writer->mpVar != nullptr) {
        writer->mpVar->Update(value, time);
    }
}

// Differs from WriterUpdate only in storing the same value twice in a row at the same time.
void SCUBI::WriterUpdateForTeleport(cScubiWriter* writer, const void* value, const cTime& time) {
    WriterUpdate(writer, value, time);
    WriterUpdate(writer, value, time);
}

// Without a writer or variable, first and second are left untouched, so the caller should set them
// beforehand.
void SCUBI::WriterUpdateGetPtrs(cScubiWriter* writer, void*& first, void*& second, const cTime& time) {
    if (writer != nullptr && writer->mpVar != nullptr) {
        writer->mpVar->UpdateGetPtrs(first, second, time);
    }
}

void SCUBI::WriterFlushInterpolationTime(cScubiWriter* writer) {
    if (writer != nullptr && writer->mpVar != nullptr) {
        writer->mpVar->FlushInterpolationTime();
    }
}

// A new array goes to the front of the writer's list, so when two arrays share an element name,
// the later one is found first by Resolve.
void SCUBI::WriterDefineArray(cScubiWriter* writer, const char* arrayName, unsigned long count,
                              const char* elementTypeName, const char** elementNames) {
    if (writer == nullptr) {
        return;
    }
    cScubiArray* array = scubi::SmallNew<cScubiArray>();
    if (array == nullptr) {
        return;
    }
    array->Init(count, arrayName, elementTypeName, elementNames);
    array->mpNext = writer->mpArrays;
    writer->mpArrays = array;
}

// Splits a dotted name into hashes: "a.b.c" puts the hash of "a" in mVarHash and those of "b" and
// "c" in mpHashes. The type is registered first, so DeInit must follow even when this returns
// false. A null name returns true here, and ReaderCreate turns it down itself.
bool cScubiReader::Init(const char* varName, const char* typeName) {
    *this = cScubiReader{};
    mpType = SCUBI::TypeRegister(typeName);
    if (varName == nullptr) {
        return true;
    }
    const std::uint32_t dots = CountDots(varName);
    if (dots > kMaxHashCount) {
        return false;
    }
    mHashCount = dots;
    mVarHash = ELFHASH::BuildHash(varName, '.');
    if (dots == 0) {
        return true;
    }
    mpHashes = static_cast<std::uint32_t*>(scubi::Alloc(sizeof(std::uint32_t) * dots, "Scubi::Hashes::"));
    if (mpHashes == nullptr) {
        mHashCount = 0;
        return false;
    }
    const char* p = std::strchr(varName, '.');
    // Each pass steps over a dot and hashes up to the next one. The last strchr yields null, but
    // the loop ends before that pointer is used.
    for (std::uint32_t i = 0; i < dots; ++i) {
        ++p;
        mpHashes[i] = ELFHASH::BuildHash(p, '.');
        p = std::strchr(p, '.');
    }
    return true;
}

void cScubiReader::DeInit() {
    SCUBI::TypeUnRegister(mpType);
    mpType = nullptr;
    scubi::Free(mpHashes);
    mpHashes = nullptr;
}

// Walks the name parts from the whole value down to the wanted piece, adding up offsets. For
// "m.AxisY.Z" on a cMatrix, AxisY adds 16 and Z adds 8, giving offset 24 and size 4. A failure
// leaves kResolved unset, so the next read tries again.
bool cScubiReader::Resolve() {
    if (IsResolved()) {
        return true;
    }
    if (mpVar == nullptr || !mpVar->HasBuffers() || mpVar->mpType == nullptr || mpType == nullptr) {
        return false;
    }
    // Kept in 64 bits so that the sum cannot wrap round and slip under the range check at the end.
    std::uint64_t offset = 0;
    const cScubiType* type = mpVar->mpType;
    std::uint64_t size = mpVar->mSize;
    for (std::uint32_t h = 0; h < mHashCount; ++h) {
        const std::uint32_t hash = mpHashes[h];
        const cScubiTypeChild* child = nullptr;
        for (std::uint32_t c = 0; type->mpChildren != nullptr && c < type->mChildCount; ++c) {
            if (type->mpChildren[c].mID == hash) {
                child = &type->mpChildren[c];
                break;
            }
        }
        // Members of the type take precedence; array elements are searched only when no member has
        // this hash.
        if (child != nullptr) {
            if (child->mpType == nullptr) {
                return false;
            }
            offset += child->mOffset;
            type = child->mpType;
            size = type->mSize;
            continue;
        }
        bool found = false;
        for (const cScubiWriter* w = mpVar->mpWriters; w != nullptr && !found; w = w->mpNext) {
            for (const cScubiArray* a = w->mpArrays; a != nullptr && !found; a = a->mpNext) {
                for (std::uint32_t k = 0; a->mpElementHashes != nullptr && a->mpType != nullptr && k < a->mCount; ++k) {
                    if (a->mpElementHashes[k] == hash) {
                        // Elements lie back to back: the one at index 3 of a 4-byte type adds 12
                        // to the offset.
                        offset += static_cast<std::uint64_t>(a->mpType->mSize) * k;
                        size = a->mpType->mSize;
                        found = true;
                        break;
                    }
                }
            }
        }
        if (!found) {
            return false;
        }
    }
    // The part must lie inside the variable's value: a member table or an element array may describe
    // more than the writer's size holds.
    if (size == 0 || size > kMaxSize || offset + size > mpVar->mSize) {
        return false;
    }
    if (type == mpType) {
        mpConverter = nullptr;
        mFlags &= ~kConverter;
    } else {
        // Types that differ need a converter from the stored type to the reader's; without one the
        // reader stays unresolved.
        mpConverter = type->ConverterFind(mpType->mID);
        if (mpConverter == nullptr) {
            return false;
        }
        mFlags |= kConverter;
    }
    mOffset = static_cast<std::uint32_t>(offset);
    mSize = static_cast<std::uint32_t>(size);
    mFlags |= kResolved;
    return true;
}

// Makes the variable if it is missing, so a reader may be created before any writer. The first
// Resolve may then fail, which is not an error here. The last parameter is ignored.
cScubiReader* SCUBI::ReaderCreate(cScubiNode* node, const char* path, const char* varName, const char* typeName,
                                  const cTime& time, unsigned long) {
    cScubiNode* at = NodeFind(node, path, time);
    if (at == nullptr) {
        return nullptr;
    }
    cScubiReader* reader = scubi::SmallNew<cScubiReader>();
    if (reader == nullptr) {
        return nullptr;
    }
    if (!reader->Init(varName, typeName) || varName == nullptr) {
        // DeInit also runs after a failed Init, because the type reference is already held by
        // then.
        reader->DeInit();
        scubi::SmallFree(reader);
        NodeDestroyAttempt(at, time);
        return nullptr;
    }
    cScubiVar* var = VarFindOrCreate(at, reader->mVarHash, varName, time);
    // No NodeDestroyAttempt is needed here: VarFindOrCreate makes that call itself when it drops a
    // group it had made.
    if (var == nullptr) {
        reader->DeInit();
        scubi::SmallFree(reader);
        return nullptr;
    }
    reader->mpVar = var;
    reader->mpNext = var->mpReaders;
    var->mpReaders = reader;
    reader->Resolve();
    return reader;
}

// Opens a second reader on the same variable, going by its node and stored name with a null path,
// so that only the type is chosen by the caller.
cScubiReader* SCUBI::ReaderCreate(cScubiReader* reader, const char* typeName, const cTime& time) {
    if (reader == nullptr || reader->mpVar == nullptr || reader->mpVar->mpGroup == nullptr) {
        return nullptr;
    }
    return ReaderCreate(reader->mpVar->mpGroup->mpNode, nullptr, reader->mpVar->mpName, typeName, time, 0);
}

void SCUBI::ReaderDestroy(cScubiReader* reader, const cTime& time) {
    if (reader == nullptr) {
        return;
    }
    cScubiVar* var = reader->mpVar;
    if (var != nullptr) {
        for (cScubiReader** link = &var->mpReaders; *link != nullptr; link = &(*link)->mpNext) {
            if (*link == reader) {
                *link = reader->mpNext;
                break;
            }
        }
    }
    reader->DeInit();
    scubi::SmallFree(reader);
    VarDestroy(var, time);
}

namespace {

// The reader's part of the variable's value at a render time, or null. The variable may have been
// remade smaller since the reader resolved; a part that no longer fits is not read.
[[nodiscard]] std::uint8_t* ReaderSource(cScubiReader* reader, const cTime& time) {
    if (reader == nullptr || !reader->Resolve()) {
        return nullptr;
    }
    // Resolve succeeds only with a variable set, so mpVar needs no check of its own here.
    auto* data = static_cast<std::uint8_t*>(reader->mpVar->GetpData(time));
    if (data == nullptr || static_cast<std::uint64_t>(reader->mOffset) + reader->mSize > reader->mpVar->mSize) {
        return nullptr;
    }
    return data + reader->mOffset;
}

}  // namespace

// Returns 0 when nothing was read, 1 after a plain copy, or else whatever the converter returns.
unsigned long SCUBI::ReaderUpdate(cScubiReader* reader, void* out, const cTime& time) {
    const std::uint8_t* source = ReaderSource(reader, time);
    if (source == nullptr || out == nullptr) {
        return 0;
    }
    if ((reader->mFlags & cScubiReader::kConverter) != 0) {
        return reader->mpConverter->Convert(source, out, reader->mSize);
    }
    // mSize is the size of the part found, which for a whole variable is the writer's size and not
    // the type's. The buffer at out must have room for that many bytes.
    std::memcpy(out, source, reader->mSize);
    return 1;
}

// Gives a pointer into the variable's own data instead of a copy. It is null when a converter is
// needed, since the stored bytes are then of another type. Do not keep it across a WriterCreate on
// the variable, which may drop the buffers.
void* SCUBI::ReaderUpdateGetpIdata(cScubiReader* reader, const cTime& time) {
    std::uint8_t* source = ReaderSource(reader, time);
    return source != nullptr && (reader->mFlags & cScubiReader::kConverter) == 0 ? source : nullptr;
}

// On failure index is 0, which is also a valid index, so the return value must be checked.
bool SCUBI::ReaderGetArrayIndex(cScubiReader* reader, const char* arrayName, const char* elementName,
                                unsigned long& index) {
    index = 0;
    if (reader == nullptr || reader->mpVar == nullptr || arrayName == nullptr || elementName == nullptr) {
        return false;
    }
    const std::uint32_t arrayId = ELFHASH::BuildHash(arrayName);
    const std::uint32_t elementId = ELFHASH::BuildHash(elementName);
    const std::size_t length = std::strlen(elementName);
    for (const cScubiWriter* w = reader->mpVar->mpWriters; w != nullptr; w = w->mpNext) {
        for (const cScubiArray* a = w->mpArrays; a != nullptr; a = a->mpNext) {
            if (a->mID != arrayId || a->mpElementHashes == nullptr) {
                continue;
            }
            for (std::uint32_t k = 0; k < a->mCount; ++k) {
                const char* name = a->mppElementNames[k];
                // The name check tells apart different names with equal hashes. The copy can be
                // null if no small block was free when the array was defined. Comparing length + 1
                // bytes takes in the terminator, so "Arm" does not match "Army".
                if (a->mpElementHashes[k] == elementId && name != nullptr &&
                    scubi::SameNameNoCase(name, elementName, length + 1)) {
                    index = k;
                    return true;
                }
            }
        }
    }
    return false;
}

cScubiNode* SCUBI::ReaderGetNode(cScubiReader* reader) {
    if (reader == nullptr || reader->mpVar == nullptr || reader->mpVar->mpGroup == nullptr) {
        return nullptr;
    }
    return reader->mpVar->mpGroup->mpNode;
}

// Two readers without a node do not count as being on the same one.
bool SCUBI::IsOnSameNode(cScubiReader* a, cScubiReader* b) {
    const cScubiNode* na = ReaderGetNode(a);
    return na != nullptr && na == ReaderGetNode(b);
}

// True when the node of a lies above the node of b. The walk starts at the parent, so readers on
// one node give false.
bool SCUBI::IsOnAncestorNode(cScubiReader* a, cScubiReader* b) {
    const cScubiNode* na = ReaderGetNode(a);
    const cScubiNode* nb = ReaderGetNode(b);
    if (na == nullptr || nb == nullptr) {
        return false;
    }
    for (const cScubiNode* p = nb->mpParent; p != nullptr; p = p->mpParent) {
        if (p == na) {
            return true;
        }
    }
    return false;
}
