/*
 * Works out which cells of a level can be seen from a camera, and answers point, sphere and box
 * queries against the same cells. A frame enters at RenderUpdate, which finds the camera's cell
 * for a full view and hands it to ComputeVisibleCellMask. That resets the static state of
 * CVisibilityCull, and Walk then recurses from cell to cell through the portals, narrowing a
 * screen rectangle on the way. The surviving rectangles become one projection matrix each. The
 * queries rest on plane tests: a volume is the space inside all its planes, and a cell is the
 * union of its volumes.
 */
#include "render/framework/visibility/visibility.h"

#include <cmath>

namespace Visibility {

VisibilityModule VisibilityModule::msSingleton;

namespace {

// Plain triple that the engine's cVector and the file's BeVector both convert to, so the plane
// arithmetic below is written once. The w of either source is dropped and has to be read
// separately.
struct V3 {
    float x, y, z;
};

[[nodiscard]] V3 Of(const BeVector& v) {
    return {v.x, v.y, v.z};
}
[[nodiscard]] V3 Of(const cVector& v) {
    return {v.x, v.y, v.z};
}
[[nodiscard]] float Dot(const V3& a, const V3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
[[nodiscard]] V3 Sub(const V3& a, const V3& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

// Volume planes keep the side where n.p >= w, so a point exactly on a plane is inside. With normal
// (1,0,0) and w = 2, x = 3 passes and x = 1 fails. A volume with no planes contains every point.
[[nodiscard]] bool VolumeContains(const Level& level, const Volume& volume, const V3& p) {
    const BeVector* planes = level.At<BeVector>(volume.mPlanes);
    for (std::uint32_t i = 0; i < volume.mNumPlanes; ++i) {
        if (Dot(Of(planes[i]), p) < planes[i].w) {
            return false;
        }
    }
    return true;
}

// sphere.w is the radius. Each plane is moved outwards by it, so with normal (1,0,0), w = 2 and
// radius 0.5 a centre at x = 1.6 still touches, because 1.6 >= 1.5. The test is conservative: near
// a corner a sphere can pass every plane without reaching the volume.
[[nodiscard]] bool SphereTouches(const Level& level, const Cell& cell, const cVector& sphere) {
    const Volume* volumes = level.At<Volume>(cell.mVolumes);
    for (std::uint32_t v = 0; v < cell.mNumVolumes; ++v) {
        const BeVector* planes = level.At<BeVector>(volumes[v].mPlanes);
        bool touches = true;
        for (std::uint32_t i = 0; i < volumes[v].mNumPlanes && touches; ++i) {
            touches = Dot(Of(planes[i]), Of(sphere)) >= planes[i].w - sphere.w;
        }
        if (touches) {
            return true;
        }
    }
    return false;
}

// Folds the ASCII letters A to Z and nothing else, independent of locale. Neither pointer may be
// null.
[[nodiscard]] bool SameNoCase(const char* a, const char* b) {
    const auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    for (;; ++a, ++b) {
        if (fold(*a) != fold(*b)) {
            return false;
        }
        // Both characters are equal here, so one terminator means both strings ended. A shorter
        // string already failed the comparison above, which keeps the loop from running past its
        // end.
        if (*a == 0) {
            return true;
        }
    }
}

// p x M divided by w.
[[nodiscard]] V3 ToClip(const cMatrix& m, const V3& p) {
    const cVector& x = m.GetAxisX();
    const cVector& y = m.GetAxisY();
    const cVector& z = m.GetAxisZ();
    const cVector& t = m.GetAxisW();
    const float w = p.x * x.w + p.y * y.w + p.z * z.w + t.w;
    // A w of zero gives the origin instead of a division by zero. PortalBox reads just x and y, so
    // z is not computed.
    const float inv = w != 0.0f ? 1.0f / w : 0.0f;
    return {(p.x * x.x + p.y * y.x + p.z * z.x + t.x) * inv, (p.x * x.y + p.y * y.y + p.z * z.y + t.y) * inv, 0.0f};
}

// What a portal does to the clip rectangle of the cell before it: kHidden ends the path, kNarrows
// supplies a rectangle to intersect with, and kWhole passes the old rectangle on unchanged.
enum class PortalSight { kHidden, kNarrows, kWhole };

// Fills box for kNarrows and leaves it untouched for the other two results, so the caller must
// look at the result before using it.
PortalSight PortalBox(const Level& level, const Portal& portal, const sRenderView& view,
                      CVisibilityCull::ClipBox& box) {
    const cCamera& cam = view.mCam;
    const BeVector* verts = level.At<BeVector>(portal.mVertices);
    std::uint32_t orCodes = 0;
    // Starts with all five plane bits set, and each vertex clears the bits of the planes it is not
    // outside of. What remains at the end are the planes that have the whole portal outside.
    std::uint32_t andCodes = 0x1F;
    for (std::uint32_t i = 0; i < portal.mNumVertices; ++i) {
        const cVector v(verts[i].x, verts[i].y, verts[i].z);
        std::uint32_t code = 0;
        const auto out = [&v](const cPlane& p) { return p.normal.Dot(v) + p.offset < -0.00001f; };
        code |= out(cam.mRight) ? 1u : 0u;
        code |= out(cam.mLeft) ? 2u : 0u;
        code |= out(cam.mTop) ? 4u : 0u;
        code |= out(cam.mBottom) ? 8u : 0u;
        code |= cam.mFront.normal.Dot(v) + cam.mFront.offset < -cam.mNear ? 16u : 0u;
        orCodes |= code;
        andCodes &= code;
    }
    // Vertex codes 1 and 5 leave 1, so the portal lies wholly beyond the right plane and is
    // hidden. Codes 1 and 4 leave 0: no single plane rejects it, and the portal is kept. Without
    // vertices the initial 0x1F would survive, and the explicit count test states that case.
    if (portal.mNumVertices == 0 || andCodes != 0) {
        return PortalSight::kHidden;
    }
    // Some vertices fail the front test but not all of them. Dividing by a w near zero or below it
    // would give a meaningless rectangle, so the portal is not projected and narrows nothing.
    if ((orCodes & 16) != 0) {
        return PortalSight::kWhole;
    }
    for (std::uint32_t i = 0; i < portal.mNumVertices; ++i) {
        const V3 c = ToClip(view.mCullMat, Of(verts[i]));
        // The first vertex seeds the rectangle. Starting from the zeroed box would wrongly pull
        // the centre of the screen into it.
        if (i == 0) {
            box.x0 = box.x1 = c.x;
            box.y0 = box.y1 = c.y;
        } else {
            box.x0 = std::fmin(box.x0, c.x);
            box.x1 = std::fmax(box.x1, c.x);
            box.y0 = std::fmin(box.y0, c.y);
            box.y1 = std::fmax(box.y1, c.y);
        }
    }
    return PortalSight::kNarrows;
}

// True when one of the cell's occluders hides every ray from the eye to the portal's vertices.
[[nodiscard]] bool Occluded(const Level& level, const Cell& cell, const Portal& portal, const V3& eye) {
    const Occluder* occluders = level.At<Occluder>(cell.mOccluders);
    const BeVector* verts = level.At<BeVector>(portal.mVertices);
    for (std::uint32_t o = 0; o < cell.mNumOccluders; ++o) {
        const Occluder& occ = occluders[o];
        const V3 n = Of(occ.mPlane);
        V3 cuts[8];
        std::uint32_t numCuts = 0;
        bool usable = true;
        for (std::uint32_t i = 0; i < portal.mNumVertices && usable; ++i) {
            const V3 dir = Sub(Of(verts[i]), eye);
            const float denom = Dot(dir, n);
            // A ray almost parallel to the plane has no usable crossing point, and dividing by
            // denom would blow up.
            if (std::fabs(denom) < 0.00001f) {
                continue;
            }
            // Position of the crossing along the ray, 0 at the eye and 1 at the vertex. With the
            // eye at z = 0, normal (0,0,1), w = -5 and a vertex at z = 10, t is 5 / 10 = 0.5 and
            // the cut lies at z = 5.
            const float t = -(Dot(eye, n) + occ.mPlane.w) / denom;
            // A negative t puts the occluder plane behind the eye. A ninth cut would not fit the
            // array. Either way this occluder is given up and the next one is tried, which at
            // worst leaves the portal visible.
            if (t < 0.0f || numCuts == 8) {
                usable = false;
                break;
            }
            cuts[numCuts++] = {eye.x + dir.x * t, eye.y + dir.y * t, eye.z + dir.z * t};
        }
        if (!usable) {
            continue;
        }
        const BeVector* edges = level.At<BeVector>(occ.mEdgePlanes);
        bool inside = true;
        for (std::uint32_t c = 0; c < numCuts && inside; ++c) {
            for (std::uint32_t e = 0; e < occ.mNumPlanes && inside; ++e) {
                inside = Dot(Of(edges[e]), cuts[c]) + edges[e].w <= 0.0f;
            }
        }
        if (inside) {
            return true;
        }
    }
    return false;
}

// Marks the cell, records its clip rectangle and recurses through its open portals.
// ComputeVisibleCellMask must have set the level, the view and the box array first, since they are
// read from the statics.
void Walk(const Cell& cell, const CVisibilityCull::ClipBox& clip, int depth) {
    // The check comes before the marking, so cells at depths 0 to 4 are recorded: the start cell
    // and those up to four portals away.
    if (depth >= CVisibilityCull::kMaxDepth) {
        return;
    }
    const Level& level = *CVisibilityCull::mLevel;
    const auto index = static_cast<std::uint32_t>(level.GetIndex(&cell));
    CVisibilityCull::mvisiblecells.SetBit(index);
    std::uint8_t& slot = CVisibilityCull::mCellToClipIndex[index];
    // The cell was already reached by another route. Its rectangle grows to cover both: x from
    // -0.5 to 0 joined with x from 0.2 to 0.6 becomes -0.5 to 0.6, including the gap.
    if (slot != 0xFF) {
        CVisibilityCull::ClipBox& b = CVisibilityCull::mCellClipBoxes[slot];
        b.x0 = std::fmin(b.x0, clip.x0);
        b.y0 = std::fmin(b.y0, clip.y0);
        b.x1 = std::fmax(b.x1, clip.x1);
        b.y1 = std::fmax(b.y1, clip.y1);
    } else if (CVisibilityCull::mNumCellClipBoxes < CVisibilityCull::kMaxClipBoxes) {
        slot = static_cast<std::uint8_t>(CVisibilityCull::mNumCellClipBoxes);
        CVisibilityCull::mCellClipBoxes[CVisibilityCull::mNumCellClipBoxes++] = {index, clip.x0, clip.y0, clip.x1,
                                                                                 clip.y1};
    }
    // A copy, taken after this cell was marked. Cells marked while this loop recurses are not in
    // it, so two portals into the same room both contribute to that room's rectangle. Testing the
    // live mask would ignore the second portal, while the copy still stops the walk from turning
    // back along its path.
    const CellMask seen = CVisibilityCull::mvisiblecells;
    const V3 eye = Of(CVisibilityCull::mView->mCam.mPos);
    const Portal* portals = level.At<Portal>(cell.mPortals);
    for (std::uint32_t i = 0; i < cell.mNumPortals; ++i) {
        const Portal& portal = portals[i];
        const Cell* next = level.GetConnectedCell(portal);
        // GetBit reports indices of 128 and more as set, so a neighbour the mask cannot hold is
        // never entered. The cheap tests come before Occluded, which loops over vertices and
        // edges.
        if (next == nullptr || (portal.eFlags & Portal::kClosed) != 0 ||
            seen.GetBit(static_cast<std::uint32_t>(level.GetIndex(next))) || Occluded(level, cell, portal, eye)) {
            continue;
        }
        CVisibilityCull::ClipBox box{};
        switch (PortalBox(level, portal, *CVisibilityCull::mView, box)) {
            case PortalSight::kHidden:
                break;
            case PortalSight::kWhole:
                Walk(*next, clip, depth + 1);
                break;
            case PortalSight::kNarrows: {
                // What is seen through this portal is also limited by the portals before it. A
                // clip of -1 to 1 and a portal from 0.5 to 1.4 leave 0.5 to 1.
                box.x0 = std::fmax(box.x0, clip.x0);
                box.y0 = std::fmax(box.y0, clip.y0);
                box.x1 = std::fmin(box.x1, clip.x1);
                box.y1 = std::fmin(box.y1, clip.y1);
                // An empty or zero-width overlap ends the path. The strict comparison also keeps
                // the widths above zero, and ComputeVisibleCellMask later divides by them.
                if (box.x0 < box.x1 && box.y0 < box.y1) {
                    Walk(*next, box, depth + 1);
                }
                break;
            }
        }
    }
}

}  // namespace

// One containing volume is enough, so volumes may overlap. A cell without volumes contains
// nothing.
bool CellContains(const Level& level, const Cell& cell, const cVector& p) {
    const Volume* volumes = level.At<Volume>(cell.mVolumes);
    for (std::uint32_t v = 0; v < cell.mNumVolumes; ++v) {
        if (VolumeContains(level, volumes[v], Of(p))) {
            return true;
        }
    }
    return false;
}

bool IntersectOBB(const Level& level, const Volume& volume, const cMatrix& box, const cVector& halfExtents) {
    const cVector& c = box.GetAxisW();
    const BeVector* planes = level.At<BeVector>(volume.mPlanes);
    for (std::uint32_t i = 0; i < volume.mNumPlanes; ++i) {
        const cVector n(planes[i].x, planes[i].y, planes[i].z);
        // Signed measure of the box centre against the plane, positive on the inner side. A centre
        // on the inner side means this plane cannot have the whole box outside, so the extents
        // need no work.
        const float d = n.Dot(c) - planes[i].w;
        if (d >= 0.0f) {
            continue;
        }
        const cVector local = box.ApplyAxes(n);
        const cVector cross = local * halfExtents;
        // The sum is how far the box reaches along the plane normal. With local = (1,0,0) and half
        // extents (1,2,3) the reach is 1, so d = -0.5 still overlaps and d = -1.5 rejects the box.
        if (d < -(std::fabs(cross.x) + std::fabs(cross.y) + std::fabs(cross.z))) {
            return false;
        }
    }
    return true;
}

bool IntersectOBB(const Level& level, const Cell& cell, const cMatrix& box, const cVector& halfExtents) {
    const Volume* volumes = level.At<Volume>(cell.mVolumes);
    for (std::uint32_t v = 0; v < cell.mNumVolumes; ++v) {
        if (IntersectOBB(level, volumes[v], box, halfExtents)) {
            return true;
        }
    }
    return false;
}

// Replaces the results of the previous call. With culling disabled it returns before touching
// anything, so the mask and the matrices keep their earlier contents.
void CVisibilityCull::ComputeVisibleCellMask(const Level* level, const sRenderView& view, const Cell* start) {
    if (!bcullenable) {
        return;
    }
    mvisiblecells.Clear();
    mLevel = level;
    mView = &view;
    ClipBox boxes[kMaxClipBoxes];  // lives for this walk only
    mCellClipBoxes = boxes;
    mNumCellClipBoxes = 0;
    for (std::uint8_t& c : mCellToClipIndex) {
        c = 0xFF;
    }
    if (level != nullptr && start != nullptr) {
        // The first rectangle is the full projected screen, -1 to 1 on both axes. Its cell field
        // is a filler, as Walk stores the index it looks up itself.
        Walk(*start, ClipBox{0, -1.0f, -1.0f, 1.0f, 1.0f}, 0);
    }
    // Builds a matrix per box that stretches the box to the full -1 to 1 range. For x from 0 to 1,
    // sx is 2 and the offset is -0.5 * 2 = -1, so 0 maps to -1 and 1 maps to 1. Points multiply
    // from the left, hence fit stands after the projection. Matrix k belongs to box k, the number
    // kept in mCellToClipIndex.
    for (int k = 0; k < mNumCellClipBoxes; ++k) {
        const ClipBox& b = boxes[k];
        const float sx = 2.0f / (b.x1 - b.x0);
        const float sy = 2.0f / (b.y1 - b.y0);
        cMatrix fit;
        fit.BuildIdentity();
        fit.SetXaxisX(sx);
        fit.SetYaxisY(sy);
        fit.SetWaxisX(-(b.x0 + b.x1) / 2.0f * sx);
        fit.SetWaxisY(-(b.y0 + b.y1) / 2.0f * sy);
        mClippedRenderMatrices[k] = view.mProjMat * fit;
    }
    // The array lives on this function's stack, so the static pointer must not outlast the call.
    mCellClipBoxes = nullptr;
}

// Clears the mask first, so a frame with no level or no full view leaves no cells marked from the
// frame before.
eCallResult VisibilityModule::RenderUpdate(sRenderScene& scene, const cTime&) {
    CVisibilityCull::mvisiblecells.Clear();
    if (mLevel == nullptr) {
        return eCALL_SUCCESS;
    }
    for (std::uint32_t i = 0; i < scene.mViewCount && i < static_cast<std::uint32_t>(sRenderScene::kMaxViews); ++i) {
        const sRenderView& view = scene.mViews[i];
        if ((view.mViewType & RENDERVIEW_FULL) == 0) {
            continue;
        }
        // The cell found last is tried first, as a camera usually stays in its cell between
        // frames. Once the camera is outside every cell the hint becomes kNoCell and the next
        // lookup scans the level.
        mCameraCellHint = CellFromCameraPosition(view.mCam.mPos, mCameraCellHint);
        if (mCameraCellHint != kNoCell) {
            CVisibilityCull::ComputeVisibleCellMask(mLevel, view, mLevel->GetCell(mCameraCellHint));
        } else {
            CVisibilityCull::mvisiblecells.Clear();
        }
    }
    return eCALL_SUCCESS;
}

std::uint32_t VisibilityModule::CellFromPoint(const cVector& p) const {
    return CellFromPoint(p, kNoCell);
}

// The hint wins when cells overlap: if cells 2 and 5 both contain the point, hint 5 returns 5
// while no hint returns 2. An out-of-range hint such as kNoCell goes straight to the scan.
std::uint32_t VisibilityModule::CellFromPoint(const cVector& p, std::uint32_t hint) const {
    if (mLevel == nullptr) {
        return kNoCell;
    }
    if (hint < mLevel->mNumCells && CellContains(*mLevel, *mLevel->GetCell(hint), p)) {
        return hint;
    }
    for (std::uint32_t i = 0; i < mLevel->mNumCells; ++i) {
        if (CellContains(*mLevel, *mLevel->GetCell(i), p)) {
            return i;
        }
    }
    return kNoCell;
}

// Returns the lowest zone index with a cell containing the point, or -1. Zone cells that resolve
// to null are skipped.
int VisibilityModule::ZoneFromPoint(const cVector& p) const {
    if (mLevel == nullptr) {
        return -1;
    }
    for (std::uint32_t z = 0; z < mLevel->mNumZones; ++z) {
        const Zone& zone = *mLevel->GetZone(z);
        for (std::uint32_t c = 0; c < zone.mNumCells; ++c) {
            const Cell* cell = mLevel->GetZoneCell(zone, c);
            if (cell != nullptr && CellContains(*mLevel, *cell, p)) {
                return static_cast<int>(z);
            }
        }
    }
    return -1;
}

// A stored "abcdefghHall" is found by "hall". The first match in cell order is returned, and an
// empty name matches a stored name of exactly eight characters.
const Cell* VisibilityModule::FindCell(const char* name) const {
    if (mLevel == nullptr || name == nullptr) {
        return nullptr;
    }
    constexpr std::size_t kPrefix = 8;  // stored names carry an 8-character prefix before the name
    for (std::uint32_t i = 0; i < mLevel->mNumCells; ++i) {
        const char* stored = mLevel->Name(mLevel->GetCell(i)->mName);
        // A name shorter than its prefix has nothing to compare: never read past its end.
        std::size_t n = 0;
        while (n < kPrefix && stored[n] != 0) {
            ++n;
        }
        if (n == kPrefix && SameNoCase(stored + kPrefix, name)) {
            return mLevel->GetCell(i);
        }
    }
    return nullptr;
}

const Zone* VisibilityModule::FindZone(const char* name) const {
    if (mLevel == nullptr || name == nullptr || name[0] == 0) {
        return nullptr;
    }
    for (std::uint32_t z = 0; z < mLevel->mNumZones; ++z) {
        if (SameNoCase(mLevel->Name(mLevel->GetZone(z)->mName), name)) {
            return mLevel->GetZone(z);
        }
    }
    return nullptr;
}

int VisibilityModule::FindZoneIndex(const char* name) const {
    const Zone* zone = FindZone(name);
    // A zone can be found just when mLevel is set, so the level needs no test of its own.
    return zone != nullptr ? mLevel->GetIndex(zone) : -1;
}

// Accepts a pointer by its address alone and never reads through it. It must fall inside the
// level's zone array and on a zone boundary: with two zones, byte offset sizeof(Zone) gives the
// second one, while sizeof(Zone) + 1 and 2 * sizeof(Zone) give null.
const Zone* VisibilityModule::DynamicCastToZone(const void* p) const {
    if (mLevel == nullptr || p == nullptr || mLevel->mNumZones == 0) {
        return nullptr;
    }
    const auto* first = reinterpret_cast<const std::uint8_t*>(mLevel->GetZone(0));
    const auto* at = static_cast<const std::uint8_t*>(p);
    if (at < first || at >= first + sizeof(Zone) * mLevel->mNumZones || (at - first) % sizeof(Zone) != 0) {
        return nullptr;
    }
    return reinterpret_cast<const Zone*>(at);
}

// Returns every candidate cell that contains the point, so overlapping cells can all be set.
// Without a level the result is empty.
CellMask VisibilityModule::CellMaskFromPoint(const CellMask& candidates, const cVector& p) const {
    CellMask out;
    for (std::uint32_t i = 0; mLevel != nullptr && i < mLevel->mNumCells; ++i) {
        if (candidates.GetBit(i) && CellContains(*mLevel, *mLevel->GetCell(i), p)) {
            out.SetBit(i);
        }
    }
    return out;
}

CellMask VisibilityModule::CellMaskFromSphere(const cVector& sphere) const {
    CellMask out;
    for (std::uint32_t i = 0; mLevel != nullptr && i < mLevel->mNumCells; ++i) {
        if (SphereTouches(*mLevel, *mLevel->GetCell(i), sphere)) {
            out.SetBit(i);
        }
    }
    return out;
}

// Spreads outwards from each hinted cell through the portals for as long as the cells touch the
// box. Walk respects the closed flag, but this fill passes through closed portals too. out is
// cleared before hint is read, so the two must be different masks.
void VisibilityModule::CellMaskFromOBBox(const cMatrix& box, const cVector& halfExtents, const CellMask& hint,
                                         CellMask& out) const {
    out.Clear();
    if (mLevel == nullptr) {
        return;
    }
    std::uint32_t stack[Level::kMaxCells];
    for (std::uint32_t start = 0; start < mLevel->mNumCells; ++start) {
        if (!hint.GetBit(start)) {
            continue;
        }
        std::uint32_t top = 0;
        stack[top++] = start;
        // Fresh for each starting cell. A cell is pushed at most once per start, so the stack
        // never needs more entries than the level has cells.
        CellMask queued;
        queued.SetBit(start);
        while (top > 0) {
            const std::uint32_t index = stack[--top];
            const Cell& cell = *mLevel->GetCell(index);
            // A cell that misses the box is not expanded, so touching cells that connect only
            // through it are not found from this start.
            if (!IntersectOBB(*mLevel, cell, box, halfExtents)) {
                continue;
            }
            out.SetBit(index);
            const Portal* portals = mLevel->At<Portal>(cell.mPortals);
            for (std::uint32_t p = 0; p < cell.mNumPortals; ++p) {
                const Cell* next = mLevel->GetConnectedCell(portals[p]);
                // For a missing neighbour, 128 stands in: both masks report that index as set, so
                // it is never pushed.
                const auto n = next != nullptr ? static_cast<std::uint32_t>(mLevel->GetIndex(next)) : 128u;
                if (n < mLevel->mNumCells && !out.GetBit(n) && !queued.GetBit(n)) {
                    queued.SetBit(n);
                    stack[top++] = n;
                }
            }
        }
    }
    // Neither the hinted cells nor their neighbours touched the box, or the hint was empty. All
    // bits set makes every cell a candidate, and the cells containing the box centre are returned.
    if (out.IsEmpty()) {
        out = CellMaskFromPoint(CellMask{{~std::uint64_t{0}, ~std::uint64_t{0}}}, box.GetAxisW());
    }
}

}  // namespace Visibility
