// The type registry and the default interpolator.
#include <cstring>
#include <new>

#include "foundation/hash/elf_hash.h"
#include "render/framework/scubi/scubi.h"
#include "render/framework/scubi/scubi_memory.h"

void cScubiTypeChild::Init() {
    *this = cScubiTypeChild{};
}

// The previous name is not freed, so this is meant for a child that has just been through Init.
void cScubiTypeChild::SetName(const char* name) {
    if (name == nullptr) {
        return;
    }
    mID = ELFHASH::BuildHash(name);
    mpName = scubi::NameCopy(name);
}

// Clears the reference count and list link as well, which is why TypeRegister sets both
// afterwards. The name must not be null here; TypeRegister has checked it.
void cScubiType::Init(const char* name) {
    *this = cScubiType{};
    mID = ELFHASH::BuildHash(name);
    mpName = scubi::NameCopy(name);
}

// Frees only the name. TypeDestroy releases the children before calling this.
void cScubiType::DeInit() {
    scubi::SmallFree(mpName);
    mpName = nullptr;
}

iScubiTypeConverter* cScubiType::ConverterFind(std::uint32_t id) const {
    for (iScubiTypeConverter* c = mpConverters; c != nullptr; c = c->mpNext) {
        // The destination is null when its registration failed in TypeConverterAttach, so such a
        // converter is passed over.
        if (c->mpTypeDst != nullptr && c->mpTypeDst->mID == id) {
            return c;
        }
    }
    return nullptr;
}

// Recurses through nested types: t is passed on unchanged, while size narrows to that of one
// element. Real blending happens only in types that bring their own interpolator, since a
// childless type handled here just keeps the older value.
void cScubiInterpolatorDefault::Lerp(const cScubiType* type, const void* a, const void* b, float t, void* out,
                                     unsigned long size) const {
    if (type == nullptr || a == nullptr || b == nullptr || out == nullptr) {
        return;
    }
    if (type->mChildCount == 0 || type->mpChildren == nullptr) {
        // Copies the smaller of the two sizes, so neither the type's value nor the variable's
        // buffer is overrun.
        std::memcpy(out, a, type->mSize < size ? type->mSize : size);
        return;
    }
    const auto* pa = static_cast<const std::uint8_t*>(a);
    const auto* pb = static_cast<const std::uint8_t*>(b);
    auto* po = static_cast<std::uint8_t*>(out);
    for (std::uint32_t i = 0; i < type->mChildCount; ++i) {
        const cScubiTypeChild& child = type->mpChildren[i];
        const cScubiType* ct = child.mpType;
        // The bytes of a member without a type or interpolator are left in out as they were.
        if (ct == nullptr || ct->mpInterpolator == nullptr) {
            continue;
        }
        // A count of 0 marks a plain member and is treated as one element. With offset 16, count
        // 3, element size 16 and size 48, the elements at 16 and 32 are blended, and the one at 48
        // is skipped because it would end at 64.
        const std::uint32_t count = child.mArrayCount == 0 ? 1 : child.mArrayCount;
        std::size_t at = child.mOffset;
        // Members that do not fit in the value are left alone.
        for (std::uint32_t e = 0; e < count && at + ct->mSize <= size; ++e, at += ct->mSize) {
            ct->mpInterpolator->Lerp(ct, pa + at, pb + at, t, po + at, ct->mSize);
        }
    }
}

// Finds or adds a type by name hash. Each call takes one reference, to be given back with
// TypeUnRegister. A new record has size 0 and no interpolator until TypeCreate fills it, so a type
// can be referred to before it is created.
cScubiType* SCUBI::TypeRegister(const char* name) {
    if (name == nullptr) {
        return nullptr;
    }
    const std::uint32_t id = ELFHASH::BuildHash(name);
    for (cScubiType* type = mpTypes; type != nullptr; type = type->mpNext) {
        if (type->mID == id) {
            ++type->mRefCount;
            return type;
        }
    }
    void* block = scubi::Alloc(sizeof(cScubiType), "Scubi::Type::");
    if (block == nullptr) {
        return nullptr;
    }
    auto* type = new (block) cScubiType{};
    type->Init(name);
    type->mpNext = mpTypes;
    mpTypes = type;
    type->mRefCount = 1;
    return type;
}

namespace {

// The count can be non-zero with no table, when TypeCreate failed to allocate one, hence the null
// test in the loop. Releasing a member's type may destroy that type and, in turn, its own
// children.
void ChildrenFree(cScubiType* type) {
    for (std::uint32_t i = 0; type->mpChildren != nullptr && i < type->mChildCount; ++i) {
        scubi::SmallFree(type->mpChildren[i].mpName);
        SCUBI::TypeUnRegister(type->mpChildren[i].mpType);
    }
    scubi::Free(type->mpChildren);
    type->mpChildren = nullptr;
    type->mChildCount = 0;
}

}  // namespace

// Fills the record that TypeRegister finds or adds, so pointers already held to the type stay
// valid and see the new contents. Each call adds a reference, also when the type exists already.
// Converters attached earlier are kept.
cScubiType* SCUBI::TypeCreate(const char* name, const sScubiMember* members, unsigned long size,
                              const iScubiInterpolator* interpolator, const iScubiTypeDumper* dumper) {
    cScubiType* type = TypeRegister(name);
    if (type == nullptr) {
        return nullptr;
    }
    // Creating again replaces what an earlier creation gave.
    ChildrenFree(type);
    type->mSize = static_cast<std::uint32_t>(size);
    type->mpDumper = dumper;
    // Types given no interpolator share the default one, which works through their members.
    type->mpInterpolator = interpolator != nullptr ? interpolator : &mInterpolator;
    if (members == nullptr) {
        return type;
    }
    std::uint32_t count = 0;
    while (members[count].mpMemberName != nullptr) {
        ++count;
    }
    type->mChildCount = count;
    if (count == 0) {
        return type;
    }
    void* table = scubi::Alloc(sizeof(cScubiTypeChild) * count, "Scubi::Child::");
    if (table == nullptr) {
        return type;  // a member count without children: paths through it do not resolve
    }
    type->mpChildren = static_cast<cScubiTypeChild*>(table);
    for (std::uint32_t i = 0; i < count; ++i) {
        cScubiTypeChild* child = new (&type->mpChildren[i]) cScubiTypeChild{};
        child->Init();
        child->mOffset = members[i].mOffset;
        child->mArrayCount = members[i].mArrayCount;
        child->SetName(members[i].mpMemberName);
        // The member's type may not have been created yet. The child then points at the blank
        // record and picks up its size and interpolator once TypeCreate fills it. ChildrenFree
        // returns this reference.
        child->mpType = TypeRegister(members[i].mpTypeName);
    }
    return type;
}

// The type may be gone after this call, so the caller must drop its pointer.
void SCUBI::TypeUnRegister(cScubiType* type) {
    if (type != nullptr && --type->mRefCount <= 0) {
        TypeDestroy(type);
    }
}

// Ignores the reference count; TypeUnRegister is the counted way in. An attached converter holds a
// reference to its source type, so with balanced calls the converter list is empty by now.
void SCUBI::TypeDestroy(cScubiType* type) {
    if (type == nullptr) {
        return;
    }
    for (cScubiType** link = &mpTypes; *link != nullptr; link = &(*link)->mpNext) {
        if (*link == type) {
            *link = type->mpNext;
            break;
        }
    }
    ChildrenFree(type);
    type->DeInit();
    // The record was built by placement new in a block from scubi::Alloc, so it is destroyed by
    // hand and the block is freed separately.
    type->~cScubiType();
    scubi::Free(type);
}

// Takes a reference on both types and puts the converter at the head of the source's list, so
// ConverterFind meets the latest one first. The converter itself is linked, not copied: it must
// outlive the attachment and be detached before it is attached again.
void SCUBI::TypeConverterAttach(iScubiTypeConverter* converter, const char* src, const char* dst) {
    if (converter == nullptr) {
        return;
    }
    converter->mpTypeSrc = TypeRegister(src);
    converter->mpTypeDst = TypeRegister(dst);
    if (converter->mpTypeSrc != nullptr) {
        converter->mpNext = converter->mpTypeSrc->mpConverters;
        converter->mpTypeSrc->mpConverters = converter;
    }
}

void SCUBI::TypeConverterDetach(iScubiTypeConverter* converter) {
    if (converter == nullptr) {
        return;
    }
    // Unlinking comes before the releases below, because giving back the reference may destroy the
    // source type.
    if (cScubiType* src = converter->mpTypeSrc; src != nullptr) {
        for (iScubiTypeConverter** link = &src->mpConverters; *link != nullptr; link = &(*link)->mpNext) {
            if (*link == converter) {
                *link = converter->mpNext;
                break;
            }
        }
    }
    converter->mpNext = nullptr;
    TypeUnRegister(converter->mpTypeSrc);
    TypeUnRegister(converter->mpTypeDst);
    // With both types null, a second detach finds no list to search and releases nothing.
    converter->mpTypeSrc = nullptr;
    converter->mpTypeDst = nullptr;
}
