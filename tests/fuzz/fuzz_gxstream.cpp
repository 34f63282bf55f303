// The host GPU's command player: any bytes split into a block of memory and a recorded command stream,
// replayed on a small frame buffer. The addresses a command carries are taken as offsets into that memory
// (up to twice its size, so that some run past its end), and the player is told that the block is all it
// may touch: every texture, palette, vertex array, display list and copy must stay inside it or be refused.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/gx/gx_stream.h"
#include "platform/gx/rasteriser.h"

namespace {

constexpr std::size_t kMaxMemory = 8192;
constexpr std::size_t kMaxCalls = 4096;

// The argument index of the low word of each address a command carries, or -1.
int AddressAt(Host::GXOp op) {
    switch (op) {
        case Host::GXOp::LoadTexObj:
        case Host::GXOp::LoadTlut:
        case Host::GXOp::Array:
            return 1;
        case Host::GXOp::CallDisplayList:
        case Host::GXOp::CopyTex:
        case Host::GXOp::CopyDisp:
            return 0;
        default:
            return -1;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) {
        return 0;
    }
    const std::size_t wanted = static_cast<std::size_t>(data[0] << 8 | data[1]) % (kMaxMemory + 1);
    const std::size_t held = wanted < size - 2 ? wanted : size - 2;
    std::vector<std::uint8_t> memory(data + 2, data + 2 + held);
    std::vector<Host::GXCall> calls;
    static_cast<void>(Host::GXDecode(data + 2 + held, data + size, calls));
    if (calls.size() > kMaxCalls) {
        calls.resize(kMaxCalls);
    }
    Host::GXRasteriser rasteriser(64, 48);
    rasteriser.LimitMemory({{memory.data(), memory.size()}});
    for (Host::GXCall& call : calls) {
        const int at = AddressAt(call.op);
        if (at >= 0 && call.args.size() > static_cast<std::size_t>(at) + 1) {
            const std::uint32_t offset = call.args[static_cast<std::size_t>(at)];
            std::uint8_t* p = nullptr;
            if (offset != 0 && !memory.empty()) {
                // Pointer arithmetic may not leave the block: out-of-range offsets stand for an address
                // outside it, which the player must refuse however it arrives.
                static std::uint8_t elsewhere[64];
                const std::size_t o = offset % (2 * memory.size());
                p = o < memory.size() ? memory.data() + o : elsewhere + (o % sizeof elsewhere);
            }
            const auto bits = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(p));
            call.args[static_cast<std::size_t>(at)] = static_cast<std::uint32_t>(bits);
            call.args[static_cast<std::size_t>(at) + 1] = static_cast<std::uint32_t>(bits >> 32);
        }
        static_cast<void>(rasteriser.Run(call));
    }
    return 0;
}
