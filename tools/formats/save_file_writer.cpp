/*
 * Builds and checks save images made of nested layers. Writing fills a zeroed run of whole blocks
 * with the flash header, the library header, the user header and the body, back to back, with
 * signatures taken from the finished parts. Dumping walks the same layers from the outside in.
 * Each check there bounds the reads of the next, so their order matters.
 */
#include "tools/formats/save_file_writer.h"

#include <cstring>
#include <sstream>

#include "save/memvocard/memcard_interface_impl.h"
#include "save/memvocard/memvo_iface.h"
#include "save/memvocard/memvo_signature.h"
#include "tools/formats/byte_put.h"

namespace Tools {

namespace {

constexpr std::uint32_t kBlock = 16384;
constexpr std::uint32_t kFlashHeader = 8;

// Reads four bytes, most significant first; the caller must have checked that at + 4 lies within
// the span. The upper bytes are widened before their shifts, so a top byte of 0x80 or more does
// not reach the sign of an int.
[[nodiscard]] std::uint32_t Be32(std::span<const std::uint8_t> bytes, std::size_t at) {
    return std::uint32_t{bytes[at]} << 24 | std::uint32_t{bytes[at + 1]} << 16 | std::uint32_t{bytes[at + 2]} << 8 |
           bytes[at + 3];
}

std::string Hex(std::uint32_t value) {
    std::ostringstream out;
    out << "0x" << std::hex << value;
    return out.str();
}

}  // namespace

std::vector<std::uint8_t> WriteSaveFile(std::span<const std::uint8_t> header, std::span<const std::uint8_t> body) {
    const std::uint32_t userData = MemvoIface::kFileHeaderSize + static_cast<std::uint32_t>(header.size()) +
                                   static_cast<std::uint32_t>(body.size());
    // Rounds up to whole blocks, counting the flash header: 16376 bytes of user data give 16384
    // and fit one block, 16377 need two.
    const std::uint32_t blocks = (userData + kFlashHeader + kBlock - 1) / kBlock;
    std::vector<std::uint8_t> file(std::size_t{blocks} * kBlock, 0);
    // The flash header records lengths without the padding, whereas mFileSize below is the padded
    // length of all blocks.
    PatchBe(file, 0, userData + kFlashHeader, 4);
    PatchBe(file, 4, userData, 4);
    MemvoIface::FileHeader library;
    library.mFileHeaderVersion = MemvoIface::kFileHeaderVersion;
    library.mFileSize = blocks * kBlock;
    library.mUserHeaderSize = static_cast<std::uint32_t>(header.size());
    library.mUserBodySize = static_cast<std::uint32_t>(body.size());
    library.mUserHeaderSignature = MemvoIface::_CalcSignature(header.data(), header.size());
    library.mUserBodySignature = MemvoIface::_CalcSignature(body.data(), body.size());
    // Taken after the other fields are set, because it is computed from the struct itself; a
    // signed field changed later would no longer match.
    library.mFileHeaderSignature = MemvoIface::_CalcSignature(&library, MemvoIface::kSignedHeaderBytes);
    std::memcpy(file.data() + kFlashHeader, &library, sizeof(library));
    std::size_t at = kFlashHeader + sizeof(library);
    // An empty span may hold a null pointer, which memcpy must not be given even for zero bytes.
    if (!header.empty()) {
        std::memcpy(file.data() + at, header.data(), header.size());
    }
    at += header.size();
    if (!body.empty()) {
        std::memcpy(file.data() + at, body.data(), body.size());
    }
    return file;
}

std::string DumpSaveFile(std::span<const std::uint8_t> file, bool& ok) {
    std::ostringstream out;
    ok = false;
    out << "file: " << file.size() << " bytes\n";
    // The first test also turns away an empty file, whose size of 0 is a multiple of the block
    // size; past it both flash header words can be read.
    if (file.size() < kFlashHeader || file.size() % kBlock != 0) {
        out << "refused: not whole " << kBlock << "-byte blocks\n";
        return out.str();
    }
    const std::uint32_t fileSize = Be32(file, 0);
    const std::uint32_t userData = Be32(file, 4);
    out << "flash header: file size " << fileSize << ", user data " << userData << "\n";
    // Added in 64 bits so that a user data size near the 32-bit limit cannot wrap: 0xFFFFFFFF plus
    // 8 would become 7.
    if (fileSize != std::uint64_t{userData} + kFlashHeader || fileSize > file.size()) {
        out << "refused: the flash header does not fit the file\n";
        return out.str();
    }
    if (userData < MemvoIface::kFileHeaderSize) {
        out << "refused: no room for the library header\n";
        return out.str();
    }
    MemvoIface::FileHeader library;
    std::memcpy(&library, file.data() + kFlashHeader, sizeof(library));
    const std::uint32_t headerSize = library.mUserHeaderSize;
    const std::uint32_t bodySize = library.mUserBodySize;
    out << "library header: version " << Hex(library.mFileHeaderVersion) << ", file size " << library.mFileSize
        << ", user header " << headerSize << ", body " << bodySize << "\n";
    out << "  signatures: header " << Hex(library.mUserHeaderSignature) << ", body " << Hex(library.mUserBodySignature)
        << ", file header " << Hex(library.mFileHeaderSignature) << " (computed "
        << Hex(MemvoIface::_CalcSignature(&library, MemvoIface::kSignedHeaderBytes)) << ")\n";
    // The part sizes come from the file and are used as subspan bounds below, so this must pass
    // first.
    if (!MemvoIface::CheckFileHeader(library, static_cast<std::uint32_t>(file.size()))) {
        out << "refused: version, size, signature or part sizes do not match the file\n";
        return out.str();
    }
    const std::span<const std::uint8_t> header = file.subspan(kFlashHeader + sizeof(library), headerSize);
    const std::span<const std::uint8_t> body = file.subspan(kFlashHeader + sizeof(library) + headerSize, bodySize);
    const std::uint32_t headerSignature = MemvoIface::_CalcSignature(header.data(), header.size());
    const std::uint32_t bodySignature = MemvoIface::_CalcSignature(body.data(), body.size());
    out << "user header: " << headerSize << " bytes, signature " << Hex(headerSignature) << "\n";
    out << "body: " << bodySize << " bytes, signature " << Hex(bodySignature) << "\n";
    if (headerSignature != library.mUserHeaderSignature || bodySignature != library.mUserBodySignature) {
        out << "refused: a part's signature does not match\n";
        return out.str();
    }
    out << "ok\n";
    ok = true;
    return out.str();
}

}  // namespace Tools
