/*
 * Works out where front-end objects sit on the screen, and supplies the visibility test and colour
 * packing used to draw them. Positions are measured from the screen centre; docking swaps a
 * coordinate for one at the edge of the safe zone, and the object transform then adds rotation
 * about the pivot and the size. Init stores the active region's size, which image drawing later
 * hands to the visibility test, so it has to run while the right region is active. Docking through
 * an object also updates that object's data.
 */
#include "frontend/engine/interfaces/fe_platform_renderer.h"

#include <algorithm>
#include <cstring>

#include "frontend/engine/feng/fe_object.h"
#include "render/framework/passes/safe_zone_render.h"
#include "render/framework/render_framework.h"
#include "render/shader/render_region_manager.h"

namespace {

// Where the object data holds x, with y straight after it; the docked position is written back
// here.
constexpr std::uint32_t kPositionOffset = 28;

}  // namespace

// Hands the operands to FEMultMatrix in reverse, `b` before `a`. The order matters: swapping them
// gives a different matrix.
FEMatrix4 FEThen(const FEMatrix4& a, const FEMatrix4& b) {
    FEMatrix4 out;
    FEMultMatrix(out, b, a);
    return out;
}

// Writes the diagonal alone and relies on a default FEMatrix4 for the other elements.
FEMatrix4 FEScaleMatrix(const float x, const float y, const float z) {
    FEMatrix4 m;
    m.m11 = x;
    m.m22 = y;
    m.m33 = z;
    return m;
}

FEMatrix4 FETranslationMatrix(const float x, const float y, const float z) {
    FEMatrix4 m;
    m.m41 = x;
    m.m42 = y;
    m.m43 = z;
    return m;
}

// The size is cleared first, so without a valid active region it stays 0 by 0, and ImageShows then
// accepts only images that reach the origin.
void cFEInterfacePlatform::Init() {
    mLayerFilteringOn = false;
    sScreenRenderWidth = 0.0f;
    sScreenRenderHeight = 0.0f;
    const long active = RenderRegionManager::active_RenderRegion;
    if (active >= 0 && active < RenderRegionManager::kMaxRegions) {
        const RenderRegion& region = RenderRegionManager::RenderRegionList[active];
        sScreenRenderWidth = static_cast<float>(region.VirtualWidth);
        sScreenRenderHeight = static_cast<float>(region.VirtualHeight);
    }
}

bool cFEInterfacePlatform::DetermineFEngScreenDimensions(float* screenW, float* screenH, const bool forceWidescreen) {
    const bool wide = forceWidescreen || cRenderFrameWork::GetMe()->GetDisplayAspect() >= kWideAspect;
    *screenW = wide ? kWideWidth : kNarrowWidth;
    *screenH = kHeight;
    return wide;
}

// The safe zone takes its percentage off both sides: 5 percent of a 1280 screen leaves 1152, so
// left docking starts at -576. A pivot x of -100 then gives -476, which puts the left edge of a
// 200 wide object on the zone's border. Left wins over right and top over bottom; an axis without
// a dock flag keeps its position.
void cFEInterfacePlatform::DockPosition(const FEVector3& pos, const FEVector3& pivot, const std::uint32_t flags,
                                        const float screenW, const float screenH, const bool widescreen, float* posX,
                                        float* posY) {
    const auto type = widescreen ? cSafeZoneRender::TV_WIDE : cSafeZoneRender::TV_STANDARD;
    const float usableW = screenW * (100.0f - 2.0f * cSafeZoneRender::GetPlatformWidth(0, type)) / 100.0f;
    const float usableH = screenH * (100.0f - 2.0f * cSafeZoneRender::GetPlatformHeight(0, type)) / 100.0f;
    *posX = pos.x;
    *posY = pos.y;
    if ((flags & FEDockFlags::kLeft) != 0) {
        *posX = -usableW / 2.0f - pivot.x;
    } else if ((flags & FEDockFlags::kRight) != 0) {
        *posX = usableW / 2.0f - pivot.x;
    }
    if ((flags & FEDockFlags::kTop) != 0) {
        *posY = -usableH / 2.0f - pivot.y;
    } else if ((flags & FEDockFlags::kBottom) != 0) {
        *posY = usableH / 2.0f - pivot.y;
    }
}

void cFEInterfacePlatform::AdjustPositionsDueToDocking(FEObject& object, const std::uint32_t flags, const float screenW,
                                                       const float screenH, const bool widescreen, float* posX,
                                                       float* posY) {
    DockPosition(object.GetPosition(), object.GetPivot(), flags, screenW, screenH, widescreen, posX, posY);
    // Storing the result is harmless to repeat: a docked coordinate depends on screen and pivot,
    // not on the old position, so docking again gives the same value.
    if (std::uint8_t* p = object.DataAt(kPositionOffset, 2 * sizeof(float))) {
        std::memcpy(p, posX, sizeof(float));
        std::memcpy(p + sizeof(float), posY, sizeof(float));
    }
}

FEMatrix4 cFEInterfacePlatform::MakeFEngTransform(FEObject& object, const std::uint32_t flags) {
    FEMatrix4 t = Conjugate(object.GetRotation()).GetMatrix();
    const FEVector3 pivot = object.GetPivot();
    const FEVector3 pivot0{pivot.x, pivot.y, 0.0f};
    FEVector3 turned;
    // Has to come before the rows are scaled below, while the matrix is still a pure rotation.
    FEMultMatrix(turned, t, pivot0);
    float screenW = 0.0f;
    float screenH = 0.0f;
    const bool wide = DetermineFEngScreenDimensions(&screenW, &screenH, false);
    float posX = 0.0f;
    float posY = 0.0f;
    AdjustPositionsDueToDocking(object, flags, screenW, screenH, wide, &posX, &posY);
    // Moves the object back by as much as the rotation displaced its pivot, so the pivot stays
    // still. If (10, 0) turns to (0, 10), the shift is (+10, -10) and the pivot lands on posX +
    // 10, posY as before.
    t.m41 = posX - (turned.x - pivot0.x);
    t.m42 = posY - (turned.y - pivot0.y);
    t.m43 = -(turned.z - pivot0.z);
    t.m44 = 1.0f;
    const FEVector3 size = object.GetSize();
    // Half the size, because the quad reaches one row to either side of its origin.
    t.m11 *= size.x / 2.0f;
    t.m12 *= size.x / 2.0f;
    t.m13 *= size.x / 2.0f;
    t.m14 = 0.0f;
    t.m21 *= size.y / 2.0f;
    t.m22 *= size.y / 2.0f;
    t.m23 *= size.y / 2.0f;
    t.m24 = 0.0f;
    return t;
}

bool cFEInterfacePlatform::DoesPointTouchObject(const float x, const float y, FEObject* object) {
    if (object == nullptr) {
        return false;
    }
    const FEVector3 pos = object->GetPosition();
    return DoesPointTouchObject(x, y, object, pos.x, pos.y);
}

// Tests an upright box with its edges included: width 100 around 0 accepts -50 to 50. Rotation and
// pivot are ignored.
bool cFEInterfacePlatform::DoesPointTouchObject(const float x, const float y, FEObject* object, const float centreX,
                                                const float centreY) {
    if (object == nullptr) {
        return false;
    }
    const FEVector3 size = object->GetSize();
    return x >= centreX - size.x / 2.0f && x <= centreX + size.x / 2.0f && y >= centreY - size.y / 2.0f &&
           y <= centreY + size.y / 2.0f;
}

// Each axis passes if one edge lies on the screen or the image spans it, and both axes must pass.
// On 1280 by 720, (-100, 100) to (1400, 200) shows, as it spans the width and its top is inside.
// Touching the border counts.
bool cFEInterfacePlatform::ImageShows(const FEVector3& tl, const FEVector3& br, const float w, const float h) {
    const bool l = tl.x >= 0.0f && tl.x <= w;
    const bool r = br.x >= 0.0f && br.x <= w;
    const bool t = tl.y >= 0.0f && tl.y <= h;
    const bool b = br.y >= 0.0f && br.y <= h;
    const bool bx = tl.x <= 0.0f && br.x >= w;
    const bool by = tl.y <= 0.0f && br.y >= h;
    return (l && (t || b)) || (r && (t || b)) || (bx && (by || t || b)) || (by && (bx || l || r));
}

// Halves the colour channels so that 255 becomes 128, then doubles alpha back, capped as 256
// wouldn't fit its byte. Opaque white packs to 0x808080FF; red is in the top byte here, unlike the
// fonts' colour word.
std::uint32_t cFEInterfacePlatform::ImageVertexColour(const FEColor& colour) {
    const auto half = [](const std::int32_t c) {
        return static_cast<std::uint32_t>(std::clamp(c, 0, 255) * 128 / 255);
    };
    const std::uint32_t alpha = std::min<std::uint32_t>(half(colour.a) * 2u, 255u);
    return (half(colour.r) << 24) | (half(colour.g) << 16) | (half(colour.b) << 8) | alpha;
}
