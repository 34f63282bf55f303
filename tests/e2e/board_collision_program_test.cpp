// The engine program on the demo disc, headless, streams the board level in for a Classic game, and the level's
// collision reaches the physics world: the rays the game casts (the blob shadows' through the physics helper,
// the feet's through the animate plug-in's ray caster) meet the board's mesh, its rim and the jail's floor and
// bars where the disc's collision data puts them. The program prints nothing of what its rays hit, so the rays
// are cast inside the running program, with the filters its callers use, once the fly-by circles the board.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "entities/hybrid_system/hybrid.h"
#include "entities/plugins/animate/animate_rig.h"
#include "game/rules/classic/classic_game_state.h"
#include "physics/dynamics/physics_helper.h"
#include "save/profile/profile_manager.h"
#include "tests/e2e/program_run_support.h"

namespace board_collision_e2e {  // unity builds join the end-to-end tests' files
namespace {

using program_run_support::Check;

struct Ray {
    const char* what;
    cVector from, to;
    float fraction;
    cVector normal;
    const char* entity;  // the level's entity whose body is hit
};

// The board lies flush with the table at y = 0, its rim stands from 56 to 57 out; the jail stands on its
// corner at (-50, 0, 50), a floor 0.2 high, bars along the board's edges from 3.85 to 4.05 out.
const Ray kRays[] = {
    {"down onto the board", {10.0f, 5.0f, -10.0f, 1.0f}, {10.0f, -5.0f, -10.0f, 1.0f}, 0.5f, {0.0f, 1.0f, 0.0f, 0.0f},
     "CollisionPlane"},
    {"along the board to the rim", {0.0f, 0.25f, -50.0f, 1.0f}, {0.0f, 0.25f, -60.0f, 1.0f}, 0.6f,
     {0.0f, 0.0f, 1.0f, 0.0f}, "CollisionPlane"},
    {"down onto the jail's floor", {-50.0f, 5.0f, 50.0f, 1.0f}, {-50.0f, -5.0f, 50.0f, 1.0f}, 0.48f,
     {0.0f, 1.0f, 0.0f, 0.0f}, "TheJail"},
    {"through the jail's open side to its bars", {-40.0f, 1.0f, 50.0f, 1.0f}, {-60.0f, 1.0f, 50.0f, 1.0f}, 0.6925f,
     {1.0f, 0.0f, 0.0f, 0.0f}, "TheJail"},
};

bool Near(float a, float b) {
    return std::abs(a - b) < 1e-3f;
}

bool NearNormal(const cVector& a, const cVector& b) {
    return Near(a.x, b.x) && Near(a.y, b.y) && Near(a.z, b.z);
}

[[noreturn]] void CastAtTheBoard() {
    using Seat = cVantorProfile::LoadData;
    if (!program_run_support::StartClassicGame(
            1, {Seat::ePT_EasyAI, Seat::ePT_EasyAI, Seat::ePT_EasyAI, Seat::ePT_EasyAI})) {
        std::_Exit(1);
    }
    program_run_support::Idle(10);  // the bodies placed in the world's grid
    const std::uint32_t shadowFilter = PhysicsHelper::GetCollisionFilter(3, 0, 0, 0);
    for (const Ray& ray : kRays) {
        const std::string what = ray.what;
        float fraction = 1.0f;
        cVector normal;
        Hybrid* hit = nullptr;
        const bool shadow = PhysicsHelper::CastRay(ray.from, ray.to, false, shadowFilter, fraction, normal, nullptr, &hit);
        Check(shadow && Near(fraction, ray.fraction) && NearNormal(normal, ray.normal),
              "the shadow's ray " + what + ": fraction " + std::to_string(fraction));
        Check(hit != nullptr && hit->mpEntityName != nullptr && std::string_view(hit->mpEntityName) == ray.entity,
              "the shadow's ray " + what + " hits " + ray.entity);

        RayCaster feet;
        float footFraction = 1.0f;
        cVector footNormal;
        const bool foot = feet.CastRay(ray.from, ray.to, footFraction, footNormal);
        Check(foot && Near(footFraction, ray.fraction) && NearNormal(footNormal, ray.normal),
              "the foot's ray " + what + ": fraction " + std::to_string(footFraction));
    }
    float fraction = 1.0f;
    cVector normal;
    Check(!PhysicsHelper::CastRay(cVector(-44.0f, 1.0f, 40.0f, 1.0f), cVector(-44.0f, 1.0f, 60.0f, 1.0f), false,
                                  shadowFilter, fraction, normal),
          "a ray beside the jail, over the board, hits nothing");
    program_run_support::Finish();
}

TEST(BoardCollisionProgramDeathTest, TheGamesRaysMeetTheBoardsMeshAndTheJail) {
    EXPECT_EXIT(CastAtTheBoard(), testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace board_collision_e2e
