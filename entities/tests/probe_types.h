// Hybrid and plug-in types of the entity tests: probes that log every call, a class with two plug-ins of
// one type, and a plain class without plug-ins. Registered once for the test program.
#pragma once
#include <cstdlib>
#include <string>
#include <vector>

#include "entities/hybrid_system/hybrid_manager.h"
#include "entities/tests/test_arena.h"
#include "foundation/maths/vector.h"

namespace probe {

inline std::vector<std::string> gLog;

struct alignas(16) SeedProbe : HybridPluginSeed {
    std::uint32_t mValue;
    const char* mpLabel;
};

class PluginProbe : public HybridPlugin {
public:
    explicit PluginProbe(const char* name) : mName(name) {}
    void DeInit() override { Log("DeInit"); }
    void Tweak(std::uint32_t attribute, const void* value) override;
    void PreUpdate() override { Log("PreUpdate"); }
    void SimUpdate(const cTime&) override;
    void HybridTurnedOn() override { Log("On"); }
    void HybridTurnedOff() override { Log("Off"); }
    std::uint32_t Save(void* buffer, std::uint32_t size) override;
    std::uint32_t Load(const void* buffer) override;
    void TweakPosition() override { Log("TweakPosition"); }
    void Init(HybridPluginSeed* seed) override;

    void Log(const char* what) const { gLog.push_back(std::string(mName) + "." + what); }

    const char* mName;
    std::uint32_t mValue = 0;
    const char* mpLabel = nullptr;
    bool mSwitchOffInUpdate = false;
};

// Enumeration 7, with SimUpdate.
class PluginProbeA final : public PluginProbe {
public:
    PluginProbeA() : PluginProbe("A") {}
    bool HasSimUpdate() const override { return true; }
    std::uint32_t GetTypeID() const override { return mBaseID; }
    static inline std::uint32_t mBaseID = 0;
};

// Enumeration 11, without SimUpdate.
class PluginProbeB final : public PluginProbe {
public:
    PluginProbeB() : PluginProbe("B") {}
    bool HasSimUpdate() const override { return false; }
    std::uint32_t GetTypeID() const override { return mBaseID; }
    static inline std::uint32_t mBaseID = 0;
};

inline constexpr std::uint32_t kProbeAEnum = 7;
inline constexpr std::uint32_t kProbeBEnum = 11;

struct alignas(16) SeedHybridProbe : HybridSeed {
    std::uint32_t mSpeed;
    const char* mpLabel;
    HybridArrayRef mTargets;
    std::uint32_t mTint[4];
};

// Embeds A, B, A: two plug-ins of one type around one of another.
class cHybridProbe final : public Hybrid {
public:
    void Tweak(std::uint32_t attribute, const void* value) override;
    bool Init(HybridSeed* seed) override;
    void SimUpdate(const cTime& time) override;

    PluginProbeA mFirst;
    PluginProbeB mOther;
    PluginProbeA mSecond;
    std::uint32_t mSpeed = 0;
    const char* mpLabel = nullptr;
    HybridArrayRef mTargets{};
    std::uint32_t mTint[4] = {};
    std::string* mpUpdates = nullptr;  // names of updated hybrids, appended in SimUpdate
    bool mSwitchOffInUpdate = false;
    Hybrid* mpSwitchOffOther = nullptr;
    static inline std::uint32_t mBaseID = 0;
};

class cHybridPlain final : public Hybrid {
public:
    static inline std::uint32_t mBaseID = 0;
};

// A seed chain for a class, in a 16-aligned buffer.
struct SeedBuffer {
    alignas(16) std::uint8_t bytes[4096];
    [[nodiscard]] HybridSeed* Seed() { return reinterpret_cast<HybridSeed*>(bytes); }
};

}  // namespace probe
