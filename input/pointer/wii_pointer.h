// The module whose render update reads the remotes: once per render pass it keeps the frame's first
// view and runs the pad manager's frame read. Every input sample of the game enters here. It draws
// nothing: the board and the front end draw their own cursors.
#pragma once
#include <cstdint>

#include "foundation/maths/vector.h"
#include "framework/modules/module.h"
#include "framework/modules/render_scene.h"

class WiiPointer final : public iModule {
public:
    static constexpr std::int32_t NOTEXTURE_HANDLE = -1;
    static constexpr std::int16_t kTrailLayer = 6679;
    static constexpr std::int32_t kTrailLayerType = 2;

    [[nodiscard]] const char* GetpModuleName() const override { return "WiiPointer"; }
    eCallResult Init() override;
    eCallResult SimUpdate(const cTime& time) override;
    eCallResult RenderUpdate(sRenderScene& scene, const cTime& time) override;
    eCallResult Render(sRenderView& view, const cTime& time) override;
    [[nodiscard]] int GetPriority() const override { return -1; }
    [[nodiscard]] bool ShouldShowPointer() const { return false; }

    sRenderView m_LastView;
    float m_CursorPositionX = 0.0f;
    float m_CursorPositionY = 0.0f;
    float m_LastCursorRotation = 0.0f;
    float m_CursorPositionStartCurve = 1.0f;
    float m_CursorPositionTargetCurve = 1.0f;
    const void* m_LastTarget = nullptr;
    std::uint32_t m_PointerEffect = 0;  // entity references, always empty here
    std::uint32_t m_TargetHighlightEffect = 0;
    bool m_HoveringOverTarget = false;
    bool m_IsVoidTarget = false;
    bool m_LastTargetWasCombat = false;
    bool m_IsNonCombatPointerTargeting = false;
    bool m_PinchMode = false;
    std::uint32_t m_TrailMaterial = 0;
    cVector mHist[5];
    cVector mGrad[5];
    cVector mCurve[4][5];
};

extern WiiPointer gWiiPointer;

namespace Wii {

// A pointer module that switches itself off when initialised: code written against it sees no
// pointer.
class Pointer final : public iModule {
public:
    struct Data {
        float cursorPositionX = 0.0f;
        float cursorPositionY = 0.0f;
        float lastCursorRotation = 0.0f;
        float cursorPositionStartCurve = 1.0f;
        float cursorPositionTargetCurve = 1.0f;
        const void* lastTarget = nullptr;
        std::uint32_t pointerEffect = 0;
        std::uint32_t targetHighlightEffect = 0;
        bool hoveringOverTarget = false;
        bool isVoidTarget = false;
        bool lastTargetWasCombat = false;
        bool isNonCombatPointerTargeting = false;
    };

    [[nodiscard]] const char* GetpModuleName() const override { return "Pointer"; }
    eCallResult Init() override;
    eCallResult SimUpdate(const cTime&) override { return eCALL_SUCCESS; }
    eCallResult RenderUpdate(sRenderScene&, const cTime&) override { return eCALL_SUCCESS; }

    [[nodiscard]] bool IsPointerEnabled() const { return false; }
    [[nodiscard]] bool IsPointerTargeting() const { return false; }
    [[nodiscard]] bool IsPointerOnScreen() const { return false; }
    [[nodiscard]] bool IsButtonPressed(bool) const { return false; }
    [[nodiscard]] bool ShouldShowPointer() const { return false; }
    [[nodiscard]] const void* GetManualTarget(int) const { return nullptr; }
    [[nodiscard]] int GetCursorTargetPosition(int, cVector&) const { return 0; }
    void GetCursorPosition(int c, std::int32_t* x, std::int32_t* y) const;
    void DebugDraw(int, bool) const {}

    sRenderView m_LastView;
    Data mData[4];
};

extern Pointer gPointer;

}  // namespace Wii
