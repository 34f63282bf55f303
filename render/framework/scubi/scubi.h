// The value channels: named, time-stamped values that the simulation writes and rendering reads
// interpolated to render time. The service's state and its operations; main thread only.
#pragma once
#include <cstdint>

#include "foundation/maths/time.h"
#include "foundation/memory/allocator.h"
#include "render/framework/scubi/scubi_io.h"
#include "render/framework/scubi/scubi_node.h"
#include "render/framework/scubi/scubi_type.h"

// All members are static, so the class acts as one shared service and needs no instance. The
// inline definitions give the program a single copy of the state, however many files include the
// header.
class SCUBI {
public:
    static inline QV::Allocator::ITaggedAllocator* mpAllocator = nullptr;
    static inline cScubiNode* mpRoot = nullptr;
    static inline cScubiType* mpTypes = nullptr;
    static inline const cScubiInterpolatorDefault mInterpolator{};
    // The flag and the two times below correspond to the three arguments of RenderCut; they start
    // as no cut, with both times 0.
    static inline bool mCutDontInterpolate = false;
    static inline cTime mCutTime{0};
    static inline cTime mCutTimeEnd{0};

    // Nodes and variables.
    [[nodiscard]] static cScubiNode* NodeFind(cScubiNode* start, const char* path, const cTime& time);
    static void NodeSendEvent(cScubiNode* node, unsigned long type, const cTime& time);
    // Returns nothing, so the caller isn't told whether the node is gone and should not go on
    // using the pointer.
    static void NodeDestroyAttempt(cScubiNode* node, const cTime& time);
    static void NodeWatcherUpdate(cScubiNodeWatcher* watcher, const cTime& time);
    [[nodiscard]] static cScubiVar* VarCreate(const char* name);
    static void VarDestroy(cScubiVar* var, const cTime& time);
    static void RenderCut(bool dontInterpolate, const cTime& start, const cTime& end);

    // Types.
    [[nodiscard]] static cScubiType* TypeRegister(const char* name);
    // No member count is passed, so the array has to carry its own end, as the null rows in
    // rfw_types.cpp do.
    static cScubiType* TypeCreate(const char* name, const sScubiMember* members, unsigned long size,
                                  const iScubiInterpolator* interpolator, const iScubiTypeDumper* dumper);
    static void TypeUnRegister(cScubiType* type);
    static void TypeDestroy(cScubiType* type);
    static void TypeConverterAttach(iScubiTypeConverter* converter, const char* src, const char* dst);
    // Takes the converter itself and not the type names, so whoever attached it must keep the
    // pointer for this call.
    static void TypeConverterDetach(iScubiTypeConverter* converter);

    // Writers.
    [[nodiscard]] static cScubiWriter* WriterCreate(cScubiNode* node, const char* path, const char* varName,
                                                    const char* typeName, const cTime& time, unsigned long size,
                                                    unsigned long interpolate, unsigned long cacheAlign);
    static void WriterDestroy(cScubiWriter* writer, const cTime& time);
    // The value is untyped and comes without a size, so it has to point to as many bytes as the
    // writer was created with.
    static void WriterUpdate(cScubiWriter* writer, const void* value, const cTime& time);
    static void WriterUpdateForTeleport(cScubiWriter* writer, const void* value, const cTime& time);
    // Hands two pointers back through its reference parameters instead of taking a value as
    // WriterUpdate does.
    static void WriterUpdateGetPtrs(cScubiWriter* writer, void*& first, void*& second, const cTime& time);
    static void WriterFlushInterpolationTime(cScubiWriter* writer);
    // The count gives the length of elementNames, which therefore needs no closing null.
    static void WriterDefineArray(cScubiWriter* writer, const char* arrayName, unsigned long count,
                                  const char* elementTypeName, const char** elementNames);

    // Readers.
    [[nodiscard]] static cScubiReader* ReaderCreate(cScubiNode* node, const char* path, const char* varName,
                                                    const char* typeName, const cTime& time, unsigned long flags);
    // Starts from an existing reader in place of a node, path and variable name, and takes no
    // flags.
    [[nodiscard]] static cScubiReader* ReaderCreate(cScubiReader* reader, const char* typeName, const cTime& time);
    static void ReaderDestroy(cScubiReader* reader, const cTime& time);
    // No buffer size is passed, so out must have room for a whole value of the type the reader
    // delivers.
    static unsigned long ReaderUpdate(cScubiReader* reader, void* out, const cTime& time);
    [[nodiscard]] static void* ReaderUpdateGetpIdata(cScubiReader* reader, const cTime& time);
    // The answer comes back in two parts: the position through index and success as the bool, so
    // test the result before using index.
    static bool ReaderGetArrayIndex(cScubiReader* reader, const char* arrayName, const char* elementName,
                                    unsigned long& index);
    [[nodiscard]] static cScubiNode* ReaderGetNode(cScubiReader* reader);
    [[nodiscard]] static bool IsOnSameNode(cScubiReader* a, cScubiReader* b);
    [[nodiscard]] static bool IsOnAncestorNode(cScubiReader* a, cScubiReader* b);
};
