// The package's buttons, current button and per-object pointer states.
#include "frontend/engine/feng/fe_memory.h"
#include "frontend/engine/feng/fe_package.h"

namespace {

// Used in two passes: with a null output it counts the flagged objects, then a second instance
// stores them in an array of that size. The object tree must not change in between, since storing
// has no bounds check.
class Collector : public FEObjectCallback {
public:
    Collector(std::uint32_t flag, FEObject** out) : mFlag(flag), mOut(out) {}
    bool Callback(FEObject* object) override {
        if ((object->Flags & mFlag) != 0) {
            if (mOut != nullptr) {
                mOut[mCount] = object;
            }
            ++mCount;
        }
        return true;
    }
    std::uint32_t mCount = 0;

private:
    std::uint32_t mFlag;
    FEObject** mOut;
};

// The screen offset of the first object with the hash below (and including) t, or false.
bool OffsetOf(const FEObject* t, std::uint32_t hash, FEPoint& out) {
    const FEVector3 position = t->GetPosition();
    if (t->NameHash == hash) {
        out = {position.x, position.y};
        return true;
    }
    if (t->Type != FE_Group) {
        return false;
    }
    // A child's offset is scaled by the group's size and then moved by its position, one level per
    // return. For a group at (100, 50) with size (2, 1), a child at (10, 5) comes out at (120,
    // 55).
    for (const FEObject* c = static_cast<const FEGroup*>(t)->GetFirstChild(); c != nullptr; c = c->GetNext()) {
        FEPoint p;
        if (OffsetOf(c, hash, p)) {
            const FEVector3 size = t->GetSize();
            out = {p.h * size.x + position.x, p.v * size.y + position.y};
            return true;
        }
    }
    return false;
}

}  // namespace

// The list follows the order of the object walk. On false, the map could not be sized and nothing
// is filled in.
bool FEPackage::BuildButtonMap() {
    Collector counter(FEObjFlags::kButton, nullptr);
    ForAllObjects(counter);
    if (!ButtonMap.SetCount(counter.mCount)) {
        return false;
    }
    Collector fill(FEObjFlags::kButton, ButtonMap.pList);
    ForAllObjects(fill);
    return true;
}

void FEPackage::SetCurrentButton(FEObject* button, const bool bEnabled, const bool select, FEMessageSink* sink) {
    if (button == pCurrentButton) {
        return;
    }
    // The old button is told first, then the new one, and each message is queued twice: once to
    // the button itself and once to the sound target with the button as sender. A disabled old
    // button gets neither.
    if (bEnabled && sink != nullptr) {
        if (pCurrentButton != nullptr && (pCurrentButton->Flags & FEObjFlags::kDisabled) == 0) {
            sink->QueueMessage(kFEMsgButtonFocus, nullptr, pCurrentButton->GUID, pCurrentButton);
            sink->QueueMessage(kFEMsgButtonFocus, pCurrentButton, kFETargetSound, nullptr);
        }
        if (button != nullptr) {
            const std::uint32_t message = select ? kFEMsgButtonSelect : kFEMsgButtonFocus;
            sink->QueueMessage(message, nullptr, button->GUID, button);
            sink->QueueMessage(message, button, kFETargetSound, nullptr);
        }
    }
    pCurrentButton = button;
}

// The old array is freed and the count zeroed first, so any FEObjectMouseState pointer taken
// earlier is dead after this call. A package without pointer objects ends with a null array and
// still succeeds.
bool FEPackage::BuildMouseObjectStateList() {
    FEngFree(MouseObjectStates);
    MouseObjectStates = nullptr;
    NumMouseObjects = 0;
    Collector counter(FEObjFlags::kTakesPointer, nullptr);
    ForAllObjects(counter);
    if (counter.mCount == 0) {
        return true;
    }
    MouseObjectStates = FEngMallocArray<FEObjectMouseState>(counter.mCount, "FEObjectMouseState");
    if (MouseObjectStates == nullptr) {
        return false;
    }
    for (std::uint32_t i = 0; i < counter.mCount; ++i) {
        MouseObjectStates[i] = FEObjectMouseState{};
    }
    // The objects are gathered in a temporary array, because AddMouseObjectState fills the state
    // and looks up its offset one object at a time.
    auto** objects = FEngMallocArray<FEObject*>(counter.mCount, "FEObjectMouseState");
    if (objects == nullptr) {
        return false;
    }
    Collector fill(FEObjFlags::kTakesPointer, objects);
    ForAllObjects(fill);
    for (std::uint32_t i = 0; i < counter.mCount; ++i) {
        AddMouseObjectState(objects[i]);
    }
    FEngFree(objects);
    return true;
}

// The array must have a free entry, as no capacity is kept to test against. The object is stored
// before the offset update, which finds the state through it.
void FEPackage::AddMouseObjectState(FEObject* object) {
    if (object == nullptr || MouseObjectStates == nullptr) {
        return;
    }
    MouseObjectStates[NumMouseObjects++].pObject = object;
    UpdateMouseObjectOffsets(object);
}

FEObjectMouseState* FEPackage::GetMouseObjectState(const FEObject* object) const {
    for (std::int32_t i = 0; i < NumMouseObjects; ++i) {
        if (MouseObjectStates[i].pObject == object) {
            return &MouseObjectStates[i];
        }
    }
    return nullptr;
}

void FEPackage::UpdateMouseObjectOffsets(FEObject* object) {
    FEObjectMouseState* state = GetMouseObjectState(object);
    if (state == nullptr) {
        return;
    }
    for (const FEObject* top = static_cast<FEObject*>(Objects.GetHead()); top != nullptr; top = top->GetNext()) {
        FEPoint p;
        // The search goes by name hash, not by pointer, so objects sharing a hash get the offset
        // of the first match.
        if (OffsetOf(top, object->NameHash, p)) {
            state->Offset = p;
            return;
        }
    }
    // An object not found in the tree falls back to a zero offset.
    state->Offset = {};
}
