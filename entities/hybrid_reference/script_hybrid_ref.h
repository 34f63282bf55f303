// A reference that records what scripts set on its hybrid and replays it each time the hybrid streams in.
#pragma once
#include <array>
#include <cstdint>

#include "entities/hybrid_reference/hybrid_ref.h"

// Scripts set values at any time, but the hybrid may not be streamed in, so a value and the fact
// that it was set are kept apart: each scalar has its own changed marker, and flags and line ids
// use bit sets. The value alone cannot show whether a script set it.
class ScriptHybridRef : public CallbackHybridRef {
public:
    // 33 ids need two 32-bit words in each bit set, because id 32 falls in bit 0 of the second
    // word.
    static constexpr std::uint32_t kLineIds = 33;

    ScriptHybridRef() { Init(); }
    explicit ScriptHybridRef(const HybridRef& other) {
        Init();
        Register(other);
    }

    void Init();

    void SetFlag(PropertyFlags flag, bool value) override;
    // flag is a bit index, not a mask: the shift binds tighter than the &, so flag 3 reads bit 3.
    // It must be below 32.
    [[nodiscard]] bool GetFlag(PropertyFlags flag) const { return (m_PropertyFlags >> flag & 1u) != 0; }
    // A separate word from the values, so that a flag can be marked as changed while its value is
    // false.
    [[nodiscard]] bool GetFlagChanged(PropertyFlags flag) const { return (m_PropertyFlagsChanged >> flag & 1u) != 0; }
    void SetGivesMission(std::int32_t mission) override;
    void SetCompletesMission(std::int32_t mission) override;
    void SetGroperState(std::int32_t state) override;
    void SetQuondaHeight(float height) override;
    void SetState(std::int32_t state) override;
    void SetLineIdOverride(std::int32_t line, const char* text) override;
    void UnsetLineIdOverride(std::int32_t line) override;
    void SetMissionSpamFrequency(float first, float second) override;
    void SetPortraitAnims(const char* anims) override;
    void ResetPortraitAnims() override;
    [[nodiscard]] bool IsSafeToReassign() const override { return m_SafeToReassign; }
    // The range test must come first, because Bit indexes a two-word array with no check of its
    // own. A negative id converted to unsigned is refused too: -1 arrives as 4294967295.
    [[nodiscard]] bool IsLineIdSet(std::uint32_t line) const {
        return line < kLineIds && (Bit(m_SetLineIdOverride, line));
    }
    [[nodiscard]] bool IsLineIdUnset(std::uint32_t line) const {
        return line < kLineIds && Bit(m_UnsetLineIdOverride, line);
    }

    // Replays the recorded changes, then the in callback.
    void OnHybridCreate() override;
    void ApplyFlag(PropertyFlags flag);

    bool m_SafeToReassign = true;
    bool m_GivesMissionChanged = false;
    bool m_CompletesMissionChanged = false;
    bool m_GroperStateChanged = false;
    bool m_QuondaHeightChanged = false;
    bool m_StateChanged = false;
    bool m_MissionSpamFrequencyChanged = false;
    bool m_PortraitAnimsChanged = false;
    std::uint32_t m_PropertyFlags = 0;
    std::uint32_t m_PropertyFlagsChanged = 0;
    std::int32_t m_GivesMission = 0;
    std::int32_t m_CompletesMission = 0;
    std::int32_t m_GroperState = 0;
    // Starts at a usable height, not zero, so only m_QuondaHeightChanged tells a recorded height
    // from this default.
    float m_QuondaHeight = 2.0f;
    std::int32_t m_State = 0;
    float m_MissionSpamFrequency[2] = {0.0f, 0.0f};
    const char* m_PortraitAnims = "";
    std::array<const char*, kLineIds> m_SetLineIdOverrideStrings{};
    std::uint32_t m_SetLineIdOverride[2] = {0, 0};
    std::uint32_t m_UnsetLineIdOverride[2] = {0, 0};

private:
    [[nodiscard]] static bool Bit(const std::uint32_t (&set)[2], std::uint32_t line) {
        return (set[line / 32] >> (line % 32) & 1u) != 0;
    }
    static void SetBit(std::uint32_t (&set)[2], std::uint32_t line, bool on) {
        set[line / 32] = on ? (set[line / 32] | 1u << (line % 32)) : (set[line / 32] & ~(1u << (line % 32)));
    }
};

// What the replay calls on the script side. The switching of the hybrid itself (on, climbable, never
// sleeping) acts on the hybrid; the rest belongs to the script hybrids, which install their own.
class iScriptReplay {
public:
    virtual ~iScriptReplay() = default;
    // The only call an implementation has to supply; those below do nothing by default.
    virtual void Apply(ScriptHybridRef& reference, HybridRef::PropertyFlags flag, bool value) = 0;
    virtual void SetGivesMission(ScriptHybridRef&, std::int32_t) {}
    virtual void SetCompletesMission(ScriptHybridRef&, std::int32_t) {}
    virtual void SetGroperState(ScriptHybridRef&, std::int32_t) {}
    virtual void SetQuondaHeight(ScriptHybridRef&, float) {}
    virtual void SetState(ScriptHybridRef&, std::int32_t) {}
    virtual void SetLineIdOverride(ScriptHybridRef&, std::uint32_t, const char*) {}
    virtual void UnsetLineIdOverride(ScriptHybridRef&, std::uint32_t) {}
    virtual void SetMissionSpamFrequency(ScriptHybridRef&, float, float) {}
    virtual void SetPortraitAnims(ScriptHybridRef&, const char*) {}
};
