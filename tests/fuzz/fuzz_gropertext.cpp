// The groper and bind-group text loaders: the input is read as both, a slot under the group's base texture
// is registered, and both are unloaded; every block and string they took goes back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "effects/gropers/groper_files.h"
#include "effects/gropers/gropers_registry.h"
#include "foundation/memory/pyra_small_alloc.h"
#include "tests/fuzz/groper_fuzz_renderer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static FuzzGroperRenderer renderer;
    if (size > 65536) {
        return 0;
    }
    const std::vector<char> text(data, data + size);
    const auto length = static_cast<std::uint32_t>(size);
    renderer.Start();
    const std::uint32_t smallBefore = PyraSmallAlloc::UsedCount();
    std::uint32_t position = 0;
    Groper::Bin::cGroper* const groper = Groper::GroperTextLoad(text.data(), length, position);
    if (position > length) {
        std::abort();
    }
    Groper::Bin::cGroperBindGroup* const group = Groper::BindGroupTextLoad(text.data(), length);
    std::uint16_t slot = 0;
    if (group != nullptr) {
        slot = GROPERS::TextureRegister(Groper::Bin::At<const char>(group->mpBaseTextureName.Get()), "PROPS", 0, 0, 0,
                                        nullptr, 0.0f, false);
        GROPERS::TexturePostRegister(slot);
    }
    GROPERS::TextureUnRegister(slot);
    Groper::BindGroupUnLoad(group);
    Groper::GroperUnLoad(groper);
    renderer.Stop();
    if (renderer.Live() != 0 || PyraSmallAlloc::UsedCount() != smallBefore) {
        std::abort();
    }
    return 0;
}
