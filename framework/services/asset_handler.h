// The part of the asset manager that handlers of lower subsystems see: an asset's identity, the
// handler base with its default operations, and the registry through which handlers register by type
// name. The asset manager installs the registry.
#pragma once
#include <cstdint>

#include "foundation/core/service.h"

// The identity of an asset: its file name (not owned) and the hashes of its base name and type name.
class cVoskFileIdentifier {
public:
    static constexpr std::size_t kMaxBaseName = 57;  // characters of the base name that count

    // Keeps the path; the name hash from its base name, the type hash from the type name. Nothing for
    // a null path.
    void SetFileName(const char* path, const char* typeName);
    // Keeps the given name hash; the type hash from the type name (the path is left as it was).
    void SetFileName(std::uint32_t nameHash, const char* typeName);
    void SetFileName(const char* path, std::uint32_t nameHash, const char* typeName);

    // The characters after the last slash or backslash, up to the first '.' or 57 characters, hashed.
    [[nodiscard]] static std::uint32_t NameHashOf(const char* path);
    // The type name without a leading '.', hashed.
    [[nodiscard]] static std::uint32_t TypeHashOf(const char* typeName);

    const char* mpFileName = nullptr;
    std::uint32_t mNameHash = 0;
    std::uint32_t mExtHash = 0;
};

class cVoskAssetHandler {
public:
    cVoskAssetHandler() = default;
    virtual ~cVoskAssetHandler() = default;
    cVoskAssetHandler(const cVoskAssetHandler&) = delete;
    cVoskAssetHandler& operator=(const cVoskAssetHandler&) = delete;

    // A handler answers true for the assets it accepts.
    virtual bool IsType(void*, std::uint32_t, cVoskFileIdentifier*) { return false; }
    virtual bool Relocate(void*, std::uint32_t, cVoskFileIdentifier*) { return true; }
    virtual bool Delocate(void*, std::uint32_t, cVoskFileIdentifier*) { return true; }
    virtual bool Init(void*, std::uint32_t, cVoskFileIdentifier*) { return true; }
    virtual bool DeInit(void*, std::uint32_t, cVoskFileIdentifier*) { return true; }

    std::uint32_t mExtHash = 0;
    cVoskAssetHandler* mpNext = nullptr;                  // in the list of all handlers
    cVoskAssetHandler* mpHashAssetHandlerNext = nullptr;  // in its hash bucket
};

// Registration by type name, as cVoskAssetManager::AssetHandlerAdd and AssetHandlerRemove do it.
class iVoskAssetHandlerRegistry {
public:
    virtual ~iVoskAssetHandlerRegistry() = default;
    // The type name may start with '.', which is skipped. A second handler of one type is asked first.
    virtual void AssetHandlerAdd(cVoskAssetHandler* handler, const char* typeName) = 0;
    virtual void AssetHandlerRemove(cVoskAssetHandler* handler) = 0;
};
