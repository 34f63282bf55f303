// The character animation runtime's start: its own sub-heap, which becomes the character allocator, the
// skeleton-filter and decoded-frame caches, and the game's event callback.
#pragma once
#include "animation/animation_services.h"
#include "foundation/memory/allocator.h"

namespace KRELL {
class LocalAllocator;
}

namespace QV::QRT {
inline constexpr std::int32_t kQRTAllocatorBytes = 0x40000;

// Starts the runtime once (a later call only replaces the callback); the callback receives animation
// events (null: none). True.
bool Initialise(iAnimationServices::EventCallback callback);
[[nodiscard]] bool IsInitialised();
// The runtime's sub-heap, null before the start.
[[nodiscard]] KRELL::LocalAllocator* QRTAllocator();
}  // namespace QV::QRT

// The allocator of characters' view data, rule blocks and scratch variables; referenced while kept.
void Character_SetAllocator(QV::Allocator::IAllocator* allocator);
[[nodiscard]] QV::Allocator::IAllocator* Character_GetAllocator();
[[nodiscard]] QV::Allocator::IAllocator* GetInstVarsAllocator();

namespace QRTUtils {
void Init();  // nothing to do in this game
}
