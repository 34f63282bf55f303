// Key tracks: one base key and time-ordered delta keys animating one value of an object's data block,
// evaluated by step or linear (spherical for rotations) interpolation.
#pragma once
#include <cstddef>
#include <cstdint>

#include "frontend/engine/feng/fe_color.h"
#include "frontend/engine/feng/fe_maths.h"
#include "frontend/engine/feng/fe_object_pool.h"
#include "frontend/engine/feng/fe_ref_list.h"

class FEScript;
class FEObject;

enum FEParamType : std::uint8_t {
    FEParam_Long = 1,
    FEParam_Real = 2,
    FEParam_Vector2 = 3,
    FEParam_Vector3 = 4,
    FEParam_Quaternion = 5,
    FEParam_Color = 6,
};

enum FEInterpActionBits : std::uint8_t {
    FEAction_Hold = 0,
    FEAction_Loop = 1,
    FEAction_PingPong = 2,
    FEAction_Constant = 0x80,  // set by fast evaluation of a track that cannot change
};

class FEKeyNode : public FEMinNode {
public:
    static void* operator new(std::size_t size) noexcept;
    static void operator delete(void* p);
    [[nodiscard]] static ObjectPool<FEKeyNode, 32>& Pool();

    [[nodiscard]] FEKeyNode* GetNext() const { return static_cast<FEKeyNode*>(next); }
    [[nodiscard]] FEKeyNode* GetPrev() const { return static_cast<FEKeyNode*>(prev); }

    std::int32_t tTime = 0;
    FEGenericVal Val;
};

class FEKeyTrack {
public:
    FEKeyTrack() = default;
    FEKeyTrack(const FEKeyTrack&) = delete;
    FEKeyTrack& operator=(const FEKeyTrack& src);  // a referenced key list stays referenced

    [[nodiscard]] std::int32_t GetLength() const { return LengthOffset >> 8; }  // sign-extended 24 bits
    [[nodiscard]] std::int32_t GetLongOffset() const { return static_cast<std::int8_t>(LengthOffset & 0xFF); }
    void SetLength(std::int32_t length) {
        LengthOffset = static_cast<std::int32_t>((static_cast<std::uint32_t>(length) << 8) |
                                                 (static_cast<std::uint32_t>(LengthOffset) & 0xFFu));
    }
    void SetLongOffset(std::int32_t offset) {
        LengthOffset = static_cast<std::int32_t>((static_cast<std::uint32_t>(LengthOffset) & ~0xFFu) |
                                                 (static_cast<std::uint32_t>(offset) & 0xFFu));
    }
    [[nodiscard]] std::uint8_t GetPlayAction() const { return InterpAction & 0x7F; }
    [[nodiscard]] FEKeyNode* GetFirstDeltaKey() const { return static_cast<FEKeyNode*>(DeltaKeys.GetHead()); }
    // Bytes a write of this track's value covers: the step copy or the linear value, whichever is larger.
    [[nodiscard]] std::uint32_t GetValueBytes() const;

    [[nodiscard]] std::uint32_t ComputeSize() const;
    [[nodiscard]] FEKeyNode* GetKeyAt(std::int32_t time);
    [[nodiscard]] FEKeyNode* GetDeltaKeyAt(std::int32_t time) const;
    [[nodiscard]] bool CanDeleteKeyAt(std::int32_t time) const;
    void InsertKey(FEKeyNode* key);
    [[nodiscard]] FEKeyNode* CreateKeyAt(std::int32_t time);  // null when the pool is out of memory
    bool GenerateNewKeyAt(std::int32_t time);
    void BreakReference();

    // True when a new key was created; time -1 sets the base value.
    template <typename T>
    bool SetKeyValueAt(std::int32_t time, const T& value);
    // Shifts the base so that the curve passes through value at time; a rotation's new base is written
    // back into value. The integer form returns the shift.
    template <typename T>
    std::int32_t SetBaseValueAt(std::int32_t time, T& value);

    std::uint8_t ParamType = 0;
    std::uint8_t ParamSize = 0;
    std::uint8_t InterpType = 0;
    std::uint8_t InterpAction = 0;
    std::int32_t LengthOffset = 0;  // length in the upper 24 bits, word offset in the lower 8
    FEKeyNode BaseKey;
    FERefList DeltaKeys;
};

void FEInterpNone(FEKeyTrack* track, std::int32_t time, void* out);
void FEInterpLinear(FEKeyTrack* track, std::int32_t time, void* out);
void FEKeyInterp(FEKeyTrack* track, std::int32_t time, void* out);
void FEKeyInterpFast(FEKeyTrack* track, std::int32_t time, void* out);
// Into the object's data block at the track's word offset; nothing when the value would not fit there.
void FEKeyInterp(FEScript* script, std::uint8_t track, std::int32_t time, FEObject* object);

void FELerpInteger(const std::int32_t& from, const std::int32_t& to, float f, const std::int32_t* base,
                   std::int32_t* out);
void FELerpFEREAL(const float& from, const float& to, float f, const float* base, float* out);
void FELerpVector2(const FEVector2& from, const FEVector2& to, float f, const FEVector2* base, FEVector2* out);
void FELerpVector3(const FEVector3& from, const FEVector3& to, float f, const FEVector3* base, FEVector3* out);
void FELerpQuaternion(const FEQuaternion& from, const FEQuaternion& to, float f, const FEQuaternion* base,
                      FEQuaternion* out);
void FELerpColor(const FEColor& from, const FEColor& to, float f, const FEColor* base, FEColor* out);

// The normalisation of the near-parallel slerp: identity when the length is too small.
[[nodiscard]] FEQuaternion FENormalise(const FEQuaternion& q);
