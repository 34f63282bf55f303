// The type records every hybrid and plug-in class registers before main, and the attribute tables that
// map level-data names onto seed fields and Tweak enumerators.
#pragma once
#include <array>
#include <cstdint>
#include <new>

#include "entities/hybrid_system/hybrid.h"
#include "foundation/hash/elf_hash.h"

// One named attribute. mTypeSize and mTypePointerFlag give the kind as level data stores it: 4 bytes (an
// integer, boolean or float; with the pointer flag, a string), 8 (an array reference) or 16 (a vector or
// resource identifier). The seed holds the native form: std::uint32_t, const char*, HybridArrayRef or
// four std::uint32_t.
struct HybridAttributeEntry {
    std::uint32_t mTypeSize;
    std::uint32_t mTypePointerFlag;
    std::uint32_t mOffset;  // in the class's seed
    std::uint32_t mEnum;    // position in the table; what Tweak receives
    const char* mpName;
    std::uint32_t mNameHash;  // the builders' own, else filled by the table

    [[nodiscard]] bool IsString() const { return mTypeSize == 4 && mTypePointerFlag != 0; }
    // Bytes the native value takes in a seed.
    [[nodiscard]] std::uint32_t NativeSize() const;
};

// Byte position of a field in a seed. Seeds derive from the seed header, so offsetof does not apply.
template <class Seed, class Field>
[[nodiscard]] std::uint32_t SeedOffset(Field Seed::*field) {
    const Seed seed{};
    return static_cast<std::uint32_t>(reinterpret_cast<const std::uint8_t*>(&(seed.*field)) -
                                      reinterpret_cast<const std::uint8_t*>(&seed));
}

// An attribute's name with its hash, worked out by the compiler: the tables are not hashed at start.
struct HybridAttributeName {
    consteval HybridAttributeName(const char* text) : mpText(text), mHash(ELFHASH::BuildHash(text)) {}
    const char* mpText;
    std::uint32_t mHash;
};

// Entry builders for the class tables, one for each kind of value (its size as stored, its pointer flag).
template <std::uint32_t TypeSize, std::uint32_t PointerFlag>
[[nodiscard]] constexpr HybridAttributeEntry AttrOfKind(std::uint32_t index, HybridAttributeName name,
                                                        std::uint32_t offset) {
    return {TypeSize, PointerFlag, offset, index, name.mpText, name.mHash};
}
inline constexpr auto AttrU32 = &AttrOfKind<4, 0>;
inline constexpr auto AttrString = &AttrOfKind<4, 1>;
inline constexpr auto AttrArray = &AttrOfKind<8, 0>;
inline constexpr auto Attr16 = &AttrOfKind<16, 0>;
[[nodiscard]] constexpr HybridAttributeEntry AttrEnd() {
    return {0, 0, 0, 0, nullptr, 0};
}

class HybridAttributeTable {
public:
    // Counts the entries up to the one with a null name, hashing the names no builder hashed (a hash of 0
    // is worked out again, and stays 0 if it is one); a null array counts 0.
    explicit HybridAttributeTable(HybridAttributeEntry* entries);

    // Copies the native value of the first entry with that hash into the seed at its offset; nothing for
    // an unknown hash or a null pointer.
    void BuildAttribute(std::uint32_t nameHash, const void* value, void* seed) const;
    void TweakHybridAttribute(const char* name, const void* value, Hybrid* hybrid) const;
    void TweakPluginAttribute(const char* name, const void* value, HybridPlugin* plugin) const;
    [[nodiscard]] const HybridAttributeEntry* Find(std::uint32_t nameHash) const;

    HybridAttributeEntry* mpEntries;
    std::uint32_t mEntryCount = 0;
};

inline constexpr std::uint32_t kPluginEnumCount = 119;  // enumeration values 0 to 118

struct HybridInfo {
    using Construct = Hybrid* (*)(void*);
    using SeedInit = void (*)(HybridSeed*);

    HybridInfo(const char* name, Construct construct, HybridPluginOffset* offsets, std::uint32_t* baseID,
               std::uint32_t size, std::uint32_t seedSize, HybridAttributeTable* attributes, SeedInit seedInit);

    const char* mpName;
    std::uint32_t mNameHash;
    Construct mfConstruct;
    SeedInit mfSeedInit;
    HybridPluginOffset* mpOffsets;
    std::array<std::uint8_t, kPluginEnumCount> mpFirstPluginOffset{};  // 0xFF: none of that value
    std::uint32_t* mpBaseID;
    std::uint32_t mSize;
    std::uint32_t mSeedSize;
    std::uint32_t mPlugInCount = 0;
    std::uint32_t mUsageCount = 0;
    HybridAttributeTable* mpAttributeTable;
    HybridInfo* mpNext;
};

struct HybridPluginInfo {
    using SeedInit = void (*)(HybridPluginSeed*);

    HybridPluginInfo(const char* name, std::uint32_t* baseID, std::uint32_t enumValue, std::uint32_t size,
                     std::uint32_t seedSize, HybridAttributeTable* attributes, SeedInit seedInit);

    const char* mpName;
    std::uint32_t mNameHash;
    std::uint32_t* mpBaseID;
    std::uint32_t mEnum;
    std::uint32_t mSize;
    std::uint32_t mSeedSize;
    std::uint32_t mUsageCount = 0;
    SeedInit mfPluginSeedInit;
    HybridAttributeTable* mpAttributeTable;
    HybridPluginInfo* mpNext;
};

// The lists the records push themselves onto during static initialisation, newest first. Constant
// initialised, so a record constructed before this unit's own initialisation still finds them.
struct HybridTypeLists {
    static inline HybridInfo* mpHybridInfosList = nullptr;
    static inline HybridPluginInfo* mpPluginInfosList = nullptr;
};

// A hybrid class's factory: constructs it in place and stamps its registry index.
template <class T>
Hybrid* ConstructHybrid(void* memory) {
    T* hybrid = new (memory) T();
    hybrid->mTypeID = T::mBaseID;
    return hybrid;
}
