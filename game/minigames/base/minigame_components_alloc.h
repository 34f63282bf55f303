// Components a game makes for itself live on the global heap under the mini-games' allocation name; a game
// with one component per player makes them for its players only (the other slots stay null).
#pragma once
#include <cstdint>
#include <new>

#include "foundation/memory/global_allocator.h"
#include "game/minigames/base/minigame_base.h"

namespace MiniGameComponents {

inline constexpr const char* kAllocationName = "Mini Games";

template <typename T>
[[nodiscard]] T* New() {
    void* block = KRELL::GlobalAllocator::GetSingleton()->Alloc(sizeof(T), kAllocationName, 0, 16, 0);
    return block != nullptr ? new (block) T() : nullptr;
}

// Destroys and frees the component, leaving the pointer null; null is ignored.
template <typename T>
void Delete(T*& component) {
    if (component == nullptr) {
        return;
    }
    component->Destroy();
    component->~T();
    KRELL::GlobalAllocator::GetSingleton()->Free(component, sizeof(T));
    component = nullptr;
}

// One created component per player of the game, each added to it; a failed allocation leaves its slot null.
template <typename T>
void CreatePerPlayer(cMiniGameBase& game, T* (&components)[4]) {
    for (std::uint32_t i = 0; i < 4; ++i) {
        components[i] = i < game.mu8NumPlayers ? New<T>() : nullptr;
        if (components[i] != nullptr) {
            components[i]->Create();
            game.AddComponent(components[i]);
        }
    }
}

template <typename T>
void DestroyPerPlayer(T* (&components)[4]) {
    for (T*& component : components) {
        Delete(component);
    }
}

}  // namespace MiniGameComponents
