/*
 * Checks the name hashing and comparison functions, then the linked list that finds and sorts
 * nodes by name. For the list tests, Add allocates a node on the test heap, names it and appends
 * it, and Names flattens the list into strings so that a whole order is compared at once. The
 * tests delete only a node they have taken out with RemNode; those still linked are left to the
 * list.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/engine/feng/fe_hash.h"
#include "frontend/engine/feng/fe_list.h"
#include "frontend/engine/tests/fe_test_heap.h"

namespace {

TEST(FEHashTest, HashesAndCharacterFunctions) {
    EXPECT_EQ(FEHashUpper("Init"), 0x001744B3u);
    // Null and empty text both give the hash's starting value, so neither can be told from the
    // other by hash.
    EXPECT_EQ(FEHashUpper(nullptr), 0xFFFFFFFFu);
    EXPECT_EQ(FEHashUpper(""), 0xFFFFFFFFu);
    EXPECT_EQ(FEHashUpper("a"), FEHashUpper("A"));
    EXPECT_NE(FEHash("a"), FEHash("A"));
    // Bytes from 0x80 count as 128 to 255, and only 'a'..'z' fold.
    EXPECT_EQ(FEHashUpper("\xE9"), 0xFFFFFFFFu * 33u + 0xE9u);
    // '{' directly follows 'z', so this tests the upper end of the folded range.
    EXPECT_EQ(FEUpperCase('{'), '{');
    EXPECT_EQ(FELowerCase('Q'), 'q');
    EXPECT_EQ(FEStricmp("abc", "ABC"), 0);
    EXPECT_LT(FEStricmp("ab", "abc"), 0);
    // As a signed byte 0x80 is -128, which sorts before 'a' at 97. This is the opposite of the
    // hash, which takes bytes as unsigned.
    EXPECT_LT(FEStricmp("\x80", "a"), 0);  // bytes compare as signed
    EXPECT_TRUE(FEStrInStr("abc", "bc"));
    EXPECT_FALSE(FEStrInStr("abc", "cd"));
    EXPECT_FALSE(FEStrInStr("abc", "x"));
}

// A package's file name and the name its file holds are one name, in any case.
TEST(FEHashTest, PackageNamesMatchWithOrWithoutTheirExtension) {
    const struct {
        const char* a;
        const char* b;
        bool match;
    } cases[] = {
        {"LanguageSelect.fng", "LanguageSelect", true},
        {"languageselect", "LANGUAGESELECT.FNG", true},
        {"Menu.fng", "Menu.FNG", true},
        {"Menu.fng", "Menu.fng.fng", false},  // only one extension comes off
        {"Menu", "Menus", false},
        {"Menu.fng", "Menu.fn", false},
        {".fng", "", false},  // a bare extension is a name of its own
        {"Menu", nullptr, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FEPackageNamesMatch(c.a, c.b), c.match) << c.a << " / " << (c.b != nullptr ? c.b : "null");
        // Only matching names must share a hash. Pairs that don't match are left out, because
        // unequal names may collide.
        if (c.match) {
            EXPECT_EQ(FEPackageNameHash(c.a), FEPackageNameHash(c.b)) << c.a;
        }
    }
    EXPECT_EQ(FEPackageNameHash("LanguageSelect.fng"), FEHashUpper("LanguageSelect"));
}

struct Named : FENode {};

class FEListTest : public FEHeapTest {
protected:
    FENode* Add(FEList& list, const char* name) {
        auto* node = new ("test") Named;
        node->SetName(name);
        list.AddTail(node);
        return node;
    }
    static std::vector<std::string> Names(const FEList& list) {
        std::vector<std::string> out;
        for (auto* n = static_cast<FENode*>(list.GetHead()); n != nullptr; n = n->GetNext()) {
            // An unnamed node has a null name, which can't be made into a string, so a dash stands
            // in for it.
            out.emplace_back(n->name != nullptr ? n->name : "-");
        }
        return out;
    }
};

TEST_F(FEListTest, LinksCountsAndPoison) {
    FEList list;
    FENode* a = Add(list, "a");
    FENode* b = Add(list, "b");
    auto* head = new ("test") Named;
    head->SetName("h");
    // A null predecessor puts the node at the head.
    list.AddNode(nullptr, head);
    EXPECT_EQ(Names(list), (std::vector<std::string>{"h", "a", "b"}));
    EXPECT_EQ(list.ElementNumber(b), 2);
    // Positions count from zero, so with three nodes index 3 is already past the end. The unsigned
    // suffix picks the lookup by position over the one by name.
    EXPECT_EQ(list.FindNode(3u), nullptr);
    EXPECT_EQ(list.FindNode(1u), a);

    ASSERT_EQ(list.RemNode(a), a);
    // Both links of a removed node are set to the poison value, not to null, which a linked tail
    // also has as its next.
    EXPECT_EQ(a->next, FEMinNode::kPoison);
    EXPECT_EQ(a->prev, FEMinNode::kPoison);
    EXPECT_FALSE(list.IsInList(a));
    EXPECT_EQ(list.RemNode(nullptr), nullptr);
    EXPECT_EQ(list.GetNumElements(), 2u);
    delete a;

    FEList empty;
    EXPECT_EQ(empty.RemHead(), nullptr);
    FENode* only = Add(empty, "o");
    EXPECT_EQ(empty.GetHead(), only);
    EXPECT_EQ(empty.GetTail(), only);
}

TEST_F(FEListTest, SwapCases) {
    FEList list;
    FENode* a = Add(list, "a");
    FENode* b = Add(list, "b");
    FENode* c = Add(list, "c");
    FENode* d = Add(list, "d");
    list.Swap(a, c);
    EXPECT_EQ(Names(list), (std::vector<std::string>{"c", "b", "a", "d"}));
    // These two are neighbours and d is the tail, so the tail must move as well.
    list.Swap(a, d);
    EXPECT_EQ(Names(list), (std::vector<std::string>{"c", "b", "d", "a"}));
    // Here the second argument stands before the first and is the head.
    list.Swap(b, c);
    EXPECT_EQ(Names(list), (std::vector<std::string>{"b", "c", "d", "a"}));
    list.Swap(nullptr, d);  // the other node moves to the head
    EXPECT_EQ(Names(list), (std::vector<std::string>{"d", "b", "c", "a"}));
    EXPECT_EQ(list.GetTail(), a);
}

TEST_F(FEListTest, FindByNameFoldsCaseAndMatchesUnnamedOnlyForNull) {
    FEList list;
    Add(list, "Alpha");
    FENode* unnamed = Add(list, nullptr);
    FENode* second = Add(list, "ALPHA");
    EXPECT_EQ(list.FindNode("alpha"), list.GetHead());
    // Starting from the node after the head passes over the first match, which is how a caller
    // steps through nodes of equal name.
    EXPECT_EQ(list.FindNode("alpha", static_cast<FENode*>(list.GetHead()->next)), second);
    EXPECT_EQ(list.FindNode(nullptr), unnamed);
    EXPECT_EQ(list.FindNode("beta"), nullptr);
    EXPECT_EQ(unnamed->nameHash, 0xFFFFFFFFu);
}

TEST_F(FEListTest, SortAlphaIsStableAndPutsUnnamedFirst) {
    struct Case {
        std::vector<const char*> in;
        std::vector<std::string> out;
    };
    // Names that differ only in case compare equal and must keep their input order: "A" stays
    // before "a" in the first case, and "b" before "B" in the second. "ab" sorts before "abc" as
    // the shorter prefix.
    const Case cases[] = {
        {{"b", nullptr, "A", "a"}, {"-", "A", "a", "b"}},
        {{"abc", "ab", "b", "B", "a"}, {"a", "ab", "abc", "b", "B"}},
        {{"z", "y", "x", "w", "v", "u"}, {"u", "v", "w", "x", "y", "z"}},
        {{}, {}},
        {{"only"}, {"only"}},
    };
    for (const Case& c : cases) {
        FEList list;
        for (const char* name : c.in) {
            Add(list, name);
        }
        list.SortAlpha();
        EXPECT_EQ(Names(list), c.out);
        EXPECT_EQ(list.GetNumElements(), c.out.size());
        if (list.GetTail() != nullptr) {
            // Names follows the next links alone and would not notice a tail pointer left on the
            // wrong node.
            EXPECT_EQ(list.GetTail()->next, nullptr);
        }
    }
}

TEST_F(FEListTest, NameCopiesAreTaggedAndAFailedCopyLeavesNoName) {
    FEList list;
    FENode* n = Add(list, "Named");
    EXPECT_EQ(heap.LiveWithTag("FENode::SetName"), 1);
    heap.refuseAfter = 0;
    EXPECT_FALSE(n->SetName("Other"));
    // The old name is not kept when the copy fails: the node ends up unnamed, with the hash of
    // null text, so name and hash still agree.
    EXPECT_EQ(n->name, nullptr);
    EXPECT_EQ(n->nameHash, 0xFFFFFFFFu);
    heap.refuseAfter = -1;
}

}  // namespace
