/*
 * Edits the profile inside a save file: Change cuts the file into layers, decodes the profile
 * image, lets the caller's function alter it, then encodes it and builds a new file around it.
 * Callers get the path from SaveFile. The file is opened for writing only after the earlier steps
 * succeed, so a failure before that leaves it untouched.
 */
#include "tests/e2e/saved_profile.h"

#include <cstdint>
#include <fstream>
#include <iterator>
#include <span>
#include <vector>

#include "foundation/streams/memory_input_stream.h"
#include "foundation/streams/memory_output_stream.h"
#include "save/profile/profile_manager.h"
#include "tools/formats/save_file_writer.h"

namespace saved_profile {

namespace {

// The save file's layers: the flash's and the library's headers, the user header, the profile's image.
constexpr std::size_t kHeadersBytes = 8 + 28;
constexpr std::size_t kUserHeaderBytes = 56;
constexpr std::size_t kProfileImageBytes = 8192;

}  // namespace

std::filesystem::path SaveFile(const std::filesystem::path& root) {
    return root / "title" / "vantor" / "data" / "KSTRBQ0";
}

bool Change(const std::filesystem::path& file, const std::function<void(cVantorProfile&)>& change) {
    std::ifstream in(file, std::ios::binary);
    std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    // A missing file reads as no bytes and ends here too. The iterators below need at least 36 +
    // 56 + 8192 = 8284 bytes.
    if (bytes.size() < kHeadersBytes + kUserHeaderBytes + kProfileImageBytes) {
        return false;
    }
    const auto header = bytes.begin() + kHeadersBytes;
    const auto body = header + kUserHeaderBytes;
    std::vector<std::uint8_t> image(body, body + kProfileImageBytes);
    cVantorProfileManager manager;
    MemoryInputStream read(image.data(), static_cast<long>(image.size()));
    if (!manager.Deserialise(read)) {
        return false;
    }
    change(manager.GetSlot());
    MemoryOutputStream write(image.data(), static_cast<long>(image.size()));
    if (!manager.Serialise(write)) {
        return false;
    }
    // Only the user header is carried over as it was; the 36 bytes before it and anything past the
    // image are not copied.
    const std::vector<std::uint8_t> saved =
        Tools::WriteSaveFile(std::vector<std::uint8_t>(header, body), std::span<const std::uint8_t>(image));
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(saved.data()), static_cast<std::streamsize>(saved.size()));
    return static_cast<bool>(out);
}

}  // namespace saved_profile
