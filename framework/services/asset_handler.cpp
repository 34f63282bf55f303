// The asset identity's hashes, beside the handler base that lower subsystems see.
#include "framework/services/asset_handler.h"

#include "foundation/hash/elf_hash.h"

// Restarting at each separator means a dot in a directory name does not end the base name:
// "maps.v2/hall.tex.bin" gives "hall". A path that ends in a slash hashes the empty string, while
// a null path gives 0 without hashing.
std::uint32_t cVoskFileIdentifier::NameHashOf(const char* path) {
    if (path == nullptr) {
        return 0;
    }
    const char* base = path;
    for (const char* c = path; *c != 0; ++c) {
        if (*c == '/' || *c == '\\') {
            base = c + 1;
        }
    }
    // One byte more than the limit, so the terminator fits after 57 characters.
    char name[kMaxBaseName + 1];
    std::size_t length = 0;
    while (length < kMaxBaseName && base[length] != 0 && base[length] != '.') {
        name[length] = base[length];
        ++length;
    }
    name[length] = 0;
    return ELFHASH::BuildHash(name);
}

std::uint32_t cVoskFileIdentifier::TypeHashOf(const char* typeName) {
    if (typeName == nullptr) {
        return 0;
    }
    return ELFHASH::BuildHash(typeName[0] == '.' ? typeName + 1 : typeName);
}

void cVoskFileIdentifier::SetFileName(const char* path, const char* typeName) {
    if (path == nullptr) {
        return;
    }
    // Only the pointer is kept, so the string must outlive this identifier.
    mpFileName = path;
    mNameHash = NameHashOf(path);
    mExtHash = TypeHashOf(typeName);
}

void cVoskFileIdentifier::SetFileName(std::uint32_t nameHash, const char* typeName) {
    mNameHash = nameHash;
    mExtHash = TypeHashOf(typeName);
}

// Unlike the two-argument path form, this one stores a null path too and takes the hash as given.
void cVoskFileIdentifier::SetFileName(const char* path, std::uint32_t nameHash, const char* typeName) {
    mpFileName = path;
    mNameHash = nameHash;
    mExtHash = TypeHashOf(typeName);
}
