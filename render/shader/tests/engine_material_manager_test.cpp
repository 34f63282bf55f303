/*
 * Checks the life of a material in EngineMaterialManager: registration, sharing of equal
 * materials, release and the later collection that frees the handle. The manager's state is
 * static, so the fixture opens the scene, textures and materials before each test and closes them
 * in reverse order. Tests act through handles, then look straight into the material table, the
 * per-layer list heads and the textures' own material lists. Two built-in materials are present
 * from Init, so a count of 2 means that nothing else is left.
 */
#include "render/shader/engine_material_manager.h"

#include <gtest/gtest.h>

#include "platform/os/os_report.h"
#include "render/shader/engine_texture_manager.h"
#include "render/shader/scene.h"
#include "render/shader/tests/texture_test_memory.h"

namespace engine_material_manager_test {

using M = EngineMaterialManager;

class MaterialTest : public testing::Test {
protected:
    // Textures are registered before any material because materials refer to them, and both
    // managers are given the same test memory as the scene.
    void SetUp() override {
        ASSERT_TRUE(Scene::Init(&memory, &memory, texture_test::kSmallestFrame, 1));
        ASSERT_TRUE(EngineTextureManager::Init(&memory, &memory));
        texA = EngineTextureManager::Register_TextureUnBound("a", 1);
        texB = EngineTextureManager::Register_TextureUnBound("b", 1);
        M::Init(nullptr);
    }
    void TearDown() override {
        M::Close();
        EngineTextureManager::Close();
        Scene::Close();
    }
    texture_test::TextureTestMemory memory;
    // Returns a reference into the live table without checking the handle, so a reference kept by
    // a test shows later changes and h must be a valid index.
    const EngineMaterial& Mat(std::int16_t h) { return M::Materials[h]; }
    std::int32_t texA = 0, texB = 0;
};

TEST_F(MaterialTest, AFreshManagerHoldsTheTwoBuiltInMaterials) {
    EXPECT_EQ(M::NumMaterialsRegistered, 2);
    EXPECT_EQ(M::MaterialList_HWM, 2);
    // The invalid handle still leads to a real material, so looking it up does not give null.
    ASSERT_NE(M::Find(M::INVALID_MATERIAL_HANDLE), nullptr);
    const EngineMaterial& copy = Mat(M::COPYBLIT_MATERIAL_HANDLE);
    EXPECT_EQ(copy.rstate.alpha_mode, BLENDMODE_COPYRGB);
    EXPECT_EQ(copy.rstate.zwrite_enable, 0u);
    EXPECT_EQ(copy.rstate.zdepthtest_method, ZDEPTHTEST_ALWAYS);
    EXPECT_EQ(copy.rstate.zdepthtest_enable, 0u);
    EXPECT_EQ(copy.rstate.tcc, 0u);

    const std::int16_t h = M::_Register_Material(texB, 5, 0, 0, "file", 1);
    // The built-ins hold the first two places, which makes 2 the first handle given out.
    EXPECT_EQ(h, 2);
    const EngineMaterial& m = Mat(h);
    EXPECT_EQ(m.EngineMaterialSentinel, EngineMaterial::kSentinel);
    EXPECT_EQ(m.material_id, h);
    EXPECT_EQ(m.sort_type, 2u);  // 0 asks for grouping by texture
    EXPECT_EQ(m.refcount, 1u);
    EXPECT_EQ(m.rstate.alpha_mode, BLENDMODE_SRCALPHA);
    EXPECT_EQ(m.rstate.alphatest_method, 5u);
    EXPECT_EQ(m.rstate.alphatest_value, 0x60u);
    EXPECT_EQ(m.rstate.zdepthtest_method, ZDEPTHTEST_GEQUAL);
    EXPECT_EQ(m.pixel_shader_handle, 1u);
    EXPECT_EQ(m.texture_list[0].texture_id, EngineTextureManager::Find(texB)->texture_id);
    EXPECT_EQ(m.texture_list[3].texture_mode, 5);
    EXPECT_EQ(M::GetIsWrapping(h, 0), 0u);  // clamped in u and v
    // With this sort type the material heads two lists at once, its layer's and its texture's.
    EXPECT_EQ(M::LayerHead[5], h);
    EXPECT_EQ(EngineTextureManager::Find(texB)->FirstMatUsesTexture, h);
}

TEST_F(MaterialTest, UnregisteringReleasesOnceAndFreesAtTheCollection) {
    std::int16_t h = M::_Register_Material(texA, 3, 0, 0, nullptr, 0);
    const std::int16_t kept = h;
    EXPECT_TRUE(M::_UnRegister_Material(h));
    // The handle is passed by reference and reset on release, so a second call through the same
    // variable finds nothing to release.
    EXPECT_EQ(h, M::INVALID_MATERIAL_HANDLE);
    EXPECT_FALSE(M::_UnRegister_Material(h));
    std::int16_t again = kept;  // a copy of the handle: already on the garbage list
    EXPECT_FALSE(M::_UnRegister_Material(again));
    EXPECT_NE(M::Find(kept), nullptr);  // still drawable this frame
    // Release only queues the material; this call unlinks it from both lists and frees its slot.
    M::GarbageCollect();
    EXPECT_EQ(M::Find(kept), nullptr);
    EXPECT_EQ(M::LayerHead[3], -1);
    EXPECT_EQ(EngineTextureManager::Find(texA)->FirstMatUsesTexture, -1);
    EXPECT_EQ(M::NumMaterialsRegistered, 2);

    std::int16_t invalid = M::INVALID_MATERIAL_HANDLE;
    EXPECT_FALSE(M::_UnRegister_Material(invalid));
}

TEST_F(MaterialTest, FreeingTheTopHandleLowersTheHighWaterMarkByOne) {
    std::int16_t a = M::_Register_Material(texA, 0, 0, 0, nullptr, 0);
    std::int16_t b = M::_Register_Material(texA, 0, 0, 0, nullptr, 0);
    EXPECT_EQ(M::MaterialList_HWM, 4);
    EXPECT_TRUE(M::_UnRegister_Material(a));
    M::GarbageCollect();
    // Handle 2 is free but 3 is still in use above it, so the mark cannot drop.
    EXPECT_EQ(M::MaterialList_HWM, 4);
    EXPECT_TRUE(M::_UnRegister_Material(b));
    M::GarbageCollect();
    EXPECT_EQ(M::MaterialList_HWM, 3);  // handle 2 is free too, but the mark drops by one only
    EXPECT_EQ(M::_Register_Material(texA, 0, 0, 0, nullptr, 0), 3);  // the last freed is reused first
}

TEST_F(MaterialTest, ReduceSharesEqualMaterialsOnly) {
    struct Case {
        const char* what;
        void (*change)(std::int16_t second);
        bool shared;
    };
    // Each change touches only the second material, and a single difference in any of these
    // settings must be enough to prevent sharing.
    const Case cases[] = {
        {"identical", [](std::int16_t) {}, true},
        {"irreducible", [](std::int16_t h) { M::SetIrreducible(h, true); }, false},
        {"zbias", [](std::int16_t h) { M::SetZBias(h, 1); }, false},
        {"frame mask", [](std::int16_t h) { M::SetFramemask(h, 0xFF000000u); }, false},
        {"pass bias", [](std::int16_t h) { M::SetMipMapBias(h, 0.5f, 7); }, false},
        {"shader", [](std::int16_t h) { M::SetPixelShader(h, 2); }, false},
    };
    for (const Case& c : cases) {
        const std::int16_t first = M::_Register_Material(texA, 7, 0, 0, nullptr, 0);
        std::int16_t second = M::_Register_Material(texA, 7, 0, 0, nullptr, 0);
        c.change(second);
        // When a match exists, the older material gains a reference and the second is released, to
        // disappear at the next collection. Otherwise the handle comes back unchanged.
        const std::int16_t reduced = M::Reduce_Material(second);
        EXPECT_EQ(reduced, c.shared ? first : second) << c.what;
        EXPECT_EQ(Mat(first).refcount, c.shared ? 2u : 1u) << c.what;
        M::GarbageCollect();
        EXPECT_EQ(M::Find(second) == nullptr, c.shared) << c.what;
        std::int16_t f = first;
        // Unregistering returns true only when the last reference goes. A shared material has two,
        // so the first call returns false and must leave f intact; were f reset there, the loop
        // would never end.
        while (!M::_UnRegister_Material(f)) {
        }
        if (!c.shared) {
            EXPECT_TRUE(M::_UnRegister_Material(second));
        }
        M::GarbageCollect();
        // A material left over in layer 7 could be matched by the next case, so each one has to
        // end with the built-ins alone.
        EXPECT_EQ(M::NumMaterialsRegistered, 2) << c.what;
    }
    // Different textures land in different buckets and never match.
    const std::int16_t a = M::_Register_Material(texA, 7, 0, 0, nullptr, 0);
    const std::int16_t b = M::_Register_Material(texB, 7, 0, 0, nullptr, 0);
    EXPECT_EQ(M::Reduce_Material(b), b);
    EXPECT_FALSE(M::MaterialMatch(&Mat(a), &Mat(b)));
}

TEST_F(MaterialTest, SettersFollowTheirRules) {
    const std::int16_t h = M::_Register_Material(texA, 1, 0, 3, nullptr, 0);
    M::RegisterPassTexture(h, texB, 2);
    // Bits 0 and 2 stand for the passes that have a texture; pass 1 is a gap.
    EXPECT_EQ(Mat(h).texturesUsedMask, 0b101u);
    EXPECT_EQ(Mat(h).texture_list[2].texture_id, EngineTextureManager::Find(texB)->texture_id);
    // The mode reaches every pass up to the highest used one, gaps included, while pass 3 beyond
    // it keeps its default of 5.
    M::SetTextureMode(h, 1);
    EXPECT_EQ(Mat(h).texture_list[1].texture_mode, 1);  // between two used passes
    EXPECT_EQ(Mat(h).texture_list[3].texture_mode, 5);
    M::SetTest(h, 1, 6, 0x10, 0, 0, 1, 0, ZDEPTHTEST_LESS);
    EXPECT_EQ(Mat(h).rstate.zdepthtest_enable, 1u);
    // LESS was passed in, yet ALWAYS is stored; the alpha test method goes through as given.
    EXPECT_EQ(Mat(h).rstate.zdepthtest_method, ZDEPTHTEST_ALWAYS);
    EXPECT_EQ(Mat(h).rstate.alphatest_method, 6u);
    M::SetAlphaMode(h, BLENDMODE_ZWRITE_ONLY);
    // Choosing this blend mode also fills the frame mask, a field the caller did not name.
    EXPECT_EQ(Mat(h).rstate.frame_mask, 0xFFFFFFFFu);
    M::SetIsWrapping(h, 2, 0);
    EXPECT_EQ(M::GetIsWrapping(h, 0), 2u);
    EXPECT_EQ(M::LayerHead[1], h);  // sort type 3: the layer's list, not the texture's
    EXPECT_EQ(EngineTextureManager::Find(texA)->FirstMatUsesTexture, -1);

    const std::int16_t unsorted = M::_Register_Material(texA, 1, 0, 1, nullptr, 0);
    EXPECT_EQ(M::LayerHead[1], h);  // sort type 1 joins no list
    // The layer's count includes unsorted materials, so it can exceed the length of the layer's
    // list.
    EXPECT_EQ(M::LayerMaterialCount[1], 2);
    static_cast<void>(unsorted);

    // Handles outside the table and layers beyond it are refused rather than written through.
    M::SetZBias(-1, 3);
    M::SetMipMapBias(h, 1.0f, 8);
    Host::ReportCapture capture;
    EXPECT_EQ(M::_Register_Material(texA, 112, 0, 0, nullptr, 0), M::INVALID_MATERIAL_HANDLE);
    EXPECT_NE(capture.Text().find("beyond"), std::string::npos);
}

TEST_F(MaterialTest, RegistrationStopsWhenEveryHandleIsTaken) {
    // Starts at 2 because of the built-ins. On a fresh manager handles come out in sequence, so
    // each must equal i until the table is full.
    for (int i = 2; i < M::kHandles; ++i) {
        ASSERT_EQ(M::_Register_Material(texA, 0, 0, 1, nullptr, 0), i);
    }
    EXPECT_EQ(M::_Register_Material(texA, 0, 0, 1, nullptr, 0), M::INVALID_MATERIAL_HANDLE);
    EXPECT_EQ(M::NumMaterialsRegistered, M::kHandles);
}

// Runs without the fixture, so it needs the manager closed on entry and must close it again
// itself. Init works here with neither scene nor textures open.
TEST(MaterialManager, RepeatedInitAndEarlyCloseAreTraced) {
    Host::ReportCapture capture;
    M::Close();
    EXPECT_EQ(capture.Text(), "EngineMaterialManager::Close() called before Init() !\n");
    M::Init(nullptr);
    // Dropping earlier text lets the comparison below require the repeated call's message and
    // nothing more.
    capture.Clear();
    M::Init(nullptr);
    EXPECT_EQ(capture.Text(), "EngineMaterialManager::Init() called when already initialised!\n");
    M::Close();
    EXPECT_FALSE(M::init);
}

}  // namespace engine_material_manager_test
