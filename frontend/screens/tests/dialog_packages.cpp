#include "frontend/screens/tests/dialog_packages.h"

#include <string>

#include "frontend/engine/FEng/fe_object.h"

namespace ScreenTest {

namespace {

Object Named(const std::string& name, std::uint32_t hash, FEVector3 size) {
    Object o = Picture(name, {}, size);
    o.hash = hash;
    return o;
}

Object NamedText(const std::string& name, std::uint32_t hash) {
    Object o = Text(name);
    o.hash = hash;
    return o;
}

Object NamedButton(const std::string& name, std::uint32_t hash, FEVector3 size) {
    Object o = Named(name, hash, size);
    o.button = true;
    return o;
}

}  // namespace

std::vector<Object> ScalableDialogObjects() {
    std::vector<Object> objects = {
        NamedText("Title", 0x03C458C1u),
        NamedText("Body", 0x001371ADu),
        NamedButton("OkBody", 0x1B9525A3u, {120, kOkHeight, 1}),
        NamedText("OkText", 0x1B9EDC7Au),
        Named("OkGroup", 0x8E962842u, {120, kOkHeight, 1}),
        Named("ArrowUp", 0xEDF2E4EEu, {kArrowSize, kArrowSize, 1}),
        Named("ArrowDown", 0x20D73D01u, {kArrowSize, kArrowSize, 1}),
        Named("Background", 0x2716CDBFu, {100, 100, 1}),
        Named("EdgeLeft", 0xD2D3B059u, {kEdge, 100, 1}),
        Named("EdgeRight", 0x944BEF6Cu, {kEdge, 100, 1}),
        Named("EdgeTop", 0x0EB4E6A1u, {100, kEdge, 1}),
        Named("EdgeBottom", 0xF64358E3u, {100, kEdge, 1}),
        Named("CornerTL", 0x08F8FC64u, {kCorner, kCorner, 1}),
        Named("CornerTR", 0x19CD7817u, {kCorner, kCorner, 1}),
        Named("CornerBL", 0x2A989826u, {kCorner, kCorner, 1}),
        Named("CornerBR", 0x6F608C19u, {kCorner, kCorner, 1}),
        Named("Tail", 0xA0ECBF4Cu, {40, 20, 1}),
        Named("TailA", 0xD1CDA594u, {40, 20, 1}),
        Named("TailB", 0x9345E4A7u, {40, 20, 1}),
    };
    for (std::uint32_t n = 0; n < 4; ++n) {
        objects.push_back(NamedButton("Button" + std::to_string(n), 0xC2E66C3Au + n, {200, kButtonHeight, 1}));
        objects.push_back(NamedText("ButtonText" + std::to_string(n), 0xC426FDF1u + n));
    }
    return objects;
}

}  // namespace ScreenTest
