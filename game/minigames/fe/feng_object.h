// Wrappers of one object of a mini-game's front-end package. A wrapper never holds null after Init: a
// missing object is replaced by a shared placeholder, so later calls on it are harmless, and the manager
// is told so that it abandons the game.
#pragma once
#include <cstdint>

#include "frontend/engine/feng/fe_object.h"

// The two flag bits that hide an object (not drawn, not reachable); always set and cleared together.
inline constexpr std::uint32_t kFEngHiddenFlags = 0x84000000u;

inline void HideFEngObject(FEObject* object) {
    object->Flags |= kFEngHiddenFlags;
}
inline void ShowFEngObject(FEObject* object) {
    object->Flags &= ~kFEngHiddenFlags;
}
inline void SetFEngObjectVisible(FEObject* object, const bool visible) {
    visible ? ShowFEngObject(object) : HideFEngObject(object);
}

// The object that stands for every missing one (GUID and name hash 0xDEADBEEF).
[[nodiscard]] FEObject* GetPlaceholderFEngObject();

class cFEngObject {
public:
    void Init(FEObject* object);  // null: the placeholder, and the manager is told
    void Deinit() { mpFEngObject = nullptr; }
    // angle radians about the screen's z axis; with add composed with the current rotation.
    void SetRotation(float angle, bool add);

    [[nodiscard]] FEObject* GetObject() const { return mpFEngObject; }
    void Show() const { ShowFEngObject(mpFEngObject); }
    void Hide() const { HideFEngObject(mpFEngObject); }

    FEObject* mpFEngObject = nullptr;
};

class cFEngImage : public cFEngObject {};
class cFEngString : public cFEngObject {};
class cFEngVFX : public cFEngObject {};
