// Bone palettes of 64 skins of 128 bones each, built by the skin code from a relocated model file
// against the same products done with glm on matrices already in host order. Reported as palette
// matrices per millisecond.
#include <benchmark/benchmark.h>

#include <cstring>
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "platform/os/os_arena.h"
#include "render/framework/models/model_relocate.h"
#include "render/framework/models/model_skin.h"
#include "tools/formats/rpm7_writer.h"

namespace {

constexpr int kSkins = 64;
constexpr int kBones = 128;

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
        auto* block = static_cast<std::uint8_t*>(OSAllocFromMEM2ArenaLo(static_cast<std::uint32_t>(bytes.size()), 32));
        std::memcpy(block, bytes.data(), bytes.size());
        ok = ModelFile::Relocate(block, static_cast<std::uint32_t>(bytes.size()), "bench.rpm");
        cModelRender::gbShouldPrepareAsync = false;
        skin.InitBase();
        skin.mModel.Init(nullptr, nullptr, 0, cModelRender::eTYPE_NORMAL, true);
        skin.mModel.BuildModel(block, static_cast<std::uint32_t>(bytes.size()), cModelRender::kNoIdentity);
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

void BM_SkinBonePalettes(benchmark::State& state) {
    static Model model;
    if (!model.ok) {
        state.SkipWithError("the model did not relocate");
        return;
    }
    static cMatrix memory[ModelFile::kMaxPaletteBones];
    BonePalettes palettes;
    palettes.mpMatrixMemory = memory;
    for (auto _ : state) {
        for (const cSkinBones& pose : Poses()) {
            (void)model.skin.BuildBoneMatrices(pose, palettes);
            benchmark::DoNotOptimize(memory[kBones - 1]);
        }
    }
    state.counters["matrices/ms"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kSkins * kBones / 1000.0, benchmark::Counter::kIsRate);
}

void BM_GlmBonePalettes(benchmark::State& state) {
    std::vector<glm::mat4> model2bone(kBones);
    for (int b = 0; b < kBones; ++b) {
        const Tools::RpmMatrix m = Turn(b);
        std::memcpy(&model2bone[b][0][0], m.data(), sizeof(glm::mat4));
    }
    std::vector<std::vector<glm::mat4>> poses(kSkins, std::vector<glm::mat4>(kBones));
    for (int s = 0; s < kSkins; ++s) {
        for (int b = 0; b < kBones; ++b) {
            std::memcpy(&poses[s][b][0][0], &Poses()[s].mBones[b], sizeof(glm::mat4));
        }
    }
    const glm::mat4 xform(1.0f);
    std::vector<glm::mat4> out(kBones);
    for (auto _ : state) {
        for (const auto& pose : poses) {
            // Row vectors in our matrices are glm's columns: a x b becomes b x a.
            for (int b = 0; b < kBones; ++b) {
                out[b] = (pose[kBones - 1 - b] * model2bone[b]) * xform;
            }
            benchmark::DoNotOptimize(out[kBones - 1]);
        }
    }
    state.counters["matrices/ms"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kSkins * kBones / 1000.0, benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(BM_SkinBonePalettes);
BENCHMARK(BM_GlmBonePalettes);
BENCHMARK_MAIN();
