/*
 * Exercises package bookkeeping on objects built directly in code, with no package file read. The
 * tests follow how a package list orders, finds and unlinks packages, how one package keeps
 * library references, comments and its list of loads, and how a target list grows.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/engine/feng/fe_hash.h"
#include "frontend/engine/feng/fe_package.h"
#include "frontend/engine/feng/fe_package_list.h"
#include "frontend/engine/tests/fe_test_heap.h"

namespace {

using FEPackageTest = FEHeapTest;

FEPackage* Named(const char* name, std::int32_t priority, std::uint32_t controllers = 255) {
    auto* p = new ("test") FEPackage;
    p->SetName(name);
    p->Priority = priority;
    p->Controllers = controllers;
    return p;
}

TEST_F(FEPackageTest, PackageListKeepsPriorityOrderAndFindsByPad) {
    FEPackageList list;
    FEPackage* first5 = Named("A", 5);
    list.AddPackage(first5);
    list.AddPackage(Named("B", 1));
    FEPackage* second5 = Named("C", 5, 2);
    list.AddPackage(second5);
    list.AddPackage(Named("D", 3, 3));
    std::vector<std::string> order;
    for (auto* p = list.GetFirstPackage(); p != nullptr; p = static_cast<FEPackage*>(p->next)) {
        order.emplace_back(p->name);
    }
    // Added as A5, B1, C5, D3 and read back by rising priority; A and C tie at 5 and keep the
    // order they were added in.
    EXPECT_EQ(order, (std::vector<std::string>{"B", "D", "A", "C"}));
    // The name matches whatever its case, and pad 1 stands for the mask 1 << 1 = 2, exactly what C
    // was given.
    EXPECT_EQ(list.FindPackage("c", 1), second5);
    EXPECT_EQ(list.FindPackage("D", 1), nullptr);  // mask 3 is not exactly pad 1
    EXPECT_EQ(list.FindPackage("C", 40), nullptr);
    second5->pParentPackage = first5;
    // Clears the child's link before its parent is removed and deleted, so no package is left
    // pointing at freed memory.
    list.ReplaceParentLinks(first5, nullptr);
    EXPECT_EQ(second5->pParentPackage, nullptr);
    EXPECT_TRUE(list.RemovePackage(first5));
    EXPECT_FALSE(list.RemovePackage(first5));
    delete first5;
}

TEST_F(FEPackageTest, LibraryReferencesCommentsAndLoadLists) {
    FEPackage p;
    FEPackage library;
    library.SetFilename("lib.fng");
    EXPECT_TRUE(p.AddLibraryReference(10, 1, &library));
    EXPECT_TRUE(p.AddLibraryReference(11, 2, &library));
    EXPECT_TRUE(p.AddLibraryReference(12, 3, &library));
    // GUID 11 already has a reference, so a second is refused even with a different second
    // argument.
    EXPECT_FALSE(p.AddLibraryReference(11, 9, &library));
    // Three references to the same library share one entry.
    EXPECT_EQ(p.LibrariesUsed.GetNumElements(), 1u);
    EXPECT_TRUE(p.RemoveLibraryReference(11));
    ASSERT_EQ(p.NumLibRefs, 2u);
    // Removing the middle reference closes the gap and keeps the order: 10, 11, 12 becomes 10, 12.
    EXPECT_EQ(p.pLibRefs[0].ObjGUID, 10u);
    EXPECT_EQ(p.pLibRefs[1].ObjGUID, 12u);
    EXPECT_EQ(p.pLibRefs[1].PackNameHash, FEHashUpper("lib.fng"));
    p.RemoveLibraryReference(10);
    p.RemoveLibraryReference(12);
    p.PurgeUnusedPackageLibraries();
    EXPECT_EQ(p.LibrariesUsed.GetNumElements(), 0u);

    p.SetComment(7, "short");
    p.SetComment(7, "a longer comment");
    EXPECT_STREQ(p.FindComment(7), "a longer comment");
    p.SetComment(7, "");
    EXPECT_EQ(p.FindComment(7), nullptr);

    // Without load responses the result is null, not an empty array.
    EXPECT_EQ(p.GetLoadPackageDescArray(), nullptr);
    auto* r = new FEMessageResponse;
    r->SetCount(3);
    r->pResponseList[0].ResponseID = 515;  // not a load
    r->pResponseList[1].ResponseID = 512;
    r->SetParamName(1, "Next");
    r->pResponseList[2].ResponseID = 516;
    r->SetParamName(2, "Other");
    p.Responses.AddTail(r);
    FELoadPackageDescArray* loads = p.GetLoadPackageDescArray();
    ASSERT_NE(loads, nullptr);
    // Only 512 and 516 are gathered, in response order, so entry 0 comes from response 1.
    ASSERT_EQ(loads->Num, 2u);
    EXPECT_STREQ(loads->Entries()[0].pPackageName, "Next");
    EXPECT_EQ(loads->Entries()[1].Type, 516u);
    FEPackage::FreeLoadPackageDescArray(loads);
}

TEST_F(FEPackageTest, TargetListsGrowByOne) {
    FEMsgTargetList list;
    list.Allocate(3);
    for (int i = 0; i < 4; ++i) {
        // The fourth append exceeds the 3 allocated slots and adds just one, giving 4.
        list.AppendTarget(nullptr);
    }
    EXPECT_EQ(list.Alloc, 4u);
    EXPECT_EQ(list.Count, 4u);
    list.Allocate(0);
}

}  // namespace
