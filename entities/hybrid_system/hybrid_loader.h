// The "Entity" asset: one placed hybrid of a level stream. The loader checks the whole asset first (a bad
// one is refused with its name and the offset, and changes nothing), then turns its reference records into
// live references, builds the class's seed chain with the asset's attributes and creates the hybrid.
// Unloading the asset destroys the hybrid of that name and its references.
#pragma once
#include <cstdint>
#include <string>

#include "entities/hybrid_system/hybrid_registry.h"
#include "framework/services/asset_handler.h"

inline constexpr std::uint32_t kEntityAssetMagic = 0x66600001u;
inline constexpr std::uint32_t kEntityHeaderSize = 100;  // up to and with the attribute count
inline constexpr std::uint32_t kEntityReferenceRecordSize = 20;
inline constexpr std::uint32_t kHybridSeedScratchSize = 16 * 1024;

class HybridAssetHandler final : public cVoskAssetHandler {
public:
    bool IsType(void*, std::uint32_t, cVoskFileIdentifier*) override { return true; }
    bool Init(void* data, std::uint32_t size, cVoskFileIdentifier* id) override;
    bool DeInit(void* data, std::uint32_t size, cVoskFileIdentifier* id) override;
};

void HybridAssetHandlerAdd();
void HybridAssetHandlerRemove();

// 1 when a hybrid was created. A refused asset reports why in error (when given) and on the console.
int HybridLoader_HybridCreate(void* data, std::uint32_t size, const char* assetName, std::string* error = nullptr);
// 1 when the hybrid of the identifier's name was destroyed; 0 for an asset that was never accepted.
int HybridLoader_HybridDelete(void* data, std::uint32_t size, const cVoskFileIdentifier* id);
int HybridLoader_HybridsDeleteAll();
// The live references made from an asset's reference records, by record position; null when none.
[[nodiscard]] HybridRef* HybridLoader_References(const void* data, std::uint32_t* count = nullptr);

// Builds the default seed chain of a class into seed (capacity bytes, 16-aligned); null for an unknown
// class or a chain that does not fit.
HybridInfo* CreateHybridSeed(std::uint32_t classNameHash, HybridSeed* seed, std::uint32_t capacity);
// The plug-in seed of the chain for that plug-in type and index, or null.
[[nodiscard]] HybridPluginSeed* FindSeed(HybridSeed* seed, std::uint32_t pluginNameHash, std::uint32_t index);

// Splits a live-edit path at '.': at most 16 strings and 511 characters.
struct HybridAttTokeniser {
    static constexpr std::uint32_t kMaxStrings = 16;
    static constexpr std::uint32_t kSpace = 512;

    void Build(const char* path);

    std::uint32_t mStringCount = 0;
    const char* mpStrings[kMaxStrings] = {};
    std::uint32_t mHashes[kMaxStrings] = {};
    char mStringSpace[kSpace] = {};
};

// path: index.hybridType.pluginType.attribute (or hybridType twice for the hybrid's own attribute).
int HybridLoader_HybridTweak(const char* entityName, const char* path, const void* value);
int HybridLoader_HybridMoveTweak(Hybrid* hybrid);
