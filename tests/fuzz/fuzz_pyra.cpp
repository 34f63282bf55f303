// Binary effect images: loaded as the asset path loads them (in console memory, relocated in place), then
// every record the definition reaches is visited as the runtime will visit it, and the effect is played
// for a few frames. A loaded image may only lead to records and strings inside itself.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "effects/pyra_instance.h"
#include "effects/pyra_runtime/pyra_asset_handlers.h"
#include "effects/pyra_runtime/pyra_fx.h"
#include "effects/pyra_runtime/pyra_image_load.h"
#include "foundation/memory/global_allocator.h"
#include "platform/os/os_arena.h"

namespace {

using namespace Pyra::Bin;

// The byte range of one loaded image, against which the walk below tests each link it follows. The
// walk starts at the effect definition and goes down through descriptors, behaviours and
// materials; a record or string that leaves the range aborts the run, which is how the fuzzer
// learns that the loader accepted a bad image.
struct Bounds {
    const std::uint8_t* begin;
    const std::uint8_t* end;

    // Follows a link and requires that count whole records of T fit in the range, not just the
    // first byte. A null result is passed on unchecked, which is what ends the list loops below.
    template <class T>
    const T* Check(const Link& link, std::size_t count = 1) const {
        const auto* p = Pyra::Follow<const T>(link);
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(p);
        if (p != nullptr && (bytes < begin || bytes + sizeof(T) * count > end)) {
            std::abort();
        }
        return p;
    }
    void String(const Link& link) const {
        const char* text = Check<char>(link);
        // Check has shown that the first character is inside, so the length given to memchr is at
        // least 1. The search stops at the end of the image, so an unterminated string is caught
        // without reading past it.
        if (text != nullptr &&
            std::memchr(text, 0, static_cast<std::size_t>(end - reinterpret_cast<const std::uint8_t*>(text))) ==
                nullptr) {
            std::abort();
        }
    }
};

// Building resets a geometry material to its defaults, so only a particle material's frames are checked.
void Material(const Bounds& in, const Link& link, bool particle = true) {
    if (const auto* m = in.Check<cParticleMaterial>(link)) {
        for (const Link* name : {&m->mpTextureName, &m->mpMeshName, &m->mpLayerGroupName, &m->mpNormalMapName}) {
            in.String(*name);
        }
        for (const Link& name : m->mpMeshNames) {
            in.String(name);
        }
        // A particle material flagged as multi-frame must have at least one X frame; the loader
        // has to refuse a zero here.
        if (particle && (m->mFlags.Get() & kMaterialMultiFrame) != 0 && m->mXFrames == 0) {
            std::abort();
        }
    }
}

void Behaviour(const Bounds& in, const cParticleBehaviour* b) {
    for (const Link* wave :
         {&b->mpWaveFormX, &b->mpWaveFormY, &b->mpWaveFormZ, &b->mpWaveFormAlpha, &b->mpWaveFormRGB}) {
        if (const auto* w = in.Check<cParticleWaveForm>(*wave)) {
            (void)w->mBase.Get();
        }
    }
}

// Walks a list of sibling descriptors and recurses into the children of each. Depth is 0 for the
// effect's own list and grows by one per level.
void Descriptors(const Bounds& in, const cParticleDescriptor* d, int depth) {
    for (; d != nullptr; d = in.Check<cParticleDescriptor>(d->mpNext)) {
        for (auto* b = in.Check<cParticleBehaviour>(d->mpBehaviours); b != nullptr;
             b = in.Check<cParticleBehaviour>(b->mpNext)) {
            Behaviour(in, b);
        }
        if (const auto* temp = in.Check<cParticleBehaviour>(d->mpBehaviourTemp)) {
            Behaviour(in, temp);
        }
        Material(in, d->mpMaterial);
        in.String(d->mpName);
        // A top-level descriptor may lack a parent, but one reached through mpChild must link to
        // one.
        if (depth > 0 && in.Check<cParticleDescriptor>(d->mpParent) == nullptr) {
            std::abort();
        }
        Descriptors(in, in.Check<cParticleDescriptor>(d->mpChild), depth + 1);
    }
}

// Tells whether a post-processing plug-in name is in the table, ignoring case. A null name counts
// as unknown, so its behaviours are not walked.
bool KnownPostPro(const Link& name) {
    const char* text = Pyra::Follow<const char>(name);
    if (text == nullptr) {
        return false;
    }
    for (const PluginRecord& plugin : kPostProPlugins) {
        if (strcasecmp(plugin.mName, text) == 0) {
            return true;
        }
    }
    return false;
}

// Stands in for the real renderer with empty methods, so playing an effect runs the emitter code
// without textures or a graphics device.
class PyraFuzzNoDraw final : public iParticleRender {
public:
    void Render(sParticle*, cMatrix**, std::uint32_t, std::uint32_t, cParticleEmitter*) override {}
    void TextureRegister(cParticleMaterial*, const char*) override {}
    void TextureUnRegister(cParticleMaterial*) override {}
};

// Switched on, moved, scaled through its keyframes, switched off, and drawn after each step.
void PyraFuzzPlay(void* image, std::uint32_t size) {
    static PyraFuzzNoDraw renderer;
    // The static initialiser runs Init once per process, however many inputs are played. The
    // renderer is static too, so the address handed over stays valid in later runs.
    static const bool started = [] {
        cPyraFX::Init(KRELL::GlobalAllocator::GetSingleton(), &renderer, 8, 32 * 32, 32 * 8);
        return true;
    }();
    (void)started;
    (void)gPyraPefHandler.Init(image, size, nullptr);  // builds and attaches what loads
    cPyraInstance fx;
    fx.Init();
    fx.SetFlags(cPyraInstance::kFlagSwitchOn);
    fx.OnLoad(image, size, nullptr);
    cMatrix m;
    m.BuildIdentity();
    // Ends early when no effect is attached, as mpEff is then null; this also covers an effect
    // that goes away while playing.
    for (std::int32_t frame = 1; frame <= 12 && fx.mpEff != nullptr; ++frame) {
        const cTime now{frame * 1000};
        m.wa.x = static_cast<float>(frame);
        // The scaler cycles through 0.5, 1.0, 1.5 and 0. The trigger is on for frames 1 to 7 and
        // off for 8 to 12, so the effect is also run after its switch-off.
        fx.mpLocator->Update(m, now);
        (void)cPyraFX::ScalerUpdate(fx.mpScaler, 0.5f * static_cast<float>(frame % 4), now);
        cPyraFX::TriggerUpdate(fx.mpTrigger, frame < 8 ? 1 : 0, now);
        cPyraFX::Update(now, 0);
        cPyraFX::Render(now, 0, 0, 63);
    }
    // The instance goes first, while the image it was loaded from is still held by the handler.
    fx.DeInit();
    (void)gPyraPefHandler.DeInit(image, size, nullptr);
}

}  // namespace

// Loads the input once for checking and, if it is accepted, plays a second copy before walking the
// first. Loading relocates the links in place, so each load must start from the untouched input
// bytes; a block that was loaded once cannot be loaded again as if new.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static constexpr std::size_t kScratch = 1u << 20;
    // Taken from the arena once and reused by later runs, which is why larger inputs are turned
    // away.
    static auto* const scratch = static_cast<std::uint8_t*>(OSAllocFromMEM2ArenaLo(kScratch, 32));
    if (size > kScratch) {
        return 0;
    }
    std::memcpy(scratch, data, size);
    Image::ImageView view = Image::ImageView::InConsoleMemory("fuzz.peb", scratch, static_cast<std::uint32_t>(size));
    const cPyraEffectDefinition* def = Pyra::ImageLoad(view);
    if (def == nullptr) {
        return 0;
    }
    // Played from a fresh copy, loaded as the asset manager loads it.
    static auto* const second = static_cast<std::uint8_t*>(OSAllocFromMEM2ArenaLo(kScratch, 32));
    std::memcpy(second, data, size);
    PyraFuzzPlay(second, static_cast<std::uint32_t>(size));
    // The range ends at the input's size, not at the block's. After a 5000-byte input, a 100-byte
    // one leaves old bytes behind it, and a link to offset 200 must abort although that memory is
    // readable.
    const Bounds in{scratch, scratch + size};
    if (const auto* particles = in.Check<cPyraParticleEffect>(def->mpParticles)) {
        Descriptors(in, in.Check<cParticleDescriptor>(particles->mpDescriptors), 0);
    }
    if (const auto* forces = in.Check<cPyraForceEffect>(def->mpForces)) {
        (void)in.Check<cParticleForce>(forces->mpForces, forces->mForceCount.Get());
    }
    if (const auto* lights = in.Check<cPyraLightEffect>(def->mpLights)) {
        for (auto* d = in.Check<cPyraLightDescriptor>(lights->mpDescriptors); d != nullptr;
             d = in.Check<cPyraLightDescriptor>(d->mpNext)) {
            for (auto* b = in.Check<cPyraLightBehaviour>(d->mpBehaviours); b != nullptr;
                 b = in.Check<cPyraLightBehaviour>(b->mpNext)) {
                (void)b->mSize.Get();
            }
            (void)in.Check<cPyraLightBehaviour>(d->mBehaviourTemp.mpNext);
        }
    }
    if (const auto* geom = in.Check<cPyraGeomEffect>(def->mpGeom)) {
        for (auto* d = in.Check<cPyraGeomDescriptor>(geom->mpDescriptors); d != nullptr;
             d = in.Check<cPyraGeomDescriptor>(d->mpNext)) {
            in.String(d->mpPluginName);
            // False leaves out the frame check, but the material's names are still checked.
            Material(in, d->mpMaterial, false);
        }
    }
    if (const auto* post = in.Check<cPyraPostProEffect>(def->mpPostPro)) {
        for (auto* d = in.Check<cPyraPostProDescriptor>(post->mpDescriptors); d != nullptr;
             d = in.Check<cPyraPostProDescriptor>(d->mpNext)) {
            in.String(d->mpPluginName);
            in.String(d->mpTextureName);
            if (KnownPostPro(d->mpPluginName)) {  // the behaviours of an unknown plug-in stay as stored
                for (auto* b = in.Check<cPyraPluginBehaviourHead>(d->mpBehaviours); b != nullptr;
                     b = in.Check<cPyraPluginBehaviourHead>(b->mpNext)) {
                }
            }
        }
    }
    return 0;
}
