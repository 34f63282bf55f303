// Value-channel types: registered, reference-counted records with a size, an interpolator, an optional
// dumper, named members that dotted reader paths can address, and converters to other types.
#pragma once
#include <cstdint>

class cScubiType;

class iScubiInterpolator {
public:
    virtual ~iScubiInterpolator() = default;
    // Blends a (older) towards b (newer) by t in [0, 1] into out; size is the variable's value size,
    // which no interpolator reads or writes past.
    virtual void Lerp(const cScubiType* type, const void* a, const void* b, float t, void* out,
                      unsigned long size) const = 0;
};

class iScubiTypeConverter {
public:
    virtual ~iScubiTypeConverter() = default;
    // Non-zero on success; size is the number of source bytes available.
    virtual unsigned long Convert(const void* src, void* dst, unsigned long size) const = 0;

    cScubiType* mpTypeSrc = nullptr;  // one reference each
    cScubiType* mpTypeDst = nullptr;
    iScubiTypeConverter* mpNext = nullptr;
};

class iScubiDumper {
public:
    virtual ~iScubiDumper() = default;
    virtual void Dump(const char* text) = 0;
};

class iScubiTypeDumper {
public:
    virtual ~iScubiTypeDumper() = default;
    virtual void Dump(const cScubiType* type, void* value, iScubiDumper* dumper) const = 0;
};

// The static description children are made from; a table ends at the first null member name.
struct sScubiMember {
    const char* mpTypeName;
    const char* mpMemberName;
    std::uint32_t mOffset;
    std::uint32_t mArrayCount;
};

class cScubiTypeChild {
public:
    void Init();
    void SetName(const char* name);  // hash and owned copy; null ignored

    char* mpName;
    std::uint32_t mID;
    std::uint32_t mOffset;
    std::uint32_t mArrayCount;
    cScubiType* mpType;  // one reference held
};

class cScubiType {
public:
    void Init(const char* name);
    void DeInit();
    // The first converter from this type whose destination has the given name hash, or null.
    [[nodiscard]] iScubiTypeConverter* ConverterFind(std::uint32_t id) const;

    std::uint32_t mSize;
    std::uint32_t mID;
    std::int32_t mRefCount;
    char* mpName;
    const iScubiInterpolator* mpInterpolator;
    const iScubiTypeDumper* mpDumper;
    iScubiTypeConverter* mpConverters;
    std::uint32_t mChildCount;
    cScubiTypeChild* mpChildren;
    cScubiType* mpNext;
};

// Walks the children of a type (each child's interpolator over each of its elements); a type without
// children has its older value copied.
class cScubiInterpolatorDefault final : public iScubiInterpolator {
public:
    void Lerp(const cScubiType* type, const void* a, const void* b, float t, void* out,
              unsigned long size) const override;
};
