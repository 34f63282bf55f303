// Owners of one value-channel writer each, for the common cases: the type name and flags are fixed and
// every write is stamped with the current game time.
#pragma once

#include "foundation/maths/matrix.h"
#include "render/framework/scubi/rfw_types.h"

class cScubiWriter;

class ScubiWriterBase {
public:
    ScubiWriterBase() = default;
    ~ScubiWriterBase() { Destroy(); }
    ScubiWriterBase(const ScubiWriterBase&) = delete;
    ScubiWriterBase& operator=(const ScubiWriterBase&) = delete;

    void Destroy();
    [[nodiscard]] cScubiWriter* GetWriter() const { return m_pWriter; }

protected:
    cScubiWriter* Make(const char* path, const char* name, const char* type, unsigned long size,
                       unsigned long interpolate, unsigned long cacheAlign);

    cScubiWriter* m_pWriter = nullptr;
};

class ScubiWriterU32NonInterpolate : public ScubiWriterBase {
public:
    cScubiWriter* Create(const char* path, const char* name);
    void Update(unsigned long value);
};

class ScubiWriterMatrix : public ScubiWriterBase {
public:
    cScubiWriter* Create(const char* path, const char* name);
    void Update(const cMatrix& value);
    void UpdateForTeleport(const cMatrix& value);
};

class ScubiWriterSkinBones : public ScubiWriterBase {
public:
    cScubiWriter* Create(const char* path, const char* name, long size, bool interpolate);
    void DefineArray(const char* arrayName, long count, const char** names);
    // first (and, when not null, second) receive the palette built in place.
    void UpdateGetPtrs(cSkinBones*& first, cSkinBones*& second);
};

class ScubiWriterSkinBlendShapes : public ScubiWriterBase {
public:
    cScubiWriter* Create(const char* path, const char* name, long size, bool interpolate);
    void DefineArray(const char* arrayName, long count, const char** names);
    void Update(const cSkinBlendShapes& value);
    void UpdateForTeleport(const cSkinBlendShapes& value);
};
