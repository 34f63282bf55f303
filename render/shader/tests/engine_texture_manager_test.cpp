/*
 * Exercises the static texture registry from registration through loading, binding and release,
 * with GX, video and report output emulated on the host. The fixture starts the scene, the texture
 * manager and then the material manager before each test and closes them in reverse order, because
 * all three keep static state that would otherwise leak into the next test. Image files reach a
 * texture either through the global asset manager, which passes them to textures registered under
 * that name, or by calling the load hook directly. Textures made from memory skip that step and
 * bring their texels with them.
 */
#include "render/shader/engine_texture_manager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/gx/gx_stream.h"
#include "platform/os/os_report.h"
#include "platform/vi/vi.h"
#include "render/shader/engine_material_manager.h"
#include "render/shader/render_region_manager.h"
#include "render/shader/scene.h"
#include "render/shader/tests/texture_test_memory.h"
#include "tools/formats/shape_writer.h"

namespace engine_texture_manager_test {

using TM = EngineTextureManager;
using Tools::ShapeItem;
using Tools::ShapeWriter;

constexpr std::uint8_t kRgb5a3 = 0x15;
constexpr std::uint8_t kNoTexels = 0x58;  // an image type of 0 bits a texel

// Fills the buffer with a counting pattern that wraps at 256, so Texels(3, 255) gives 255, 0, 1.
std::vector<std::uint8_t> Texels(std::size_t size, std::uint8_t first) {
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<std::uint8_t>(first + i);
    }
    return bytes;
}

// Builds a one-image file whose levels halve both sides at each step, at 2 bytes a texel: 64 x 64
// with three levels gives blocks of 8192, 2048 and 512 bytes. Each level starts its pattern at a
// different byte. The level count must not shift a side down to 0, or that level's block would be
// empty.
std::vector<std::uint8_t> ShapeOf(std::uint16_t w, std::uint16_t h, std::uint32_t levels) {
    std::vector<std::vector<std::uint8_t>> blocks;
    for (std::uint32_t l = 0; l < levels; ++l) {
        blocks.push_back(Texels(static_cast<std::size_t>(w >> l) * (h >> l) * 2, static_cast<std::uint8_t>(l + 1)));
    }
    ShapeWriter writer;
    writer.AddEntry({ShapeItem::Image(kRgb5a3, w, h, blocks)});
    return writer.Build();
}

// The name and the type are given apart, so callers pass "board" and not "board.tga". Arrival and
// unloading have to build the same identifier to concern the same file.
cVoskFileIdentifier TextureFile(const char* name) {
    cVoskFileIdentifier id;
    id.SetFileName(name, "TGA");
    return id;
}

// The context callback is a lambda without captures, so the value it returns has to live at
// namespace scope where a test can change it between registrations.
std::uint32_t gContext = 0;

class TextureManagerTest : public testing::Test {
protected:
    // A failed assertion here skips the test body, yet TearDown still runs. The material manager
    // comes last because materials refer to textures.
    void SetUp() override {
        Host::ResetGX();
        ASSERT_TRUE(Scene::Init(&memory, &memory, texture_test::kSmallestFrame, 1));
        ASSERT_TRUE(TM::Init(&memory, &memory));
        EngineMaterialManager::Init(nullptr);
    }
    void TearDown() override {
        EngineMaterialManager::Close();
        TM::Close();
        Scene::Close();
        // The asset manager outlives the fixture, so whatever this test left with it is cleared
        // before the next one registers the same names.
        gVoskAssetManager.Assets().Clear();
        // Removes the callback set by the context test; left in place, it would decide the context
        // of textures registered in later tests.
        TM::CurrentContext = nullptr;
        // Meaningful only after the three closes, since the scene and the texture manager were
        // both started on this memory.
        EXPECT_TRUE(memory.live.empty());
        Host::ResetGX();
        Host::ResetVideo();
    }
    // Hands a file to every texture waiting for it, as the asset manager does when the file arrives.
    static void Arrive(const char* name, std::vector<std::uint8_t>& file) {
        // The loaded image points into the file's buffer, so the caller must keep the vector alive
        // and unresized until the file is unloaded. A failed assertion returns from this helper
        // only, not from the test that called it.
        ASSERT_TRUE(
            gVoskAssetManager.AssetLoad(file.data(), static_cast<std::uint32_t>(file.size()), TextureFile(name)));
    }
    // Dereferences the result without a check, so it is only for handles that are still
    // registered; tests that expect a released texture call Find themselves.
    static const EngineTexture& Tex(std::int32_t handle) { return *TM::Find(handle); }

    texture_test::TextureTestMemory memory;
    Host::ReportCapture report;
};

TEST_F(TextureManagerTest, BuiltInsTakeTheFirstIdsAndNamesAreFoundIgnoringPathAndCase) {
    // The array order is the expected id order: entry 0 must hold id 0 and entry 7 id 7.
    // Reordering it breaks the loop below.
    const std::int32_t builtIns[] = {TM::NOTEXTURE_HANDLE,      TM::NULLTEXTURE_HANDLE,   TM::INVALIDTEXTURE_HANDLE,
                                     TM::BADTEXTURE_HANDLE,     TM::NONETEXTURE_HANDLE,   TM::PSMCHANGE_TEXTURE_HANDLE,
                                     TM::ENVMAP_TEXTURE_HANDLE, TM::NRMMAP_TEXTURE_HANDLE};
    for (std::uint16_t id = 0; id < 8; ++id) {
        ASSERT_NE(TM::Find(builtIns[id]), nullptr);
        EXPECT_EQ(Tex(builtIns[id]).texture_id, id);
    }
    EXPECT_EQ(Tex(TM::NOTEXTURE_HANDLE).memory_address[0], 0xC2);
    EXPECT_EQ(Tex(TM::PSMCHANGE_TEXTURE_HANDLE).bind_state, 0);
    EXPECT_EQ(Scene::mEnvmapTexHandle, TM::ENVMAP_TEXTURE_HANDLE);
    // Ids 0 to 7 are taken, so the mark stands at 8, which is also the id the next registration
    // receives.
    EXPECT_EQ(TM::TextureList_HWM, 8u);

    // Folder and extension are stripped before the name is stored, so the later lookup of "bOARD"
    // can reach the same record and raise its count to 2 instead of making another texture.
    const std::int32_t board = TM::Register_Texture("Textures/Board.tga", 0);
    EXPECT_EQ(Tex(board).texture_id, 8);
    EXPECT_STREQ(Tex(board).name, "Board");
    EXPECT_FALSE(TM::IsLoaded(&Tex(board)));  // the null image until the file arrives
    EXPECT_EQ(TM::Register_Texture("bOARD", 0), board);
    EXPECT_EQ(Tex(board).refcount, 2);

    // Unregistering can overwrite the handle it is given, so a copy is passed and board keeps the
    // original value.
    std::int32_t handle = board;
    // False means that a reference remains: the count goes from 2 to 1, and the name can still be
    // found.
    EXPECT_FALSE(TM::UnRegister_Texture(handle));
    EXPECT_EQ(TM::Hash_FindEntry("board", false), &Tex(board));
    EXPECT_TRUE(TM::UnRegister_Texture(handle));
    EXPECT_EQ(handle, TM::INVALID_TEXTURE_HANDLE);
    EXPECT_EQ(TM::Hash_FindEntry("board", false), nullptr);
    // Releasing the texture with the highest id leaves the mark at 8, so it does not merely grow.
    EXPECT_EQ(TM::TextureList_HWM, 8u);
    EXPECT_FALSE(TM::UnRegister_Texture(handle));
}

TEST_F(TextureManagerTest, AMatchingContextKeepsEqualNamesApart) {
    TM::CurrentContext = [] { return gContext; };
    gContext = 1;
    const std::int32_t first = TM::Register_Texture("sky", TEXFLAG_MATCH_CONTEXT);
    EXPECT_EQ(Tex(first).mContext, 1u);
    gContext = 2;
    const std::int32_t second = TM::Register_Texture("sky", TEXFLAG_MATCH_CONTEXT);
    EXPECT_NE(second, first);
    EXPECT_EQ(TM::Register_Texture("sky", TEXFLAG_MATCH_CONTEXT), second);
    // The second "sky" already has two references and the first has one, so a count of 3 shows
    // which record was found.
    EXPECT_EQ(Tex(TM::Register_Texture("sky", 0)).refcount, 3);  // without the flag any context matches
}

TEST_F(TextureManagerTest, ALoadedFileGivesTheImageItsMipLevelsAndTheMaterialsTheirCount) {
    const std::int32_t tex = TM::Register_Texture("board", 0);
    // The material is registered before the file arrives, while the texture has no mip levels yet.
    // Its own copy of the level count therefore has to be updated by the load and again by the
    // unload.
    const std::int16_t material = EngineMaterialManager::_Register_Material(tex, 5, 0, 0, nullptr, 0);
    std::vector<std::uint8_t> file = ShapeOf(64, 64, 3);
    Arrive("board", file);

    const EngineTexture& t = Tex(tex);
    EXPECT_TRUE(TM::IsLoaded(&t));
    EXPECT_EQ(t.width, 64);
    EXPECT_EQ(t.PSM, TEXPSM_RGB5A3);
    EXPECT_GE(t.memory_address, file.data());  // texels stay in the file buffer
    EXPECT_LT(t.memory_address, file.data() + file.size());
    // The chain links the smaller levels one behind the other: 64 leads to 32 and 32 to 16, which
    // with the base image makes three levels.
    ASSERT_NE(t.MipMapChain, nullptr);
    EXPECT_EQ(t.MipMapChain->width, 32);
    ASSERT_NE(t.MipMapChain->MipMapChain, nullptr);
    EXPECT_EQ(t.MipMapChain->MipMapChain->width, 16);
    EXPECT_EQ(t.NoMipMapLevels, 3);
    EXPECT_EQ(EngineMaterialManager::Materials[material].texture_list[0].NoMipMapLevels, 3);

    // Has to come before the vector goes out of scope, because the image and its levels point into
    // it. Afterwards the chain is gone and the material counts one level again.
    gVoskAssetManager.AssetUnLoad(file.data(), static_cast<std::uint32_t>(file.size()), TextureFile("board"));
    EXPECT_FALSE(TM::IsLoaded(&t));
    EXPECT_EQ(t.MipMapChain, nullptr);
    EXPECT_EQ(EngineMaterialManager::Materials[material].texture_list[0].NoMipMapLevels, 1);
    std::int16_t m = material;
    static_cast<void>(EngineMaterialManager::_UnRegister_Material(m));
    EngineMaterialManager::GarbageCollect();
}

TEST_F(TextureManagerTest, BadFilesAreRefusedWithPlaceholders) {
    const std::int32_t tex = TM::Register_Texture("board", 0);
    // The load hook is called directly with this record, so each refusal can be seen without the
    // asset manager in between.
    EngineTexture* t = TM::FindMutable(tex);
    const std::uint8_t* const nullImage = t->memory_address;

    // Too small, empty or absent: refused, the image is left as it was.
    std::vector<std::uint8_t> tiny(16, 0);
    EXPECT_FALSE(TM::On_Register_Texture_Load(t, tiny.data(), 16));
    EXPECT_FALSE(TM::On_Register_Texture_Load(t, tiny.data(), 0));
    EXPECT_FALSE(TM::On_Register_Texture_Load(t, nullptr, 64));
    EXPECT_EQ(t->memory_address, nullImage);

    // A side that is not a power of two shows the bad image.
    std::vector<std::uint8_t> odd = ShapeOf(48, 32, 1);
    EXPECT_FALSE(TM::On_Register_Texture_Load(t, odd.data(), static_cast<std::int64_t>(odd.size())));
    EXPECT_EQ(t->memory_address, Tex(TM::BADTEXTURE_HANDLE).memory_address);
    EXPECT_NE(report.Text().find("has bad size(48 x 32)"), std::string::npos);

    // An image of a type without texels is a bad file, not a lack of memory.
    ShapeWriter bare;
    bare.AddEntry({ShapeItem::Image(kNoTexels, 32, 32, {})});
    std::vector<std::uint8_t> empty = bare.Build();
    // Drops the message of the previous case, so the search below can only match what this load
    // reports.
    report.Clear();
    EXPECT_FALSE(TM::On_Register_Texture_Load(t, empty.data(), static_cast<std::int64_t>(empty.size())));
    EXPECT_EQ(t->memory_address, Tex(TM::BADTEXTURE_HANDLE).memory_address);
    EXPECT_NE(report.Text().find("board: no texels of format"), std::string::npos) << report.Text();

    // Every shorter copy of a good file is refused without reading past it.
    const std::vector<std::uint8_t> good = ShapeOf(32, 32, 2);
    // Each cut is copied to a vector of exactly that size, so a read past the end would leave the
    // allocation instead of landing in the rest of the good file.
    for (std::size_t size = 17; size < good.size(); ++size) {
        std::vector<std::uint8_t> cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(size));
        EXPECT_FALSE(TM::On_Register_Texture_Load(t, cut.data(), static_cast<std::int64_t>(size))) << size;
        EXPECT_FALSE(TM::IsLoaded(t) && t->memory_address >= cut.data() &&
                     t->memory_address < cut.data() + cut.size() && t->MipMapChain != nullptr)
            << size;
        // The record is reset before the cut copy is destroyed, so no iteration starts with an
        // image pointing into freed memory.
        TM::On_Register_Texture_UnLoad(t);
    }
    std::vector<std::uint8_t> whole = good;
    // A negative length is accepted and stands for its magnitude. The complete file then gives
    // both levels, 32 x 32 and 16 x 16.
    EXPECT_TRUE(TM::On_Register_Texture_Load(t, whole.data(), -static_cast<std::int64_t>(whole.size())));
    EXPECT_EQ(t->NoMipMapLevels, 2);
    TM::On_Register_Texture_UnLoad(t);
}

TEST_F(TextureManagerTest, ATextureInUseIsFreedOnlyOnceItsFrameIsDone) {
    std::vector<std::uint8_t> texels(32 * 32 * 2, 0x80);
    std::int32_t handle = TM::Register_Texture("decal", 32, 32, texels, {}, TEXPSM_RGB5A3, 0, TEXFLAG_LINEAR, 1);
    const std::uint16_t id = Tex(handle).texture_id;
    std::int32_t copy = handle;

    ASSERT_TRUE(Scene::Begin());
    // The mask is indexed by texture id, not by handle, and is set between Begin and End to mark
    // the texture as used by this frame.
    Scene::MipMapsUsedMask[id] = 1;
    Scene::End(false);
    ASSERT_TRUE(TM::IsBusy(&Tex(handle)));

    // True is returned although the record is only queued: the name is unlinked at once, while the
    // record and its id stay until the frame has been rendered.
    EXPECT_TRUE(TM::UnRegister_Texture(handle));
    EXPECT_EQ(handle, copy);  // deferred: the caller's handle is kept
    EXPECT_EQ(TM::Hash_FindEntry("decal", false), nullptr);
    // A second unregister of the kept handle is ignored: it must not unlink or queue the record again.
    EXPECT_FALSE(TM::UnRegister_Texture(handle));
    EXPECT_EQ(Tex(copy).refcount, 0);
    const std::int32_t other = TM::Register_Texture("other", 0);
    EXPECT_NE(Tex(other).texture_id, id);  // the id is still held

    // The frame has not been waited for, so this pass must leave the texture alone; the pass after
    // WaitRender frees it.
    TM::ProcessFreeTextures();
    EXPECT_NE(TM::Find(copy), nullptr);
    Scene::WaitRender(true);
    TM::ProcessFreeTextures();
    EXPECT_EQ(TM::Find(copy), nullptr);
    // Eight built-in textures plus "other" make 9; the freed texture is no longer counted.
    EXPECT_EQ(TM::NumTexturesRegistered, 9);
    EXPECT_EQ(Tex(TM::Register_Texture("again", 0)).texture_id, id);
}

TEST_F(TextureManagerTest, PermanentTexturesStayAndShortDataIsRefused) {
    std::vector<std::uint8_t> texels(8 * 8 * 2, 0);
    std::int32_t handle = TM::Register_Texture("keep", 8, 8, texels, {}, TEXPSM_RGB5A3, 0, TEXFLAG_PERMANENT, 1);
    EXPECT_FALSE(TM::UnRegister_Texture(handle));
    EXPECT_NE(TM::Find(handle), nullptr);
    EXPECT_NE(TM::Hash_FindEntry("keep", false), nullptr);

    // Texels too few for the stated size: nothing is read past them, the bad image stands in.
    std::vector<std::uint8_t> few(10, 0);
    const std::int32_t shortTex = TM::Register_Texture("short", 8, 8, few, {}, TEXPSM_RGB5A3, 0, 0, 1);
    EXPECT_EQ(Tex(shortTex).memory_address, Tex(TM::BADTEXTURE_HANDLE).memory_address);
}

// A texture registered while no manager runs and never released (the screens do so in tests without a
// renderer) is forgotten by the next start: its file arriving later must not land in the texture that
// takes its record then.
TEST_F(TextureManagerTest, AStartForgetsTexturesLeftWaitingForTheirFiles) {
    // Closes in the same order as TearDown, then registers a texture while neither manager is
    // running. The registration still yields a record that Find accepts.
    EngineMaterialManager::Close();
    TM::Close();
    const std::int32_t left = TM::Register_Texture("left", 0);
    ASSERT_NE(TM::Find(left), nullptr);
    ASSERT_TRUE(TM::Init(&memory, &memory));
    EngineMaterialManager::Init(nullptr);

    std::vector<std::uint8_t> texels(8 * 8 * 2, 0x11);
    const std::int32_t font = TM::Register_Texture("font", 8, 8, texels, {}, TEXPSM_RGB5A3, 0, TEXFLAG_LINEAR, 1);
    // The rest of the test depends on this: if the font took another record, the late file could
    // not hit it and the checks below would prove nothing.
    ASSERT_EQ(font, left) << "the record is handed out again";
    const std::uint8_t* const own = Tex(font).memory_address;
    std::vector<std::uint8_t> file = ShapeOf(16, 16, 1);
    // The file is 16 x 16, so a width that is still 8 shows that it did not reach the font.
    Arrive("left", file);
    EXPECT_EQ(Tex(font).memory_address, own) << "the font keeps its own texels";
    EXPECT_EQ(Tex(font).width, 8);
    gVoskAssetManager.AssetUnLoad(file.data(), static_cast<std::uint32_t>(file.size()), TextureFile("left"));
    EXPECT_EQ(Tex(font).memory_address, own);
}

TEST_F(TextureManagerTest, BindingARegionSizesTheTarget) {
    RenderRegion& region = RenderRegionManager::RenderRegionList[2];
    // The region list is static, so the entry is saved here and put back at the end for later
    // tests.
    const RenderRegion saved = region;
    region.x = 0;
    region.y = 0;
    region.Width = 1280;
    region.Height = 960;
    region.PSM = 1;
    region.m_dFlags = 0;
    struct Case {
        std::uint32_t regionFlags;
        std::uint32_t bindFlags;
        std::uint16_t width;
        std::uint8_t psm;
    };
    // Without region flags the target is half as wide as the region, 640 for 1280, and takes the
    // region's format 1. Flag 0x400 keeps the full 1280. Flag 0x800 with bind flag 1 also gives
    // 1280 but changes the format to 0x16. The stored region rectangle stays 1280 wide in all
    // three cases.
    const Case cases[] = {{0, 0, 640, 1}, {0x400, 0, 1280, 1}, {0x800, 1, 1280, 0x16}};
    for (const Case& c : cases) {
        region.m_dFlags = c.regionFlags;
        // The same name is used in every round, which works because the texture is unbound and
        // released at the end of each.
        std::int32_t tex = TM::Register_TextureUnBound("target", 1);
        ASSERT_TRUE(TM::Bind_Texture(tex, 2, c.bindFlags));
        EXPECT_EQ(Tex(tex).width, c.width);
        EXPECT_EQ(Tex(tex).PSM, c.psm);
        EXPECT_EQ(Tex(tex).bind_state, 1);
        EXPECT_EQ(Tex(tex).region_rect.width, 1280);
        EXPECT_TRUE(TM::UnBind_Texture(tex));
        EXPECT_EQ(Tex(tex).bind_state, 0);
        EXPECT_TRUE(TM::UnRegister_Texture(tex));
    }
    EXPECT_FALSE(TM::Bind_Texture(0, 2, 0));
    EXPECT_FALSE(TM::Bind_Texture(TM::PSMCHANGE_TEXTURE_HANDLE, 99, 0));
    region = saved;
}

}  // namespace engine_texture_manager_test
