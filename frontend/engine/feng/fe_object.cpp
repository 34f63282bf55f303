/*
 * Implements front-end objects: their copying, their parameter values, their scripts and the
 * callbacks run over a group's tree. An object's live values sit in a data block from ObjDataPool,
 * while key tracks in its scripts hold base values for the same parameters. The track setters
 * update both, first the base key in each script that has the track, then the block. Choosing a
 * script re-bases some of its tracks on the live values, so the block must be up to date by then.
 * Tree work goes through FEGroup::ForAllChildren, where a callback returning false ends the walk.
 */
#include "frontend/engine/feng/fe_object.h"

#include <cstring>

#include "foundation/hash/fnv.h"
#include "frontend/engine/feng/fe_hash.h"
#include "frontend/engine/feng/fe_multi_pool.h"
#include "frontend/engine/interfaces/fe_game_interface.h"

namespace {

constexpr float kVectorTolerance = 0.000001f;
constexpr std::int32_t kColorTolerance = 1;

// A relative value is itself the change, so it is tested alone; an absolute one is first compared
// with the current value. The answer only decides whether the object is flagged, not whether the
// value is stored.
[[nodiscard]] bool VectorChanged(const FEVector3& v, const FEVector3& current, const bool bRelative) {
    const auto outside = [](float d) { return d > kVectorTolerance || d < -kVectorTolerance; };
    if (bRelative) {
        return outside(v.x) || outside(v.y) || outside(v.z);
    }
    return outside(v.x - current.x) || outside(v.y - current.y) || outside(v.z - current.z);
}

// A channel has to move by more than 1 to count: 128 to 129 passes as unchanged, 128 to 130 does
// not.
[[nodiscard]] bool ColorChanged(const FEColor& c, const FEColor& current, const bool bRelative) {
    const auto outside = [](std::int32_t d) { return d > kColorTolerance || d < -kColorTolerance; };
    const FEColor d = bRelative ? c : c - current;
    return outside(d.b) || outside(d.g) || outside(d.r) || outside(d.a);
}

// Declared without a general body, so a type needs its own specialisation. Quaternions have none,
// because rotations combine by multiplication, which SetRotation does itself.
template <typename T>
[[nodiscard]] T Added(const T& a, const T& b);
template <>
FEVector2 Added(const FEVector2& a, const FEVector2& b) {
    return {a.x + b.x, a.y + b.y};
}
template <>
FEVector3 Added(const FEVector3& a, const FEVector3& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
template <>
FEColor Added(const FEColor& a, const FEColor& b) {
    FEColor r = a;
    r += b;
    return r;
}

// The generic value is raw storage, so values go in and out by byte copy rather than through a
// cast pointer. T has to be trivially copyable and fit in Data.
template <typename T>
[[nodiscard]] T LoadVal(const FEGenericVal& v) {
    T out{};
    std::memcpy(&out, v.Data, sizeof(T));
    return out;
}
template <typename T>
void StoreVal(FEGenericVal& v, const T& value) {
    std::memcpy(v.Data, &value, sizeof(T));
}

// The difference current - base of one parameter type, written into a delta key.
void StoreDifference(const std::uint8_t type, const std::uint8_t* current, const FEGenericVal& base,
                     FEGenericVal& out) {
    switch (type) {
        case FEParam_Long: {
            std::int32_t c = 0;
            std::memcpy(&c, current, 4);
            StoreVal(out, c - LoadVal<std::int32_t>(base));
            break;
        }
        case FEParam_Real:
        case FEParam_Vector2:
        case FEParam_Vector3: {
            // The three float types differ only in how many 4-byte values they hold. A Vector2
            // copies 8 bytes and leaves the rest of out as it was.
            const int n = type == FEParam_Real ? 1 : (type == FEParam_Vector2 ? 2 : 3);
            float c[3] = {};
            float b[3] = {};
            std::memcpy(c, current, static_cast<std::size_t>(n) * 4);
            std::memcpy(b, base.Data, static_cast<std::size_t>(n) * 4);
            for (int i = 0; i < n; ++i) {
                c[i] -= b[i];
            }
            std::memcpy(out.Data, c, static_cast<std::size_t>(n) * 4);
            break;
        }
        case FEParam_Quaternion: {
            FEQuaternion c;
            std::memcpy(&c, current, sizeof(c));
            // For unit quaternions the conjugate is the inverse, so this delta times the base, in
            // that order, gives the current rotation back.
            StoreVal(out, c * Conjugate(LoadVal<FEQuaternion>(base)));
            break;
        }
        case FEParam_Color: {
            FEColor c;
            std::memcpy(&c, current, sizeof(c));
            StoreVal(out, c - LoadVal<FEColor>(base));
            break;
        }
        // Other parameter types leave the delta key untouched.
        default:
            break;
    }
}

// The tag goes to operator new and only labels the allocation; the copying is done by T's (source,
// bReference) constructor. Callers have to expect null.
template <typename T>
[[nodiscard]] T* CloneAs(const T& source, const bool bReference, const char* tag) {
    return new (tag) T(source, bReference);
}

}  // namespace

// The table counts in 4-byte units, so an entry of 10 means byte 40. An index out of range gives
// 0, which is also a valid position in a block, so the result cannot be used to detect a bad
// index.
std::uint32_t FEGetDataOffset(const std::uint32_t index) {
    if (index < 1 || index >= Num_BaseFETracks) {
        return 0;
    }
    return static_cast<std::uint32_t>(FETrackOffsets[index]) * 4u;
}

FEObject::FEObject() : GUID(SysGUID++) {}

// The copy gets a GUID of its own and starts with fresh list links, so it belongs to no list until
// the caller adds it. When memory runs out the copy is not abandoned: it may lack its data block
// or end up with fewer responses or scripts.
FEObject::FEObject(const FEObject& other, const bool bReference)
    : FEMinNode(),
      GUID(SysGUID++),
      NameHash(other.NameHash),
      Type(other.Type),
      Flags(other.Flags),
      RenderContext(other.RenderContext),
      ResourceIndex(other.ResourceIndex),
      Handle(other.Handle) {
    if (other.pData != nullptr && SetDataSize(other.DataSize)) {
        std::memcpy(pData, other.pData, DataSize);
    }
    for (auto* r = static_cast<FEMessageResponse*>(other.Responses.GetHead()); r != nullptr; r = r->GetNext()) {
        auto* copy = new FEMessageResponse;
        if (copy == nullptr) {
            break;
        }
        copy->CopyFrom(*r);
        Responses.AddTail(copy);
    }
    // Responses that named the source by GUID now name the copy, so an object that messages itself
    // still does so after cloning.
    RetargetResponses(other.GUID, GUID);
    for (auto* s = static_cast<FEScript*>(other.Scripts.GetHead()); s != nullptr; s = s->GetNext()) {
        auto* copy = new FEScript(*s, bReference);
        if (copy == nullptr) {
            break;
        }
        Scripts.AddTail(copy);
    }
    // Chains and the current script point into the copy's own scripts, matched by ID.
    auto* mine = static_cast<FEScript*>(Scripts.GetHead());
    // A second pass is needed because a script may chain to one further down the list, which did
    // not exist while the first was being copied. Both lists are in the same order, so they are
    // walked in step; mine ends early if some scripts were not copied, and a chain to one of those
    // becomes null.
    for (auto* s = static_cast<FEScript*>(other.Scripts.GetHead()); s != nullptr && mine != nullptr;
         s = s->GetNext(), mine = mine->GetNext()) {
        mine->pChainTo = (s->pChainTo != nullptr) ? FindScript(s->pChainTo->ID) : nullptr;
    }
    if (other.pCurrentScript != nullptr) {
        pCurrentScript = FindScript(other.pCurrentScript->ID);
    }
}

// The callback runs first, while the data block can still be read.
FEObject::~FEObject() {
    if (pDestructorCallback != nullptr) {
        pDestructorCallback(this);
    }
    ObjDataPool.Free(pData);
}

FEObject* FEObject::Clone(const bool bReference) {
    return CloneAs(*this, bReference, "FEObjectClone");
}

void FEObject::SetName(const char* name) {
    NameHash = FEHashUpper(name);
}

// The old block is released before the new one is requested, so its contents are lost even on
// failure, and the new bytes are not cleared. Size 0 leaves the object without a block and counts
// as success. The pool refuses sizes above 0xFFFF, which gives false and a DataSize of 0.
bool FEObject::SetDataSize(const std::uint32_t size) {
    ObjDataPool.Free(pData);
    pData = static_cast<std::uint8_t*>(ObjDataPool.Alloc(size));
    DataSize = (pData != nullptr) ? size : 0;
    return pData != nullptr || size == 0;
}

std::uint8_t* FEObject::DataAt(const std::uint32_t offset, const std::uint32_t size) {
    // The size is compared with what remains after offset, since offset + size could wrap:
    // 0xFFFFFFFC + 8 comes to 4 and would pass. Testing offset first keeps the subtraction from
    // going below zero.
    if (pData == nullptr || offset > DataSize || size > DataSize - offset) {
        return nullptr;
    }
    return pData + offset;
}

const std::uint8_t* FEObject::DataAt(const std::uint32_t offset, const std::uint32_t size) const {
    // The cast only reuses the bounds check; the other overload modifies nothing, and the result
    // is const again.
    return const_cast<FEObject*>(this)->DataAt(offset, size);
}

FEScript* FEObject::FindScript(const std::uint32_t id) const {
    for (auto* s = static_cast<FEScript*>(Scripts.GetHead()); s != nullptr; s = s->GetNext()) {
        if (s->ID == id) {
            return s;
        }
    }
    return nullptr;
}

FEMessageResponse* FEObject::FindResponse(const std::uint32_t msgID) const {
    for (auto* r = static_cast<FEMessageResponse*>(Responses.GetHead()); r != nullptr; r = r->GetNext()) {
        if (r->MsgID == msgID) {
            return r;
        }
    }
    return nullptr;
}

void FEObject::RetargetResponses(const std::uint32_t from, const std::uint32_t to) {
    for (auto* r = static_cast<FEMessageResponse*>(Responses.GetHead()); r != nullptr; r = r->GetNext()) {
        r->Retarget(from, to);
    }
}

// Delta keys are differences from the base key, so moving the base shifts the whole animation of
// the track. A relative value is added to each base and to the live value separately, and they
// need not agree: with a base of 10 and a live value of 12, adding 5 gives 15 and 17.
template <typename T>
void FEObject::SetTrackValueImpl(const std::uint32_t index, const T& value, const bool bRelative) {
    for (auto* s = static_cast<FEScript*>(Scripts.GetHead()); s != nullptr; s = s->GetNext()) {
        FEKeyTrack* track = s->FindTrack(index);
        if (track == nullptr) {
            continue;
        }
        const T base = LoadVal<T>(track->BaseKey.Val);
        StoreVal(track->BaseKey.Val, bRelative ? Added(base, value) : value);
        track->InterpAction &= static_cast<std::uint8_t>(~FEAction_Constant);
    }
    const std::uint32_t offset = FEGetDataOffset(index);
    Put(offset, bRelative ? Added(Get<T>(offset), value) : value);
}

void FEObject::SetTrackValue(const std::uint32_t index, const FEVector2& v, const bool bRelative) {
    SetTrackValueImpl(index, v, bRelative);
}
void FEObject::SetTrackValue(const std::uint32_t index, const FEVector3& v, const bool bRelative) {
    SetTrackValueImpl(index, v, bRelative);
}
void FEObject::SetTrackValue(const std::uint32_t index, const FEColor& c, const bool bRelative) {
    SetTrackValueImpl(index, c, bRelative);
}

void FEObject::SetVectorWithTest(const std::uint32_t index, const FEVector3& v, const bool bRelative) {
    if (Type >= FE_UserMin) {
        return;
    }
    // Has to come before the store, because it compares against the old live value. A change
    // within the tolerance is still stored, but raises no flag.
    if (VectorChanged(v, Get<FEVector3>(FEGetDataOffset(index)), bRelative)) {
        Flags |= FEObjFlags::kContentChanged;
    }
    SetTrackValue(index, v, bRelative);
}

void FEObject::SetPosition(const FEVector3& v, const bool bRelative) {
    SetVectorWithTest(FETrack_Position, v, bRelative);
}
void FEObject::SetSize(const FEVector3& v, const bool bRelative) {
    SetVectorWithTest(FETrack_Size, v, bRelative);
}
void FEObject::SetPivot(const FEVector3& v, const bool bRelative) {
    SetVectorWithTest(FETrack_Pivot, v, bRelative);
}

void FEObject::SetColor(const FEColor& c, const bool bRelative) {
    if (Type >= FE_UserMin) {
        return;
    }
    // The current colour is read before SetTrackValue overwrites it.
    if (ColorChanged(c, GetColor(), bRelative)) {
        Flags |= FEObjFlags::kContentChanged;
    }
    SetTrackValue(FETrack_Color, c, bRelative);
}

// Unlike position or colour, a rotation is flagged as changed without a test. A relative q is
// multiplied on the right, so it acts before the existing rotation, about the object's own axes.
void FEObject::SetRotation(const FEQuaternion& q, const bool bRelative) {
    if (Type >= FE_UserMin) {
        return;
    }
    Flags |= FEObjFlags::kContentChanged;
    for (auto* s = static_cast<FEScript*>(Scripts.GetHead()); s != nullptr; s = s->GetNext()) {
        FEKeyTrack* track = s->FindTrack(FETrack_Rotation);
        if (track == nullptr) {
            continue;
        }
        const FEQuaternion base = LoadVal<FEQuaternion>(track->BaseKey.Val);
        StoreVal(track->BaseKey.Val, bRelative ? base * q : q);
        track->InterpAction &= static_cast<std::uint8_t>(~FEAction_Constant);
    }
    // Byte 40 is where the rotation sits in the data block.
    Put(40, bRelative ? GetRotation() * q : q);
}

void FEObject::SetUpperLeftUV(const FEVector2& v) {
    if (Type < FE_UserMin) {
        SetTrackValue(FETrack_UpperLeft, v, false);
    }
}

void FEObject::SetLowerRightUV(const FEVector2& v) {
    if (Type < FE_UserMin) {
        SetTrackValue(FETrack_LowerRight, v, false);
    }
}

// Accepts null, which leaves the object with no current script. The script's CurTime is kept,
// whereas SetScript rewinds it.
void FEObject::SetCurrentScript(FEScript* script) {
    pCurrentScript = script;
    if (script != nullptr) {
        SetupMoveToTracks();
    }
}

// Null is ignored, and so is the script already running unless bForce is set; a forced call
// restarts it from time 0.
void FEObject::SetScript(FEScript* script, const bool bForce) {
    if (script == nullptr || (script == pCurrentScript && !bForce)) {
        return;
    }
    pCurrentScript = script;
    SetupMoveToTracks();
    script->CurTime = 0;
}

// Makes the tracks of interpolation types 3 and 4 start from where the object is now, by setting
// the first delta key to the live value minus the base. With a base of 100 and a live value of 130
// the key becomes 30, and base plus delta is 130 again. pCurrentScript must be set before the
// call.
void FEObject::SetupMoveToTracks() {
    FEScript* const script = pCurrentScript;
    if (script == nullptr) {
        return;
    }
    for (std::uint32_t i = 0; i < script->TrackCount; ++i) {
        FEKeyTrack& track = script->pTracks[i];
        track.InterpAction &= static_cast<std::uint8_t>(~FEAction_Constant);
        if (track.InterpType != 3 && track.InterpType != 4) {
            continue;
        }
        FEKeyNode* first = track.GetFirstDeltaKey();
        const std::uint8_t* current =
            DataAt(static_cast<std::uint32_t>(track.GetLongOffset() * 4), track.GetValueBytes());
        // A track is passed over when it has no delta key or when its value does not lie wholly
        // inside the data block.
        if (first == nullptr || current == nullptr || track.GetLongOffset() < 0) {
            continue;
        }
        // The first delta key is written; a shared list is first made the track's own.
        track.BreakReference();
        // Fetched again, because breaking the reference may have replaced the key list that first
        // pointed into.
        first = track.GetFirstDeltaKey();
        StoreDifference(track.ParamType, current, track.BaseKey.Val, first->Val);
    }
}

// Children are cloned one by one, each nested group handling its own. The group's responses are
// then turned from each original child to its copy, so messages stay inside the new tree. If a
// child cannot be cloned, the group is returned with the children made so far.
FEObject* FEGroup::Clone(const bool bReference) {
    auto* copy = CloneAs(*this, bReference, "FEGroup");
    if (copy == nullptr) {
        return nullptr;
    }
    for (FEObject* child = GetFirstChild(); child != nullptr; child = child->GetNext()) {
        FEObject* childCopy = child->Clone(bReference);
        if (childCopy == nullptr) {
            break;
        }
        copy->Children.AddTail(childCopy);
        copy->RetargetResponses(child->GUID, childCopy->GUID);
    }
    return copy;
}

// Looks at direct children only; FindChildRecursive also searches nested groups.
FEObject* FEGroup::FindChild(const std::uint32_t hash) const {
    for (FEObject* c = GetFirstChild(); c != nullptr; c = c->GetNext()) {
        if (c->NameHash == hash) {
            return c;
        }
    }
    return nullptr;
}

FEObject* FEGroup::FindChildRecursive(const std::uint32_t hash) const {
    FEFindByHash finder(hash);
    ForAllChildren(finder);
    return finder.pFound;
}

// Visits an object before its children, and a false from any depth ends the whole walk. The next
// sibling is read after the callback returns, so a callback must not delete or unlink the object
// it is given.
bool FEGroup::ForAllChildren(FEObjectCallback& callback) const {
    for (FEObject* c = GetFirstChild(); c != nullptr; c = c->GetNext()) {
        if (!callback.Callback(c)) {
            return false;
        }
        if (c->Type == FE_Group && !static_cast<const FEGroup*>(c)->ForAllChildren(callback)) {
            return false;
        }
    }
    return true;
}

// Several image types share this class, so the type picks only the allocation's tag; the object
// built is an FEImage in each case.
FEObject* FEImage::Clone(const bool bReference) {
    const char* tag = "FEImage";
    switch (Type) {
        case FE_ColoredImage:
            tag = "FEColoredImage";
            break;
        case FE_AnimImage:
            tag = "FEAnimImage";
            break;
        case FE_NitroCell:
            tag = "FENitroCell";
            break;
        case FE_SimpleImage:
            tag = "FESimpleImage";
            break;
        default:
            break;
    }
    return CloneAs(*this, bReference, tag);
}

FEObject* FEMultiImage::Clone(const bool bReference) {
    return CloneAs(*this, bReference, "FEMultiImage");
}

FEString::FEString(const FEString& other, const bool bReference)
    : FEObject(other, bReference),
      LabelHash(other.LabelHash),
      string(other.string),
      Format(other.Format),
      Leading(other.Leading),
      MaxWidth(other.MaxWidth),
      FitsByScale(other.FitsByScale) {}

FEObject* FEString::Clone(const bool bReference) {
    return CloneAs(*this, bReference, "FEString");
}

void FEString::SetLabel(const char* label) {
    LabelHash = (label == nullptr) ? 0 : Hash::Fnv1Folded(label);
    // The hash and the flag are both set before the callback, so it sees the new state. A null
    // label gives hash 0.
    Flags |= FEObjFlags::kContentChanged;
    if (pLabelCallback != nullptr) {
        pLabelCallback(this);
    }
}

FEObject* FEMovie::Clone(const bool bReference) {
    return CloneAs(*this, bReference, "FEMovie");
}

FEObject* FEEffect::Clone(const bool bReference) {
    return CloneAs(*this, bReference, "FEEffect");
}

FEObject* FECreateObjectOfType(const std::uint32_t type, const char* tag) {
    FEObject* object = nullptr;
    switch (type) {
        case FE_Image:
        case FE_ColoredImage:
        case FE_AnimImage:
        case FE_NitroCell:
            object = new (tag) FEImage(type);
            break;
        case FE_MultiImage:
            object = new (tag) FEMultiImage;
            break;
        case FE_String:
            object = new (tag) FEString;
            break;
        case FE_Group:
            object = new (tag) FEGroup;
            break;
        case FE_Movie:
            object = new (tag) FEMovie;
            break;
        case FE_Effect:
            object = new (tag) FEEffect;
            break;
        // An unknown type still yields a plain FEObject, not null; null means the allocation
        // failed.
        default:
            object = new (tag) FEObject;
            break;
    }
    // Stored for each kind, so that the types sharing a class, and unknown ones, keep the number
    // they were asked for.
    if (object != nullptr) {
        object->Type = type;
    }
    return object;
}

bool FEngSetDirtyFlagsCallback::Callback(FEObject* object) {
    object->Flags |= FEObjFlags::kChangeBits;
    return true;
}

// Answers false at the first dirty string, so a false from ForAllChildren means that the tree
// holds at least one.
bool FEngStringDirtyPoller::Callback(FEObject* object) {
    return !(object->Type == FE_String && (object->Flags & FEObjFlags::kDirty) != 0);
}

namespace {

// Guards the casts to FEImage below. A type listed here must be created as FEImage or a class
// derived from it.
[[nodiscard]] bool IsImageObject(const FEObject* object) {
    switch (object->Type) {
        case FE_Image:
        case FE_ColoredImage:
        case FE_AnimImage:
        case FE_NitroCell:
        case FE_MultiImage:
            return true;
        default:
            return false;
    }
}

}  // namespace

// An object with UserParam 0 has nothing to load and passes. For the others the interface's answer
// is returned, so a false stops the walk at that object and the ones after it are not asked.
bool FEngObjectPoller::Callback(FEObject* object) {
    if (object->UserParam == 0 || mInterface == nullptr) {
        return true;
    }
    switch (object->Type) {
        case FE_AnimImage:
            return mInterface->LoadAnimImage(object, object);
        case FE_String:
            return mInterface->LoadFont(object, object);
        default:
            return !IsImageObject(object) || mInterface->LoadImage(static_cast<FEImage*>(object), object);
    }
}

bool FEngObjectUnloader::Callback(FEObject* object) {
    if (object->Handle == 0) {
        return true;
    }
    // The image is handed over while its handle is still set. Clearing the handle afterwards makes
    // a second pass skip the object.
    if (IsImageObject(object) && mInterface != nullptr) {
        mInterface->UnLoadImage(static_cast<FEImage*>(object));
    }
    object->Handle = 0;
    return true;
}

bool EnableCallBack::Callback(FEObject* object) {
    object->Flags &= ~FEObjFlags::kDisabled;
    return true;
}

bool DisableCallBack::Callback(FEObject* object) {
    object->Flags |= FEObjFlags::kDisabled;
    return true;
}

bool PackageInitStateCB::Callback(FEObject* object) {
    // Forced, so that an object already on its init script starts it again.
    object->SetScript(kFEScriptInit, true);
    object->Flags |= FEObjFlags::kChangeBits;
    return true;
}

// Stops at the first match, so among objects with the same hash the earliest in walk order wins.
bool FEFindByHash::Callback(FEObject* object) {
    if (object->NameHash == Hash) {
        pFound = object;
        return false;
    }
    return true;
}

bool FEFindByGUID::Callback(FEObject* object) {
    if (object->GUID == GUID) {
        pFound = object;
        return false;
    }
    return true;
}
