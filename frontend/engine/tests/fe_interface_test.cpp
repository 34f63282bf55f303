/*
 * Checks the layer between front-end packages and the platform: screen size, docking, matrices,
 * colours, culling, text labels, pads and pointers. Two coordinate spaces run through it: a
 * virtual screen centred on (0, 0), 720 high and 960 or 1280 wide, and the pixels of the active
 * region, counted from its top left corner. BeginPackageRendering puts the view from one to the
 * other into context 0, and GenerateRenderContext builds group contexts on top of it, so it has to
 * be called first. The display aspect, the region and the pad input are global, which is why the
 * fixture puts them back after each test.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "framework/text/tx_data.h"
#include "frontend/engine/feng/fe_input.h"
#include "frontend/engine/feng/fe_object.h"
#include "frontend/engine/feng/fe_package.h"
#include "frontend/engine/interfaces/fe_interface.h"
#include "frontend/engine/tests/fe_test_heap.h"
#include "input/input_manager.h"
#include "render/framework/render_framework.h"
#include "render/shader/render_region.h"
#include "render/shader/render_region_manager.h"
#include "tools/formats/tx_writer.h"

namespace {

constexpr float kStandard = 4.0f / 3.0f;
constexpr float kWide = 16.0f / 9.0f;

// A 640 × 448 region active and a 4:3 display; both put back afterwards.
class FEInterfaceTest : public FEHeapTest {
protected:
    void SetUp() override {
        FEHeapTest::SetUp();
        savedAspect = cRenderFrameWork::GetMe()->GetDisplayAspect();
        savedActive = RenderRegionManager::active_RenderRegion;
        savedRegion = RenderRegionManager::RenderRegionList[0];
        SetRegion(640, 448);
        cRenderFrameWork::GetMe()->SetDisplayAspect(kStandard);
        fe = std::make_unique<FEInterface>();
        fe->Init();
    }
    void TearDown() override {
        fe->DeInit();
        fe.reset();
        RenderRegionManager::RenderRegionList[0] = savedRegion;
        RenderRegionManager::active_RenderRegion = savedActive;
        cRenderFrameWork::GetMe()->SetDisplayAspect(savedAspect);
        // The pad record is shared, so buttons set by the pad test would otherwise still be down
        // in later ones.
        InputManager::GetControllerMenuInput(0) = sLocalMenuInput{};
        FEHeapTest::TearDown();
    }
    // Overwrites the first slot of the list and makes it the active one; SetUp has saved both
    // beforehand.
    static void SetRegion(long w, long h) {
        RenderRegionManager::RenderRegionList[0].VirtualWidth = w;
        RenderRegionManager::RenderRegionList[0].VirtualHeight = h;
        RenderRegionManager::active_RenderRegion = 0;
    }
    // Owns an object but reads like one in the tests. A test that hands the object to a package
    // must release it first, or it would be deleted twice.
    struct Owned {
        std::unique_ptr<FEObject> object;
        FEObject* operator->() const { return object.get(); }
        FEObject& operator*() const { return *object; }
    };
    // A neutral group: size 1, default rotation, and white unless a colour is given. The data is
    // cleared first and the size set afterwards, because a size of 0 would shrink everything
    // inside the group to a point.
    static Owned Group(FEColor colour = FEColor(255, 255, 255, 255)) {
        Owned g{std::unique_ptr<FEObject>(FECreateObjectOfType(FE_Group, "group"))};
        g->SetDataSize(kFEObjDataSize);
        std::memset(g->pData, 0, g->DataSize);
        g->SetSize(FEVector3{1, 1, 1}, false);
        g->SetRotation(FEQuaternion{}, false);
        g->SetColor(colour, false);
        return g;
    }
    static FEVector3 Apply(const FEMatrix4& m, FEVector3 p) {
        FEVector3 out;
        FEMultMatrix(out, m, p);
        return out;
    }

    std::unique_ptr<FEInterface> fe;
    float savedAspect = 0.0f;
    long savedActive = -1;
    RenderRegion savedRegion{};
};

// The limit of 14:9 itself already counts as wide, and force gives the wide size on any display.
// The height is 720 in each case, and the return value tells whether the wide size was chosen.
TEST_F(FEInterfaceTest, ScreenIsWideFromFourteenNinths) {
    const struct {
        float aspect;
        bool force;
        float width;
    } cases[] = {{kStandard, false, 960}, {kStandard, true, 1280}, {14.0f / 9.0f, false, 1280}, {kWide, false, 1280}};
    for (const auto& c : cases) {
        cRenderFrameWork::GetMe()->SetDisplayAspect(c.aspect);
        float w = 0;
        float h = 0;
        EXPECT_EQ(cFEInterfacePlatform::DetermineFEngScreenDimensions(&w, &h, c.force), c.width == 1280);
        EXPECT_EQ(w, c.width);
        EXPECT_EQ(h, 720.0f);
    }
}

// On a 4:3 display 960 by 720 units are stretched over 640 by 448 pixels. The left edge gives
// (-480 + 480) * 640 / 960 = 0 and the right edge (480 + 480) * 640 / 960 = 640.
TEST_F(FEInterfaceTest, ViewMapsTheVirtualScreenOntoTheRegion) {
    fe->BeginPackageRendering(nullptr);
    const FEVector3 tl = Apply(fe->ContextMatrix(0), {-480, -360, 0});
    const FEVector3 br = Apply(fe->ContextMatrix(0), {480, 360, 0});
    EXPECT_NEAR(tl.x, 0.0f, 1e-3f);
    EXPECT_NEAR(tl.y, 0.0f, 1e-3f);
    EXPECT_NEAR(br.x, 640.0f, 1e-3f);
    EXPECT_NEAR(br.y, 448.0f, 1e-3f);
    EXPECT_TRUE(fe->ContextVisible(0));

    cRenderFrameWork::GetMe()->SetDisplayAspect(kWide);
    SetRegion(1280, 720);
    // The view is worked out in this call, so a new aspect or region has no effect on the matrices
    // until it is made again.
    fe->BeginPackageRendering(nullptr);
    const FEVector3 wideTl = Apply(fe->ContextMatrix(0), {-640, -360, 0});
    EXPECT_NEAR(wideTl.x, 0.0f, 1e-3f);
    EXPECT_NEAR(wideTl.y, 0.0f, 1e-3f);
}

TEST_F(FEInterfaceTest, DockingUsesTheSafeAreaAndKeepsTheDockedPlace) {
    Owned o = Group();
    o->SetPosition(FEVector3{50, 60, 0}, false);
    float x = 0;
    float y = 0;
    cFEInterfacePlatform::AdjustPositionsDueToDocking(
        *o, FEDockFlags::kLeft | FEDockFlags::kRight | FEDockFlags::kBottom, 960, 720, false, &x, &y);
    // The object's own 50 and 60 play no part on docked axes. The edges of the safe area are 960 /
    // 2 * 0.844 = 405.12 and 720 / 2 * 0.808 = 290.88 from the centre.
    EXPECT_NEAR(x, -405.12f, 1e-3f);  // left wins over right
    EXPECT_NEAR(y, 290.88f, 1e-3f);
    // The docked place is written back to the object, and the second call below starts from it.
    EXPECT_NEAR(o->GetPosition().x, -405.12f, 1e-3f);

    o->SetPivot(FEVector3{10, 0, 0}, false);
    cFEInterfacePlatform::AdjustPositionsDueToDocking(*o, FEDockFlags::kRight, 1280, 720, true, &x, &y);
    // The wide safe area ends at 1280 * 0.87 / 2 = 556.8, and the pivot is taken off, leaving
    // 546.8.
    EXPECT_NEAR(x, 1280 * 0.87f / 2 - 10, 1e-3f);
    EXPECT_NEAR(y, 290.88f, 1e-3f);  // undocked axes keep the position
}

TEST_F(FEInterfaceTest, ObjectTransformScalesTheUnitQuadAboutItsPivot) {
    Owned o = Group();
    o->SetPosition(FEVector3{100, 50, 0}, false);
    o->SetSize(FEVector3{40, 20, 1}, false);
    const FEMatrix4 t = cFEInterfacePlatform::MakeFEngTransform(*o, 0);
    // The quad runs from -1 to 1, so a corner lies half the size from the centre: 100 + 40 / 2 =
    // 120 and 50 + 20 / 2 = 60.
    const FEVector3 corner = Apply(t, {1, 1, 0});
    EXPECT_FLOAT_EQ(corner.x, 120.0f);
    EXPECT_FLOAT_EQ(corner.y, 60.0f);

    // A half turn about z around a pivot of (10, 0) moves the centre by twice the pivot.
    o->SetPivot(FEVector3{10, 0, 0}, false);
    // With z at 1 and w at 0 this quaternion is a half turn.
    o->SetRotation(FEQuaternion{0, 0, 1, 0}, false);
    const FEMatrix4 turned = cFEInterfacePlatform::MakeFEngTransform(*o, 0);
    // The pivot sits at 100 + 10 = 110. The centre was 10 to its left and ends up 10 to its right,
    // at 120.
    EXPECT_NEAR(turned.m41, 120.0f, 1e-4f);
    EXPECT_NEAR(turned.m42, 50.0f, 1e-4f);
}

TEST_F(FEInterfaceTest, GroupColoursModulateButAnyZeroChannelInherits) {
    // In the first case the 0 in the second channel discards the child's whole colour, its alpha
    // of 128 included. In the second, each channel is multiplied by the parent's and divided by
    // 255, so 255 * 128 / 255 gives an alpha of 128. In the third, -5 counts as zero and the
    // parent's colour is taken again.
    const struct {
        FEColor parent;
        FEColor own;
        FEColor expected;
    } cases[] = {
        {FEColor(255, 255, 255, 255), FEColor(255, 0, 255, 128), FEColor(255, 255, 255, 255)},
        {FEColor(255, 255, 255, 128), FEColor(128, 128, 128, 255), FEColor(128, 128, 128, 128)},
        {FEColor(255, 255, 255, 255), FEColor(300, -5, 255, 255), FEColor(255, 255, 255, 255)},
    };
    fe->BeginPackageRendering(nullptr);
    for (const auto& c : cases) {
        Owned parent = Group(c.parent);
        Owned child = Group(c.own);
        // The parent's own colour over the white view gives the parent context its colour.
        fe->GenerateRenderContext(1, parent.object.get(), nullptr);
        // Names the parent's context, so it has to be set before the child's own context is
        // generated from it.
        child->RenderContext = 1;
        fe->GenerateRenderContext(2, child.object.get(), nullptr);
        EXPECT_EQ(fe->ContextColour(1), c.parent);
        EXPECT_EQ(fe->ContextColour(2), c.expected);
        EXPECT_TRUE(fe->ContextVisible(2));
    }
}

TEST_F(FEInterfaceTest, GroupContextsComposeWithTheParentAndSkipPastTheTable) {
    fe->BeginPackageRendering(nullptr);
    Owned g = Group();
    // The top left corner of the virtual screen, so the group's origin should land on pixel (0, 0)
    // once the view is applied.
    g->SetPosition(FEVector3{-480, -360, 0}, false);
    fe->GenerateRenderContext(1, g.object.get(), nullptr);
    const FEVector3 origin = Apply(fe->ContextMatrix(1), {0, 0, 0});
    EXPECT_NEAR(origin.x, 0.0f, 1e-3f);
    EXPECT_NEAR(origin.y, 0.0f, 1e-3f);

    // The table ends at 127. Comparing that entry's bytes before and after shows that larger
    // numbers are ignored, not squeezed into the last place.
    const FEMatrix4 before = fe->ContextMatrix(127);
    for (const std::uint16_t c : {std::uint16_t{128}, std::uint16_t{500}, std::uint16_t{0xFFFF}}) {
        fe->GenerateRenderContext(c, g.object.get(), nullptr);
    }
    FEMatrix4 out;
    // Reading past the table is refused as well.
    EXPECT_FALSE(fe->GetContextTransform(128, out));
    EXPECT_EQ(std::memcmp(&before, &fe->ContextMatrix(127), sizeof(before)), 0);
}

// A button inside a group is placed through its group's context, which carries the view onto the region's
// pixels; top-level buttons are placed by their own positions. Both must be measured alike for the d-pad to
// move between them, as on a screen whose only grouped button sits above two top-level ones.
TEST_F(FEInterfaceTest, TheDpadReachesAButtonInsideAGroupAndBack) {
    FEPackage p;
    const auto button = [](const float x, const float y) {
        FEObject* o = FECreateObjectOfType(FE_Image, "button");
        o->SetDataSize(kFEImageDataSize);
        std::memset(o->pData, 0, o->DataSize);
        o->SetPosition({x, y, 0}, false);
        o->Flags = FEObjFlags::kButton;
        return o;
    };
    FEObject* back = button(-135, 285);
    FEObject* next = button(135, 285);
    // The package's list takes the group over, so the smart pointer has to let go of it here.
    auto* group = static_cast<FEGroup*>(Group().object.release());
    group->SetPosition({0, 202.5f, 0}, false);
    FEObject* grouped = button(0, 0);
    group->Children.AddTail(grouped);
    p.Objects.AddTail(back);
    p.Objects.AddTail(group);
    p.Objects.AddTail(next);
    ASSERT_TRUE(p.BuildButtonMap());
    // Buttons inside groups are found too, while the group itself is not counted.
    ASSERT_EQ(p.ButtonMap.Count, 3u);

    // As a frame's drawing leaves them: the group's context numbered 1, its child drawn in it.
    fe->BeginPackageRendering(&p);
    fe->GenerateRenderContext(1, group, &p);
    grouped->RenderContext = 1;
    // In pixels the grouped button is at (320, 350), since (202.5 + 360) * 448 / 720 = 350. The
    // location must come back in virtual units, or it could not be compared with the top-level
    // buttons.
    const FEVector2 at = FEButtonMap::ComputeButtonLocation(grouped, fe.get());
    EXPECT_NEAR(at.x, 0.0f, 1e-2f);
    EXPECT_NEAR(at.y, 202.5f, 1e-2f);
    // The grouped button lies 135 to the left and 82.5 up, about 58.6 degrees off straight up and
    // so just inside the sixty that a lookup allows. The way back is easier: 31.4 degrees off
    // right or left.
    EXPECT_EQ(p.ButtonMap.GetButtonFrom(next, 0, fe.get(), Wrap_None), grouped);
    EXPECT_EQ(p.ButtonMap.GetButtonFrom(grouped, 2, fe.get(), Wrap_None), next);
    EXPECT_EQ(p.ButtonMap.GetButtonFrom(grouped, 6, fe.get(), Wrap_None), back);
}

// In the third and fifth cases both corners are outside the region, yet the image crosses it. A
// test for a corner inside would wrongly hide those.
TEST_F(FEInterfaceTest, ImagesAreCulledByTheirTwoCorners) {
    const struct {
        FEVector3 tl;
        FEVector3 br;
        bool shows;
    } cases[] = {
        {{10, 10, 0}, {20, 20, 0}, true},      // inside
        {{650, 10, 0}, {700, 20, 0}, false},   // wholly right
        {{-10, -10, 0}, {700, 500, 0}, true},  // larger than the region both ways
        {{-50, 10, 0}, {-10, 20, 0}, false},   // wholly left
        {{-10, 100, 0}, {700, 120, 0}, true},  // spans the width inside the height
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cFEInterfacePlatform::ImageShows(c.tl, c.br, 640, 448), c.shows) << c.tl.x << "," << c.tl.y;
    }
}

TEST_F(FEInterfaceTest, ImageVertexColourHalvesChannelsAndDoublesAlphaBack) {
    // A full colour channel becomes 0x80 rather than 0x7F, while full alpha stays at 0xFF.
    EXPECT_EQ(cFEInterfacePlatform::ImageVertexColour(FEColor(255, 255, 255, 255)), 0x808080FFu);
    // The third constructor argument goes into the top byte and alpha into the lowest.
    EXPECT_EQ(cFEInterfacePlatform::ImageVertexColour(FEColor(0, 0, 255, 128)), 0x80000080u);
}

TEST_F(FEInterfaceTest, PointTouchIncludesTheBounds) {
    Owned o = Group();
    o->SetPosition(FEVector3{100, 100, 0}, false);
    o->SetSize(FEVector3{20, 10, 1}, false);
    // Half the size to each side of the centre gives 100 + 20 / 2 = 110 and 100 + 10 / 2 = 105,
    // exactly the corner; half a unit further is outside.
    EXPECT_TRUE(fe->DoesPointTouchObject(110, 105, o.object.get()));
    EXPECT_FALSE(fe->DoesPointTouchObject(110.5f, 105, o.object.get()));
    // The last two arguments replace the object's own position. Centred on (5, 5) it spans 0 to 10
    // vertically, so (0, 0) is on its edge.
    EXPECT_TRUE(fe->DoesPointTouchObject(0, 0, o.object.get(), 5, 5));
}

TEST_F(FEInterfaceTest, LabelsResolveFromTheFrontEndTable) {
    Tools::TxWriter writer;
    writer.Add("MENU_PLAY", u"Roll on");
    // The loaded table is this buffer, so it has to stay alive until OnUnload is called with the
    // same pointer.
    std::vector<std::uint8_t> table = writer.Build();
    auto& tx = KRELL::TxData::Instance();
    ASSERT_GE(tx.OnLoad(table.data(), static_cast<std::uint32_t>(table.size()), "FrontEnd.tx"), 0);

    // A known label gives its text and an unknown one gives NOTFOUND. The hash 0xFFFFFFFF and the
    // label UNLOCALIZED_TEXT leave the string's own text alone.
    const struct {
        std::uint32_t hash;
        const char16_t* text;
        bool localised;
    } cases[] = {
        {KRELL::TxData::GetLocalizedStringHash("MENU_PLAY"), u"Roll on", true},
        {KRELL::TxData::GetLocalizedStringHash("MISSING"), u"NOTFOUND", false},
        {0xFFFFFFFFu, u"own", false},
        {KRELL::TxData::GetLocalizedStringHash("UNLOCALIZED_TEXT"), u"own", false},
    };
    for (const auto& c : cases) {
        FEString s;
        s.LabelHash = c.hash;
        s.string = u"own";
        // Starts as the opposite of what is expected, so the check below passes only if the
        // callback really sets or clears the flag.
        s.Format = c.localised ? 0 : FEInterface::kLocalisedFormat;
        ASSERT_NE(FEString::pLabelCallback, nullptr);
        FEString::pLabelCallback(&s);
        EXPECT_EQ(std::u16string(s.string.Get()), std::u16string(c.text));
        // Set in every case, even when the label was not found.
        EXPECT_NE(s.Flags & FEInterface::kLabelResolvedFlag, 0u);
        EXPECT_EQ((s.Format & FEInterface::kLocalisedFormat) != 0, c.localised);
    }
    tx.OnUnload(table.data());
}

TEST_F(FEInterfaceTest, PadMaskAndDpadMode) {
    sLocalMenuInput& in = InputManager::GetControllerMenuInput(0);
    in.StartState = true;
    in.SelectState = true;
    // Start is 0x40 and Select adds no bit. Neither is a direction, so no d-pad mode becomes
    // pending.
    EXPECT_EQ(fe->GetJoyPadMask(0), 0x40u);
    EXPECT_FALSE(fe->GetDpadModePending());
    in.UpState = true;
    in.BackState = true;
    // Up adds 0x01 and Back 0x20 to Start's 0x40. Up is what makes the mode pending.
    EXPECT_EQ(fe->GetJoyPadMask(0), 0x61u);
    EXPECT_TRUE(fe->GetDpadModePending());

    // A still pointer promotes the pending mode; only SetDpadModeActive clears it.
    fe->SetPointerEnabled(0, true);
    // The middle of the 640 by 448 region, which is (0, 0) on the virtual screen.
    fe->GetPointer(0)->SetState(cVector(320, 224, 0), false, false);
    FEMouseInfo info;
    fe->GetMouseInfo(info, 0);  // first sight: moved
    EXPECT_FALSE(fe->GetDpadModeActive());
    EXPECT_EQ(info.XPos, 0);
    EXPECT_EQ(info.YPos, 0);
    // The same position a second time counts as still, so the pending mode becomes active and is
    // no longer pending.
    fe->GetMouseInfo(info, 0);
    EXPECT_TRUE(fe->GetDpadModeActive());
    EXPECT_FALSE(fe->GetDpadModePending());
    fe->SetDpadModeActive(false);
    EXPECT_FALSE(fe->GetDpadModeActive());

    fe->GetPointer(0)->SetState(cVector(640, 448, 0), false, false);
    fe->GetMouseInfo(info, 0);
    // The bottom right pixel corner becomes the virtual one: (640 - 320) * 960 / 640 = 480 and
    // (448 - 224) * 720 / 448 = 360.
    EXPECT_EQ(info.XPos, 480);
    EXPECT_EQ(info.YPos, 360);
}

TEST_F(FEInterfaceTest, PointersByIndex) {
    // Valid indices are 0 to 3. Outside them a lookup gives null, a query gives false and a change
    // does nothing.
    EXPECT_EQ(fe->GetPointer(4), nullptr);
    EXPECT_EQ(fe->GetPointer(-1), nullptr);
    EXPECT_FALSE(fe->GetPointerEnabled(7));
    fe->SetPointerEnabled(-1, true);  // ignored

    fe->SetPointerEnabled(1, true);
    fe->SetPointerEnabled(1, true);
    // Enabling a pointer that is already enabled does not reach it a second time.
    EXPECT_EQ(fe->GetPointer(1)->EnableCalls(), 1u);
    EXPECT_FALSE(fe->MultiplePointersActive());
    fe->SetPointerEnabled(3, true);
    EXPECT_TRUE(fe->MultiplePointersActive());

    EXPECT_EQ(fe->GetCurrentPointerIdx(), 0);
    fe->SetCurrentPointerToPlayer(1);
    // Acts on the pointer chosen in the call before, so it is pointer 1 that goes off.
    fe->SetCurrentPointerEnabled(false);
    EXPECT_FALSE(fe->GetPointerEnabled(1));
    // Texture names count players from 1, so index 2 gives P3.
    EXPECT_STREQ(fe->GetPointer(2)->GetTextureName(), "Pointer_P3");
}

}  // namespace
