// Binary effect images ("PEB"/"PEF") from a tree of records: the writer lays each record out, 16-byte
// aligned, after the definition and turns every link into an offset from the record that holds it.
// Field values are set on the records themselves, which already have the image's byte layout.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "effects/pyra_runtime/pyra_image.h"

namespace Tools::Effect {

struct Behaviour {
    Pyra::Bin::cParticleBehaviour mRecord{};
    // x, y, z, alpha, colour
    std::array<std::optional<Pyra::Bin::cParticleWaveForm>, 5> mWaves;
};

struct Material {
    Pyra::Bin::cParticleMaterial mRecord{};
    std::string mTexture, mMesh, mLayerGroup, mNormalMap;
    std::array<std::string, 5> mMeshes;
};

struct Descriptor {
    Pyra::Bin::cParticleDescriptor mRecord{};
    std::vector<Behaviour> mBehaviours;
    std::optional<Behaviour> mScratch;
    std::optional<Material> mMaterial;
    std::string mName;
    std::vector<Descriptor> mChildren;
};

struct Forces {
    std::uint32_t mID = 0;
    std::vector<Pyra::Bin::cParticleForce> mForces;
};

struct LightDescriptor {
    Pyra::Bin::cPyraLightDescriptor mRecord{};
    std::vector<Pyra::Bin::cPyraLightBehaviour> mBehaviours;
};

struct Lights {
    std::uint32_t mHash = 0;
    std::uint32_t mFlags = 0;
    std::vector<LightDescriptor> mDescriptors;
};

// A geometry or post-processing descriptor: its record, its plug-in's name and behaviour records (each
// the plug-in's size, link word first).
template <class Record>
struct PluginDescriptor {
    Record mRecord{};
    std::string mPlugin;
    std::vector<std::vector<std::uint8_t>> mBehaviours;
    std::vector<std::uint8_t> mScratch;
    std::optional<Material> mMaterial;  // geometry only
    std::string mTexture, mLayerGroup;  // post-processing only
};

struct Effect {
    std::uint32_t mNameHash = 0;
    std::optional<std::uint32_t> mParticleHash;  // a particle part, even an empty one
    std::vector<Descriptor> mDescriptors;
    std::optional<Forces> mForces;
    std::optional<Lights> mLights;
    std::optional<std::uint32_t> mGeomRenderGroup;
    std::vector<PluginDescriptor<Pyra::Bin::cPyraGeomDescriptor>> mGeom;
    std::optional<std::uint32_t> mPostProRenderGroup;
    std::vector<PluginDescriptor<Pyra::Bin::cPyraPostProDescriptor>> mPostPro;
};

// The image of one effect definition.
[[nodiscard]] std::vector<std::uint8_t> WriteEffectImage(const Effect& effect);

}  // namespace Tools::Effect
