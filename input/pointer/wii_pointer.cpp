/*
 * Holds two pointer modules as global objects. The first sets its cursor state and trail material
 * in Init and does its frame work in RenderUpdate alone. The second clears its cursor records,
 * disables itself and from then on answers position queries from those records.
 */
#include "input/pointer/wii_pointer.h"

#include "framework/services/render_framework_services.h"
#include "framework/services/shader_core_services.h"
#include "input/pad/pad_manager.h"

WiiPointer gWiiPointer;

eCallResult WiiPointer::Init() {
    m_LastCursorRotation = 0.0f;
    m_CursorPositionStartCurve = 1.0f;
    m_CursorPositionTargetCurve = 1.0f;
    m_LastTarget = nullptr;
    m_HoveringOverTarget = false;
    m_IsVoidTarget = false;
    m_LastTargetWasCombat = false;
    m_IsNonCombatPointerTargeting = false;
    m_PinchMode = false;
    for (int i = 0; i < 5; ++i) {
        mHist[i] = cVector(0.0f, 0.0f, 0.0f, -1.0f);
        mGrad[i] = cVector(0.0f, 0.0f, 0.0f, 0.0f);
    }
    // Either service may be absent: the material setup is then skipped and Init still succeeds.
    if (iRenderFrameworkServices* render = Service<iRenderFrameworkServices>::Get()) {
        const std::int16_t handle =
            render->RegisterMaterial(NOTEXTURE_HANDLE, "DEBUG", kTrailLayer, 0, 0, kTrailLayerType, nullptr, 0);
        // Narrowed to 16 bits first, so a handle of -1 is kept as 65535 and not as 4294967295.
        m_TrailMaterial = static_cast<std::uint16_t>(handle);
        if (iShaderCoreServices* shader = Service<iShaderCoreServices>::Get()) {
            shader->MaterialSetTexturingEnable(handle, false);
        }
    }
    return eCALL_SUCCESS;
}

eCallResult WiiPointer::SimUpdate(const cTime&) {
    return eCALL_SUCCESS;
}

eCallResult WiiPointer::RenderUpdate(sRenderScene& scene, const cTime&) {
    m_LastView = scene.mViews[0];
    PlatformPadManager::Update();
    return eCALL_SUCCESS;
}

eCallResult WiiPointer::Render(sRenderView&, const cTime&) {
    return eCALL_SUCCESS;
}

namespace Wii {

Pointer gPointer;

eCallResult Pointer::Init() {
    for (Data& d : mData) {
        d = Data{};
    }
    SetDisabled(true);
    return eCALL_SUCCESS;
}

void Pointer::GetCursorPosition(int c, std::int32_t* x, std::int32_t* y) const {
    // An out-of-range channel leaves x and y untouched, so the caller must set them beforehand.
    if (c < 0 || c >= 4) {
        return;
    }
    if (x != nullptr) {
        *x = static_cast<std::int32_t>(mData[c].cursorPositionX);
    }
    if (y != nullptr) {
        *y = static_cast<std::int32_t>(mData[c].cursorPositionY);
    }
}

}  // namespace Wii
