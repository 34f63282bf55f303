// Speech data sets: registration in place, the index, the order data sets are searched in, removal, base
// names, and images that are refused (registered empty, left as they came).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "audio/game/tests/speech_test_support.h"
#include "platform/os/os_address_space.h"
#include "tools/formats/byte_put.h"

namespace {

using namespace SpeechTest;

// Assembled by hand: a group (id 99) over lines 10, 20 and 30, and an index of 20 with 10 left and 30 right.
std::vector<std::uint8_t> HandImage() {
    std::vector<std::uint8_t> b;
    auto be = [&](std::uint32_t v) { Tools::AppendBe(b, v, 4); };
    be(0x20565656);
    b.insert(b.end(), {27, 0, 0, 0});
    be(0x20);  // bank name
    be(0x38);  // root element
    be(0x28);  // vorble patches
    be(0x30);  // brisel patches (12 bytes: runs to 0x3C, overlapping the root, which is allowed)
    be(0xA4);  // index root
    be(0);
    b.insert(b.end(), {'s', 'p', 0, 0, 0, 0, 0, 0});  // 0x20: "sp"
    b.insert(b.end(), {0, 0, 1, 40, 0, 0, 0, 0});     // 0x28: vorble patch 0
    b.insert(b.end(), {0, 0, 0, 0, 0, 0, 0, 0});      // 0x30: brisel patch 0 (its last four bytes overlap 0x38)
    // 0x38: the group, play type 2, enabled, three children
    be(99);
    be(0);
    b.insert(b.end(), {0x40, 0x10, 0, 0, 0, 0, 0, 3});
    be(0x54);
    be(0x64);
    be(0x74);
    for (const std::uint32_t id : {10u, 20u, 30u}) {  // 0x54, 0x64, 0x74 (each padded to 16 bytes)
        be(id);
        be(0);
        b.insert(b.end(), {0x40, 0x01, 0, 0, 0, 0, 0, 0});
    }
    b.resize(0x84, 0);
    // 0x84: node 10, 0x90: node 30, then 0x9C: padding, 0xA4: node 20
    for (const std::uint32_t v : {0x54u, 0xFFFFFFFFu, 0xFFFFFFFFu, 0x74u, 0xFFFFFFFFu, 0xFFFFFFFFu}) {
        be(v);
    }
    b.resize(0xA4, 0);
    for (const std::uint32_t v : {0x64u, 0x84u, 0x90u}) {
        be(v);
    }
    return b;
}

class SpeechDataSetTest : public SpeechFixture {};

TEST_F(SpeechDataSetTest, RegistrationFixesUpInPlaceAndTheIndexFindsByItsTree) {
    const std::vector<std::uint8_t> bytes = HandImage();
    void* image = Loaded(bytes, 0);
    mManager.AddDataSet("speech\\hand.vrl", image, static_cast<std::uint32_t>(bytes.size()));
    const Vorble2DataSet& set = *mManager.GetDataSet(0);
    const Host::ConsoleAddress base = Host::AddressSpace::ToConsole(image);

    EXPECT_STREQ(set.GetFilename(), "hand");
    EXPECT_EQ(set.GetCategoryHash(), Id("hand"));
    EXPECT_STREQ(set.GetBankName(), "sp/EN-GB_S.sdt");
    const auto* words = static_cast<const Image::BeU32*>(image);
    EXPECT_EQ(words[0x48 / 4].Get(), base + 0x54);                // the group's first child, now an address
    EXPECT_EQ(words[0xA4 / 4].Get(), base + 0x64);                // the index root's element
    EXPECT_EQ(words[0x88 / 4].Get(), 0u);                         // -1 became null
    EXPECT_EQ(static_cast<const std::uint8_t*>(image)[0x23], 0);  // nothing appended inside the image

    const Vorble2Element* twenty = set.GetIndex().Find(20);
    ASSERT_NE(twenty, nullptr);
    EXPECT_EQ(Host::AddressSpace::ToConsole(twenty), base + 0x64);
    ASSERT_NE(set.GetIndex().Find(30), nullptr);
    EXPECT_EQ(set.GetIndex().Find(30)->m_Id, 30u);
    EXPECT_EQ(set.GetIndex().Find(10)->m_Id, 10u);
    EXPECT_EQ(set.GetIndex().Find(25), nullptr);
    EXPECT_EQ(set.GetIndex().Find(99), nullptr);  // the group is not in this index
}

// Node 20's right child moved to 0x8C, where its element link is node 10's right link: that word would be
// rewritten twice.
TEST_F(SpeechDataSetTest, IndexNodesSharingALinkAreRefused) {
    std::vector<std::uint8_t> bytes = HandImage();
    Tools::PatchBe(bytes, 0xAC, 0x8C, 4);
    Tools::PatchBe(bytes, 0x90, 0xFFFFFFFF, 4);
    const std::vector<std::uint8_t> before = bytes;
    void* image = Loaded(bytes, 0);
    mManager.AddDataSet("speech\\hand.vrl", image, static_cast<std::uint32_t>(bytes.size()));
    const Vorble2DataSet& set = *mManager.GetDataSet(0);
    EXPECT_EQ(set.GetRootElement(), nullptr);
    EXPECT_EQ(set.GetIndex().Find(30), nullptr);
    EXPECT_EQ(std::memcmp(image, before.data(), before.size()), 0);
}

TEST_F(SpeechDataSetTest, TheLaterDataSetIsSearchedFirstAndAWrongOneHoldsNothing) {
    const std::string source = "bank speech/a\nvorble\nbrisel 0 0 0 0 0 0 0 0 0\nline Shared\n";
    Vorble2DataSet* first = Register(source, "first.vrl");
    Vorble2DataSet* second = Register(source, "second.vrl");
    Vorble2Sequence* s = static_cast<Vorble2Sequence*>(mManager.Play(Id("Shared"), nullptr, nullptr));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->GetCallState().m_pDataSet, second);

    // A wrong version registers a set that finds nothing; the search goes on to the older sets.
    std::vector<std::uint8_t> wrong = Written(source);
    wrong[4] = 26;
    mManager.AddDataSet("wrong.vrl", Loaded(wrong, 2), static_cast<std::uint32_t>(wrong.size()));
    EXPECT_EQ(mManager.GetDataSetCount(), 3);
    EXPECT_EQ(mManager.GetDataSet(2)->GetIndex().Find(Id("Shared")), nullptr);
    EXPECT_EQ(mManager.GetDataSet(2)->GetBankName(), nullptr);
    s = static_cast<Vorble2Sequence*>(mManager.Play(Id("Shared"), nullptr, nullptr));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->GetCallState().m_pDataSet, second);
    EXPECT_EQ(mManager.Play(Id("Missing"), nullptr, nullptr), nullptr);
    (void)first;
}

TEST_F(SpeechDataSetTest, RemovingTheMiddleSetKeepsTheOrderAndStopsItsSequences) {
    Register("bank a\nvorble\nbrisel 0 0 0 0 0 0 0 0 0\nline A\n", "a.vrl");
    Vorble2DataSet* middle = Register("bank b\nvorble\nbrisel 0 0 0 0 0 0 0 0 0\nline B\n", "b.vrl");
    Register("bank c\nvorble\nbrisel 0 0 0 0 0 0 0 0 0\nline C\n", "c.vrl");
    IVorble2Sequence* b = mManager.Play(Id("B"), nullptr, nullptr);
    ASSERT_NE(b, nullptr);
    mManager.Process();
    ASSERT_EQ(b->GetStatus(), IVorble2Sequence::PLAYING);
    FakeSpeechEmitter* emitter = mPlayback.Of(Id("B"));

    mManager.RemoveDataSet(ImageSlot(7));  // not registered: nothing
    mManager.RemoveDataSet(middle->Data());
    ASSERT_EQ(mManager.GetDataSetCount(), 2);
    EXPECT_STREQ(mManager.GetDataSet(0)->GetFilename(), "a");
    EXPECT_STREQ(mManager.GetDataSet(1)->GetFilename(), "c");
    EXPECT_EQ(b->GetStatus(), IVorble2Sequence::CLEAR);
    EXPECT_EQ(emitter->mStops, std::vector<int>{0});
    EXPECT_EQ(mManager.Play(Id("B"), nullptr, nullptr), nullptr);
    EXPECT_NE(mManager.Play(Id("A"), nullptr, nullptr), nullptr);
}

TEST_F(SpeechDataSetTest, BaseNamesAndTheNinthSet) {
    const struct {
        const char* path;
        const char* base;
    } cases[] = {
        {"data\\speech\\Presenter.en.vrl", "Presenter.en"},
        {"Presenter", "Presenter"},
        {"a/b.vrl", "a/b"},  // only backslashes separate
        {"", ""},
    };
    for (const auto& c : cases) {
        Vorble2DataSet set;
        EXPECT_EQ(set.CreateHashFromFilename(c.path), Id(c.base)) << c.path;
        EXPECT_STREQ(set.GetFilename(), c.base);
    }
    const std::string source = "bank a\nvorble\nbrisel 0 0 0 0 0 0 0 0 0\nline A\n";
    for (int i = 0; i < 9; ++i) {
        Register(source);
    }
    EXPECT_EQ(mManager.GetDataSetCount(), Vorble2Manager::kMaxDataSets);
}

// The source every bad image is cut from: a group with conditions over a line and an emote.
constexpr const char* kGoodSource =
    "bank speech/x\nvorble\nvorble priority=10\nbrisel 0 0 0 0 0 0 0 0 0\n"
    "group Root play=first if playerid 1\n  line L1 vorble=1\n  emote E1\n";

TEST_F(SpeechDataSetTest, BadImagesRegisterEmptyAndAreLeftAsTheyCame) {
    const std::vector<std::uint8_t> good = Written(kGoodSource);
    // Offsets in the good image: header 0x20, "speech/x" to 0x2C, vorble 0x2C, brisel 0x3C, root 0x48
    // (16 + 2 children + count + 2 tokens = 36 bytes), line 0x6C, emote 0x7C, index from 0x8C.
    ASSERT_EQ(good.size(), 0x8Cu + 3 * 12);
    const struct {
        const char* what;
        std::size_t at;
        std::uint32_t value;
    } cases[] = {
        {"root element past the end", 0x0C, 0x1000},
        {"misaligned root", 0x0C, 0x49},
        {"child before the image", 0x48 + 16, 0xFFFFFFF0},
        {"child past the end", 0x48 + 20, 0x2000},
        {"child is its parent (a cycle)", 0x48 + 20, 0x48},
        {"two parents of one child", 0x48 + 20, 0x6C},
        {"token count past the end", 0x48 + 24, 0x40000000},
        {"token count all ones", 0x48 + 24, 0xFFFFFFFF},
        {"patch index past its table", 0x6C + 12, 0xFF000000},
        {"missing vorble table", 0x10, 0xFFFFFFFF},
        {"bank name unterminated", 0x08, static_cast<std::uint32_t>(good.size() - 2)},
        {"index node outside", 0x18, 0x3000},
        {"index node cycle", 0x8C + 4, 0x8C},
        {"index names a stray element", 0x8C, 0x50},
    };
    for (const auto& c : cases) {
        std::vector<std::uint8_t> bad = good;
        Tools::PatchBe(bad, c.at, c.value, 4);
        void* image = Loaded(bad, 0);
        mManager.AddDataSet("bad.vrl", image, static_cast<std::uint32_t>(bad.size()));
        const Vorble2DataSet& set = *mManager.GetDataSet(0);
        EXPECT_EQ(set.GetRootElement(), nullptr) << c.what;
        EXPECT_EQ(set.GetIndex().Find(Id("L1")), nullptr) << c.what;
        EXPECT_EQ(std::memcmp(image, bad.data(), bad.size()), 0) << c.what;
        mManager.Clear();
    }
}

TEST_F(SpeechDataSetTest, EveryPrefixOfAGoodImageRegistersWithoutReadingPastIt) {
    const std::vector<std::uint8_t> good = Written(kGoodSource);
    for (std::size_t size = 0; size <= good.size(); ++size) {
        std::uint8_t* image = ImageSlot(11);
        std::memset(image, 0xEE, good.size());
        std::memcpy(image, good.data(), size);
        mManager.AddDataSet("cut.vrl", image, static_cast<std::uint32_t>(size));
        const bool whole = size == good.size();
        EXPECT_EQ(mManager.GetDataSet(0)->GetIndex().Find(Id("L1")) != nullptr, whole) << size;
        mManager.Clear();
    }
}

}  // namespace
