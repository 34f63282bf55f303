// Level description images: the loader's checks, then every query and a portal walk over what it
// accepted.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "render/framework/visibility/visibility.h"

// Copies the input into aligned storage and lets the loader accept or refuse it. An accepted level
// is installed in the shared visibility module, then queried by point, sphere, box and name,
// walked zone by zone, and rendered from three viewpoints. The module holds the level only for the
// length of the run.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 0xFFFFFFFFu) {
        return 0;
    }
    // Rounded up to whole words: five bytes take two words with zero padding, while the loader is
    // still told five.
    std::vector<std::uint32_t> words((size + 3) / 4);  // the asset's memory is word-aligned
    if (size != 0) {
        std::memcpy(words.data(), data, size);
    }
    const Visibility::Level* level =
        Visibility::Level::Load(words.data(), static_cast<std::uint32_t>(size), "fuzz.sov");
    if (level == nullptr) {
        return 0;
    }
    Visibility::VisibilityModule& vis = Visibility::VisibilityModule::msSingleton;
    vis.SetLevel(level);
    const cVector points[] = {cVector(0, 0, 0), cVector(1, 2, 3), cVector(-5, 0, 12)};
    for (const cVector& p : points) {
        (void)vis.CellFromPoint(p, 1);
        (void)vis.ZoneFromPoint(p);
        (void)vis.CellMaskFromSphere(cVector(p.x, p.y, p.z, 4.0f));
        cMatrix box;
        box.BuildIdentity();
        box.GetAxisW() = cVector(p.x, p.y, p.z, 1.0f);
        Visibility::CellMask out;
        Visibility::CellMask hint;
        hint.v[0] = hint.v[1] = ~std::uint64_t{0};
        vis.CellMaskFromOBBox(box, cVector(1, 2, 3), hint, out);
    }
    (void)vis.FindCell("Room1");
    (void)vis.FindZone("Front");
    for (std::uint32_t z = 0; z < level->mNumZones; ++z) {
        const Visibility::Zone& zone = *level->GetZone(z);
        // The bound is inclusive, so a zone with two neighbours is asked for indices 0, 1 and 2,
        // the last being just past its count.
        for (std::uint32_t i = 0; i <= zone.mNumNeighbours; ++i) {
            (void)level->GetNeighbour(zone, i);
        }
        for (std::uint32_t i = 0; i < zone.mNumCells; ++i) {
            (void)level->GetZoneCell(zone, i);
        }
    }
    sRenderScene scene;
    scene.mViewCount = 1;
    scene.mViews[0].mViewType = RENDERVIEW_FULL;
    for (const cVector& p : points) {
        scene.mViews[0].mCam.mPos = p;
        scene.mViews[0].mCam.Update();
        // The cull matrix is built from the camera's view, so the position and Update come first.
        scene.mViews[0].mCullMat = scene.mViews[0].mCam.mView * scene.mViews[0].mCam.BuildProjMat(1.0f, 1.0f);
        (void)vis.RenderUpdate(scene, cTime{0});
    }
    // The level was loaded from the local words, so the module must let go of it before they are
    // freed.
    vis.SetLevel(nullptr);
    return 0;
}
