// The meshes the board's token and player entities hand out: counter pieces and the squares' ownership
// and transfer tags from one pool of 80, counter plinths from one of 40, both made on first use and kept
// for the run. An entry is in use while its mesh has a model; removing the model frees it.
#pragma once
#include <cstdint>

#include "render/framework/meshes/dynamic_mesh.h"

class cScubiWriter;

struct cInstanceMesh {
    DynamicMesh Mesh;
    cScubiWriter* pOwnershipTagWriter = nullptr;  // the tag's icon channel; null for a counter piece
};

struct cPlinthMesh {
    DynamicMesh Mesh;
    cScubiWriter* pOwnershipTagWriter = nullptr;  // never made for a plinth
};

inline constexpr std::int32_t kNumInstanceMeshes = 80;
inline constexpr std::int32_t kNumPlinthMeshes = 40;

// The first free entry, or null when all are in use.
[[nodiscard]] cInstanceMesh* GetAvailableInstanceMesh();
[[nodiscard]] cPlinthMesh* GetAvailablePlinthMesh();
