// Value-channel writers, readers and the element arrays a writer defines.
#pragma once
#include <cstdint>

class cScubiType;
class cScubiVar;
class iScubiTypeConverter;

class cScubiArray {
public:
    void Init(unsigned long count, const char* arrayName, const char* elementTypeName, const char** elementNames);
    void DeInit();

    std::uint32_t mID;
    std::uint32_t mCount;
    std::uint32_t mLevel;  // dots in the array name
    cScubiType* mpType;    // element type, one reference held
    char** mppElementNames;
    std::uint32_t* mpElementHashes;
    cScubiArray* mpNext;
};

class cScubiWriter {
public:
    void Init();
    void DeInit();  // frees the element arrays

    cScubiArray* mpArrays;
    cScubiVar* mpVar;
    cScubiWriter* mpNext;
};

class cScubiReader {
public:
    static constexpr std::uint32_t kConverter = 1;
    static constexpr std::uint32_t kResolved = 2;
    static constexpr std::uint32_t kMaxHashCount = 4095;
    static constexpr std::uint32_t kMaxSize = 131071;

    // False when the name has more components than a reader can hold.
    bool Init(const char* varName, const char* typeName);
    void DeInit();
    // True once the reader's part of its variable is found; tried at every read until it succeeds.
    bool Resolve();
    [[nodiscard]] bool IsResolved() const { return (mFlags & kResolved) != 0; }

    std::uint32_t mFlags;
    std::uint32_t mHashCount;
    std::uint32_t mSize;
    std::uint32_t mOffset;
    cScubiType* mpType;  // one reference held
    std::uint32_t mVarHash;
    std::uint32_t* mpHashes;
    const iScubiTypeConverter* mpConverter;
    cScubiVar* mpVar;
    cScubiReader* mpNext;
};
