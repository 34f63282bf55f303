// The value-channel tree: named nodes, the data group of a node's variables, the variables with their
// two time-stamped value buffers and one interpolation buffer, and node watchers with their events.
#pragma once
#include <cstdint>

#include "foundation/maths/time.h"

class cScubiType;
class cScubiReader;
class cScubiWriter;
class cScubiDataGroup;
class cScubiNodeWatcher;
class cScubiVar;

class cScubiNode {
public:
    void Init(const char* name);  // the name ends at the first NUL, '/' or '\\'
    void DeInit();

    std::uint32_t mGlobalID;
    std::uint32_t mLocalID;
    std::int32_t mRefCount;
    char* mpLocalName;
    cScubiDataGroup* mpDataGroup;
    cScubiNodeWatcher* mpWatchers;
    cScubiNode* mpChild;
    cScubiNode* mpParent;
    cScubiNode* mpNext;
};

class cScubiDataGroup {
public:
    void Init(cScubiNode* node);
    void DeInit();

    std::uint32_t mRefCount;
    std::uint32_t mVarCount;
    cScubiVar* mpVars;
    cScubiNode* mpNode;
};

class cScubiVar {
public:
    static constexpr std::uint32_t kInterpolate = 0x4;
    static constexpr std::uint32_t kCacheAlign = 0x8;
    static constexpr std::uint32_t kWritten = 0x10;

    void Init(const char* name);  // the name ends at the first NUL or '.'
    void DeInit();
    // 1 when the variable has buffers afterwards.
    std::uint32_t BuffersAlloc();
    void BuffersDeAlloc();
    void Update(const void* value, const cTime& time);
    void UpdateGetPtrs(void*& first, void*& second, const cTime& time);
    // The value for a render time; null while there is none.
    [[nodiscard]] void* GetpData(const cTime& time);
    void SetInterpolateFlag(std::uint32_t on);
    void SetCacheAlignFlag(std::uint32_t on);
    void FlushInterpolationTime();
    [[nodiscard]] bool HasBuffers() const { return mpInterData != nullptr; }

    std::uint32_t mFlags;
    std::uint32_t mIndex;  // the buffer the next write fills: the older one
    std::uint32_t mID;
    std::uint32_t mSize;
    std::int32_t mRefCount;
    cTime mTimes[2];
    void* mpData[2];
    cTime mInterTime;
    void* mpInterData;
    alignas(4) std::uint8_t mInterDataSmall[4];
    // The interpolation cache holds mInterTime's value. Kept apart from the time itself, so that a
    // render time of 0 is not mistaken for a cached one.
    bool mInterValid;
    cScubiDataGroup* mpGroup;
    cScubiWriter* mpWriters;
    cScubiReader* mpReaders;
    char* mpName;
    cScubiType* mpType;  // one reference held
    cScubiVar* mpNext;

private:
    [[nodiscard]] bool NewestInCutWindow() const;
};

struct sScubiEvent {
    enum : std::uint32_t { kChildNodeCreate = 0, kChildNodeDestroy = 1, kVarCreate = 2, kVarDestroy = 3 };

    cTime mTime;
    cScubiNode* mpNode;
    cScubiVar* mpVar;
    std::uint32_t mEventType;
    sScubiEvent* mpNext;
};

class iScubiEventHandler {
public:
    virtual ~iScubiEventHandler() = default;
    virtual void OnChildNodeCreate(cScubiNode* /*watched*/, cScubiNode* /*node*/) {}
    virtual void OnChildNodeDestroy(cScubiNode* /*watched*/, cScubiNode* /*node*/) {}
    virtual void OnVarCreate(cScubiNode* /*watched*/, cScubiNode* /*node*/, cScubiVar* /*var*/) {}
    virtual void OnVarDestroy(cScubiNode* /*watched*/, cScubiNode* /*node*/, cScubiVar* /*var*/) {}
};

class cScubiNodeWatcher {
public:
    void EventAdd(std::uint32_t type, cScubiNode* node, cScubiVar* var, const cTime& time);
    // Delivers the events due at time (newest first); later ones stay queued in their order.
    void Update(const cTime& time);

    cScubiNode* mpNode = nullptr;
    iScubiEventHandler* mpEventHandler = nullptr;
    sScubiEvent* mpEvents = nullptr;
    cScubiNodeWatcher* mpNext = nullptr;
};
