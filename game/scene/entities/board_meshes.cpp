/*
 * Both pools live in function-local statics, and a linear search finds the first entry whose mesh
 * is not valid.
 */
#include "game/scene/entities/board_meshes.h"

#include <array>

namespace {

std::array<cInstanceMesh, kNumInstanceMeshes>& InstanceMeshes() {
    static std::array<cInstanceMesh, kNumInstanceMeshes> s_Meshes;
    return s_Meshes;
}

std::array<cPlinthMesh, kNumPlinthMeshes>& PlinthMeshes() {
    static std::array<cPlinthMesh, kNumPlinthMeshes> s_PlinthMeshes;
    return s_PlinthMeshes;
}

template <class Pool>
auto* FirstFree(Pool& pool) {
    for (auto& entry : pool) {
        // Returning an entry does not reserve it: until its mesh becomes valid, the next search
        // returns the same one.
        if (!entry.Mesh.IsValid()) {
            return &entry;
        }
    }
    return static_cast<typename Pool::value_type*>(nullptr);
}

}  // namespace

cInstanceMesh* GetAvailableInstanceMesh() {
    return FirstFree(InstanceMeshes());
}

cPlinthMesh* GetAvailablePlinthMesh() {
    return FirstFree(PlinthMeshes());
}
