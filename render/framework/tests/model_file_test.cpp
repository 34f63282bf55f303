/*
 * These tests check that a model file is turned from file offsets into console addresses in place,
 * or refused with its bytes unchanged. Big-endian images are laid out by hand or written by the
 * tool, copied into console memory and relocated there, and the links and the report text are then
 * read back. The damage tests start from a file known to be good, so a refusal can be put down to
 * the one change made. The last test sends a good and a bad file through the stream system and
 * checks which client is told. Console memory is one region handed out from its start, so it has
 * to be reset between tests.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "assets/tests/stream_test_fixture.h"
#include "foundation/memory/global_allocator.h"
#include "platform/os/os_address_space.h"
#include "platform/os/os_report.h"
#include "render/framework/models/model_asset_manager.h"
#include "render/framework/models/model_relocate.h"
#include "render/framework/tests/model_fixture.h"

namespace {

using model_test::ConsoleMemory;
using model_test::GetBe32;
using model_test::PutBe16;
using model_test::PutBe32;

class ModelFileTest : public ::testing::Test {
protected:
    // The copy region only grows until it is reset, so each test starts again at its beginning;
    // block pointers from an earlier test are then overwritten.
    void SetUp() override { ConsoleMemory::Reset(); }

    // Relocates a copy in console memory; on refusal the copy must still equal the file.
    bool Relocate(const std::vector<std::uint8_t>& bytes, std::uint8_t** at = nullptr) {
        // Copy rounds the space taken up to 32 bytes: a 448-byte file takes 448, a 449-byte one
        // 480. The bytes compared below are the file's own, not the padding.
        std::uint8_t* block = ConsoleMemory::Copy(bytes);
        if (at != nullptr) {
            *at = block;
        }
        // The capture has to stand before the call, so that the reason for a refusal ends up in
        // mReport.
        Host::ReportCapture quiet;
        const bool ok = ModelFile::Relocate(block, static_cast<std::uint32_t>(bytes.size()), "test.rpm");
        // An empty file has nothing to compare, and the data pointer of an empty vector may be
        // null, which memcmp must not be given.
        if (!ok && !bytes.empty()) {
            EXPECT_EQ(std::memcmp(block, bytes.data(), bytes.size()), 0) << "a refused file was changed";
        }
        mReport = quiet.Text();
        return ok;
    }
    // Report text of the latest Relocate call; the next call replaces it, so read it before
    // relocating again.
    std::string mReport;
};

// A model laid out byte by byte from the format's tables: one sub-model, one level, one primitive,
// one material with one pass, one texture "t"; the primitive area at 384.
std::vector<std::uint8_t> HandAssembled() {
    // The primitive area at 384 takes the last 64 bytes, 32 of them commands. Bytes not set below
    // stay zero, and the writer has to produce the same zeros.
    std::vector<std::uint8_t> b(448, 0);
    // The bit pattern is stored, not a converted number: 1.0f becomes the bytes 3F 80 00 00.
    const auto f32 = [&](std::uint32_t at, float v) { PutBe32(b, at, std::bit_cast<std::uint32_t>(v)); };
    PutBe32(b, 0, 0x52504D37);  // "RPM7"
    PutBe32(b, 4, 448);         // sz
    PutBe32(b, 8, 32);          // model
    PutBe32(b, 12, 384);        // primitive area
    // One row is 16 bytes and the next diagonal element lies 4 further, hence the step of 20:
    // offsets 32, 52, 72 and 92.
    for (int i = 0; i < 4; ++i) {
        f32(32 + 20 * i, 1.0f);  // model_xform: identity
    }
    // The lower corner stays at the zero fill; the three words from +16 are the upper corner,
    // which gives the box from 0 to 1 that HandModel asks for.
    for (const std::uint32_t bound : {96u, 192u, 240u, 304u}) {  // group, LOD group, level and prim bounds
        f32(bound + 16, 1.0f);
        f32(bound + 20, 1.0f);
        f32(bound + 24, 1.0f);
    }
    PutBe32(b, 128, 1);    // submodels
    PutBe32(b, 132, 192);  // submodel
    PutBe32(b, 136, 1);    // materials
    PutBe32(b, 140, 352);  // material
    PutBe32(b, 144, 1);    // textures
    PutBe32(b, 148, 376);  // texture
    PutBe32(b, 168, 2);    // type: prop
    PutBe32(b, 224, 1);    // lods
    PutBe32(b, 228, 240);  // lod
    PutBe32(b, 272, 1);    // prims
    PutBe16(b, 276, 1);    // base_prims
    PutBe32(b, 280, 304);  // prim
    // This is the prim at 304 plus 32, the same field that the damage cases below reach as prim0 +
    // 32.
    PutBe32(b, 336, 384);  // FilePrim.primitive
    PutBe32(b, 352, 368);  // pass array
    b[356] = 1;            // passes
    b[359] = 1;            // shader
    // The texture entry at 376 is itself a link, here to the name right behind it; the zero fill
    // at 381 ends the string.
    PutBe32(b, 376, 380);  // texture name
    b[380] = 't';
    b[384] = 'P';  // the display primitive: 32 bytes of no-operation commands
    b[385] = 'H';
    PutBe32(b, 392, 2);   // positions as floats
    PutBe32(b, 396, 32);  // data_size
    return b;
}

// Describes the model of HandAssembled in the writer's own structures. What is left at its
// default, such as the material's single pass, must come out as the bytes set by hand, so a
// changed default in the writer shows up in the comparison.
Tools::RpmModel HandModel() {
    Tools::RpmModel m;
    m.bounds = Tools::RpmBound{{0, 0, 0}, {1, 1, 1}};
    m.textures = {"t"};
    m.materials = {Tools::RpmMaterial{}};
    Tools::RpmPrimitive p;
    p.format = 2;
    p.rawList.assign(32, 0);
    m.primitives = {p};
    Tools::RpmPrim prim;
    prim.bounds = m.bounds;
    Tools::RpmLevel level;
    level.bounds = m.bounds;
    level.prims = {prim};
    m.subModels = {Tools::RpmSubModel{m.bounds, {level}}};
    return m;
}

TEST_F(ModelFileTest, HandAssembledFileMatchesTheWriterAndRelocatesEveryLink) {
    const std::vector<std::uint8_t> hand = HandAssembled();
    // The expected bytes do not come from the writer, so this pins its layout; the tests that
    // follow build their files with it.
    EXPECT_EQ(model_test::Write(HandModel()), hand);

    std::uint8_t* block = nullptr;
    ASSERT_TRUE(Relocate(hand, &block));
    // Links hold console addresses rather than host pointers, so the expected value is the block's
    // console address plus the file offset.
    const std::uint32_t base = Host::AddressSpace::ToConsole(block);
    struct Field {
        std::uint32_t at;
        std::uint32_t offset;
    };
    // These are the ten links that HandAssembled writes, each paired with the offset it held in
    // the file.
    for (const Field f : {Field{8, 32}, Field{12, 384}, Field{132, 192}, Field{140, 352}, Field{148, 376},
                          Field{228, 240}, Field{280, 304}, Field{336, 384}, Field{352, 368}, Field{376, 380}}) {
        EXPECT_EQ(GetBe32(block + f.at), base + f.offset) << "field at " << f.at;
    }
    // The primitive's array offsets now hold console address less 0x80000000.
    EXPECT_EQ(GetBe32(block + 384 + 0x10), base + 384 - 0x80000000u);
    EXPECT_EQ(GetBe32(block + 4), 448u) << "counts and sizes stay";
    EXPECT_EQ(GetBe32(block + 128), 1u);
}

TEST_F(ModelFileTest, RichModelRelocatesBoneMapCopiesAndMorphNames) {
    Tools::RpmLayout layout;
    const std::vector<std::uint8_t> bytes = model_test::Write(model_test::RichModel(), &layout);
    std::uint8_t* block = nullptr;
    ASSERT_TRUE(Relocate(bytes, &block));
    const std::uint32_t base = Host::AddressSpace::ToConsole(block);
    // From here the test walks the relocated links as a reader would: each word is a console
    // address, turned into a host pointer before the next read.
    const std::uint32_t map = GetBe32(block + layout.modelGroup + 128);
    EXPECT_EQ(map, base + layout.boneMap);
    const auto* names =
        static_cast<const std::uint8_t*>(Host::AddressSpace::ToHost(GetBe32(block + layout.boneMap + 4)));
    // Name entries are 4-byte links, so +4 is the second bone name; the same step picks the second
    // morph name below.
    EXPECT_STREQ(static_cast<const char*>(Host::AddressSpace::ToHost(GetBe32(names + 4))), "spine-01");
    const auto* morphs =
        static_cast<const std::uint8_t*>(Host::AddressSpace::ToHost(GetBe32(block + layout.modelGroup + 148)));
    EXPECT_STREQ(static_cast<const char*>(Host::AddressSpace::ToHost(GetBe32(morphs + 4))), "blink");
    // Both copies' primitives of the instanced draw, and the copy bounds, were relocated.
    const std::uint32_t level = layout.levels[0];
    // Taking the base off the relocated link must give back the offset that the untouched file
    // holds.
    EXPECT_EQ(GetBe32(block + level + 52) - base, GetBe32(bytes.data() + level + 52));
    // Two links deep: the level's word at +60 leads to the instanced draw, whose first word leads
    // to its list with one primitive per copy. The draw lists primitives 2 and 3, so entry 1 must
    // be primitive 3.
    const auto* list = static_cast<const std::uint8_t*>(Host::AddressSpace::ToHost(
        GetBe32(static_cast<const std::uint8_t*>(Host::AddressSpace::ToHost(GetBe32(block + level + 60))))));
    EXPECT_EQ(GetBe32(list + 4), base + layout.primitives[3]);
}

// Files that are refused whole: each case damages a good file in one place.
TEST_F(ModelFileTest, DamagedFilesAreRefusedWithoutAByteChanged) {
    Tools::RpmLayout lay;
    const std::vector<std::uint8_t> good = model_test::Write(model_test::RichModel(), &lay);
    // The undamaged file has to relocate, or the refusals below would prove nothing about the
    // damage.
    ASSERT_TRUE(Relocate(good));
    const auto size = static_cast<std::uint32_t>(good.size());
    const std::uint32_t g = lay.modelGroup;
    const std::uint32_t prim0 = lay.prims[0];
    const std::uint32_t level0 = lay.levels[0];
    // Follows a link in the unrelocated file, so the result is a file offset that can index a
    // damaged copy directly.
    const auto at = [&](std::uint32_t field) { return GetBe32(good.data() + field); };
    struct Case {
        const char* what;
        const char* report;
        std::function<void(std::vector<std::uint8_t>&)> damage;
    };
    // Many cases go just one past a limit: index 2 with two textures, blended bone 3 with bones 0
    // to 2, or 3 real bones plus 254 combinations, which makes 257. In the overlaid case the
    // texture array is pointed at the morph target count, so relocating its entries would write
    // addresses over a number that was already checked.
    const Case cases[] = {
        {"size one byte more", "not a model", [&](auto& b) { PutBe32(b, 4, size + 1); }},
        {"size one byte less", "not a model", [&](auto& b) { PutBe32(b, 4, size - 1); }},
        {"wrong identifier", "not a model", [&](auto& b) { b[3] = '8'; }},
        {"link at the block's start", "bad material array", [&](auto& b) { PutBe32(b, g + 0x6C, 0); }},
        {"link at the block's end", "bad texture array", [&](auto& b) { PutBe32(b, g + 0x74, size); }},
        {"primitive 8 bytes off 16", "bad primitive at",
         [&](auto& b) { PutBe32(b, prim0 + 32, lay.primitives[0] + 8); }},
        {"primitive data past the end", "bad primitive size",
         [&](auto& b) { PutBe32(b, lay.primitives[5] + 12, 0x1000); }},
        {"primitive shared by two prims", "listed twice",
         [&](auto& b) { PutBe32(b, lay.prims[1] + 32, lay.primitives[0]); }},
        {"prim array longer than the block", "bad primitive array", [&](auto& b) { PutBe32(b, level0 + 32, 0x10000); }},
        {"material index", "bad material index", [&](auto& b) { PutBe16(b, lay.prims[1] + 44, 2); }},
        {"instanced material index", "bad material index", [&](auto& b) { PutBe16(b, at(level0 + 60) + 4, 7); }},
        {"pass texture index", "bad pass texture index", [&](auto& b) { PutBe16(b, lay.passes[0] + 8, 2); }},
        {"pass count 0", "bad pass count", [&](auto& b) { b[lay.materials + 4] = 0; }},
        {"copy primitive list outside", "bad copy primitive list",
         [&](auto& b) { PutBe32(b, at(level0 + 60), size + 64); }},
        {"copy bounds past the end", "bad copy bounds", [&](auto& b) { PutBe32(b, level0 + 52, size - 32); }},
        {"copy placements absent", "bad copy placements", [&](auto& b) { PutBe32(b, level0 + 56, 0); }},
        {"129 real bones", "bad bone count", [&](auto& b) { PutBe16(b, lay.boneMap, 129); }},
        {"257 palette bones", "bad bone count", [&](auto& b) { PutBe16(b, lay.boneMap + 2, 254); }},
        {"bone name outside", "bad bone name", [&](auto& b) { PutBe32(b, at(lay.boneMap + 4) + 4, size + 4); }},
        {"blended bone number", "bad blended bone index", [&](auto& b) { b[at(lay.boneMap + 12) + 1] = 3; }},
        {"65 morph targets", "bad morph target count", [&](auto& b) { PutBe32(b, g + 0x84, 65); }},
        {"morph name entry 0", "bad morph target name", [&](auto& b) { PutBe32(b, at(g + 0x94) + 4, 0); }},
        {"morph table entry", "bad morph target index", [&](auto& b) { b[at(g + 0x90) + 2] = 64; }},
        {"blend shape slots past the table", "bad blend shape slots",
         [&](auto& b) { PutBe16(b, at(prim0 + 36), 0xFFF0); }},
        {"blend shape data past the end", "bad blend shape data size",
         [&](auto& b) { PutBe32(b, at(at(prim0 + 36) + 4) + 4, size); }},
        {"texture name without end", "bad texture name",
         [&](auto& b) {
             // The name starts on the block's last byte, and that byte is made non-zero, so no
             // terminator is left inside the block.
             PutBe32(b, lay.textures, size - 1);
             b[size - 1] = 'x';
         }},
        {"count overlaid by a link", "count overlaid", [&](auto& b) { PutBe32(b, g + 0x74, g + 0x84); }},
        {"sub-model without levels", "bad level count", [&](auto& b) { PutBe32(b, lay.subModels + 0x20, 0); }},
    };
    // No reset happens in this loop: the copies of all cases lie one after another in the 1 MiB
    // region, which has to hold them together.
    for (const Case& c : cases) {
        std::vector<std::uint8_t> bad = good;
        c.damage(bad);
        EXPECT_FALSE(Relocate(bad)) << c.what;
        // Matching the reason as well keeps a case from passing because some other check refused
        // the file first.
        EXPECT_NE(mReport.find(c.report), std::string::npos) << c.what << ": " << mReport;
    }
}

TEST_F(ModelFileTest, OptionalPartsMayBeAbsent) {
    Tools::RpmModel noTextures = HandModel();
    noTextures.textures.clear();
    // 0xFFFF marks a pass without a texture. Any other index would need an entry in the texture
    // list, as the last case of this test shows.
    noTextures.materials[0].passes[0].texture = 0xFFFF;
    EXPECT_TRUE(Relocate(model_test::Write(noTextures))) << "no textures, untextured pass";

    Tools::RpmModel params = HandModel();
    params.shaderParams = {{1}, {2}};
    params.writeShaderParams = false;  // a count without an array
    EXPECT_TRUE(Relocate(model_test::Write(params)));

    Tools::RpmModel noMorphs = model_test::RichModel();
    noMorphs.morphNames.clear();
    EXPECT_TRUE(Relocate(model_test::Write(noMorphs))) << "zero morph-name entries";

    Tools::RpmModel noPass = HandModel();
    // The default pass still names texture 0, which an empty list does not have.
    noPass.textures.clear();
    EXPECT_FALSE(Relocate(model_test::Write(noPass))) << "a pass naming a texture that is not there";
}

// Every prefix, claiming to be whole, is refused cleanly.
TEST_F(ModelFileTest, TruncationSweep) {
    const std::vector<std::uint8_t> good = model_test::Write(model_test::RichModel());
    for (std::size_t n = 0; n < good.size(); ++n) {
        std::vector<std::uint8_t> prefix(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n));
        // The size field takes bytes 4 to 7, so it exists only from 8 bytes on. With the true
        // length written there, the size agrees with the block and the refusal has to come from
        // the contents.
        if (n >= 8) {
            PutBe32(prefix, 4, static_cast<std::uint32_t>(n));
        }
        // Without this the prefixes would pile up to about half the square of the file size: a
        // 2048-byte file would need some 2 MiB, twice the region.
        ConsoleMemory::Reset();
        EXPECT_FALSE(Relocate(prefix)) << n;
    }
}

TEST(ModelRelocators, RecogniseTheirBlocks) {
    const std::uint8_t model[] = {'R', 'P', 'M', '7'};
    // The tag has no terminator, so the relocator has to go by the length passed in; with 3 bytes
    // it must decline even though those three match.
    EXPECT_EQ(cFileGeomRelocator::sInstance.IsType(model, 4), 1);
    EXPECT_EQ(cFileGeomRelocator::sInstance.IsType(model, 3), 0);
    for (const char* tag : {"SHPI", "SHPS", "SHPX", "SHPM", "SHPG", "NPHS", "sPHS"}) {
        EXPECT_EQ(cShapeFileRelocator::sInstance.IsType(tag, 4), 1) << tag;
    }
    EXPECT_EQ(cShapeFileRelocator::sInstance.IsType("SHPA", 4), 0);
}

// A client of a streamed model hears of it only when the whole file relocated.
class ModelStreamTest : public stream_test::StreamFixture {
protected:
    // The game heap comes from MEM2 before the stream memory takes the top of it, so that later tests
    // still find one.
    void SetUp() override {
        KRELL::GlobalAllocator::GetSingleton()->InitAlloc();
        StreamFixture::SetUp();
    }
    // Notes the block of every load it hears of, so a test can tell one call from none and can
    // look into the block itself.
    class Client : public cVoskAssetClient {
    public:
        void OnLoad(void* data, std::uint32_t size, cVoskFileIdentifier* id) override {
            cVoskAssetClient::OnLoad(data, size, id);
            mLoads.push_back(data);
        }
        std::vector<void*> mLoads;
    };
};

TEST_F(ModelStreamTest, StreamedModelsAreRelocatedOrRefusedWhole) {
    std::vector<std::uint8_t> bad = model_test::Write(model_test::RichModel());
    // The header claims one byte more than the file has. Nothing else is wrong, so the refusal
    // rests on the size alone.
    PutBe32(bad, 4, GetBe32(bad.data() + 4) + 1);
    Tools::StreamImageWriter writer;
    const int group = writer.AddGroup("QV3", 32);
    writer.AddAsset(group, "good.rpm", model_test::Write(model_test::RichModel()));
    writer.AddAsset(group, "bad.rpm", bad);
    Write("models.rpk", Pack(writer));

    // The manager is started and both clients are registered before the slot is loaded, so that
    // they are in place when the assets arrive.
    ASSERT_EQ(cModelAssetManager::sInstance.Init(), eCALL_SUCCESS);
    Client good;
    Client refused;
    cVoskFileIdentifier goodId;
    goodId.SetFileName("good.rpm", "QV3");
    cVoskFileIdentifier badId;
    badId.SetFileName("bad.rpm", "QV3");
    gVoskAssetManager.AssetClientAdd(&good, goodId);
    gVoskAssetManager.AssetClientAdd(&refused, badId);
    Host::ReportCapture quiet;
    (void)SOV::SlotLoad(SOV::SOV_SLOT_GLOBAL, "models.str", nullptr, nullptr);
    // The loads are read only after the stream has settled; before that an empty list would not
    // mean a refusal.
    ASSERT_TRUE(Settle());

    ASSERT_EQ(good.mLoads.size(), 1u);
    const auto* block = static_cast<const std::uint8_t*>(good.mLoads[0]);
    EXPECT_EQ(GetBe32(block + 8), Host::AddressSpace::ToConsole(block) + 32) << "relocated in place";
    EXPECT_TRUE(refused.mLoads.empty());
    EXPECT_NE(quiet.Text().find("bad.rpm"), std::string::npos) << quiet.Text();
    // The manager was given the addresses of two locals, so they have to be taken out before the
    // test returns.
    gVoskAssetManager.AssetClientRemove(&good);
    gVoskAssetManager.AssetClientRemove(&refused);
    ASSERT_EQ(cModelAssetManager::sInstance.DeInit(), eCALL_SUCCESS);
}

}  // namespace
