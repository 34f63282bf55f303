/*
 * Checks string tables that are searched by a hash of the string's name. TxWriter builds the
 * bytes, TxData::OnLoad puts them into one of eight slots, and Find hashes a name and asks the
 * loaded tables for its text, higher slots first. A refused table still takes its slot and counts
 * as ready but answers nothing, so a slot number alone does not show success. The address of the
 * bytes identifies a table when it is unloaded.
 */
#include "framework/text/tx_data.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "framework/text/rundel_database.h"
#include "platform/os/os_report.h"
#include "tools/formats/tx_writer.h"

namespace text_tx_data_test {

using KRELL::TxData;
using Bytes = std::vector<std::uint8_t>;

Bytes Table(std::initializer_list<std::pair<const char*, const char16_t*>> strings) {
    Tools::TxWriter writer;
    for (const auto& [name, text] : strings) {
        writer.Add(name, text);
    }
    return writer.Build();
}

// A std::u16string must not be built from a null pointer, so a failed lookup is turned into text
// that can be compared and printed.
std::u16string Text(const char16_t* text) {
    return text != nullptr ? std::u16string(text) : u"<null>";
}
std::u16string Find(const TxData& tx, const char* name) {
    return Text(tx.FindString(TxData::GetLocalizedStringHash(name)));
}

// Stores v with the high byte first, as the tables do: 0x1000 becomes 00 00 10 00. The vector must
// already reach at + 3.
void Put32(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        b[at + i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
    }
}

TEST(TextTxData, Hashes) {
    EXPECT_EQ(TxData::GetLocalizedStringHash(""), 0x811C9DC5u);
    EXPECT_EQ(TxData::GetLocalizedStringHash(nullptr), 0u);
    EXPECT_EQ(TxData::GetLocalizedStringHash("Title"), TxData::GetLocalizedStringHash("TITLE"));
    EXPECT_EQ(TxData::GetLocalizedStringHash("title"), TxData::GetFilenameHash("Title"));
    // Bytes of 0x80 and above count as negative: the upper bits flip too.
    EXPECT_EQ(TxData::GetLocalizedStringHash("\xE9"), (0x811C9DC5u * 0x01000193u) ^ 0xFFFFFFE9u);
}

// Bytes assembled by hand: a root with id 0x10 and a left child with id 0x08, texts "Hi" and "A".
TEST(TextTxData, ReadsAHandAssembledTable) {
    // After the 8-byte header, a node is an id, a text length in bytes, the text and two links.
    // The root at 8 has length 6 for "Hi" with its terminator, so its links start at 8 + 8 + 6 =
    // 22. The left one holds 0x1E, offset 30, where the second node begins, and 0xFFFFFFFF stands
    // for no child.
    Bytes b = {0x20, 0x20, 0x58, 0x54, 0, 0,   0, 1, 0,    0,    0,    0x10, 0,    0,    0,    6,   0,
               'H',  0,    'i',  0,    0, 0,   0, 0, 0x1E, 0xFF, 0xFF, 0xFF, 0xFF, 0,    0,    0,   0x08,
               0,    0,    0,    4,    0, 'A', 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    TxData tx;
    ASSERT_EQ(tx.OnLoad(b.data(), static_cast<std::uint32_t>(b.size()), "data\\Hand.tx"), 0);
    EXPECT_STREQ(tx.Resource(0).Error(), "");
    EXPECT_EQ(tx.Resource(0).NodeCount(), 2u);
    EXPECT_EQ(Text(tx.FindString(0x10)), u"Hi");
    EXPECT_EQ(Text(tx.FindString(0x08)), u"A");
    EXPECT_EQ(tx.FindString(0x09), nullptr);
    EXPECT_TRUE(tx.Ready(TxData::GetFilenameHash("hand.tx")));
}

TEST(TextTxData, FindsEveryStringOfAWrittenTable) {
    Tools::TxWriter writer;
    std::vector<std::string> names;
    for (int i = 0; i < 200; ++i) {
        names.push_back("Label_" + std::to_string(i));
        // Tails of 0 to 6 letters give the nodes different sizes, so their offsets are not evenly
        // spaced.
        writer.Add(names.back(), u"text " + std::u16string(static_cast<std::size_t>(i % 7), u'\u00E9'));
    }
    Bytes b = writer.Build();
    TxData tx;
    tx.OnLoad(b.data(), static_cast<std::uint32_t>(b.size()), "x\\Big.tx");
    ASSERT_EQ(tx.Resource(0).NodeCount(), 200u);
    for (int i = 0; i < 200; ++i) {
        EXPECT_EQ(Find(tx, names[static_cast<std::size_t>(i)].c_str()),
                  u"text " + std::u16string(static_cast<std::size_t>(i % 7), u'\u00E9'));
    }
    EXPECT_EQ(Find(tx, "Label_200"), u"<null>");
}

TEST(TextTxData, HigherSlotWinsWhateverTheLoadOrder) {
    Bytes a = Table({{"Title", u"first"}, {"OnlyA", u"a"}});
    Bytes b = Table({{"Title", u"second"}});
    TxData tx;
    EXPECT_EQ(tx.OnLoad(a.data(), static_cast<std::uint32_t>(a.size()), "d\\A.tx"), 0);
    EXPECT_EQ(tx.OnLoad(b.data(), static_cast<std::uint32_t>(b.size()), "d\\B.tx"), 1);
    EXPECT_EQ(Find(tx, "TITLE"), u"second");
    EXPECT_EQ(Find(tx, "OnlyA"), u"a");
    // Free slot 0 and load again: the later table now sits below the earlier one.
    tx.OnUnload(a.data());
    Bytes c = Table({{"Title", u"third"}});
    EXPECT_EQ(tx.OnLoad(c.data(), static_cast<std::uint32_t>(c.size()), "d\\C.tx"), 0);
    EXPECT_EQ(Find(tx, "Title"), u"second");
    EXPECT_FALSE(tx.Ready(TxData::GetFilenameHash("A.tx")));
}

TEST(TextTxData, EightSlotsReuseTheFirstFreedAndDropTheNinth) {
    std::vector<Bytes> tables;
    for (int i = 0; i < 10; ++i) {
        // The temporary name lives until the end of the full expression, which is long enough
        // because Table has returned the built bytes by then.
        tables.push_back(Table({{("S" + std::to_string(i)).c_str(), u"x"}}));
    }
    TxData tx;
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(tx.OnLoad(tables[i].data(), 64, ("t\\" + std::to_string(i)).c_str()), i);
    }
    {
        const Host::ReportCapture capture;
        EXPECT_EQ(tx.OnLoad(tables[8].data(), 64, "t\\8"), -1);
        EXPECT_NE(capture.Text().find("no free slot for the string table t\\8"), std::string::npos) << capture.Text();
    }
    EXPECT_EQ(Find(tx, "S8"), u"<null>");
    tx.OnUnload(tables[2].data());
    tx.OnUnload(tables[2].data());  // not held any more: no error
    EXPECT_EQ(tx.OnLoad(tables[9].data(), 64, "t\\9"), 2);
    EXPECT_EQ(Find(tx, "S9"), u"x");
}

TEST(TextTxData, WrongMagicVersionOrSizeKeepsTheSlotButFindsNothing) {
    Bytes version2 = Table({{"A", u"a"}});
    version2[7] = 2;
    Bytes magic = Table({{"A", u"a"}});
    magic[0] = 0x21;
    // With no strings added there is no node, so a search has no root to start from.
    Bytes header = Table({});
    TxData tx;
    tx.OnLoad(version2.data(), static_cast<std::uint32_t>(version2.size()), "dir\\V2.tx");
    tx.OnLoad(magic.data(), static_cast<std::uint32_t>(magic.size()), "dir\\Magic.tx");
    tx.OnLoad(header.data(), static_cast<std::uint32_t>(header.size()), "NoBackslash.tx");
    EXPECT_TRUE(tx.Ready(TxData::GetFilenameHash("v2.tx")));
    EXPECT_TRUE(tx.Ready(0));  // a name without a backslash hashes to 0
    EXPECT_EQ(Find(tx, "A"), u"<null>");
}

// A table of three nodes written by the writer: root "B" at 8, left "A", right "C".
struct TxTree {
    Bytes bytes = Table({{"A", u"a"}, {"B", u"b"}, {"C", u"c"}});
    std::vector<std::uint32_t> nodes;  // offsets in tree order: root, left, right
    // Follows the links as the writer stored them, high byte first, so the offsets must be
    // gathered before the bytes are loaded.
    TxTree() {
        nodes.push_back(8);
        for (std::size_t link = 0; link < 2; ++link) {
            nodes.push_back(Link(8, link));
        }
    }
    // The links come after the text, so their place depends on its length: with 4 text bytes the
    // root's links lie at 8 + 8 + 4 = 20 and at 24.
    [[nodiscard]] std::uint32_t LinkAt(std::uint32_t node, std::size_t link) const {
        std::uint32_t length = 0;
        for (int i = 0; i < 4; ++i) {
            length = length << 8 | bytes[node + 4 + i];
        }
        return node + 8 + length + static_cast<std::uint32_t>(link) * 4;
    }
    [[nodiscard]] std::uint32_t Link(std::uint32_t node, std::size_t link) const {
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i) {
            v = v << 8 | bytes[LinkAt(node, link) + i];
        }
        return v;
    }
};

// Cycles and shared nodes are caught by the ids. A link back to the root or to the node itself, or
// a right link to the smaller left child, breaks the order of a search tree, so these cases expect
// the same message.
TEST(TextTxData, RefusesBrokenTreesWithADiagnostic) {
    struct Case {
        const char* what;
        void (*breakIt)(TxTree&);
        const char* message;
    };
    // In the last case the root's 12 text bytes run from 16 to 27 and hold the id and length of a
    // second node at 20. That node's text is then the root's left link at 28, and its own left
    // link is the root's right one at 32.
    const Case cases[] = {
        {"child past the end", [](TxTree& t) { Put32(t.bytes, t.LinkAt(8, 0), 0x7FFFFFF0); }, "out of range"},
        {"negative child", [](TxTree& t) { Put32(t.bytes, t.LinkAt(8, 1), 0xFFFFFFF0); }, "out of range"},
        {"child into the header", [](TxTree& t) { Put32(t.bytes, t.LinkAt(8, 1), 4); }, "out of range"},
        {"odd child", [](TxTree& t) { Put32(t.bytes, t.LinkAt(8, 1), t.nodes[2] + 1); }, "misaligned"},
        {"cycle to the root", [](TxTree& t) { Put32(t.bytes, t.LinkAt(t.nodes[1], 0), 8); }, "search order"},
        {"self loop", [](TxTree& t) { Put32(t.bytes, t.LinkAt(t.nodes[2], 1), t.nodes[2]); }, "search order"},
        {"shared child", [](TxTree& t) { Put32(t.bytes, t.LinkAt(8, 1), t.nodes[1]); }, "search order"},
        {"text length past the end", [](TxTree& t) { Put32(t.bytes, t.nodes[2] + 4, 0x1000); }, "past the end"},
        {"text without terminator",
         [](TxTree& t) {
             // Four bytes cover both the letter and the zero unit after it, so no terminator is
             // left in the text.
             for (std::uint32_t i = 0; i < 4; ++i) {
                 t.bytes[t.nodes[1] + 8 + i] = 'x';
             }
         },
         "not terminated"},
        {"overlapping nodes",
         [](TxTree& t) {
             // The root's text field holds a whole second node, whose fields share the root's links.
             t.bytes = {0x20, 0x20, 0x58, 0x54, 0,    0,    0,    1,    0,    0,    0,    0x10, 0, 0,
                        0,    12,   0,    'H',  0,    0,    0,    0,    0,    8,    0,    0,    0, 4,
                        0,    0,    0,    20,   0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
         },
         "nodes overlap"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TxTree tree;
        ASSERT_EQ(tree.nodes.size(), 3u);
        c.breakIt(tree);
        const Bytes before = tree.bytes;
        TxData tx;
        Host::ReportCapture capture;
        // The slot number comes back even for a refused table, so 0 says nothing about success
        // here and the reason is read from Error().
        ASSERT_EQ(tx.OnLoad(tree.bytes.data(), static_cast<std::uint32_t>(tree.bytes.size()), "d\\Bad.tx"), 0);
        EXPECT_NE(std::string(tx.Resource(0).Error()).find(c.message), std::string::npos) << tx.Resource(0).Error();
        EXPECT_NE(capture.Text().find("Bad.tx: string table refused"), std::string::npos);
        EXPECT_TRUE(tx.Ready(TxData::GetFilenameHash("bad.tx")));
        EXPECT_EQ(Find(tx, "A"), u"<null>");
        EXPECT_EQ(Find(tx, "B"), u"<null>");
        EXPECT_EQ(tree.bytes, before);  // a refused table is left as it came
    }
}

TEST(TextTxData, EveryTruncationIsRefusedCleanly) {
    const Bytes good = Table({{"A", u"alpha"}, {"B", u"beta"}, {"C", u"gamma"}, {"D", u"delta"}});
    // Each cut is copied from the untouched good table, because loading can change the bytes it is
    // given.
    for (std::size_t size = 0; size < good.size(); ++size) {
        Bytes copy(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(size));
        copy.resize(good.size());  // the bytes are there, but the table says it is shorter
        TxData tx;
        Host::ReportCapture quiet;
        tx.OnLoad(copy.data(), static_cast<std::uint32_t>(size), "t\\Cut.tx");
        EXPECT_FALSE(tx.Resource(0).HasTree()) << size;
        EXPECT_EQ(Find(tx, "A"), u"<null>");
    }
}

TEST(TextTxData, TheSameBytesTakenInTwiceAreConvertedOnce) {
    Bytes b = Table({{"Name", u"Ann"}});
    TxData tx;
    EXPECT_EQ(tx.OnLoad(b.data(), static_cast<std::uint32_t>(b.size()), "a\\One.tx"), 0);
    // The first load has already converted these bytes in place. Converting them a second time
    // would spoil the ids and links, and the name would not be found.
    EXPECT_EQ(tx.OnLoad(b.data(), static_cast<std::uint32_t>(b.size()), "a\\Two.tx"), 1);
    EXPECT_EQ(Find(tx, "Name"), u"Ann");
    EXPECT_TRUE(tx.Ready(TxData::GetFilenameHash("two.tx")));
    // One call frees one slot, even though both hold the same address.
    tx.OnUnload(b.data());
    EXPECT_EQ(Find(tx, "Name"), u"Ann");  // the second slot still holds it
}

TEST(TextTxData, RundelDataBaseAnswersFromTheGameTables) {
    Bytes b = Table({{"FE_Play", u"Play"}});
    // This instance is shared by the whole program, so the slot number is not fixed in advance,
    // and the table must be unloaded before its bytes go out of scope.
    TxData& tx = TxData::Instance();
    const int slot = tx.OnLoad(b.data(), static_cast<std::uint32_t>(b.size()), "Game\\FrontEnd.tx");
    ASSERT_GE(slot, 0);
    const KRELL::CRundelDataBase& db = KRELL::gRundelDataBase;
    EXPECT_TRUE(db.Ready(KRELL::CRundelDataBase::g_pFrontend));
    EXPECT_EQ(Text(db.GetLocalizedString("fe_play", db.g_pFrontend)), u"Play");
    // The index is the hash itself as a signed number. It can be negative for a string that
    // exists, so compare it with -1 and not with zero.
    const std::int32_t index = db.GetStringIndex("FE_PLAY", nullptr);
    EXPECT_EQ(static_cast<std::uint32_t>(index), TxData::GetLocalizedStringHash("FE_Play"));
    EXPECT_EQ(Text(db.GetLocalizedString(index, nullptr)), u"Play");
    EXPECT_EQ(db.GetStringIndex("Missing", nullptr), -1);
    tx.OnUnload(b.data());
    EXPECT_FALSE(db.Ready("FrontEnd.tx"));
}

}  // namespace text_tx_data_test
