// A save file's bytes on the flash, read as a load reads them: the flash driver's header and sectors,
// the library's file header checks, and only then the user parts at the sizes the header gives, as the
// game would be asked for them.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "foundation/containers/default_allocator.h"
#include "platform/nand/nand.h"
#include "save/memvocard/memcard_interface_impl.h"
#include "save/memvocard/memvo_memory.h"
#include "save/memvocard/memvo_signature.h"
#include "save/memvocard/rev_driver.h"

namespace {

std::filesystem::path gRoot;

void RemoveRoot() {
    std::error_code ignored;
    std::filesystem::remove_all(gRoot, ignored);
}

Memvo::REVDriver& Driver() {
    static Memvo::REVDriver* driver = [] {
        gRoot = std::filesystem::temp_directory_path() / ("vantor-fuzz-savefile-" + std::to_string(::getpid()));
        std::filesystem::create_directories(gRoot);
        std::atexit(RemoveRoot);
        Host::Flash::SetRoot(gRoot.string());
        Memvo::gAllocator = TOLV::Common::DefaultIAllocator::GetSingletonPtr();
        return new Memvo::REVDriver(nullptr);
    }();
    return *driver;
}

void Put(const std::uint8_t* data, std::size_t size) {
    (void)NANDDelete("KSTRBQ0");
    (void)NANDCreate("KSTRBQ0", 0x30, 0);
    NANDFileInfo file{};
    if (NANDOpen("KSTRBQ0", &file, NAND_ACCESS_RW) == NAND_RESULT_OK) {
        (void)NANDWrite(&file, data, static_cast<std::uint32_t>(size));
        (void)NANDClose(&file);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 65536) {
        return 0;
    }
    Memvo::REVDriver& driver = Driver();
    Put(data, size);
    Memvo::FileInfo info;
    info.fileName = "KSTRBQ0";
    Memvo::OpenFileDescriptor* handle = nullptr;
    if (driver.OpenFile(0, &info, Memvo::FOM_READ, &handle) != Memvo::CR_SUCCESS) {
        return 0;
    }
    MemvoIface::FileHeader header;
    int got = 0;
    if (driver.ReadFile(handle, &header, sizeof(header), &got) != Memvo::CR_SUCCESS) {
        return 0;  // a failed read has closed the file
    }
    if (!MemvoIface::CheckFileHeader(header, static_cast<std::uint32_t>(size))) {
        (void)driver.CloseFile(handle);
        return 0;
    }
    // Past the checks the parts fit the file: the game is never asked for more than is there, and
    // reading them cannot fail.
    const std::uint64_t parts = std::uint64_t{header.mUserHeaderSize} + header.mUserBodySize;
    if (parts + sizeof(header) + Memvo::kFileHeaderSize > size) {
        __builtin_trap();
    }
    std::vector<char> user(header.mUserHeaderSize), body(header.mUserBodySize);
    if (driver.ReadFile(handle, user.data(), static_cast<int>(user.size()), &got) != Memvo::CR_SUCCESS ||
        driver.ReadFile(handle, body.data(), static_cast<int>(body.size()), &got) != Memvo::CR_SUCCESS) {
        __builtin_trap();
    }
    (void)MemvoIface::_CalcSignature(body.data(), body.size());
    (void)driver.CloseFile(handle);
    return 0;
}
