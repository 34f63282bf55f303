// The pose skeleton's two-bone IK (a closed form in the bend plane) beside Orocos KDL's Levenberg-Marquardt
// position solver on the same leg: a hip with three turning axes and a knee hinge, thigh and shin 1 long,
// asked to put the ankle on each of 1,000 fixed-seed reachable targets in turn, every solve from the
// standing pose. Ours also brings the toe along; KDL solves the two-segment chain alone. Before timing,
// each side's ankle must be on every target, within a millimetre (KDL's by its forward kinematics).
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include <kdl/chain.hpp>
#include <kdl/chainfksolverpos_recursive.hpp>
#include <kdl/chainiksolverpos_lma.hpp>
#include <kdl/frames.hpp>
#include <kdl/jntarray.hpp>

#include "animation/skeleton.h"

namespace {

struct Target {
    float x, y, z;
};

// Points the ankle can reach from the hip at (0, 2, 0): 0.4 to 1.9 away, below and around it.
const std::vector<Target>& Targets() {
    static const std::vector<Target> targets = [] {
        std::mt19937 random(0x5EEDu);
        std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
        std::uniform_real_distribution<float> reach(0.4f, 1.9f);
        std::vector<Target> out;
        while (out.size() < 1000) {
            const float x = unit(random);
            const float y = -std::fabs(unit(random));
            const float z = unit(random);
            const float length = std::sqrt(x * x + y * y + z * z);
            if (length < 0.1f) {
                continue;
            }
            const float r = reach(random) / length;
            out.push_back({x * r, 2.0f + y * r, z * r});
        }
        return out;
    }();
    return targets;
}

constexpr float kReached = 1e-3f;  // how near the ankle must come

float DistanceTo(const Target& t, float x, float y, float z) {
    return std::sqrt((x - t.x) * (x - t.x) + (y - t.y) * (y - t.y) + (z - t.z) * (z - t.z));
}

// False, with the benchmark's error, when a solve reports failure or leaves the ankle off its target.
template <class Solve>
bool ReachesEveryTarget(benchmark::State& state, Solve solve) {
    for (std::size_t i = 0; i < Targets().size(); ++i) {
        float x = 0.0f;
        float y = 0.0f;
        float z = 0.0f;
        if (!solve(Targets()[i], x, y, z) || !(DistanceTo(Targets()[i], x, y, z) <= kReached)) {
            state.SkipWithError(("target " + std::to_string(i) + " not reached: the ankle is " +
                                 std::to_string(DistanceTo(Targets()[i], x, y, z)) + " from it")
                                    .c_str());
            return false;
        }
    }
    return true;
}

cMatrix At(float x, float y, float z) {
    cMatrix m;
    m.BuildIdentity();
    m.wa = cVector(x, y, z, 1.0f);
    return m;
}

void BM_SkeletonTwoBoneIK(benchmark::State& state) {
    SkeletonHierarchy hierarchy;
    for (const short parent : {-1, 0, 1, 2, 3}) {
        hierarchy.AddParentIndex(parent);
    }
    hierarchy.AllParentIndicesAdded();
    const cMatrix standing[5] = {At(0, 0, 0), At(0, 2, 0), At(0, 1, 0.05f), At(0, 0, 0), At(0, 0, 0.2f)};
    SkeletonIKSetup setup;
    setup.m_UnknownBendAxisLS = cVector(1.0f, 0.0f, 0.0f, 0.0f);
    setup.m_FixedBoneIndex = 1;
    setup.m_UnknownBoneIndex = 2;
    setup.m_PlacedBoneIndex = 3;
    const bool reached = ReachesEveryTarget(state, [&](const Target& t, float& x, float& y, float& z) {
        cMatrix bones[5] = {standing[0], standing[1], standing[2], standing[3], standing[4]};
        Skeleton skeleton(bones, nullptr, 0, hierarchy, Skeleton::kAccurate, 1.0f);
        setup.m_TargetPlacedBonePositionMS = cVector(t.x, t.y, t.z, 1.0f);
        const bool solvedOne = skeleton.TwoBoneIK(setup);
        skeleton.FinaliseAndScale(1.0f);
        x = bones[3].wa.x;
        y = bones[3].wa.y;
        z = bones[3].wa.z;
        return solvedOne;
    });
    if (!reached) {
        return;
    }
    std::int64_t solved = 0;
    for (auto _ : state) {
        for (const Target& t : Targets()) {
            cMatrix bones[5] = {standing[0], standing[1], standing[2], standing[3], standing[4]};
            Skeleton skeleton(bones, nullptr, 0, hierarchy, Skeleton::kAccurate, 1.0f);
            setup.m_TargetPlacedBonePositionMS = cVector(t.x, t.y, t.z, 1.0f);
            solved += skeleton.TwoBoneIK(setup) ? 1 : 0;
            skeleton.FinaliseAndScale(1.0f);
            benchmark::DoNotOptimize(bones[3]);
        }
    }
    state.counters["solved"] = benchmark::Counter(static_cast<double>(solved), benchmark::Counter::kAvgIterations);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * Targets().size()));
}
BENCHMARK(BM_SkeletonTwoBoneIK);

void BM_KdlLevenbergMarquardt(benchmark::State& state) {
    KDL::Chain leg;
    leg.addSegment(KDL::Segment(KDL::Joint(KDL::Joint::RotZ), KDL::Frame(KDL::Vector(0, 2, 0))));
    leg.addSegment(KDL::Segment(KDL::Joint(KDL::Joint::RotX)));
    leg.addSegment(KDL::Segment(KDL::Joint(KDL::Joint::RotY), KDL::Frame(KDL::Vector(0, -1, 0.05))));
    leg.addSegment(KDL::Segment(KDL::Joint(KDL::Joint::RotX), KDL::Frame(KDL::Vector(0, -1, -0.05))));
    Eigen::Matrix<double, 6, 1> weights;
    weights << 1.0, 1.0, 1.0, 0.0, 0.0, 0.0;  // the ankle's position only, as ours
    KDL::ChainIkSolverPos_LMA solver(leg, weights);
    const KDL::JntArray standing(leg.getNrOfJoints());
    KDL::JntArray result(leg.getNrOfJoints());
    KDL::ChainFkSolverPos_recursive forward(leg);
    const bool reached = ReachesEveryTarget(state, [&](const Target& t, float& x, float& y, float& z) {
        KDL::Frame ankle;
        if (solver.CartToJnt(standing, KDL::Frame(KDL::Vector(t.x, t.y, t.z)), result) < 0 ||
            forward.JntToCart(result, ankle) < 0) {
            return false;
        }
        x = static_cast<float>(ankle.p.x());
        y = static_cast<float>(ankle.p.y());
        z = static_cast<float>(ankle.p.z());
        return true;
    });
    if (!reached) {
        return;
    }
    std::int64_t solved = 0;
    for (auto _ : state) {
        for (const Target& t : Targets()) {
            const KDL::Frame goal(KDL::Vector(t.x, t.y, t.z));
            solved += solver.CartToJnt(standing, goal, result) >= 0 ? 1 : 0;
            benchmark::DoNotOptimize(result.data);
        }
    }
    state.counters["solved"] = benchmark::Counter(static_cast<double>(solved), benchmark::Counter::kAvgIterations);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * Targets().size()));
}
BENCHMARK(BM_KdlLevenbergMarquardt);

}  // namespace

BENCHMARK_MAIN();
