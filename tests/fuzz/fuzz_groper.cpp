// Groper (GPR) and bind-group (GBS) images: the first two bytes give the length of the groper image, the
// rest is the bind group. Both load as the asset handlers load them (in console memory, relocated in place,
// attached), a texture slot under the group's base texture is registered and walked, and everything is
// unloaded again. A loaded image may only lead inside itself, and every handle taken is given back.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "effects/gropers/groper_asset_handlers.h"
#include "effects/gropers/groper_records.h"
#include "effects/gropers/gropers_registry.h"
#include "foundation/memory/pyra_small_alloc.h"
#include "platform/os/os_arena.h"
#include "tests/fuzz/groper_fuzz_renderer.h"

namespace {

using namespace Groper::Bin;

// Splits the input into two images, loads each in place in its own scratch block and follows the
// links of those that were accepted. GroperBounds turns a stored address into a pointer and aborts
// if the target leaves the image; WalkGroper and WalkBindGroup go through it for each link they
// follow. WalkSlot then checks the handles made for the registered slot, and may follow the
// binding and state links directly because WalkBindGroup has already checked them. The run ends by
// unloading and comparing the allocation counts.
struct GroperBounds {
    const std::uint8_t* begin;
    const std::uint8_t* end;

    template <class T>
    const T* Check(std::uint32_t address, std::size_t count = 1) const {
        const auto* p = At<const T>(address);
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(p);
        // Null is let through, so callers must test for it. The whole array has to fit, and ending
        // exactly at the end is allowed: in a 100-byte image, four 16-byte records at offset 36
        // end at 100 and pass, while at offset 40 they end at 104 and abort.
        if (p != nullptr && (bytes < begin || bytes + sizeof(T) * count > end)) {
            std::abort();
        }
        return p;
    }
    void String(std::uint32_t address) const {
        const char* text = Check<char>(address);
        // Check has shown that the first byte is inside, so at least one byte can be searched. The
        // search stops at the image's end, which catches an unterminated string without reading
        // beyond it.
        if (text != nullptr &&
            std::memchr(text, 0, static_cast<std::size_t>(end - reinterpret_cast<const std::uint8_t*>(text))) ==
                nullptr) {
            std::abort();
        }
    }
};

void WalkGroper(const GroperBounds& in, const cGroper& groper) {
    in.String(groper.mpName.Get());
    const auto* passes = in.Check<cGroperPass>(groper.mpPasses.Get(), groper.mPassCount.Get());
    // A null array with a nonzero count is accepted and skipped; the same holds for the other
    // arrays walked here.
    for (std::uint32_t p = 0; passes != nullptr && p < groper.mPassCount.Get(); ++p) {
        for (const Link& name : passes[p].mpTextureNames) {
            in.String(name.Get());
        }
        for (const Link& wave : passes[p].mpWaveForms) {
            (void)in.Check<cParticleWaveForm>(wave.Get());
        }
        const auto* uvs = in.Check<cGroperUV>(passes[p].mpUVs.Get(), passes[p].mUVCount);
        for (std::uint32_t u = 0; uvs != nullptr && u < passes[p].mUVCount; ++u) {
            (void)in.Check<cParticleWaveForm>(uvs[u].mpWaveForm.Get());
        }
    }
}

void WalkBindGroup(const GroperBounds& in, const cGroperBindGroup& group) {
    in.String(group.mpBaseTextureName.Get());
    in.String(group.mpScubiNodeName.Get());
    const auto* bindings = in.Check<cGroperBinding>(group.mpBindings.Get(), group.mBindingCount.Get());
    for (std::uint32_t b = 0; bindings != nullptr && b < group.mBindingCount.Get(); ++b) {
        in.String(bindings[b].mpScubiVarName.Get());
        const auto* states = in.Check<cGroperState>(bindings[b].mpStates.Get(), bindings[b].mStateCount.Get());
        for (std::uint32_t s = 0; states != nullptr && s < bindings[b].mStateCount.Get(); ++s) {
            in.String(states[s].mpGroperName.Get());
        }
    }
}

// Every handle of a registered slot's instance: one array per state whose groper is attached.
void WalkSlot(std::uint16_t slot) {
    const cGroperInstance* const instance = GROPERS::mMaterials[slot].mpGroperInstance;
    // A slot can be without an instance, and an instance without a group or controls; there are
    // then no handles to check.
    const cGroperBindGroup* const group = instance != nullptr ? instance->BindGroup() : nullptr;
    const cGroperControl* const controls = instance != nullptr ? instance->Controls() : nullptr;
    if (group == nullptr || controls == nullptr) {
        return;
    }
    const auto* bindings = At<const cGroperBinding>(group->mpBindings.Get());
    for (std::uint32_t b = 0; b < group->mBindingCount.Get(); ++b) {
        const auto* states = At<const cGroperState>(bindings[b].mpStates.Get());
        // Controls run parallel to the group's bindings, so index b serves both. A binding without
        // a handle table is skipped whole.
        for (std::uint32_t s = 0; controls[b].StateHandles() != nullptr && s < bindings[b].mStateCount.Get(); ++s) {
            const std::uint32_t* handles = controls[b].Handles(s);
            const auto* groper = At<const cGroper>(states[s].mpGroper.Get());
            // The handle array carries no length of its own; its bound is the texture count of the
            // groper attached to the same state.
            for (std::uint32_t h = 0; handles != nullptr && h < GROPERS::GetTextureCount(groper); ++h) {
                if (handles[h] == 0) {
                    std::abort();  // every texture of an attached groper has its material
                }
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The scratch blocks are static, so they are taken from the arena once and reused by later
    // runs. The size test below keeps both parts within them.
    static constexpr std::size_t kScratch = 1u << 16;
    static auto* const gpr = static_cast<std::uint8_t*>(OSAllocFromMEM2ArenaLo(kScratch, 32));
    static auto* const gbs = static_cast<std::uint8_t*>(OSAllocFromMEM2ArenaLo(kScratch, 32));
    static FuzzGroperRenderer renderer;
    if (size < 2 || size > kScratch) {
        return 0;
    }
    // The length is big-endian and capped at what follows it. Bytes 01 00 ask for 256; in a
    // 100-byte input that becomes 98, which leaves the bind group empty.
    const std::size_t split = std::min<std::size_t>((std::size_t{data[0]} << 8) | data[1], size - 2);
    const std::size_t gbsSize = size - 2 - split;
    std::memcpy(gpr, data + 2, split);
    std::memcpy(gbs, data + 2 + split, gbsSize);
    renderer.Start();
    // A baseline, so that blocks already held before this run's loads do not count as leaks.
    const std::uint32_t smallBefore = PyraSmallAlloc::UsedCount();
    const bool groper = gGroperGpbHandler.Init(gpr, static_cast<std::uint32_t>(split), nullptr);
    const bool group = gGroperGbbHandler.Init(gbs, static_cast<std::uint32_t>(gbsSize), nullptr);
    // Either image may be refused without the other, so each walk and each unload depends on its
    // own result.
    if (groper) {
        WalkGroper({gpr, gpr + split}, *reinterpret_cast<const cGroper*>(gpr));
    }
    // Stays 0 if the group is refused, and the unregister call below is then made with 0.
    std::uint16_t slot = 0;
    if (group) {
        const auto& bindGroup = *reinterpret_cast<const cGroperBindGroup*>(gbs);
        WalkBindGroup({gbs, gbs + gbsSize}, bindGroup);
        slot = GROPERS::TextureRegister(At<const char>(bindGroup.mpBaseTextureName.Get()), "PROPS", 0, 0, 1, nullptr,
                                        0.0f, false);
        GROPERS::TexturePostRegister(slot);
        WalkSlot(slot);
    }
    // Teardown runs from user to used: the slot's instance refers to the bind group, and the
    // group's states refer to the groper, so the groper goes last.
    GROPERS::TextureUnRegister(slot);
    if (group) {
        (void)gGroperGbbHandler.DeInit(gbs, static_cast<std::uint32_t>(gbsSize), nullptr);
    }
    if (groper) {
        (void)gGroperGpbHandler.DeInit(gpr, static_cast<std::uint32_t>(split), nullptr);
    }
    renderer.Stop();
    if (renderer.Live() != 0 || PyraSmallAlloc::UsedCount() != smallBefore) {
        std::abort();  // something taken was never given back
    }
    return 0;
}
