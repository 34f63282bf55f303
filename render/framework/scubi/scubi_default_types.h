// The built-in interpolators and dumpers of the default value-channel types, and the debug dumper.
#pragma once
#include <cstdint>

#include "foundation/memory/allocator.h"
#include "render/framework/scubi/scubi_type.h"

enum class eScubiScalar : std::uint8_t { S8, U8, S16, U16, S32, U32 };

// Integer types blend the first value only: a + trunc(t * float(b - a)), stored at the type's width.
class cScubiTypeInteger final : public iScubiInterpolator {
public:
    constexpr explicit cScubiTypeInteger(eScubiScalar kind) : mKind(kind) {}
    void Lerp(const cScubiType* type, const void* a, const void* b, float t, void* out,
              unsigned long size) const override;

private:
    eScubiScalar mKind;
};

// Every float of the value blended.
class cScubiType_FP32 final : public iScubiInterpolator {
public:
    void Lerp(const cScubiType* type, const void* a, const void* b, float t, void* out,
              unsigned long size) const override;
};

// x, y and z of every vector blended; w is left as it is.
class cScubiType_cVector final : public iScubiInterpolator {
public:
    void Lerp(const cScubiType* type, const void* a, const void* b, float t, void* out,
              unsigned long size) const override;
};

class cScubiType_cQuat final : public iScubiInterpolator {
public:
    void Lerp(const cScubiType* type, const void* a, const void* b, float t, void* out,
              unsigned long size) const override;
};

// Every float blended, then the last column forced to (0, 0, 0, 1); not re-orthonormalised.
class cScubiType_cMatrix final : public iScubiInterpolator {
public:
    void Lerp(const cScubiType* type, const void* a, const void* b, float t, void* out,
              unsigned long size) const override;
};

class cScubiTypeDumperInteger final : public iScubiTypeDumper {
public:
    constexpr explicit cScubiTypeDumperInteger(eScubiScalar kind) : mKind(kind) {}
    void Dump(const cScubiType* type, void* value, iScubiDumper* dumper) const override;

private:
    eScubiScalar mKind;
};

class cScubiTypeDumper_FP32 final : public iScubiTypeDumper {
public:
    void Dump(const cScubiType* type, void* value, iScubiDumper* dumper) const override;
};

// Prints on the debug console.
class cScubiDbgDumper final : public iScubiDumper {
public:
    void Init(QV::Allocator::ITaggedAllocator* allocator) { mpAllocator = allocator; }
    void Dump(const char* text) override;

    char* mpBuffer = nullptr;
    QV::Allocator::ITaggedAllocator* mpAllocator = nullptr;
    std::uint32_t mOffset = 0;
};

extern const cScubiTypeInteger gScubiType_S8, gScubiType_U8, gScubiType_S16, gScubiType_U16, gScubiType_S32,
    gScubiType_U32;
extern const cScubiType_FP32 gScubiType_FP32;
extern const cScubiType_cMatrix gScubiType_cMatrix;
extern const cScubiType_cQuat gScubiType_cQuat;
extern const cScubiType_cVector gScubiType_cVector;
extern const cScubiTypeDumperInteger gScubiTypeDumper_S8, gScubiTypeDumper_U8, gScubiTypeDumper_S16,
    gScubiTypeDumper_U16, gScubiTypeDumper_S32, gScubiTypeDumper_U32;
extern const cScubiTypeDumper_FP32 gScubiTypeDumper_FP32;
extern cScubiDbgDumper gScubiDbgDumper;

extern const sScubiMember gScubiMembers_cMatrix[];
extern const sScubiMember gScubiMembers_cQuat[];
extern const sScubiMember gScubiMembers_cVector[];
