// ".rpk" decompression of any bytes, separately and in place, with small budgets.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

#include "assets/compression/resource_depacker.h"

namespace fuzz_rpk {

void Expand(SOV::ResourceDePacker& depacker, std::span<const std::byte> source, std::span<std::byte> destination,
            std::int32_t step) {
    depacker.Init(source, destination);
    for (int calls = 0; calls < 1 << 20; ++calls) {
        std::int32_t budget = step;
        if (depacker.Update(budget)) {
            break;
        }
    }
    if (depacker.Status() != SOV::DepackStatus::Running && depacker.Finish() &&
        depacker.Produced() != depacker.GetDepackLength()) {
        __builtin_trap();  // a complete image is exactly as long as its header says
    }
}

}  // namespace fuzz_rpk

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static auto depacker = std::make_unique<SOV::ResourceDePacker>();
    if (size < 1) {
        return 0;
    }
    // The first byte picks the destination size and the budget; the rest is the file.
    const std::uint8_t control = data[0];
    const std::span<const std::byte> file(reinterpret_cast<const std::byte*>(data + 1), size - 1);
    const std::size_t capacity = static_cast<std::size_t>(control & 0x0F) * 4096 + file.size();
    const std::int32_t step = (control & 0x10) != 0 ? 7 : 0x2000;

    std::vector<std::byte> separate(capacity);
    fuzz_rpk::Expand(*depacker, file, separate, step);

    // In place: the file at the far end of the buffer, rounded down to 128.
    std::vector<std::byte> buffer(capacity);
    const std::size_t start = (capacity - file.size()) / 128 * 128;
    if (!file.empty()) {
        std::memcpy(buffer.data() + start, file.data(), file.size());
    }
    fuzz_rpk::Expand(*depacker, std::span<const std::byte>(buffer.data() + start, file.size()), buffer, step);
    return 0;
}
