/*
 * Builds entity assets in memory, passes them through the hybrid loader and checks what the board
 * entities do once created. The fixture gives the global manager a heap and an arena and installs
 * a cBoardEntityLists as the hook service; Load then writes an asset and creates its entity, which
 * the tests find through those lists or by name in gHybridManager. The manager, the animate
 * plug-in constructor and RandTablePos are shared by the whole process, so the fixture destroys
 * its entities after each test. The last test puts a board module in place of the lists and keeps
 * a die beyond the life of its entity.
 */
#include <gtest/gtest.h>

#include <bit>
#include <deque>
#include <new>
#include <string>
#include <vector>

#include "entities/hybrid_system/hybrid_loader.h"
#include "entities/hybrid_system/hybrid_manager.h"
#include "entities/hybrid_system/hybrid_registry.h"
#include "entities/tests/test_arena.h"
#include "foundation/hash/elf_hash.h"
#include "foundation/maths/rand_table.h"
#include "game/scene/board/game_scene_board.h"
#include "game/scene/dice/hybrid_die_entity.h"
#include "game/scene/entities/board_entities.h"
#include "platform/os/os_report.h"
#include "tools/formats/entity_writer.h"

namespace {

using Attr = Tools::EntityAttribute;

// Leaves kind at its default. Signed fields are passed as their bit pattern, as with 0xFFFFFFFF
// for a tile index of -1.
Attr U32(const char* name, std::uint32_t value) {
    Attr a;
    a.name = name;
    a.words[0] = value;
    return a;
}
Attr Text(const char* name, const char* text) {
    Attr a;
    a.name = name;
    a.kind = Attr::Kind::String;
    a.text = text;
    return a;
}
// Words not given are stored as zero. A float has to come in through std::bit_cast, because a
// plain conversion of 1.0f would store the integer 1 and not the bits of 1.0f.
Attr Words(const char* name, std::uint32_t w0, std::uint32_t w1 = 0, std::uint32_t w2 = 0) {
    Attr a;
    a.name = name;
    a.kind = Attr::Kind::Words;
    a.words[0] = w0;
    a.words[1] = w1;
    a.words[2] = w2;
    return a;
}

class BoardEntitiesTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(gHybridManager.PreInit(&mHeap), eCALL_SUCCESS);
        gHybridManager.SetArena(&mArena);
    }
    // Runs before the fixture's members are destroyed, so the entities go while their heap, arena,
    // asset bytes and hook lists still exist. The arena pointer is cleared because the manager
    // outlives mArena.
    void TearDown() override {
        gHybridManager.DestroyAll();
        gHybridManager.SetArena(nullptr);
    }
    // Creates the entity; its asset lives until the test ends.
    void Load(const char* name, const char* type, std::vector<Attr> attributes) {
        Tools::EntitySource source;
        source.name = name;
        source.className = type;
        source.attributes = std::move(attributes);
        // A deque leaves its existing elements in place when it grows at the end, so assets loaded
        // earlier in the test keep their address.
        std::vector<std::uint8_t>& bytes = mAssets.emplace_back(Tools::WriteEntityAsset(source));
        // A failed ASSERT leaves only Load, not the test that called it, so callers still need
        // their own null checks before using the entity.
        ASSERT_NE(HybridLoader_HybridCreate(bytes.data(), static_cast<std::uint32_t>(bytes.size()), "board.Entity"), 0)
            << name;
    }

    probe::Heap mHeap;
    probe::Arena mArena;
    cBoardEntityLists mLists;
    // Takes the address of mLists and so must be declared after it; members are destroyed in
    // reverse order, which ends the registration before the lists go.
    ScopedService<iBoardEntityHooks> mHooks{&mLists};
    std::deque<std::vector<std::uint8_t>> mAssets;
};

// Checks each type's table by size and by name, so an attribute added, dropped or renamed fails
// here. Names are hashed letter by letter, so "Taregt" has to stay spelled that way to be found. A
// type without attributes must still have a table, with zero entries.
TEST(BoardEntityTypes, RegisterWithTheirAttributeNames) {
    const struct {
        const char* type;
        std::vector<const char*> attributes;
    } types[] = {
        {"HybridVNTile",
         {"The Index Of The Tile", "The Type Of Tile", "The Type Of Property", "The Value Of The Tile",
          "The Group Of The Tile", "The Alternate Exit Of The Tile"}},
        {"HybridVNToken",
         {"CounterMeshName", "TokenMoveEffect", "MoveEffectBlend", "MoveEffectOffset", "Index", "OwnerShipGroperIndex",
          "Name", "IconTextureName"}},
        {"HybridVNPlayer",
         {"OwnershipTagMeshName", "OwnershipTransferTagMeshName", "VantorOwnershipTagMeshName",
          "OwnershipPlinthMeshName", "Index", "CursorTextureName"}},
        {"HybridVNGeneral", {"VantorUtilStationRimMeshName", "VantorSiteRimMeshName", "PlinthGlowMeshName"}},
        {"HybridVNBoard", {"Vant Rim Offset", "Tag Offset", "House / Hotel Offset", "Mortgage Offset"}},
        {"HybridVNFlyByCam", {"OrbitTime", "Offset", "Taregt"}},
        {"HybridVNAnimatedEntity", {"FilterFlags", "LoopAnimName", "RandomiseAnimStart"}},
        {"HybridVNXKBoardCentre", {}},
    };
    for (const auto& t : types) {
        const HybridInfo* info = HybridTypeLists::mpHybridInfosList;
        // The walk ends either on the matching type or on null at the end of the list, and the
        // ASSERT below then names the type that was not registered.
        while (info != nullptr && std::string(info->mpName) != t.type) {
            info = info->mpNext;
        }
        ASSERT_NE(info, nullptr) << t.type;
        ASSERT_NE(info->mpAttributeTable, nullptr);
        EXPECT_EQ(info->mpAttributeTable->mEntryCount, t.attributes.size()) << t.type;
        for (const char* name : t.attributes) {
            EXPECT_NE(info->mpAttributeTable->Find(ELFHASH::BuildHash(name)), nullptr) << t.type << ": " << name;
        }
    }
}

TEST_F(BoardEntitiesTest, EntitiesHookIntoTheBoardAndTheLastTokenOfAnIdWins) {
    Load("Tile12", "HybridVNTile", {U32("The Index Of The Tile", 12), U32("The Value Of The Tile", 140)});
    Load("TokA", "HybridVNToken", {U32("Index", 7), Text("Name", "Kettle"), Words("CounterMeshName", 9)});
    Load("TokB", "HybridVNToken", {U32("Index", 7), Text("Name", "Teapot")});
    Load("Red", "HybridVNPlayer", {U32("Index", 1), Words("OwnershipTagMeshName", 33)});
    Load("Gen", "HybridVNGeneral", {Words("VantorSiteRimMeshName", 5)});
    // The words fill the offset in order, here x = 1, y = 2 and z = 0; reading back y shows that
    // the second word reached the second component.
    Load("Brd", "HybridVNBoard",
         {Words("Tag Offset", std::bit_cast<std::uint32_t>(1.0f), std::bit_cast<std::uint32_t>(2.0f))});

    ASSERT_NE(mLists.GetTileHybrid(12), nullptr);
    EXPECT_EQ(mLists.GetTileHybrid(12)->mValue, 140);
    EXPECT_EQ(mLists.GetTileHybrid(12)->mGroup, -1);  // the seed's default
    ASSERT_NE(mLists.GetPlayerToken(7), nullptr);
    // TokA and TokB both carry id 7, and the name of the one loaded later is returned.
    EXPECT_STREQ(mLists.GetPlayerToken(7)->mpPlayerTagName, "Teapot");
    EXPECT_EQ(mLists.GetPlayerToken(8), nullptr);
    ASSERT_NE(mLists.GetPlayer(1), nullptr);
    EXPECT_EQ(mLists.GetPlayer(1)->mOwnershipTagGuid, 33u);
    ASSERT_NE(mLists.mpGeneralRenderInfo, nullptr);
    EXPECT_EQ(mLists.mpGeneralRenderInfo->mVantRimSiteGuid, 5u);
    ASSERT_NE(mLists.mpBoardHybrid, nullptr);
    EXPECT_EQ(mLists.mpBoardHybrid->TagOffset.wa.y, 2.0f);
}

// A refused seed does not stop creation: Load still asserts that the entity was made. It must
// instead be reported and stay out of the lists. The index is printed as signed, so 0xFFFFFFFF has
// to appear as -1.
TEST_F(BoardEntitiesTest, SeedsOutsideTheBoardAreRefusedNamingEntityAndValue) {
    const struct {
        const char* name;
        const char* type;
        const char* attribute;
        std::uint32_t value;
        const char* report;
    } cases[] = {
        {"TileX", "HybridVNTile", "The Index Of The Tile", 40, "TileX: tile index 40"},
        {"TileY", "HybridVNTile", "The Index Of The Tile", 0xFFFFFFFFu, "TileY: tile index -1"},
        {"TokX", "HybridVNToken", "Index", 30, "TokX: token id 30"},
        {"PlayerX", "HybridVNPlayer", "Index", 4, "PlayerX: player 4"},
    };
    for (const auto& c : cases) {
        // Captured anew for each case, so the text searched comes from this one load.
        Host::ReportCapture report;
        Load(c.name, c.type, {U32(c.attribute, c.value)});
        EXPECT_NE(report.Text().find(c.report), std::string::npos) << report.Text();
    }
    for (int i = 0; i < cHybridVNTile::kNumTiles; ++i) {
        EXPECT_EQ(mLists.GetTileHybrid(i), nullptr);
    }
    EXPECT_EQ(mLists.mpPlayerTokens, nullptr);
    EXPECT_EQ(mLists.mpPlayers, nullptr);
}

// A character with one state, "Turn" (id 7, 40 frames), whose animation ends when the test says so.
class LoopingCharacter final : public PluginAnimateBase {
public:
    struct Start {
        std::int32_t id;
        float frame;
        bool operator==(const Start&) const = default;
    };
    [[nodiscard]] bool HasSimUpdate() const override { return false; }
    [[nodiscard]] std::uint32_t GetTypeID() const override { return 0; }
    void SetClipNode(std::uint32_t) override {}
    void TeleportWithCut() override {}
    [[nodiscard]] std::int32_t GetAnimationIdFromNameNoAssert(const char* name) const override {
        // Counted so the test can tell an entity that looks up its animation and fails from one
        // that does not look at all.
        ++sLookups;
        return std::string(name) == "Turn" ? 7 : -1;
    }
    [[nodiscard]] bool IsAnimationComplete() const override { return sComplete; }
    [[nodiscard]] std::int32_t GetNumFramesInAnimationById(std::int32_t id) const override { return id == 7 ? 40 : 0; }
    bool StartAnimationFromFrame(std::int32_t id, float frame) override {
        sStarts.push_back({id, frame});
        return true;
    }

    // These are static because the plug-in constructor builds the characters in memory it is
    // handed and the test keeps no pointer to them. All characters share them, so the test resets
    // them first and sStarts covers every entity.
    static inline bool sComplete = false;
    static inline int sLookups = 0;
    static inline std::vector<Start> sStarts;
};

TEST_F(BoardEntitiesTest, AnimatedSceneryLoopsItsAnimationFirstFromARandomFrame) {
    using Start = LoopingCharacter::Start;
    // Installed only around these three loads; "Bare", loaded after it is cleared, gets no
    // character.
    SetAnimatePluginConstructor([](void* at) -> PluginAnimateBase* { return new (at) LoopingCharacter(); });
    LoopingCharacter::sComplete = false;
    LoopingCharacter::sLookups = 0;
    LoopingCharacter::sStarts.clear();
    Load("Mill", "HybridVNAnimatedEntity", {Text("LoopAnimName", "Turn")});
    Load("Statue", "HybridVNAnimatedEntity", {Text("LoopAnimName", "Dance")});  // not the character's
    Load("Rock", "HybridVNAnimatedEntity", {});
    SetAnimatePluginConstructor(nullptr);
    Hybrid* mill = gHybridManager.GetpHybridFromEntityName("Mill", 0);
    Hybrid* statue = gHybridManager.GetpHybridFromEntityName("Statue", 0);
    Hybrid* rock = gHybridManager.GetpHybridFromEntityName("Rock", 0);
    ASSERT_TRUE(mill != nullptr && statue != nullptr && rock != nullptr);
    EXPECT_EQ(gHybridManager.GetpPlugin(mill, kAnimatePluginEnum),
              static_cast<cHybridVNAnimatedEntity*>(mill)->m_pAnimate);

    RandTablePos = 1029;        // read masked: entry 5
    mill->SimUpdate(cTime(0));  // nothing starts while an animation plays
    EXPECT_TRUE(LoopingCharacter::sStarts.empty());
    LoopingCharacter::sComplete = true;
    mill->SimUpdate(cTime(0));
    mill->SimUpdate(cTime(0));
    // Mill gives no RandomiseAnimStart, so the random first frame is the default: entry 5 scaled
    // by the 40 frames of "Turn". The next start is from frame 0.
    EXPECT_EQ(LoopingCharacter::sStarts, (std::vector<Start>{{7, Rand01Table[5] * 40.0f}, {7, 0.0f}}));
    // Two starts but one draw, and the stored position is not wrapped: 1029 becomes 1030, although
    // the entry read was 5.
    EXPECT_EQ(RandTablePos, 1030u);

    const int lookups = LoopingCharacter::sLookups;
    statue->SimUpdate(cTime(0));
    rock->SimUpdate(cTime(0));
    EXPECT_EQ(LoopingCharacter::sLookups, lookups + 1);  // the statue looks, the rock has no name
    // The statue's lookup returns -1, which must lead to neither a start nor a draw from the
    // random table.
    EXPECT_EQ(LoopingCharacter::sStarts.size(), 2u);
    EXPECT_EQ(RandTablePos, 1030u);

    // Without the animate plug-in the scenery stands still.
    Load("Bare", "HybridVNAnimatedEntity", {Text("LoopAnimName", "Turn")});
    Hybrid* bare = gHybridManager.GetpHybridFromEntityName("Bare", 0);
    ASSERT_NE(bare, nullptr);
    // sComplete is still true, so it is the absence of a character alone that prevents a start
    // here.
    bare->SimUpdate(cTime(0));
    EXPECT_EQ(LoopingCharacter::sStarts.size(), 2u);
}

// The board module takes its squares from the level's tiles, and its dice find their entities by name.
TEST_F(BoardEntitiesTest, TheModuleReadsItsSquaresAndDiceFromTheLevel) {
    // Declared before the hooks that point to it, so the registration ends first. While hooks
    // lives, tiles report to this board and not to the fixture's lists.
    cVNGameSceneBoard board;
    const ScopedService<iBoardEntityHooks> hooks(&board);
    Load("TallowLane", "HybridVNTile",
         {U32("The Index Of The Tile", 1), U32("The Type Of Tile", 0), U32("The Value Of The Tile", 60),
          U32("The Group Of The Tile", 1)});
    Load("Tax", "HybridVNTile",
         {U32("The Index Of The Tile", 4), U32("The Type Of Tile", 6), U32("The Value Of The Tile", 200)});
    Load("Stray", "HybridVNTile", {U32("The Index Of The Tile", 41), U32("The Type Of Tile", 0)});
    // Any entity type will do here, since both the die and the collision plane are looked up by
    // name.
    Load("Vantor_Die3", "HybridVNGeneral", {});
    Load("CollisionPlane", "HybridVNBoard", {});

    const cVNGameSceneTile* lane = board.GetSceneTile(1);
    ASSERT_NE(lane, nullptr);
    EXPECT_EQ(lane->GetType(), 0);
    EXPECT_EQ(lane->GetValue(), 60);
    EXPECT_EQ(lane->GetGroup(), 1);
    EXPECT_STREQ(lane->GetName(), "TallowLane");
    EXPECT_EQ(board.GetSceneTile(4)->GetType(), 6);
    EXPECT_EQ(board.GetSceneTile(2)->GetType(), 3);  // no entity: a free square
    // Index 40 is one past the last square and gives null, whereas a square on the board without
    // an entity still gives a tile.
    EXPECT_EQ(board.GetSceneTile(40), nullptr);

    board.StartGame();
    EXPECT_EQ(board.GetEnvironment(), gHybridManager.GetpHybridFromEntityName("CollisionPlane", 0));
    board.FinishGame();

    cHybridDieResolver resolver;
    EXPECT_EQ(resolver.Find("Vantor_Die4"), nullptr);
    auto* die = static_cast<cHybridDieEntity*>(resolver.Find("Vantor_Die3"));
    ASSERT_NE(die, nullptr);
    // Asking twice for the same name must return the same die object, not a second one bound to
    // the same entity.
    EXPECT_EQ(resolver.Find("Vantor_Die3"), die);
    Hybrid* entity = gHybridManager.GetpHybridFromEntityName("Vantor_Die3", 0);
    EXPECT_EQ(die->GetHybrid(), entity);
    // Compares addresses: the die works directly on the entity's matrix, so writing to it moves
    // the entity.
    EXPECT_EQ(&die->WorldMatrix(), &entity->mPosition);
    EXPECT_FALSE(die->HasPhysics());
    EXPECT_EQ(die->GetMass(), 1.0f);
    gHybridManager.DestroyAll();  // the stream goes: the die is left unbound, not dangling
    EXPECT_EQ(die->GetHybrid(), nullptr);
    die->SetOff(true);
    // WorldMatrix returns a reference, so an unbound die needs some matrix other than the
    // destroyed entity's. Nothing is checked afterwards; the two calls only have to be harmless.
    die->WorldMatrix().BuildIdentity();
}

}  // namespace
