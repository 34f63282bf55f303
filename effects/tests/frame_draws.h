// The draw commands of a recorded frame's display lists, as the effects' renderers write them: quads
// (0x80) and triangle strips (0x98) of vertices with float positions, a colour word and 16-bit UVs.
#pragma once
#include <bit>
#include <cstdint>
#include <vector>

#include "platform/gx/gx_stream.h"

namespace frame_draws {

// One vertex: position, vertex colour (red high), texture coordinate in 4096ths.
struct Vertex {
    float x, y, z;
    std::uint32_t colour;
    std::int16_t u, v;
};

inline std::uint32_t Be32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

// Calls draw(list, command, vertices) for every quad or strip command of every display list the frame
// called, list counting the lists.
template <class Draw>
void ForEachDraw(const std::vector<Host::GXCall>& calls, Draw draw) {
    std::uint32_t list = 0;
    for (const Host::GXCall& call : calls) {
        if (call.op != Host::GXOp::CallDisplayList) {
            continue;
        }
        const auto* p =
            reinterpret_cast<const std::uint8_t*>(std::uintptr_t{call.args[0]} | std::uintptr_t{call.args[1]} << 32);
        const std::uint8_t* const end = p + call.args[2];
        while (p + 3 <= end && (*p == 0x80 || *p == 0x98)) {
            const std::uint8_t command = *p;
            const std::uint32_t n = std::uint32_t{p[1]} << 8 | p[2];
            p += 3;
            std::vector<Vertex> vertices;
            for (std::uint32_t i = 0; i < n && p + 20 <= end; ++i, p += 20) {
                vertices.push_back({std::bit_cast<float>(Be32(p)), std::bit_cast<float>(Be32(p + 4)),
                                    std::bit_cast<float>(Be32(p + 8)), Be32(p + 12),
                                    static_cast<std::int16_t>(p[16] << 8 | p[17]),
                                    static_cast<std::int16_t>(p[18] << 8 | p[19])});
            }
            draw(list, command, vertices);
        }
        ++list;
    }
}

}  // namespace frame_draws
