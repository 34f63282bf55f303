// The full-screen fade: the whole picture fades to or from a colour over a given time, one quad over
// the region's virtual screen. The environment manager requests the fades through the flow service.
#pragma once
#include <cstdint>

#include "foundation/maths/time.h"
#include "framework/modules/module.h"

struct cFadeRequest {
    std::int32_t type = 0;  // 1: fade out to the colour; anything else: fade in from it
    float duration = 0;     // seconds
    std::uint32_t unused = 0;
    std::uint32_t colour = 0;  // bits 0-23; the alpha byte is the fade's
};

class cFadeRender final : public iModule {
public:
    static cFadeRender& GetMe();

    [[nodiscard]] const char* GetpModuleName() const override { return "FadeRender"; }
    eCallResult PreInit(QV::Allocator::ITaggedAllocator* allocator) override;
    eCallResult Init() override;
    eCallResult DeInit() override;
    eCallResult Render(sRenderView& view, const cTime& time) override;

    void FadeRequest(const cFadeRequest& request);
    // Advances the fade to a view's time (the first half of Render).
    void Advance(const cTime& viewTime);
    // The fade quad's alpha byte before doubling: 128 x (1 - (1 - fade)^2).
    [[nodiscard]] std::uint32_t Alpha() const;

    [[nodiscard]] bool IsActive() const { return mActive; }
    [[nodiscard]] bool IsTransitioning() const { return mTransitioning; }
    [[nodiscard]] float Fade() const { return mFade; }
    [[nodiscard]] float CurrentTime() const { return mCurrentTime; }
    void SetPaused(bool paused) { mPaused = paused; }
    [[nodiscard]] std::int16_t PausedMaterial() const { return m_FadeMaterialHandlePaused; }
    [[nodiscard]] std::int16_t NormalMaterial() const { return m_FadeMaterialHandleNormal; }

private:
    QV::Allocator::ITaggedAllocator* m_pAllocator = nullptr;
    std::int16_t m_FadeMaterialHandlePaused = 0;  // "FX2": above the front end
    std::int16_t m_FadeMaterialHandleNormal = 0;  // "FE", layer 0: under the front end's layers
    cTime mLastUpdateTime{0};
    bool mActive = false;
    bool mTransitioning = false;
    float mCurrentTime = 0;
    float mDuration = 0;
    bool mFadeOut = false;
    float mFade = 0;
    std::uint32_t mColour = 0;
    bool mPaused = false;
    float mLastTimeDiff = 0.1f;
};
