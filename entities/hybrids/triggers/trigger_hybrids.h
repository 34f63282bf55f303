// Hybrids that react to things entering, staying in and leaving their trigger volume: the audio trigger
// (posts a line's hash to the five audio mailboxes), the effect trigger (switches one effect) and the
// location trigger (tracks where the player is). Their trigger plug-in posts into their own mailbox,
// which each drains in its update.
#pragma once
#include <array>
#include <cstdint>

#include "entities/hybrid_reference/hybrid_ref.h"
#include "entities/plugins/behaviour/plugin_region.h"
#include "framework/mail/mailbox.h"
#include "render/framework/memory/resources.h"

namespace OnOff {
enum EOnOff : std::uint32_t { NONE = 0, ON = 1, OFF = 2, eOnOff_LIMIT = 3 };
}  // namespace OnOff

// A hybrid with its own mailbox, which its trigger plug-in writes.
class cHybridMailboxTrigger : public Hybrid {
public:
    void Create() override;
    void Destroy() override;
    [[nodiscard]] cPrivateMailbox* GetMailBox() override { return &m_MailBox; }

protected:
    // Hands every trigger message to OnTriggerMessage, oldest first, and deletes every message.
    void DrainMailbox();
    virtual void OnTriggerMessage(const cTriggerMessage& message) = 0;

public:
    cPrivateMailbox m_MailBox;
};

struct alignas(16) HybridSeedAudioTrigger : HybridSeed {
    const char* mLineOnEnter;
    const char* mLineOnExit;
    const char* mLineOnInside;
};

class cHybridAudioTrigger final : public cHybridMailboxTrigger {
public:
    static inline std::uint32_t mBaseID = 0;
    static constexpr std::size_t kHandleCount = 5;

    bool Init(HybridSeed* seed) override;
    int DeInit() override;
    void SimUpdate(const cTime& time) override;

    void OnThingEnter(const HybridRef& ref);
    void OnThingExit(const HybridRef& ref);
    void OnThingInside(const HybridRef& ref);

    PluginTrigger mTriggerBox;
    struct sAudioTriggerAttributes {
        std::uint32_t m_LineOnEnterId = 0;
        std::uint32_t m_LineOnExitId = 0;
        std::uint32_t m_LineOnInsideId = 0;
    } m_AudioTriggerAttributes;
    // SFX, music, reverb, ambience, mixer.
    std::array<cMailboxHandle, kHandleCount> m_Handles{};

private:
    void OnTriggerMessage(const cTriggerMessage& message) override;
    void Send(std::uint32_t id);
};

struct alignas(16) HybridSeedPyraEffectTrigger : HybridSeed {
    std::uint32_t mTriggerState;
    std::uint32_t mAction;
    ResourceIdentifier mPyraEffect;
};

class cHybridPyraEffectTrigger final : public cHybridMailboxTrigger {
public:
    static inline std::uint32_t mBaseID = 0;

    bool Init(HybridSeed* seed) override;
    void SimUpdate(const cTime& time) override;
    void Action(std::uint32_t type) const;

    PluginTrigger mTriggerBox;
    std::uint32_t m_FilterFlags = 0;
    std::uint32_t m_CharId = 0;
    std::uint32_t m_TriggerState = ENTER;
    std::uint32_t m_Action = OnOff::NONE;
    ResourceIdentifier m_PyraEffectGuid{};

private:
    void OnTriggerMessage(const cTriggerMessage& message) override { Action(message.m_MessageType); }
};

struct alignas(16) HybridSeedLocationTrigger : HybridSeed {
    const char* m_LocationStringId;
    std::uint32_t m_ShowNotifier;
    std::uint32_t m_IsMapLocation;
    cVector m_MapPosition;
};

void HybridSeedLocationTrigger_Init(HybridSeed* seed);

class cHybridLocationTrigger final : public cHybridMailboxTrigger {
public:
    static constexpr std::size_t kStringIdSize = 40;
    static inline std::uint32_t mBaseID = 0;
    static inline const cVector DEFAULT_POSITION{-10000.0f, -10000.0f, -10000.0f, 0.0f};

    bool Init(HybridSeed* seed) override;
    int DeInit() override;
    void Tweak(std::uint32_t attribute, const void* value) override;
    void SimUpdate(const cTime& time) override;

    void OnThingEnter(const HybridRef& ref);
    void RegisterLocationTrigger();
    void UnregisterLocationTrigger();
    // The same fixed text for every trigger, so the class list holds at most one.
    [[nodiscard]] const char* GetStringId() const { return "There"; }
    [[nodiscard]] static const char* GetLastLocation() { return "here"; }
    void DebugRender() {}

    PluginTrigger mTriggerBox;
    char m_LocationStringId[kStringIdSize] = {};
    cVector m_MapPosition = DEFAULT_POSITION;
    bool m_IsMapLocation = false;
    bool m_ShowNotifier = false;
    std::int32_t m_IsTweaked = 0;
    cHybridLocationTrigger* m_pNextLocationTrigger = nullptr;
    cHybridLocationTrigger* m_pPrevLocationTrigger = nullptr;

    static inline cHybridLocationTrigger* ms_pFirstLocationTrigger = nullptr;
    static inline cHybridLocationTrigger* ms_pLastLocationTrigger = nullptr;
    static inline HybridRef ms_CurrentLocationTrigger;
    static inline char ms_LastLocationStringId[kStringIdSize] = "NONE";
    static inline std::uint32_t ms_LastLocationStringIdHash = 0;
    static inline std::uint8_t ms_NotifierShown = 1;

private:
    void OnTriggerMessage(const cTriggerMessage& message) override;
    void CopyStringId(const char* id);
    static void RecomputeLast();
};
