#include "game/minigames/fe/feng_object.h"

#include <cmath>
#include <new>

#include "game/minigames/fe/minigame_fe_link.h"

namespace {

constexpr std::uint32_t kPlaceholderMark = 0xDEADBEEFu;

// Never destroyed: its data block is static, not the engine pool's.
FEObject* MakePlaceholder() {
    alignas(FEObject) static unsigned char storage[sizeof(FEObject)];
    alignas(8) static std::uint8_t data[kFEColoredImageDataSize];
    const std::uint32_t savedGUID = FEObject::SysGUID;  // the placeholder takes no number of the package's
    auto* object = ::new (static_cast<void*>(storage)) FEObject();
    FEObject::SysGUID = savedGUID;
    object->GUID = kPlaceholderMark;
    object->NameHash = kPlaceholderMark;
    object->pData = data;
    object->DataSize = sizeof(data);
    return object;
}

}  // namespace

FEObject* GetPlaceholderFEngObject() {
    // Built on the first call and shared by every wrapper lacking an object, so a change made
    // through one shows through the others.
    static FEObject* const placeholder = MakePlaceholder();
    return placeholder;
}

void cFEngObject::Init(FEObject* object) {
    if (object == nullptr) {
        object = GetPlaceholderFEngObject();
        ReportInvalidFEngObject();
    }
    mpFEngObject = object;
}

void cFEngObject::SetRotation(const float angle, const bool add) {
    if (mpFEngObject == nullptr) {
        return;
    }
    // A quaternion about z holds the sine and cosine of half the angle: a half turn (pi) gives
    // about {0, 0, 1, 0}.
    const float half = angle * 0.5f;
    mpFEngObject->SetRotation(FEQuaternion{0.0f, 0.0f, std::sin(half), std::cos(half)}, add);
}
