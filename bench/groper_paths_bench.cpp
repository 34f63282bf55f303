// The gropers' cost per model primitive: a slot walked and its answers queued on the shader core through
// the lit shading path, for a slot without an instance (the base material once, the floor), a slot under
// one binding showing one pass, and a slot cross-fading between two states whose passes scroll and rotate
// their texture coordinates. The states are read from the value channels, as in the game. Frames are
// closed outside the timing every few hundred draws, so the queue never fills.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "effects/gropers/groper_files.h"
#include "effects/gropers/groper_iterator.h"
#include "effects/gropers/groper_render_sc.h"
#include "effects/gropers/groper_shower.h"
#include "effects/gropers/gropers_registry.h"
#include "framework/clocks/clocks.h"
#include "platform/gx/gx_display.h"
#include "platform/vi/vi.h"
#include "render/framework/layer_manager.h"
#include "render/framework/scubi/scubi.h"
#include "render/framework/scubi/scubi_module.h"
#include "render/shader/engine_material_manager.h"
#include "render/shader/engine_texture_manager.h"
#include "render/shader/render_region_manager.h"
#include "render/shader/scene.h"
#include "render/shader/screen.h"
#include "render/shader/tests/texture_test_memory.h"

namespace {

constexpr char kGlow[] = R"(<GROPER name="glow">
{
NAME = glow
<GROPER_PASS name="0">
{
FLAG_INFINITE = 1
TEXTURECOUNT = 1
TEXTURE0 = glow_tex
RGBA0 = 128, 96, 64, 128
RGBA1 = 128, 128, 128, 128
<WAVEFORM name="rgb">
{
AMP = 0.5
FREQ = 2
TYPE = sin
}
}
}
)";

constexpr char kRim[] = R"(<GROPER name="rim">
{
NAME = rim
<GROPER_PASS name="0">
{
FLAG_INFINITE = 1
TEXTURECOUNT = 1
TEXTURE0 = rim_tex
<GROPER_UV name="0">
{
TYPE = SCROLL
SPEEDU = 0.5
QUANTISEU = 0.125
}
<GROPER_UV name="1">
{
TYPE = ROTATE
<WAVEFORM name="any">
{
AMP = 1
FREQ = 0.5
TYPE = saw
}
}
}
}
)";

constexpr char kOne[] = R"(<GROPER_BINDGROUP name="one">
{
FLAG_GLOBAL = 1
BASE_TEXTURE = one_tex
<GROPER_BINDING name="0">
{
SCUBI_VAR = ONE
<GROPER_STATE name="0">
{
GROPER = glow
}
}
}
)";

constexpr char kFade[] = R"(<GROPER_BINDGROUP name="fade">
{
FLAG_GLOBAL = 1
BASE_TEXTURE = fade_tex
<GROPER_BINDING name="0">
{
FLAG_CROSSFADE = 1
CROSSFADETIME = 1
SCUBI_VAR = STATE
<GROPER_STATE name="0">
{
GROPER = glow
}
<GROPER_STATE name="1">
{
GROPER = rim
}
}
}
)";

class BenchHeap final : public QV::Allocator::ITaggedAllocator {
public:
    void* Alloc(std::size_t size, const char*, unsigned int) override { return Take(size, 16); }
    void* Alloc(std::size_t size, const char*, unsigned int, unsigned int align, unsigned int) override {
        return Take(size, align);
    }
    void* Alloc(std::size_t size, const QV::TagValuePair*) override { return Take(size, 16); }
    void Free(void* block, std::size_t) override { std::free(block); }
    int AddRef() override { return 1; }
    int Release() override { return 1; }

private:
    static void* Take(std::size_t size, unsigned int align) {
        const std::size_t a = align < 16 ? 16 : align;
        return std::aligned_alloc(a, (size + a - 1) / a * a);
    }
};

cTime Seconds(float s) {
    cTime t;
    t.SetTimeSeconds(s);
    return t;
}

// The scene, the value channels and the registry on the shader-core renderer, with the three slots.
class World {
public:
    World() {
        Host::ResetGX();
        Screen::SetDispEnv(0, 1);
        Scene::s_AntiAlias = Scene::ANTIALIAS_NONE;
        mReady = Scene::Init(&mMemory, &mMemory, texture_test::kSmallestFrame, 1) &&
                 EngineTextureManager::Init(&mMemory, &mMemory);
        EngineMaterialManager::Init(nullptr);
        LayerManager::Init();
        gScubiModule.PreInit(&mHeap);
        SCUBI::RenderCut(false, cTime{0}, cTime{0});
        GROPERS::AppInit(nullptr);
        GROPERS::SetpRenderer(&gGroperRender_SC);
        std::uint32_t at = 0;
        mGropers.push_back(Groper::GroperTextLoad(kGlow, sizeof kGlow - 1, at));
        at = 0;
        mGropers.push_back(Groper::GroperTextLoad(kRim, sizeof kRim - 1, at));
        mGroups.push_back(Groper::BindGroupTextLoad(kOne, sizeof kOne - 1));
        mGroups.push_back(Groper::BindGroupTextLoad(kFade, sizeof kFade - 1));
        mReady = mReady && mGropers[0] != nullptr && mGropers[1] != nullptr && mGroups[0] != nullptr &&
                 mGroups[1] != nullptr;
        mInstance = SCUBI::ReaderCreate(nullptr, "Board/Tags/Tag1", "cMatrix", "cMatrix", cTime{0}, 0);
        mPlain = Slot("plain_tex");
        mOne = Slot("one_tex");
        mFade = Slot("fade_tex");
        BeginFrame();

        // The fading slot shows state 0 (its first fade, from nothing, over by three seconds), then state 1
        // from four seconds on: the benchmarks draw a quarter into that fade.
        Draw(mFade, 1.0f);
        Draw(mFade, 3.0f);
        mState = SCUBI::WriterCreate(nullptr, "Board/Tags/Tag1", "STATE", "U32", cTime{0}, 0, 1, 0);
        const std::uint32_t lit = 1;
        SCUBI::WriterUpdate(mState, &lit, Seconds(3.5f));
        Draw(mFade, 4.0f);
        mWorld.BuildIdentity();
    }
    ~World() {
        Scene::End(true);
        Scene::WaitRender(true);
        for (const std::uint16_t slot : {mPlain, mOne, mFade}) {
            GROPERS::TextureUnRegister(slot);
        }
        for (auto* group : mGroups) {
            Groper::BindGroupUnLoad(group);
        }
        for (auto* groper : mGropers) {
            Groper::GroperUnLoad(groper);
        }
        SCUBI::WriterDestroy(mState, cTime{0});
        SCUBI::ReaderDestroy(mInstance, cTime{0});
        gScubiModule.PostDeInit();
        RenderRegionManager::Reset();
        EngineMaterialManager::Close();
        EngineTextureManager::Close();
        Scene::Close();
    }

    void Draw(std::uint16_t slot, float seconds) {
        GROPERSHOWER::SetTime(Seconds(seconds));
        GROPERSHOWER::RenderLit(slot, mPrimitive, mLights, mMatrix, &mWorld, 0.0f, 0.0f, nullptr, nullptr, 0);
    }
    // Every few hundred draws the frame is drawn and a new one begun, outside the timing.
    void Next(benchmark::State& state) {
        if (++mDraws % 256 == 0) {
            state.PauseTiming();
            Scene::End(true);
            Scene::WaitRender(true);
            BeginFrame();
            state.ResumeTiming();
        }
    }

    bool mReady = false;
    std::uint16_t mPlain = 0;
    std::uint16_t mOne = 0;
    std::uint16_t mFade = 0;

private:
    std::uint16_t Slot(const char* texture) {
        const std::uint16_t slot = GROPERS::TextureRegister(texture, "PROPS", 5, 0, 0, mInstance, 0.0f, false);
        GROPERS::TexturePostRegister(slot);
        return slot;
    }
    void BeginFrame() {
        if (!Scene::Begin()) {
            mReady = false;
            return;
        }
        const long region = RenderRegionManager::Create("view", 0, 0, 64, 48, 0, 0, 1, 0, 64, 48);
        RenderRegionManager::SetActiveRenderRegion(region);
        RenderRegionManager::SetScreen2DMatrix(region);
        LayerManager::UpdateLayerMapping();
    }

    texture_test::TextureTestMemory mMemory;
    BenchHeap mHeap;
    std::vector<Groper::Bin::cGroper*> mGropers;
    std::vector<Groper::Bin::cGroperBindGroup*> mGroups;
    cScubiReader* mInstance = nullptr;
    cScubiWriter* mState = nullptr;
    cMatrix mWorld;
    std::uint32_t mDraws = 0;
    const std::uint32_t mPrimitive[8] = {};
    const std::uint8_t mLights[64] = {};
    const std::uint8_t mMatrix[64] = {};
};

void DrawSlot(benchmark::State& state, std::uint16_t World::*slot, float seconds) {
    World world;
    if (!world.mReady) {
        state.SkipWithError("the scene or the gropers did not load");
        return;
    }
    // How many records a draw queues: the passes the walk answers with, or the base material once.
    cGroperIterator walk;
    walk.Init(world.*slot, Seconds(seconds));
    std::uint32_t answers = 0;
    while (walk.PassBuild()) {
        ++answers;
    }
    state.counters["passes"] = answers;
    for (auto _ : state) {
        world.Draw(world.*slot, seconds);
        world.Next(state);
    }
}

void BM_FallbackNoInstance(benchmark::State& state) {
    DrawSlot(state, &World::mPlain, 4.25f);
}
void BM_OneBinding(benchmark::State& state) {
    DrawSlot(state, &World::mOne, 4.25f);
}
void BM_CrossFadeWithUVOperations(benchmark::State& state) {
    DrawSlot(state, &World::mFade, 4.25f);
}

BENCHMARK(BM_FallbackNoInstance);
BENCHMARK(BM_OneBinding);
BENCHMARK(BM_CrossFadeWithUVOperations);

}  // namespace

BENCHMARK_MAIN();
