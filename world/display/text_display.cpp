/*
 * Draws a string over a rounded box, both placed by fractions of the active render region. Init
 * registers the box's material and resets the text settings, and DeInit releases what Init took.
 * RenderUpdate reads the public fields afresh on each call, turns the fractions into pixels, draws
 * the box and then the text through a temporary FontDrawer. A bad or empty rectangle ends the call
 * before anything is drawn.
 */
#include "world/display/text_display.h"

#include <cmath>

#include "render/framework/layer_manager.h"
#include "render/shader/engine_material.h"
#include "render/shader/engine_material_manager.h"
#include "render/shader/render_region_manager.h"
#include "world/display/VN_FontDrawer.h"
#include "world/display/display_utils.h"

cBrimboTextDisplay gBrimboTextDisplay;

namespace {

constexpr std::uint16_t kFontLayer = 111;

}  // namespace

eCallResult cBrimboTextDisplay::Init() {
    (void)mFont.Load("ConsoleFont", {}, 0, LayerManager::GROUP_DEFAULT_MISC, kFontLayer);
    mMaterial = LayerManager::_Register_Material(0, LayerManager::GROUP_DEFAULT_MISC, 0, 0, 0,
                                                 LayerManager::LT_TRANSPARENT, __FILE__, __LINE__);
    if (mMaterial != EngineMaterialManager::INVALID_MATERIAL_HANDLE) {
        // Source alpha blending lets the scene show through the box, whose colour is not opaque.
        EngineMaterialManager::SetAlphaMode(mMaterial, BLENDMODE_SRCALPHA);
        EngineMaterialManager::SetZCompareEnable(mMaterial, false);
        EngineMaterialManager::SetZWriteEnable(mMaterial, false);
        EngineMaterialManager::SetIsWrapping(mMaterial, 0, 0);
    }
    // These resets discard text, justification and width mode set before Init; the rectangle is
    // left as it was.
    mShow = true;
    mStringBuffer[0] = '\0';
    mJustification = KRELL::RFW::JUSTIFY_CENTER;
    mWide = false;
    return eCALL_SUCCESS;
}

eCallResult cBrimboTextDisplay::DeInit() {
    mFont.UnLoad();
    (void)LayerManager::UnRegister_Material(mMaterial);
    return eCALL_SUCCESS;
}

eCallResult cBrimboTextDisplay::RenderUpdate(sRenderScene& /*scene*/, const cTime& /*time*/) {
    const RenderRegion* region = RenderRegionManager::Find(RenderRegionManager::active_RenderRegion);
    if (!mShow || region == nullptr) {
        return eCALL_SUCCESS;
    }
    const auto width = static_cast<float>(region->Width);
    const auto height = static_cast<float>(region->Height);
    // The box comes from script data: a box that is not a number is not drawn.
    if (!std::isfinite(mPosition.x) || !std::isfinite(mPosition.y) || !std::isfinite(mWidth) ||
        !std::isfinite(mHeight) || std::fabs(mPosition.x) > kMaxScale || std::fabs(mPosition.y) > kMaxScale ||
        std::fabs(mWidth) > kMaxScale || std::fabs(mHeight) > kMaxScale) {
        return eCALL_SUCCESS;
    }
    // Fractions are cut to whole pixels: 0.25 of a region 1280 wide gives 320. The limit checked
    // above also keeps the products small, as converting a float too large for long is undefined.
    const auto x = static_cast<long>(width * mPosition.x);
    const auto y = static_cast<long>(height * mPosition.y);
    const auto w = static_cast<long>(width * mWidth);
    const auto h = static_cast<long>(height * mHeight);
    // Also catches a positive size below one pixel, which the conversion has cut to 0.
    if (w <= 0 || h <= 0) {
        return eCALL_SUCCESS;
    }
    const auto left = static_cast<float>(x);
    const auto top = static_cast<float>(y);
    // The inner rectangle is the text's grown by kMargin, and kBorder is added outside it. With x
    // 320 and w 640 it spans 315 to 965, and the whole box 305 to 975.
    BrimboDisplayUtils::DrawFlatRoundedBox2D(left - kMargin, left + static_cast<float>(w) + kMargin, top - kMargin,
                                             top + static_cast<float>(h) + kMargin, kBorder, kCornerSegments,
                                             kBoxColour, mMaterial, true);
    char16_t narrow[kTextLength] = {};
    // Wide text is used in place and no length is passed on, so whoever fills the buffer must
    // leave a terminator in it.
    const char16_t* text = mWideStringBuffer;
    if (!mWide) {
        // Widened byte by byte, as "%s" widens it.
        for (std::uint32_t i = 0; i + 1 < kTextLength && mStringBuffer[i] != '\0'; ++i) {
            // Through unsigned char, byte 0xE9 becomes 0x00E9; a signed char would extend to
            // 0xFFE9. The loop copies at most 127 characters, so the zeroed last entry ends the
            // text even when the source has no terminator.
            narrow[i] = static_cast<char16_t>(static_cast<unsigned char>(mStringBuffer[i]));
        }
        text = narrow;
    }
    // The name is looked up on each call, so a font loaded later is picked up. If none matches,
    // the box appears without text. The drawer keeps a pointer to narrow, which outlives it here.
    FontDrawer drawer("KabelLtStd-Book");
    drawer.DrawText(x, y, w, h, kTextColour, text, mJustification, 1.25f, 1.25f);
    return eCALL_SUCCESS;
}
