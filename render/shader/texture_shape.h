// Texture shapes built in memory: a block holding a chain of element headers, each describing a piece
// of data and locating it by an offset from the header. Here one kind is built: a texture element
// whose data lies outside the block (the movie decoder's current frame).
#pragma once
#include <array>
#include <cstdint>

#include "foundation/image/byte_order.h"
#include "foundation/memory/allocator.h"

namespace OrvikShape {

// Bits per texel by texel type; 0 for types that are not texel formats. Type 28 is a YUV image with two
// quarter-size chroma planes.
extern const std::array<std::uint8_t, 256> gTexelTypeToBpp;
inline constexpr std::uint32_t kTexelTypeYuv = 28;

enum eElementKind : std::uint32_t {
    kKindNone = 0,
    kKindSpecial = 1,
    kKindTexture = 2,
    kKindPalette = 4,
    kKindSkipped16 = 16,
    kKindSkipped32 = 32,
    kKindSkipped128 = 128,
};
[[nodiscard]] std::uint32_t KindOfType(std::uint32_t type);

// The creation record, zero until filled.
struct CreateStruct {
    static constexpr std::uint32_t kTextureElement = 1u << 1;

    void Init() { *this = CreateStruct{}; }

    std::uint32_t elements = 0;  // bit 1: a texture element
    std::uint32_t texelType = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t param[2] = {};  // the element's two parameter words
    std::uint32_t mipLevels = 0;
    std::uint32_t switchBit1 = 0;  // each of these, when 1, sets its flag bit
    std::uint32_t switchBits8To16[9] = {};
    std::uint32_t externalData = 0;  // nonzero: the texture element has no data storage of its own
};

// The library's allocator.
class MemObject {
public:
    static void* sAlloc(const char* name, std::uint32_t size, std::uint32_t alignment, std::uint32_t alignmentOffset,
                        std::uint32_t flags, const char* file, int line);
    static void sFree(void* block);
    static inline QV::Allocator::IAllocator* sAllocator = nullptr;
};

class GraphObject {
public:
    [[nodiscard]] static QV::Allocator::IAllocator* GetAllocator() { return MemObject::sAllocator; }
    static void SetAllocator(QV::Allocator::IAllocator* allocator) { MemObject::sAllocator = allocator; }
};

// An element header: big-endian words.
struct ElementInfo {
    static constexpr std::uint32_t kTexture = 1u << 0;
    static constexpr std::uint32_t kOwned = 1u << 2;
    static constexpr std::uint32_t kOwnedData = 1u << 3;

    Image::BeU32 typeAndFlags;  // 0x00: type in bits 24-31, flags below; mip levels in flag bits 20-23
    Image::BeI32 next;          // 0x04: from this header, 0 for the last
    Image::BeI32 data;          // 0x08: from this header, 0 for none
    Image::BeU32 size;          // 0x0C
    Image::BeU32 param[2];      // 0x10
    Image::BeU32 width;         // 0x18
    Image::BeU32 height;        // 0x1C

    [[nodiscard]] std::uint32_t GetType() const { return typeAndFlags.Get() >> 24; }
    [[nodiscard]] std::uint32_t GetFlag(std::uint32_t mask) const { return typeAndFlags.Get() & 0xFFFFFFu & mask; }
};
static_assert(sizeof(ElementInfo) == 32);

class ShapeElement : public ElementInfo {
public:
    [[nodiscard]] ShapeElement* GetNext();
    [[nodiscard]] void* GetData();
    [[nodiscard]] bool GetOwnedFlag() const { return GetFlag(kOwned) != 0; }
    [[nodiscard]] bool GetOwnedDataFlag() const { return GetFlag(kOwnedData) != 0; }
    // Points the element at data elsewhere; false (unchanged) when the distance does not fit an offset.
    bool SetData(void* data, std::uint32_t bytes);
    // Frees the following elements first, then this one's data and itself where they are owned.
    static void Destroy(ShapeElement* element);
};

class TextureElement : public ShapeElement {
public:
    [[nodiscard]] static std::uint32_t GetCreateSize(const CreateStruct& cs);
    static TextureElement* CreateAt(void* memory, const CreateStruct& cs);
};

class Shape : public ShapeElement {
public:
    // The only shape built here is one texture element with external data; any other record gives 0
    // and Create gives null.
    [[nodiscard]] static std::uint32_t GetCreateSize(const CreateStruct& cs);
    [[nodiscard]] static Shape* Create(const CreateStruct& cs, std::uint32_t flags);
    static Shape* CreateAt(void* memory, const CreateStruct& cs);

    [[nodiscard]] ShapeElement* GetElement(std::uint32_t kind);
    [[nodiscard]] ShapeElement* GetTexture() { return GetElement(kKindTexture); }
};

}  // namespace OrvikShape
