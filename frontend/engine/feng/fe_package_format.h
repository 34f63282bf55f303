// Identifiers of the front-end package file: chunks of four bytes and tags of two, as the integers a
// little-endian read of those bytes gives.
#pragma once
#include <cstdint>

// The first character lands in the lowest byte: "PkHd" gives 0x64486B50. Going through uint8_t
// keeps characters such as \xE7 from being sign-extended over the other bytes, and the array type
// makes a literal of another length fail to compile.
[[nodiscard]] constexpr std::uint32_t FEChunkId(const char (&id)[5]) {
    return static_cast<std::uint8_t>(id[0]) | static_cast<std::uint32_t>(static_cast<std::uint8_t>(id[1])) << 8 |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(id[2])) << 16 |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(id[3])) << 24;
}
// Same order in 16 bits: "Ot" gives 0x744F.
[[nodiscard]] constexpr std::uint16_t FETagId(const char (&id)[3]) {
    return static_cast<std::uint16_t>(static_cast<std::uint8_t>(id[0]) | static_cast<std::uint8_t>(id[1]) << 8);
}

namespace FEChunk {
inline constexpr std::uint32_t kRoot = FEChunkId("FEn\xE7");
inline constexpr std::uint32_t kHeader = FEChunkId("PkHd");
inline constexpr std::uint32_t kTypeSizes = FEChunkId("TypS");
inline constexpr std::uint32_t kLibraries = FEChunkId("LibL");
inline constexpr std::uint32_t kLibraryRefs = FEChunkId("LibR");
inline constexpr std::uint32_t kResources = FEChunkId("Res\xCC");
inline constexpr std::uint32_t kResourceNames = FEChunkId("RsNm");
inline constexpr std::uint32_t kResourceRequests = FEChunkId("RsRq");
inline constexpr std::uint32_t kObjects = FEChunkId("Obj\xCC");
inline constexpr std::uint32_t kButtons = FEChunkId("Butn");
inline constexpr std::uint32_t kObject = FEChunkId("FOb\xEA");
inline constexpr std::uint32_t kObjectData = FEChunkId("ObjD");
inline constexpr std::uint32_t kScript = FEChunkId("Scrp");
inline constexpr std::uint32_t kMessageResponses = FEChunkId("MsgR");
inline constexpr std::uint32_t kPackageResponses = FEChunkId("PkgR");
inline constexpr std::uint32_t kTargets = FEChunkId("Targ");
}  // namespace FEChunk

// The reader refuses lower values: 0x0001FFFF fails, 0x00020000 passes.
inline constexpr std::uint32_t kFEMinimumVersion = 0x00020000u;
inline constexpr std::uint32_t kFEHeaderNameOffset = 44;
// Set in an object's flags when the object is a placeholder to be replaced by a clone of a library
// object.
inline constexpr std::uint32_t kFEObjFlagReference = 0x00100000u;
// A placeholder with this resource index takes its handle and user word from the library object.
inline constexpr std::uint32_t kFENoResource = 0xFFFFu;
