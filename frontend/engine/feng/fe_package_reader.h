// Turns the image of a package file into a started package, loading the library packages it draws
// objects from. A file that breaks any rule of the format is refused whole, with a diagnostic naming the
// rule and the offset; nothing is read past the image.
#pragma once
#include <cstddef>
#include <cstdint>

class FEGameInterface;
class FEPackage;
class FETypeLib;

// What the reader needs of the engine: its libraries and its type library.
class FELibraryHost {
public:
    virtual ~FELibraryHost() = default;
    // The loaded library whose name hash is hash, or null; on a find, hash becomes the library's own.
    virtual FEPackage* FindLibraryPackage(std::uint32_t& hash) = 0;
    virtual void AddToLibraryList(FEPackage* library) = 0;
    [[nodiscard]] virtual const FETypeLib* GetTypeLib() const = 0;
};

// The libraries being loaded around a nested load, innermost first: a name met again is a cycle.
struct FELoadChain {
    std::uint32_t NameHash = 0;
    const FELoadChain* pOuter = nullptr;
};

class FEPackageReader {
public:
    static constexpr int kMaxLibraryDepth = 8;

    FEPackageReader() = default;
    FEPackageReader(const FEPackageReader&) = delete;
    FEPackageReader& operator=(const FEPackageReader&) = delete;

    // The started package, owned by the caller, or null when refused.
    [[nodiscard]] FEPackage* Load(const void* data, std::size_t size, FEGameInterface* iface, FELibraryHost* host,
                                  bool loadObjectNames, bool loadScriptNames, bool isLibrary,
                                  const FELoadChain* chain = nullptr);

    [[nodiscard]] const char* GetError() const { return mError; }
    [[nodiscard]] std::size_t GetErrorOffset() const { return mErrorOffset; }

private:
    struct Impl;
    const char* mError = nullptr;
    std::size_t mErrorOffset = 0;
};

// The part of a path after its last slash (either kind).
[[nodiscard]] const char* FindLastSlash(const char* path);
