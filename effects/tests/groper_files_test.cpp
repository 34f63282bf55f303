// Groper and bind-group files: hand-assembled images loaded in place, refused whole when a link, count or
// string leaves them, the text form with its defaults, and the asset handlers.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "assets/manager/asset_manager.h"
#include "effects/gropers/groper_asset_handlers.h"
#include "effects/gropers/groper_files.h"
#include "effects/gropers/groper_model.h"
#include "effects/gropers/groper_module.h"
#include "effects/tests/console_image.h"
#include "effects/tests/recording_groper_renderer.h"
#include "foundation/hash/elf_hash.h"
#include "foundation/memory/pyra_small_alloc.h"
#include "platform/os/os_report.h"
#include "tools/formats/groper_writer.h"

namespace GroperFilesTests {

using namespace Groper::Bin;

struct Bytes {
    std::vector<std::uint8_t> data;
    explicit Bytes(std::size_t size) : data(size) {}
    void U32(std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            data[at + i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
        }
    }
    void U8(std::size_t at, std::uint8_t v) { data[at] = v; }
    void Text(std::size_t at, const char* text) { std::memcpy(&data[at], text, std::strlen(text) + 1); }
};

// A groper of one pass with one texture and one UV whose waveform lies 0x200 past the pass record: the
// pass at 0x20, its UV at 0x120, the waveform at 0x220, and room enough that 0x200 past the UV is inside.
Bytes RoomyGroper() {
    Bytes b(0x400);
    b.U32(0x00, kGroperVersion);
    b.U32(0x04, 0x300);  // name
    b.U32(0x0C, 1);      // passes
    b.U32(0x10, 0x20);
    b.U32(0x20 + 32, 0x2F0);   // texture 0, from the pass
    b.U32(0x20 + 144, 0x100);  // UVs, from the pass
    b.U8(0x20 + 158, 1);       // texture count
    b.U8(0x20 + 159, 1);       // UV count
    b.U32(0x120 + 0, 0x200);   // the UV's waveform, from the pass
    b.U32(0x120 + 104, UV_SCROLL);
    b.U32(0x220 + 4, 6);  // SIN
    b.Text(0x300, "rim");
    b.Text(0x310, "rim_tex");
    return b;
}

// The same records packed so that the last byte is used: header 0, pass 24, UV 232, waveform 344, name 400,
// texture 402.
Bytes TightGroper() {
    Bytes b(404);
    b.U32(0x00, kGroperVersion);
    b.U32(0x04, 400);
    b.U32(0x0C, 1);
    b.U32(0x10, 24);
    b.U32(24 + 32, 402 - 24);
    b.U32(24 + 144, 232 - 24);
    b.U8(24 + 158, 1);
    b.U8(24 + 159, 1);
    b.U32(232, 344 - 24);
    b.Text(400, "r");
    b.Text(402, "t");
    return b;
}

// A bind group of one binding with one state: header 0, binding 44, state 68, then "tag", "OWNER", "glow".
Bytes TightBindGroup(std::uint32_t stateHash) {
    Bytes b(95);
    b.U32(0, kBindGroupVersion);
    b.U32(4, 80);
    b.U32(20, FLAG_GLOBAL);
    b.U32(24, 1);
    b.U32(32, 44);
    b.U32(44 + 8, 84 - 44);  // variable name, from the binding
    b.U32(44 + 16, 1);
    b.U32(44 + 20, 68 - 44);
    b.U32(68, 90 - 44);  // groper name, from the binding
    b.U32(68 + 8, stateHash);
    b.Text(80, "tag");
    b.Text(84, "OWNER");
    b.Text(90, "glow");
    return b;
}

class GroperFilesTest : public GroperTests::RegistryTest {
protected:
    cGroper* LoadGroper(const Bytes& bytes, std::size_t size = SIZE_MAX) {
        mView = ConsoleImage(bytes.data, size, "test.gpr");
        return Groper::GroperBinLoad(mView);
    }
    cGroperBindGroup* LoadBindGroup(const Bytes& bytes, std::size_t size = SIZE_MAX) {
        mView = ConsoleImage(bytes.data, size, "test.gbs");
        return Groper::BindGroupBinLoad(mView);
    }
    // The image as it lies in console memory now.
    [[nodiscard]] std::vector<std::uint8_t> Now() const {
        const auto* at = reinterpret_cast<const std::uint8_t*>(mView.Data());
        return {at, at + mView.Size()};
    }

    Image::ImageView mView;
};

TEST_F(GroperFilesTest, AUVWaveformCountsFromItsPassRecord) {
    cGroper* const groper = LoadGroper(RoomyGroper());
    ASSERT_NE(groper, nullptr) << mView.Error();
    const std::uint32_t base = mView.Address();
    const cGroperPass& pass = *At<cGroperPass>(groper->mpPasses.Get());
    EXPECT_EQ(pass.mpUVs.Get(), base + 0x120);
    EXPECT_EQ(At<cGroperUV>(pass.mpUVs.Get())->mpWaveForm.Get(), base + 0x220);
    EXPECT_STREQ(At<const char>(pass.mpTextureNames[0].Get()), "rim_tex");
    EXPECT_EQ(groper->mNameHash.Get(), ELFHASH::BuildHash("rim", 0));
    EXPECT_EQ(GROPERS::GroperFind(ELFHASH::BuildHash("rim", 0)), groper);
    EXPECT_EQ(mRenderer.mTextures.size(), 1u);

    Groper::GroperBinUnLoad(groper);
    EXPECT_EQ(GROPERS::mpGropers, nullptr);
    EXPECT_TRUE(mRenderer.mTextures.empty());
}

TEST_F(GroperFilesTest, ABadGroperIsRefusedWholeAndLeftAsItWas) {
    const struct {
        const char* what;
        std::size_t at;
        std::uint32_t value;
        bool byte;
    } cases[] = {
        {"a bind group's version", 0x00, kBindGroupVersion, false},
        {"the name past the end", 0x04, 0x400, false},
        {"passes leave the file", 0x0C, 5, false},
        {"nine textures", 0x20 + 158, 9, true},
        {"UVs counted, none given", 0x20 + 144, 0, false},
        {"a waveform past the end", 0x120, 0x3F0, false},
        {"a waveform link at an odd place", 0x20 + 128, 0x101, false},
        {"the UVs over the pass's texture names", 0x20 + 144, 32, false},
        {"a string over a link (texture 1 names texture 0's field)", 0x20 + 36, 32, false},
        // Attaching writes texture handles, the name's hash and the list link: no link or string may lie there.
        {"the UVs over the pass's texture handles", 0x20 + 144, 0x40, false},
        {"the name over a texture handle", 0x04, 0x60, false},
        {"the name over the list link", 0x04, 0x14, false},
    };
    for (const auto& c : cases) {
        Bytes bytes = RoomyGroper();
        if (c.byte) {
            bytes.U8(c.at, static_cast<std::uint8_t>(c.value));
        } else {
            bytes.U32(c.at, c.value);
        }
        const std::vector<std::uint8_t> before = bytes.data;
        EXPECT_EQ(LoadGroper(bytes), nullptr) << c.what;
        EXPECT_FALSE(mView.Error().empty()) << c.what;
        EXPECT_EQ(Now(), before) << c.what;
        EXPECT_EQ(GROPERS::mpGropers, nullptr) << c.what;
    }
}

TEST_F(GroperFilesTest, EveryPrefixOfAnImageIsRefused) {
    const Bytes groper = TightGroper();
    ASSERT_NE(LoadGroper(groper), nullptr) << mView.Error();
    GROPERS::AppInit(nullptr);
    GROPERS::SetpRenderer(&mRenderer);
    for (std::size_t size = 0; size < groper.data.size(); ++size) {
        EXPECT_EQ(LoadGroper(groper, size), nullptr) << size;
    }
    const Bytes group = TightBindGroup(ELFHASH::BuildHash("glow", 0));
    ASSERT_NE(LoadBindGroup(group), nullptr) << mView.Error();
    GROPERS::AppInit(nullptr);
    GROPERS::SetpRenderer(&mRenderer);
    for (std::size_t size = 0; size < group.data.size(); ++size) {
        EXPECT_EQ(LoadBindGroup(group, size), nullptr) << size;
    }
    EXPECT_EQ(GROPERS::mpGropers, nullptr);
    EXPECT_EQ(GROPERS::mpBindGroups, nullptr);
}

TEST_F(GroperFilesTest, AStateFindsItsGroperByTheHashInTheFile) {
    cGroper* const glow = LoadGroper(TightGroper());  // named "r"
    ASSERT_NE(glow, nullptr);
    const std::uint32_t r = ELFHASH::BuildHash("r", 0);
    cGroperBindGroup* const found = LoadBindGroup(TightBindGroup(r));  // the name says "glow", the hash "r"
    ASSERT_NE(found, nullptr) << mView.Error();
    const cGroperBinding& binding = *At<cGroperBinding>(found->mpBindings.Get());
    EXPECT_STREQ(At<const char>(binding.mpScubiVarName.Get()), "OWNER");
    EXPECT_EQ(At<cGroperState>(binding.mpStates.Get())->mpGroper.Get(), AddressOf(glow));
    EXPECT_EQ(found->mBaseTextureHash.Get(), ELFHASH::BuildHash("tag", 0));

    cGroperBindGroup* const lost = LoadBindGroup(TightBindGroup(ELFHASH::BuildHash("glow", 0) ^ 1));
    ASSERT_NE(lost, nullptr);
    EXPECT_EQ(At<cGroperState>(At<cGroperBinding>(lost->mpBindings.Get())->mpStates.Get())->mpGroper.Get(), 0u);

    Bytes gpr = TightBindGroup(r);
    gpr.U32(0, kGroperVersion);
    EXPECT_EQ(LoadBindGroup(gpr), nullptr) << "a groper's version is no bind group";
    Bytes listed = TightBindGroup(r);
    listed.U32(36, 0x10);
    EXPECT_EQ(LoadBindGroup(listed), nullptr) << "instances in a file";
}

// Attaching writes each state's groper: a state laid over its binding so that this word is the binding's
// state count would turn the count into an address mid-walk.
TEST_F(GroperFilesTest, AStateWhoseGroperWordIsACountIsRefused) {
    Bytes bytes = TightBindGroup(ELFHASH::BuildHash("glow", 0));
    bytes.U32(44 + 20, 56 - 44);  // the state at 56: its groper word at 60 is the state count
    const std::vector<std::uint8_t> before = bytes.data;
    EXPECT_EQ(LoadBindGroup(bytes), nullptr);
    EXPECT_NE(mView.Error().find("overlap"), std::string::npos) << mView.Error();
    EXPECT_EQ(Now(), before);
    EXPECT_EQ(GROPERS::mpBindGroups, nullptr);
}

// A string keyword given twice to one record keeps the later text and gives the earlier copy back.
TEST_F(GroperFilesTest, AStringKeywordGivenTwiceKeepsTheLaterText) {
    const std::uint32_t before = PyraSmallAlloc::UsedCount();
    constexpr char kGroup[] =
        "<GROPER_BINDGROUP name=\"g\">\n{\nBASE_TEXTURE = one\nBASE_TEXTURE = two\n"
        "<GROPER_BINDING name=\"0\">\n{\n<GROPER_STATE name=\"0\">\n{\nGROPER = a\nGROPER = b\n}\n}\n}\n";
    cGroperBindGroup* const group = Groper::BindGroupTextLoad(kGroup, sizeof kGroup - 1);
    ASSERT_NE(group, nullptr);
    EXPECT_STREQ(At<const char>(group->mpBaseTextureName.Get()), "TWO");  // the reader upper-cases
    const cGroperBinding& binding = *At<cGroperBinding>(group->mpBindings.Get());
    EXPECT_STREQ(At<const char>(At<cGroperState>(binding.mpStates.Get())->mpGroperName.Get()), "B");
    Groper::BindGroupUnLoad(group);
    EXPECT_EQ(PyraSmallAlloc::UsedCount(), before);
}

// A refused bind group makes the handler fail its Init, and unloading what was never accepted releases
// nothing; an accepted one is detached and its template released.
TEST_F(GroperFilesTest, HandlersRememberWhatTheyAccepted) {
    Host::ReportCapture report;
    Bytes wrong = TightBindGroup(0);
    wrong.U32(0, kGroperVersion);
    wrong.U32(28, 0x1234);  // a template word the file should not have had
    Image::ImageView refused = ConsoleImage(wrong.data, SIZE_MAX, "wrong.gbs");
    void* const refusedData = refused.Data();
    EXPECT_FALSE(gGroperGbbHandler.Init(refusedData, refused.Size(), nullptr));
    EXPECT_NE(report.Text().find("refused"), std::string::npos);
    const std::size_t readers = mRenderer.mReaders.size();
    mRenderer.mReaders.insert(0x1234);
    EXPECT_TRUE(gGroperGbbHandler.DeInit(refusedData, refused.Size(), nullptr));
    EXPECT_EQ(mRenderer.mReaders.count(0x1234), 1u) << "the file's word reached the renderer";
    mRenderer.mReaders.erase(0x1234);

    Bytes right = TightBindGroup(0);
    Image::ImageView accepted = ConsoleImage(right.data, SIZE_MAX, "right.gbs");
    ASSERT_TRUE(gGroperGbbHandler.Init(accepted.Data(), accepted.Size(), nullptr));
    EXPECT_EQ(mRenderer.mReaders.size(), readers + 1) << "its instance template";
    EXPECT_TRUE(gGroperGbbHandler.DeInit(accepted.Data(), accepted.Size(), nullptr));
    EXPECT_EQ(GROPERS::mpBindGroups, nullptr);
    EXPECT_EQ(mRenderer.mReaders.size(), readers);

    Bytes gbs = TightGroper();
    gbs.U32(0, kBindGroupVersion);
    Image::ImageView notGroper = ConsoleImage(gbs.data, SIZE_MAX, "wrong.gpr");
    EXPECT_FALSE(gGroperGpbHandler.Init(notGroper.Data(), notGroper.Size(), nullptr));
}

constexpr char kThreePasses[] = R"(<GROPER name="tags">
{
NAME = tag_glow
<GROPER_PASS name="0">
{
TEXTURECOUNT = 2
TEXTURE0 = one
TEXTURE1 = two
RGBA0 = 64, 48, 32, 16
RGBA1 = 80, 48, 16, 32
<GROPER_UV name="0">
{
TYPE = SCROLL
SPEEDV = 0.5
<WAVEFORM name="any">
{
TYPE = saw
}
}
<WAVEFORM name="rgb">
{
AMP = 0.25
}
<WAVEFORM name="other">
{
DURATION = 4
}
<GROPER_PASS name="1">
{
FLAG_DISABLED = 1
TEXTURECOUNT = 1
TEXTURE0 = never
}
<GROPER_PASS name="2">
{
TEXTURECOUNT = 3
FLAG_TEXTURE1_BASE = 1
BLENDMODE = ZWRITE_ONLY
}
}
)";

TEST_F(GroperFilesTest, TextGropersDropDisabledPassesAndKeepTheirDefaults) {
    std::uint32_t position = 0;
    cGroper* const groper = Groper::GroperTextLoad(kThreePasses, sizeof kThreePasses - 1, position);
    ASSERT_NE(groper, nullptr);
    EXPECT_EQ(position, sizeof kThreePasses - 1);
    EXPECT_STREQ(At<const char>(groper->mpName.Get()), "TAG_GLOW");
    ASSERT_EQ(groper->mPassCount.Get(), 2u);
    EXPECT_EQ(GROPERS::GetTextureCount(groper), 5u);
    const cGroperPass* const passes = At<cGroperPass>(groper->mpPasses.Get());
    const cGroperPass& first = passes[0];
    const float base[] = {64, 48, 32, 16};
    const float range[] = {16, 0, -16, 16};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(first.mRGBAVec0[i].Get(), base[i]) << i;
        EXPECT_EQ(first.mRGBAVar[i].Get(), range[i]) << i;
    }
    // A waveform of no pass-wave name is no element: its lines, and its closing line, are the pass's.
    EXPECT_EQ(first.mDuration.Get(), 4.0f);
    EXPECT_EQ(At<Pyra::Bin::cParticleWaveForm>(first.mpWaveForms[PASSWAVE_RGB].Get())->mAmp.Get(), 0.25f);
    EXPECT_EQ(At<Pyra::Bin::cParticleWaveForm>(first.mpWaveForms[PASSWAVE_RGB].Get())->mType.Get(), 6u);
    ASSERT_EQ(first.mUVCount, 1u);
    const cGroperUV& uv = *At<cGroperUV>(first.mpUVs.Get());
    EXPECT_EQ(uv.mType.Get(), UV_SCROLL);
    EXPECT_EQ(uv.mSpeedU.Get(), 1.0f);
    EXPECT_EQ(uv.mMatrix[15].Get(), 1.0f);
    EXPECT_EQ(At<Pyra::Bin::cParticleWaveForm>(uv.mpWaveForm.Get())->mType.Get(), 4u);

    const cGroperPass& third = passes[1];
    EXPECT_EQ(third.mMaterialSettings.mBlendMode.Get(), 22u);
    EXPECT_EQ(third.mMaterialSettings.mFlags.Get(), FLAG_ZWRITE);
    EXPECT_EQ(third.mMaterialSettings.mTextureMode, 4u);
    EXPECT_EQ(third.mMaterialSettings.mAlphaTestMode, 1u);
    EXPECT_EQ(third.mMaterialSettings.mZTestMode, 2u);
    EXPECT_EQ(third.mMaterialSettings.mBindWidth.Get(), 256u);
    EXPECT_EQ(third.mDuration.Get(), 1.0f);
    EXPECT_EQ(third.mRGBA0.Get(), 0x80808080u);

    // A slot under a bind group of this groper registers one material per texture of the two kept passes.
    constexpr char kGroup[] =
        "<GROPER_BINDGROUP name=\"g\">\n{\nFLAG_GLOBAL = 1\nBASE_TEXTURE = tag\n"
        "<GROPER_BINDING name=\"0\">\n{\nFLAG_CROSSFADE = 1\nCROSSFADETIME = 0.5\n"
        "SCUBI_VAR = OWNER\n<GROPER_STATE name=\"0\">\n{\nGROPER = tag_glow\n}\n"
        "<GROPER_STATE name=\"1\">\n{\n}\n}\n}\n";
    cGroperBindGroup* const group = Groper::BindGroupTextLoad(kGroup, sizeof kGroup - 1);
    ASSERT_NE(group, nullptr);
    const cGroperBinding& binding = *At<cGroperBinding>(group->mpBindings.Get());
    EXPECT_EQ(binding.mFlags.Get(), FLAG_CROSSFADE);
    EXPECT_EQ(binding.mCrossFadeTime.Get(), 0.5f);
    EXPECT_EQ(binding.mScubiVarHash.Get(), ELFHASH::BuildHash("OWNER", 0));
    EXPECT_EQ(At<cGroperState>(binding.mpStates.Get())[1].mGroperHash.Get(), 0u) << "no name, no hash";
    const std::uint16_t slot = GROPERS::TextureRegister("tag", "PROPS", 0, 0, 0, nullptr, 0.0f, false);
    EXPECT_EQ(mRenderer.PassMaterials(), 5u);
    EXPECT_EQ(mRenderer.mMaterials.at(GROPERS::mMaterials[slot].mpGroperInstance->Controls()[0].Handles(0)[3]).texture,
              GROPERS::mMaterials[slot].mBaseTextureHandle);

    GROPERS::TextureUnRegister(slot);
    Groper::BindGroupUnLoad(group);
    Groper::GroperUnLoad(groper);
    EXPECT_TRUE(mRenderer.mMaterials.empty());
    EXPECT_TRUE(mRenderer.mTextures.empty());
    EXPECT_EQ(PyraSmallAlloc::UsedCount(), mSmallBefore) << "every string and block went back";
}

// The writer reads the text with the runtime's loaders and lays the records out as offsets: the file loads to
// what the text loads to, and no prefix of it loads at all.
TEST_F(GroperFilesTest, WrittenFilesLoadAsTheirTextDoes) {
    std::vector<std::uint8_t> gpr;
    std::string error;
    ASSERT_TRUE(Tools::GroperFiles::WriteGroper(kThreePasses, gpr, error)) << error;
    Bytes bytes(gpr.size());
    bytes.data = gpr;
    cGroper* const groper = LoadGroper(bytes);
    ASSERT_NE(groper, nullptr) << mView.Error();
    EXPECT_EQ(groper->mNameHash.Get(), ELFHASH::BuildHash("TAG_GLOW", 0));
    ASSERT_EQ(groper->mPassCount.Get(), 2u);
    const cGroperPass* const passes = At<cGroperPass>(groper->mpPasses.Get());
    EXPECT_STREQ(At<const char>(passes[0].mpTextureNames[1].Get()), "TWO");
    EXPECT_EQ(passes[0].mRGBAVar[2].Get(), -16.0f);
    const cGroperUV& uv = *At<cGroperUV>(passes[0].mpUVs.Get());
    EXPECT_EQ(At<Pyra::Bin::cParticleWaveForm>(uv.mpWaveForm.Get())->mType.Get(), 4u);
    EXPECT_EQ(At<Pyra::Bin::cParticleWaveForm>(passes[0].mpWaveForms[PASSWAVE_RGB].Get())->mAmp.Get(), 0.25f);
    EXPECT_EQ(passes[1].mMaterialSettings.mBlendMode.Get(), 22u);
    EXPECT_EQ(passes[1].mBaseTextureFlags.Get(), 0x2u);
    EXPECT_EQ(mRenderer.mTextures.size(), 4u) << "the base texture is the slot's";

    GROPERS::AppInit(nullptr);
    GROPERS::SetpRenderer(&mRenderer);
    for (std::size_t size = 0; size < gpr.size(); ++size) {
        EXPECT_EQ(LoadGroper(bytes, size), nullptr) << size;
    }

    std::vector<std::uint8_t> gbs;
    const char group[] =
        "<GROPER_BINDGROUP name=\"g\">\n{\nBASE_TEXTURE = tag\nSCUBI_NODE = \"board/tags\"\n"
        "<GROPER_BINDING name=\"0\">\n{\nSCUBI_VAR = ICON\n<GROPER_STATE name=\"0\">\n{\n"
        "GROPER = tag_glow\n}\n}\n}\n";
    ASSERT_TRUE(Tools::GroperFiles::WriteBindGroup(group, gbs, error)) << error;
    Bytes groupBytes(gbs.size());
    groupBytes.data = gbs;
    cGroperBindGroup* const loaded = LoadBindGroup(groupBytes);
    ASSERT_NE(loaded, nullptr) << mView.Error();
    EXPECT_STREQ(At<const char>(loaded->mpScubiNodeName.Get()), "BOARD/TAGS");
    const cGroperBinding& binding = *At<cGroperBinding>(loaded->mpBindings.Get());
    EXPECT_EQ(binding.mScubiVarHash.Get(), ELFHASH::BuildHash("ICON", 0));
    EXPECT_EQ(At<cGroperState>(binding.mpStates.Get())->mGroperHash.Get(), ELFHASH::BuildHash("TAG_GLOW", 0));
    for (std::size_t size = 0; size < gbs.size(); ++size) {
        EXPECT_EQ(LoadBindGroup(groupBytes, size), nullptr) << size;
    }

    EXPECT_FALSE(Tools::GroperFiles::WriteGroper("NAME = nothing\n", gpr, error));
    EXPECT_FALSE(Tools::GroperFiles::WriteGroper(
        "<GROPER name=\"x\">\n{\n<GROPER_PASS name=\"0\">\n{\nTEXTURECOUNT = 9\n}\n}\n", gpr, error));
    EXPECT_NE(error.find("8 textures"), std::string::npos);
}

// The module starts the registry with the shader-core renderer and lets GPR and GBS assets load; a refused
// asset is never handed back for unloading.
TEST_F(GroperFilesTest, TheModuleLoadsGropersAndBindGroupsAsAssets) {
    gVoskAssetManager.Assets().Clear();
    cGroperModule module;
    EXPECT_STREQ(module.GetpModuleName(), "GroperModule");
    ASSERT_EQ(module.PreInit(nullptr), eCALL_SUCCESS);
    EXPECT_EQ(GROPERS::mpRenderer, &gGroperRender_SC);
    GROPERS::SetpRenderer(&mRenderer);
    ASSERT_EQ(module.Init(), eCALL_SUCCESS);

    std::vector<std::uint8_t> gpr;
    std::string error;
    ASSERT_TRUE(Tools::GroperFiles::WriteGroper(kThreePasses, gpr, error)) << error;
    Image::ImageView image = ConsoleImage(gpr, SIZE_MAX, "tag_glow.gpr");
    cVoskFileIdentifier id;
    id.SetFileName("tag_glow.gpr", "GPR");
    ASSERT_TRUE(gVoskAssetManager.AssetLoad(image.Data(), image.Size(), id));
    EXPECT_NE(GROPERS::GroperFind(ELFHASH::BuildHash("TAG_GLOW", 0)), nullptr);

    Host::ReportCapture report;
    Bytes wrong = TightBindGroup(0);
    wrong.U32(0, kGroperVersion);
    Image::ImageView refused = ConsoleImage(wrong.data, SIZE_MAX, "wrong.gbs");
    cVoskFileIdentifier groupId;
    groupId.SetFileName("wrong.gbs", "GBS");
    (void)gVoskAssetManager.AssetLoad(refused.Data(), refused.Size(), groupId);
    EXPECT_NE(report.Text().find("wrong.gbs"), std::string::npos);
    gVoskAssetManager.AssetUnLoad(refused.Data(), refused.Size(), groupId);
    EXPECT_EQ(GROPERS::mpBindGroups, nullptr);

    gVoskAssetManager.AssetUnLoad(image.Data(), image.Size(), id);
    EXPECT_EQ(GROPERS::mpGropers, nullptr);
    EXPECT_TRUE(mRenderer.mTextures.empty());
    EXPECT_EQ(module.PostDeInit(), eCALL_SUCCESS);
    gVoskAssetManager.Assets().Clear();
}

// The disc's gropers and bind groups pack and load, every state names a groper of the disc, and every group's base
// texture is a texture of one of the disc's models, so the slots it dresses exist in the game.
TEST_F(GroperFilesTest, TheDiscsBindGroupsDressModelTexturesWithItsGropers) {
    const std::filesystem::path dir = VANTOR_DEMO_DIR_PATH "/gropers";
    const auto Read = [](const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    };
    std::set<std::string> modelTextures;
    for (const auto& entry : std::filesystem::directory_iterator(VANTOR_DEMO_DIR_PATH "/models")) {
        std::istringstream lines(Read(entry.path()));
        for (std::string line; std::getline(lines, line);) {
            std::istringstream words(line);
            std::string word, name;
            if (words >> word >> name && (word == "checker" || word == "texture")) {
                modelTextures.insert(name);
            }
        }
    }
    std::vector<cGroper*> gropers;
    std::vector<std::string> groupTexts;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        const std::string text = Read(entry.path());
        std::vector<std::uint8_t> packed;
        std::string error;
        if (entry.path().extension() == ".groper") {
            // As the disc's build packs it: the name is copied after the passes grew the file.
            EXPECT_TRUE(Tools::GroperFiles::WriteGroper(text, packed, error)) << entry.path() << ": " << error;
            std::uint32_t position = 0;
            gropers.push_back(Groper::GroperTextLoad(text.data(), static_cast<std::uint32_t>(text.size()), position));
            ASSERT_NE(gropers.back(), nullptr) << entry.path();
        } else {
            ASSERT_EQ(entry.path().extension(), ".bindgroup");
            EXPECT_TRUE(Tools::GroperFiles::WriteBindGroup(text, packed, error)) << entry.path() << ": " << error;
            groupTexts.push_back(text);
        }
    }
    ASSERT_FALSE(groupTexts.empty());
    for (const std::string& text : groupTexts) {
        cGroperBindGroup* const group = Groper::BindGroupTextLoad(text.data(), static_cast<std::uint32_t>(text.size()));
        ASSERT_NE(group, nullptr) << text;
        const char* const base = At<const char>(group->mpBaseTextureName.Get());
        ASSERT_NE(base, nullptr);
        bool named = false;
        for (const std::string& texture : modelTextures) {
            named = named || ELFHASH::BuildHash(texture.c_str(), 0) == group->mBaseTextureHash.Get();
        }
        EXPECT_TRUE(named) << base << " is no model's texture";
        const auto* const bindings = At<cGroperBinding>(group->mpBindings.Get());
        for (std::uint32_t b = 0; b < group->mBindingCount.Get(); ++b) {
            const auto* const states = At<cGroperState>(bindings[b].mpStates.Get());
            for (std::uint32_t s = 0; s < bindings[b].mStateCount.Get(); ++s) {
                if (states[s].mGroperHash.Get() != 0) {
                    EXPECT_NE(GROPERS::GroperFind(states[s].mGroperHash.Get()), nullptr)
                        << base << " state " << s << " names no groper of the disc";
                }
            }
        }
        Groper::BindGroupUnLoad(group);
    }
    for (cGroper* groper : gropers) {
        Groper::GroperUnLoad(groper);
    }
}

}  // namespace GroperFilesTests
