// The visibility module: the loaded level's point, sphere and box queries, and each frame the mask of
// cells that can be seen from the full views' cameras through the portals.
#pragma once
#include <cstdint>

#include "assets/zone/zone_visibility.h"
#include "foundation/maths/matrix.h"
#include "framework/modules/module.h"
#include "framework/modules/render_scene.h"
#include "render/framework/visibility/level_format.h"

namespace Visibility {

// Bit i is cell i; indices of 128 and more read as set and are never stored.
struct CellMask {
    // Cells 0 to 63 are in the first word and 64 to 127 in the second.
    std::uint64_t v[2] = {0, 0};

    // Cell 70 is bit 6 of v[1], since 70 >> 6 is 1 and 70 & 63 is 6. The range test must come
    // first, as a larger index would read beyond the array.
    [[nodiscard]] bool GetBit(std::uint32_t i) const { return i >= 128 || ((v[i >> 6] >> (i & 63)) & 1) != 0; }
    void SetBit(std::uint32_t i) {
        if (i < 128) {
            v[i >> 6] |= std::uint64_t{1} << (i & 63);
        }
    }
    [[nodiscard]] bool IsEmpty() const { return (v[0] | v[1]) == 0; }
    void Clear() { v[0] = v[1] = 0; }
    bool operator==(const CellMask&) const = default;
};

// Returned when no cell contains a point. It is also a valid hint, because it fails the range
// check in CellFromPoint.
inline constexpr std::uint32_t kNoCell = 0x7FFF;

// Box against a volume: false when some plane has the whole box outside.
[[nodiscard]] bool IntersectOBB(const Level& level, const Volume& volume, const cMatrix& box,
                                const cVector& halfExtents);
// True when the box passes against at least one of the cell's volumes.
[[nodiscard]] bool IntersectOBB(const Level& level, const Cell& cell, const cMatrix& box, const cVector& halfExtents);
[[nodiscard]] bool CellContains(const Level& level, const Cell& cell, const cVector& p);

// Holds the result of one visibility computation in static members, so there is a single result at
// a time and computations must not overlap.
class CVisibilityCull {
public:
    // Screen rectangle of a visible cell in projected coordinates, within -1 to 1, with x0 below
    // x1 and y0 below y1.
    struct ClipBox {
        std::uint32_t mCell;
        float x0, y0, x1, y1;
    };
    // Box numbers are kept in a byte where 0xFF means none, so this must stay below 255.
    static constexpr int kMaxClipBoxes = 8;
    static constexpr int kMaxDepth = 5;

    static void ComputeVisibleCellMask(const Level* level, const sRenderView& view, const Cell* start);
    [[nodiscard]] static const cMatrix* GetMatrixForCell(const CellMask&) { return nullptr; }

    // The level and the view are set at the start of a computation for Walk to read, and neither
    // is owned.
    static inline const Level* mLevel = nullptr;
    static inline const sRenderView* mView = nullptr;
    static inline CellMask mvisiblecells{};
    // Points to an array on the stack of ComputeVisibleCellMask and is null again once that
    // returns.
    static inline ClipBox* mCellClipBoxes = nullptr;
    // Still valid after a computation, when it tells how many entries of mClippedRenderMatrices
    // were written.
    static inline int mNumCellClipBoxes = 0;
    // Indexed by cell, giving its box and matrix number, or 0xFF when a computation gave the cell
    // none. Cell indices must stay below 128.
    static inline std::uint8_t mCellToClipIndex[128] = {};
    static inline cMatrix mClippedRenderMatrices[kMaxClipBoxes] = {};
    // When false, computations return early and mvisiblecells does not describe what is visible.
    static inline bool bcullenable = true;
};

class VisibilityModule final : public iModule {
public:
    static VisibilityModule msSingleton;

    [[nodiscard]] const char* GetpModuleName() const override { return "VisibilityModule"; }
    eCallResult PreInit(QV::Allocator::ITaggedAllocator*) override { return eCALL_SUCCESS; }
    eCallResult PostDeInit() override { return eCALL_SUCCESS; }
    eCallResult Init() override { return eCALL_SUCCESS; }
    eCallResult DeInit() override { return eCALL_SUCCESS; }
    eCallResult Flush() override { return eCALL_SUCCESS; }
    eCallResult LoadUpdate(const cTime&) override { return eCALL_SUCCESS; }
    eCallResult RenderUpdate(sRenderScene& scene, const cTime& time) override;
    eCallResult Render(sRenderView&, const cTime&) override { return eCALL_SUCCESS; }

    // The level is borrowed and must outlive its use here; null makes the queries report nothing
    // found. The camera hint may survive a change of level, because it is checked for range and
    // containment before use.
    void SetLevel(const Level* level) { mLevel = level; }
    [[nodiscard]] const Level* GetLevel() const { return mLevel; }

    [[nodiscard]] std::uint32_t CellFromPoint(const cVector& p) const;
    [[nodiscard]] std::uint32_t CellFromPoint(const cVector& p, std::uint32_t hint) const;
    [[nodiscard]] std::uint32_t CellFromCameraPosition(const cVector& p, std::uint32_t hint) const {
        return CellFromPoint(p, hint);
    }
    [[nodiscard]] int ZoneFromPoint(const cVector& p) const;
    // The cell whose name, after its first 8 characters, equals name ignoring case.
    [[nodiscard]] const Cell* FindCell(const char* name) const;
    [[nodiscard]] const Zone* FindZone(const char* name) const;
    [[nodiscard]] int FindZoneIndex(const char* name) const;
    [[nodiscard]] const Zone* DynamicCastToZone(const void* p) const;
    [[nodiscard]] CellMask CellMaskFromPoint(const CellMask& candidates, const cVector& p) const;
    // Takes the centre in x, y, z and the radius in w.
    [[nodiscard]] CellMask CellMaskFromSphere(const cVector& sphere) const;
    void CellMaskFromOBBox(const cMatrix& box, const cVector& halfExtents, const CellMask& hint, CellMask& out) const;

private:
    const Level* mLevel = nullptr;
    // Cell of the last full view's camera, carried between frames to shorten the next lookup.
    std::uint32_t mCameraCellHint = kNoCell;
};

}  // namespace Visibility
