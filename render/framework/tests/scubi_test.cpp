/*
 * Exercises a store of named, typed variables that hang on a tree of nodes. Writers stamp values
 * with a tick time, and readers ask for a value at a render time and get a blend of the two newest
 * writes. The tests make handles through SCUBI's static calls, write, read and then destroy the
 * handles, because a variable and its emptied branch go away with the last handle on them. The
 * root, the type list and the cut window belong to SCUBI as a whole, not to any handle, so what
 * one call leaves there is seen by the next.
 */
#include <cstring>
#include <string>
#include <vector>

#include "framework/clocks/clocks.h"
#include "render/framework/scubi/rfw_types.h"
#include "render/framework/scubi/scubi_writers.h"
#include "render/framework/tests/scubi_fixture.h"

namespace {

cTime T(int ticks) {
    return cTime{ticks};
}

// Turns each callback into a short string in the order it arrives, so one comparison checks both
// the number and the order of events. Only node creation records a name; the other three record
// just their kind.
struct EventLog final : iScubiEventHandler {
    void OnChildNodeCreate(cScubiNode*, cScubiNode* n) override {
        mLog.push_back("node+ " + std::string(n->mpLocalName));
    }
    void OnChildNodeDestroy(cScubiNode*, cScubiNode*) override { mLog.emplace_back("node-"); }
    void OnVarCreate(cScubiNode*, cScubiNode*, cScubiVar*) override { mLog.emplace_back("var+"); }
    void OnVarDestroy(cScubiNode*, cScubiNode*, cScubiVar*) override { mLog.emplace_back("var-"); }
    std::vector<std::string> mLog;
};

TEST_F(ScubiTest, PreInitMakesTheRootAndTheThirteenTypes) {
    ASSERT_NE(SCUBI::mpRoot, nullptr);
    EXPECT_STREQ(SCUBI::mpRoot->mpLocalName, "ROOT");
    EXPECT_EQ(SCUBI::mpRoot->mpChild, nullptr);
    // With neither a parent nor a path there is nothing to descend, and the answer is the root
    // itself.
    EXPECT_EQ(SCUBI::NodeFind(nullptr, nullptr, T(0)), SCUBI::mpRoot);
    std::vector<std::string> names;
    for (const cScubiType* t = SCUBI::mpTypes; t != nullptr; t = t->mpNext) {
        // The walk starts at the list's head, which is sCameraUpdate, and each name goes in at the
        // front, so the expected list below reads from the tail, S8, to the head.
        names.insert(names.begin(), t->mpName);
        EXPECT_NE(t->mpInterpolator, nullptr) << t->mpName;
    }
    EXPECT_EQ(names, (std::vector<std::string>{"S8", "U8", "S16", "U16", "S32", "U32", "FP32", "cMatrix", "cVector",
                                               "cQuat", "cSkinBones", "cSkinBlendShapes", "sCameraUpdate"}));
}

TEST_F(ScubiTest, PathsIgnoreCaseAndSeparatorsAndAnnounceNewNodesOnce) {
    EventLog handler;
    cScubiNodeWatcher watcher;
    watcher.mpNode = SCUBI::mpRoot;
    watcher.mpEventHandler = &handler;
    // The watcher is a local that is linked in by hand, so the root must let go of it before the
    // test returns.
    SCUBI::mpRoot->mpWatchers = &watcher;

    cScubiNode* a = SCUBI::NodeFind(nullptr, "Props/Chair", T(10));
    // Leading, doubled and backward separators are skipped and case is ignored, so this finds the
    // node made at time 10. Nothing new is made at time 20, hence no third event in the first
    // update.
    EXPECT_EQ(SCUBI::NodeFind(nullptr, "\\\\props//CHAIR", T(20)), a);
    // The trailing separator leads to a nameless child of Props, made at time 30. That is the
    // third node, which the update at 20 must hold back and the update at 30 must deliver.
    EXPECT_EQ(SCUBI::NodeFind(nullptr, "Props/", T(30))->mpLocalName[0], 0);  // an empty last component
    SCUBI::NodeWatcherUpdate(&watcher, T(20));
    EXPECT_EQ(handler.mLog, (std::vector<std::string>{"node+ Chair", "node+ Props"}));  // newest first, due only
    SCUBI::NodeWatcherUpdate(&watcher, T(30));
    // The log grows from 2 entries to 3: the two nodes already announced at 20 are not announced
    // again.
    EXPECT_EQ(handler.mLog.size(), 3u);

    SCUBI::mpRoot->mpWatchers = nullptr;
    // Nodes without variables stay until something prunes them; give them variables to go.
    cScubiWriter* w1 = SCUBI::WriterCreate(a, nullptr, "v", "U32", T(0), 0, 0, 0);
    // The same trailing separator finds the nameless node again, so this variable sits below Props
    // while w1's sits on Chair. With both destroyed no branch has a reason to stay.
    cScubiWriter* w2 = SCUBI::WriterCreate(nullptr, "Props/", "v", "U32", T(0), 0, 0, 0);
    SCUBI::WriterDestroy(w1, T(0));
    SCUBI::WriterDestroy(w2, T(0));
    EXPECT_EQ(SCUBI::mpRoot->mpChild, nullptr);
}

// A variable stays while any writer or reader holds it. When the last handle goes, the variable
// goes too, and then the emptied nodes C, B and A in turn; the root alone is kept, since every
// path starts there.
TEST_F(ScubiTest, TheLastWriterPrunesItsBranchButNeverTheRoot) {
    cScubiWriter* w = SCUBI::WriterCreate(nullptr, "A/B/C", "Value", "FP32", T(0), 0, 1, 0);
    // The path and name differ from the writer's in case only, so both handles hold one variable.
    // Otherwise destroying the writer alone would already change what the reader sees.
    cScubiReader* r = SCUBI::ReaderCreate(nullptr, "a/b/c", "value", "FP32", T(0), 0);
    ASSERT_NE(w, nullptr);
    ASSERT_NE(r, nullptr);
    SCUBI::WriterDestroy(w, T(0));
    EXPECT_NE(SCUBI::mpRoot->mpChild, nullptr) << "the reader keeps the variable";
    SCUBI::ReaderDestroy(r, T(0));
    EXPECT_EQ(SCUBI::mpRoot->mpChild, nullptr);
    EXPECT_EQ(SCUBI::NodeFind(nullptr, nullptr, T(0)), SCUBI::mpRoot);
}

// Only two writes are kept, each with its time. A read between them blends by its place in the
// interval, a read outside them takes the nearer end, and the result is remembered for the render
// time it was made for.
TEST_F(ScubiTest, ReadsInterpolateBetweenTheTwoNewestWrites) {
    cScubiWriter* w = SCUBI::WriterCreate(nullptr, "Obj", "Pos", "cVector", T(0), 0, 1, 0);
    cScubiReader* r = SCUBI::ReaderCreate(nullptr, "Obj", "Pos", "cVector", T(0), 0);
    EXPECT_EQ(SCUBI::ReaderUpdate(r, nullptr, T(0)), 0u) << "nothing written yet";
    const cVector a(0.0f, 10.0f, -4.0f), b(6.0f, 40.0f, 4.0f);
    SCUBI::WriterUpdate(w, &a, T(100));
    EXPECT_FLOAT_EQ(Read<cVector>(r, 0).y, 10.0f) << "a first write is seen at every time, 0 included";
    SCUBI::WriterUpdate(w, &b, T(160));
    struct Case {
        int at;
        cVector expect;
    };
    // Time 130 lies halfway between 100 and 160, so x is 0 + 0.5 * 6 = 3, y is 10 + 0.5 * 30 = 25
    // and z is -4 + 0.5 * 8 = 0. Times 50 and 200 lie outside the pair and give a and b unblended.
    for (const Case& c : {Case{50, a}, Case{130, cVector(3.0f, 25.0f, 0.0f)}, Case{200, b}, Case{160, b}}) {
        const cVector v = Read<cVector>(r, c.at);
        EXPECT_FLOAT_EQ(v.x, c.expect.x) << c.at;
        EXPECT_FLOAT_EQ(v.y, c.expect.y) << c.at;
        EXPECT_FLOAT_EQ(v.z, c.expect.z) << c.at;
        EXPECT_EQ(v.w, 0.0f) << "w is never blended";
    }
    // A read at the same render time is cached until flushed.
    const cVector c(100.0f, 100.0f, 100.0f);
    SCUBI::WriterUpdate(w, &c, T(220));
    EXPECT_FLOAT_EQ(Read<cVector>(r, 160).x, 6.0f);
    SCUBI::WriterUpdate(w, &a, T(280));
    // The pair is now c at 220 and a at 280, and 250 is halfway: 100 + 0.5 * (0 - 100) = 50.
    EXPECT_FLOAT_EQ(Read<cVector>(r, 250).x, 50.0f);
    SCUBI::WriterUpdate(w, &b, T(280));
    // The write has changed the pair to a and b, both at 280, but the render time is still 250, so
    // the remembered 50 comes back.
    EXPECT_FLOAT_EQ(Read<cVector>(r, 250).x, 50.0f);
    // Forgets the remembered time, so the same 250 is worked out afresh. It lies before both
    // writes, which gives the older one, whose x is 0.
    SCUBI::WriterFlushInterpolationTime(w);
    EXPECT_FLOAT_EQ(Read<cVector>(r, 250).x, 0.0f) << "a and b both at 280: the older, a";

    // A teleport jumps: every later read gives the new value.
    SCUBI::WriterUpdateForTeleport(w, &c, T(300));
    // Time 260 is the telling one. After an ordinary write the pair would be b at 280 and c at
    // 300, and 260 would give b's 40 instead of 100.
    for (int at : {260, 300, 400}) {
        EXPECT_FLOAT_EQ(Read<cVector>(r, at).y, 100.0f) << at;
    }
    SCUBI::ReaderDestroy(r, T(0));
    SCUBI::WriterDestroy(w, T(0));
}

// The window runs from 1000 to 1300 with both ends inside. Reads during it give the value from
// before the cut, and the first write after it replaces that value at once instead of blending
// from it.
TEST_F(ScubiTest, TheCutWindowFreezesAndTheFirstWriteAfterItJumps) {
    cScubiWriter* w = SCUBI::WriterCreate(nullptr, "Cam", "Fov", "FP32", T(0), 0, 1, 0);
    cScubiReader* r = SCUBI::ReaderCreate(nullptr, "Cam", "Fov", "FP32", T(0), 0);
    // All four values differ, so a wrong result shows which write leaked through. For instance, a
    // blend from 10 at 940 to 50 at 1360 would read about 44.3 at 1300.
    const float before = 10.0f, atStart = 20.0f, inside = 99.0f, after = 50.0f;
    SCUBI::WriterUpdate(w, &before, T(940));
    SCUBI::WriterUpdate(w, &atStart, T(1000));
    SCUBI::RenderCut(true, T(1000), T(1300));
    for (int at : {1060, 1200, 1300}) {
        SCUBI::WriterUpdate(w, &inside, T(at));
    }
    // The 20 written at 1000 is already part of the cut and stays unseen, and so do the three
    // writes of 99. The value of 940 holds for the whole window.
    EXPECT_FLOAT_EQ(Read<float>(r, 1000), before);
    EXPECT_FLOAT_EQ(Read<float>(r, 1250), before);
    SCUBI::WriterUpdate(w, &after, T(1360));
    EXPECT_FLOAT_EQ(Read<float>(r, 1300), after) << "no blend from the frozen value";
    EXPECT_FLOAT_EQ(Read<float>(r, 1400), after);
    // The window names no node or variable and so applies to writes in general. It is closed here
    // so that it does not reach beyond this test.
    SCUBI::RenderCut(false, T(0), T(0));
    SCUBI::ReaderDestroy(r, T(0));
    SCUBI::WriterDestroy(w, T(0));
}

// A reader may name a part of a variable, as in variable.member.element, or ask for another type
// than the variable's, which then needs a converter. The names are matched to an offset and a size
// only once the variable has a value.
TEST_F(ScubiTest, ReadersReachMembersArrayElementsAndConverters) {
    ScubiWriterSkinBones bones;
    ASSERT_NE(bones.Create("Skins/Pawn", "BONESTACK", sizeof(cSkinBones), true), nullptr);
    const char* names[] = {"Hip", "Spine", "Head"};
    // Gives the elements names, so that a reader can ask for "head" and get element 2 without
    // knowing the order of the bones.
    bones.DefineArray("BONES", 3, names);
    cScubiReader* head = SCUBI::ReaderCreate(nullptr, "Skins/Pawn", "BONESTACK.BONES.head", "cMatrix", T(0), 0);
    cScubiReader* origin = SCUBI::ReaderCreate(nullptr, "Skins/Pawn", "BONESTACK", "cMatrix", T(0), 0);
    // Takes an existing reader in place of a node and path. It is bound to that reader's whole
    // variable and not to its bone, as the failed U32 read below shows.
    cScubiReader* count = SCUBI::ReaderCreate(head, "U32", T(0));
    // A part that does not exist, or one of the wrong type as in the next line, still gives a
    // valid handle. The failure shows only later: the reader stays unresolved and its reads return
    // 0.
    cScubiReader* missing = SCUBI::ReaderCreate(nullptr, "Skins/Pawn", "BONESTACK.BONES.Tail", "cMatrix", T(0), 0);
    cScubiReader* wrongType = SCUBI::ReaderCreate(nullptr, "Skins/Pawn", "BONESTACK.Count", "FP32", T(0), 0);

    cSkinBones* first = nullptr;
    cSkinBones* second = nullptr;
    bones.UpdateGetPtrs(first, second);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr) << "the first write fills both buffers";
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(first) % 64, 0u);
    // Both buffers get the same contents, so the read at time 5 gives the same result wherever it
    // falls between them. Bone k is moved by k along x, which makes the x of a matrix tell which
    // bone was read.
    for (cSkinBones* p : {first, second}) {
        p->mCount = 3;
        p->mOrigin.BuildTranslation(cVector(7.0f, 8.0f, 9.0f));
        for (int k = 0; k < 3; ++k) {
            p->mBones[k].BuildTranslation(cVector(static_cast<float>(k), 0.0f, 0.0f));
        }
    }
    // This reader was made before the first write, so it resolves during its first read. A reader
    // made once the buffers exist is resolved straight away, as the resizing test further down
    // relies on.
    EXPECT_FALSE(head->IsResolved());
    const cMatrix m = Read<cMatrix>(head, 5);
    EXPECT_TRUE(head->IsResolved());
    // The bones start 128 bytes into cSkinBones and each matrix takes 64, so element 2, Head,
    // starts at 128 + 64 * 2 = 256.
    EXPECT_EQ(head->mOffset, 128u + 64u * 2u);
    EXPECT_EQ(head->mSize, 64u);
    EXPECT_FLOAT_EQ(m.GetAxisW().x, 2.0f);
    EXPECT_FLOAT_EQ(Read<cMatrix>(origin, 5).GetAxisW().z, 9.0f);
    EXPECT_EQ(SCUBI::ReaderUpdateGetpIdata(origin, T(5)), nullptr) << "a converted read has no direct pointer";
    EXPECT_EQ(Read<std::uint32_t>(count, 5, 77u), 77u) << "U32 of a whole palette: no converter";
    cMatrix untouched;
    float f = 0.0f;
    EXPECT_EQ(SCUBI::ReaderUpdate(missing, &untouched, T(5)), 0u);
    EXPECT_EQ(SCUBI::ReaderUpdate(wrongType, &f, T(5)), 0u);
    EXPECT_FALSE(missing->IsResolved() || wrongType->IsResolved());

    // Starts at a value neither call should leave behind, so that both outcomes can be seen to
    // write it. A miss sets it to 0, which is also the index of Hip, so only the return value
    // tells a miss from a hit.
    unsigned long index = 9;
    EXPECT_TRUE(SCUBI::ReaderGetArrayIndex(head, "bones", "SPINE", index));
    EXPECT_EQ(index, 1u);
    EXPECT_FALSE(SCUBI::ReaderGetArrayIndex(head, "BONES", "Tail", index));
    EXPECT_EQ(index, 0u);
    EXPECT_TRUE(SCUBI::IsOnSameNode(head, origin));

    for (cScubiReader* r : {head, origin, count, missing, wrongType}) {
        SCUBI::ReaderDestroy(r, T(0));
    }
}

TEST_F(ScubiTest, CameraMembersAndAncestorNodes) {
    cScubiWriter* w = SCUBI::WriterCreate(nullptr, "RFW_Cameras", "Camera3", "sCameraUpdate", T(0), 96, 1, 0);
    cScubiReader* pos = SCUBI::ReaderCreate(nullptr, "RFW_Cameras", "Camera3.Pos", "cVector", T(0), 0);
    cScubiReader* far = SCUBI::ReaderCreate(nullptr, "RFW_Cameras", "Camera3.far", "FP32", T(0), 0);
    // No writer ever fills this variable; the reader is there only to hold a node two levels below
    // the cameras.
    cScubiReader* deep = SCUBI::ReaderCreate(nullptr, "RFW_Cameras/x/y", "Other", "U32", T(0), 0);
    sCameraUpdate u;
    // The w of 1 is there to be lost: a cVector read gives 0 in w even when the member is read at
    // the exact time of its write.
    u.Pos = cVector(1.0f, 2.0f, 3.0f, 1.0f);
    u.Far = 500.0f;
    u.CutFlag = true;
    SCUBI::WriterUpdate(w, &u, T(10));
    const cVector p = Read<cVector>(pos, 10);
    EXPECT_EQ(pos->mOffset, 0u);
    EXPECT_FLOAT_EQ(p.z, 3.0f);
    EXPECT_EQ(p.w, 0.0f);
    EXPECT_FLOAT_EQ(Read<float>(far, 10), 500.0f);
    // Ancestor means strictly above, with the upper reader given first. Two readers on one node do
    // not count, and swapping the arguments of the true case makes it false.
    EXPECT_FALSE(SCUBI::IsOnAncestorNode(pos, far));
    EXPECT_TRUE(SCUBI::IsOnAncestorNode(pos, deep));
    EXPECT_FALSE(SCUBI::IsOnAncestorNode(deep, pos));
    for (cScubiReader* r : {pos, far, deep}) {
        SCUBI::ReaderDestroy(r, T(0));
    }
    SCUBI::WriterDestroy(w, T(0));
}

// A later writer that changes the value's size remakes the buffers; a reader never reads outside the
// variable, however its part was named.
TEST_F(ScubiTest, ASecondWriterMayResizeAndReadersStayInside) {
    // The size argument is in bytes: 8 makes the value two floats, where 0 would take the size of
    // FP32 itself.
    cScubiWriter* small = SCUBI::WriterCreate(nullptr, "Skin", "Weights", "FP32", T(0), 8, 1, 0);
    const float two[2] = {1.0f, 2.0f};
    SCUBI::WriterUpdate(small, two, T(0));
    cScubiReader* whole = SCUBI::ReaderCreate(nullptr, "Skin", "Weights", "FP32", T(0), 0);
    EXPECT_EQ(whole->mSize, 8u);

    // The first writer is still alive, so this changes the size of a variable in use from 8 to 32
    // bytes. The reader made above keeps its 8-byte part and goes on reading the first two floats.
    cScubiWriter* large = SCUBI::WriterCreate(nullptr, "Skin", "Weights", "FP32", T(0), 32, 1, 0);
    float eight[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    SCUBI::WriterUpdate(large, eight, T(10));  // overruns the old buffers unless they are remade
    float out[8] = {};
    EXPECT_NE(SCUBI::ReaderUpdate(whole, out, T(10)), 0u);
    EXPECT_FLOAT_EQ(out[1], 2.0f);

    SCUBI::WriterDestroy(large, T(0));
    cScubiWriter* shrink = SCUBI::WriterCreate(nullptr, "Skin", "Weights", "FP32", T(0), 4, 1, 0);
    // The value is now 4 bytes long. The reader's 8 bytes would run past its end, so the read is
    // refused instead of being cut short.
    SCUBI::WriterUpdate(shrink, two, T(20));
    EXPECT_EQ(SCUBI::ReaderUpdate(whole, out, T(20)), 0u) << "an 8-byte part of a 4-byte value";

    // A bone palette shorter than its type: bones past the end never resolve.
    ScubiWriterSkinBones bones;
    // 128 + 2 * 64 = 256 bytes have room for two bones, although three names are defined below. B
    // takes bytes 192 to 256 and fits; C would start at 256.
    bones.Create("Skin", "Pal", 128 + 2 * 64, false);
    const char* names[] = {"A", "B", "C"};
    bones.DefineArray("BONES", 3, names);
    cSkinBones* first = nullptr;
    cSkinBones* second = nullptr;
    bones.UpdateGetPtrs(first, second);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(second, nullptr) << "no interpolation";
    cScubiReader* b = SCUBI::ReaderCreate(nullptr, "Skin", "Pal.Bones.B", "cMatrix", T(0), 0);
    cScubiReader* c = SCUBI::ReaderCreate(nullptr, "Skin", "Pal.Bones.C", "cMatrix", T(0), 0);
    EXPECT_TRUE(b->IsResolved());
    EXPECT_FALSE(c->IsResolved());

    for (cScubiReader* r : {whole, b, c}) {
        SCUBI::ReaderDestroy(r, T(0));
    }
    SCUBI::WriterDestroy(small, T(0));
    SCUBI::WriterDestroy(shrink, T(0));
}

// Two meshes on one node each make a default-sized writer of the same placement: the second must not
// leave the variable without a size, which would starve every reader.
TEST_F(ScubiTest, ASecondDefaultSizedWriterKeepsTheReadersReading) {
    cScubiWriter* first = SCUBI::WriterCreate(nullptr, "Prop", "position", "cMatrix", T(0), 0, 1, 0);
    cScubiReader* reader = SCUBI::ReaderCreate(nullptr, "Prop", "position", "cMatrix", T(0), 0);
    cMatrix m;
    m.BuildTranslation(cVector(3, 0, 0, 0));
    SCUBI::WriterUpdate(first, &m, T(0));
    // Made between two writes of the first writer, and never written to itself. It asks for the
    // default size again, which must leave the size and the buffers as they are for the write at
    // 10.
    cScubiWriter* second = SCUBI::WriterCreate(nullptr, "Prop", "position", "cMatrix", T(0), 0, 1, 0);
    m.BuildTranslation(cVector(5, 0, 0, 0));
    SCUBI::WriterUpdate(first, &m, T(10));
    cMatrix out;
    // Starts from zero, so the 5 checked below can only have come from the read.
    out.BuildZero();
    EXPECT_NE(SCUBI::ReaderUpdate(reader, &out, T(10)), 0u);
    EXPECT_EQ(out.wa.x, 5.0f);
    SCUBI::ReaderDestroy(reader, T(0));
    SCUBI::WriterDestroy(second, T(0));
    SCUBI::WriterDestroy(first, T(0));
}

TEST_F(ScubiTest, TypedWriters) {
    // The typed writers' Update takes no time argument, so the game clock is given a known value
    // for them. The read times 0, 499 and 5000 then fall on both sides of 500.
    KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME] = T(500);
    ScubiWriterMatrix matrix;
    matrix.Create("Props/Lamp", "Locator");
    // Creating again through the same object replaces its first writer. Were the first one left
    // linked, the variable would have two writers and would outlive the object's single handle.
    cScubiWriter* second = matrix.Create("Props/Lamp", "Locator");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->mpVar->mpWriters, second);
    EXPECT_EQ(second->mpNext, nullptr) << "one writer on the variable";

    ScubiWriterU32NonInterpolate hidden;
    hidden.Create("Props/Lamp", "Hidden");
    cScubiReader* r = SCUBI::ReaderCreate(nullptr, "Props/Lamp", "Hidden", "U32", T(0), 0);
    hidden.Update(1);
    for (int at : {0, 499, 5000}) {
        EXPECT_EQ(Read<std::uint32_t>(r, at), 1u) << at;
    }
    SCUBI::ReaderDestroy(r, T(0));

    ScubiWriterSkinBlendShapes never;
    // Before Create there is no writer behind the object, so Update and Destroy have nothing to
    // act on and GetWriter stays null.
    never.Update(cSkinBlendShapes{});
    never.Destroy();
    EXPECT_EQ(never.GetWriter(), nullptr);
}

// An unknown type name is accepted and the handles are valid, but without a type there is no size
// to allocate. The write is dropped and the read reports 0.
TEST_F(ScubiTest, AVariableWithoutAKnownTypeNeverGetsBuffers) {
    cScubiWriter* w = SCUBI::WriterCreate(nullptr, "X", "V", "NotYetCreated", T(0), 0, 1, 0);
    cScubiReader* r = SCUBI::ReaderCreate(nullptr, "X", "V", "NotYetCreated", T(0), 0);
    const std::uint32_t v = 5;
    SCUBI::WriterUpdate(w, &v, T(0));
    EXPECT_FALSE(w->mpVar->HasBuffers());
    EXPECT_EQ(SCUBI::ReaderUpdate(r, nullptr, T(0)), 0u);
    SCUBI::ReaderDestroy(r, T(0));
    SCUBI::WriterDestroy(w, T(0));
    // Null handles are ignored everywhere.
    SCUBI::WriterUpdate(nullptr, &v, T(0));
    SCUBI::ReaderDestroy(nullptr, T(0));
    // The cast selects the overload that takes a reader; a bare nullptr does not name a type of
    // handle.
    EXPECT_EQ(SCUBI::ReaderCreate(static_cast<cScubiReader*>(nullptr), "U32", T(0)), nullptr);
}

// The refused write loses its value, but the writer and its variable stay usable, so the caller
// needs no recovery beyond writing again.
TEST_F(ScubiTest, AnAllocatorThatRefusesLosesNothing) {
    mAlloc.mRefuse = true;
    cScubiWriter* w = SCUBI::WriterCreate(nullptr, "X", "V", "cMatrix", T(0), 0, 1, 0);
    cMatrix m;
    m.BuildIdentity();
    SCUBI::WriterUpdate(w, &m, T(0));
    EXPECT_FALSE(w->mpVar->HasBuffers());
    mAlloc.mRefuse = false;
    SCUBI::WriterUpdate(w, &m, T(0));
    EXPECT_TRUE(w->mpVar->HasBuffers()) << "the next write tries again";
    SCUBI::WriterDestroy(w, T(0));
}

}  // namespace
