// References to hybrids by entity name. A reference is empty, waiting (parked by its hash until a hybrid
// of that name is linked) or bound (in its hybrid's client list); hybrids come and go with their streams
// and their references follow.
#pragma once
#include <array>
#include <cstdint>

class Hybrid;

class HybridRef {
public:
    static constexpr std::uint32_t kPendingBuckets = 256;

    enum PropertyFlags : std::uint32_t {
        ePF_On = 0,
        ePF_Static = 1,
        ePF_WandOut = 2,
        ePF_Enlisted = 3,
        ePF_TargetLocked = 4,
        ePF_Interactable = 5,
        ePF_Targetable = 6,
        ePF_EffectOn = 7,
        ePF_Hidden = 8,
        ePF_Broken = 9,
        ePF_GivesMission = 10,
        ePF_UsesMissionSpam = 11,
        ePF_UsesMissionSpamInAllAIStates = 12,
        ePF_CanNagWithoutLineOfSight = 13,
        ePF_PortraitUnwakeable = 14,
        ePF_Climbable = 15,
        ePF_DontSleep = 16,
        ePF_FlagCount = 17,
    };

    HybridRef() = default;
    virtual ~HybridRef() { UnRegister(); }
    HybridRef(const HybridRef&) = delete;
    HybridRef& operator=(const HybridRef&) = delete;

    virtual void OnHybridCreate() {}
    virtual void OnHybridDestroy() {}
    [[nodiscard]] virtual bool IsSafeToReassign() const { return true; }
    virtual void SetFlag(PropertyFlags, bool) {}
    virtual void SetGivesMission(std::int32_t) {}
    virtual void SetCompletesMission(std::int32_t) {}
    virtual void SetGroperState(std::int32_t) {}
    virtual void SetQuondaHeight(float) {}
    virtual void SetState(std::int32_t) {}
    virtual void SetLineIdOverride(std::int32_t, const char*) {}
    virtual void UnsetLineIdOverride(std::int32_t) {}
    virtual void SetMissionSpamFrequency(float, float) {}
    virtual void SetPortraitAnims(const char*) {}
    virtual void ResetPortraitAnims() {}
    virtual void ResetLock() {}

    void Register(Hybrid* hybrid);
    void RegisterHybridWhileDeferred(Hybrid* hybrid);
    void Register(std::uint32_t hash);
    void Register(const char* name);
    void Register(const HybridRef& other);
    void UnRegister();

    bool operator==(const HybridRef& other) const;
    // The bound hybrid when its registry index is typeIndex, else null.
    [[nodiscard]] Hybrid* GetHybrid(std::uint32_t typeIndex) const;
    [[nodiscard]] Hybrid* GetHybrid() const { return mpHybrid; }
    [[nodiscard]] std::uint32_t GetNameHash() const { return mNameHash; }
    [[nodiscard]] bool IsBound() const { return mpHybrid != nullptr; }
    // The next reference in the bound hybrid's client list (which starts at its mpClients).
    [[nodiscard]] HybridRef* NextClient() const { return mpHybrid != nullptr ? mpNext : nullptr; }
    [[nodiscard]] bool IsWaiting() const { return mpHybrid == nullptr && mNameHash != 0 && mParked; }

    // The pending table: waiting references by the low byte of their hash, newest first.
    static void ClearPending();
    [[nodiscard]] static HybridRef* PendingHead(std::uint32_t hash) { return gpHybridRefUnbounds[hash & 0xFFu]; }

private:
    friend void HybridRef_OnHybridCreate(Hybrid* hybrid);
    friend void HybridRef_OnHybridDestroy(Hybrid* hybrid);

    void Bind(Hybrid* hybrid);  // at the head of the hybrid's client list
    void Park(std::uint32_t hash);

    static inline std::array<HybridRef*, kPendingBuckets> gpHybridRefUnbounds{};

    std::uint32_t mNameHash = 0;
    Hybrid* mpHybrid = nullptr;
    HybridRef* mpNext = nullptr;
    HybridRef* mpPrev = nullptr;
    bool mParked = false;
};

extern const HybridRef cHybridRef_Null;

// Binds the references waiting for the hybrid's name, clears its deferred-loading bit and tells every
// bound reference, head first.
void HybridRef_OnHybridCreate(Hybrid* hybrid);
// Detaches every bound reference and parks it under the hybrid's hash.
void HybridRef_OnHybridDestroy(Hybrid* hybrid);

class CallbackHybridRef : public HybridRef {
public:
    using Callback = void (*)(Hybrid* owner, CallbackHybridRef& reference, std::int32_t data);

    void SetStreamInCallback(Hybrid* owner, std::int32_t data, Callback function);
    void SetStreamOutCallback(Hybrid* owner, std::int32_t data, Callback function);
    void OnHybridCreate() override;
    void OnHybridDestroy() override;

    Hybrid* m_pInCallbackOwner = nullptr;
    Hybrid* m_pOutCallbackOwner = nullptr;
    Callback m_InCallback = nullptr;
    Callback m_OutCallback = nullptr;
    std::int32_t m_Data = 0;
};

// Keeps an off state across streaming through a global save flag; in this game the flags read false and
// storing does nothing, so it keeps no state.
class SavedHybridRef : public HybridRef {
public:
    void SetSaveFlag(std::int32_t flag) { m_SaveFlag = flag; }
    void OnHybridCreate() override;
    void OnHybridDestroy() override;

    std::int32_t m_SaveFlag = 0;
};

// Switches its hybrid by whether a script has completed.
class OnOffHybridRef : public HybridRef {
public:
    void Configure(std::int32_t script, bool disabled) {
        mScript = script;
        mDisabled = disabled;
    }
    void OnHybridCreate() override;

    std::int32_t mScript = 0;
    bool mDisabled = false;
};
