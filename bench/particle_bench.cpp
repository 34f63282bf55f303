// Particles: the effects runtime's update and evaluation of 512 streaming emitters (about 9,200 live particles,
// each rebuilt from its seed and age every frame) beside Irrlicht's particle system on its null driver doing
// the same (512 systems, a point emitter and a gravity affector each, its particles kept and moved every
// frame and turned into billboards); and the shader-core renderer writing sprite quads into the frame's
// display lists beside memcpy of the same bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "bench/irrlicht_particles_peer.h"
#include "effects/ParticleRender/particle_render_sc.h"
#include "effects/PyraRuntime/particle_emitter.h"
#include "effects/PyraRuntime/pyra_asset_handlers.h"
#include "effects/PyraRuntime/pyra_fx.h"
#include "effects/pyra_instance.h"
#include "effects/tests/console_image.h"
#include "effects/tests/test_allocator.h"
#include "platform/gx/gx_display.h"
#include "render/framework/layer_manager.h"
#include "render/framework/render_scene.h"
#include "render/shader/engine_material_manager.h"
#include "render/shader/engine_texture_manager.h"
#include "render/shader/render_region_manager.h"
#include "render/shader/scene.h"
#include "render/shader/tests/texture_test_memory.h"
#include "tools/formats/effect_text.h"
#include "tools/formats/effect_writer.h"

namespace {

constexpr std::uint32_t kEmitters = 512;
constexpr float kRate = 18.0f;  // a second's life each: 18 live particles an emitter
constexpr std::int32_t kFrame = cTime::kTicksPerSecond / 60;

constexpr const char* kStream = R"(<PYRA_EFFECT name="bench.pef">
{
  <PYRA_PARTICLES name="particles">
  {
    <DESCRIPTOR name="stream">
    {
      SHAPE = SPRITE
      EMITTER_LIFE_INFINITE = 1
      <BEHAVIOUR name="b0">
      {
        EMISSION_RATE_BASE = 18
        LIFE_BASE = 1
        POS_VARIANCE = 1, 1, 1
        VEL_BASE = 0, 2, 0
        VEL_VARIANCE = 1, 1, 1
        ACC_BASE = 0, -4, 0
        SIZEXYZ_BASE = 0.5, 0.5, 0.5
        RGBA0 = 128, 128, 128, 128
        RGBA1 = 128, 64, 32, 0
        DO_ROTATE = 1
        ROTXYZ_VEL_VARIANCE = 0, 0, 4
      }
      <MATERIAL name="m">
      {
        TEXTURE = bench
      }
    }
  }
}
)";

// Counts what the driver hands over: the evaluation without any drawing.
class CountingRenderer final : public iParticleRender {
public:
    void Render(sParticle* particles, cMatrix**, std::uint32_t count, std::uint32_t, cParticleEmitter*) override {
        mParticles += count;
        benchmark::DoNotOptimize(particles[0].mPos.x);
    }
    void TextureRegister(Pyra::Bin::cParticleMaterial*, const char*) override {}
    void TextureUnRegister(Pyra::Bin::cParticleMaterial*) override {}
    std::uint64_t mParticles = 0;
};

void BM_PyraParticles_UpdateAndEvaluate(benchmark::State& state) {
    EffectsTestAllocator heap;
    CountingRenderer renderer;
    // One bucket of 32 an emitter: 512 buckets.
    cPyraFX::Init(&heap, &renderer, kEmitters, 32 * kEmitters, 64);
    Tools::Effect::Effect effect;
    std::string error;
    if (!Tools::Effect::ParseEffectText(kStream, effect, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    const std::vector<std::uint8_t> bytes = Tools::Effect::WriteEffectImage(effect);
    Image::ImageView view = ConsoleImage(bytes);
    (void)gPyraPefHandler.Init(view.Data(), view.Size(), nullptr);
    const void* def = Pyra::LoadedDefinition(view.Data(), view.Size());
    std::deque<cPyraInstance> instances(kEmitters);
    std::int32_t now = kFrame;
    for (std::uint32_t i = 0; i < kEmitters; ++i) {
        cPyraInstance& fx = instances[i];
        fx.Init();
        fx.mpDef = def;
        (void)fx.EffectInstantiate();
        cMatrix m;
        m.BuildTranslation(cVector(static_cast<float>(i % 32) - 16.0f, 0.0f, static_cast<float>(i / 32), 0.0f));
        fx.mpLocator->Update(m, cTime{now});
        cPyraFX::TriggerUpdate(fx.mpTrigger, 1, cTime{now});
    }
    // Two seconds to fill up.
    for (int f = 0; f < 120; ++f) {
        now += kFrame;
        cPyraFX::Update(cTime{now}, 0);
    }
    renderer.mParticles = 0;
    for (auto _ : state) {
        now += kFrame;
        cPyraFX::Update(cTime{now}, 0);
        cPyraFX::Render(cTime{now}, 0, 0, 63);
    }
    state.counters["particles_per_frame"] =
        static_cast<double>(renderer.mParticles) / static_cast<double>(state.iterations());
    state.SetItemsProcessed(static_cast<std::int64_t>(renderer.mParticles));
    for (cPyraInstance& fx : instances) {
        fx.DeInit();
    }
    (void)gPyraPefHandler.DeInit(view.Data(), view.Size(), nullptr);
    cPyraFX::DeInit();
}
BENCHMARK(BM_PyraParticles_UpdateAndEvaluate)->Unit(benchmark::kMillisecond);

void BM_IrrlichtParticles_UpdateAndBillboards(benchmark::State& state) {
    if (!IrrlichtPeer::Start(kEmitters, static_cast<std::uint32_t>(kRate))) {
        state.SkipWithError("no Irrlicht null device");
        return;
    }
    for (int f = 0; f < 120; ++f) {
        IrrlichtPeer::Frame();
    }
    for (auto _ : state) {
        IrrlichtPeer::Frame();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kEmitters * kRate));
    IrrlichtPeer::Stop();
}
BENCHMARK(BM_IrrlichtParticles_UpdateAndBillboards)->Unit(benchmark::kMillisecond);

// The shader-core renderer over a real frame: 32 sprites a call, written as quads into the frame's dynamic
// display lists; the frame is ended and begun again (outside the timing) before its memory runs out.
class QuadFrame {
public:
    explicit QuadFrame(std::uint32_t frameBytes) {
        Host::ResetGX();
        Scene::s_AntiAlias = Scene::ANTIALIAS_NONE;
        mOk = Scene::Init(&mMemory, &mMemory, frameBytes, 1) && EngineTextureManager::Init(&mMemory, &mMemory);
        EngineMaterialManager::Init(nullptr);
        LayerManager::Init();
        mRenderer.Init();
        mRecords = static_cast<Records*>(static_cast<void*>(ConsoleScratch(sizeof(Records))));
        new (mRecords) Records{};
        mRecords->descriptor.mpBehaviour.Set(Console(&mRecords->behaviour));
        mRecords->descriptor.mpMaterial.Set(Console(&mRecords->material));
        mRecords->behaviour.mPivotPoint.Set(0.5f, 0.5f, 0.0f, 0.0f);
        mRecords->material.mXFrames = 1;
        mRecords->material.mYFrames = 1;
        mEmitter.mpDescriptor = &mRecords->descriptor;
        mIdentity.BuildIdentity();
        for (cMatrix*& m : mMatrices) {
            m = &mIdentity;
        }
        for (std::uint32_t i = 0; i < 32; ++i) {
            sParticle& p = mParticles[i];
            p = sParticle{};
            p.mPos = cVector(static_cast<float>(i % 8), static_cast<float>(i / 8), 0.0f, 1.0f);
            p.mRGBA = 0x80808080u;
            p.mSizeX = p.mSizeY = p.mSizeZ = 0.5f;
            p.mRotZ = 0.1f * static_cast<float>(i);
        }
        Begin();
    }
    ~QuadFrame() {
        End();
        mRenderer.DeInit();
        RenderRegionManager::Reset();
        EngineMaterialManager::Close();
        EngineTextureManager::Close();
        Scene::Close();
        Scene::s_AntiAlias = Scene::ANTIALIAS_MSAA_4X;
        Host::ResetGX();
    }
    [[nodiscard]] bool Ok() const { return mOk; }

    void Begin() {
        (void)Scene::Begin();
        mRegion = RenderRegionManager::Create("bench", 0, 0, 64, 48, 0, 0, 1, 0, 64, 48);
        RenderRegionManager::SetActiveRenderRegion(mRegion);
        LayerManager::UpdateLayerMapping();
        mView.mRegionHandle = mRegion;
        mView.mCam.mPos = cVector(0.0f, 0.0f, -500.0f, 0.0f);  // far away: the frame's drawing is quick
        mView.mCam.Update();
        mView.mRenderMat = mView.mCam.mView;
        mView.mRenderMatRef = Scene::Add_Matrix(&mView.mRenderMat);
        mRenderer.SetView(&mView);
        mRenderer.RenderGroupBegin(0, &mEmitter);
    }
    void End() {
        Scene::End(false);
        Scene::WaitRender(true);
        RenderRegionManager::Reset();
    }
    void Draw() { mRenderer.Render(mParticles, mMatrices, 32, 0, &mEmitter); }

private:
    struct Records {
        Pyra::Bin::cParticleDescriptor descriptor;
        std::byte pad[4];
        Pyra::Bin::cParticleBehaviour behaviour;
        Pyra::Bin::cParticleMaterial material;
    };
    static std::int32_t Console(const void* p) { return static_cast<std::int32_t>(Host::AddressSpace::ToConsole(p)); }

    texture_test::TextureTestMemory mMemory;
    cParticleRenderSC mRenderer;
    Records* mRecords = nullptr;
    cParticleEmitter mEmitter;
    cMatrix mIdentity;
    cMatrix* mMatrices[32] = {};
    sParticle mParticles[32] = {};
    sRenderView mView;
    long mRegion = -1;
    bool mOk = false;
};

constexpr std::uint32_t kQuadBytes = 3 + 4 * 20;  // a quads command and its four vertices
constexpr int kCallsAFrame = 1500;                // 48,000 quads: 4 MB of display lists

void BM_ParticleQuads_Sprites(benchmark::State& state) {
    QuadFrame frame(8u << 20);
    if (!frame.Ok()) {
        state.SkipWithError("the scene did not start");
        return;
    }
    int calls = 0;
    for (auto _ : state) {
        frame.Draw();
        if (++calls == kCallsAFrame) {
            state.PauseTiming();
            frame.End();
            frame.Begin();
            calls = 0;
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(state.iterations() * 32);
    state.SetBytesProcessed(state.iterations() * 32 * kQuadBytes);
}
BENCHMARK(BM_ParticleQuads_Sprites);

void BM_Memcpy_SameBytes(benchmark::State& state) {
    std::vector<std::uint8_t> source(32 * kQuadBytes, 0x5A);
    std::vector<std::uint8_t> target(static_cast<std::size_t>(kCallsAFrame) * source.size());
    std::size_t at = 0;
    for (auto _ : state) {
        std::memcpy(target.data() + at, source.data(), source.size());
        benchmark::DoNotOptimize(target.data() + at);
        at = at + source.size() == target.size() ? 0 : at + source.size();
    }
    state.SetItemsProcessed(state.iterations() * 32);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(source.size()));
}
BENCHMARK(BM_Memcpy_SameBytes);

}  // namespace

BENCHMARK_MAIN();
