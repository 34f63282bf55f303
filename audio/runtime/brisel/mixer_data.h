// Mixer data images ('MIXR'): the fader tree, the faders' defaults, the decision tree that picks a fader
// from a sound's names, the presets (snapshots) and a table of names, in chunks. Lists hold offsets from
// their chunk's start that the load turns into console addresses in place.
#pragma once
#include <cstdint>
#include <string>

#include "foundation/image/byte_order.h"
#include "foundation/image/ptr32.h"

namespace KRELL::audio {

using Image::BeF32;
using Image::BeI32;
using Image::BeU32;
using Image::BeU8;

inline constexpr std::uint32_t kMixerFileId = 0x4D495852;     // 'MIXR'
inline constexpr std::uint32_t kChunkInfo = 0x494E464F;       // 'INFO'
inline constexpr std::uint32_t kChunkFaderTree = 0x46545245;  // 'FTRE'
inline constexpr std::uint32_t kChunkFaders = 0x46524453;     // 'FRDS'
inline constexpr std::uint32_t kChunkDecisions = 0x44545245;  // 'DTRE'
inline constexpr std::uint32_t kChunkPresets = 0x50534554;    // 'PSET'
inline constexpr std::uint32_t kChunkStrings = 0x53545254;    // 'STRT'
inline constexpr std::uint32_t kMixerHeaderBytes = 8;
// Trees deeper than this are refused rather than walked.
inline constexpr int kMaxMixerDepth = 32;

// {first element, count}; a list with count 0 stays as it is.
template <class T>
struct MixerList {
    Image::Ptr32<T> mFirst;  // 0x00
    BeI32 mCount;            // 0x04
};
static_assert(sizeof(MixerList<int>) == 8);

struct MixerInfo {
    BeI32 mNameHash;              // 0x00
    BeI32 mVersion;               // 0x04
    BeI32 mDefaultFaderNameHash;  // 0x08
    BeF32 mDefaultValue;          // 0x0C
};
static_assert(sizeof(MixerInfo) == 16);

struct FaderTreeNode {
    BeI32 mFaderNameHash;                // 0x00
    MixerList<FaderTreeNode> mChildren;  // 0x04
};
static_assert(sizeof(FaderTreeNode) == 12);

struct Fader {
    BeI32 mNameHash;  // 0x00
    BeF32 mValue;     // 0x04
    BeU8 mMuted;      // 0x08
    BeU8 mPad[3];     // 0x09
};
static_assert(sizeof(Fader) == 12);

struct Leaf;
struct Branch {
    BeI32 mNameHash;            // 0x00 a condition's name
    MixerList<Leaf> mLeafList;  // 0x04
};
static_assert(sizeof(Branch) == 12);

struct Leaf {
    BeI32 mNameHash;                // 0x00 a condition's value
    BeI32 mFaderNameHash;           // 0x04
    MixerList<Branch> mBranchList;  // 0x08 deeper criteria
};
static_assert(sizeof(Leaf) == 16);

struct Preset {
    BeI32 mNameHash;           // 0x00
    MixerList<Fader> mFaders;  // 0x04
};
static_assert(sizeof(Preset) == 12);

struct HashString {
    BeI32 mHash;                     // 0x00
    Image::Ptr32<const char> mName;  // 0x04
};
static_assert(sizeof(HashString) == 8);

// One condition of a fader look-up: a name hash and its value hash.
struct CriteriaNode {
    std::uint32_t mName = 0;
    std::uint32_t mValue = 0;
    const CriteriaNode* mpNext = nullptr;
};

class IMixerHandler {
public:
    virtual void RemoveAll() = 0;
    virtual void AddFader(int name, int parentName, float value, bool muted) = 0;
    virtual void SetFader(int name, float value, int fadeTime) = 0;
    virtual void HoldFader(int name, float value, int fadeTime) = 0;
    virtual void ReleaseFader(int name, int fadeTime) = 0;
    virtual void Mutefader(int name, bool muted) = 0;
    virtual ~IMixerHandler() = default;
};

class IMixerControl {
public:
    [[nodiscard]] virtual int FindFader(const CriteriaNode& criteria) const = 0;
    virtual void ApplyPreset(int name, int fadeTime) const = 0;
    virtual void HoldPreset(int name, int fadeTime) const = 0;
    virtual void ReleasePreset(int name, int fadeTime) const = 0;
    virtual void ApplyAutomation(int, int) const = 0;
    virtual void SetHandler(IMixerHandler* handler) = 0;
    virtual ~IMixerControl() = default;
};

class IMixerData {
public:
    virtual bool Load(void* data, int size) = 0;
    virtual void Unload() = 0;
    [[nodiscard]] virtual std::string Hash2String(int hash) const = 0;
    virtual ~IMixerData() = default;
};

class Mixer final : public IMixerControl, public IMixerData {
public:
    // The image must lie in console memory and stay there until Unload. It is checked whole before
    // anything is changed: chunk sizes from 8 to the bytes left, lists inside their chunk, no list shared
    // or cyclic, trees at most kMaxMixerDepth deep, names terminated. A refused image is left unchanged,
    // the mixer empty, and the reason kept in LastError.
    bool Load(void* data, int size) override;
    void Unload() override;
    [[nodiscard]] std::string Hash2String(int hash) const override;

    [[nodiscard]] int FindFader(const CriteriaNode& criteria) const override;
    void ApplyPreset(int name, int fadeTime) const override;
    void HoldPreset(int name, int fadeTime) const override;
    void ReleasePreset(int name, int fadeTime) const override;
    void ApplyAutomation(int, int) const override {}
    void SetHandler(IMixerHandler* handler) override { mpHandler = handler; }

    [[nodiscard]] bool IsLoaded() const { return mpData != nullptr; }
    [[nodiscard]] const std::string& LastError() const { return mError; }

private:
    enum class PresetAction { kSet, kHold, kRelease };
    void Apply(int name, int fadeTime, PresetAction action) const;
    void NotifyFaderAdd(const FaderTreeNode& node, int parentHash) const;

    IMixerHandler* mpHandler = nullptr;
    void* mpData = nullptr;
    std::uint32_t mSize = 0;
    const MixerInfo* mpMixerInfo = nullptr;
    const FaderTreeNode* mpFaderTree = nullptr;
    const MixerList<HashString>* mpStrings = nullptr;
    const MixerList<Fader>* mpFaders = nullptr;
    const MixerList<Branch>* mpDecisionTree = nullptr;
    const MixerList<Preset>* mpPresets = nullptr;
    std::string mError;
};

}  // namespace KRELL::audio
