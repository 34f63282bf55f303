// The fade to black of the whole picture, timed in milliseconds of the frame clock, with a spinning
// coin and a "loading" caption while the game loads. The last overlay of layer 0.
#pragma once
#include <array>
#include <cstdint>

#include "foundation/maths/matrix.h"
#include "frontend/engine/screen/screen.h"
#include "frontend/engine/ui/ui_component_text.h"
#include "render/shader/primitive_builder.h"

namespace FE {

// A request to clear the fade at the next process step.
inline bool FadeScreenReset = false;

class FadeScreen : public ISharedObject {
public:
    using Quad = std::array<PRIM_VERTEX, 4>;

    FadeScreen() { m_Transform.BuildIdentity(); }

    void Initialise() override;
    void DeInitialise() override;
    // The time taken is a full fade's time scaled by the distance still to go.
    void Fade(float target, unsigned long ms, bool showProgress = false);
    [[nodiscard]] bool IsFading() const;
    int Process(Screen* screen, int layer) override;
    void Render(Screen* screen, int layer) override;
    void RenderProgressIndicator(Screen* screen);

    void SetPaused(bool paused) { m_Paused = paused; }
    [[nodiscard]] bool ShowsProgress() const { return m_ShowProgress; }
    void ShowProgress(bool on) {
        m_ShowProgress = on;
        m_ShowLoading = on;
    }
    [[nodiscard]] float CurrentAlpha() const { return m_CurrentAlpha; }
    [[nodiscard]] std::uint32_t TargetTime() const { return m_TargetTime; }

    // Milliseconds of the frame clock.
    [[nodiscard]] static std::uint32_t Now();
    // The black quad's vertex alpha at a fade level: an ease-out curve, doubled and capped.
    [[nodiscard]] static std::uint32_t QuadAlpha(float level);
    // Corners (0, 0), (w, 0), (w, h), (0, h).
    [[nodiscard]] static Quad BuildFadeQuad(float level, float w, float h);
    // The coin's frame at a time: a new one every 64 ms through the 8 x 2 sheet.
    [[nodiscard]] static Quad BuildCoinQuad(std::uint32_t now, float w, float h, float aspect);

private:
    std::uint32_t m_SourceTime = 0;
    std::uint32_t m_TargetTime = 0;
    float m_SourceAlpha = 0.0f;
    float m_TargetAlpha = 0.0f;
    float m_CurrentAlpha = 0.0f;
    std::int16_t m_Material = -1;
    std::int32_t m_Texture = -1;
    std::int16_t m_ProgressMaterial = -1;
    bool m_ShowProgress = false;
    bool m_ShowLoading = false;
    std::uint32_t m_LoadingStartTime = 0;
    bool m_Paused = false;
    cMatrix m_Transform;
    UIComponentText m_LoadingText;
};

extern FadeScreen gFadeScreen;

}  // namespace FE
