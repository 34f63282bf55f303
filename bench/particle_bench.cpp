// Particles: the effects runtime's update and evaluation of 512 streaming emitters (about 9,200 live particles,
// each rebuilt from its seed and age every frame) beside Irrlicht's particle system on its null driver doing
// the same (512 systems, a point emitter and a gravity affector each, its particles kept and moved every
// frame and turned into billboards), after one frame of ours has been checked against the evaluation's
// formulas worked out for the stream's behaviour; the shader-core renderer writing sprite quads and ribbon segments
// into the frame's display lists beside memcpy of the same bytes; and the same renderer drawing mesh
// particles, the demo disc's coin model a particle, into the frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "assets/manager/asset_manager.h"
#include "bench/irrlicht_particles_peer.h"
#include "effects/particle_render/particle_render_sc.h"
#include "effects/pyra_instance.h"
#include "effects/pyra_runtime/particle_bucket.h"
#include "effects/pyra_runtime/particle_descriptor.h"
#include "effects/pyra_runtime/particle_emitter.h"
#include "effects/pyra_runtime/pyra_asset_handlers.h"
#include "effects/pyra_runtime/pyra_fx.h"
#include "effects/tests/console_image.h"
#include "effects/tests/test_allocator.h"
#include "framework/modules/render_scene.h"
#include "platform/gx/gx_display.h"
#include "platform/os/os_arena.h"
#include "render/framework/layer_manager.h"
#include "render/framework/lights/lights.h"
#include "render/framework/models/model_asset_manager.h"
#include "render/framework/models/model_instance.h"
#include "render/framework/models/model_render.h"
#include "render/framework/scubi/scubi.h"
#include "render/framework/scubi/scubi_module.h"
#include "render/framework/tests/perspective_view.h"
#include "render/shader/engine_material_manager.h"
#include "render/shader/engine_texture_manager.h"
#include "render/shader/render_region_manager.h"
#include "render/shader/scene.h"
#include "render/shader/tests/texture_test_memory.h"
#include "tools/formats/effect_text.h"
#include "tools/formats/effect_writer.h"
#include "tools/formats/rpm7_writer.h"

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
        SCALE = 1
        TIME_SCALE = 1
        ALPHA_FADEOUT = 1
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

// Counts what the driver hands over: the evaluation without any drawing. While a record is given it also
// keeps a copy of every particle.
class CountingRenderer final : public iParticleRender {
public:
    void Render(sParticle* particles, cMatrix**, std::uint32_t count, std::uint32_t, cParticleEmitter*) override {
        mParticles += count;
        benchmark::DoNotOptimize(particles[0].mPos.x);
        if (mpRecord != nullptr) {
            mpRecord->insert(mpRecord->end(), particles, particles + count);
        }
    }
    void TextureRegister(Pyra::Bin::cParticleMaterial*, const char*) override {}
    void TextureUnRegister(Pyra::Bin::cParticleMaterial*) override {}
    std::uint64_t mParticles = 0;
    std::vector<sParticle>* mpRecord = nullptr;
};

// A particle of the stream (the behaviour of kStream) evaluated from its seed and age by the formulas
// themselves, with the generator stepped one draw at a time; nothing when it is dead.
std::optional<sParticle> StreamParticle(std::uint32_t seedValue, std::int32_t ageTicks, bool released) {
    cParticleRandomSeed seed;
    seed.mSeed = seedValue;
    float a = static_cast<float>(ageTicks) / static_cast<float>(cTime::kTicksPerSecond);
    const float life = seed.Build(1.0f, 0.0f);
    if (a > life || a < 0.0f) {
        return std::nullopt;
    }
    a *= seed.Build(1.0f, 0.0f);  // the time scale
    const std::uint32_t u = seed.DrawBit();
    const std::uint32_t v = seed.DrawBit();
    const float te = a;  // no drag
    cVector p;
    cVector vel;
    cVector acc;
    seed.Build(p, cVector(0.0f, 0.0f, 0.0f, 0.0f), cVector(1.0f, 1.0f, 1.0f, 0.0f));
    seed.Build(vel, cVector(0.0f, 2.0f, 0.0f, 0.0f), cVector(1.0f, 1.0f, 1.0f, 0.0f));
    seed.Build(acc, cVector(0.0f, -4.0f, 0.0f, 0.0f), cVector(0.0f, 0.0f, 0.0f, 0.0f));
    sParticle out{};
    // Scale 1 and no force: the position is the motion alone.
    out.mPos = cVector(p.x + te * vel.x + te * te * acc.x, p.y + te * vel.y + te * te * acc.y,
                       p.z + te * vel.z + te * te * acc.z, 1.0f);
    const float rz0 = seed.Build(0.0f, 0.0f);
    const float rz1 = seed.Build(0.0f, 4.0f);
    const float rz2 = seed.Build(0.0f, 0.0f);
    out.mRotX = out.mRotY = 0.0f;
    out.mRotZ = rz0 + te * rz1 + te * te * rz2;
    const float s0 = seed.Build(0.5f, 0.0f);
    const float s1 = seed.Build(0.0f, 0.0f);
    const float s2 = seed.Build(0.0f, 0.0f);
    out.mSizeX = out.mSizeY = out.mSizeZ = s0 + a * s1 + a * a * s2;
    out.mPos1 = cVector(0.0f, 0.0f, 0.0f, static_cast<float>(u | (v << 1) | (released ? 4u : 0u)));
    out.mRGBA = 0x80808080u;  // RGBA0, no variance, no steps, no fade
    out.mFrame = 0.0f;
    return out;
}

// Every live particle as the driver will hand them over at now: emitter by emitter, bucket by bucket, slot by
// slot, each slot's seed the next step of its bucket's generator plus the particle's birth ticks.
std::vector<sParticle> StreamReference(const cTime& now) {
    std::vector<sParticle> particles;
    for (const cParticleEmitter* e = cParticleEmitterManager::mSingleton.Used(); e != nullptr; e = e->mpNext) {
        if ((e->mFlags & cParticleEmitter::kVisible) == 0) {
            continue;
        }
        for (const cParticleBucket* b = e->mpBucket; b != nullptr; b = b->mpEmitterNext) {
            cParticleRandomSeed slots = b->mRandomSeed;
            for (std::uint32_t i = 0; i < cParticleBucket::kSlots && (b->mActiveBits >> i) != 0; ++i) {
                const std::uint32_t slotSeed = slots.Step();
                if ((b->mActiveBits & (1u << i)) == 0) {
                    continue;
                }
                const cTime birth = b->mpParticles[i].mTime;
                const std::uint32_t seed = slotSeed + static_cast<std::uint32_t>((birth - e->mSeedTimeBase).mTicks);
                if (const auto p = StreamParticle(seed, (now - birth).mTicks, (b->mReleaseBits & (1u << i)) != 0)) {
                    particles.push_back(*p);
                }
            }
        }
    }
    return particles;
}

[[nodiscard]] bool SameParticle(const sParticle& x, const sParticle& y) {
    const auto same = [](const cVector& a, const cVector& b) {
        return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
    };
    return same(x.mPos, y.mPos) && same(x.mPos1, y.mPos1) && x.mRotX == y.mRotX && x.mRotY == y.mRotY &&
           x.mRotZ == y.mRotZ && x.mRGBA == y.mRGBA && x.mSizeX == y.mSizeX && x.mSizeY == y.mSizeY &&
           x.mSizeZ == y.mSizeZ && x.mFrame == y.mFrame;
}

// Renders one frame at now, checking every particle against the reference; the fault, or empty.
std::string CheckedFrame(CountingRenderer& renderer, const cTime& now) {
    const std::vector<sParticle> expected = StreamReference(now);
    std::vector<sParticle> seen;
    renderer.mpRecord = &seen;
    cPyraFX::Render(now, 0, 0, 63);
    renderer.mpRecord = nullptr;
    // A full stream: 18 a second for a second, less those at the very end of their life.
    if (expected.size() < std::size_t{17} * kEmitters) {
        return "the stream has " + std::to_string(expected.size()) + " particles, the runtime drew " +
               std::to_string(seen.size());
    }
    if (seen.size() != expected.size()) {
        return "the runtime drew " + std::to_string(seen.size()) + " particles of " + std::to_string(expected.size());
    }
    for (std::size_t i = 0; i < seen.size(); ++i) {
        if (!SameParticle(seen[i], expected[i])) {
            const sParticle& s = seen[i];
            const sParticle& x = expected[i];
            return "particle " + std::to_string(i) + " is at (" + std::to_string(s.mPos.x) + ", " +
                   std::to_string(s.mPos.y) + ", " + std::to_string(s.mPos.z) + "), rotation " +
                   std::to_string(s.mRotZ) + ", size " + std::to_string(s.mSizeX) + ", colour " +
                   std::to_string(s.mRGBA) + ", flips " + std::to_string(s.mPos1.w) + "; the formulas give (" +
                   std::to_string(x.mPos.x) + ", " + std::to_string(x.mPos.y) + ", " + std::to_string(x.mPos.z) +
                   "), " + std::to_string(x.mRotZ) + ", " + std::to_string(x.mSizeX) + ", " + std::to_string(x.mRGBA) +
                   ", " + std::to_string(x.mPos1.w);
        }
    }
    return {};
}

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
    // Two seconds to fill up, drawn as the game draws them: the draws free the slots of the dead.
    for (int f = 0; f < 120; ++f) {
        now += kFrame;
        cPyraFX::Update(cTime{now}, 0);
        cPyraFX::Render(cTime{now}, 0, 0, 63);
    }
    now += kFrame;
    cPyraFX::Update(cTime{now}, 0);
    // A fault skips the timed frames (the loop runs none once an error is set); the teardown still runs.
    if (const std::string fault = CheckedFrame(renderer, cTime{now}); !fault.empty()) {
        state.SkipWithError(fault.c_str());
    }
    renderer.mParticles = 0;
    for (auto _ : state) {
        now += kFrame;
        cPyraFX::Update(cTime{now}, 0);
        cPyraFX::Render(cTime{now}, 0, 0, 63);
    }
    state.counters["particles_per_frame"] =
        static_cast<double>(renderer.mParticles) / static_cast<double>(std::max<std::int64_t>(state.iterations(), 1));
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

// The money burst's coin from the demo disc, as its stream brings it: the checker texture and the model our
// tools write from data/demo/models/fx_coin.model, lying in console memory and loaded through the asset
// manager, whose handlers the model managers add.
class DemoCoin {
public:
    static constexpr const char* kModel = "fx_coin.rpm";

    DemoCoin() {
        std::ifstream in(std::string(VANTOR_BENCH_SOURCE_DIR) + "/../data/demo/models/fx_coin.model");
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        Tools::RpmModel model;
        std::vector<Tools::RpmChecker> checkers;
        std::vector<std::uint8_t> bytes;
        if (!Tools::ParseRpmSource(text, model, mError, &checkers) || !Tools::WriteRpm7(model, bytes, mError)) {
            mError = "the coin model: " + mError;
            return;
        }
        // The disc's build paints the coin's face with the art tool; a plain texture of the same name stands
        // in for it here, as the renderer's work on a mesh particle does not depend on its texels.
        if (checkers.empty() && !model.textures.empty()) {
            checkers.push_back({model.textures[0], 16, 16, 0xFE60, 0xFE60});
        }
        if (checkers.empty()) {
            mError = "the coin model names no texture";
            return;
        }
        mTextureId.SetFileName(cVoskFileIdentifier::NameHashOf(checkers[0].name.c_str()), "TGA");
        mModelId.SetFileName(cVoskFileIdentifier::NameHashOf(kModel), "QV3");
        mOk = mTexture.Load(Tools::WriteCheckerTexture(checkers[0]), mTextureId) && mModel.Load(bytes, mModelId);
        if (!mOk) {
            mError = "the coin did not load";
        }
    }
    ~DemoCoin() {
        mModel.UnLoad(mModelId);
        mTexture.UnLoad(mTextureId);
    }
    [[nodiscard]] bool Ok() const { return mOk; }
    [[nodiscard]] const std::string& Error() const { return mError; }

private:
    // A block of console memory taken once for the run: each load copies the written bytes in afresh, as
    // loading relocates them in place.
    class Asset {
    public:
        bool Load(const std::vector<std::uint8_t>& bytes, const cVoskFileIdentifier& id) {
            mSize = static_cast<std::uint32_t>(bytes.size());
            mData = Block(id, mSize);
            if (mData == nullptr) {
                return false;
            }
            std::memcpy(mData, bytes.data(), bytes.size());
            mLoaded = gVoskAssetManager.AssetLoad(mData, mSize, id);
            return mLoaded;
        }
        void UnLoad(const cVoskFileIdentifier& id) {
            if (mLoaded) {
                gVoskAssetManager.AssetUnLoad(mData, mSize, id);
                mLoaded = false;
            }
        }

    private:
        static std::uint8_t* Block(const cVoskFileIdentifier& id, std::uint32_t size) {
            static std::vector<std::pair<std::uint32_t, std::uint8_t*>> blocks;
            for (const auto& [hash, block] : blocks) {
                if (hash == id.mNameHash) {
                    return block;
                }
            }
            auto* const block = static_cast<std::uint8_t*>(OSAllocFromMEM2ArenaLo(size, 32));
            if (block != nullptr) {
                blocks.emplace_back(id.mNameHash, block);
            }
            return block;
        }
        std::uint8_t* mData = nullptr;
        std::uint32_t mSize = 0;
        bool mLoaded = false;
    };

    cVoskFileIdentifier mTextureId;
    cVoskFileIdentifier mModelId;
    Asset mTexture;
    Asset mModel;
    std::string mError;
    bool mOk = false;
};

// What mesh particles need beside the frame, as the game has it: the value channels, the model managers,
// a sun and a sky to light the coins, and the coin.
class MeshStage {
public:
    MeshStage() {
        gScubiModule.PreInit(&mHeap);
        cModelRender::AppInit(&mHeap);
        mOk = cModelAssetManager::sInstance.Init() == eCALL_SUCCESS &&
              cModelInstanceManager::mSingleton.PreInit(&mHeap) == eCALL_SUCCESS &&
              cLights::Singleton.PreInit(nullptr) == eCALL_SUCCESS;
        cLightSettings& lights = cLights::Singleton.world_lights;
        const std::uint32_t sun = lights.CreateLight();
        lights.SetDirectionalLight(sun, cVector(1.0f, 0.9f, 0.8f, 1.0f), cVector(0.5f, 0.8f, -0.3f, 0.0f), 0);
        lights.GetLight(sun)->localmask_type = cLight::LOCALMASK_OFF;
        const std::uint32_t sky = lights.CreateLight();
        lights.SetAmbientLight(sky, cVector(0.45f, 0.45f, 0.5f, 1.0f));
        lights.GetLight(sky)->localmask_type = cLight::LOCALMASK_OFF;
        mCoin.emplace();
    }
    ~MeshStage() {
        mCoin.reset();
        Prepare();
        (void)cLights::Singleton.PreInit(nullptr);  // no light left behind
        (void)cModelInstanceManager::mSingleton.PostDeInit();
        (void)cModelAssetManager::sInstance.DeInit();
        gVoskAssetManager.Assets().Clear();
        cModelRender::AppDeInit();
        gScubiModule.PostDeInit();
        SCUBI::mpAllocator = nullptr;
    }
    [[nodiscard]] bool Ok() const { return mOk && mCoin->Ok(); }
    [[nodiscard]] std::string Error() const { return mOk ? mCoin->Error() : "the model managers did not start"; }
    // Until every model waiting to be prepared is ready to draw.
    static void Prepare() {
        while (!cModelRender::IsPrepareComplete()) {
            cModelRender::Update();
        }
    }

private:
    EffectsTestAllocator mHeap;
    std::optional<DemoCoin> mCoin;
    bool mOk = false;
};

// The shader-core renderer over a real frame, 32 particles a call: sprites written as quads into the frame's
// dynamic display lists, or the coin drawn a particle. The frame is ended and begun again (outside the
// timing) before its memory runs out.
class ParticleFrame {
public:
    ParticleFrame(std::uint32_t frameBytes, std::uint32_t shape) {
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
        mRecords->descriptor.mShape.Set(shape);
        mRecords->behaviour.mPivotPoint.Set(0.5f, 0.5f, 0.0f, 0.0f);
        mRecords->material.mXFrames = 1;
        mRecords->material.mYFrames = 1;
        mRecords->material.mRibbonStretch.Set(0.25f);
        mRecords->behaviour.mRibbonParticleCount.Set(4);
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
            p.mPos1.w = 4.0f;  // a released ribbon point; a sprite reads no flip from it
        }
        if (shape == Pyra::kMeshShape) {
            for (std::uint32_t i = 0; i < 32; ++i) {
                mParticles[i].mRotX = 0.2f * static_cast<float>(i);  // each coin tumbles its own way
            }
            mMeshes.emplace();
            if (!mMeshes->Ok()) {
                mOk = false;
                mError = mMeshes->Error();
            }
            mRenderer.MeshRegister(&mRecords->material, DemoCoin::kModel, 0);
            MeshStage::Prepare();
            const cModelInstance* const coin = mRenderer.MeshInstance(mRecords->material.mMeshHandles[0].Get());
            if (mOk && (coin == nullptr || !coin->mModel.IsDrawable() || coin->mpFadeModel == nullptr)) {
                mOk = false;
                mError = "the coin's mesh is not ready to draw";
            }
        }
        Begin();
    }
    ~ParticleFrame() {
        End();
        if (mMeshes) {
            mRenderer.MeshUnRegister(&mRecords->material, 0);
            mMeshes.reset();
        }
        mRenderer.DeInit();
        RenderRegionManager::Reset();
        EngineMaterialManager::Close();
        EngineTextureManager::Close();
        Scene::Close();
        Scene::s_AntiAlias = Scene::ANTIALIAS_MSAA_4X;
        Host::ResetGX();
    }
    [[nodiscard]] bool Ok() const { return mOk; }
    [[nodiscard]] const std::string& Error() const { return mError; }

    void Begin() {
        (void)Scene::Begin();
        mRegion = RenderRegionManager::Create("bench", 0, 0, kWidth, kHeight, 0, 0, 1, 0, kWidth, kHeight);
        RenderRegionManager::SetActiveRenderRegion(mRegion);
        LayerManager::UpdateLayerMapping();
        if (mMeshes) {
            // The coins must be in sight, or the models' culling would draw nothing.
            const cVector eye(3.5f, 1.5f, -9.0f, 0.0f);
            SetUpPerspectiveView(mView, mRegion, eye, cVector(0.0f, 0.0f, 1.0f, 0.0f), kWidth, kHeight);
        } else {
            mView.mRegionHandle = mRegion;
            mView.mCam.mPos = cVector(0.0f, 0.0f, -500.0f, 0.0f);  // far away: the frame's drawing is quick
            mView.mCam.Update();
            mView.mRenderMat = mView.mCam.mView;
            mView.mRenderMatRef = Scene::Add_Matrix(&mView.mRenderMat);
        }
        mRenderer.SetView(&mView);
        mRenderer.RenderGroupBegin(0, &mEmitter);
        mFrameStart = Scene::PrimDmaDataPtr;
    }
    void End() {
        mBytes += Used();
        mDropped += Scene::frame_data_dropped;
        Scene::End(false);
        Scene::WaitRender(true);
        RenderRegionManager::Reset();
    }
    void Draw() { mRenderer.Render(mParticles, mMatrices, 32, 0, &mEmitter); }
    // Room left in the frame's memory.
    [[nodiscard]] static std::size_t Room() {
        const std::uint8_t* const limit = Scene::FrameDataLimit();
        return limit != nullptr && limit > Scene::PrimDmaDataPtr
                   ? static_cast<std::size_t>(limit - Scene::PrimDmaDataPtr)
                   : 0;
    }
    // Bytes of frame data the draws took, over every frame so far.
    [[nodiscard]] std::uint64_t Bytes() const { return mBytes + Used(); }
    // Requests the frames refused for lack of room.
    [[nodiscard]] std::uint32_t Dropped() const { return mDropped + Scene::frame_data_dropped; }

private:
    [[nodiscard]] std::uint64_t Used() const { return static_cast<std::uint64_t>(Scene::PrimDmaDataPtr - mFrameStart); }

    static constexpr std::uint32_t kWidth = 64;
    static constexpr std::uint32_t kHeight = 48;
    struct Records {
        Pyra::Bin::cParticleDescriptor descriptor;
        std::byte pad[4];
        Pyra::Bin::cParticleBehaviour behaviour;
        Pyra::Bin::cParticleMaterial material;
    };
    static std::int32_t Console(const void* p) { return static_cast<std::int32_t>(Host::AddressSpace::ToConsole(p)); }

    texture_test::TextureTestMemory mMemory;
    cParticleRenderSC mRenderer;
    std::optional<MeshStage> mMeshes;
    Records* mRecords = nullptr;
    cParticleEmitter mEmitter;
    cMatrix mIdentity;
    cMatrix* mMatrices[32] = {};
    sParticle mParticles[32] = {};
    sRenderView mView;
    long mRegion = -1;
    const std::uint8_t* mFrameStart = nullptr;
    std::uint64_t mBytes = 0;
    std::uint32_t mDropped = 0;
    std::string mError = "the scene did not start";
    bool mOk = false;
};

constexpr std::uint32_t kQuadBytes = 3 + 4 * 20;  // a quads command and its four vertices
constexpr int kCallsAFrame = 1500;                // 48,000 quads: 4 MB of display lists

// 32 particles a call: 32 sprite quads, or 31 ribbon segments (each its own display list) and the point
// that continues the strip from the previous call.
void BM_ParticleQuads(benchmark::State& state, std::uint32_t shape) {
    ParticleFrame frame(8u << 20, shape);
    if (!frame.Ok()) {
        state.SkipWithError(frame.Error().c_str());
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
BENCHMARK_CAPTURE(BM_ParticleQuads, Sprites, Pyra::kSprite);
BENCHMARK_CAPTURE(BM_ParticleQuads, Ribbons, Pyra::kRibbonQuad);

// 32 coins a call, lit by the sun and the sky: each particle's matrix, its tinted light set and its model's
// primitives go into the frame, far more than a quad's bytes, so the frame is closed whenever its room runs low.
void BM_ParticleMeshes(benchmark::State& state) {
    ParticleFrame frame(8u << 20, Pyra::kMeshShape);
    if (!frame.Ok()) {
        state.SkipWithError(frame.Error().c_str());
        return;
    }
    constexpr std::size_t kReserve = 1u << 20;
    for (auto _ : state) {
        frame.Draw();
        if (ParticleFrame::Room() < kReserve) {
            state.PauseTiming();
            frame.End();
            frame.Begin();
            state.ResumeTiming();
        }
    }
    if (frame.Dropped() != 0) {
        state.SkipWithError("the frame ran out of room");
        return;
    }
    const std::uint64_t particles = state.iterations() * 32;
    if (frame.Bytes() == 0) {
        state.SkipWithError("no coin was drawn");
        return;
    }
    state.counters["frame_bytes_per_particle"] = static_cast<double>(frame.Bytes()) / static_cast<double>(particles);
    state.SetItemsProcessed(static_cast<std::int64_t>(particles));
    state.SetBytesProcessed(static_cast<std::int64_t>(frame.Bytes()));
}
BENCHMARK(BM_ParticleMeshes);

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
