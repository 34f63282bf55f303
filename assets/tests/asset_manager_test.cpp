/*
 * Tests of the asset manager: handlers prepare an asset's data, clients are told when it comes and
 * goes, and the list keeps one main record per identity plus duplicates for further copies.
 * Recording handlers and clients write their calls into one shared log, so the tests check the
 * order of calls across objects as well as their arguments. Data pointers are never real assets;
 * their addresses tell the copies apart.
 */
#include "assets/manager/asset_manager.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "foundation/hash/elf_hash.h"
#include "platform/os/os_report.h"

namespace asset_manager_test {

using Log = std::vector<std::string>;

// Formats a call as who.what(data,size), for example h.Init(first,5). The data is printed as a
// string, so a buffer passed to a recording object must be NUL-terminated.
std::string Event(const char* who, const char* what, const void* data, std::uint32_t size) {
    char text[96];
    std::snprintf(text, sizeof text, "%s.%s(%s,%u)", who, what,
                  data == nullptr ? "null" : static_cast<const char*>(data), size);
    return text;
}

// Logs the calls it gets and answers IsType, Relocate and Init from three flags, so a test can
// make it refuse at a chosen step. The log is held by reference and must outlive the handler.
class RecordingHandler : public cVoskAssetHandler {
public:
    RecordingHandler(const char* name, Log& log) : mName(name), mLog(log) {}
    bool IsType(void* data, std::uint32_t size, cVoskFileIdentifier*) override {
        mLog.push_back(Event(mName, "IsType", data, size));
        return mAccepts;
    }
    bool Relocate(void* data, std::uint32_t size, cVoskFileIdentifier*) override {
        mLog.push_back(Event(mName, "Relocate", data, size));
        return mRelocates;
    }
    bool Delocate(void* data, std::uint32_t size, cVoskFileIdentifier*) override {
        mLog.push_back(Event(mName, "Delocate", data, size));
        return true;
    }
    bool Init(void* data, std::uint32_t size, cVoskFileIdentifier*) override {
        mLog.push_back(Event(mName, "Init", data, size));
        return mInits;
    }
    bool DeInit(void* data, std::uint32_t size, cVoskFileIdentifier*) override {
        mLog.push_back(Event(mName, "DeInit", data, size));
        return true;
    }
    const char* mName;
    Log& mLog;
    bool mAccepts = true;
    bool mRelocates = true;
    bool mInits = true;
};

// Writes what it is told into the same kind of log, which makes the order between handler and
// client calls visible.
class RecordingClient : public cVoskAssetClient {
public:
    RecordingClient(const char* name, Log& log) : mName(name), mLog(log) {}
    void OnLoad(void* data, std::uint32_t size, cVoskFileIdentifier*) override {
        mLog.push_back(Event(mName, "OnLoad", data, size));
    }
    void OnUnLoad(void* data, std::uint32_t size, cVoskFileIdentifier*) override {
        mLog.push_back(Event(mName, "OnUnLoad", data, size));
    }
    void OnRelocate(void* data, std::uint32_t size, cVoskFileIdentifier*) override {
        mLog.push_back(Event(mName, "OnRelocate", data, size));
    }
    const char* mName;
    Log& mLog;
};

class AssetManagerTest : public ::testing::Test {
protected:
    AssetManagerTest() : mList(std::make_unique<cVoskAssetList>()), mManager(mList.get()) { mManager.Init(nullptr); }

    static cVoskFileIdentifier Id(const char* path, const char* type) {
        cVoskFileIdentifier id;
        id.SetFileName(path, type);
        return id;
    }

    // Must stay declared before mManager: the manager is constructed with this list's pointer, and
    // members are built in declaration order and destroyed in reverse.
    std::unique_ptr<cVoskAssetList> mList;
    cVoskAssetManager mManager;
    Log mLog;
    char mFirst[8] = "first";
    char mSecond[8] = "second";
};

TEST(VoskFileIdentifier, NameHashUsesTheBaseNameUpToTheFirstDot) {
    const std::uint32_t plain = ELFHASH::BuildHash("board");
    EXPECT_EQ(cVoskFileIdentifier::NameHashOf("board"), plain);
    // The directory ends at the last separator of either kind, the name at its first dot, and case
    // is ignored, which leaves "board".
    EXPECT_EQ(cVoskFileIdentifier::NameHashOf("Data/Models\\BOARD.big.qv3"), plain);
    EXPECT_EQ(cVoskFileIdentifier::NameHashOf(nullptr), 0u);
    // Only 57 characters of the base name count.
    const std::string longName(70, 'x');
    EXPECT_EQ(cVoskFileIdentifier::NameHashOf(("dir/" + longName).c_str()),
              ELFHASH::BuildHash(std::string(57, 'x').c_str()));
    // A leading dot in the type makes no difference.
    EXPECT_EQ(cVoskFileIdentifier::TypeHashOf(".gfn"), cVoskFileIdentifier::TypeHashOf("gfn"));

    cVoskFileIdentifier id;
    id.SetFileName(nullptr, "TX");
    EXPECT_EQ(id.mNameHash, 0u);  // a null path changes nothing
    id.SetFileName("a/b.tx", "TX");
    // The overload taking a hash replaces both hashes but leaves the earlier file name pointer as
    // it was.
    id.SetFileName(0x1234u, "GLY");
    EXPECT_STREQ(id.mpFileName, "a/b.tx");
    EXPECT_EQ(id.mNameHash, 0x1234u);
    EXPECT_EQ(id.mExtHash, ELFHASH::BuildHash("GLY"));
}

TEST_F(AssetManagerTest, ClientAttachedBeforeTheAssetIsToldOnceWhenItArrives) {
    RecordingHandler handler("h", mLog);
    mManager.AssetHandlerAdd(&handler, "TX");
    RecordingClient client("c", mLog);
    // The path strings/menu.tx and the names menu.tx and menu used below are one identity, since
    // only the base name up to the first dot is hashed.
    mManager.AssetClientAdd(&client, Id("strings/menu.tx", "TX"));
    EXPECT_FALSE(client.IsLoaded());
    EXPECT_TRUE(mLog.empty());

    ASSERT_TRUE(mManager.AssetLoad(mFirst, 5, Id("menu.tx", "TX")));
    // The client comes last, so it never sees data that the handler has not relocated and
    // initialised.
    EXPECT_EQ(mLog, (Log{"h.IsType(first,5)", "h.Relocate(first,5)", "h.Init(first,5)", "c.OnLoad(first,5)"}));
    EXPECT_EQ(client.mpData, mFirst);
    EXPECT_EQ(client.mSize, 5u);

    // A client attached afterwards is told at once.
    mLog.clear();
    RecordingClient late("late", mLog);
    mManager.AssetClientAdd(&late, Id("menu", "TX"));
    EXPECT_EQ(mLog, (Log{"late.OnLoad(first,5)"}));

    // Unloading: clients first, then DeInit and Delocate; all with a size of 0.
    mLog.clear();
    mManager.AssetUnLoad(mFirst, 5, Id("menu.tx", "TX"));
    // Clients are told in reverse order of attaching: late came second and hears first.
    EXPECT_EQ(mLog, (Log{"late.OnUnLoad(first,0)", "c.OnUnLoad(first,0)", "h.IsType(first,0)", "h.DeInit(first,0)",
                         "h.Delocate(first,0)"}));
    EXPECT_FALSE(client.IsLoaded());

    // The record stays for its clients; the asset arriving again tells them again.
    mLog.clear();
    ASSERT_TRUE(mManager.AssetLoad(mSecond, 6, Id("menu.tx", "TX")));
    // The first client attached is the last one told, hence the final log entry.
    EXPECT_EQ(mLog.back(), "c.OnLoad(second,6)");
    mManager.AssetClientRemove(&late);
    mManager.AssetClientRemove(&client);
    // Removing a client from a loaded asset tells it of an unload too, here with the real size 6
    // and not 0.
    EXPECT_EQ(mLog.back(), "c.OnUnLoad(second,6)");
    EXPECT_EQ(mList->Count(), 1u);  // the record stays with its data
}

TEST_F(AssetManagerTest, SecondCopyBecomesADuplicateAndClientsMoveBackWhenItLeaves) {
    const cVoskFileIdentifier id = Id("board.qv3", "QV3");
    ASSERT_TRUE(mManager.AssetLoad(mFirst, 5, id));
    ASSERT_TRUE(mManager.AssetLoad(mSecond, 6, id));
    // The count covers main records only; the second copy appears in the duplicate count.
    EXPECT_EQ(mList->Count(), 1u);
    EXPECT_EQ(mList->DuplicateCount(), 1u);

    RecordingClient client("c", mLog);
    mManager.AssetClientAdd(&client, id);
    EXPECT_EQ(mLog, (Log{"c.OnLoad(second,6)"}));  // the newest copy

    mLog.clear();
    mManager.AssetUnLoad(mSecond, 6, id);
    // The client first lets go of the leaving copy and is then pointed at the remaining one, with
    // that copy's real size. No handler is registered, so no handler calls appear.
    EXPECT_EQ(mLog, (Log{"c.OnUnLoad(second,0)", "c.OnRelocate(first,5)"}));
    EXPECT_EQ(client.mpData, mFirst);
    EXPECT_EQ(mList->DuplicateCount(), 0u);
    // The client now hangs from the main record, so later unloads of that copy will reach it.
    EXPECT_EQ(mList->Find(id)->mpClients, &client);
}

TEST_F(AssetManagerTest, UnloadingTheMainCopyPromotesTheDuplicateWithItsClients) {
    const cVoskFileIdentifier id = Id("board.qv3", "QV3");
    ASSERT_TRUE(mManager.AssetLoad(mFirst, 5, id));
    ASSERT_TRUE(mManager.AssetLoad(mSecond, 6, id));
    RecordingClient client("c", mLog);
    mManager.AssetClientAdd(&client, id);

    mLog.clear();
    // The main record goes while its duplicate stays. The duplicate has to take over the main
    // place, since Find must keep returning a main record for the identity.
    mManager.AssetUnLoad(mFirst, 5, id);
    EXPECT_TRUE(mLog.empty());  // the first copy had no clients
    cVoskAsset* main = mList->Find(id);
    ASSERT_NE(main, nullptr);
    EXPECT_FALSE(mList->IsDuplicate(main));
    EXPECT_EQ(main->mpData, mSecond);
    EXPECT_EQ(main->mpClients, &client);
    // The client's back pointer must follow the promotion, or it would still name the duplicate
    // record just given up.
    EXPECT_EQ(client.mpAsset, main);
    EXPECT_EQ(mList->Count(), 1u);
    EXPECT_EQ(mList->DuplicateCount(), 0u);

    mManager.AssetUnLoad(mSecond, 6, id);
    // With no copy left to move to, the client gets only the unload.
    EXPECT_EQ(mLog, (Log{"c.OnUnLoad(second,0)"}));
    // Unloading what is not there changes nothing.
    mManager.AssetUnLoad(mSecond, 6, id);
    mManager.AssetUnLoad(mFirst, 5, Id("other", "QV3"));
    EXPECT_EQ(mLog.size(), 1u);
}

TEST_F(AssetManagerTest, LaterHandlerIsAskedFirstAndRefusalsFallThrough) {
    RecordingHandler early("early", mLog);
    RecordingHandler later("later", mLog);
    mManager.AssetHandlerAdd(&early, ".gfn");
    // The type is given once with a dot and once without, yet both handlers end up under the same
    // type.
    mManager.AssetHandlerAdd(&later, "gfn");
    // A null handler or a null type is ignored; neither call leaves a trace in the log checked
    // below.
    mManager.AssetHandlerAdd(nullptr, "gfn");
    mManager.AssetHandlerAdd(&later, nullptr);
    later.mAccepts = false;
    ASSERT_TRUE(mManager.AssetLoad(mFirst, 5, Id("font", "gfn")));
    // The refusing handler is asked nothing beyond IsType, and the one that accepts carries out
    // the remaining steps alone.
    EXPECT_EQ(mLog, (Log{"later.IsType(first,5)", "early.IsType(first,5)", "early.Relocate(first,5)",
                         "early.Init(first,5)"}));

    // Removed handlers are no longer asked; an asset without a handler is still accepted.
    mManager.AssetHandlerRemove(&early);
    mManager.AssetHandlerRemove(&later);
    mLog.clear();
    RecordingClient client("c", mLog);
    ASSERT_TRUE(mManager.AssetLoad(mSecond, 6, Id("font2", "gfn")));
    mManager.AssetClientAdd(&client, Id("font2", "gfn"));
    EXPECT_EQ(mLog, (Log{"c.OnLoad(second,6)"}));
}

TEST_F(AssetManagerTest, RefusedAssetIsNotReportedToClients) {
    // One pass refuses in Relocate, the other in Init, each with its own list and manager so that
    // nothing carries over.
    for (const bool relocateFails : {true, false}) {
        Log log;
        auto list = std::make_unique<cVoskAssetList>();
        cVoskAssetManager manager(list.get());
        manager.Init(nullptr);
        RecordingHandler handler("h", log);
        (relocateFails ? handler.mRelocates : handler.mInits) = false;
        manager.AssetHandlerAdd(&handler, "TX");
        RecordingClient client("c", log);
        manager.AssetClientAdd(&client, Id("menu", "TX"));
        EXPECT_FALSE(manager.AssetLoad(mFirst, 5, Id("menu", "TX")));
        // The refused step is the last entry: no further handler step follows, and OnLoad is not
        // sent.
        EXPECT_EQ(log.back(), relocateFails ? "h.Relocate(first,5)" : "h.Init(first,5)");
        EXPECT_FALSE(client.IsLoaded());
        // The record exists because the waiting client created it, so Find returns it even though
        // its data was refused.
        EXPECT_FALSE(list->Find(Id("menu", "TX"))->IsLoaded());
        // Unloading a refused asset calls neither the clients nor the handler.
        log.clear();
        manager.AssetUnLoad(mFirst, 5, Id("menu", "TX"));
        EXPECT_TRUE(log.empty());
    }
}

// Identities made to share one bucket: the probe run, the bucket's last index and its shrinking.
TEST_F(AssetManagerTest, CollidingIdentitiesProbeAndReleaseWithinTheirBucket) {
    std::vector<cVoskFileIdentifier> ids;
    for (std::uint32_t i = 0; i < 40; ++i) {
        cVoskFileIdentifier id;
        // Successive names hash to 0x500, 0x1500, 0x2500 and so on: distinct identities that
        // differ only above the low 12 bits. The assertion below confirms the shared bucket,
        // without which the test would not exercise probing.
        id.mNameHash = 0x00000500u + (i << 12);  // bucket 0x50 for every one
        id.mExtHash = 0x7;
        ASSERT_EQ(cVoskAssetList::Bucket(id), 0x50u);
        ids.push_back(id);
    }
    std::vector<char> data(40);
    for (std::size_t i = 0; i < ids.size(); ++i) {
        ASSERT_TRUE(mManager.AssetLoad(&data[i], 1, ids[i]));
    }
    for (std::size_t i = 0; i < ids.size(); ++i) {
        ASSERT_NE(mList->Find(ids[i]), nullptr) << i;
        EXPECT_EQ(mList->Find(ids[i])->mpData, &data[i]);
    }
    // Remove from the end of the run: the later ones are still found after the earlier leave.
    for (std::size_t i = ids.size(); i-- > 0;) {
        mManager.AssetUnLoad(&data[i], 1, ids[i]);
        EXPECT_EQ(mList->Find(ids[i]), nullptr);
        // After each removal the remaining identities are looked up again, so a run cut too short
        // is noticed at the step that caused it.
        for (std::size_t j = 0; j < i; ++j) {
            ASSERT_NE(mList->Find(ids[j]), nullptr) << i << " " << j;
        }
    }
    EXPECT_EQ(mList->Count(), 0u);
}

TEST_F(AssetManagerTest, FullTablesAndEmptyNamesAreRefusedWithADiagnostic) {
    Host::ReportCapture capture;
    // One element more than there are records gives the refused asset an address of its own. The
    // elements are zero, so a client logs them as empty strings.
    std::vector<char> data(cVoskAssetList::kRecords + 1);
    cVoskFileIdentifier id;
    id.mExtHash = 1;
    for (std::uint32_t i = 0; i < cVoskAssetList::kRecords; ++i) {
        // Starts at 1 because a name hash of 0 counts as empty and would be refused.
        id.mNameHash = i + 1;
        ASSERT_TRUE(mManager.AssetLoad(&data[i], 1, id));
    }
    id.mNameHash = cVoskAssetList::kRecords + 1;
    EXPECT_FALSE(mManager.AssetLoad(&data.back(), 1, id));
    EXPECT_NE(capture.Text().find("asset table full"), std::string::npos);

    // Duplicates: 256 extra copies at most.
    id.mNameHash = 1;
    for (std::uint32_t i = 0; i < cVoskAssetList::kDuplicates; ++i) {
        // Identity 1 already has data[0] as its main copy; the duplicates are data[1] to
        // data[256].
        ASSERT_TRUE(mManager.AssetLoad(&data[i + 1], 1, id));
    }
    EXPECT_FALSE(mManager.AssetLoad(&data[300], 1, id));
    EXPECT_NE(capture.Text().find("no free duplicate record"), std::string::npos);

    // Unloading the main copy with the table full still promotes a duplicate, and its client stays told.
    RecordingClient client("c", mLog);
    mManager.AssetClientAdd(&client, id);
    // A new client is given the newest copy, which is the last duplicate added.
    ASSERT_EQ(client.mpData, &data[cVoskAssetList::kDuplicates]);
    mManager.AssetUnLoad(&data[0], 1, id);
    const cVoskAsset* main = mList->Find(id);
    ASSERT_NE(main, nullptr);
    EXPECT_FALSE(mList->IsDuplicate(main));
    // The newest duplicate is promoted, not the oldest, so the client attached to it keeps its
    // data.
    EXPECT_EQ(main->mpData, &data[cVoskAssetList::kDuplicates]);
    EXPECT_EQ(client.mpAsset, main);
    // The promoted copy takes the place of the one that left, so the table is exactly as full as
    // before and one duplicate record is free.
    EXPECT_EQ(mList->Count(), cVoskAssetList::kRecords);
    EXPECT_EQ(mList->DuplicateCount(), cVoskAssetList::kDuplicates - 1);
    mManager.AssetUnLoad(&data[cVoskAssetList::kDuplicates], 1, id);
    EXPECT_EQ(client.mpData, &data[cVoskAssetList::kDuplicates - 1]);  // moved on to the next copy

    // The name hash is left at its initial 0, and only the type is set.
    cVoskFileIdentifier empty;
    empty.mExtHash = 1;
    EXPECT_FALSE(mManager.AssetLoad(&data[0], 1, empty));
    EXPECT_NE(capture.Text().find("empty name hash"), std::string::npos);
}

}  // namespace asset_manager_test
