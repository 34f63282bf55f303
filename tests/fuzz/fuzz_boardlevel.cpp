// A board level for the "Entity" asset loader: assets one after another, each framed by its length (32-bit,
// big-endian; a length past the end takes what is left), created in order into the board's entity lists,
// linked as a stream's are, then destroyed. Entities of one level meet here: two tokens of one index,
// references between them, squares, tokens and players outside the board among good ones.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "entities/hybrid_system/hybrid_loader.h"
#include "entities/hybrid_system/hybrid_manager.h"
#include "game/scene/entities/board_entities.h"

namespace {

constexpr std::size_t kMaxAssets = 256;

class LevelArena final : public iHybridArena {
public:
    void* Alloc(std::uint32_t size) override {
        if (size > sizeof mMemory - mUsed) {
            return nullptr;
        }
        void* block = mMemory + mUsed;
        mUsed += (size + 15u) & ~15u;
        return block;
    }
    std::uint8_t CurrentBuffer() const override { return 5; }
    alignas(16) std::uint8_t mMemory[1024 * 1024];
    std::uint32_t mUsed = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static bool ready = false;
    if (!ready) {
        (void)gHybridManager.PreInit(nullptr);
        ready = true;
    }
    static LevelArena arena;
    arena.mUsed = 0;
    std::vector<std::vector<std::uint8_t>> assets;  // the loader works in each asset's own memory
    for (std::size_t at = 0; at + 4 <= size && assets.size() < kMaxAssets;) {
        const std::size_t length = (std::size_t{data[at]} << 24) | (std::size_t{data[at + 1]} << 16) |
                                   (std::size_t{data[at + 2]} << 8) | std::size_t{data[at + 3]};
        at += 4;
        const std::size_t taken = length < size - at ? length : size - at;
        assets.emplace_back(data + at, data + at + taken);
        at += taken;
    }
    cBoardEntityLists board;
    const ScopedService<iBoardEntityHooks> hooks(&board);
    gHybridManager.SetArena(&arena);
    for (std::vector<std::uint8_t>& asset : assets) {
        (void)HybridLoader_HybridCreate(asset.data(), static_cast<std::uint32_t>(asset.size()), "level.Entity");
    }
    gHybridManager.LinkDeferredHybrids();
    gHybridManager.DestroyAll();
    cVoskFileIdentifier id;
    id.SetFileName("level.Entity", "Entity");
    for (std::vector<std::uint8_t>& asset : assets) {
        (void)HybridLoader_HybridDelete(asset.data(), static_cast<std::uint32_t>(asset.size()), &id);
    }
    gHybridManager.SetArena(nullptr);
    return 0;
}
