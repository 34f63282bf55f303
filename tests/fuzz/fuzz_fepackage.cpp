// The front-end package reader, with nested libraries: the input is the package, then the images of the
// libraries it asks for, in the order it asks, each part after a "@@lib@@" line.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "foundation/memory/allocator_adaptors.h"
#include "frontend/engine/feng/fe_hash.h"
#include "frontend/engine/feng/fe_memory.h"
#include "frontend/engine/feng/fe_package.h"
#include "frontend/engine/feng/fe_package_reader.h"
#include "frontend/engine/feng/fe_type_lib.h"
#include "frontend/engine/interfaces/fe_game_interface.h"
#include "platform/os/os_report.h"

namespace {

// Splits the input at separator lines, loads the first part as the package and lets the reader
// draw the later parts from PartsInterface, one for each request. Libraries keeps what the reader
// adds to it and answers lookups by hash. The memory pool must be open before these objects exist
// and closed after they are gone, so they live in an inner scope between the two pool calls.
class PartsInterface : public FEGameInterface {
public:
    const std::uint8_t* GetPackageData(const char*, std::uint8_t** block, std::size_t& size, bool& release) override {
        *block = nullptr;
        // The bytes belong to the copies held by the entry point, so the caller is told not to
        // release them.
        release = false;
        if (next >= parts.size()) {
            size = 0;
            return nullptr;
        }
        size = parts[next].size();
        return reinterpret_cast<const std::uint8_t*>(parts[next++].data());
    }
    std::vector<std::string_view> parts;
    // Part 0 is the main package and goes straight to Load, so requests start at part 1. The name
    // asked for is ignored: only the order counts.
    std::size_t next = 1;
};

class Libraries : public FELibraryHost {
public:
    Libraries() { types.Startup(); }
    ~Libraries() override {
        // This list owns its packages. They are deleted in the destructor body, while the type
        // library, a member, is still alive.
        for (FEPackage* p : loaded) {
            delete p;
        }
    }
    FEPackage* FindLibraryPackage(std::uint32_t& hash) override {
        for (FEPackage* p : loaded) {
            // Either hash finds the package. On a match by file name, the caller's hash is
            // replaced by the package's own name hash.
            if (p->nameHash == hash || FEHashUpper(FindLastSlash(p->pFilename)) == hash) {
                hash = p->nameHash;
                return p;
            }
        }
        return nullptr;
    }
    void AddToLibraryList(FEPackage* library) override { loaded.push_back(library); }
    [[nodiscard]] const FETypeLib* GetTypeLib() const override { return &types; }

    FETypeLib types;
    std::vector<FEPackage*> loaded;
};

void Discard(void*, const char*) {}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > (1u << 18)) {
        return 0;
    }
    Host::SetReportSink(Discard, nullptr);
    InitFEngMemoryPool(&gSmem);
    {
        PartsInterface iface;
        const std::string_view all(reinterpret_cast<const char*>(data), size);
        constexpr std::string_view kSeparator = "\n@@lib@@\n";
        for (std::size_t at = 0;;) {
            const std::size_t end = all.find(kSeparator, at);
            // For "A", the separator and "B", the first find gives 1, the nine-character separator
            // moves the start to 10, and the parts are "A" and "B". Empty input still gives one
            // empty part, so copies[0] exists.
            iface.parts.push_back(all.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at));
            if (end == std::string_view::npos) {
                break;
            }
            at = end + kSeparator.size();
        }
        // Each part gets its own copy, so that a read past a part's end is seen by the sanitizers.
        std::vector<std::vector<std::uint8_t>> copies;
        for (std::string_view& part : iface.parts) {
            copies.emplace_back(part.begin(), part.end());
            // When the outer vector grows it moves the inner ones, which keep their buffers, so
            // views set earlier stay valid.
            part = std::string_view(reinterpret_cast<const char*>(copies.back().data()), copies.back().size());
        }
        // Declared after the copies and before the reader, so it is destroyed after the reader but
        // while the bytes still exist.
        Libraries libraries;
        FEPackageReader reader;
        FEPackage* package = reader.Load(copies[0].data(), copies[0].size(), &iface, &libraries, true, true, false);
        if ((package == nullptr) == (reader.GetError() == nullptr)) {
            __builtin_trap();  // a refusal says why, and only a refusal
        }
        if (package != nullptr) {
            package->InitializePackage();
            (void)package->FindObjectByName("Button");
            delete package;
        }
    }
    CloseFEngMemoryPool();
    Host::SetReportSink(nullptr, nullptr);
    return 0;
}
