/*
 * Builds in code the object lists of two dialog packages, giving each object a fixed hash so that
 * code which looks objects up by hash can find them. Every entry goes through one of three small
 * helpers, for pictures, texts and buttons, which overwrite the hash after the object is made.
 * Each list starts as a fixed table and then grows by loops that add the numbered families. Both
 * functions return a fresh vector and share no state, so a caller may change its copy freely.
 */
#include "frontend/screens/tests/dialog_packages.h"

#include <string>

#include "frontend/engine/feng/fe_object.h"

namespace ScreenTest {

namespace {

// The hash is written over whatever Picture left there, so it does not have to follow from the
// name. The name and the hash must therefore be kept in step by hand in the tables below.
Object Named(const std::string& name, std::uint32_t hash, FEVector3 size) {
    Object o = Picture(name, {}, size);
    o.hash = hash;
    return o;
}

// Takes no size, unlike the picture helper: the text keeps the measure that Text gives it.
Object NamedText(const std::string& name, std::uint32_t hash) {
    Object o = Text(name);
    o.hash = hash;
    return o;
}

// Differs from a plain named picture only in the button flag, so a body that must take presses has
// to be made here and not with Named.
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
    // Both hash families run on by one for each button, so the suffix doubles as the offset: n = 2
    // gives Button2 the hash 0xC2E66C3C and ButtonText2 the hash 0xC426FDF3.
    for (std::uint32_t n = 0; n < 4; ++n) {
        objects.push_back(NamedButton("Button" + std::to_string(n), 0xC2E66C3Au + n, {200, kButtonHeight, 1}));
        objects.push_back(NamedText("ButtonText" + std::to_string(n), 0xC426FDF1u + n));
    }
    return objects;
}

std::vector<Object> SmallDialogObjects() {
    std::vector<Object> objects = {
        NamedText("Title", 0x03C458C1u),
        NamedText("Body", 0x001371ADu),
        NamedButton("OkBody", 0x1B9525A3u, {120, kOkHeight, 1}),
        NamedText("OkText", 0x1B9EDC7Au),
        Named("OkGroup", 0x8E962842u, {120, kOkHeight, 1}),
        NamedButton("Button1Body", 0xC1ABD6FAu, {120, kOkHeight, 1}),
        NamedText("Button1Text", 0xC1B58DD1u),
        NamedText("Button2Text", 0xC1C7A652u),
        Named("Button1Group", 0xF7830479u, {120, kOkHeight, 1}),
        Named("Button2Group", 0xF9D82D1Au, {120, kOkHeight, 1}),
        NamedButton("Button2Body", 0xC1BDEF7Bu, {120, kOkHeight, 1}),
        NamedText("PlayerName", 0x4A48515Fu),
        Named("CardBackground", 0xFFC3E72Cu, {300, 250, 1}),
        Named("Backdrop", 0x59C9668Fu, {640, 480, 1}),
        Named("ArrowUp", 0xEDF2E4EEu, {kArrowSize, kArrowSize, 1}),
        Named("ArrowDown", 0x20D73D01u, {kArrowSize, kArrowSize, 1}),
        Named("Background", 0x2716CDBFu, {100, 100, 1}),
        Named("SideLeft", 0x15E1661Eu, {kSmallSide, 100, 1}),
        Named("SideRight", 0xF4F48ED1u, {kSmallSide, 100, 1}),
        Named("Top", 0x93D0F366u, {100, kSmallSide, 1}),
        Named("Bottom", 0xAA592568u, {100, kSmallSide, 1}),
        Named("CornerTL", 0x08F8FC64u, {kCorner, kCorner, 1}),
        Named("CornerTR", 0x19CD7817u, {kCorner, kCorner, 1}),
        Named("CornerBL", 0x2A989826u, {kCorner, kCorner, 1}),
        Named("CornerBR", 0x6F608C19u, {kCorner, kCorner, 1}),
    };
    // These hashes do not run in sequence, so each is listed and the index pairs it with its name:
    // Flash2 takes 0x176B942A. The loop bound is written out separately and must not exceed the
    // length of the array.
    const std::uint32_t flashes[] = {0x9417B301u, 0x4A4E8E54u, 0x176B942Au, 0x2DF3AB15u};
    for (std::uint32_t p = 0; p < 4; ++p) {
        objects.push_back(Named("Flash" + std::to_string(p), flashes[p], {200, kFlashHeight, 1}));
    }
    const std::uint32_t bars[] = {0xCDF04E96u, 0x42017D18u, 0x41F8A557u, 0x6FC15537u,
                                  0x2210B618u, 0x5DB2678Eu, 0xEE1B2502u};
    for (std::uint32_t b = 0; b < 7; ++b) {
        objects.push_back(Named("Bar" + std::to_string(b), bars[b], {377, 95, 1}));
    }
    // The position in this table becomes the number in the name, so reordering it would give the
    // cards each other's hashes.
    const std::uint32_t cards[] = {0x438EEECAu, 0x224D5D8Fu, 0xCE481FEDu, 0x4025A1C3u, 0xCBC1985Eu,
                                   0x4A468D6Fu, 0x39138B71u, 0xFEF53C26u, 0xBEA4DDDBu, 0x82AB9B23u};
    for (std::uint32_t c = 0; c < 10; ++c) {
        Object card = Named("Card" + std::to_string(c), cards[c], {80, 100, 1});
        // Set before the push, because the vector takes a copy and a later change to the local
        // would not reach it. All ten cards share this one place.
        card.position = {-90.0f, 0.0f, 0.0f};
        objects.push_back(card);
    }
    return objects;
}

}  // namespace ScreenTest
