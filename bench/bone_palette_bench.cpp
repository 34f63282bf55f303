// Bone palettes of 64 skins of 128 bones each, built by the skin code from a relocated model file
// against the same products done with glm on matrices already in host order, whose results the skin's
// must match. Reported as palette matrices per millisecond.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "platform/os/os_arena.h"
#include "render/framework/models/model_relocate.h"
#include "render/framework/models/model_skin.h"
#include "tools/formats/rpm7_writer.h"

namespace {

// The bench file's bone map, the remap table, the poses and both palettes all run to kBones, so
// they must change together.
constexpr int kSkins = 64;
constexpr int kBones = 128;

// Bone 10 gets a = 0.1: 0.99 twice on the diagonal, 0.1 and -0.1 beside it, and 10 as its x
// translation. The diagonal is not an exact cosine, which does no harm, since both sides multiply
// the same matrices.
Tools::RpmMatrix Turn(int i) {
    Tools::RpmMatrix m = Tools::RpmIdentity();
    const float a = 0.01f * static_cast<float>(i);
    m[0] = m[5] = 1.0f - a * a;
    m[1] = a;
    m[4] = -a;
    m[12] = static_cast<float>(i);
    return m;
}

// The skin's model: one triangle, 128 bones.
struct Model {
    Model() {
        Tools::RpmModel m;
        m.type = 4;
        m.materials = {Tools::RpmMaterial{}};
        m.materials[0].passes[0].texture = 0xFFFF;
        Tools::RpmPrimitive p;
        p.format = 2;
        p.rawList.assign(32, 0);
        m.primitives = {p};
        Tools::RpmLevel level;
        level.prims = {Tools::RpmPrim{}};
        m.subModels = {Tools::RpmSubModel{{}, {level}}};
        m.hasBoneMap = true;
        for (int b = 0; b < kBones; ++b) {
            m.boneMap.names.push_back("bone" + std::to_string(b));
            m.boneMap.modelToBone.push_back(Turn(b));
        }
        std::vector<std::uint8_t> bytes;
        std::string error;
        (void)Tools::WriteRpm7(m, bytes, error);
        // The vector ends with the constructor while the skin stays in use, so the model is built
        // on a copy in the arena. The block must be relocated before BuildModel is given it.
        auto* block = static_cast<std::uint8_t*>(OSAllocFromMEM2ArenaLo(static_cast<std::uint32_t>(bytes.size()), 32));
        std::memcpy(block, bytes.data(), bytes.size());
        ok = ModelFile::Relocate(block, static_cast<std::uint32_t>(bytes.size()), "bench.rpm");
        cModelRender::gbShouldPrepareAsync = false;
        skin.InitBase();
        skin.mModel.Init(nullptr, nullptr, 0, cModelRender::eTYPE_NORMAL, true);
        skin.mModel.BuildModel(block, static_cast<std::uint32_t>(bytes.size()), cModelRender::kNoIdentity);
        // Bone 0 takes pose matrix 127 and bone 127 takes matrix 0. GlmBones::Palette reverses its
        // index the same way; change one and the comparison fails.
        for (int b = 0; b < kBones; ++b) {
            skin.mIdxRemap[b] = static_cast<std::uint8_t>(kBones - 1 - b);
        }
    }
    cModelSkinBase skin;
    bool ok = false;
};

std::vector<cSkinBones>& Poses() {
    static std::vector<cSkinBones> poses = [] {
        std::vector<cSkinBones> out(kSkins);
        for (int s = 0; s < kSkins; ++s) {
            out[s].mCount = kBones;
            for (int b = 0; b < kBones; ++b) {
                out[s].mBones[b].BuildRotateY(0.001f * static_cast<float>(s * kBones + b));
                out[s].mBones[b].wa = cVector(static_cast<float>(s), static_cast<float>(b), 0, 1);
            }
        }
        return out;
    }();
    return poses;
}

// The same products with glm on matrices in host order.
struct GlmBones {
    // The sixteen floats are copied in memory order without a transpose, so each row of ours
    // becomes a glm column. That happens here, outside the timed loop.
    GlmBones() : model2bone(kBones), poses(kSkins, std::vector<glm::mat4>(kBones)) {
        for (int b = 0; b < kBones; ++b) {
            const Tools::RpmMatrix m = Turn(b);
            std::memcpy(&model2bone[b][0][0], m.data(), sizeof(glm::mat4));
        }
        for (int s = 0; s < kSkins; ++s) {
            for (int b = 0; b < kBones; ++b) {
                std::memcpy(&poses[s][b][0][0], &Poses()[s].mBones[b], sizeof(glm::mat4));
            }
        }
    }
    // Writes by index, so out must already hold kBones matrices.
    void Palette(const std::vector<glm::mat4>& pose, std::vector<glm::mat4>& out) const {
        const glm::mat4 xform(1.0f);
        // Row vectors in our matrices are glm's columns: a x b becomes b x a.
        for (int b = 0; b < kBones; ++b) {
            // For bone 3 this is pose[124] * model2bone[3]: with column vectors the right-hand
            // factor applies first, so a point goes to bone space before the pose moves it.
            out[b] = (pose[kBones - 1 - b] * model2bone[b]) * xform;
        }
    }
    std::vector<glm::mat4> model2bone;
    std::vector<std::vector<glm::mat4>> poses;
};

// The largest difference between the skin's palette of each pose and glm's products, relative to the
// size of the entries.
float PaletteDifference(const Model& model, cMatrix* memory, BonePalettes& palettes) {
    // memory must be the array palettes.mpMatrixMemory points to. It is reused for each pose, so
    // each palette is compared before the next is built.
    const GlmBones reference;
    std::vector<glm::mat4> expected(kBones);
    float difference = 0.0f;
    for (int s = 0; s < kSkins; ++s) {
        (void)model.skin.BuildBoneMatrices(Poses()[s], palettes);
        reference.Palette(reference.poses[s], expected);
        for (int b = 0; b < kBones; ++b) {
            const float* ours = reinterpret_cast<const float*>(&memory[b]);
            const float* theirs = &expected[b][0][0];
            for (int k = 0; k < 16; ++k) {
                // Entries below 1 are compared absolutely, which also avoids dividing by zero; an
                // entry of 100 that is off by 0.005 counts as 0.00005.
                difference =
                    std::max(difference, std::fabs(ours[k] - theirs[k]) / std::max(1.0f, std::fabs(theirs[k])));
            }
        }
    }
    return difference;
}

void BM_SkinBonePalettes(benchmark::State& state) {
    // The library may call this function several times while it settles the iteration count; being
    // static, the model takes its arena block once.
    static Model model;
    if (!model.ok) {
        state.SkipWithError("the model did not relocate");
        return;
    }
    static cMatrix memory[ModelFile::kMaxPaletteBones];
    BonePalettes palettes;
    palettes.mpMatrixMemory = memory;
    // Runs ahead of the timed loop, so the check adds nothing to the measured time.
    const float difference = PaletteDifference(model, memory, palettes);
    state.counters["max_difference_from_glm"] = difference;
    if (difference > 1e-4f) {
        state.SkipWithError("the skin's palette differs from glm's products");
        return;
    }
    for (auto _ : state) {
        for (const cSkinBones& pose : Poses()) {
            (void)model.skin.BuildBoneMatrices(pose, palettes);
            benchmark::DoNotOptimize(memory[kBones - 1]);
        }
    }
    // One iteration makes 64 * 128 = 8192 matrices. kIsRate divides by the seconds measured and
    // the 1000 turns that into milliseconds: 1000 iterations in half a second give 16384.
    state.counters["matrices/ms"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * kSkins * kBones / 1000.0, benchmark::Counter::kIsRate);
}

void BM_GlmBonePalettes(benchmark::State& state) {
    const GlmBones reference;
    std::vector<glm::mat4> out(kBones);
    for (auto _ : state) {
        for (const auto& pose : reference.poses) {
            reference.Palette(pose, out);
            benchmark::DoNotOptimize(out[kBones - 1]);
        }
    }
    // Must stay the same formula as in BM_SkinBonePalettes, or the two rates cannot be compared.
    state.counters["matrices/ms"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * kSkins * kBones / 1000.0, benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(BM_SkinBonePalettes);
BENCHMARK(BM_GlmBonePalettes);
BENCHMARK_MAIN();
