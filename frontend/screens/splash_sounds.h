// The three sound messages the splash-style packages send: the renew loop, its fade-in and the logo.
#pragma once
#include <cstdint>

namespace SplashSounds {

inline constexpr std::uint32_t kMsgRenewLoop = 0xD874FBAFu;
inline constexpr std::uint32_t kMsgRenewLoopA = 0xE71471C0u;
inline constexpr std::uint32_t kMsgLogoShowUp = 0x1BAA1611u;

// Plays the message's sound; false for any other message.
bool Play(std::uint32_t msg);

}  // namespace SplashSounds
