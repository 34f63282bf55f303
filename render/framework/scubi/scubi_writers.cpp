/*
 * Forwards creation, writes and destruction to SCUBI on behalf of small owner classes that each
 * keep one writer pointer. Every Create ends in Make, which replaces the writer held before, and
 * the update calls then pass that pointer on with the game clock's time. Create therefore comes
 * first, followed by DefineArray where a class has it, and then the writes.
 */
#include "render/framework/scubi/scubi_writers.h"

#include "framework/clocks/clocks.h"
#include "render/framework/scubi/scubi.h"

namespace {

[[nodiscard]] const cTime& Now() {
    return KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME];
}

}  // namespace

// Clearing the pointer lets Make and the destructor call this again without destroying the writer
// twice.
void ScubiWriterBase::Destroy() {
    if (m_pWriter != nullptr) {
        SCUBI::WriterDestroy(m_pWriter, Now());
        m_pWriter = nullptr;
    }
}

cScubiWriter* ScubiWriterBase::Make(const char* path, const char* name, const char* type, unsigned long size,
                                    unsigned long interpolate, unsigned long cacheAlign) {
    Destroy();
    m_pWriter = SCUBI::WriterCreate(nullptr, path, name, type, Now(), size, interpolate, cacheAlign);
    return m_pWriter;
}

cScubiWriter* ScubiWriterU32NonInterpolate::Create(const char* path, const char* name) {
    return Make(path, name, "U32", 4, 0, 0);
}

void ScubiWriterU32NonInterpolate::Update(unsigned long value) {
    // The channel is created with 4 bytes, while unsigned long has 8 on some platforms. Only the
    // low 32 bits are kept: 0x100000001 is written as 1.
    const auto word = static_cast<std::uint32_t>(value);
    SCUBI::WriterUpdate(m_pWriter, &word, Now());
}

cScubiWriter* ScubiWriterMatrix::Create(const char* path, const char* name) {
    // The size is left at 0; a variable without a size takes its type's in BuffersAlloc.
    return Make(path, name, "cMatrix", 0, 1, 0);
}

void ScubiWriterMatrix::Update(const cMatrix& value) {
    SCUBI::WriterUpdate(m_pWriter, &value, Now());
}

void ScubiWriterMatrix::UpdateForTeleport(const cMatrix& value) {
    SCUBI::WriterUpdateForTeleport(m_pWriter, &value, Now());
}

cScubiWriter* ScubiWriterSkinBones::Create(const char* path, const char* name, long size, bool interpolate) {
    return Make(path, name, "cSkinBones", static_cast<unsigned long>(size), interpolate ? 1 : 0, 1);
}

void ScubiWriterSkinBones::DefineArray(const char* arrayName, long count, const char** names) {
    // The count is converted to unsigned, so it must not be negative.
    SCUBI::WriterDefineArray(m_pWriter, arrayName, static_cast<unsigned long>(count), "cMatrix", names);
}

void ScubiWriterSkinBones::UpdateGetPtrs(cSkinBones*& first, cSkinBones*& second) {
    // The caller's pointers are passed in rather than nulls, because a write dropped during a cut
    // leaves them unchanged.
    void* a = first;
    void* b = second;
    SCUBI::WriterUpdateGetPtrs(m_pWriter, a, b, Now());
    first = static_cast<cSkinBones*>(a);
    second = static_cast<cSkinBones*>(b);
}

cScubiWriter* ScubiWriterSkinBlendShapes::Create(const char* path, const char* name, long size, bool interpolate) {
    return Make(path, name, "cSkinBlendShapes", static_cast<unsigned long>(size), interpolate ? 1 : 0, 0);
}

void ScubiWriterSkinBlendShapes::DefineArray(const char* arrayName, long count, const char** names) {
    SCUBI::WriterDefineArray(m_pWriter, arrayName, static_cast<unsigned long>(count), "FP32", names);
}

void ScubiWriterSkinBlendShapes::Update(const cSkinBlendShapes& value) {
    SCUBI::WriterUpdate(m_pWriter, &value, Now());
}

void ScubiWriterSkinBlendShapes::UpdateForTeleport(const cSkinBlendShapes& value) {
    SCUBI::WriterUpdateForTeleport(m_pWriter, &value, Now());
}
