// One line of text in a dark rounded box at a rectangle given in fractions of the render region. Nothing in
// this game sets its text or rectangle, so with its zero rectangle it draws nothing.
#pragma once
#include <cstdint>

#include "foundation/maths/vector.h"
#include "framework/modules/module.h"
#include "render/framework/text/orvik_font.h"
#include "render/shader/bitmap_font.h"

class cBrimboTextDisplay final : public iModule {
public:
    static constexpr std::uint32_t kTextLength = 128;
    static constexpr float kMargin = 5.0f;
    static constexpr float kBorder = 10.0f;
    static constexpr float kMaxScale = 1000.0f;  // of the region's size: beyond it the box is off the screen
    static constexpr std::uint32_t kCornerSegments = 20;
    static constexpr std::uint32_t kBoxColour = 0x58000000;
    static constexpr std::uint32_t kTextColour = 0xFF80FBFD;

    [[nodiscard]] const char* GetpModuleName() const override { return "BrimboTextDisplay"; }
    eCallResult Init() override;
    eCallResult DeInit() override;
    eCallResult SimUpdate(const cTime& /*time*/) override { return eCALL_SUCCESS; }
    eCallResult RenderUpdate(sRenderScene& scene, const cTime& time) override;

    char mStringBuffer[kTextLength] = {};
    char16_t mWideStringBuffer[kTextLength] = {};
    cVector mPosition;  // top-left corner
    float mWidth = 0.0f;
    float mHeight = 0.0f;
    FONT mFont;
    std::int16_t mMaterial = 0;  // none
    KRELL::RFW::Justification mJustification = KRELL::RFW::JUSTIFY_CENTER;
    bool mWide = false;
    bool mShow = false;
};

extern cBrimboTextDisplay gBrimboTextDisplay;
