// What character and motion-bank images may hold: the hook-up refuses more, and the tools' writer refuses
// to write it. The frame's slots and the instance-variable slots bound the bones and variables.
#pragma once
#include <cstdint>

inline constexpr std::int32_t kChrCntlFrameSlots = 130;
inline constexpr std::int32_t kChrCntlMaxBlendShapes = 64;
// Slots beyond this are refused when a bank is read; at run time they read 0.0 and take no writes.
inline constexpr std::int32_t kChrCntlMaxInstVarSlot = 32767;

namespace QV::QRT {

inline constexpr std::uint32_t kCharacterHeaderBytes = 120;
inline constexpr std::uint32_t kBankHeaderBytes = 68;
// A bank's shared decompression buffer.
inline constexpr std::int32_t kMaxSharedBytes = 1 << 20;
inline constexpr std::int32_t kOldestCharacterVersion = 25;
inline constexpr std::int32_t kNewestCharacterVersion = 26;
inline constexpr std::int32_t kBankVersion = 11;
inline constexpr std::uint32_t kMotionRecordBytes = 52;
inline constexpr std::uint32_t kMotionDataOffset = 64;  // a clip's data follows its record
inline constexpr std::int32_t kMaxTreeDepth = 64;
inline constexpr std::int32_t kMaxModels = 16;
inline constexpr std::int32_t kMaxSkeletons = 16;
inline constexpr std::int32_t kMaxFilters = 1024;
inline constexpr std::int32_t kMaxPoseAdjustments = 1024;
inline constexpr std::int32_t kMaxContainers = 64;
inline constexpr std::int32_t kMaxBankStates = 4096;
inline constexpr std::int32_t kMaxBankMotions = 4096;
inline constexpr std::int32_t kMaxEvents = 1024;
inline constexpr std::int32_t kMaxLocators = 1024;  // a model's
inline constexpr std::int32_t kMaxBindings = 1024;
inline constexpr std::uint32_t kLocatorBytes = 48;
inline constexpr std::uint32_t kBindingBytes = 32;

}  // namespace QV::QRT
