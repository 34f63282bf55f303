/*
 * Manages the timed events and key tracks that make up a script. Tracks live in raw memory, built
 * by AllocateTracks and destroyed by FreeTracks, and SetTrackCount is the way to replace them. A
 * script can be copied in full or made to share the delta keys of its source, in which case a
 * change to key times must first break the reference.
 */
#include "frontend/engine/feng/fe_script.h"

#include <new>
#include <type_traits>

#include "frontend/engine/feng/fe_hash.h"
#include "frontend/engine/feng/fe_memory.h"

FEEventList::~FEEventList() {
    FEngFree(pEvent);
}

// Resizes and keeps what fits: from 3 to 5 events, the three stay and two blank ones follow; from
// 5 to 2, the first two stay. A negative count empties the list yet returns false, and a failed
// allocation leaves the old events untouched.
bool FEEventList::SetCount(const std::int32_t n) {
    if (n == Count) {
        return true;
    }
    if (n <= 0) {
        FEngFree(pEvent);
        pEvent = nullptr;
        Count = 0;
        return n == 0;
    }
    auto* events = static_cast<FEEvent*>(
        FEngMallocImpl(static_cast<std::size_t>(n) * sizeof(FEEvent), "FEEventList", __FILE__, __LINE__));
    if (events == nullptr) {
        return false;
    }
    for (std::int32_t i = 0; i < n; ++i) {
        events[i] = (i < Count) ? pEvent[i] : FEEvent{};
    }
    FEngFree(pEvent);
    pEvent = events;
    Count = n;
    return true;
}

FEEventList& FEEventList::operator=(const FEEventList& other) {
    // If SetCount fails, the old events stay in place and nothing reports it.
    if (&other != this && SetCount(other.Count)) {
        for (std::int32_t i = 0; i < Count; ++i) {
            pEvent[i] = other.pEvent[i];
        }
    }
    return *this;
}

void* FEScript::operator new(std::size_t) noexcept {
    return NodePool().Take();
}
void FEScript::operator delete(void* p) {
    NodePool().Give(p);
}
ObjectPool<FEScript, 32>& FEScript::NodePool() {
    static ObjectPool<FEScript, 32> pool("FEScript");
    return pool;
}

// With bReference, each track gets its own base key but reads the delta keys of the source, so the
// list that owns them must outlive this script. If the tracks cannot be allocated, the script is
// left without tracks or events. The chain to a next script is not taken over.
FEScript::FEScript(const FEScript& src, const bool bReference)
    : Length(src.Length), CurTime(src.CurTime), Flags(src.Flags), ID(src.ID) {
    if (!SetTrackCount(src.TrackCount)) {
        return;
    }
    for (std::uint32_t i = 0; i < TrackCount; ++i) {
        FEKeyTrack& t = pTracks[i];
        const FEKeyTrack& s = src.pTracks[i];
        if (!bReference) {
            t = s;
            continue;
        }
        t.ParamType = s.ParamType;
        t.ParamSize = s.ParamSize;
        t.InterpType = s.InterpType;
        t.InterpAction = s.InterpAction;
        t.LengthOffset = s.LengthOffset;
        t.BaseKey.tTime = s.BaseKey.tTime;
        t.BaseKey.Val = s.BaseKey.Val;
        // Refer to the list that owns the keys, so that no reference outlives a middle copy.
        FERefList* owner = const_cast<FERefList*>(&s.DeltaKeys);
        while (owner->IsReference() && owner->GetRef() != nullptr) {
            owner = owner->GetRef();
        }
        t.DeltaKeys.ReferenceList(owner);
    }
    Events = src.Events;
}

FEScript& FEScript::operator=(const FEScript& src) {
    // Needed because SetTrackCount destroys the current tracks first, which on self-assignment
    // would be the source's.
    if (&src == this) {
        return *this;
    }
    ID = src.ID;
    Length = src.Length;
    CurTime = src.CurTime;
    Flags = src.Flags;
    if (SetTrackCount(src.TrackCount)) {
        for (std::uint32_t i = 0; i < TrackCount; ++i) {
            pTracks[i] = src.pTracks[i];
        }
    }
    Events = src.Events;
    return *this;
}

FEScript::~FEScript() {
    FreeTracks(pTracks, TrackCount);
}

// Overwrites pTracks without freeing it, so call this only on a script that holds no tracks.
// CurTime and Events are left as they are.
void FEScript::Init() {
    ID = 0;
    Length = 0;
    Flags = 0;
    pChainTo = nullptr;
    TrackCount = 0;
    pTracks = nullptr;
}

void FEScript::SetName(const char* name) {
    ID = FEHashUpper(name);
}

// Unlike FEEventList::SetCount, this keeps nothing: the old tracks are destroyed even when n
// equals the current count. On failure the script ends up with no tracks.
bool FEScript::SetTrackCount(const std::uint32_t n) {
    FreeTracks(pTracks, TrackCount);
    pTracks = nullptr;
    TrackCount = 0;
    if (n == 0) {
        return true;
    }
    pTracks = AllocateTracks(static_cast<std::int32_t>(n));
    TrackCount = (pTracks != nullptr) ? n : 0;
    return pTracks != nullptr;
}

FEKeyTrack* FEScript::AllocateTracks(const std::int32_t n) {
    if (n <= 0) {
        return nullptr;
    }
    void* block = FEngMallocImpl(static_cast<std::size_t>(n) * sizeof(FEKeyTrack), "FEScript::AllocateTracks", __FILE__,
                                 __LINE__);
    if (block == nullptr) {
        return nullptr;
    }
    auto* tracks = static_cast<FEKeyTrack*>(block);
    // The block is raw memory, so each track is constructed in place; FreeTracks therefore has to
    // run the destructors by hand before it frees the block.
    for (std::int32_t i = 0; i < n; ++i) {
        ::new (&tracks[i]) FEKeyTrack;
    }
    return tracks;
}

void FEScript::FreeTracks(FEKeyTrack* tracks, const std::uint32_t n) {
    if (tracks == nullptr) {
        return;
    }
    for (std::uint32_t i = 0; i < n; ++i) {
        tracks[i].~FEKeyTrack();  // a referring key list leaves the other track's keys alone
    }
    FEngFree(tracks);
}

// The low two bits of Flags are the play mode that FEPackage::UpdateObject switches on. The action
// must be 0 to 3, because it is not masked and a larger value would set other flags. Each track's
// InterpAction is replaced whole, which also drops its 0x80 bit.
void FEScript::SetPlayAction(const std::uint32_t action) {
    Flags = (Flags & ~3u) | action;
    for (std::uint32_t i = 0; i < TrackCount; ++i) {
        pTracks[i].InterpAction = static_cast<std::uint8_t>(action);
    }
}

void FEScript::SetLength(const std::int32_t length) {
    Length = length;
    for (std::uint32_t i = 0; i < TrackCount; ++i) {
        pTracks[i].SetLength(length);
    }
}

void FEScript::ScaleScript(const std::int32_t newLength) {
    // A script of no length has no times to scale: only its length changes.
    if (Length != 0) {
        const float ratio = static_cast<float>(newLength) / static_cast<float>(Length);
        for (std::uint32_t i = 0; i < TrackCount; ++i) {
            // The keys may be shared with another script, whose timing would otherwise be scaled
            // too. The first key is fetched after this, so that the loop walks the track's own
            // list.
            pTracks[i].BreakReference();
            for (FEKeyNode* k = pTracks[i].GetFirstDeltaKey(); k != nullptr; k = k->GetNext()) {
                // Times are cut to whole ticks: from length 30 to 20, a key at 20 becomes 13.
                k->tTime = static_cast<std::int32_t>(ratio * static_cast<float>(k->tTime));
            }
        }
    }
    Length = newLength;
}

// Samples the other script at the given time and writes the results into this script's base keys.
// Tracks are paired by position, not by offset, and those beyond the shorter list stay unchanged.
void FEScript::GenerateBaseKeyFrom(FEScript* other, const std::int32_t time) {
    const std::uint32_t n = TrackCount < other->TrackCount ? TrackCount : other->TrackCount;
    for (std::uint32_t i = 0; i < n; ++i) {
        FEKeyInterp(&other->pTracks[i], time, pTracks[i].BaseKey.Val.Data);
    }
}

FEKeyTrack* FEScript::FindTrack(const std::uint32_t index) const {
    // Keeps the table lookup below in range. Tracks are matched by their offset in the data block,
    // so their order in the script does not matter.
    if (index >= Num_BaseFETracks) {
        return nullptr;
    }
    for (std::uint32_t i = 0; i < TrackCount; ++i) {
        if (pTracks[i].GetLongOffset() == FETrackOffsets[index]) {
            return &pTracks[i];
        }
    }
    return nullptr;
}

template <typename T>
bool FEScript::SetKeyTrackValueAt(const std::int32_t time, const std::uint32_t track, const T& value) {
    // Other value types compile but always return false. The check is made at compile time, so
    // SetKeyValueAt is not instantiated for them.
    if constexpr (std::is_same_v<T, FEVector2> || std::is_same_v<T, FEVector3> || std::is_same_v<T, FEQuaternion> ||
                  std::is_same_v<T, FEColor>) {
        if (track < TrackCount) {
            return pTracks[track].SetKeyValueAt(time, value);
        }
    }
    return false;
}

// The template body is in this source file, so each type that callers elsewhere use has to be
// instantiated here or the link fails.
template bool FEScript::SetKeyTrackValueAt(std::int32_t, std::uint32_t, const FEVector2&);
template bool FEScript::SetKeyTrackValueAt(std::int32_t, std::uint32_t, const FEVector3&);
template bool FEScript::SetKeyTrackValueAt(std::int32_t, std::uint32_t, const FEQuaternion&);
template bool FEScript::SetKeyTrackValueAt(std::int32_t, std::uint32_t, const FEColor&);
template bool FEScript::SetKeyTrackValueAt(std::int32_t, std::uint32_t, const std::int32_t&);
template bool FEScript::SetKeyTrackValueAt(std::int32_t, std::uint32_t, const float&);
template bool FEScript::SetKeyTrackValueAt(std::int32_t, std::uint32_t, const bool&);

void FEScript::SetBaseTrackValueAt(const std::int32_t time, const std::uint32_t track, FEVector3& value) {
    if (track < TrackCount) {
        pTracks[track].SetBaseValueAt(time, value);
    }
}

std::uint32_t FEScript::ComputeSize() const {
    // Counts 48 bytes for the script and 12 for each event, so two events and no tracks give 72.
    std::uint32_t size = 48 + 12 * static_cast<std::uint32_t>(Events.Count);
    for (std::uint32_t i = 0; i < TrackCount; ++i) {
        size += pTracks[i].ComputeSize();
    }
    return size;
}
