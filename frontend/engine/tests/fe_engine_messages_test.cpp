/*
 * Checks how the engine delivers queued messages and carries out the responses that packages and
 * objects attach to them. Each test writes its response lists as package text, loads the package
 * through the recording interface, queues messages and runs ProcessMessageQueue. It then looks at
 * what the game was told or at the state of the package, object or engine. Loading and earlier
 * steps may send notifications too, so tests that compare a second round clear the recorded ones
 * first.
 */
#include <gtest/gtest.h>

#include "frontend/engine/feng/fe_list_box.h"
#include "frontend/engine/tests/fe_engine_fixture.h"

namespace {

// One response. A name that is not empty is written in place of param, and the defaults let
// responses without operands be given as {1280}.
struct R {
    std::uint32_t id;
    std::uint32_t param = 0;
    std::uint32_t target = 0;
    std::string name = "";
};

// Response lists in their chunk: "MsgR" for an object, "PkgR" for the package (one chunk of each counts).
using Lists = std::vector<std::pair<std::uint32_t, std::vector<R>>>;
// Each message gets its ID and the count of its responses, then each response gives its ID, its
// operand and its target. {0x10, {{2, 0x11}}} becomes Mi 16, MC 1, Ri 2, Ru 17, Rt 0. The count
// comes from the list, so the two cannot disagree.
std::string Responses(const char* chunk, const Lists& lists) {
    std::string text = std::string(" chunk ") + chunk + " {\n";
    for (const auto& [msg, list] : lists) {
        text += " tag Mi u32 " + std::to_string(msg) + "\n tag MC u32 " + std::to_string(list.size()) + "\n";
        for (const R& r : list) {
            text += " tag Ri u32 " + std::to_string(r.id) + "\n";
            text +=
                r.name.empty() ? " tag Ru u32 " + std::to_string(r.param) + "\n" : " tag Rs str \"" + r.name + "\"\n";
            text += " tag Rt u32 " + std::to_string(r.target) + "\n";
        }
    }
    return text + " }\n";
}

// A script with a header and no tracks, enough for an object to have it as its current script.
std::string Script(std::uint32_t id) {
    return " chunk Scrp {\n tag Sh u32 " + std::to_string(id) + " i32 100 u32 0 u32 0\n }\n";
}

constexpr std::uint32_t kInit = 0x001744B3;
// The response that sends its operand to the game as a message.
constexpr std::uint32_t kToGame = 2;
// This is -2 as an unsigned word.
constexpr std::uint32_t kAll = 0xFFFFFFFEu;

class FEEngineMessagesTest : public FEEngineTest {
protected:
    // Returns null when the engine refuses the package, so callers check the result before using
    // it.
    FEPackage* Load(const std::string& name, const std::string& objects, const std::string& extra = "",
                    std::int32_t level = 0, std::uint32_t mask = 1) {
        iface.Serve(name, FEPackageText(name, objects, extra));
        return engine->PushPackage(name.c_str(), level, mask, false, nullptr, nullptr);
    }
    [[nodiscard]] std::vector<std::uint32_t> GameMessages() const {
        std::vector<std::uint32_t> ids;
        for (const auto& n : iface.game) {
            ids.push_back(n.msg);
        }
        return ids;
    }
};

TEST_F(FEEngineMessagesTest, MessagesQueuedWhileDeliveringArriveInTheSameCallInOrder) {
    FEPackage* p = Load("P", "", Responses("PkgR", {{0x10, {{kToGame, 0x11}}}}));
    ASSERT_NE(p, nullptr);
    engine->QueueMessage(0x10, nullptr, p, nullptr, kAll, 0);
    engine->QueueMessage(0x20, nullptr, p, nullptr, FEMsgTarget::kGame, 0);
    engine->ProcessMessageQueue();
    // 0x20 was already waiting when the response to 0x10 queued 0x11, so 0x11 arrives behind it,
    // yet within the same call.
    EXPECT_EQ(GameMessages(), (std::vector<std::uint32_t>{0x20, 0x11}));
    EXPECT_EQ(engine->MsgQ.GetNumElements(), 0);
}

TEST_F(FEEngineMessagesTest, ConditionalsBranchOnTheCurrentScriptAtTheirOwnLevel) {
    // 0x30 plays script A; 0x31 plays B; 0x40 runs the nested conditional.
    const Lists lists = {{0x30, {{0, 0xA}}},
                         {0x31, {{0, 0xB}}},
                         {0x40,
                          {{768, 0xA},
                           {768, 0xB},
                           {kToGame, 3},
                           {1280},
                           {kToGame, 4},
                           {1281},
                           {kToGame, 5},
                           {1280},
                           {769, 0xB},
                           {kToGame, 6},
                           {1281},
                           {1281},
                           {kToGame, 7}}}};
    // The object needs all three scripts: kInit so that it starts on neither A nor B, and the
    // others as targets for 0x30 and 0x31.
    const std::string object =
        FEObjectText(1, 1, 0x1, 0, Script(kInit) + Script(0xA) + Script(0xB), Responses("MsgR", lists));
    FEPackage* p = Load("P", object);
    ASSERT_NE(p, nullptr);
    FEObject* o = p->FindObjectByGUID(1);
    struct Case {
        std::uint32_t play;
        std::vector<std::uint32_t> sent;
    };
    // In the list for 0x40, 768 tests for a script, 769 for its absence, 1280 is the else and 1281
    // the end. On neither script the outer else runs and "not B" holds: 6, 7. On A the inner test
    // for B fails and its own else sends 4, then 5, and the outer else is skipped: 4, 5, 7. On B
    // the outer else runs but "not B" fails: 7. The cases share one object, so the order matters:
    // the first needs the script it was loaded with.
    for (const Case& c : {Case{0, {6, 7}}, Case{0x30, {4, 5, 7}}, Case{0x31, {7}}}) {
        iface.game.clear();
        if (c.play != 0) {
            engine->QueueMessage(c.play, nullptr, p, o, 0, 0);
        }
        engine->QueueMessage(0x40, nullptr, p, o, 0, 0);
        engine->ProcessMessageQueue();
        std::vector<std::uint32_t> sent;
        for (std::uint32_t id : GameMessages()) {
            if (id < 0x10) {
                sent.push_back(id);  // the object notifications are the message IDs themselves
            }
        }
        EXPECT_EQ(sent, c.sent) << c.play;
    }
}

TEST_F(FEEngineMessagesTest, BroadcastsReachPackagesLowestFirstAndEachPackageBeforeItsObjects) {
    const auto pkg = [](std::uint32_t base) {
        // The 80 is message 0x50 in decimal, so it has to change together with the response lists.
        return Responses("PkgR", {{0x50, {{kToGame, base}}}}) +
               " chunk Targ {\n tag Tc u32 1\n tag Mt u32 80 u32 1\n }\n";
    };
    const auto obj = [](std::uint32_t base) {
        return FEObjectText(1, 1, 0x1, 0, "", Responses("MsgR", {{0x50, {{kToGame, base + 1}}}}));
    };
    // The package with the higher level is loaded first, so the order expected below can come only
    // from the levels and not from the order of loading.
    FEPackage* high = Load("High", obj(0x200), pkg(0x200), 9);
    FEPackage* low = Load("Low", obj(0x100), pkg(0x100), 2);
    ASSERT_TRUE(high && low);
    engine->QueueMessage(0x50, nullptr, nullptr, nullptr, FEMsgTarget::kBroadcast, 0);
    engine->ProcessMessageQueue();
    EXPECT_EQ(GameMessages(), (std::vector<std::uint32_t>{0x100, 0x101, 0x200, 0x201}));

    // -2 reaches only the package responses; a send to a GUID not in the package broadcasts.
    iface.game.clear();
    engine->QueueMessage(0x50, nullptr, nullptr, nullptr, kAll, 0);
    engine->ProcessMessageQueue();
    EXPECT_EQ(GameMessages(), (std::vector<std::uint32_t>{0x100, 0x200}));
}

TEST_F(FEEngineMessagesTest, PackageResponsesQueueCommandsPerControllerAndSwitchInput) {
    FEPackage* p = Load("P", "", Responses("PkgR", {{0x60, {{514, 0, 0, "B"}}}, {0x61, {{704}}}}), 0, 0b101);
    ASSERT_NE(p, nullptr);
    engine->QueueMessage(0x60, nullptr, p, nullptr, FEMsgTarget::kOwnPackage, 0b101);
    engine->ProcessMessageQueue();
    std::vector<std::uint32_t> masks;
    // Mask 0b101 names two controllers, and the one response becomes two push commands with masks
    // 1 and 4. The commands are only queued here; "B" is not served and the test does not carry
    // them out.
    for (auto* c = static_cast<FEPackageCommand*>(engine->PackageCommands.GetHead()); c != nullptr; c = c->GetNext()) {
        EXPECT_STREQ(c->name, "B");
        EXPECT_EQ(c->iCommand, FEPackageCmd::kPush);
        masks.push_back(c->uControlMask);
    }
    EXPECT_EQ(masks, (std::vector<std::uint32_t>{1, 4}));

    // The first engine message turns the package's input off. The second, queued below, turns it
    // on again, and both act only once the queue is processed.
    engine->QueueMessage(0x5D4CE32D, nullptr, p, nullptr, FEMsgTarget::kEngine, 0);
    engine->ProcessMessageQueue();
    EXPECT_FALSE(p->bInputEnabled);
    engine->QueueMessage(0x59BED120, nullptr, p, nullptr, FEMsgTarget::kEngine, 0);
    // Response 704 makes the package the marker, which is read back below as "P".
    engine->QueueMessage(0x61, nullptr, p, nullptr, FEMsgTarget::kOwnPackage, 0);
    engine->ProcessMessageQueue();
    EXPECT_TRUE(p->bInputEnabled);
    EXPECT_STREQ(engine->RecallPackageMarker(), "P");
}

TEST_F(FEEngineMessagesTest, ButtonResponsesSetRememberAndRestoreTheFocus) {
    // The "Butn" count given below has to match these two objects, and that chunk has to stand in
    // front of them.
    const std::string objects = FEObjectText(1, 2, 0x2, 0x10000000) + FEObjectText(1, 3, 0x3, 0x10000000);
    const std::string extra =
        Responses("PkgR", {{0x70, {{256, 3}}}, {0x71, {{258}, {256, 2}}}, {0x72, {{259, 0}}}, {0x73, {{256, 99}}}});
    FEPackage* p = Load("P", " chunk Butn { u32 2 }\n" + objects, extra);
    ASSERT_NE(p, nullptr);
    // 0x70 moves the focus to object 3. 0x71 then remembers 3 and moves to 2, so its two responses
    // have to run in the order they are listed.
    for (std::uint32_t msg : {0x70u, 0x71u}) {
        engine->QueueMessage(msg, nullptr, p, nullptr, FEMsgTarget::kOwnPackage, 0);
    }
    engine->ProcessMessageQueue();
    EXPECT_EQ(p->GetCurrentButton(), p->FindObjectByGUID(2));
    EXPECT_FALSE(iface.sound.empty());          // focus changes are heard
    for (std::uint32_t msg : {0x72u, 0x73u}) {  // restore; then an unknown GUID changes nothing
        engine->QueueMessage(msg, nullptr, p, nullptr, FEMsgTarget::kOwnPackage, 0);
    }
    engine->ProcessMessageQueue();
    // 0x72 brings back the remembered 3, and 0x73 asks for GUID 99, which the package lacks, so
    // the focus stays on 3.
    EXPECT_EQ(p->GetCurrentButton(), p->FindObjectByGUID(3));
}

TEST_F(FEEngineMessagesTest, ListBoxesScrollOnTheirOwnMessages) {
    FEPackage* p = Load("P", FEObjectText(4, 1, 0x1, 0));
    ASSERT_NE(p, nullptr);
    auto* list = static_cast<FEListBox*>(p->FindObjectByGUID(1));
    ASSERT_TRUE(list->Initialize(3, 1));
    // The width is written straight into the column data, so the running totals have to be
    // recalculated before the list scrolls.
    list->mpstColumnData[0].fValue = 10.0f;
    list->RecalculateCummulative();
    engine->QueueMessage(FEListMsg::kScrollRight, nullptr, p, list, 0, 0);
    engine->ProcessMessageQueue();
    EXPECT_EQ(list->mulCurrentColumn, 1u);
}

TEST_F(FEEngineMessagesTest, ResponsesAnsweringEachOtherStopAtTheBudgetAndUnloadedPackagesLoseTheirMessages) {
    // Response 1 sends 0x80 back to its own package, so each delivery queues the next and the
    // queue would never run empty by itself.
    FEPackage* p = Load("P", "", Responses("PkgR", {{0x80, {{1, 0x80, FEMsgTarget::kPackageObjects}}}}));
    ASSERT_NE(p, nullptr);
    engine->QueueMessage(0x80, nullptr, p, nullptr, FEMsgTarget::kOwnPackage, 0);
    engine->ProcessMessageQueue();  // returns: what is left waits for the next update
    // Every delivery uses up one of the budget and queues one message, so exactly one is left over
    // when the budget reaches zero.
    EXPECT_EQ(engine->mDeliveriesLeft, 0);
    EXPECT_EQ(engine->MsgQ.GetNumElements(), 1);

    // The package goes with a message to one of its objects still queued: nothing is delivered.
    engine->mDeliveriesLeft = FEngine::kDeliveriesPerUpdate;
    FEPackage* q = Load("Q", FEObjectText(1, 1, 0x1, 0, "", Responses("MsgR", {{0x90, {{kToGame, 0x91}}}})));
    ASSERT_NE(q, nullptr);
    engine->QueueMessage(0x90, nullptr, q, q->FindObjectByGUID(1), 0, 0);
    // This one is meant for the game and not for an object, but it came from the package and is
    // dropped with it too.
    engine->QueueMessage(0x92, nullptr, q, nullptr, FEMsgTarget::kGame, 0);
    EXPECT_TRUE(engine->UnloadPackage(q));
    EXPECT_TRUE(engine->UnloadPackage(p));
    // Loading and unloading may have notified the game, so the record is emptied to show only what
    // the next call delivers.
    iface.game.clear();
    // The budget was refilled above, so an empty record here means that the messages went with
    // their packages and not that deliveries had run out. The 0x80 left over from the first part
    // is gone as well, since its package was unloaded too.
    engine->ProcessMessageQueue();
    EXPECT_TRUE(iface.game.empty());
    EXPECT_EQ(engine->MsgQ.GetNumElements(), 0);
}

}  // namespace
