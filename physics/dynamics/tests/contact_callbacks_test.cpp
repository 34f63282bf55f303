// Contact callbacks through the narrow phase: impacts on first touch, none while touching, one separation;
// vetoes; scenery; and parts leaving without a word.
#include <gtest/gtest.h>

#include <map>

#include "foundation/core/service.h"
#include "physics/dynamics/tests/contact_objects.h"
#include "physics/dynamics/tests/narrow_phase_scene.h"

namespace contact_callbacks_test {

using namespace narrow_phase_scene;

using namespace contact_objects;

class ContactCallbacks : public ::testing::Test {
protected:
    // A die whose part belongs to a game object with a listener (the hybrid is only ever compared).
    Part& AddObject(GameObject& object, const Vector3& at, std::uint32_t assembly) {
        Part& part = scene.AddPart(Box(0.5f), At(at));
        auto* const hybrid = reinterpret_cast<Hybrid*>(&object + 1);
        part.m_userData = hybrid;
        object.adapter.Init(nullptr, &object.listener, hybrid);
        plugins.objects[hybrid] = &object;
        partToAssembly[part.m_worldIndex] = assembly;
        return part;
    }
    void SetUp() override {
        for (std::uint32_t i = 0; i < 3; ++i) {
            assemblies[i].m_groupID = 0x10000u * (i + 1);
            assemblyList[i] = &assemblies[i];
        }
        scene.m_dispatcher->SetFilterSource(partToAssembly, assemblyList);
    }
    // One collision update over the given pairs, then the dispatcher's end of step.
    std::uint32_t Step(std::initializer_list<std::pair<Part*, Part*>> touching) {
        scene.m_generator->ResetPairStacks();
        for (const auto& [p, q] : touching) {
            scene.Route(*p, *q);
        }
        const std::uint32_t made = scene.Collide();
        scene.m_dispatcher->EndOfStep();
        return made;
    }

    NarrowPhaseScene scene;
    FakePlugins plugins;
    ScopedService<iPhysicsContactPlugins> installed{&plugins};
    std::uint32_t partToAssembly[NarrowPhaseScene::kMaxBodies] = {};
    Assembly assemblies[3] = {};
    Assembly* assemblyList[3] = {};
};

TEST_F(ContactCallbacks, OneImpactOnFirstTouchNoneWhileTouchingOneSeparation) {
    GameObject one;
    GameObject two;
    Part& a = AddObject(one, Vector3(0, 0, 0), 1);
    Part& b = AddObject(two, Vector3(0, 1, 0), 2);
    one.velocity = cVector(3.0f, 0.0f, 0.0f, 0.0f);
    two.velocity = cVector(0.0f, 2.0f, 0.0f, 0.0f);

    EXPECT_EQ(Step({{&a, &b}}), 4u);
    ASSERT_EQ(one.listener.seen.impacts, 1);
    ASSERT_EQ(two.listener.seen.impacts, 1);
    EXPECT_EQ(one.listener.seen.other, b.m_userData);
    EXPECT_EQ(one.listener.seen.filter, 0x30000u);  // the other's assembly's word
    EXPECT_EQ(two.listener.seen.filter, 0x20000u);
    EXPECT_FLOAT_EQ(one.listener.seen.mySpeed, 9.0f);
    EXPECT_FLOAT_EQ(one.listener.seen.hisSpeed, 4.0f);
    // Each is told the normal pointing from the other towards itself, and the point on its own surface.
    EXPECT_NEAR(one.listener.seen.normal.y, -1.0f, 1e-4f);
    EXPECT_NEAR(two.listener.seen.normal.y, 1.0f, 1e-4f);
    EXPECT_NEAR(one.listener.seen.position.y, 0.5f, 0.05f);
    EXPECT_NEAR(two.listener.seen.position.y, 0.5f, 0.05f);
    EXPECT_EQ(scene.m_dispatcher->UsedNodes(), 2u);

    EXPECT_EQ(Step({{&a, &b}}), 4u);
    EXPECT_EQ(one.listener.seen.impacts, 1);
    EXPECT_EQ(two.listener.seen.impacts, 1);
    EXPECT_EQ(one.listener.seen.separations + two.listener.seen.separations, 0);

    (void)Step({});
    EXPECT_EQ(one.listener.seen.separations, 1);
    EXPECT_EQ(two.listener.seen.separations, 1);
    EXPECT_EQ(one.listener.seen.other, b.m_userData);
    EXPECT_EQ(two.listener.seen.other, a.m_userData);
    EXPECT_EQ(scene.m_dispatcher->UsedNodes(), 0u);
    (void)Step({});
    EXPECT_EQ(one.listener.seen.separations, 1);
}

TEST_F(ContactCallbacks, AVetoDropsEveryPointOfThePairAndTheContactIsNewNextStep) {
    GameObject one;
    GameObject two;
    GameObject three;
    GameObject four;
    Part& a = AddObject(one, Vector3(0, 0, 0), 0);
    Part& b = AddObject(two, Vector3(0, 1, 0), 1);
    Part& c = AddObject(three, Vector3(4, 0, 0), 2);
    Part& d = AddObject(four, Vector3(4, 1, 0), 2);
    two.listener.accept = false;  // b is part A of (a, b): equal kinds put the later part first

    // Four points of the vetoed pair, each dropped after one offer; four of an accepted pair.
    EXPECT_EQ(Step({{&a, &b}, {&c, &d}}), 4u);
    EXPECT_EQ(scene.m_pairs[0].GetPartA(), &b);
    EXPECT_EQ(two.listener.seen.impacts, 1);
    EXPECT_EQ(one.listener.seen.impacts, 1);  // still told of the new contact
    EXPECT_EQ(three.listener.seen.impacts, 1);
    EXPECT_EQ(scene.m_dispatcher->UsedNodes(), 2u);  // only the accepted pair is tracked

    EXPECT_EQ(Step({{&a, &b}}), 0u);
    EXPECT_EQ(two.listener.seen.impacts, 2);  // new again
    EXPECT_EQ(three.listener.seen.separations, 1);
    two.listener.accept = true;
    EXPECT_EQ(Step({{&a, &b}}), 4u);
    EXPECT_EQ(two.listener.seen.impacts, 3);
    EXPECT_EQ(one.listener.seen.separations + two.listener.seen.separations, 0);  // a veto never separates
}

TEST_F(ContactCallbacks, SceneryIsToldAsSceneryAndNeverSeparates) {
    GameObject die;
    Part& floor = scene.AddPart(Box(5.0f), At(Vector3(0, -5.0f, 0)), false);
    partToAssembly[floor.m_worldIndex] = 2;
    Part& part = AddObject(die, Vector3(1.0f, 0.5f, 0), 0);
    EXPECT_EQ(Step({{&floor, &part}}), 4u);
    ASSERT_EQ(die.listener.seen.sceneryImpacts, 1);
    EXPECT_EQ(die.listener.seen.impacts, 0);
    EXPECT_NEAR(die.listener.seen.normal.y, 1.0f, 1e-4f);  // from the scenery towards the die
    EXPECT_EQ(die.listener.seen.filter, 0x30000u);
    (void)Step({});
    EXPECT_EQ(die.listener.seen.separations, 0);
    EXPECT_EQ(scene.m_dispatcher->UsedNodes(), 0u);

    // Parts of objects without a physics plug-in are not tracked at all.
    Part& bare = scene.AddPart(Box(0.5f), At(Vector3(1.0f, 1.5f, 0)));
    (void)Step({{&floor, &bare}});
    EXPECT_EQ(scene.m_dispatcher->UsedNodes(), 0u);
}

TEST_F(ContactCallbacks, APartLeavingDropsItsPairsSilently) {
    GameObject one;
    GameObject two;
    GameObject three;
    Part& a = AddObject(one, Vector3(0, 0, 0), 0);
    Part& b = AddObject(two, Vector3(0, 1, 0), 1);
    Part& c = AddObject(three, Vector3(1, 0, 0), 2);
    scene.m_generator->ResetPairStacks();
    scene.Route(a, b);
    scene.Route(a, c);
    (void)scene.Collide();
    ASSERT_EQ(scene.m_dispatcher->UsedNodes(), 4u);

    scene.m_dispatcher->RemoveContactsForPart(a);
    EXPECT_EQ(scene.m_dispatcher->UsedNodes(), 0u);
    EXPECT_EQ(scene.m_dispatcher->m_partLists[b.m_worldIndex], nullptr);
    EXPECT_EQ(scene.m_dispatcher->m_partLists[c.m_worldIndex], nullptr);
    scene.m_dispatcher->EndOfStep();
    EXPECT_EQ(one.listener.seen.separations + two.listener.seen.separations + three.listener.seen.separations, 0);
    EXPECT_EQ(scene.m_dispatcher->FreeNodes(), 4 * NarrowPhaseScene::kMaxPairs);
}

}  // namespace contact_callbacks_test
