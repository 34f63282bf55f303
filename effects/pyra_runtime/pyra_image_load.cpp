#include "effects/pyra_runtime/pyra_image_load.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <string_view>
#include <vector>

namespace Pyra {
namespace {

using namespace Bin;

// One walk over the records, run twice: first to check without writing, then to relocate. The second
// walk takes the same path, so it cannot fail.
class ImageWalk {
public:
    ImageWalk(Image::ImageView& view, bool write)
        : mView(view), mWrite(write), mWords(write ? 0 : (view.Size() + 3) / 4, 0) {}

    bool Run() {
        auto* def = mView.At<cPyraEffectDefinition>(0);
        if (def == nullptr) {
            return false;
        }
        Mark(0, sizeof def->mVersion, kRead);
        if (def->mVersion.Get() != kVersion) {
            char what[64];
            std::snprintf(what, sizeof what, "version 0x%08X is not 0x%08X", def->mVersion.Get(), kVersion);
            return Fail(0, what);
        }
        std::uint32_t particles = 0, postPro = 0, geom = 0, forces = 0, lights = 0;
        if (!Relocate<cPyraParticleEffect>(0, def->mpParticles, particles) ||
            !Relocate<cPyraPostProEffect>(0, def->mpPostPro, postPro) ||
            !Relocate<cPyraGeomEffect>(0, def->mpGeom, geom) || !Relocate<cPyraForceEffect>(0, def->mpForces, forces) ||
            !Relocate<cPyraLightEffect>(0, def->mpLights, lights)) {
            return false;
        }
        Clear(def->mpBindings);
        Clear(def->mpNext);
        const bool sound = (particles == 0 || Particles(particles)) && (postPro == 0 || PostPro(postPro)) &&
                           (geom == 0 || Geom(geom)) && (forces == 0 || Forces(forces)) &&
                           (lights == 0 || Lights(lights));
        if (sound && mOverlap != kNoOverlap) {
            return Fail(mOverlap, "records overlap where loading rewrites a field");
        }
        return sound;
    }

private:
    bool Fail(std::uint32_t offset, const char* what) {
        mView.Fail(offset, what);
        return false;
    }

    std::uint32_t OffsetOf(const void* field) const {
        return static_cast<std::uint32_t>(static_cast<const std::byte*>(field) - mView.Data());
    }

    // What checking saw each word of the image as. Loading rewrites links and a few fields in place, so a
    // word it rewrites must be nothing else to any other record: not a link, a string or a checked value.
    enum : std::uint8_t { kLinkNull = 1, kLinkFollowed = 2, kRewritten = 4, kRead = 8 };
    static constexpr std::uint32_t kNoOverlap = UINT32_MAX;

    void Mark(std::uint32_t at, std::size_t size, std::uint8_t role) {
        if (mWrite || size == 0) {
            return;
        }
        for (std::uint32_t word = at / 4; word <= (at + size - 1) / 4 && word < mWords.size(); ++word) {
            const std::uint8_t seen = mWords[word] | role;
            // Rewritten twice: two records share the word, or two links lead to one record.
            const bool twice = (mWords[word] & role & kRewritten) != 0;
            const bool rewritten = twice || ((seen & kRewritten) != 0 && (seen & ~kRewritten) != 0);
            const bool moved = (seen & kLinkFollowed) != 0 && (seen & kRead) != 0;
            if ((rewritten || moved) && mOverlap == kNoOverlap) {
                mOverlap = at;
            }
            mWords[word] = seen;
        }
    }

    // A field loading sets, whatever was stored.
    void Rewritten(const Link& field) { Mark(OffsetOf(&field), sizeof field, kRewritten); }

    // A link field's target, counted from base: 0 for none, false when it is bad. Each link is followed
    // once; a second visit means a list runs in a circle or two records share one.
    template <class T>
    bool Relocate(std::uint32_t base, Link& field, std::uint32_t& target, std::uint32_t count = 1) {
        const std::int32_t stored = field.Get();
        target = 0;
        const std::uint32_t at = OffsetOf(&field);
        if (stored == 0) {
            Mark(at, sizeof field, kLinkNull);
            return true;
        }
        const std::int64_t to = std::int64_t{base} + stored;
        if (mWrite) {
            target = static_cast<std::uint32_t>(to);
            field.Set(static_cast<std::int32_t>(mView.Address() + target));
            return true;
        }
        if ((mWords[at / 4] & kLinkFollowed) != 0) {
            return Fail(at, "a list runs in a circle or two links lead to one record");
        }
        Mark(at, sizeof field, kLinkFollowed);
        if (to <= 0 || to >= mView.Size()) {
            return Fail(at, "link leads outside the image");
        }
        target = static_cast<std::uint32_t>(to);
        return mView.At<T>(target, count) != nullptr;
    }

    bool String(std::uint32_t base, Link& field) {
        std::uint32_t target = 0;
        if (!Relocate<char>(base, field, target)) {
            return false;
        }
        if (mWrite || target == 0) {
            return true;
        }
        const char* text = mView.StringAt(target);
        if (text != nullptr) {
            Mark(target, std::strlen(text) + 1, kRead);
        }
        return text != nullptr;
    }

    // A link that may only lead back to the definition.
    bool DefinitionLink(std::uint32_t base, Link& field) {
        const std::int32_t stored = field.Get();
        if (stored == 0) {
            return true;
        }
        Rewritten(field);
        if (mWrite) {
            field.Set(static_cast<std::int32_t>(mView.Address()));
            return true;
        }
        return std::int64_t{base} + stored == 0 || Fail(OffsetOf(&field), "link should lead to the definition");
    }

    // A link that loading and attaching fill with the definition, whatever was stored.
    void SetDefinition(Link& field) {
        Rewritten(field);
        if (mWrite) {
            field.Set(static_cast<std::int32_t>(mView.Address()));
        }
    }

    void Clear(Link& field) {
        Rewritten(field);
        if (mWrite) {
            field.Set(0);
        }
    }

    bool Particles(std::uint32_t at) {
        auto* part = mView.At<cPyraParticleEffect>(at);
        std::uint32_t first = 0;
        if (!Relocate<cParticleDescriptor>(at, part->mpDescriptors, first)) {
            return false;
        }
        Clear(part->mpNext);
        return DescriptorList(first, 0);
    }

    bool DescriptorList(std::uint32_t at, std::uint32_t parent) {
        while (at != 0) {
            auto* d = mView.At<cParticleDescriptor>(at);
            std::uint32_t next = 0;
            if (!Descriptor(at, d, parent) || !Relocate<cParticleDescriptor>(at, d->mpNext, next)) {
                return false;
            }
            at = next;
        }
        return true;
    }

    bool Descriptor(std::uint32_t at, cParticleDescriptor* d, std::uint32_t parent) {
        std::uint32_t behaviours = 0, temp = 0, material = 0, child = 0;
        if (!Relocate<cParticleBehaviour>(at, d->mpBehaviours, behaviours) ||
            !Relocate<cParticleBehaviour>(at, d->mpBehaviourTemp, temp) ||
            !Relocate<cParticleMaterial>(at, d->mpMaterial, material) || !String(at, d->mpName) ||
            !Relocate<cParticleDescriptor>(at, d->mpChild, child)) {
            return false;
        }
        // Loading gives the top level its definition and every child its parent, whatever was stored.
        if (parent == 0) {
            SetDefinition(d->mpDef);
            Clear(d->mpParent);
        } else if (!DefinitionLink(at, d->mpDef)) {
            return false;
        } else {
            Rewritten(d->mpParent);
            if (mWrite) {
                d->mpParent.Set(static_cast<std::int32_t>(mView.Address() + parent));
            }
        }
        for (std::uint32_t b = behaviours; b != 0;) {
            if (!Behaviour(b)) {
                return false;
            }
            b = mNextBehaviour;
        }
        if (temp != 0 && !Behaviour(temp)) {
            return false;
        }
        if (material != 0 && !Material(material, parent != 0)) {
            return false;
        }
        Rewritten(d->mpBehaviour);
        if (mWrite) {
            d->mpBehaviour.Set(d->mpBehaviours.Get());
        }
        return DescriptorList(child, at);
    }

    bool Behaviour(std::uint32_t at) {
        auto* b = mView.At<cParticleBehaviour>(at);
        std::uint32_t ignored = 0;
        for (Link* wave : {&b->mpWaveFormX, &b->mpWaveFormY, &b->mpWaveFormZ, &b->mpWaveFormAlpha, &b->mpWaveFormRGB}) {
            if (!Relocate<cParticleWaveForm>(at, *wave, ignored)) {
                return false;
            }
        }
        return Relocate<cParticleBehaviour>(at, b->mpNext, mNextBehaviour);
    }

    bool MaterialNames(std::uint32_t at) {
        auto* m = mView.At<cParticleMaterial>(at);
        for (Link* name : {&m->mpTextureName, &m->mpMeshName, &m->mpLayerGroupName, &m->mpNormalMapName}) {
            if (!String(at, *name)) {
                return false;
            }
        }
        for (Link& name : m->mpMeshNames) {
            if (!String(at, name)) {
                return false;
            }
        }
        return true;
    }

    bool Material(std::uint32_t at, bool child) {
        if (!MaterialNames(at) || mWrite) {
            return mWrite;
        }
        const auto* m = mView.At<cParticleMaterial>(at);
        Mark(at + offsetof(cParticleMaterial, mFlags), sizeof m->mFlags, kRead);
        Mark(at + offsetof(cParticleMaterial, mXFrames), 2, kRead);
        Mark(at + offsetof(cParticleMaterial, mMeshCount), sizeof m->mMeshCount, kRead);
        // A child is not built, so its stored mesh count is what the renderer indexes with.
        if (child && m->mMeshCount.Get() > kMaxMeshes) {
            return Fail(at + offsetof(cParticleMaterial, mMeshCount), "more than 5 meshes");
        }
        // Frames are counted across and down the texture; none across would divide by zero.
        if ((m->mFlags.Get() & kMaterialMultiFrame) != 0 && (m->mXFrames == 0 || m->mYFrames == 0)) {
            return Fail(at + offsetof(cParticleMaterial, mXFrames), "a material of several frames has 0 frames");
        }
        return true;
    }

    // The behaviour record size of a named plug-in, 0 when none has that name.
    template <std::size_t N>
    static const PluginRecord* Plugin(const PluginRecord (&table)[N], const char* name) {
        if (name == nullptr) {
            return nullptr;
        }
        for (const PluginRecord& plugin : table) {
            if (strcasecmp(plugin.mName, name) == 0) {
                return &plugin;
            }
        }
        return nullptr;
    }

    // A plug-in behaviour: a record of the plug-in's size and alignment at an offset.
    bool PluginBehaviour(std::uint32_t at, const PluginRecord& plugin) {
        if (mWrite || at == 0) {
            return true;
        }
        if (at > mView.Size() || plugin.mSize > mView.Size() - at) {
            return Fail(at, "plug-in behaviour runs past the end");
        }
        if ((mView.Address() + at) % plugin.mAlignment != 0) {
            return Fail(at, "plug-in behaviour is misaligned");
        }
        return true;
    }

    bool PostPro(std::uint32_t at) {
        auto* part = mView.At<cPyraPostProEffect>(at);
        std::uint32_t d = 0;
        if (!Relocate<cPyraPostProDescriptor>(at, part->mpDescriptors, d)) {
            return false;
        }
        Clear(part->mpNext);
        while (d != 0) {
            auto* desc = mView.At<cPyraPostProDescriptor>(d);
            std::uint32_t ignored = 0;
            if (!String(d, desc->mpTextureName) || !String(d, desc->mpLayerGroupName) ||
                !String(d, desc->mpPluginName) || !Relocate<cPyraPostProDescriptor>(d, desc->mpRenderGroupNext, ignored)) {
                return false;
            }
            SetDefinition(desc->mpDef);
            const PluginRecord* plugin = Plugin(kPostProPlugins, PluginName(d, desc->mpPluginName));
            Clear(desc->mpPlugin);
            std::uint32_t b = 0, temp = 0;
            if (!Relocate<cPyraPluginBehaviourHead>(d, desc->mpBehaviours, b) ||
                !Relocate<cPyraPluginBehaviourHead>(d, desc->mpBehaviourTemp, temp)) {
                return false;
            }
            // Without a plug-in the behaviours are never read, so their own links stay as stored.
            if (plugin != nullptr) {
                if (!PluginBehaviour(temp, *plugin) || !PluginBehaviour(b, *plugin)) {
                    return false;
                }
                while (b != 0) {
                    // Links between these behaviours count from their descriptor.
                    auto* head = mView.At<cPyraPluginBehaviourHead>(b);
                    if (!RelocatePlugin(d, head->mpNext, b, *plugin)) {
                        return false;
                    }
                }
            }
            if (!Advance(d, desc)) {
                return false;
            }
        }
        return true;
    }

    // The end of a descriptor's walk: its current behaviour is the first of its list, and the list of
    // descriptors goes on at its relocated link.
    template <class Descriptor>
    bool Advance(std::uint32_t& d, Descriptor* desc) {
        Rewritten(desc->mpBehaviour);
        if (mWrite) {
            desc->mpBehaviour.Set(desc->mpBehaviours.Get());
        }
        return Relocate<Descriptor>(d, desc->mpNext, d);
    }

    bool RelocatePlugin(std::uint32_t base, Link& field, std::uint32_t& target, const PluginRecord& plugin) {
        return Relocate<cPyraPluginBehaviourHead>(base, field, target) && PluginBehaviour(target, plugin);
    }

    // The plug-in name a descriptor's relocated (or, while checking, stored) link leads to.
    const char* PluginName(std::uint32_t base, const Link& field) const {
        if (field.Get() == 0) {
            return nullptr;
        }
        const std::uint32_t at = mWrite ? static_cast<std::uint32_t>(field.Get()) - mView.Address()
                                        : static_cast<std::uint32_t>(std::int64_t{base} + field.Get());
        return mView.StringAt(at);
    }

    bool Geom(std::uint32_t at) {
        auto* part = mView.At<cPyraGeomEffect>(at);
        std::uint32_t d = 0;
        if (!Relocate<cPyraGeomDescriptor>(at, part->mpDescriptors, d)) {
            return false;
        }
        Clear(part->mpNext);
        while (d != 0) {
            auto* desc = mView.At<cPyraGeomDescriptor>(d);
            std::uint32_t material = 0, ignored = 0;
            if (!Relocate<cParticleMaterial>(d, desc->mpMaterial, material) || !String(d, desc->mpPluginName) ||
                !Relocate<cPyraGeomDescriptor>(d, desc->mpRenderGroupNext, ignored)) {
                return false;
            }
            SetDefinition(desc->mpDef);
            const PluginRecord* plugin = Plugin(kGeomPlugins, PluginName(d, desc->mpPluginName));
            Clear(desc->mpPlugin);
            std::uint32_t behaviour = 0, temp = 0;
            if (!Relocate<cPyraPluginBehaviourHead>(d, desc->mpBehaviours, behaviour) ||
                !Relocate<cPyraPluginBehaviourHead>(d, desc->mpBehaviourTemp, temp)) {
                return false;
            }
            if (plugin != nullptr && (!PluginBehaviour(behaviour, *plugin) || !PluginBehaviour(temp, *plugin))) {
                return false;
            }
            // One behaviour per descriptor: nothing would relocate a second one's link.
            if (behaviour != 0) {
                Mark(behaviour + offsetof(cPyraPluginBehaviourHead, mpNext), sizeof(Link), kRead);
            }
            if (!mWrite && behaviour != 0 && mView.At<cPyraPluginBehaviourHead>(behaviour)->mpNext.Get() != 0) {
                return Fail(behaviour, "a geometry descriptor has more than one behaviour");
            }
            // Building resets a geometry material to its defaults, so only its names need to be sound.
            if (material != 0 && !MaterialNames(material)) {
                return false;
            }
            if (!Advance(d, desc)) {
                return false;
            }
        }
        return true;
    }

    bool Forces(std::uint32_t at) {
        auto* part = mView.At<cPyraForceEffect>(at);
        std::uint32_t forces = 0;
        const std::uint32_t count = part->mForceCount.Get();
        Mark(at + offsetof(cPyraForceEffect, mForceCount), sizeof part->mForceCount, kRead);
        if (!mWrite && count > mView.Size() / sizeof(cParticleForce)) {
            return Fail(at + offsetof(cPyraForceEffect, mForceCount), "more forces than the image holds");
        }
        if (!Relocate<cParticleForce>(at, part->mpForces, forces, count) ||
            !DefinitionLink(at, part->mpDef)) {
            return false;
        }
        Clear(part->mpNext);
        return true;
    }

    bool Lights(std::uint32_t at) {
        auto* part = mView.At<cPyraLightEffect>(at);
        std::uint32_t d = 0;
        if (!Relocate<cPyraLightDescriptor>(at, part->mpDescriptors, d) || !DefinitionLink(at, part->mpEffect)) {
            return false;
        }
        Clear(part->mpNext);
        Mark(at + offsetof(cPyraLightEffect, mDescriptorCount), sizeof part->mDescriptorCount, kRead);
        std::uint32_t listed = 0;
        while (d != 0) {
            auto* desc = mView.At<cPyraLightDescriptor>(d);
            const std::uint32_t temp = d + offsetof(cPyraLightDescriptor, mBehaviourTemp);
            std::uint32_t b = 0, ignored = 0;
            SetDefinition(desc->mpDef);
            if (!Relocate<cPyraLightBehaviour>(d, desc->mpBehaviours, b) ||
                !Relocate<cPyraLightBehaviour>(temp, desc->mBehaviourTemp.mpNext, ignored)) {
                return false;
            }
            while (b != 0) {
                auto* behaviour = mView.At<cPyraLightBehaviour>(b);
                if (!Relocate<cPyraLightBehaviour>(b, behaviour->mpNext, b)) {
                    return false;
                }
            }
            if (!Advance(d, desc)) {
                return false;
            }
            ++listed;
        }
        // Each running instance keeps one light per counted descriptor and walks the list beside them.
        return mWrite || listed == part->mDescriptorCount.Get() ||
               Fail(at + offsetof(cPyraLightEffect, mDescriptorCount), "light count differs from its list");
    }

    Image::ImageView& mView;
    const bool mWrite;
    std::vector<std::uint8_t> mWords;  // while checking: what each word of the image was seen as
    std::uint32_t mOverlap = kNoOverlap;  // the first rewritten word that is also something else
    std::uint32_t mNextBehaviour = 0;
};

}  // namespace

cPyraEffectDefinition* ImageLoad(Image::ImageView& view) {
    if (view.Data() == nullptr || !view.Ok() || !ImageWalk(view, false).Run()) {
        if (view.Ok()) {
            view.Fail(0, "no image");
        }
        return nullptr;
    }
    ImageWalk(view, true).Run();
    return view.At<cPyraEffectDefinition>(0);
}

}  // namespace Pyra
