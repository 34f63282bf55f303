/*
 * Resolves attribute names for level data and describes each type to the rest of the system. An
 * attribute table turns a name hash into an entry, whose offset places a value in a seed and whose
 * enumerator goes to a live object's Tweak. Each type record hashes its name and links itself into
 * a shared static list while it is constructed, so a record must outlive the use of that list.
 */
#include "entities/hybrid_system/hybrid_registry.h"

#include <cstring>

#include "foundation/hash/elf_hash.h"

// The result is the native size, not the stored one: a string stored in 4 bytes takes a whole
// pointer, 8 bytes on a 64-bit build. An unlisted kind gives 0, so BuildAttribute copies nothing
// for it.
std::uint32_t HybridAttributeEntry::NativeSize() const {
    switch (mTypeSize) {
        case 4:
            return mTypePointerFlag != 0 ? static_cast<std::uint32_t>(sizeof(const char*)) : 4u;
        case 8:
            return static_cast<std::uint32_t>(sizeof(HybridArrayRef));
        case 16:
            return 16;
        default:
            return 0;
    }
}

// Hashes are written into the caller's array, which must stay alive and writable and must end with
// a null name to stop the loop.
HybridAttributeTable::HybridAttributeTable(HybridAttributeEntry* entries) : mpEntries(entries) {
    for (HybridAttributeEntry* entry = entries; entry != nullptr && entry->mpName != nullptr; ++entry) {
        if (entry->mNameHash == 0) {
            entry->mNameHash = ELFHASH::BuildHash(entry->mpName);
        }
        ++mEntryCount;
    }
}

const HybridAttributeEntry* HybridAttributeTable::Find(std::uint32_t nameHash) const {
    for (std::uint32_t i = 0; i < mEntryCount; ++i) {
        if (mpEntries[i].mNameHash == nameHash) {
            return &mpEntries[i];
        }
    }
    return nullptr;
}

// The value must already be in native form, and the seed must be of the class the offsets were
// taken from.
void HybridAttributeTable::BuildAttribute(std::uint32_t nameHash, const void* value, void* seed) const {
    if (value == nullptr || seed == nullptr) {
        return;
    }
    if (const HybridAttributeEntry* entry = Find(nameHash)) {
        std::memcpy(static_cast<std::uint8_t*>(seed) + entry->mOffset, value, entry->NativeSize());
    }
}

void HybridAttributeTable::TweakHybridAttribute(const char* name, const void* value, Hybrid* hybrid) const {
    if (name == nullptr || value == nullptr || hybrid == nullptr) {
        return;
    }
    if (const HybridAttributeEntry* entry = Find(ELFHASH::BuildHash(name))) {
        hybrid->Tweak(entry->mEnum, value);
    }
}

void HybridAttributeTable::TweakPluginAttribute(const char* name, const void* value, HybridPlugin* plugin) const {
    if (name == nullptr || value == nullptr || plugin == nullptr) {
        return;
    }
    if (const HybridAttributeEntry* entry = Find(ELFHASH::BuildHash(name))) {
        plugin->Tweak(entry->mEnum, value);
    }
}

HybridInfo::HybridInfo(const char* name, Construct construct, HybridPluginOffset* offsets, std::uint32_t* baseID,
                       std::uint32_t size, std::uint32_t seedSize, HybridAttributeTable* attributes, SeedInit seedInit)
    : mpName(name),
      mNameHash(ELFHASH::BuildHash(name)),
      mfConstruct(construct),
      mfSeedInit(seedInit != nullptr ? seedInit : &HybridSeed_Init),
      mpOffsets(offsets),
      mpBaseID(baseID),
      mSize(size),
      mSeedSize(seedSize),
      mpAttributeTable(attributes),
      mpNext(HybridTypeLists::mpHybridInfosList) {
    // mpNext took the old head in the initialiser list, so replacing the head here loses no
    // record.
    HybridTypeLists::mpHybridInfosList = this;
    mpFirstPluginOffset.fill(0xFF);
    // Keeps the index of the first entry for each value: entries with values 5, 9, 5 give slot 5
    // index 0, slot 9 index 1 and a plug-in count of 3. A value of 119 or more is counted but gets
    // no slot.
    for (std::uint32_t i = 0; offsets != nullptr && offsets[i].Enum() != HybridPluginOffset::kEndEnum; ++i) {
        const std::uint32_t value = offsets[i].Enum();
        if (value < kPluginEnumCount && mpFirstPluginOffset[value] == 0xFF) {
            mpFirstPluginOffset[value] = static_cast<std::uint8_t>(i);
        }
        ++mPlugInCount;
    }
}

HybridPluginInfo::HybridPluginInfo(const char* name, std::uint32_t* baseID, std::uint32_t enumValue, std::uint32_t size,
                                   std::uint32_t seedSize, HybridAttributeTable* attributes, SeedInit seedInit)
    : mpName(name),
      mNameHash(ELFHASH::BuildHash(name)),
      mpBaseID(baseID),
      mEnum(enumValue),
      mSize(size),
      mSeedSize(seedSize),
      mfPluginSeedInit(seedInit),
      mpAttributeTable(attributes),
      mpNext(HybridTypeLists::mpPluginInfosList) {
    HybridTypeLists::mpPluginInfosList = this;
}
