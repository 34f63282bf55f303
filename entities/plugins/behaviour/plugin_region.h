// A volume in the world taken from the hybrid's own matrix (a box, an upright cylinder or an ellipsoid),
// and the trigger built on it, which reports things entering, staying and leaving into its hybrid's
// private mailbox. Nothing in this game detects things entering yet: reports come through the On calls.
#pragma once
#include <cstdint>

#include "entities/hybrid_reference/hybrid_ref.h"
#include "entities/hybrid_system/hybrid.h"
#include "framework/mail/mail_message.h"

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
    enum ERegionType : std::uint32_t { Box = 0, Cylinder = 1, Sphere = 2 };

    void SimUpdate(const cTime& time) override;
    [[nodiscard]] bool HasSimUpdate() const override { return true; }
    [[nodiscard]] std::uint32_t GetTypeID() const override { return mBaseID; }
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

class PluginTrigger final : public PluginRegion {
public:
    static constexpr std::uint32_t kEnum = 32;

    [[nodiscard]] std::uint32_t GetTypeID() const override { return mBaseID; }
    void Init(HybridPluginSeed* seed) override;

    // Each posts a trigger message into the hybrid's mailbox, when it has one.
    void OnThingEnter(const HybridRef& ref) { Post(ENTER, ref); }
    void OnThingExit(const HybridRef& ref) { Post(EXIT, ref); }
    void OnThingInside(const HybridRef& ref) { Post(INSIDE, ref); }

    std::uint32_t m_FilterFlags = 0;
    std::uint32_t m_CharacterId = 0;
    bool m_Active = false;
    bool m_OneShot = false;
    float m_EnableTime = 0.0f;
    float m_DisableTime = 0.0f;

    static inline std::uint32_t mBaseID = 0;

private:
    void Post(ETriggerState type, const HybridRef& ref) const;
};
