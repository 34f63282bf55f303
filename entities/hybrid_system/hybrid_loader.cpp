/*
 * Turns a big-endian entity asset into a live hybrid and removes it when the asset is unloaded. A
 * checking pass first validates the asset and decodes known attributes into a list. Only then are
 * the references registered, a chain of seeds built in a static buffer, the attributes written
 * into it and the seed given to the manager. Names, strings and arrays still point into the asset,
 * so it must stay in memory while they are used. Further down, tweak functions change live hybrids
 * by path. The static buffers and tables have no lock, so calls must not overlap.
 */
#include "entities/hybrid_system/hybrid_loader.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <vector>

#include "assets/manager/asset_manager.h"
#include "entities/hybrid_reference/hybrid_ref.h"
#include "entities/hybrid_system/hybrid_manager.h"
#include "foundation/hash/elf_hash.h"
#include "platform/os/os_report.h"

namespace {

HybridAssetHandler gHybridAssetHandler;

// Every accepted asset by its address, with the live references made from its records. A reference does
// not fit in a 20-byte record on this host, so the records stay as they are and their references live
// here. Unloading hands the asset over without its size; only an asset recorded here is acted on.
struct AssetReferences {
    // A heap array keeps its address when the map rehashes or the entry is moved, which matters
    // because seed arrays point straight into it.
    std::unique_ptr<HybridRef[]> refs;
    std::uint32_t count = 0;
};
std::unordered_map<const void*, AssetReferences>& ReferenceTables() {
    // Built on first use, so it is ready whatever the order of static initialisation.
    static std::unordered_map<const void*, AssetReferences> tables;
    return tables;
}

// Reads byte by byte, so neither host byte order nor alignment matters: 00 00 01 2C gives 300. The
// caller must have checked that four bytes are there.
[[nodiscard]] std::uint32_t ReadBe32(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

// One attribute value decoded into its native form, to be written into a seed once the asset is accepted.
struct DecodedAttribute {
    const HybridAttributeTable* table;
    std::uint32_t nameHash;
    std::uint32_t pluginEnum;  // with pluginIndex, the plug-in seed; kNoPlugin for the hybrid seed
    std::uint32_t pluginIndex;
    // Holds an array reference or four 32-bit words, whichever is larger. Decode copies a numeric
    // kind here by its mTypeSize, so a new kind must not exceed this.
    alignas(8) std::uint8_t value[sizeof(HybridArrayRef) > 16 ? sizeof(HybridArrayRef) : 16];
};
// Enumeration values in the offset tables have 16 bits, so none can equal this marker.
constexpr std::uint32_t kNoPlugin = 0xFFFFFFFFu;

// The checking pass: reads every field once, bounded by the asset's size, and decodes what will be
// written. Nothing outside this object changes until it has accepted the whole asset.
class EntityAssetReader {
public:
    EntityAssetReader(std::uint8_t* data, std::uint32_t size, const char* name)
        : mData(data), mSize(size), mName(name != nullptr ? name : "?") {}

    bool Read() {
        // The fixed header fields are read below without Need, so kEntityHeaderSize has to cover
        // them all, up to byte 96.
        if (mSize < kEntityHeaderSize) {
            return Fail(mSize, "truncated header");
        }
        if (Word(0) != kEntityAssetMagic) {
            return Fail(0, "wrong magic");
        }
        // Fixups come first, because each later pointer check looks in mRelocated.
        if (!ReadFixups() || !ReadReferenceTable()) {
            return false;
        }
        if (!ReadPointer(24, mEntityName)) {
            return false;
        }
        mClassHash = Word(28);
        // An unknown class is not an error here. The rest is still walked with a null table, so a
        // damaged asset is refused either way, and HybridLoader_HybridCreate deals with the
        // missing class.
        mClass = gHybridManager.GetpHybridInfoByNameHash(mClassHash);
        // Sixteen words from offset 32 end at 96, where the attributes begin. The bits are copied,
        // not converted: 0x3F800000 becomes 1.0f. This needs cMatrix to start with sixteen
        // contiguous floats.
        for (std::uint32_t i = 0; i < 16; ++i) {
            const std::uint32_t bits = Word(32 + 4 * i);
            std::memcpy(reinterpret_cast<float*>(&mMatrix) + i, &bits, 4);
        }
        std::uint32_t at = 96;
        const HybridAttributeTable* classTable = mClass != nullptr ? mClass->mpAttributeTable : nullptr;
        if (!ReadAttributes(at, classTable, kNoPlugin, 0)) {
            return false;
        }
        if (!Need(at, 4, "plug-in block count")) {
            return false;
        }
        const std::uint32_t blocks = Word(at);
        at += 4;
        // The block count needs no check of its own: a block takes at least 12 bytes, for index,
        // name hash and attribute count, so Need ends the loop on an inflated count.
        for (std::uint32_t b = 0; b < blocks; ++b) {
            if (!Need(at, 12, "plug-in block")) {
                return false;
            }
            const std::uint32_t index = Word(at);
            const HybridPluginInfo* plugin = gHybridManager.GetpPluginInfoByNameHash(Word(at + 4));
            // A block for a type or index the class does not embed is stepped over.
            const bool used = mClass != nullptr && plugin != nullptr && ClassEmbeds(plugin->mEnum, index);
            at += 8;
            // A null table makes ReadAttributes check lengths and move at past the block without
            // decoding anything.
            if (!ReadAttributes(at, used ? plugin->mpAttributeTable : nullptr, used ? plugin->mEnum : kNoPlugin,
                                index)) {
                return false;
            }
        }
        return true;
    }

    [[nodiscard]] const std::string& Error() const { return mError; }

    // The fields below are the result, to be used only after Read has returned true.
    std::uint8_t* mData;
    std::uint32_t mSize;
    const char* mName;
    std::string mError;
    std::vector<bool> mRelocated;  // by 4-byte field: listed in the fixup table
    std::uint32_t mRefOffset = 0;
    std::uint32_t mRefCount = 0;
    const char* mEntityName = nullptr;
    std::uint32_t mClassHash = 0;
    const HybridInfo* mClass = nullptr;
    cMatrix mMatrix;
    std::vector<DecodedAttribute> mAttributes;
    // Arrays are decoded before their references exist, so the place is noted here and the pointer
    // filled in after acceptance. The attribute is an index because mAttributes may reallocate as
    // it grows.
    struct ArrayFixup {
        std::size_t attribute;
        std::uint32_t firstRecord;  // kNoPlugin: not a run of reference records
        std::uint32_t offset;
    };
    std::vector<ArrayFixup> mArrays;

private:
    [[nodiscard]] std::uint32_t Word(std::uint32_t offset) const { return ReadBe32(mData + offset); }

    // Returns false so that a check can report and leave in one statement. A message over 255
    // characters is cut.
    bool Fail(std::uint32_t offset, const char* what) {
        char text[256];
        std::snprintf(text, sizeof text, "Entity asset %s refused at offset 0x%X: %s", mName, offset, what);
        mError = text;
        return false;
    }

    bool Need(std::uint32_t offset, std::uint64_t bytes, const char* what) {
        // The sum is done in 64 bits: in 32 bits, offset 0xFFFFFFF8 plus 16 would wrap to 8 and
        // pass.
        if (std::uint64_t{offset} + bytes > mSize) {
            return Fail(offset, (std::string("truncated ") + what).c_str());
        }
        return true;
    }

    bool ReadFixups() {
        const std::uint32_t count = Word(4);
        const std::uint32_t table = Word(8);
        // Fixups may not repeat, so there can be no more than the asset has 4-byte fields.
        if (count > mSize / 4 || (count > 0 && (table % 4 != 0 || std::uint64_t{table} + 4ull * count > mSize))) {
            return Fail(8, "fixup table out of range");
        }
        mRelocated.assign(mSize / 4, false);
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::uint32_t field = Word(table + 4 * i);
            if (field % 4 != 0) {
                return Fail(table + 4 * i, "misaligned fixup");
            }
            // Also keeps the index into mRelocated in range. With 103 bytes there are 25 entries;
            // field 100 would need byte 103 and is refused, so 96, entry 24, is the last.
            if (std::uint64_t{field} + 4 > mSize) {
                return Fail(table + 4 * i, "fixup out of range");
            }
            if (mRelocated[field / 4]) {
                return Fail(table + 4 * i, "repeated fixup");
            }
            // The target must lie inside the asset, which lets ReadPointer search from it. The
            // field itself is not rewritten, so the asset can be read again later.
            if (Word(field) >= mSize) {
                return Fail(field, "relocated offset out of range");
            }
            mRelocated[field / 4] = true;
        }
        return true;
    }

    bool ReadReferenceTable() {
        mRefCount = Word(12);
        mRefOffset = Word(16);
        if (mRefCount == 0) {
            return true;
        }
        // After these tests the table's end fits in 32 bits, which the plain 32-bit range test in
        // Decode depends on.
        if (mRefOffset % 4 != 0 || mRefCount > mSize / kEntityReferenceRecordSize ||
            std::uint64_t{mRefOffset} + std::uint64_t{mRefCount} * kEntityReferenceRecordSize > mSize) {
            return Fail(16, "reference table out of range");
        }
        return true;
    }

    // A pointer field: a relocated offset, or 0 (none) when not relocated.
    bool ReadPointer(std::uint32_t field, const char*& text) {
        text = nullptr;
        if (!mRelocated[field / 4]) {
            if (Word(field) != 0) {
                return Fail(field, "pointer field without a fixup");
            }
            return true;
        }
        const std::uint32_t offset = Word(field);
        // The search stops at the asset's end, so a string that runs off it is refused. The text
        // returned points into the asset.
        const void* end = std::memchr(mData + offset, 0, mSize - offset);
        if (end == nullptr) {
            return Fail(offset, "unterminated string");
        }
        text = reinterpret_cast<const char*>(mData + offset);
        return true;
    }

    // index counts among entries of the same enumeration value, and goes down only on a match.
    // With values 5, 7, 5, index 1 of 5 passes the first entry and is found at the third. mClass
    // must not be null.
    [[nodiscard]] bool ClassEmbeds(std::uint32_t enumValue, std::uint32_t index) const {
        for (std::uint32_t i = 0; i < mClass->mPlugInCount; ++i) {
            if (mClass->mpOffsets[i].Enum() == enumValue && index-- == 0) {
                return true;
            }
        }
        return false;
    }

    bool ReadAttributes(std::uint32_t& at, const HybridAttributeTable* table, std::uint32_t pluginEnum,
                        std::uint32_t pluginIndex) {
        if (!Need(at, 4, "attribute count")) {
            return false;
        }
        const std::uint32_t count = Word(at);
        at += 4;
        // A record takes at least 8 bytes, so a larger count cannot be real. Need has already
        // shown that at is within mSize, so the subtraction cannot wrap.
        if (count > (mSize - at) / 8) {
            return Fail(at - 4, "attribute count overruns the asset");
        }
        for (std::uint32_t i = 0; i < count; ++i) {
            if (!Need(at, 8, "attribute record")) {
                return false;
            }
            const std::uint32_t hash = Word(at);
            const std::uint32_t length = Word(at + 4);
            const std::uint32_t value = at + 8;
            if (!Need(value, length, "attribute value")) {
                return false;
            }
            // Attributes missing from the table are stepped over by their length, so an asset may
            // carry more than the class knows.
            const HybridAttributeEntry* entry = table != nullptr ? table->Find(hash) : nullptr;
            if (entry != nullptr && !Decode(*entry, value, length, table, hash, pluginEnum, pluginIndex)) {
                return false;
            }
            // No padding is skipped, so after a value of odd length the next record starts at an
            // unaligned offset. Decode has to allow for that.
            at = value + length;
        }
        return true;
    }

    bool Decode(const HybridAttributeEntry& entry, std::uint32_t value, std::uint32_t length,
                const HybridAttributeTable* table, std::uint32_t hash, std::uint32_t pluginEnum,
                std::uint32_t pluginIndex) {
        // A longer value is accepted and its surplus ignored.
        if (length < entry.mTypeSize) {
            return Fail(value, "attribute value shorter than its kind");
        }
        DecodedAttribute decoded{table, hash, pluginEnum, pluginIndex, {}};
        if (entry.IsString()) {
            const char* text = nullptr;
            // Fixups are multiples of 4, so an unaligned field cannot be listed and may only hold
            // 0, for no string.
            if (value % 4 != 0) {
                if (Word(value) != 0) {
                    return Fail(value, "pointer field without a fixup");
                }
            } else if (!ReadPointer(value, text)) {
                return false;
            }
            std::memcpy(decoded.value, &text, sizeof text);
        } else if (entry.mTypeSize == 8) {
            // A size of 8 means an array: a count word, then an offset word.
            const std::uint32_t count = Word(value);
            std::uint32_t offset = 0;
            if (value % 4 == 0 && mRelocated[(value + 4) / 4]) {
                offset = Word(value + 4);
            } else if (Word(value + 4) != 0) {
                return Fail(value + 4, "pointer field without a fixup");
            }
            std::uint32_t firstRecord = kNoPlugin;
            // An offset inside the reference table names a run of records. With the table at 200
            // and three 20-byte records, offset 220 is record 1 and allows a count of up to 2,
            // while 230 falls between records and is refused.
            if (offset != 0 && mRefCount > 0 && offset >= mRefOffset &&
                offset < mRefOffset + mRefCount * kEntityReferenceRecordSize) {
                const std::uint32_t record = (offset - mRefOffset) / kEntityReferenceRecordSize;
                if ((offset - mRefOffset) % kEntityReferenceRecordSize != 0 || count > mRefCount - record) {
                    return Fail(value, "reference run outside the reference table");
                }
                firstRecord = record;
            }
            const HybridArrayRef array{count, nullptr};
            std::memcpy(decoded.value, &array, sizeof array);
            // The size is taken before the push_back below, so it is the index this attribute is
            // about to get.
            mArrays.push_back({mAttributes.size(), firstRecord, offset});
        } else {
            const std::uint32_t words = entry.mTypeSize / 4;
            for (std::uint32_t w = 0; w < words; ++w) {
                const std::uint32_t word = Word(value + 4 * w);
                std::memcpy(decoded.value + 4 * w, &word, 4);
            }
        }
        mAttributes.push_back(decoded);
        return true;
    }
};

HybridPluginSeed* FindSeedByEnum(HybridSeed* seed, std::uint32_t enumValue, std::uint32_t index) {
    // Starts after the hybrid seed and relies on the end header to stop, so the chain must be
    // complete.
    for (HybridSeedHeader* header = seed->Next(); header->mType != kHybridSeedEnd; header = header->Next()) {
        if (header->mType == kHybridSeedPlugin && header->mID == enumValue && header->mIndex == index) {
            return static_cast<HybridPluginSeed*>(header);
        }
    }
    return nullptr;
}

}  // namespace

// False covers an unknown class as well as a refused asset, although in the first case the
// references have been registered.
bool HybridAssetHandler::Init(void* data, std::uint32_t size, cVoskFileIdentifier* id) {
    return HybridLoader_HybridCreate(data, size, id != nullptr ? id->mpFileName : nullptr) != 0;
}

bool HybridAssetHandler::DeInit(void* data, std::uint32_t size, cVoskFileIdentifier* id) {
    return HybridLoader_HybridDelete(data, size, id) != 0;
}

void HybridAssetHandlerAdd() {
    gVoskAssetManager.AssetHandlerAdd(&gHybridAssetHandler, "Entity");
}

void HybridAssetHandlerRemove() {
    gVoskAssetManager.AssetHandlerRemove(&gHybridAssetHandler);
}

// Lays out the hybrid seed, one plug-in seed for each offset entry and an end header. Sizes are
// rounded up to 16: 100 bytes take 112, and 40 take 48. The total is checked against capacity
// before the first write, so a null result leaves the buffer as it was.
HybridInfo* CreateHybridSeed(std::uint32_t classNameHash, HybridSeed* seed, std::uint32_t capacity) {
    HybridInfo* info = gHybridManager.GetpHybridInfoByNameHash(classNameHash);
    if (info == nullptr || seed == nullptr) {
        return nullptr;
    }
    std::uint64_t needed = RoundUp16(info->mSeedSize) + sizeof(HybridSeedHeader);
    for (std::uint32_t i = 0; i < info->mPlugInCount; ++i) {
        const HybridPluginInfo* plugin = gHybridManager.PluginInfoAt(info->mpOffsets[i].PluginTypeID());
        needed += RoundUp16(plugin != nullptr ? plugin->mSeedSize : sizeof(HybridPluginSeed));
    }
    if (needed > capacity || info->mSeedSize < sizeof(HybridSeed)) {
        return nullptr;
    }
    // The header goes in before the init call because HybridSeed_Init clears as many bytes as
    // mSize says.
    seed->mType = kHybridSeedHybrid;
    seed->mID = *info->mpBaseID;
    seed->mIndex = 0;
    seed->mSize = RoundUp16(info->mSeedSize);
    info->mfSeedInit(seed);
    HybridSeedHeader* header = seed->Next();
    for (std::uint32_t i = 0; i < info->mPlugInCount; ++i) {
        const HybridPluginOffset& entry = info->mpOffsets[i];
        const HybridPluginInfo* plugin = gHybridManager.PluginInfoAt(entry.PluginTypeID());
        header->mType = kHybridSeedPlugin;
        header->mID = entry.Enum();
        header->mIndex = 0;
        header->mSize = RoundUp16(plugin != nullptr ? plugin->mSeedSize : sizeof(HybridPluginSeed));
        auto* pluginSeed = static_cast<HybridPluginSeed*>(header);
        // The common clearing runs first, so the type's own init can put its defaults on zeroed
        // memory.
        HybridPluginSeed_Init(pluginSeed);
        if (plugin != nullptr && plugin->mfPluginSeedInit != nullptr) {
            plugin->mfPluginSeedInit(pluginSeed);
        }
        header = header->Next();
    }
    header->mType = kHybridSeedEnd;
    header->mID = header->mIndex = header->mSize = 0;
    // The k-th seed of one enumeration value carries index k.
    for (HybridSeedHeader* a = seed->Next(); a->mType != kHybridSeedEnd; a = a->Next()) {
        for (HybridSeedHeader* b = a->Next(); b->mType != kHybridSeedEnd; b = b->Next()) {
            if (b->mID == a->mID) {
                ++b->mIndex;
            }
        }
    }
    return info;
}

HybridPluginSeed* FindSeed(HybridSeed* seed, std::uint32_t pluginNameHash, std::uint32_t index) {
    const HybridPluginInfo* plugin = gHybridManager.GetpPluginInfoByNameHash(pluginNameHash);
    return plugin != nullptr && seed != nullptr ? FindSeedByEnum(seed, plugin->mEnum, index) : nullptr;
}

// Returns 1 only when a hybrid was made. A refused asset is reported, copied to error if given,
// and changes nothing else. When the class is unknown or the manager creates nothing, error is not
// touched and the references stay registered until the asset is deleted.
int HybridLoader_HybridCreate(void* data, std::uint32_t size, const char* assetName, std::string* error) {
    // Null data is given size 0, so the header check refuses it before any byte is read.
    EntityAssetReader reader(static_cast<std::uint8_t*>(data), data != nullptr ? size : 0, assetName);
    if (!reader.Read()) {
        OSReport("%s\n", reader.Error().c_str());
        if (error != nullptr) {
            *error = reader.Error();
        }
        return 0;
    }

    ReferenceTables().erase(data);  // a copy loaded again in the same place lets its old references go
    AssetReferences references;
    if (reader.mRefCount > 0) {
        references.refs = std::make_unique<HybridRef[]>(reader.mRefCount);
        references.count = reader.mRefCount;
        for (std::uint32_t i = 0; i < reader.mRefCount; ++i) {
            references.refs[i].Register(ReadBe32(reader.mData + reader.mRefOffset + i * kEntityReferenceRecordSize));
        }
    }
    // Taken before the move, and still valid after it, because moving a unique_ptr leaves the
    // array where it is.
    HybridRef* const refs = references.refs.get();
    ReferenceTables()[data] = std::move(references);

    // The next load overwrites this buffer, so nothing may keep a pointer into the seed after
    // creation.
    alignas(16) static std::uint8_t scratch[kHybridSeedScratchSize];
    auto* seed = reinterpret_cast<HybridSeed*>(scratch);
    if (reader.mClass == nullptr || CreateHybridSeed(reader.mClassHash, seed, sizeof scratch) == nullptr) {
        return 0;  // unknown class: the references stay registered with the asset
    }
    // Reference runs point at the live references, not at the asset's records. Other arrays point
    // into the asset with its base and size beside them; their elements have not been decoded
    // here.
    for (const auto& array : reader.mArrays) {
        HybridArrayRef value;
        std::memcpy(&value, reader.mAttributes[array.attribute].value, sizeof value);
        if (array.firstRecord != kNoPlugin) {
            value.mpData = refs + array.firstRecord;
        } else if (array.offset != 0) {
            value.mpData = reader.mData + array.offset;
            value.mpAsset = reader.mData;
            value.mAssetSize = reader.mSize;
        }
        std::memcpy(reader.mAttributes[array.attribute].value, &value, sizeof value);
    }
    for (const DecodedAttribute& attribute : reader.mAttributes) {
        void* target = seed;
        if (attribute.pluginEnum != kNoPlugin) {
            target = FindSeedByEnum(seed, attribute.pluginEnum, attribute.pluginIndex);
        }
        // A seed smaller than its table expects (its plug-in type is not registered, so the seed was made
        // at the least size) cannot take the attribute: writing it would run into the next seed's header.
        const HybridAttributeEntry* entry = target != nullptr ? attribute.table->Find(attribute.nameHash) : nullptr;
        if (entry != nullptr &&
            std::uint64_t{entry->mOffset} + entry->NativeSize() <= static_cast<HybridSeedHeader*>(target)->mSize) {
            attribute.table->BuildAttribute(attribute.nameHash, attribute.value, target);
        }
    }
    // Written last, because building the seed resets both the name and the position.
    seed->mpEntityName = reader.mEntityName;
    seed->mPosition = reader.mMatrix;
    return gHybridManager.HybridCreate(seed) != nullptr ? 1 : 0;
}

// The table is found by the asset's address, but the hybrid by the name hash in id. The references
// are therefore released even when no hybrid is found and 0 is returned.
int HybridLoader_HybridDelete(void* data, std::uint32_t, const cVoskFileIdentifier* id) {
    const auto found = ReferenceTables().find(data);
    if (found == ReferenceTables().end()) {
        return 0;  // refused or never loaded: no hybrid came from it
    }
    ReferenceTables().erase(found);  // unregisters every reference of the asset
    const std::uint32_t hash = id != nullptr ? id->mNameHash : 0;
    Hybrid* hybrid = gHybridManager.GetpHybridFromEntityNameHash(hash);
    if (hybrid == nullptr) {
        OSReport("not found - %x\n", hash);
        return 0;
    }
    gHybridManager.HybridDestroy(hybrid);
    return 1;
}

// Leaves the reference tables alone; an asset's references go when that asset is deleted.
int HybridLoader_HybridsDeleteAll() {
    gHybridManager.DestroyAll();
    return 1;
}

// The result points into the table, so it is valid until the asset is deleted or loaded again at
// the same address. An asset without references gives null and 0, like an unknown one.
HybridRef* HybridLoader_References(const void* data, std::uint32_t* count) {
    const auto found = ReferenceTables().find(data);
    if (found == ReferenceTables().end()) {
        if (count != nullptr) {
            *count = 0;
        }
        return nullptr;
    }
    if (count != nullptr) {
        *count = found->second.count;
    }
    return found->second.refs.get();
}

// Splits a path at its dots into strings stored one after another in mStringSpace:
// "1.Door.Light.Colour" gives four, each with its hash. The next Build overwrites them.
void HybridAttTokeniser::Build(const char* path) {
    mStringCount = 0;
    for (std::uint32_t i = 0; i < kMaxStrings; ++i) {
        mpStrings[i] = nullptr;
        mHashes[i] = 0;
    }
    if (path == nullptr) {
        return;
    }
    std::uint32_t stored = 0;
    std::uint32_t start = 0;
    const auto close = [&] {
        mStringSpace[stored] = 0;
        mpStrings[mStringCount] = &mStringSpace[start];
        mHashes[mStringCount] = ELFHASH::BuildHash(&mStringSpace[start]);
        ++mStringCount;
    };
    // Stops one byte short of the space to leave room for the last terminator. What does not fit
    // is dropped without notice.
    for (const char* c = path; *c != 0 && mStringCount < kMaxStrings && stored < kSpace - 1; ++c) {
        if (*c == '.') {
            close();
            start = ++stored;
        } else {
            mStringSpace[stored++] = *c;
        }
    }
    // A path that ends in a dot adds no empty string, though "a..b" does give an empty one in the
    // middle.
    if (mStringCount < kMaxStrings && stored > start) {
        close();
    }
}

// The path reads index, class, plug-in type, attribute. "1.Door.Light.Colour" changes Colour in
// the second Light plug-in; naming the class twice, as in "0.Door.Door.Colour", changes the hybrid
// itself. A result of 1 means that a table was asked, not that it had the attribute.
int HybridLoader_HybridTweak(const char* entityName, const char* path, const void* value) {
    Hybrid* hybrid = gHybridManager.GetpHybridFromEntityName(entityName, 0);
    if (hybrid == nullptr) {
        return 0;
    }
    static HybridAttTokeniser tokens;
    tokens.Build(path);
    if (tokens.mStringCount < 4) {
        return 0;
    }
    if (tokens.mHashes[1] != tokens.mHashes[2]) {
        const HybridPluginInfo* type = gHybridManager.GetpPluginInfo(tokens.mpStrings[2]);
        // Text that is not a number gives index 0, the first plug-in of the type.
        const auto index = static_cast<std::uint32_t>(std::strtoul(tokens.mpStrings[0], nullptr, 10));
        HybridPlugin* plugin = type != nullptr ? gHybridManager.GetpPluginIndexed(hybrid, type->mEnum, index) : nullptr;
        if (plugin != nullptr && type->mpAttributeTable != nullptr) {
            type->mpAttributeTable->TweakPluginAttribute(tokens.mpStrings[3], value, plugin);
            return 1;
        }
        return 0;
    }
    // The class must be the hybrid's own, because the table found by this name is applied to the
    // hybrid.
    const HybridInfo* type = gHybridManager.GetpHybridInfo(tokens.mpStrings[1]);
    if (type != nullptr && type->mpAttributeTable != nullptr) {
        type->mpAttributeTable->TweakHybridAttribute(tokens.mpStrings[3], value, hybrid);
        return 1;
    }
    return 0;
}

// Moves nothing itself: it tells each plug-in that the position has changed, so mPosition has to
// be set before the call. An unknown type still returns 1.
int HybridLoader_HybridMoveTweak(Hybrid* hybrid) {
    if (hybrid == nullptr) {
        return 0;
    }
    if (const HybridInfo* info = gHybridManager.HybridInfoAt(hybrid->mTypeID)) {
        for (std::uint32_t i = 0; i < info->mPlugInCount; ++i) {
            reinterpret_cast<HybridPlugin*>(reinterpret_cast<std::uint8_t*>(hybrid) + info->mpOffsets[i].mOffset)
                ->TweakPosition();
        }
    }
    return 1;
}
