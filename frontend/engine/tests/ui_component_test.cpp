/*
 * Checks the building blocks of the interface without drawing anything: groups, bitmaps and texts.
 * A group hands its placement and colour down to its children, takes the answer to a text query
 * from one of them, and can stack them as lines. The bitmap tests look at the corner vertices
 * directly, and the text test at its measures and shadow. A component is set up by Register before
 * it is used, and each test unregisters its group or bitmap at the end.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "frontend/engine/ui/ui_component.h"
#include "frontend/engine/ui/ui_component_bitmap.h"
#include "frontend/engine/ui/ui_component_text.h"

namespace {

using FE::ScrRect;

cMatrix Translation(float x, float y) {
    cMatrix m;
    m.BuildTranslation(cVector(x, y, 0.0f));
    return m;
}

// A line of text of known measure: n lines of height h, or a non-text when asked for none.
class Line : public FE::UIComponent {
public:
    // Lines and height are fixed answers, so the group's arithmetic can be checked without a font.
    // The x of 5 lets a test see that stacking changes y alone.
    Line(float y, float height, long lines, float lineHeight) : mLines(lines), mLineHeight(lineHeight) {
        IRegisterInfo info;
        info.m_Transform = Translation(5.0f, y);
        Register(&info);
        m_Screen = ScrRect{100.0f, height};
    }
    void Render(FE::Screen*, cMatrix& parent) override {
        lastParent = parent;
        ++renders;
    }
    void Process(FE::Screen*, cMatrix&) override { ++processes; }
    void SetColour(std::uint32_t c, bool) override { colour = c; }
    long GetNumLinesWritten(ScrRect, float, float, const char16_t*, long) override { return mLines; }
    float GetStringHeight(float, const char16_t*) override { return mLineHeight; }

    long mLines;
    float mLineHeight;
    cMatrix lastParent;
    int renders = 0;
    int processes = 0;
    std::uint32_t colour = 0;
};

TEST(UIComponentGroup, PassesPlacementColourAndQueriesToItsChildren) {
    FE::UIComponentGroup group;
    FE::UIComponent::IRegisterInfo info;
    info.m_Transform = Translation(100.0f, 50.0f);
    group.Register(&info);
    // The first child answers as a non-text, so the group has to go past it and take the 3 lines
    // and the height of 12 from the second.
    Line a(0, 10, FE::kNoLines, FE::kNotText);
    Line b(20, 10, 3, 12.0f);
    group.Add(&a);
    group.Add(&b);
    EXPECT_EQ(a.GetParent(), &group);

    cMatrix root = Translation(1.0f, 2.0f);
    group.Render(nullptr, root);
    // The child receives root and group combined, 1 + 100 and 2 + 50. Its own offset of 5 and 20
    // is not in this matrix.
    EXPECT_FLOAT_EQ(b.lastParent.GetAxisW().x, 101.0f);
    EXPECT_FLOAT_EQ(b.lastParent.GetAxisW().y, 52.0f);
    group.SetColour(0x11223344u, true);
    EXPECT_EQ(a.colour, 0x11223344u);
    EXPECT_EQ(b.colour, 0x11223344u);
    // The first child that is a text answers.
    EXPECT_EQ(group.GetNumLinesWritten({}, 1, 1, nullptr, -1), 3);
    EXPECT_FLOAT_EQ(group.GetStringHeight(1.0f, nullptr), 12.0f);
    // Line does not override GetScale, so no child has a scale to give and the group reports
    // itself as a non-text.
    EXPECT_FLOAT_EQ(group.GetScale(), FE::kNotText);

    // The left edge is 10 from the matrix plus the child's own 5. The bottom is the child's y of
    // 20 plus its height of 10.
    const FE::FP32RECT r = b.GetClipRect(Translation(10.0f, 0.0f));
    EXPECT_FLOAT_EQ(r.x1, 15.0f);
    EXPECT_FLOAT_EQ(r.y2, 30.0f);

    group.SetEnabled(false);
    group.Render(nullptr, root);
    group.Process(nullptr, root);
    // The count of 1 is from the render before the group was disabled; a disabled group passes on
    // neither call.
    EXPECT_EQ(b.renders, 1);
    EXPECT_EQ(b.processes, 0);

    // Unregistering a group reaches its children too: they are disabled and removed.
    group.UnRegister();
    EXPECT_FALSE(a.IsEnabled());
    EXPECT_EQ(group.Count(), 0u);
}

TEST(UIComponentGroup, ReorganizeStacksLinesAndCutsAtTheLine) {
    FE::UIComponentGroup group;
    FE::UIComponent::IRegisterInfo info;
    group.Register(&info);
    Line first(40, 10, 0, 10.0f);  // one line: advances 10 × (0 + 1)
    Line second(0, 10, 1, 10.0f);  // advances 10 × 2
    Line third(0, 10, 0, 10.0f);
    Line fourth(0, 10, FE::kNoLines, 10.0f);  // does not advance
    Line fifth(0, 5, 0, 10.0f);
    // The order of adding is the order of stacking.
    for (Line* l : {&first, &second, &third, &fourth, &fifth}) {
        group.Add(l);
    }
    group.SetCutOffLine(75.0f);
    EXPECT_TRUE(group.Reorganize());
    // The first line keeps its y of 40 and each later one follows on: 40 + 10 = 50, 50 + 20 = 70,
    // 70 + 10 = 80. The fourth adds nothing, so the fifth is at 80 too. With the cut at 75 the
    // second line, ending at 70, stays, while the third would run from 70 to 80 and is disabled,
    // as are those after it.
    const float ys[] = {40, 50, 70, 80, 80};
    const bool enabled[] = {true, true, false, false, false};
    int i = 0;
    for (Line* l : {&first, &second, &third, &fourth, &fifth}) {
        EXPECT_FLOAT_EQ(l->GetTransform().GetAxisW().y, ys[i]) << i;
        EXPECT_FLOAT_EQ(l->GetTransform().GetAxisW().x, 5.0f) << i;
        EXPECT_EQ(l->IsEnabled(), enabled[i]) << i;
        ++i;
    }
    group.SetCutOffLine(1000.0f);
    // The result tells whether anything was cut; below 1000 all lines fit.
    EXPECT_FALSE(group.Reorganize());
    // Locals are destroyed in reverse order, the lines before the group, so the group lets go of
    // them first.
    group.UnRegister();
}

TEST(UIComponentBitmap, ColourWordsReverseBytesAndDoubleAlpha) {
    // Alpha moves to the lowest byte and is doubled, with 0xFF as the limit: 0x40 becomes 0x80,
    // while 0x80 would be 0x100 and is held at 0xFF. The three colour bytes swap their order, so
    // 112233 turns into 332211.
    EXPECT_EQ(FE::UIComponentBitmap::CornerColour(0x80808080u), 0x808080FFu);
    EXPECT_EQ(FE::UIComponentBitmap::CornerColour(0xFF000000u), 0x000000FFu);
    EXPECT_EQ(FE::UIComponentBitmap::CornerColour(0x40112233u), 0x33221180u);

    FE::UIComponentBitmap bitmap;
    FE::UIComponentBitmap::SRegisterInfo info;
    info.Screen = ScrRect{20.0f, 10.0f};
    bitmap.Register(&info);
    EXPECT_EQ(bitmap.Vertices()[2].colour.rgba32, 0x808080FFu);
    // With false as the second argument the corners keep their colour; with true they take the new
    // one.
    bitmap.SetColour(0xFF000000u, false);
    EXPECT_EQ(bitmap.Vertices()[2].colour.rgba32, 0x808080FFu);
    bitmap.SetColour(0xFF000000u, true);
    EXPECT_EQ(bitmap.Vertices()[2].colour.rgba32, 0x000000FFu);
    bitmap.UnRegister();
}

TEST(UIComponentBitmap, CornersFromTheCornerOrAboutTheCentre) {
    for (const bool central : {false, true}) {
        FE::UIComponentBitmap bitmap;
        FE::UIComponentBitmap::SRegisterInfo info;
        info.Screen = ScrRect{20.0f, 10.0f};
        info.UseCentralOriginOfRotation = central;
        info.TextureId = 5;  // handed in: texture coordinates cover the texture
        // An eighth of a turn changes both x and y along each side, so the lengths below are
        // measured with hypot.
        info.m_Transform.BuildRotateZ(std::numbers::pi_v<float> / 4.0f);
        // The position is written after the rotation has been built and leaves its axes as they
        // are.
        info.m_Transform.GetAxisW() = cVector(100.0f, 50.0f, 0.0f, 1.0f);
        bitmap.Register(&info);
        cMatrix identity;
        identity.BuildIdentity();
        bitmap.PlaceCorners(identity);
        const auto& v = bitmap.Vertices();
        // Opposite corners: their middle is the centre of the quad.
        const float cx = (v[0].pos.xyz32[0] + v[2].pos.xyz32[0]) / 2.0f;
        const float cy = (v[0].pos.xyz32[1] + v[2].pos.xyz32[1]) / 2.0f;
        if (central) {
            EXPECT_NEAR(cx, 100.0f, 1e-3f);
            EXPECT_NEAR(cy, 50.0f, 1e-3f);
        } else {
            // Without the central origin the first corner stays at the position and the quad turns
            // about it.
            EXPECT_NEAR(v[0].pos.xyz32[0], 100.0f, 1e-3f);
            EXPECT_NEAR(v[0].pos.xyz32[1], 50.0f, 1e-3f);
        }
        // The sides keep their lengths under the turn.
        EXPECT_NEAR(std::hypot(v[1].pos.xyz32[0] - v[0].pos.xyz32[0], v[1].pos.xyz32[1] - v[0].pos.xyz32[1]), 20.0f,
                    1e-3f);
        EXPECT_NEAR(std::hypot(v[3].pos.xyz32[0] - v[0].pos.xyz32[0], v[3].pos.xyz32[1] - v[0].pos.xyz32[1]), 10.0f,
                    1e-3f);
        EXPECT_FLOAT_EQ(v[3].pos.xyz32[2], -1.0f);
        const std::int16_t uv[4][2] = {{0, 0}, {4096, 0}, {4096, 4096}, {0, 4096}};  // 4096 is 1.0
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(v[i].uv[0].uv16s.u, uv[i][0]) << i;
            EXPECT_EQ(v[i].uv[0].uv16s.v, uv[i][1]) << i;
        }
        bitmap.UnRegister();
    }
}

TEST(UIComponentText, TextShadowAndMeasuresWithoutText) {
    FE::UIComponentText text;
    FE::UIComponentText::SRegisterInfo info;
    info.Scale = 1.4f;
    info.Colour = 0x7F102030u;
    info.DropShadowColour = 0xFF000000u;
    text.Register(&info);
    EXPECT_EQ(text.GetText(), nullptr);
    EXPECT_EQ(text.GetNumLinesWritten({}, 1, 1, nullptr, -1), 0);
    EXPECT_FLOAT_EQ(text.GetStringLength(nullptr), 0.0f);
    EXPECT_EQ(text.DropShadowOffset(), 2);
    // The shadow keeps its own colour but ends up with the text's alpha, 0x7F in place of 0xFF.
    EXPECT_EQ(text.DropShadowColour(), 0x7F000000u);
    EXPECT_FLOAT_EQ(text.GetScale(), 1.4f);

    text.SetText(u"Go");
    EXPECT_STREQ(reinterpret_cast<const char*>(text.GetText()), reinterpret_cast<const char*>(u"Go"));
    text.SetText(12345, "FrontEnd.tx");  // a string no table holds
    // A failed lookup leaves no text at all; the earlier "Go" does not remain.
    EXPECT_EQ(text.GetText(), nullptr);

    // A group of a non-text and a text answers with the text's scale.
    FE::UIComponentGroup group;
    FE::UIComponent::IRegisterInfo groupInfo;
    group.Register(&groupInfo);
    Line line(0, 10, FE::kNoLines, FE::kNotText);
    group.Add(&line);
    group.Add(&text);
    EXPECT_FLOAT_EQ(group.GetScale(), 1.4f);
    group.UnRegister();
}

}  // namespace
