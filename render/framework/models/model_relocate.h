// Relocation of model files and the relocator objects that recognise model and texture-shape blocks.
#pragma once
#include <cstdint>

namespace ModelFile {

// Checks the whole block first and relocates it in place only when every check holds: each link lands
// strictly inside the block with the whole record or array it names, display primitives lie on 16-byte
// boundaries, counts and slot indices stay within their tables, and no field is relocated twice. A
// refused block is left exactly as it was and the reason is reported. The block must lie in console
// memory; its console address is the relocation base.
[[nodiscard]] bool Relocate(void* data, std::uint32_t size, const char* name);

}  // namespace ModelFile

class iResourceRelocator {
public:
    virtual ~iResourceRelocator() = default;
    [[nodiscard]] virtual int IsType(const void* data, std::uint32_t size) const = 0;
    virtual int DoRelocate(void* data, std::uint32_t size, std::uint32_t base, bool flag) = 0;
    virtual int DoInit(void* data, std::uint32_t size) = 0;
    virtual int DoDeInit(void* data, std::uint32_t size) = 0;

    iResourceRelocator* _pNext = nullptr;
};

class cFileGeomRelocator final : public iResourceRelocator {
public:
    [[nodiscard]] int IsType(const void* data, std::uint32_t size) const override;
    // base and flag are not used: the block is relocated against its own console address.
    int DoRelocate(void* data, std::uint32_t size, std::uint32_t base, bool flag) override;
    int DoInit(void*, std::uint32_t) override { return 1; }
    int DoDeInit(void*, std::uint32_t) override { return 1; }

    std::uint32_t file_id = 0x52504D37;  // "RPM7"
    const char* file_extension = ".RPM";
    std::uint32_t alignment_required = 32;

    static cFileGeomRelocator sInstance;
};

class cShapeFileRelocator final : public iResourceRelocator {
public:
    [[nodiscard]] int IsType(const void* data, std::uint32_t size) const override;
    int DoRelocate(void*, std::uint32_t, std::uint32_t, bool) override { return 1; }
    int DoInit(void*, std::uint32_t) override { return 1; }
    int DoDeInit(void*, std::uint32_t) override { return 1; }

    const char* file_extension = ".gsh";
    std::uint32_t alignment_required = 32;

    static cShapeFileRelocator sInstance;
};
