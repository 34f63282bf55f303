/*
 * Creates, walks and frees chains of element headers. Shape::Create works out the block size from
 * the record, allocates through MemObject, lets TextureElement::CreateAt fill in the header and
 * marks the block as owned, which is what makes ShapeElement::Destroy free it later. Links and
 * data are kept as signed offsets from the header's own address, so copying a header elsewhere
 * breaks them. Without an allocator set beforehand, Create gives null.
 */
#include "render/shader/texture_shape.h"

#include <cstring>

namespace OrvikShape {

namespace {

constexpr std::array<std::uint8_t, 256> MakeBppTable() {
    std::array<std::uint8_t, 256> t{};
    for (const std::uint32_t type : {0x01u, 0x10u, 0x18u, 0x1Eu}) {
        t[type] = 4;
    }
    for (const std::uint32_t type : {0x02u, 0x11u, 0x12u, 0x19u}) {
        t[type] = 8;
    }
    for (const std::uint32_t type : {0x03u, 0x13u, 0x14u, 0x15u, 0x1Au}) {
        t[type] = 16;
    }
    t[0x04] = 24;
    t[0x05] = t[0x16] = 32;
    t[kTexelTypeYuv] = 12;
    return t;
}

constexpr std::uint32_t kHeaderBytes = sizeof(ElementInfo);

}  // namespace

const std::array<std::uint8_t, 256> gTexelTypeToBpp = MakeBppTable();

std::uint32_t KindOfType(std::uint32_t type) {
    switch (type) {
        case 0x69:
            return kKindSkipped128;
        case 0x6F:
            return kKindSkipped32;
        case 0x7C:
            return kKindSkipped16;
        case 0x81:
            return kKindSpecial;
        case 0x30:
        case 0x31:
        case 0x32:
        case 0x33:
            return kKindPalette;
        default:
            // The range test must come before the lookup, since type is a full 32-bit value and
            // the table has 256 entries.
            return type < gTexelTypeToBpp.size() && gTexelTypeToBpp[type] != 0 ? kKindTexture : kKindNone;
    }
}

void* MemObject::sAlloc(const char* name, std::uint32_t size, std::uint32_t alignment, std::uint32_t alignmentOffset,
                        std::uint32_t flags, const char* file, int line) {
    if (sAllocator == nullptr) {
        return nullptr;
    }
    // Each tag holds the address of the one before it, so passing the last one hands over the
    // whole list. The tags live on this stack frame and are gone once the call returns.
    const QV::TagValuePair tagName{QV::TagValuePair::kName, reinterpret_cast<std::uintptr_t>(name), nullptr};
    const QV::TagValuePair tagAlign{QV::TagValuePair::kAlignment, alignment, &tagName};
    const QV::TagValuePair tagOffset{QV::TagValuePair::kAlignmentOffset, alignmentOffset, &tagAlign};
    const QV::TagValuePair tagFlags{QV::TagValuePair::kFlags, flags, &tagOffset};
    const QV::TagValuePair tagFile{5, reinterpret_cast<std::uintptr_t>(file), &tagFlags};
    const QV::TagValuePair tagLine{6, static_cast<std::uintptr_t>(line), &tagFile};
    return sAllocator->Alloc(size, &tagLine);
}

void MemObject::sFree(void* block) {
    if (block != nullptr && sAllocator != nullptr) {
        sAllocator->Free(block, 0);
    }
}

ShapeElement* ShapeElement::GetNext() {
    const std::int32_t offset = next.Get();
    return offset == 0 ? nullptr : reinterpret_cast<ShapeElement*>(reinterpret_cast<std::uint8_t*>(this) + offset);
}

void* ShapeElement::GetData() {
    const std::int32_t offset = data.Get();
    return offset == 0 ? nullptr : reinterpret_cast<std::uint8_t*>(this) + offset;
}

bool ShapeElement::SetData(void* where, std::uint32_t bytes) {
    // The offset is signed, so the data may lie before or after the header, up to 2 GB away.
    const std::intptr_t distance = reinterpret_cast<std::intptr_t>(where) - reinterpret_cast<std::intptr_t>(this);
    if (distance < INT32_MIN || distance > INT32_MAX) {
        return false;
    }
    data = static_cast<std::int32_t>(distance);
    // The owned-data flag stays as it was: if it is set, Destroy frees the data given here.
    size = bytes;
    return true;
}

void ShapeElement::Destroy(ShapeElement* element) {
    if (element == nullptr) {
        return;
    }
    // The next element is located through this header, so the rest of the chain goes before the
    // header is freed; the data goes before the header for the same reason. The recursion is as
    // deep as the chain is long.
    Destroy(element->GetNext());
    if (element->GetOwnedDataFlag()) {
        MemObject::sFree(element->GetData());
    }
    if (element->GetOwnedFlag()) {
        MemObject::sFree(element);
    }
}

std::uint32_t TextureElement::GetCreateSize(const CreateStruct& cs) {
    return cs.externalData != 0 ? kHeaderBytes : 0;  // data storage of its own is not built here
}

TextureElement* TextureElement::CreateAt(void* memory, const CreateStruct& cs) {
    auto* e = static_cast<TextureElement*>(memory);
    std::memset(memory, 0, kHeaderBytes);
    std::uint32_t flags = kTexture | (cs.mipLevels & 0xFu) << 20;
    if (cs.switchBit1 == 1) {
        flags |= 1u << 1;
    }
    for (std::uint32_t i = 0; i < 9; ++i) {
        if (cs.switchBits8To16[i] == 1) {
            flags |= 1u << (8 + i);
        }
    }
    // Type 0x1C with one mip level and no switches gives 0x1C100001.
    e->typeAndFlags = (cs.texelType & 0xFFu) << 24 | flags;
    // Points just past the header, where a block of GetCreateSize bytes has no storage. SetData
    // has to supply the real address before the data is used.
    e->data = static_cast<std::int32_t>(kHeaderBytes);
    e->size = 0;
    e->param[0] = cs.param[0];
    e->param[1] = cs.param[1];
    e->width = cs.width & 0xFFFFu;
    e->height = cs.height & 0xFFFFu;
    e->next = 0;
    return e;
}

std::uint32_t Shape::GetCreateSize(const CreateStruct& cs) {
    // The mask must equal the texture bit exactly; a further bit also gives 0.
    return cs.elements == CreateStruct::kTextureElement ? TextureElement::GetCreateSize(cs) : 0;
}

Shape* Shape::CreateAt(void* memory, const CreateStruct& cs) {
    if (memory == nullptr || GetCreateSize(cs) == 0) {
        return nullptr;
    }
    return static_cast<Shape*>(static_cast<ShapeElement*>(TextureElement::CreateAt(memory, cs)));
}

Shape* Shape::Create(const CreateStruct& cs, std::uint32_t flags) {
    const std::uint32_t bytes = GetCreateSize(cs);
    if (bytes == 0) {
        return nullptr;
    }
    void* const block = MemObject::sAlloc("cr_shp", bytes, 32, 32, flags, __FILE__, __LINE__);
    Shape* const shape = CreateAt(block, cs);
    if (shape != nullptr) {
        // Ownership is set here and not in CreateAt, so a shape built in the caller's own memory
        // is left alone by Destroy. Flag bit 1 is cleared even when switchBit1 asked for it.
        const std::uint32_t word = shape->typeAndFlags.Get();
        shape->typeAndFlags = (word & ~(1u << 1)) | kOwned;
    }
    return shape;
}

ShapeElement* Shape::GetElement(std::uint32_t kind) {
    for (ShapeElement* e = this; e != nullptr; e = e->GetNext()) {
        if (KindOfType(e->GetType()) == kind) {
            return e;
        }
    }
    return nullptr;
}

}  // namespace OrvikShape
