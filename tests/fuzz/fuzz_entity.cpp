// "Entity" assets: the loader's checks over arbitrary bytes, creating a hybrid of one small class with an
// attribute of every kind, or one of the board's entity types (camera entities among them) hooking into
// board lists, in a bounded arena.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "entities/hybrid_system/hybrid_loader.h"
#include "entities/hybrid_system/hybrid_manager.h"
#include "game/scene/camera/camera_entities.h"
#include "game/scene/entities/board_entities.h"

namespace {

struct alignas(16) SeedFuzz : HybridSeed {
    std::uint32_t mNumber;
    const char* mpText;
    HybridArrayRef mRun;
    std::uint32_t mWords[4];
};

class cHybridFuzz final : public Hybrid {
public:
    static inline std::uint32_t mBaseID = 0;
};

HybridAttributeEntry gHybridFuzzMetaTags[] = {
    AttrU32(0, "Number", SeedOffset(&SeedFuzz::mNumber)),
    AttrString(1, "Text", SeedOffset(&SeedFuzz::mpText)),
    AttrArray(2, "Run", SeedOffset(&SeedFuzz::mRun)),
    Attr16(3, "Words", SeedOffset(&SeedFuzz::mWords)),
    AttrEnd(),
};
HybridAttributeTable gHybridFuzzAttributeTable(gHybridFuzzMetaTags);
HybridPluginOffset gHybridFuzzOffsetEntries[] = {HybridPluginOffset::End()};
HybridInfo gHybridFuzzInfo("HybridFuzz", &ConstructHybrid<cHybridFuzz>, gHybridFuzzOffsetEntries, &cHybridFuzz::mBaseID,
                           sizeof(cHybridFuzz), sizeof(SeedFuzz), &gHybridFuzzAttributeTable, nullptr);

// Keeps the board camera types (and their registrations) in the program.
[[maybe_unused]] Hybrid* (*const kCameraFactory)(void*) = &cVNCameraHybrid::Construct;

class FuzzArena final : public iHybridArena {
public:
    void* Alloc(std::uint32_t size) override {
        if (size > sizeof mMemory - mUsed) {
            return nullptr;
        }
        void* block = mMemory + mUsed;
        mUsed += size;
        return block;
    }
    std::uint8_t CurrentBuffer() const override { return 5; }
    alignas(16) std::uint8_t mMemory[64 * 1024];
    std::uint32_t mUsed = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static bool ready = false;
    if (!ready) {
        (void)gHybridManager.PreInit(nullptr);
        ready = true;
    }
    static FuzzArena arena;
    arena.mUsed = 0;
    cBoardEntityLists board;
    const ScopedService<iBoardEntityHooks> hooks(&board);
    gHybridManager.SetArena(&arena);
    std::vector<std::uint8_t> copy(data, data + size);  // the loader works in the asset's own memory
    const auto length = static_cast<std::uint32_t>(copy.size());
    if (HybridLoader_HybridCreate(copy.data(), length, "fuzz.Entity") != 0) {
        gHybridManager.DestroyAll();
    }
    cVoskFileIdentifier id;
    id.SetFileName("fuzz.Entity", "Entity");
    (void)HybridLoader_HybridDelete(copy.data(), length, &id);
    gHybridManager.SetArena(nullptr);
    return 0;
}
