// The eight render regions of a frame: created by name each frame, one active at a time, each with its
// placement, virtual 2D space, projections, 2D screen matrices, cull matrices and primitive lists.
#pragma once
#include <cstddef>
#include <cstdint>

#include "foundation/maths/matrix.h"
#include "foundation/maths/projection_type.h"
#include "render/shader/render_region.h"

// A region's lists: per material the last and the first entry queued this frame.
struct PrimitiveDmaList {
    static constexpr int kMaterials = 5632;
    std::uint8_t* curr[kMaterials];
    std::uint8_t* start[kMaterials];
};

// The graphics library's orthographic projection of the box from (left, top), width by height; y grows
// downward. The last argument takes no part.
[[nodiscard]] cMatrix OrthographicProjection(float width, float height, float zScale, float left, float top,
                                             float sixth);

class RenderRegionManager {
public:
    static constexpr int kMaxRegions = 8;
    static constexpr std::uint32_t kMaxMaterials = 5632;
    static constexpr std::size_t kMaxName = 64;

    // The region's handle, or -1 for a zero size, a missing or too long name, or a child whose parent is
    // not in use. A name already created this frame returns its handle unchanged. A ninth region stops
    // the program.
    static long Create(const char* aRegionName, long x, long y, long Width, long Height, unsigned long flags,
                       long parent, unsigned long PSM, unsigned long zPSM, long virtualwidth, long virtualheight);
    [[nodiscard]] static long GetRegionHandle(const char* aRegionName);
    // Activating a region not in use stops the program.
    static void SetActiveRenderRegion(long handle);
    static int SetClearColour(long handle, unsigned long colour);
    static int SetCopyRGBA(long handle, unsigned long rgba);
    static int SetZoom(long handle, float zoom);
    static cMatrix SetOrthographicProjection(long handle, float xScale, float yScale, float zScale, float xOffset,
                                             float yOffset, float sixth);
    static cMatrix SetPerspectiveProjection(long handle, float fieldOfViewDegrees, float aspect, float width,
                                            float height, float fNearPlane, float fFarPlane);
    [[nodiscard]] static cMatrix GetPerspectiveProjection(long handle);
    static void SetScreen2DMatrix(long handle);
    static void SetCulling_Params(long handle, const cMatrix& viewProj, const cMatrix& screenCull,
                                  const cMatrix& scissorCull, const cMatrix* tileCull);

    // The region of a handle in use this frame, or null.
    [[nodiscard]] static const RenderRegion* Find(long handle);
    // Empties the table and its lists: done when the scene starts.
    static void Reset();
    // Frame start: every region goes; their surfaces stay.
    static void BeginFrame();

    static inline RenderRegion RenderRegionList[kMaxRegions] = {};
    static inline std::uint32_t RenderRegions_InUseMask = 0;
    static inline std::uint32_t RenderRegions_ReservedMask = 0;
    static inline std::uint8_t RenderRegions_In_Scene = 0;
    static inline long active_RenderRegion = -1;
    static inline std::uint8_t active_RenderRegion_mmask = 0;
    static inline PrimitiveDmaList* PrimitiveList = nullptr;
    static inline PrimitiveDmaList PrimitiveList_list[kMaxRegions] = {};
    // One byte per material: bit h set when the material has entries in region h this frame.
    static inline std::uint8_t RenderRegionList_MaterialMask[kMaxMaterials + 1] = {};

    static inline cMatrix ProjectionMatrix[kMaxRegions] = {};
    static inline eProjectionType ProjectionMatrixType[kMaxRegions] = {};
    static inline cMatrix TiledProjectionMatrix[kMaxRegions][4] = {};
    static inline cMatrix Screen2DMatrix[kMaxRegions] = {};
    static inline std::uint8_t* Screen2DMatrixRefs[kMaxRegions] = {};
    static inline cMatrix TiledScreen2DMatrix[kMaxRegions][4] = {};
    static inline cMatrix RenderViewProj[kMaxRegions] = {};
    static inline cMatrix ScreenCull[kMaxRegions] = {};
    static inline cMatrix ScissorCull[kMaxRegions] = {};
    static inline cMatrix ScreenTileCull[kMaxRegions][4] = {};
};
