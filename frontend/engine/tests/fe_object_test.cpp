/*
 * Covers front-end objects on the test heap: property setters, script switching, cloning, child
 * search and bounds on the data block. MakeObject gives an object a zeroed block and AddScript
 * hangs a one-track position script on it; the tests then change values and look at the flags, the
 * block and the script's base key. Scripts, responses and children go with the object they were
 * added to, so the tests delete just the outermost objects.
 */
#include <gtest/gtest.h>

#include "frontend/engine/feng/fe_hash.h"
#include "frontend/engine/feng/fe_object.h"
#include "frontend/engine/tests/fe_test_heap.h"
#include "frontend/engine/tests/fe_track_builder.h"

namespace {

class FEObjectTest : public FEHeapTest {
protected:
    static FEObject* MakeObject(std::uint32_t type = FE_Image) {
        FEObject* o = FECreateObjectOfType(type, "test");
        o->SetDataSize(kFEImageDataSize);
        // Clears the block so that later reads and relative moves start from zero.
        std::memset(o->pData, 0, o->DataSize);
        return o;
    }
    // The track starts from a zero base and has one key of x = 10 at time 50, in a script track of
    // length 100. The object takes the script over, and callers keep the pointer just to inspect
    // it.
    static FEScript* AddScript(FEObject* o, const char* name, std::uint8_t interp = 1) {
        auto* s = new FEScript;
        s->SetName(name);
        s->SetTrackCount(1);
        FEBuildTrack<FEVector3>(s->pTracks[0], FEParam_Vector3, interp, FEAction_Hold, 100, FEVector3{},
                                {{50, FEVector3{10, 0, 0}}});
        s->pTracks[0].SetLongOffset(FETrackOffsets[FETrack_Position]);
        o->Scripts.AddTail(s);
        return s;
    }
};

TEST_F(FEObjectTest, SettersSetTheChangedBitOnlyBeyondTheirTolerance) {
    struct Case {
        FEVector3 v;
        bool relative;
        bool changed;
        float x;
    };
    // Starting from x = 1, a step of 0.0000005 is stored but leaves the flag clear, while 0.00001
    // sets it. The absolute cases behave alike: 1 is no change and 2 is.
    const Case cases[] = {
        {{0.0000005f, 0, 0}, true, false, 1.0000005f},
        {{0.00001f, 0, 0}, true, true, 1.00001f},
        {{1.0f, 0, 0}, false, false, 1.0f},
        {{2.0f, 0, 0}, false, true, 2.0f},
    };
    for (const Case& c : cases) {
        FEObject* o = MakeObject();
        o->SetPosition({1.0f, 0, 0}, false);
        // Clears what creating and placing the object set, so the flag reflects the next call
        // alone.
        o->Flags = 0;
        o->SetPosition(c.v, c.relative);
        EXPECT_EQ((o->Flags & FEObjFlags::kContentChanged) != 0, c.changed) << c.v.x;
        EXPECT_FLOAT_EQ(o->GetPosition().x, c.x);
        delete o;
    }
    FEObject* o = MakeObject();
    o->SetColor(FEColor{1, 1, 1, 1}, false);  // within 1 of zero: written but not "changed"
    EXPECT_EQ(o->Flags & FEObjFlags::kContentChanged, 0u);
    EXPECT_EQ(o->GetColor(), (FEColor{1, 1, 1, 1}));
    FEScript* s = AddScript(o, "Init");
    o->SetPosition({5, 0, 0}, false);  // the base of every position track follows
    FEVector3 base;
    std::memcpy(&base, s->pTracks[0].BaseKey.Val.Data, sizeof(base));
    EXPECT_EQ(base.x, 5.0f);
    // With this type SetPosition writes nothing, so x stays 5.
    o->Type = FE_UserMin;
    o->SetPosition({9, 0, 0}, false);
    EXPECT_EQ(o->GetPosition().x, 5.0f);
    delete o;
}

TEST_F(FEObjectTest, SetScriptRestartsOnlyWhenForced) {
    FEObject* o = MakeObject();
    FEScript* s = AddScript(o, "Init");
    o->SetScript(kFEScriptInit, false);
    EXPECT_EQ(o->pCurrentScript, s);
    // A time other than zero marks the script as running: it survives the unforced call and goes
    // back to 0 on the forced one.
    s->CurTime = 40;
    o->SetScript(s, false);
    EXPECT_EQ(s->CurTime, 40);
    o->SetScript(s, true);
    EXPECT_EQ(s->CurTime, 0);
    o->SetScript(0xDEADu, true);  // no such script
    EXPECT_EQ(o->pCurrentScript, s);
    delete o;
}

TEST_F(FEObjectTest, MoveToTracksStartFromTheCurrentValue) {
    FEObject* o = MakeObject();
    FEScript* s = AddScript(o, "Slide", 3);
    o->SetPosition({4, 0, 0}, false);  // base becomes 4 too
    FEVector3 v{7, 0, 0};
    // Writes position x straight into the block at byte 28, word 7. SetPosition would pull the
    // base along to 7 as well, and there would be no difference left to test.
    std::memcpy(o->pData + 28, &v, sizeof(v));
    o->SetCurrentScript(s);
    FEKeyInterp(s, 0, 0, o);
    // The base is 4 and the current value 7, so the first key becomes 3 and interpolation at time
    // 0 gives 4 + 3 = 7, with no jump.
    EXPECT_FLOAT_EQ(o->GetPosition().x, 7.0f);  // the first key now holds current - base
    delete o;
}

TEST_F(FEObjectTest, ClonesGetNewGUIDsAndRetargetResponses) {
    // Read before anything is created: the group takes this number, then child and other take the
    // next two, so the order of creation matters.
    const std::uint32_t first = FEObject::SysGUID;
    auto* group = static_cast<FEGroup*>(MakeObject(FE_Group));
    FEObject* child = MakeObject();
    FEObject* other = MakeObject();
    EXPECT_EQ(child->GUID, first + 1);
    EXPECT_EQ(other->GUID, first + 2);
    child->SetName("Child");
    group->Children.AddTail(child);
    AddScript(group, "Init");
    group->SetScript(kFEScriptInit, false);

    auto* r = new FEMessageResponse;
    r->MsgID = 0x77;
    r->SetCount(4);
    // On cloning, GUIDs that name an object inside the copied tree must change to the copy's
    // GUIDs, whether held as target or as parameter; those that point outside stay.
    r->pResponseList[0] = {1, 5, group->GUID, nullptr};    // names the group itself
    r->pResponseList[1] = {256, child->GUID, 0, nullptr};  // names the child by parameter
    r->pResponseList[2] = {1, 5, other->GUID, nullptr};    // names an object outside
    r->pResponseList[3] = {512, 0, 0, nullptr};
    r->SetParamName(3, "Next");
    group->Responses.AddTail(r);

    auto* copy = static_cast<FEGroup*>(group->Clone(false));
    ASSERT_NE(copy, nullptr);
    // The original was allocated under the tag "test", so the clone is the one group counted here.
    EXPECT_EQ(heap.LiveWithTag("FEGroup"), 1);
    const FEMessageResponse* cr = copy->FindResponse(0x77);
    ASSERT_NE(cr, nullptr);
    EXPECT_EQ(cr->pResponseList[0].ResponseTarget, copy->GUID);
    EXPECT_EQ(cr->pResponseList[1].ResponseParam, copy->GetFirstChild()->GUID);
    EXPECT_EQ(cr->pResponseList[2].ResponseTarget, other->GUID);
    EXPECT_STREQ(cr->pResponseList[3].ParamName, "Next");
    // The copy has its own string, so deleting it leaves the original's name valid.
    EXPECT_NE(cr->pResponseList[3].ParamName, r->pResponseList[3].ParamName);
    EXPECT_NE(copy->pCurrentScript, group->pCurrentScript);
    EXPECT_EQ(copy->pCurrentScript, copy->FindScript(kFEScriptInit));
    EXPECT_EQ(copy->FindChild(FEHashUpper("child")), copy->GetFirstChild());
    delete copy;
    delete group;
    delete other;
}

TEST_F(FEObjectTest, RecursiveSearchIsDepthFirst) {
    auto* root = static_cast<FEGroup*>(MakeObject(FE_Group));
    auto* inner = static_cast<FEGroup*>(MakeObject(FE_Group));
    FEObject* grandchild = MakeObject();
    FEObject* later = MakeObject();
    grandchild->SetName("Target");
    later->SetName("Target");
    inner->Children.AddTail(grandchild);
    root->Children.AddTail(inner);
    root->Children.AddTail(later);
    EXPECT_EQ(root->FindChildRecursive(FEHashUpper("TARGET")), grandchild);
    // FindChild looks at direct children alone, so it passes over the grandchild that the
    // recursive search meets first.
    EXPECT_EQ(root->FindChild(FEHashUpper("Target")), later);
    DisableCallBack disable;
    root->ForAllChildren(disable);
    EXPECT_NE(later->Flags & FEObjFlags::kDisabled, 0u);
    delete root;
}

TEST_F(FEObjectTest, DataAccessOutsideTheBlockIsRefused) {
    FEObject* o = FECreateObjectOfType(FE_Group, "test");
    o->SetDataSize(kFEObjDataSize);
    std::memset(o->pData, 0, o->DataSize);
    o->SetUpperLeftUV({1, 1});  // a 68-byte block has no texture corners
    EXPECT_EQ(o->DataAt(68, 1), nullptr);
    // 56 + 12 = 68 ends exactly at the end of the block and is allowed; a single byte at 68 is
    // not.
    EXPECT_NE(o->DataAt(56, 12), nullptr);
    auto* s = new FEScript;
    s->SetTrackCount(1);
    FEBuildTrack<FEColor>(s->pTracks[0], FEParam_Color, 1, FEAction_Hold, 10, FEColor{1, 2, 3, 4}, {});
    s->pTracks[0].SetLongOffset(FETrackOffsets[FETrack_Color4]);
    o->Scripts.AddTail(s);
    // Word 33 starts at byte 132, well beyond the 68 bytes.
    FEKeyInterp(s, 0, 5, o);  // word 33 lies past the block: nothing written
    FEString* str = static_cast<FEString*>(FECreateObjectOfType(FE_String, "test"));
    str->SetLabel("Hello");
    EXPECT_NE(str->LabelHash, 0u);
    EXPECT_NE(str->Flags & FEObjFlags::kContentChanged, 0u);
    delete str;
    delete o;
}

}  // namespace
