// Writes level description images (cells, volumes, portals, occluders and zones) in the game's
// big-endian layout, for fixtures and the fuzz corpus.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace Tools {

using Plane4 = std::array<float, 4>;  // normal xyz and distance w, or a point xyz

struct LevelDescription {
    struct Volume {
        std::vector<Plane4> planes;
    };
    struct Portal {
        std::vector<Plane4> vertices;
        int connectedCell = -1;  // -1 for none
        std::uint32_t flags = 0;
        Plane4 plane{};
    };
    struct Occluder {
        Plane4 plane{};
        std::vector<Plane4> edgePlanes;
    };
    struct Cell {
        std::string name;
        std::vector<Volume> volumes;
        std::vector<Portal> portals;
        std::vector<Occluder> occluders;
    };
    struct Zone {
        std::string name;
        std::vector<int> neighbours;  // zone indices
        std::vector<int> cells;       // cell indices
        std::uint32_t overrides = 0xFFFFFFFF;
    };

    std::string name;
    std::vector<Zone> zones;
    std::vector<Cell> cells;
};

// The image: the level record, the zone and cell arrays, then every array and name they point at.
[[nodiscard]] std::vector<std::uint8_t> WriteLevel(const LevelDescription& level);

// A box cell of six planes, inside where n . p >= w.
[[nodiscard]] LevelDescription::Volume BoxVolume(const Plane4& min, const Plane4& max);

}  // namespace Tools
