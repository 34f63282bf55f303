// Model files for the model tests: console memory to hold them where the stream system would, and
// a small model written by our tool with every optional part present.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "framework/modules/module_manager.h"
#include "platform/os/os_arena.h"
#include "tools/formats/rpm7_writer.h"

namespace model_test {

// Blocks of console memory, 32-byte aligned, handed out from one region taken once per program.
class ConsoleMemory {
public:
    static constexpr std::uint32_t kSize = 1u << 20;

    [[nodiscard]] static std::uint8_t* Copy(const std::vector<std::uint8_t>& bytes) {
        ConsoleMemory& m = It();
        const std::uint32_t size = (static_cast<std::uint32_t>(bytes.size()) + 31) & ~31u;
        if (m.mBase == nullptr || m.mUsed + size > kSize) {
            ADD_FAILURE() << "no console memory for " << bytes.size() << " bytes";
            return nullptr;
        }
        std::uint8_t* block = m.mBase + m.mUsed;
        m.mUsed += size;
        if (!bytes.empty()) {
            std::memcpy(block, bytes.data(), bytes.size());
        }
        return block;
    }
    static void Reset() { It().mUsed = 0; }

private:
    ConsoleMemory() {
        void* block = OSAllocFromMEM1ArenaLo(kSize, 32);
        if (block == nullptr) {
            block = OSAllocFromMEM2ArenaLo(kSize, 32);
        }
        mBase = static_cast<std::uint8_t*>(block);
    }
    static ConsoleMemory& It() {
        static ConsoleMemory memory;
        return memory;
    }
    std::uint8_t* mBase = nullptr;
    std::uint32_t mUsed = 0;
};

// The model managers draw here outside the module passes, and wait for the fog map's pass of the call
// the module manager runs. A fresh process stands before every pass; a pass that an earlier test ran (a
// frame of the render framework) leaves one the fog map did not finish. The tests stand in a render pass
// that every module has finished, without calling any.
inline void FinishRenderPass() {
    class Finished final : public iModuleCallInterface {
    public:
        eCallResult CallModule(iModule*) override { return eCALL_SUCCESS; }
        [[nodiscard]] int GetFuncIndex() const override { return eMODULE_RENDER; }
    };
    Finished pass;
    cModuleManager::GetMe()->CallModules(&pass);
}

[[nodiscard]] inline Tools::RpmBound Box(float lo, float hi) {
    return Tools::RpmBound{{lo, lo, lo}, {hi, hi, hi}};
}

[[nodiscard]] inline Tools::RpmPrimitive Triangle(float z = 0.0f) {
    Tools::RpmPrimitive p;
    for (int i = 0; i < 3; ++i) {
        Tools::RpmVertex v;
        v.pos = {static_cast<float>(i == 1), static_cast<float>(i == 2), z};
        v.normal = {0, 0, 64};
        p.triangles.push_back(v);
    }
    return p;
}

// Two sub-models (the first with two levels), two materials over two textures, placed copies, a
// blend-shaped and a skinned primitive, shader parameters, morph names and a bone map of three bones
// and one blended combination.
[[nodiscard]] inline Tools::RpmModel RichModel() {
    using namespace Tools;
    RpmModel m;
    m.type = 4;
    m.flags = 1;
    m.bounds = Box(-1, 1);
    m.textures = {"skin_a", "skin_b"};
    RpmMaterial first;
    first.passes = {RpmPass{0, 0x0105, 0}, RpmPass{1, 2, 0x3F800000}};
    RpmMaterial second;
    second.passes = {RpmPass{1, 0, 0}};
    second.flags = 1;
    m.materials = {first, second};
    for (int i = 0; i < 6; ++i) {
        m.primitives.push_back(Triangle(static_cast<float>(i)));
    }
    RpmPrim shaped;
    shaped.bounds = Box(0, 1);
    shaped.primitive = 0;
    shaped.material = 0x8000;
    shaped.hasBlendShapes = true;
    shaped.blendShapes.firstSlot = 1;
    shaped.blendShapes.shapes = {std::vector<std::uint8_t>(8, 0), {}};
    shaped.boneTable = {0, 1, 2, 3};
    RpmPrim plain;
    plain.bounds = Box(0, 1);
    plain.primitive = 1;
    plain.material = 1;
    RpmLevel fine;
    fine.bounds = Box(0, 1);
    fine.prims = {shaped, plain};
    fine.copyBounds = {Box(0, 1), Box(2, 3)};
    fine.copyPlacements = {RpmIdentity(), RpmIdentity()};
    fine.instanced = {RpmInstancedPrim{1, 0, {2, 3}}};
    RpmLevel coarse;
    coarse.bounds = Box(0, 1);
    RpmPrim coarsePrim = plain;
    coarsePrim.primitive = 4;
    coarse.prims = {coarsePrim};
    RpmLevel other;
    other.bounds = Box(-1, 0);
    RpmPrim otherPrim = plain;
    otherPrim.primitive = 5;
    other.prims = {otherPrim};
    m.subModels = {RpmSubModel{Box(0, 1), {fine, coarse}}, RpmSubModel{Box(-1, 0), {other}}};
    m.shaderParams = {{1, 2}, {}};
    m.morphNames = {"smile", "blink"};
    m.morphTable = {0, 1, 63, 0};
    m.clipNode = "root";
    m.litNode = "head";
    m.hasBoneMap = true;
    m.boneMap.names = {"root", "spine-01", "head"};
    m.boneMap.parents = {0, 0, 1};
    m.boneMap.modelToBone = {RpmIdentity(), RpmIdentity(), RpmIdentity()};
    m.boneMap.blendIndices = {{0, 1, 0, 0}};
    m.boneMap.blendWeights = {{0.5f, 0.5f, 0.0f, 0.0f}};
    return m;
}

[[nodiscard]] inline std::vector<std::uint8_t> Write(const Tools::RpmModel& model, Tools::RpmLayout* layout = nullptr) {
    std::vector<std::uint8_t> bytes;
    std::string error;
    EXPECT_TRUE(Tools::WriteRpm7(model, bytes, error, layout)) << error;
    return bytes;
}

inline std::uint32_t GetBe32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
           static_cast<std::uint32_t>(p[2]) << 8 | p[3];
}
inline void PutBe32(std::vector<std::uint8_t>& b, std::uint32_t at, std::uint32_t v) {
    b[at] = static_cast<std::uint8_t>(v >> 24);
    b[at + 1] = static_cast<std::uint8_t>(v >> 16);
    b[at + 2] = static_cast<std::uint8_t>(v >> 8);
    b[at + 3] = static_cast<std::uint8_t>(v);
}
inline void PutBe16(std::vector<std::uint8_t>& b, std::uint32_t at, std::uint32_t v) {
    b[at] = static_cast<std::uint8_t>(v >> 8);
    b[at + 1] = static_cast<std::uint8_t>(v);
}

}  // namespace model_test
