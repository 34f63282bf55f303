/*
 * Runs whole engine updates and a render against a test interface that supplies pad and pointer
 * state and records the messages and draw lists that come out. A typical test pushes a package
 * built from text, sets the input, calls Update with a time step and reads what the game was told.
 * Input stays as set until it is changed, so a fresh press needs an update with the pad released
 * before it. The last test checks the object sorter by itself, without an engine.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "frontend/engine/button_nav.h"
#include "frontend/engine/tests/fe_engine_fixture.h"
#include "frontend/screens/fe_menu_screen.h"
#include "tools/formats/nav_map_writer.h"

namespace {

constexpr std::uint32_t kUpMsg = 0x72619778u;
constexpr std::uint32_t kUpRightMsg = 0x6FD81B16u;
constexpr std::uint32_t kRightMsg = 0xB5971BF1u;
// Bits of the pad masks written to iface.pads. They are not the message values above, which are
// what the game receives.
constexpr std::uint32_t kUp = 1u << 0;
constexpr std::uint32_t kRight = 1u << 3;
constexpr std::uint32_t kAcceptButton = 1u << 4;
constexpr std::uint32_t kStartButton = 1u << 6;

// Builds the text of one message response: the message, the number of entries, then each entry's
// ID and parameter. The count is taken from the list, so the two always agree. Parameters arrive
// as finished tags because their kind varies: Rs carries a string, Ru a number.
std::string Response(std::uint32_t msg, const std::vector<std::pair<std::uint32_t, std::string>>& list) {
    std::string text = " tag Mi u32 " + std::to_string(msg) + "\n tag MC u32 " + std::to_string(list.size()) + "\n";
    for (const auto& [id, param] : list) {
        text += " tag Ri u32 " + std::to_string(id) + "\n" + param + "\n";
    }
    return text;
}

class FEEngineUpdateTest : public FEEngineTest {
protected:
    void SetUp() override {
        FEEngineTest::SetUp();
        // The engine is set up for one pad, so only iface.pads[0] matters in these tests.
        ASSERT_TRUE(engine->SetNumJoyPads(1));
        // The navigation manager is a singleton, so a graph loaded by another test could otherwise
        // steer the focus here.
        ButtonNavManager::Get().Reset();
    }
    void TearDown() override {
        ButtonNavManager::Get().Reset();
        // While this global is set, directions send no messages; left at 1 it would silence the
        // pads in later tests.
        g_flagMouseOrPadD = 0;
        FEEngineTest::TearDown();
    }
    // Serves and pushes in one step and switches input on, so that the very next update can react
    // to the pad. A failed push returns null for the caller to assert on.
    FEPackage* Push(const std::string& name, const std::string& objects, const std::string& extra = "",
                    std::int32_t level = 0) {
        iface.Serve(name, FEPackageText(name, objects, extra));
        FEPackage* p = engine->PushPackage(name.c_str(), level, 1, false, nullptr, nullptr);
        if (p != nullptr) {
            p->bInputEnabled = true;
        }
        return p;
    }
    // How many of the messages with this ID the game was told of since the last call.
    int Count(std::uint32_t msg) {
        // The whole list is cleared, not just the matches, so each call covers only what came
        // after the previous one, whichever message that asked for.
        int n = 0;
        for (const auto& note : iface.game) {
            n += note.msg == msg ? 1 : 0;
        }
        iface.game.clear();
        return n;
    }
};

TEST_F(FEEngineUpdateTest, DirectionsRepeatAfterTheSlowThenTheFastDelay) {
    ASSERT_NE(Push("P", ""), nullptr);
    std::vector<int> fired;
    iface.pads[0] = kUp;
    // At 40 units an update the first delay of 320 takes eight updates and each later one of 120
    // takes three: 0, 8, 11, 14.
    for (int update = 0; update < 15; ++update) {
        engine->Update(40);
        if (Count(kUpMsg) == 1) {
            fired.push_back(update);
        }
    }
    EXPECT_EQ(fired, (std::vector<int>{0, 8, 11, 14}));  // 320 units, then every 120

    // A single update with the pad released is enough to start the delays afresh. The ten updates
    // that follow reach the repeat at 8 but not the one at 11.
    iface.pads[0] = 0;
    engine->Update(40);
    fired.clear();
    iface.pads[0] = kUp;
    for (int update = 0; update < 10; ++update) {
        engine->Update(40);
        if (Count(kUpMsg) == 1) {
            fired.push_back(update);
        }
    }
    EXPECT_EQ(fired, (std::vector<int>{0, 8}));  // released: slow again

    // Two directions at once fire only their diagonal; with the pointer driving the focus, none.
    iface.pads[0] = 0;
    engine->Update(40);
    iface.pads[0] = kUp | kRight;
    engine->Update(40);
    EXPECT_EQ(Count(kUpRightMsg), 1);
    iface.pads[0] = 0;
    engine->Update(40);
    // The release just before makes the next Up a fresh press, which would fire at once if this
    // flag were not set.
    g_flagMouseOrPadD = 1;
    iface.pads[0] = kUp;
    engine->Update(40);
    EXPECT_EQ(Count(kUpMsg), 0);
}

TEST_F(FEEngineUpdateTest, DirectionsMoveTheFocusByTheNavigationGraph) {
    const std::uint32_t kStay = FEHashUpper("NULL");
    // The tests find the objects by GUID 1 to 3, while the graph knows them by the hashes 0xA1,
    // 0xB2 and 0xC3. The third has the extra flag 0x00080000, which makes it handle directions
    // itself.
    const std::string objects = " chunk Butn { u32 3 }\n" + FEObjectText(1, 1, 0xA1, 0x10000000) +
                                FEObjectText(1, 2, 0xB2, 0x10000000) + FEObjectText(1, 3, 0xC3, 0x10080000);
    FEPackage* p = Push("P", objects);
    ASSERT_NE(p, nullptr);
    // Each entry is a button's hash followed by pairs of direction and target, where 0 is left, 1
    // right and 2 up. Several targets for one direction are tried in order, so right from 0xA1
    // passes over 0x99 and reaches 0xB2.
    const std::vector<std::uint8_t> graph =
        Tools::WriteBnav({{0xA1, {{1, 0x99}, {1, 0xB2}, {2, kStay}}}, {0xB2, {{1, 0xC3}}}, {0xC3, {{0, 0xA1}}}});
    ButtonNavManager::Get().OnLoad(graph.data(), graph.size(), "ui\\P.bnav");
    p->pFilename[0] = 'P';  // the package file name P.fng matches the graph's name P.bnav

    FEObject* a = p->FindObjectByGUID(1);
    FEObject* b = p->FindObjectByGUID(2);
    FEObject* c = p->FindObjectByGUID(3);
    p->SetCurrentButton(a, false, false, nullptr);
    // Press and release take an update each, so that every call is a new press and never a held
    // direction waiting for its repeat.
    const auto press = [&](std::uint32_t pad) {
        iface.pads[0] = pad;
        engine->Update(40);
        iface.pads[0] = 0;
        engine->Update(40);
    };
    press(kRight);  // the unknown first candidate is passed over
    EXPECT_EQ(p->GetCurrentButton(), b);
    p->SetCurrentButton(a, false, false, nullptr);
    press(kUp);  // "NULL": stay
    EXPECT_EQ(p->GetCurrentButton(), a);
    p->SetCurrentButton(b, false, false, nullptr);
    press(kRight);
    EXPECT_EQ(p->GetCurrentButton(), c);
    // The graph does link 0xC3 to 0xA1 on the left, so the focus would jump to a if the object's
    // flag were not respected.
    press(1u << 2);  // c navigates by itself: left is heard but does not move the focus
    EXPECT_EQ(p->GetCurrentButton(), c);
    EXPECT_EQ(Count(0x9120409Eu), 1);
}

TEST_F(FEEngineUpdateTest, ButtonsSendTheirMessagesUntilInputIsSwitchedOff) {
    // Three responses: accept pushes Q (513), button 5 switches input off (257) and then sends
    // 0x55 to the game (2), and button 7 would send 0x77.
    const std::string responses = " chunk PkgR {\n" + Response(0x406415E3u, {{513, "tag Rs str \"Q\""}}) +
                                  Response(0x911AB364u, {{257, "tag Ru u32 0"}, {2, "tag Ru u32 0x55"}}) +
                                  Response(0x5073EF13u, {{2, "tag Ru u32 0x77"}}) + " }\n";
    FEPackage* p = Push("P", "", responses);
    ASSERT_NE(p, nullptr);
    // Pushing Q and unloading it again leaves its file served, so the response can push it by name
    // later.
    ASSERT_NE(Push("Q", ""), nullptr);
    ASSERT_TRUE(engine->UnloadPackage(engine->FindRunningPackage("Q")));
    p->bStartEqualsAccept = true;
    iface.pads[0] = kStartButton;  // counts as accept here: the push runs in the same update
    engine->Update(40);
    ASSERT_EQ(Stack(), (std::vector<std::string>{"P", "Q"}));
    // Q took the controller when it was pushed. It is handed back by hand so that the next presses
    // reach P.
    Running("Q")->Controllers = 0;
    p->Controllers = 1;

    // Buttons 5 and 7 go down in the same update, and 5 is handled first.
    iface.pads[0] = (1u << 5) | (1u << 7);
    engine->Update(40);
    // A response that has started runs to its end: 0x55 is sent although the entry before it
    // switched input off.
    EXPECT_EQ(Count(0x55), 1);
    EXPECT_EQ(Count(0x77), 0);  // input went off while button 5 was handled
    EXPECT_FALSE(p->bInputEnabled);
}

TEST_F(FEEngineUpdateTest, PointersEnterPressReleaseAndLeaveObjects) {
    // The flag 0x00020000 makes the object one that takes the pointer, hence the count of 1 below.
    FEPackage* p = Push("P", FEObjectText(1, 1, 0x1, 0x00020000),
                        " chunk PkgR {\n" + Response(0x269448F9u, {{2, "tag Ru u32 0x66"}}) + " }\n");
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->NumMouseObjects, 1);
    FEObject* o = p->FindObjectByGUID(1);
    iface.pointer = true;
    // Moves the pointer, runs one update and returns the messages about o, together with the
    // package's own 0x66, in the order they were sent. The order is part of what is checked.
    const auto step = [&](int x, bool down) {
        iface.pointerX = x;
        iface.leftDown = down;
        engine->Update(10);
        std::vector<std::uint32_t> seen;
        for (const auto& note : iface.game) {
            if (note.object == o || note.msg == 0x66) {
                seen.push_back(note.msg);
            }
        }
        iface.game.clear();
        return seen;
    };
    using Msgs = std::vector<std::uint32_t>;
    // An x of 50 lies on the object and 150 beside it. Just arriving sends a single message.
    EXPECT_EQ(step(50, false), (Msgs{0x13F4BD45u}));
    // 0xB30D0683 comes first for the press as well as the release; the second message tells them
    // apart.
    EXPECT_EQ(step(50, true), (Msgs{0xB30D0683u, 0xB5AF2461u}));
    EXPECT_EQ(step(50, false), (Msgs{0xB30D0683u, 0xEBFCDA65u}));
    EXPECT_EQ(step(150, false), (Msgs{0xB30793C1u}));
    // Leaving is reported once, not in each update spent outside.
    EXPECT_EQ(step(150, false), (Msgs{}));
    o->Flags |= FEObjFlags::kIgnoresPointer;
    EXPECT_EQ(step(150, true), (Msgs{0x66}));  // pressed on nothing: the package hears of it
}

// Packages on the same level are sorted together as one list and each level is drawn separately,
// so depth never lifts an object of A or B over one of C.
TEST_F(FEEngineUpdateTest, RenderingSortsEachPriorityLevelByDepth) {
    const auto objects = [](std::uint32_t first) {
        std::string text;
        for (std::uint32_t i = 0; i < 3; ++i) {
            text += FEObjectText(1, first + i, first + i, 0);
        }
        return text;
    };
    FEPackage* low1 = Push("A", objects(1), "", 1);
    FEPackage* low2 = Push("B", objects(11), "", 1);
    FEPackage* high = Push("C", objects(21) + FEObjectText(5, 30, 30, 0), "", 2);
    ASSERT_TRUE(low1 && low2 && high);
    const auto place = [](FEObject* o, float z, int alpha) {
        o->SetPosition({0.0f, 0.0f, z}, false);
        o->SetColor({255, 255, 255, alpha}, false);
    };
    place(low1->FindObjectByGUID(1), 5.0f, 255);
    place(low1->FindObjectByGUID(2), 1.0f, 255);
    place(low1->FindObjectByGUID(3), 2.0f, 0);  // transparent
    place(low2->FindObjectByGUID(11), 3.0f, 255);
    place(low2->FindObjectByGUID(12), -1.0f, 255);  // behind the view
    place(low2->FindObjectByGUID(13), 0.5f, 255);
    place(high->FindObjectByGUID(21), 100.0f, 255);
    // A depth of 0 is left out just like a negative one, so 22 is missing from the second list.
    place(high->FindObjectByGUID(22), 0.0f, 255);
    place(high->FindObjectByGUID(23), 5.0f, 255);
    // A group moves its child: the child placed at depth 1 inside a group at depth 9 sorts at 10, behind 23.
    FEObject* group = high->FindObjectByGUID(30);
    place(group, 9.0f, 255);
    // The head is object 21, which leaves the package's own list before it joins the group. Its
    // depth of 100 is replaced by 1 below.
    auto* child = static_cast<FEObject*>(high->Objects.RemHead());
    static_cast<FEGroup*>(group)->Children.AddTail(child);
    place(child, 1.0f, 255);

    engine->Render();
    // One list for each of the two levels, not one for each of the three packages.
    ASSERT_EQ(iface.drawn.size(), 2u);
    const auto guids = [](const std::vector<FEObject*>& list) {
        std::vector<std::uint32_t> out;
        for (const FEObject* o : list) {
            out.push_back(o->GUID);
        }
        return out;
    };
    // The depths in order are 0.5, 1, 3 and 5, taken from both packages.
    EXPECT_EQ(guids(iface.drawn[0]), (std::vector<std::uint32_t>{13, 2, 11, 1}));
    EXPECT_EQ(guids(iface.drawn[1]), (std::vector<std::uint32_t>{23, 21}));
    // Only the group needs a context of its own. It gets number 1, and the child is drawn in it.
    EXPECT_EQ(iface.contexts, (std::vector<std::uint16_t>{1}));
    EXPECT_EQ(child->RenderContext, 1);
    EXPECT_TRUE(engine->bRenderedRecently);
}

TEST(FEObjectSorterTest, RadixOrderMatchesAStableSort) {
    // The fixed seed gives the same keys on every run.
    std::mt19937 random(7);
    auto sorter = std::make_unique<FEObjectSorter<1024>>();
    std::vector<FEObjectListEntry> expected;
    for (std::uintptr_t i = 0; i < 1024; ++i) {
        // Fifty values over 1024 entries give many equal keys. A value of 3 becomes 0x03030303, so
        // each byte orders the entries alike and any pass that is not stable shows up.
        const std::uint32_t key = random() % 50 * 0x01010101u;  // equal keys in every byte
        // Made-up addresses that only label the entries in the order they were added; they must
        // not be dereferenced. Counting from 1 keeps the first from being null.
        auto* tag = reinterpret_cast<FEObject*>(i + 1);
        ASSERT_TRUE(sorter->Add(tag, key, nullptr));
        expected.push_back({tag, key, nullptr});
    }
    // The sorter holds 1024 entries; one more is refused and leaves the others as they were.
    EXPECT_FALSE(sorter->Add(nullptr, 0, nullptr));
    std::stable_sort(expected.begin(), expected.end(),
                     [](const FEObjectListEntry& a, const FEObjectListEntry& b) { return a.ulKey < b.ulKey; });
    sorter->SortObjects();
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // Compares the labels rather than the keys, since equal keys in the wrong order would
        // otherwise go unnoticed.
        ASSERT_EQ(sorter->Entries()[i].pobObject, expected[i].pobObject) << i;
    }
}

}  // namespace
