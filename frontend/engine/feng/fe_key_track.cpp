/*
 * Evaluates and edits animated parameters, each held as a base value and a list of delta keys in
 * ascending time. Linear evaluation finds the keys around a time, blends their deltas and combines
 * the result with the base; editing goes the other way and stores a wanted value as its difference
 * from the base. A track may refer to another track's key list, so it takes its own copy before a
 * key is added or changed. Edits also clear the constant flag, which lets the fast evaluation skip
 * tracks that have no delta keys.
 */
#include "frontend/engine/feng/fe_key_track.h"

#include <cstring>
#include <type_traits>

#include "frontend/engine/feng/fe_memory.h"
#include "frontend/engine/feng/fe_object.h"
#include "frontend/engine/feng/fe_script.h"

namespace {

// Copies bytes instead of casting the pointer, so the generic storage can be read as any of the
// value types without breaking the aliasing rules.
template <typename T>
[[nodiscard]] T Load(const FEGenericVal& v) {
    static_assert(sizeof(T) <= sizeof(FEGenericVal));
    T out{};
    std::memcpy(&out, v.Data, sizeof(T));
    return out;
}

template <typename T>
void Store(FEGenericVal& v, const T& value) {
    std::memcpy(v.Data, &value, sizeof(T));
}

// Words a linear evaluation writes, by parameter type.
[[nodiscard]] std::uint32_t LinearWords(const std::uint8_t type) {
    // The result also sets how many bytes are written to the output. An unlisted type gives 0, so
    // nothing is written for it.
    switch (type) {
        case FEParam_Long:
        case FEParam_Real:
            return 1;
        case FEParam_Vector2:
            return 2;
        case FEParam_Vector3:
            return 3;
        case FEParam_Quaternion:
        case FEParam_Color:
            return 4;
        default:
            return 0;
    }
}

// base combined with one delta key's value.
void Combine(const std::uint8_t type, const FEGenericVal& base, const FEGenericVal& delta, void* out) {
    FEGenericVal r;
    switch (type) {
        case FEParam_Long:
        case FEParam_Color:
            // A long adds one word, a colour its four channels, all as integers without clamping.
            for (std::uint32_t i = 0; i < LinearWords(type); ++i) {
                r.Data[i] = base.Data[i] + delta.Data[i];
            }
            break;
        case FEParam_Real:
        case FEParam_Vector2:
        case FEParam_Vector3: {
            // Three floats cover the largest of these types. The loop adds just the words the type
            // has, and the final copy leaves out the rest.
            float b[3];
            float d[3];
            std::memcpy(b, base.Data, sizeof(b));
            std::memcpy(d, delta.Data, sizeof(d));
            for (std::uint32_t i = 0; i < LinearWords(type); ++i) {
                b[i] += d[i];
            }
            std::memcpy(r.Data, b, sizeof(b));
            break;
        }
        case FEParam_Quaternion:
            // Quaternion products depend on order: the delta goes on the left, which undoes the
            // value * Conjugate(base) that made it when the base has unit length.
            Store(r, Load<FEQuaternion>(delta) * Load<FEQuaternion>(base));
            break;
        default:
            return;
    }
    std::memcpy(out, r.Data, LinearWords(type) * 4u);
}

// Interpolates between two deltas and applies the base in the same step, since each lerp function
// takes the base as an argument. Deltas 10 and 20 on a base of 100 at f = 0.5 give 115. The result
// is built in a local and copied out at the type's width.
void Blend(const std::uint8_t type, const FEGenericVal& from, const FEGenericVal& to, const float f,
           const FEGenericVal& base, void* out) {
    FEGenericVal r;
    switch (type) {
        case FEParam_Long: {
            std::int32_t v = 0;
            const auto b = Load<std::int32_t>(base);
            FELerpInteger(Load<std::int32_t>(from), Load<std::int32_t>(to), f, &b, &v);
            Store(r, v);
            break;
        }
        case FEParam_Real: {
            float v = 0.0f;
            const auto b = Load<float>(base);
            FELerpFEREAL(Load<float>(from), Load<float>(to), f, &b, &v);
            Store(r, v);
            break;
        }
        case FEParam_Vector2: {
            FEVector2 v;
            const auto b = Load<FEVector2>(base);
            FELerpVector2(Load<FEVector2>(from), Load<FEVector2>(to), f, &b, &v);
            Store(r, v);
            break;
        }
        case FEParam_Vector3: {
            FEVector3 v;
            const auto b = Load<FEVector3>(base);
            FELerpVector3(Load<FEVector3>(from), Load<FEVector3>(to), f, &b, &v);
            Store(r, v);
            break;
        }
        case FEParam_Quaternion: {
            FEQuaternion v;
            const auto b = Load<FEQuaternion>(base);
            FELerpQuaternion(Load<FEQuaternion>(from), Load<FEQuaternion>(to), f, &b, &v);
            Store(r, v);
            break;
        }
        case FEParam_Color: {
            FEColor v;
            const auto b = Load<FEColor>(base);
            FELerpColor(Load<FEColor>(from), Load<FEColor>(to), f, &b, &v);
            Store(r, v);
            break;
        }
        default:
            return;
    }
    std::memcpy(out, r.Data, LinearWords(type) * 4u);
}

[[nodiscard]] float Factor(const std::int32_t num, const std::int32_t span) {
    const auto s = static_cast<float>(span);
    // Two keys at the same time have no span; 0 then selects the earlier one instead of dividing
    // by zero.
    return (s <= 1e-5f) ? 0.0f : static_cast<float>(num) / s;
}

// The hold rules: from the key before to the key at or after t.
void ChooseHold(const FEKeyTrack& track, const std::int32_t t, const FEKeyNode*& from, const FEKeyNode*& to, float& f) {
    // The track must have a delta key, because the result is used without a null test. Before the
    // first key and from the last key onward f is 1 with both pointers on that key, so its value
    // is held. With keys at 0 and 30, t = 10 gives the pair and f = 1/3.
    const FEKeyNode* k = track.GetDeltaKeyAt(t);
    to = k;
    if (k->GetPrev() == nullptr || t >= k->tTime) {
        from = k;
        f = 1.0f;
        return;
    }
    from = k->GetPrev();
    f = Factor(t - from->tTime, k->tTime - from->tTime);
}

// Mirrors a time beyond the end back into the track: with a length of 30, time 40 reads 20. Times
// up to the length pass unchanged.
[[nodiscard]] std::int32_t Reflect(const FEKeyTrack& track, const std::int32_t t) {
    const std::int32_t length = track.GetLength();
    return t > length ? 2 * length - t : t;
}

// The arithmetic the key setters need for each value type. Delta turns an absolute value into what
// a delta key stores; Shift moves the base by the gap between the wanted and the current value, so
// base 100, current 115 and wanted 120 give 105. The general form serves plain integers.
template <typename T>
struct KeyMaths {
    static T Delta(const T& value, const T& base) { return value - base; }
    static T Shift(const T& base, const T& value, const T& current) { return base + (value - current); }
    static T Zero() { return T{}; }
};

template <>
struct KeyMaths<FEVector2> {
    static FEVector2 Delta(const FEVector2& v, const FEVector2& b) { return {v.x - b.x, v.y - b.y}; }
    static FEVector2 Shift(const FEVector2& b, const FEVector2& v, const FEVector2& c) {
        return {b.x + (v.x - c.x), b.y + (v.y - c.y)};
    }
    static FEVector2 Zero() { return {}; }
};

template <>
struct KeyMaths<FEVector3> {
    static FEVector3 Delta(const FEVector3& v, const FEVector3& b) { return {v.x - b.x, v.y - b.y, v.z - b.z}; }
    static FEVector3 Shift(const FEVector3& b, const FEVector3& v, const FEVector3& c) {
        return {b.x + (v.x - c.x), b.y + (v.y - c.y), b.z + (v.z - c.z)};
    }
    static FEVector3 Zero() { return {}; }
};

template <>
struct KeyMaths<FEColor> {
    static FEColor Delta(const FEColor& v, const FEColor& b) { return v - b; }
    static FEColor Shift(const FEColor& b, const FEColor& v, const FEColor& c) {
        FEColor r = b;
        r += v - c;
        return r;
    }
    static FEColor Zero() { return {}; }
};

// Rotations have no subtraction, so the difference is a product with the conjugate, which equals
// the inverse only for unit quaternions. Shift normalises its product to keep the stored base at
// unit length.
template <>
struct KeyMaths<FEQuaternion> {
    static FEQuaternion Delta(const FEQuaternion& v, const FEQuaternion& b) { return v * Conjugate(b); }
    static FEQuaternion Shift(const FEQuaternion& b, const FEQuaternion& v, const FEQuaternion& c) {
        return FENormalise(v * Conjugate(c) * b);
    }
    static FEQuaternion Zero() { return {}; }
};

}  // namespace

// Being noexcept, a null from the pool makes the new expression itself yield null without running
// the constructor. Code that creates keys therefore has to test the pointer.
void* FEKeyNode::operator new(std::size_t) noexcept {
    return Pool().Take();
}
void FEKeyNode::operator delete(void* p) {
    Pool().Give(p);
}
ObjectPool<FEKeyNode, 32>& FEKeyNode::Pool() {
    // Built on first use, so keys can be created during static initialisation in any file.
    static ObjectPool<FEKeyNode, 32> pool("FEKeyNode");
    return pool;
}

// Stepped evaluation copies by ParamSize while linear evaluation writes by type, so the larger of
// the two is the room an output needs.
std::uint32_t FEKeyTrack::GetValueBytes() const {
    const std::uint32_t linear = LinearWords(ParamType) * 4u;
    return ParamSize > linear ? ParamSize : linear;
}

FEKeyTrack& FEKeyTrack::operator=(const FEKeyTrack& src) {
    // Without this test a self-assignment would reset the key list before copying from it.
    if (&src == this) {
        return *this;
    }
    DeltaKeys.ReferenceList(nullptr);
    ParamType = src.ParamType;
    ParamSize = src.ParamSize;
    InterpType = src.InterpType;
    InterpAction = src.InterpAction;
    LengthOffset = src.LengthOffset;
    BaseKey.tTime = src.BaseKey.tTime;
    BaseKey.Val = src.BaseKey.Val;
    // A source that refers to a shared list gives a copy that refers to the same list; only owned
    // keys are duplicated. If the pool runs out, the keys copied so far stay.
    if (src.DeltaKeys.IsReference()) {
        DeltaKeys.ReferenceList(src.DeltaKeys.GetRef());
        return *this;
    }
    for (const FEKeyNode* k = src.GetFirstDeltaKey(); k != nullptr; k = k->GetNext()) {
        auto* copy = new FEKeyNode;
        if (copy == nullptr) {
            break;
        }
        copy->tTime = k->tTime;
        copy->Val = k->Val;
        DeltaKeys.AddTail(copy);
    }
    return *this;
}

std::uint32_t FEKeyTrack::ComputeSize() const {
    return static_cast<std::uint32_t>(sizeof(FEKeyTrack) + DeltaKeys.GetNumElements() * sizeof(FEKeyNode));
}

// Negative times stand for the base key, which is also the answer when there are no delta keys, so
// the result is never null.
FEKeyNode* FEKeyTrack::GetKeyAt(const std::int32_t time) {
    if (time < 0 || GetFirstDeltaKey() == nullptr) {
        return &BaseKey;
    }
    return GetDeltaKeyAt(time);
}

// Finds the first key at or after the time, or the last key when all are earlier. With keys at 0
// and 30, time 10 and time 50 both return the key at 30, so callers must compare tTime themselves.
// Null means the track has no delta keys.
FEKeyNode* FEKeyTrack::GetDeltaKeyAt(const std::int32_t time) const {
    FEKeyNode* k = GetFirstDeltaKey();
    if (k == nullptr || time < 0) {
        return k;
    }
    while (k->tTime < time && k->GetNext() != nullptr) {
        k = k->GetNext();
    }
    return k;
}

bool FEKeyTrack::CanDeleteKeyAt(const std::int32_t time) const {
    if (time < 0) {
        return false;
    }
    // Interpolation types 3 and 4 keep their key at time 0.
    return !(time == 0 && (InterpType == 3 || InterpType == 4));
}

// Keeps the list in ascending time, which the searches rely on. A key with a time already present
// goes after its equals; CreateKeyAt avoids such duplicates by looking first.
void FEKeyTrack::InsertKey(FEKeyNode* key) {
    FEKeyNode* first = GetFirstDeltaKey();
    if (first != nullptr && key->tTime < first->tTime) {
        DeltaKeys.AddNode(nullptr, key);
        return;
    }
    FEKeyNode* after = nullptr;
    for (FEKeyNode* k = first; k != nullptr && k->tTime <= key->tTime; k = k->GetNext()) {
        after = k;
    }
    DeltaKeys.AddNode(after, key);
}

// An existing key at this time is returned as it is, even from a shared list, so a caller that
// will write to it must break the reference first. A new key gets its time here and its value from
// the caller.
FEKeyNode* FEKeyTrack::CreateKeyAt(const std::int32_t time) {
    for (FEKeyNode* k = GetFirstDeltaKey(); k != nullptr; k = k->GetNext()) {
        if (k->tTime >= time) {
            if (k->tTime == time) {
                return k;
            }
            break;
        }
    }
    // Has to come before the insertion, or the new key would enter the list that other tracks
    // share.
    BreakReference();
    auto* key = new FEKeyNode;
    if (key == nullptr) {
        return nullptr;
    }
    key->tTime = time;
    InsertKey(key);
    return key;
}

// Samples the track at a time between keys and fixes that value as a key there. True means a key
// was added; a key already at the time, or a type outside the switch such as FEParam_Real, gives
// false.
bool FEKeyTrack::GenerateNewKeyAt(const std::int32_t time) {
    const FEKeyNode* k = GetKeyAt(time);
    if (k == nullptr || k->tTime == time) {
        return false;
    }
    switch (ParamType) {
        case FEParam_Long: {
            std::int32_t v = 0;
            // Evaluated before the key exists, since inserting it would change what is being
            // sampled. SetKeyValueAt then takes the base off again.
            FEKeyInterp(this, time, &v);
            return SetKeyValueAt(time, v);
        }
        case FEParam_Vector2: {
            FEVector2 v;
            FEKeyInterp(this, time, &v);
            return SetKeyValueAt(time, v);
        }
        case FEParam_Vector3: {
            FEVector3 v;
            FEKeyInterp(this, time, &v);
            return SetKeyValueAt(time, v);
        }
        case FEParam_Quaternion: {
            FEQuaternion v;
            FEKeyInterp(this, time, &v);
            return SetKeyValueAt(time, v);
        }
        case FEParam_Color: {
            FEColor v;
            FEKeyInterp(this, time, &v);
            return SetKeyValueAt(time, v);
        }
        default:
            return false;
    }
}

void FEKeyTrack::BreakReference() {
    if (!DeltaKeys.IsReference()) {
        return;
    }
    // The shared list's head is saved before the reference is dropped, because afterwards
    // GetFirstDeltaKey looks at this track's own list. The shared keys are only read.
    const FEKeyNode* source = GetFirstDeltaKey();
    DeltaKeys.ReferenceList(nullptr);
    for (; source != nullptr; source = source->GetNext()) {
        auto* copy = new FEKeyNode;
        if (copy == nullptr) {
            return;
        }
        copy->tTime = source->tTime;
        copy->Val = source->Val;
        DeltaKeys.AddTail(copy);
    }
}

// Takes an absolute value and returns true only if a new key was made. Time -1 writes the base
// itself, which moves linear results at every time because the deltas stay as they are.
template <typename T>
bool FEKeyTrack::SetKeyValueAt(const std::int32_t time, const T& value) {
    // FEKeyInterpFast would otherwise go on skipping the track and the new value would never reach
    // its output.
    InterpAction &= static_cast<std::uint8_t>(~FEAction_Constant);
    if (time == -1) {
        Store(BaseKey.Val, value);
        return false;
    }
    FEKeyNode* key = GetKeyAt(time);
    bool created = false;
    if (key == &BaseKey || key->tTime != time) {
        // A delta key is wanted even when the base key sits at this time.
        key = CreateKeyAt(time);
        created = (key != nullptr);
        if (key == nullptr) {
            return false;
        }
    } else if (DeltaKeys.IsReference()) {
        // The key found above still belongs to the shared list, so it is looked up again once the
        // track has its own copies.
        BreakReference();
        key = CreateKeyAt(time);  // the owned copy at the same time
    }
    // With a base of 100, a value of 115 is stored as 15.
    Store(key->Val, KeyMaths<T>::Delta(value, Load<T>(BaseKey.Val)));
    return created;
}

// Changes the value at one time by moving the base and leaving the delta keys alone, so the rest
// of the curve moves with it.
template <typename T>
std::int32_t FEKeyTrack::SetBaseValueAt(const std::int32_t time, T& value) {
    InterpAction &= static_cast<std::uint8_t>(~FEAction_Constant);
    T current = KeyMaths<T>::Zero();
    FEKeyInterp(this, time, &current);
    const T base = Load<T>(BaseKey.Val);
    const T shifted = KeyMaths<T>::Shift(base, value, current);
    Store(BaseKey.Val, shifted);
    // A quaternion caller gets the new base back through value; for the other types value is left
    // unchanged.
    if constexpr (std::is_same_v<T, FEQuaternion>) {
        value = shifted;
    }
    // Integers report how far the value moved, for example 120 - 115 = 5.
    if constexpr (std::is_same_v<T, std::int32_t>) {
        return value - current;
    }
    return 0;
}

// The template bodies are in this source file, so a type used from elsewhere links only if it is
// listed here.
template bool FEKeyTrack::SetKeyValueAt(std::int32_t, const std::int32_t&);
template bool FEKeyTrack::SetKeyValueAt(std::int32_t, const FEVector2&);
template bool FEKeyTrack::SetKeyValueAt(std::int32_t, const FEVector3&);
template bool FEKeyTrack::SetKeyValueAt(std::int32_t, const FEColor&);
template bool FEKeyTrack::SetKeyValueAt(std::int32_t, const FEQuaternion&);
template std::int32_t FEKeyTrack::SetBaseValueAt(std::int32_t, std::int32_t&);
template std::int32_t FEKeyTrack::SetBaseValueAt(std::int32_t, FEVector2&);
template std::int32_t FEKeyTrack::SetBaseValueAt(std::int32_t, FEVector3&);
template std::int32_t FEKeyTrack::SetBaseValueAt(std::int32_t, FEColor&);
template std::int32_t FEKeyTrack::SetBaseValueAt(std::int32_t, FEQuaternion&);

void FEInterpNone(FEKeyTrack* track, std::int32_t time, void* out) {
    // Past the end only ping-pong play reaches: it reads the reflected time.
    time = Reflect(*track, time);
    const FEKeyNode* k = track->GetKeyAt(time);
    // The search returns the key at or after the time, while a stepped value lasts until the next
    // key, so a later key is swapped for the one before it. Ahead of the first delta key there is
    // none before, and the first is used.
    if (k != &track->BaseKey && k->GetPrev() != nullptr && k->tTime > time) {
        k = k->GetPrev();
    }
    // Limited to the size of a key's storage so that a larger ParamSize cannot read past it.
    const std::uint32_t size = track->ParamSize < sizeof(FEGenericVal) ? track->ParamSize : sizeof(FEGenericVal);
    FEngMemCpy(out, k->Val.Data, size);
}

void FEInterpLinear(FEKeyTrack* track, std::int32_t time, void* out) {
    const std::uint8_t type = track->ParamType;
    const std::uint8_t action = track->GetPlayAction();
    const FEGenericVal& base = track->BaseKey.Val;
    if (track->GetFirstDeltaKey() == nullptr || action >= 3) {
        std::memcpy(out, base.Data, LinearWords(type) * 4u);
        return;
    }
    const FEKeyNode* from = nullptr;
    const FEKeyNode* to = nullptr;
    float f = 0.0f;
    // Looping joins the last key to the first across the end. With length 100 and keys at 20 and
    // 80, time 90 is 10 into a gap of 20 + 20, so f = 0.25; time 10 is 30 into the same gap, so f
    // = 0.75.
    if (action == FEAction_Loop) {
        const std::int32_t length = track->GetLength();
        const FEKeyNode* k = track->GetDeltaKeyAt(time);
        const FEKeyNode* first = track->GetFirstDeltaKey();
        if (k->tTime < time) {
            from = k;
            to = first;
            f = Factor(time - k->tTime, (length - k->tTime) + first->tTime);
        } else if (k->tTime == time) {
            from = to = k;
            f = 0.0f;
        } else if (k->GetPrev() != nullptr) {
            from = k->GetPrev();
            to = k;
            f = Factor(time - from->tTime, k->tTime - from->tTime);
        } else {
            from = track->GetKeyAt(length);
            to = k;
            f = Factor(time + length - from->tTime, (length - from->tTime) + k->tTime);
        }
    } else {
        ChooseHold(*track, action == FEAction_PingPong ? Reflect(*track, time) : time, from, to, f);
    }
    // At exactly 0 or 1 a single key decides the result, so the blend and its rounding are
    // skipped.
    if (f == 0.0f) {
        Combine(type, base, from->Val, out);
    } else if (f == 1.0f) {
        Combine(type, base, to->Val, out);
    } else {
        Blend(type, from->Val, to->Val, f, base, out);
    }
}

// Types 0, 1 and 3 produce a value; any other leaves the output untouched, so callers should
// initialise it.
void FEKeyInterp(FEKeyTrack* track, const std::int32_t time, void* out) {
    switch (track->InterpType) {
        case 0:
            FEInterpNone(track, time, out);
            break;
        case 1:
        case 3:
            FEInterpLinear(track, time, out);
            break;
        default:
            break;
    }
}

// For repeated evaluation into the same output. A track without delta keys gives the same value at
// every time, so it is written once, flagged, and skipped until an edit clears the flag; the
// output must keep its value meanwhile.
void FEKeyInterpFast(FEKeyTrack* track, const std::int32_t time, void* out) {
    if ((track->InterpAction & FEAction_Constant) != 0) {
        return;
    }
    FEKeyInterp(track, time, out);
    if (track->GetFirstDeltaKey() == nullptr) {
        track->InterpAction |= FEAction_Constant;
    }
}

void FEKeyInterp(FEScript* script, const std::uint8_t track, const std::int32_t time, FEObject* object) {
    if (script == nullptr || object == nullptr || track >= script->TrackCount) {
        return;
    }
    FEKeyTrack* t = &script->pTracks[track];
    // The track's offset counts four-byte words. The full value size is passed along, and a null
    // answer means nothing is written.
    std::uint8_t* target = object->DataAt(t->GetLongOffset() * 4, t->GetValueBytes());
    if (target != nullptr) {
        FEKeyInterp(t, time, target);
    }
}

// Adding 0.5 and truncating rounds positive steps to the nearest: 0 to 10 at 0.25 adds 3. Negative
// steps truncate toward zero, so 0 to -10 at 0.25 adds -2. Base and start stay in integer
// arithmetic and lose no precision.
void FELerpInteger(const std::int32_t& from, const std::int32_t& to, const float f, const std::int32_t* base,
                   std::int32_t* out) {
    *out = from + *base + static_cast<std::int32_t>(f * static_cast<float>(to - from) + 0.5f);
}

void FELerpFEREAL(const float& from, const float& to, const float f, const float* base, float* out) {
    *out = (*base + from) + f * (to - from);
}

void FELerpVector2(const FEVector2& from, const FEVector2& to, const float f, const FEVector2* base, FEVector2* out) {
    FELerpFEREAL(from.x, to.x, f, &base->x, &out->x);
    FELerpFEREAL(from.y, to.y, f, &base->y, &out->y);
}

void FELerpVector3(const FEVector3& from, const FEVector3& to, const float f, const FEVector3* base, FEVector3* out) {
    FELerpFEREAL(from.x, to.x, f, &base->x, &out->x);
    FELerpFEREAL(from.y, to.y, f, &base->y, &out->y);
    FELerpFEREAL(from.z, to.z, f, &base->z, &out->z);
}

void FELerpColor(const FEColor& from, const FEColor& to, const float f, const FEColor* base, FEColor* out) {
    // Each channel is summed as a float and rounded by adding 0.5: from 255 to 0 at f = 0.5 on a
    // zero base gives 128. Nothing is clamped here.
    const auto channel = [f](std::int32_t b, std::int32_t fr, std::int32_t t) {
        return static_cast<std::int32_t>(static_cast<float>(b + fr) + f * static_cast<float>(t - fr) + 0.5f);
    };
    *out = FEColor{channel(base->b, from.b, to.b), channel(base->g, from.g, to.g), channel(base->r, from.r, to.r),
                   channel(base->a, from.a, to.a)};
}

FEQuaternion FENormalise(const FEQuaternion& q) {
    const float lengthSq = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    if (lengthSq == 0.0f) {
        return {};  // a zero length would scale by infinity
    }
    const float r = 1.0f / FEngSqrt(lengthSq);
    // A reciprocal this small means a length of about 100000 or more, which also yields the
    // default quaternion.
    if (r > 1e-5f) {
        return {q.x * r, q.y * r, q.z * r, q.w * r};
    }
    return {};
}

// Blends along the arc between two rotations, then multiplies by the base on the right, the same
// order Combine uses.
void FELerpQuaternion(const FEQuaternion& a, const FEQuaternion& bIn, const float f, const FEQuaternion* base,
                      FEQuaternion* out) {
    FEQuaternion b = bIn;
    float c = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    // A quaternion and its negative are the same rotation; flipping one when the dot product is
    // negative takes the shorter way round.
    if (c < 0.0f) {
        b = {-b.x, -b.y, -b.z, -b.w};
        c = -c;
    }
    FEQuaternion q;
    // Close to 1 the angle's sine nears zero and the division becomes unstable, so nearly equal
    // rotations use a straight blend, normalised afterwards. At a right angle and f = 0.5 both
    // weights are about 0.707.
    if (c < 0.999f) {
        const float theta = FEngACos(c);
        const float inv = 1.0f / FEngSin(theta);
        const float wa = FEngSin((1.0f - f) * theta);
        const float wb = FEngSin(f * theta);
        q = {(a.x * wa + b.x * wb) * inv, (a.y * wa + b.y * wb) * inv, (a.z * wa + b.z * wb) * inv,
             (a.w * wa + b.w * wb) * inv};
    } else {
        q = FENormalise({a.x + f * (b.x - a.x), a.y + f * (b.y - a.y), a.z + f * (b.z - a.z), a.w + f * (b.w - a.w)});
    }
    *out = q * *base;
}
