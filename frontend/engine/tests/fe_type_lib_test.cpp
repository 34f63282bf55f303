/*
 * Checks the built-in type table, the objects created from it and the packing of colours. A
 * library must be started before types can be looked up or objects made. Field offsets are bytes
 * in the type's data, while a track's long offset counts four-byte units, so the two sets of
 * expected numbers describe the same layout.
 */
#include <gtest/gtest.h>

#include <vector>

#include "frontend/engine/feng/fe_hash.h"
#include "frontend/engine/feng/fe_object.h"
#include "frontend/engine/feng/fe_type_lib.h"
#include "frontend/engine/tests/fe_test_heap.h"

namespace {

using FETypeLibTest = FEHeapTest;

// Keeps list order, so a comparison checks the order of the fields as well as their offsets. The
// cast relies on Fields holding nothing but FEFieldNode.
std::vector<std::uint32_t> Offsets(const FETypeNode* type) {
    std::vector<std::uint32_t> out;
    for (auto* f = static_cast<FEFieldNode*>(type->Fields.GetHead()); f != nullptr; f = f->GetNext()) {
        out.push_back(f->Offset);
    }
    return out;
}

TEST_F(FETypeLibTest, BuiltInTypesAndTheirFields) {
    FETypeLib lib;
    ASSERT_TRUE(lib.Startup());
    struct Case {
        std::uint32_t id;
        const char* name;
        std::uint32_t size;
    };
    const Case cases[] = {{1, "Image", 84},         {9, "CBV Image", 148},  {10, "Anim Image", 88},
                          {11, "Simple Image", 68}, {12, "MultiImage", 84}, {2, "String", 84},
                          {5, "Group", 68},         {13, "Nitro Cell", 68}};
    for (const Case& c : cases) {
        const FETypeNode* t = lib.FindType(c.id);
        // Asserts rather than expects, since the lines below dereference the type.
        ASSERT_NE(t, nullptr) << c.id;
        EXPECT_STREQ(t->GetName(), c.name);
        EXPECT_EQ(t->GetTypeSize(), c.size) << c.name;
    }
    EXPECT_EQ(lib.List.GetNumElements(), 13u);
    EXPECT_EQ(lib.FindType(14), nullptr);
    EXPECT_EQ(Offsets(lib.FindType(1)), (std::vector<std::uint32_t>{0, 16, 28, 40, 56, 68, 76}));
    // The lower-case name finds "Position", so field lookup ignores case.
    const FEFieldNode* pos = lib.FindType(1)->GetField("position");
    ASSERT_NE(pos, nullptr);
    EXPECT_STREQ(pos->GetName(), "Position");
    FEColor white;
    lib.FindType(1)->GetField("Color")->GetDefault(&white);
    EXPECT_EQ(white.Packed(), 0xFFFFFFFFu);
}

TEST_F(FETypeLibTest, CreatedObjectsHaveZeroedBlocksAndAnInitScript) {
    FETypeLib lib;
    lib.Startup();
    // Must be set before the object is created, as the Hide script read below is made along with
    // it.
    lib.bAutoCreateHideScripts = true;
    FEObject* s = lib.CreateFEObject(lib.FindType(FE_String), true);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->Type, FE_String);
    EXPECT_EQ(s->DataSize, 84u);
    for (std::uint32_t i = 0; i < s->DataSize; ++i) {
        ASSERT_EQ(s->pData[i], 0) << i;
    }
    const FEScript* init = s->FindScript(kFEScriptInit);
    ASSERT_EQ(s->pCurrentScript, init);
    ASSERT_EQ(init->TrackCount, 6u);
    // Multiplied by four these are bytes 0, 16, 28, 40, 56 and 68, the first six field offsets of
    // Image above.
    const std::int32_t offsets[] = {0, 4, 7, 10, 14, 17};
    for (std::uint32_t i = 0; i < 6; ++i) {
        EXPECT_EQ(init->pTracks[i].GetLongOffset(), offsets[i]);
        EXPECT_EQ(init->pTracks[i].BaseKey.tTime, -1);
    }
    // Starts with every bit set, so the zeros compared below can only come from the copied key.
    FEColor hidden(0xFFFFFFFFu);
    std::memcpy(&hidden, s->FindScript(FEHashUpper("Hide"))->pTracks[0].BaseKey.Val.Data, sizeof(hidden));
    EXPECT_EQ(hidden, FEColor{});
    delete s;
}

TEST(FEColorTest, PackingAndModulation) {
    const FEColor c(0x80FF4020u);
    EXPECT_EQ(c, (FEColor{0x20, 0x40, 0xFF, 0x80}));
    EXPECT_EQ(c.Packed(), 0x80FF4020u);
    // Packing clamps each channel: -5 becomes 0 and 300 becomes 255. The first member is the
    // lowest byte.
    EXPECT_EQ((FEColor{-5, 0, 300, 0}).Packed(), 0x00FF0000u);
    EXPECT_EQ(FEColor::Modulate(255, 128), 128);
    // 128 × 128 / 255 is 64.25, rounded down.
    EXPECT_EQ(FEColor::Modulate(128, 128), 64);
    EXPECT_EQ(FEColor::Modulate(-10, 200), 0);
}

}  // namespace
