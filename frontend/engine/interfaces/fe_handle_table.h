// Host records behind the 32-bit handle words of front-end objects and resource requests. A handle word
// cannot hold a pointer on this host, so each record gets a number instead: 0 is none, and a number
// names one record of one kind until it is released.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "render/shader/engine_material_manager.h"

class FEPackage;
namespace KRELL::RFW {
class cOrvikFont;
}

struct FEngImageHandle {
    std::int32_t texture = 0;
    std::int16_t material = EngineMaterialManager::INVALID_MATERIAL_HANDLE;
    std::int16_t alternate_material = EngineMaterialManager::INVALID_MATERIAL_HANDLE;
};

struct FEngFontHandle {
    KRELL::RFW::cOrvikFont* font = nullptr;
    KRELL::RFW::cOrvikFont* effect = nullptr;  // outline or shadow, drawn first
};

// The image of a package another image hosts: the bytes stay the caller's.
struct FEngPackageData {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
};

enum class FEHandleKind : std::uint8_t { None, Image, Font, PackageData, Package };

class FEHandleTable {
public:
    [[nodiscard]] std::uint32_t AddImage() { return Add(FEHandleKind::Image, nullptr); }
    [[nodiscard]] std::uint32_t AddFont() { return Add(FEHandleKind::Font, nullptr); }
    // The record names the caller's data, which must outlive the handle.
    [[nodiscard]] std::uint32_t AddPackageData(const std::uint8_t* data, std::size_t size);
    [[nodiscard]] std::uint32_t AddPackage(FEPackage* package) { return Add(FEHandleKind::Package, package); }

    // The record of a handle of that kind, or null (no such handle, or another kind).
    [[nodiscard]] FEngImageHandle* Image(std::uint32_t handle);
    [[nodiscard]] FEngFontHandle* Font(std::uint32_t handle);
    [[nodiscard]] const FEngPackageData* PackageData(std::uint32_t handle) const;
    [[nodiscard]] FEPackage* Package(std::uint32_t handle) const;
    [[nodiscard]] FEHandleKind KindOf(std::uint32_t handle) const;

    void Release(std::uint32_t handle);
    void Clear() {
        mEntries.clear();
        mFree.clear();
    }
    [[nodiscard]] std::size_t LiveCount() const;

private:
    struct Entry {
        FEHandleKind kind = FEHandleKind::None;
        FEngImageHandle image;
        FEngFontHandle font;
        FEngPackageData data;
        FEPackage* package = nullptr;
    };
    [[nodiscard]] std::uint32_t Add(FEHandleKind kind, FEPackage* package);
    [[nodiscard]] Entry* Find(std::uint32_t handle, FEHandleKind kind);
    [[nodiscard]] const Entry* Find(std::uint32_t handle, FEHandleKind kind) const;

    std::vector<Entry> mEntries;
    std::vector<std::uint32_t> mFree;
};
