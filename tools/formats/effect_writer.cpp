/*
 * Turns an Effect into one block of bytes, with records and strings appended in turn and joined by
 * 32-bit links that hold distances, not addresses. A Layout owns the growing buffer, and the Write
 * functions each add a record, then what hangs from it, and return the record's offset so that the
 * caller can link to it. The definition has to go in first: its offset is 0, which lets 0 mean "no
 * target" or "no previous record" everywhere else. A link can be filled in only after its target
 * has been added.
 */
#include "tools/formats/effect_writer.h"

#include <cstring>

namespace Tools::Effect {
namespace {

using namespace Pyra::Bin;

// Callers work with offsets rather than pointers, because the buffer may move whenever it grows.
class Layout {
public:
    // Room for a record at the end, 16-byte aligned; its offset.
    std::uint32_t Add(const void* record, std::size_t size) {
        // Rounds up to the next multiple of 16: with 37 bytes in use the record goes to 48, and
        // the gap is filled with zeros.
        const std::size_t at = (mBytes.size() + 15) & ~std::size_t{15};
        mBytes.resize(at + size, 0);
        // The source must lie outside mBytes, since the resize above may have moved the buffer.
        std::memcpy(mBytes.data() + at, record, size);
        return static_cast<std::uint32_t>(at);
    }
    // Copies the object's own bytes, so it suits flat records only. A behaviour held as a byte
    // vector must use the overload above, or the vector object itself would be copied.
    template <class T>
    std::uint32_t Add(const T& record) {
        return Add(&record, sizeof record);
    }
    // Strings are packed without alignment and end in a zero byte; the next record aligns itself
    // again. Equal strings are stored once per call.
    std::uint32_t AddString(const std::string& text) {
        const auto at = static_cast<std::uint32_t>(mBytes.size());
        mBytes.insert(mBytes.end(), text.begin(), text.end());
        mBytes.push_back(0);
        return at;
    }
    // Stores in the link word at field the offset of target from base; nothing for no target.
    void Link(std::uint32_t field, std::uint32_t base, std::uint32_t target) {
        // Offset 0 belongs to the definition, which nothing links to. A skipped link keeps the
        // value its record was added with.
        if (target == 0) {
            return;
        }
        // The distance is written high byte first. With base 48 and target 112 the value is 64,
        // stored as 00 00 00 40.
        const auto value = static_cast<std::uint32_t>(static_cast<std::int64_t>(target) - base);
        for (int i = 0; i < 4; ++i) {
            mBytes[field + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
        }
    }
    void LinkString(std::uint32_t field, std::uint32_t base, const std::string& text) {
        if (!text.empty()) {
            Link(field, base, AddString(text));
        }
    }
    std::vector<std::uint8_t> mBytes;
};

// Finds a member's offset by measuring on a dummy object, as offsetof cannot take a pointer to
// member. The result is a position in the image, ready to pass to Link.
template <class T, class F>
std::uint32_t FieldAt(std::uint32_t record, F T::*member) {
    alignas(T) static const T probe{};
    return record + static_cast<std::uint32_t>(reinterpret_cast<const std::byte*>(&(probe.*member)) -
                                               reinterpret_cast<const std::byte*>(&probe));
}

std::uint32_t WriteMaterial(Layout& out, const Material& m) {
    const std::uint32_t at = out.Add(m.mRecord);
    out.LinkString(FieldAt(at, &cParticleMaterial::mpTextureName), at, m.mTexture);
    out.LinkString(FieldAt(at, &cParticleMaterial::mpMeshName), at, m.mMesh);
    out.LinkString(FieldAt(at, &cParticleMaterial::mpLayerGroupName), at, m.mLayerGroup);
    out.LinkString(FieldAt(at, &cParticleMaterial::mpNormalMapName), at, m.mNormalMap);
    for (std::uint32_t i = 0; i < 5; ++i) {
        // The five mesh names are consecutive link words of four bytes, so entry 3 lies 12 bytes
        // after the first.
        out.LinkString(FieldAt(at, &cParticleMaterial::mpMeshNames) + 4 * i, at, m.mMeshes[i]);
    }
    return at;
}

std::uint32_t WriteBehaviour(Layout& out, const Behaviour& b) {
    const std::uint32_t at = out.Add(b.mRecord);
    // The order must match mWaves: X, Y, Z, alpha, RGB. A wave that is not set adds no record and
    // no link.
    static constexpr Pyra::Bin::Link cParticleBehaviour::*kWaves[5] = {
        &cParticleBehaviour::mpWaveFormX, &cParticleBehaviour::mpWaveFormY, &cParticleBehaviour::mpWaveFormZ,
        &cParticleBehaviour::mpWaveFormAlpha, &cParticleBehaviour::mpWaveFormRGB};
    for (std::size_t i = 0; i < 5; ++i) {
        if (b.mWaves[i]) {
            out.Link(FieldAt(at, kWaves[i]), at, out.Add(*b.mWaves[i]));
        }
    }
    return at;
}

// Declared ahead because a descriptor writes its children as a list, and a list writes
// descriptors.
std::uint32_t WriteDescriptors(Layout& out, const std::vector<Descriptor>& list);

std::uint32_t WriteDescriptor(Layout& out, const Descriptor& d) {
    const std::uint32_t at = out.Add(d.mRecord);
    std::uint32_t previous = 0;
    for (const Behaviour& b : d.mBehaviours) {
        const std::uint32_t here = WriteBehaviour(out, b);
        // The first behaviour is linked from the descriptor and each later one from the behaviour
        // before it, always relative to the record that holds the link. With the descriptor at 96
        // and behaviours at 208 and 256, the links hold 112 and 48.
        if (previous == 0) {
            out.Link(FieldAt(at, &cParticleDescriptor::mpBehaviours), at, here);
        } else {
            out.Link(FieldAt(previous, &cParticleBehaviour::mpNext), previous, here);
        }
        previous = here;
    }
    if (d.mScratch) {
        out.Link(FieldAt(at, &cParticleDescriptor::mpBehaviourTemp), at, WriteBehaviour(out, *d.mScratch));
    }
    if (d.mMaterial) {
        out.Link(FieldAt(at, &cParticleDescriptor::mpMaterial), at, WriteMaterial(out, *d.mMaterial));
    }
    out.LinkString(FieldAt(at, &cParticleDescriptor::mpName), at, d.mName);
    // With no children the list returns 0 and the link is left alone.
    out.Link(FieldAt(at, &cParticleDescriptor::mpChild), at, WriteDescriptors(out, d.mChildren));
    return at;
}

// A sibling list; the first one's offset.
std::uint32_t WriteDescriptors(Layout& out, const std::vector<Descriptor>& list) {
    std::uint32_t first = 0, previous = 0;
    for (const Descriptor& d : list) {
        const std::uint32_t here = WriteDescriptor(out, d);
        if (previous == 0) {
            first = here;
        } else {
            // The earlier sibling's whole subtree lies between the two records, so this distance
            // can be much more than one record.
            out.Link(FieldAt(previous, &cParticleDescriptor::mpNext), previous, here);
        }
        previous = here;
    }
    return first;
}

std::uint32_t WriteLights(Layout& out, const Lights& lights) {
    cPyraLightEffect part{};
    part.mHash.Set(lights.mHash);
    part.mFlags.Set(lights.mFlags);
    part.mDescriptorCount.Set(static_cast<std::uint32_t>(lights.mDescriptors.size()));
    const std::uint32_t at = out.Add(part);
    std::uint32_t previous = 0;
    for (const LightDescriptor& d : lights.mDescriptors) {
        const std::uint32_t here = out.Add(d.mRecord);
        // The same choice is made twice, for the field and for its base, and the two must agree:
        // the part for the first light, the previous light after that.
        out.Link(previous == 0 ? FieldAt(at, &cPyraLightEffect::mpDescriptors)
                               : FieldAt(previous, &cPyraLightDescriptor::mpNext),
                 previous == 0 ? at : previous, here);
        // Starts anew for each light, so that its behaviours hang from its own record.
        std::uint32_t last = 0;
        for (const cPyraLightBehaviour& b : d.mBehaviours) {
            const std::uint32_t behaviour = out.Add(b);
            out.Link(last == 0 ? FieldAt(here, &cPyraLightDescriptor::mpBehaviours)
                               : FieldAt(last, &cPyraLightBehaviour::mpNext),
                     last == 0 ? here : last, behaviour);
            last = behaviour;
        }
        previous = here;
    }
    return at;
}

// Plug-in behaviours: geometry keeps one, unlinked; post-processing links them from the descriptor.
template <class Record>
void WritePluginBehaviours(Layout& out, const PluginDescriptor<Record>& d, std::uint32_t at, bool linked) {
    std::uint32_t previous = 0;
    for (const std::vector<std::uint8_t>& b : d.mBehaviours) {
        const std::uint32_t here = out.Add(b.data(), b.size());
        if (previous == 0) {
            out.Link(FieldAt(at, &Record::mpBehaviours), at, here);
        } else if (linked) {
            // The behaviour's first word is its link, so its offset serves as the field. The
            // distance counts from the descriptor, unlike the particle behaviours: with the
            // descriptor at 64 and behaviours at 128 and 160, the word at 128 holds 96.
            out.Link(previous, at, here);
        }
        previous = here;
    }
    if (!d.mScratch.empty()) {
        out.Link(FieldAt(at, &Record::mpBehaviourTemp), at, out.Add(d.mScratch.data(), d.mScratch.size()));
    }
}

template <class Part, class Record>
std::uint32_t WritePluginPart(Layout& out, std::uint32_t renderGroup, const std::vector<PluginDescriptor<Record>>& list,
                              bool geometry) {
    Part part{};
    part.mDescriptorCount.Set(static_cast<std::uint32_t>(list.size()));
    part.mRenderGroup.Set(renderGroup);
    const std::uint32_t at = out.Add(part);
    std::uint32_t previous = 0;
    for (const PluginDescriptor<Record>& d : list) {
        const std::uint32_t here = out.Add(d.mRecord);
        out.Link(previous == 0 ? FieldAt(at, &Part::mpDescriptors) : FieldAt(previous, &Record::mpNext),
                 previous == 0 ? at : previous, here);
        out.LinkString(FieldAt(here, &Record::mpPluginName), here, d.mPlugin);
        WritePluginBehaviours(out, d, here, !geometry);
        // Chosen at compile time by whether the record has a material link, so the branch that
        // names members the record lacks is never instantiated.
        if constexpr (requires { &Record::mpMaterial; }) {
            if (d.mMaterial) {
                out.Link(FieldAt(here, &Record::mpMaterial), here, WriteMaterial(out, *d.mMaterial));
            }
        } else {
            out.LinkString(FieldAt(here, &Record::mpTextureName), here, d.mTexture);
            out.LinkString(FieldAt(here, &Record::mpLayerGroupName), here, d.mLayerGroup);
        }
        previous = here;
    }
    return at;
}

}  // namespace

std::vector<std::uint8_t> WriteEffectImage(const Effect& effect) {
    Layout out;
    cPyraEffectDefinition definition{};
    definition.mVersion.Set(kVersion);
    definition.mNameHash.Set(effect.mNameHash);
    out.Add(definition);
    // A hash alone is enough to write the part, even a hash of 0, with an empty descriptor list.
    // The post-processing and geometry parts treat their render group the same way.
    if (effect.mParticleHash || !effect.mDescriptors.empty()) {
        cPyraParticleEffect part{};
        part.mHash.Set(effect.mParticleHash.value_or(0));
        const std::uint32_t at = out.Add(part);
        out.Link(offsetof(cPyraEffectDefinition, mpParticles), 0, at);
        out.Link(FieldAt(at, &cPyraParticleEffect::mpDescriptors), at, WriteDescriptors(out, effect.mDescriptors));
    }
    if (effect.mPostProRenderGroup || !effect.mPostPro.empty()) {
        out.Link(offsetof(cPyraEffectDefinition, mpPostPro), 0,
                 WritePluginPart<cPyraPostProEffect>(out, effect.mPostProRenderGroup.value_or(0), effect.mPostPro,
                                                     false));
    }
    if (effect.mGeomRenderGroup || !effect.mGeom.empty()) {
        out.Link(offsetof(cPyraEffectDefinition, mpGeom), 0,
                 WritePluginPart<cPyraGeomEffect>(out, effect.mGeomRenderGroup.value_or(0), effect.mGeom, true));
    }
    if (effect.mForces) {
        cPyraForceEffect part{};
        part.mID.Set(effect.mForces->mID);
        part.mForceCount.Set(static_cast<std::uint32_t>(effect.mForces->mForces.size()));
        const std::uint32_t at = out.Add(part);
        out.Link(offsetof(cPyraEffectDefinition, mpForces), 0, at);
        std::uint32_t first = 0;
        // The forces have no links between them: only the first is linked, and mForceCount tells
        // how many there are. Nothing else may be added to the layout inside this loop, or they
        // would no longer lie in a row.
        for (const cParticleForce& force : effect.mForces->mForces) {
            const std::uint32_t here = out.Add(force);
            first = first == 0 ? here : first;
        }
        out.Link(FieldAt(at, &cPyraForceEffect::mpForces), at, first);
    }
    if (effect.mLights) {
        out.Link(offsetof(cPyraEffectDefinition, mpLights), 0, WriteLights(out, *effect.mLights));
    }
    // Pads the end with zeros to a multiple of 16, so 1000 bytes become 1008.
    out.mBytes.resize((out.mBytes.size() + 15) & ~std::size_t{15}, 0);
    // A member of a local is not moved on return by itself; without std::move the whole image
    // would be copied.
    return std::move(out.mBytes);
}

}  // namespace Tools::Effect
