// A volume in the world taken from the hybrid's own matrix (a box, an upright cylinder or an ellipsoid),
// and the trigger built on it: active or not, switched by timers, and reporting things entering, staying and
// leaving into its hybrid's private mailbox and to a chain of handlers. Nothing in this game detects things
// entering yet: things come through Track and reports through the On calls.
#pragma once
#include <cstdint>

#include "entities/hybrid_reference/hybrid_ref.h"
#include "entities/hybrid_system/hybrid.h"
#include "foundation/containers/managed_list.h"
#include "framework/mail/mail_message.h"
#include "framework/random/game_timer.h"

enum ETriggerState : std::uint32_t { ENTER = 0, EXIT = 1, INSIDE = 2, eTriggerState_LIMIT = 3 };

struct cTriggerMessage : cMailMessage {
    static inline std::uint32_t suMailMessageClassID = 0;

    std::uint32_t m_MessageType;  // ETriggerState
    Hybrid* m_HybridRef;          // the thing that entered, left or stays
};

struct alignas(16) PluginSeedRegion : HybridPluginSeed {
    std::uint32_t mRegionType;
};

struct alignas(16) PluginSeedTrigger : PluginSeedRegion {
    std::uint32_t mActive;
    float mDisableTime;
    float mEnableTime;
    std::uint32_t mOneShot;
    std::uint32_t mFilterFlags;
    std::uint32_t mCharacterId;
    std::uint32_t mListSize;
};

void HybridPluginSeedTrigger_Init(HybridPluginSeed* seed);

class PluginRegion : public HybridPlugin {
public:
    static constexpr std::uint32_t kEnum = 31;
    enum ERegionType : std::uint32_t { Box = 0, Cylinder = 1, Sphere = 2, eRegionType_LIMIT = 3 };

    void SimUpdate(const cTime& time) override;
    [[nodiscard]] bool HasSimUpdate() const override { return true; }
    [[nodiscard]] std::uint32_t GetTypeID() const override { return mBaseID; }
    // A region type beyond Sphere is refused with a report: the region then holds nothing.
    void Init(HybridPluginSeed* seed) override;

    // Bounds inclusive. A volume with a zero extent contains nothing.
    [[nodiscard]] bool Contains(const cVector& point) const;
    // False for an unbound reference.
    [[nodiscard]] bool Contains(const HybridRef& ref) const;

    cMatrix m_LastPosition;
    cMatrix m_WorldFrame;
    cVector m_LocalScale;
    cVector m_RecipHalfLocalScaleSq;
    std::uint32_t m_RegionType = Box;

    static inline std::uint32_t mBaseID = 0;

protected:
    void DeriveFrame();
};

// Told of every thing a trigger reports, after its hybrid's mailbox.
class ITriggerHandler {
public:
    virtual ~ITriggerHandler() = default;
    virtual void OnEnter(Hybrid* hybrid) = 0;
    virtual void OnExit(Hybrid* hybrid) = 0;
    virtual void OnInside(Hybrid* hybrid) = 0;

    ITriggerHandler* mpNext = nullptr;
};

class PluginTrigger final : public PluginRegion {
public:
    static constexpr std::uint32_t kEnum = 32;
    // Level data asking for more tracked things than this is held to it, with a report.
    static constexpr std::uint32_t kMaxItems = 256;

    struct TriggerItem {
        HybridRef m_Hybrid;
        bool m_Inside = false;
    };

    void DeInit() override;
    void SimUpdate(const cTime& time) override;
    void HybridTurnedOff() override;
    [[nodiscard]] std::uint32_t GetTypeID() const override { return mBaseID; }
    void Init(HybridPluginSeed* seed) override;

    // Each posts a trigger message into the hybrid's mailbox, when it has one, then tells every handler. A
    // one-shot trigger whose last occupant leaves is switched off first.
    virtual void OnThingEnter(const HybridRef& ref);
    virtual void OnThingExit(const HybridRef& ref);
    virtual void OnThingInside(const HybridRef& ref);

    // Deactivating reports every tracked thing as leaving. Each switch starts the new state's timer when its
    // time is positive.
    void SetActive(bool active);
    [[nodiscard]] std::int32_t NumInside() const;
    void ClearList();
    // Every tracked thing no longer marked inside leaves the list and is reported as leaving.
    void HandleExits();
    // Clears every inside mark, then the exit pass: whatever is not marked inside again by the next tick leaves.
    void Process();
    // Tracks a thing, marked inside; false when the list is full or the thing is null.
    bool Track(Hybrid* hybrid);

    ManagedList<TriggerItem> m_ItemList;
    std::uint32_t m_FilterFlags = 0;
    std::uint32_t m_CharacterId = 0;  // non-zero: one thing at most
    bool m_Active = false;
    bool m_OneShot = false;
    float m_EnableTime = 0.0f;
    float m_DisableTime = 0.0f;
    BasicGameTimer m_EnableTimer;
    BasicGameTimer m_DisableTimer;
    ITriggerHandler* m_pTriggerHandlers = nullptr;

    static inline std::uint32_t mBaseID = 0;

private:
    void Post(ETriggerState type, const HybridRef& ref) const;
};
