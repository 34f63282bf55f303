/*
 * Keeps eight region slots in static arrays indexed by handle. Create claims the lowest free bit
 * of RenderRegions_InUseMask, fills the slot, derives its matrices from the virtual size and then
 * sets up its surfaces; BeginFrame drops the claims by clearing the mask. A parent has to be
 * created before its child in the same frame. Calls that set a region's colours or activate it
 * test the mask, while the matrix calls test just the range of the handle.
 */
#include "render/shader/render_region_manager.h"

#include <bit>
#include <cmath>
#include <cstring>

#include "platform/os/os_report.h"
#include "render/shader/engine_material_manager.h"
#include "render/shader/platform_trace.h"
#include "render/shader/scene.h"

namespace {

using R = RenderRegionManager;
using namespace RegionFlags;

// The far plane of the orthographic projections: the single-precision value of bit pattern 0x3F800054.
const float kOrthoFar = std::bit_cast<float>(0x3F800054u);

// Row r of p becomes axis r, so a translation in column 3 ends up in the w members of the axes.
cMatrix FromRows(const float p[4][4]) {
    cMatrix m;
    cVector* rows[] = {&m.GetAxisX(), &m.GetAxisY(), &m.GetAxisZ(), &m.GetAxisW()};
    for (int r = 0; r < 4; ++r) {
        *rows[r] = cVector(p[r][0], p[r][1], p[r][2], p[r][3]);
    }
    return m;
}

float& At(cMatrix& m, int r, int c) {
    cVector* rows[] = {&m.GetAxisX(), &m.GetAxisY(), &m.GetAxisZ(), &m.GetAxisW()};
    float* values[] = {&rows[r]->x, &rows[r]->y, &rows[r]->z, &rows[r]->w};
    return *values[c];
}

// The range test comes first so that the shift never sees a negative or oversized count.
bool InUse(long h) {
    return h >= 0 && h < R::kMaxRegions && (R::RenderRegions_InUseMask & (1u << h)) != 0;
}

// 640 gives 10, since 512 is too small and 1024 is not; 512 gives 9, and sizes of 1 or less give
// 0. The bound on n keeps the shift inside a 32-bit long.
unsigned char Log2Ceiling(long size) {
    unsigned char n = 0;
    while (n < 31 && (1L << n) < size) {
        ++n;
    }
    return n;
}

[[noreturn]] void Halt(const char* message) {
    PlatformTrace("%s", message);
    OSPanic(__FILE__, __LINE__, "%s", message);
}

}  // namespace

cMatrix OrthographicProjection(float w, float h, float zs, float l, float t, float) {
    const float r = l + w;
    const float b = t + h;
    constexpr float kNear = -1.0f;
    float p[4][4] = {};
    // With l = 0 and w = 640, x = 0 maps to -1 and x = 640 to 1. As t - b equals -h, the top edge
    // maps to 1 and the bottom to -1. Both sizes are divisors and must not be 0.
    p[0][0] = 2.0f / (r - l);
    p[0][3] = -(r + l) / (r - l);
    p[1][1] = 2.0f / (t - b);
    p[1][3] = -(t + b) / (t - b);
    // Depth lands between -1 and 0, the graphics library's clip range: with zs = -1, z = -1 gives
    // -1 and z = kOrthoFar gives 0.
    p[2][2] = -zs / (kOrthoFar - kNear);
    p[2][3] = -kOrthoFar / (kOrthoFar - kNear);
    p[3][3] = 1.0f;
    return FromRows(p);
}

void RenderRegionManager::Reset() {
    std::memset(static_cast<void*>(RenderRegionList), 0, sizeof RenderRegionList);
    std::memset(static_cast<void*>(PrimitiveList_list), 0, sizeof PrimitiveList_list);
    RenderRegions_ReservedMask = 0;
    BeginFrame();
    active_RenderRegion = -1;
    active_RenderRegion_mmask = 0;
    PrimitiveList = nullptr;
}

// Slot contents stay behind, hidden by the cleared mask. active_RenderRegion and PrimitiveList
// keep their values until SetActiveRenderRegion runs again.
void RenderRegionManager::BeginFrame() {
    RenderRegions_InUseMask = 0;
    RenderRegions_In_Scene = 0;
}

long RenderRegionManager::Create(const char* name, long x, long y, long Width, long Height, unsigned long flags,
                                 long parent, unsigned long PSM, unsigned long zPSM, long virtualwidth,
                                 long virtualheight) {
    if (Width == 0 || Height == 0 || name == nullptr || std::strlen(name) > kMaxName) {
        return -1;
    }
    // A repeated name returns before the parent is checked, and its new position, size and flags
    // are ignored.
    const long existing = GetRegionHandle(name);
    if (existing >= 0) {
        return existing;
    }
    const bool child = (flags & (RR_FLAG_CHILD | RR_FLAG_OVERLAY)) != 0;
    // A child is placed and scaled from its parent: without one in use there is nothing to read.
    if (child && !InUse(parent)) {
        PlatformTrace("RenderRegionManager::Create - region %s has no parent region in use\n", name);
        return -1;
    }
    long h = 0;
    while (h < kMaxRegions && (RenderRegions_InUseMask & (1u << h)) != 0) {
        ++h;
    }
    if (h == kMaxRegions) {
        Halt("RenderRegionManager::AllocateRegionHandle - FATAL out of regions\n");
    }
    ++RenderRegions_In_Scene;
    RenderRegions_InUseMask |= 1u << h;

    RenderRegion& r = RenderRegionList[h];
    std::memcpy(r.m_Name, name, std::strlen(name) + 1);
    r.x = x;
    r.y = y;
    r.Width = Width;
    r.Height = Height;
    r.p2w = Log2Ceiling(Width);
    r.p2h = Log2Ceiling(Height);
    r.m_dFlags = static_cast<std::uint32_t>(flags) & 0xFFFFFu;
    r.fog_enable = false;
    r.fog_type = RR_FT_LINEAR;
    r.fog_near = 0.0f;
    r.fog_far = 100.0f;
    r.fog_colour = 0xFFFFFFFFu;
    // With Width 640 and a virtual width of 320, Virtual_xs is 2 pixels per unit; a child 160
    // pixels wide inherits the 2 and is 80 units wide. A requested virtual size is a divisor and
    // must not be 0. An overlay with neither flag gets one unit per pixel.
    if ((flags & RR_FLAG_VIRTUAL_SIZE) != 0) {
        r.VirtualWidth = virtualwidth;
        r.VirtualHeight = virtualheight;
        r.Virtual_xs = static_cast<float>(Width) / static_cast<float>(virtualwidth);
        r.Virtual_ys = static_cast<float>(Height) / static_cast<float>(virtualheight);
    } else if ((flags & RR_FLAG_CHILD) != 0) {
        const RenderRegion& p = RenderRegionList[parent];
        r.Virtual_xs = p.Virtual_xs;
        r.Virtual_ys = p.Virtual_ys;
        r.VirtualWidth = static_cast<long>(static_cast<float>(Width) / p.Virtual_xs);
        r.VirtualHeight = static_cast<long>(static_cast<float>(Height) / p.Virtual_ys);
    } else {
        r.VirtualWidth = Width;
        r.VirtualHeight = Height;
        r.Virtual_xs = r.Virtual_ys = 1.0f;
    }
    r.m_Col = 0;
    r.RenderCopyTarget_rgba = 0x80808080u;
    // The matrix calls read VirtualWidth and VirtualHeight from the slot, so they have to follow
    // the block above.
    SetScreen2DMatrix(h);
    static_cast<void>(SetOrthographicProjection(h, static_cast<float>(r.VirtualWidth),
                                                static_cast<float>(r.VirtualHeight), 1.0f, 0.0f, 0.0f, 0.0f));
    static_cast<void>(SetZoom(h, 1.0f));
    const long hwm = EngineMaterialManager::MaterialList_HWM;
    // Clears curr for the first hwm materials, capped at the array's length; the start pointers
    // keep their old values.
    std::memset(PrimitiveList_list[h].curr, 0,
                sizeof(std::uint8_t*) *
                    static_cast<std::size_t>(hwm < PrimitiveDmaList::kMaterials ? hwm : PrimitiveDmaList::kMaterials));
    r.SetupSurfaceData(PSM, zPSM, child ? &RenderRegionList[parent] : nullptr);
    return h;
}

// Names left from earlier frames fail the InUse test. Create searches here before claiming a slot,
// so no two regions in use share a name.
long RenderRegionManager::GetRegionHandle(const char* name) {
    for (long h = 0; h < kMaxRegions; ++h) {
        if (InUse(h) && std::strcmp(RenderRegionList[h].m_Name, name) == 0) {
            return h;
        }
    }
    return -1;
}

const RenderRegion* RenderRegionManager::Find(long h) {
    return InUse(h) ? &RenderRegionList[h] : nullptr;
}

void RenderRegionManager::SetActiveRenderRegion(long h) {
    if (!InUse(h)) {
        Halt("RenderRegionManager::SetActiveRenderRegion - attempt to activate region that is not in use\n");
    }
    active_RenderRegion = h;
    // Uses the bit layout of RenderRegionList_MaterialMask: handle 3 gives 0x08.
    active_RenderRegion_mmask = static_cast<std::uint8_t>(1u << h);
    PrimitiveList = &PrimitiveList_list[h];
}

int RenderRegionManager::SetClearColour(long h, unsigned long colour) {
    if (InUse(h)) {
        RenderRegionList[h].m_Col = colour;
    }
    return 1;
}

int RenderRegionManager::SetCopyRGBA(long h, unsigned long rgba) {
    if (InUse(h)) {
        RenderRegionList[h].RenderCopyTarget_rgba = rgba;
    }
    return 1;
}

int RenderRegionManager::SetZoom(long, float) {
    return 1;
}

// The box starts at xo - vw / 2 and spans xs * vw, and likewise in y. With vw = 640, xs = 1 and xo
// = 0 it covers -320 to 320, so the origin sits in the middle.
cMatrix RenderRegionManager::SetOrthographicProjection(long h, float xs, float ys, float zs, float xo, float yo,
                                                       float sixth) {
    if (h < 0 || h >= kMaxRegions) {
        return cMatrix{};
    }
    const float vw = static_cast<float>(RenderRegionList[h].VirtualWidth);
    const float vh = static_cast<float>(RenderRegionList[h].VirtualHeight);
    ProjectionMatrix[h] = OrthographicProjection(xs * vw, ys * vh, zs, xo - 0.5f * vw, yo - 0.5f * vh, sixth);
    ProjectionMatrixType[h] = ORTHOGRAPHIC;
    return ProjectionMatrix[h];
}

// Builds two layouts from the same terms: the caller gets 1 at [2][3] and B at [3][2], while the
// stored matrix has B and -1 there. An out-of-range handle still yields the returned matrix but
// stores nothing. n and f must differ.
cMatrix RenderRegionManager::SetPerspectiveProjection(long h, float fov, float aspect, float, float, float n, float f) {
    const float c = 1.0f / std::tan(0.5f * fov * 0.01745329238f);
    const float A = -n / (f - n);
    const float B = -(f * n) / (f - n);
    float p[4][4] = {};
    p[0][0] = c / aspect;
    p[1][1] = c;
    p[2][2] = A;
    p[2][3] = 1.0f;
    p[3][2] = B;
    p[3][3] = 0.0f;
    const cMatrix returned = FromRows(p);
    if (h < 0 || h >= kMaxRegions) {
        return returned;
    }
    p[2][3] = B;
    p[3][2] = -1.0f;
    ProjectionMatrix[h] = FromRows(p);
    ProjectionMatrixType[h] = PERSPECTIVE;

    // Splits the view plane at distance 1 into tiles, left to right from the top row. For 90
    // degrees, aspect 4/3 and 4X, H is 2 and W about 2.67, so tile 0 spans x from -1.33 to 0 and y
    // from 1 to 0. Without anti-aliasing, tile 0 is the whole view.
    const int across = Scene::s_AntiAlias == Scene::ANTIALIAS_NONE ? 1 : 2;
    const int down = Scene::s_AntiAlias == Scene::ANTIALIAS_MSAA_4X ? 2 : 1;
    const float H = 2.0f / c;
    const float W = H * aspect;
    const float tw = W / static_cast<float>(across);
    const float th = H / static_cast<float>(down);
    for (int ty = 0; ty < down; ++ty) {
        for (int tx = 0; tx < across; ++tx) {
            const float l = tw * static_cast<float>(tx) - W / 2.0f;
            const float r = l + tw;
            const float t = H / 2.0f - th * static_cast<float>(ty);
            const float b = t - th;
            float q[4][4] = {};
            q[0][0] = 2.0f / (r - l);
            q[0][2] = (r + l) / (r - l);
            q[1][1] = 2.0f / (t - b);
            q[1][2] = (t + b) / (t - b);
            q[2][2] = A;
            q[2][3] = B;
            q[3][2] = -1.0f;
            q[3][3] = 0.0f;
            TiledProjectionMatrix[h][tx + ty * across] = FromRows(q);
        }
    }
    return returned;
}

// Starts from the stored matrix, whose [2][3] is B and [3][2] is -1 for a perspective, and
// exchanges the two after negating the depth scale.
cMatrix RenderRegionManager::GetPerspectiveProjection(long h) {
    if (h < 0 || h >= kMaxRegions) {
        return cMatrix{};
    }
    cMatrix m = ProjectionMatrix[h];
    At(m, 2, 2) = -At(m, 2, 2);
    const float swap = At(m, 2, 3);
    At(m, 2, 3) = At(m, 3, 2);
    At(m, 3, 2) = swap;
    return m;
}

void RenderRegionManager::SetScreen2DMatrix(long h) {
    if (h < 0 || h >= kMaxRegions) {
        return;
    }
    const float vw = static_cast<float>(RenderRegionList[h].VirtualWidth);
    const float vh = static_cast<float>(RenderRegionList[h].VirtualHeight);
    Screen2DMatrix[h] = OrthographicProjection(vw, vh, -1.0f, 0.0f, 0.0f, 1.0f);
    Screen2DMatrixRefs[h] = Scene::Add_Matrix(&Screen2DMatrix[h]);
    // Four quarter tiles are made whatever the anti-aliasing mode, with a fixed row length of 2.
    // For a 640 x 480 virtual space, index 3 covers x 320 to 640 and y 240 to 480.
    for (int ty = 0; ty < 2; ++ty) {
        for (int tx = 0; tx < 2; ++tx) {
            TiledScreen2DMatrix[h][tx + 2 * ty] =
                OrthographicProjection(vw / 2.0f, vh / 2.0f, -1.0f, static_cast<float>(tx) * vw / 2.0f,
                                       static_cast<float>(ty) * vh / 2.0f, 1.0f);
        }
    }
}

void RenderRegionManager::SetCulling_Params(long h, const cMatrix& viewProj, const cMatrix& screenCull,
                                            const cMatrix& scissorCull, const cMatrix* tileCull) {
    if (h < 0 || h >= kMaxRegions) {
        return;
    }
    RenderViewProj[h] = viewProj;
    ScreenCull[h] = screenCull;
    ScissorCull[h] = scissorCull;
    const std::uint32_t flags = RenderRegionList[h].m_dFlags;
    // The tile count comes from the region's own flags, two winning if both are set; tileCull must
    // hold that many matrices. A null tileCull leaves the earlier tile matrices in place.
    const int tiles = (flags & RR_FLAG_AA2) != 0 ? 2 : ((flags & RR_FLAG_AA4) != 0 ? 4 : 0);
    for (int i = 0; i < tiles && tileCull != nullptr; ++i) {
        ScreenTileCull[h][i] = tileCull[i];
    }
}
