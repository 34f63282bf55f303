/*
 * Holds the steps both renderers apply around their layout: measuring a glyph name, trimming quads
 * against the box, combining matrices and queueing the finished strip. Clip works in the quads'
 * own space, before any matrix. Submit comes last and takes what BuildStrips returned, null
 * included.
 */
#include "render/framework/presentation/presentation_quads.h"

#include "framework/modules/render_scene.h"
#include "render/shader/scene.h"

namespace PresentationText {

// For \[AB\] the scan starts at A and returns 2. An empty name gives 0 too, so callers treat it
// like an unclosed one.
int GetGlyphCode(const char16_t* str, std::size_t p) {
    std::size_t q = p + 2;
    int length = 0;
    while (str[q] != 0) {
        if (str[q] == u'\\') {
            if (str[q + 1] == u']') {
                return length;
            }
            if (str[q + 1] == 0) {
                return 0;  // the text ends inside the markup
            }
            q += 2;
            length += 2;
            continue;
        }
        ++q;
        ++length;
    }
    return 0;
}

void Clip(std::vector<SCharacterQuadInfo>& quads, const FP32RECT& box) {
    for (SCharacterQuadInfo& q : quads) {
        q.culled = false;
        if (q.x1 > box.x1 && q.x2 < box.x2 && q.y1 < box.y2 && q.y2 > box.y1) {
            continue;
        }
        if (q.x1 > box.x2 || q.x2 < box.x1 || q.y1 < box.y1 || q.y2 > box.y2) {
            // Flagged, not erased: the string renderer's lines hold indices into this vector.
            q.culled = true;
            continue;
        }
        // With x 0 to 10, u 0 to 100 and a box from 2.5 to 7.5, u1 becomes 25. The right edge then
        // starts from the trimmed quad: 75 * 2.5 / 7.5 = 25, so u2 is 75.
        if (q.x1 < box.x1 && q.x2 != q.x1) {
            q.u1 += static_cast<std::int32_t>(static_cast<float>(q.u2 - q.u1) * (box.x1 - q.x1) / (q.x2 - q.x1));
            q.x1 = box.x1;
        }
        if (q.x2 > box.x2 && q.x2 != q.x1) {
            q.u2 -= static_cast<std::int32_t>(static_cast<float>(q.u2 - q.u1) * (q.x2 - box.x2) / (q.x2 - q.x1));
            q.x2 = box.x2;
        }
        if (q.y1 > box.y2 && q.y1 != q.y2) {
            q.v1 = q.v2 + static_cast<std::int32_t>(static_cast<float>(q.v1 - q.v2) * (box.y2 - q.y2) / (q.y1 - q.y2));
            q.y1 = box.y2;
        }
        if (q.y2 < box.y1 && q.y1 != q.y2) {
            q.v2 = q.v1 + static_cast<std::int32_t>(static_cast<float>(q.v2 - q.v1) * (q.y1 - box.y1) / (q.y1 - q.y2));
            q.y2 = box.y1;
        }
    }
}

cMatrix RenderTransform(const cMatrix& world, const sRenderView& view) {
    return world * view.mRenderMat;
}

void Submit(std::int16_t material, const std::uint32_t* prim, const cMatrix& transform, std::uint32_t colour) {
    if (prim == nullptr) {
        return;
    }
    // Called before the matrix is added, so the observer also sees a submission that is dropped
    // when Add_Matrix returns null.
    if (gSubmitObserver != nullptr) {
        gSubmitObserver(material, transform, colour);
    }
    const std::uint8_t* matrix = Scene::Add_Matrix(&transform);
    if (matrix == nullptr) {
        return;
    }
    // A 2-D primitive: drawn through the region's screen matrix, as the front end draws, so the string's
    // transform places it in region pixels.
    Scene::AddFlat2DPrimitiveNP2T(material, prim, matrix, colour, kPrimFlags);
}

}  // namespace PresentationText
