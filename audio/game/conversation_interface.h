// Conversations between characters and the dialogue requests that become speech sequences. This game registers
// no conversation, so the records stay empty: speakers are never found, the conversation camera is never in
// use, and each step only keeps the two conversation shots registered with the camera manager.
#pragma once
#include <array>
#include <cstdint>

#include "audio/game/speech_sequence.h"
#include "entities/camera_shot.h"
#include "entities/hybrid_reference/hybrid_ref.h"
#include "foundation/maths/time.h"
#include "foundation/maths/vector.h"
#include "framework/modules/module.h"

class Hybrid;
class Vorble2Manager;

struct GameVorbleParticipantData {
    std::uint8_t m_ID = 0;
    HybridRef m_Hybrid;
};

class GameVorbleConversation {
public:
    enum ConversationState : std::int32_t {
        eCS_EMPTY = 0,
        eCS_REGISTERED = 1,
        eCS_QUEUED = 2,
        eCS_PREPARING = 3,
        eCS_PREEMPTIVE_CAMERA = 4,
        eCS_PLAYING = 5,
        eCS_HOLDING_CAMERA = 6,
    };
    enum EConversationType : std::int32_t { INCIDENTAL = 0, NARRATIVE = 1, NORMAL = 2, IMPORTANT = 3, TALK_TO = 4 };
    static constexpr std::size_t kMaxParticipants = 16;

    // The hybrid of the participant with that character id, or null.
    [[nodiscard]] Hybrid* GetSpeakerHybrid(std::uint8_t id) const;
    void UnregisterConversation();
    void ReactivateGenericCharacters() {
        if (mDisableRadius > 0.0f) {
            mDisableRadius = 0.0f;
        }
    }

    std::uintptr_t m_DialogueHandle = 0;  // the speech mapper's handle, 0 = empty
    std::uint32_t m_VorbleHash = 0;
    ConversationState m_State = eCS_EMPTY;
    EConversationType m_Type = INCIDENTAL;
    std::int32_t m_NumParticipants = 0;
    std::array<GameVorbleParticipantData, kMaxParticipants> m_Participants{};
    bool m_CameraValid = false;  // the conversation's camera data is ready to frame it
    float mDisableRadius = 0.0f;
};

// The two conversation shots hold still: whoever frames a conversation writes their state.
class GameVorbleCamera final : public CameraShotBase {
public:
    static constexpr const char* kName = "cam_game_vorble";
    CameraShotState& UpdateShotState() override { return m_State; }
};
class GameVorbleInterimCamera final : public CameraShotBase {
public:
    static constexpr const char* kName = "cam_game_vorble_interim";
    CameraShotState& UpdateShotState() override { return m_State; }
};

// Dialogue handles are the addresses of speech sequences; 0 is none.
class SpeechMapper {
public:
    explicit SpeechMapper(Vorble2Manager& manager) : mManager(manager) {}

    // Queued, not started; 0 for hash 0 or when no data set holds the line.
    std::uintptr_t RequestDialogue(std::uint32_t hash, Vorble2InputData* input, Vorble2Callback* callback);
    std::uintptr_t RequestDialogue(const char* name, Vorble2InputData* input, Vorble2Callback* callback);
    std::uintptr_t RequestDialogue(std::uint32_t hash, Hybrid* speaker, Hybrid* listener, Vorble2Callback* callback);
    std::uintptr_t RequestDialogue(const char* name, Hybrid* speaker, Hybrid* listener, Vorble2Callback* callback);
    bool StartDialogue(std::uintptr_t handle);
    bool CancelDialogue(std::uintptr_t handle, bool immediate);
    // The line ends and so does the cut-scene it carried.
    bool SkipDialogueLine(std::uintptr_t handle);
    [[nodiscard]] bool IsCurrentlyPlayingOrQueued(std::uintptr_t handle) const;
    [[nodiscard]] bool IsCurrentlyPlaying(std::uintptr_t handle) const;
    [[nodiscard]] bool IsEmpty(std::uintptr_t handle) const;
    int GetParticipants(std::uintptr_t handle, std::uint8_t* ids, int max) const;
    void SetSubtitleOverride(std::uintptr_t handle, bool on);

private:
    Vorble2Manager& mManager;
};

class GameVorbleInterface final : public iModule {
public:
    enum CameraOverlapState : std::int32_t {
        eCOS_INACTIVE = 0,
        eCOS_IN_CONVERSATION_PREPARE = 1,
        eCOS_IN_CONVERSATION = 2,
        eCOS_FOLLOWING_CAMERA = 3,
        eCOS_INTERIM_CAMERA = 4,
    };
    using ScriptCallback = void (*)(Hybrid* script);
    struct CallbackDescription {
        HybridRef m_Script;
        std::uint32_t m_HashedName = 0;
        ScriptCallback m_pCallback = nullptr;
        bool m_Call = false;
    };
    static constexpr std::size_t kConversations = 4;
    static constexpr std::size_t kMaxCallbacks = 100;
    static constexpr const char* kModuleName = "GameVorbleInterface";

    explicit GameVorbleInterface(SpeechMapper& mapper) : mMapper(mapper) {}

    eCallResult Init() override;
    eCallResult DeInit() override { return eCALL_SUCCESS; }
    [[nodiscard]] const char* GetpModuleName() const override { return kModuleName; }
    [[nodiscard]] GameVorbleConversation* GetConversation(std::uintptr_t handle);
    [[nodiscard]] bool IsUsingConversationCamera() const;
    // Null with no current conversation, as always in this game.
    [[nodiscard]] Hybrid* GetParticipant(std::uint8_t id) const;
    // The hybrid bound as speaker of the main speech emitter.
    [[nodiscard]] static Hybrid* GetCurrentSpeaker();
    bool SkipDialogueLine(std::uintptr_t handle) { return mMapper.SkipDialogueLine(handle); }
    void KillAllConversations();
    // Every callback whose script is the hybrid goes; the last record takes each freed place.
    static void RemoveAllScriptCallbacks(const Hybrid* hybrid);
    // False when the table is full.
    static bool AddScriptCallback(Hybrid* script, std::uint32_t hashedName, ScriptCallback callback);
    [[nodiscard]] static int GetUsedCallbacks() { return ms_UsedCallbacks; }
    [[nodiscard]] static const CallbackDescription& GetCallback(int i) {
        return ms_Callbacks[static_cast<std::size_t>(i)];
    }
    // The skip of the current line, the conversation's screen fade, the two shots kept registered with the
    // camera manager, the overlap hand-over and the conversation camera's bookkeeping.
    eCallResult SimUpdate(const cTime& now) override;

    [[nodiscard]] std::array<GameVorbleConversation, kConversations>& Conversations() { return m_Conversations; }
    void SetCurrentConversation(std::uintptr_t handle) { m_CurrentConversation = handle; }
    // Nothing in this game holds a fade or enters an overlap state; these are how another part would.
    void SetHoldingFadeHandle(std::uintptr_t handle) { m_HoldingFadeHandle = handle; }
    void SetCameraOverlap(CameraOverlapState state, CameraShotBase* overlapped) {
        m_CameraOverlapState = state;
        m_pCameraOverlapShot = overlapped;
    }
    [[nodiscard]] bool IsBlackedOut() const { return m_IsBlackedOut; }
    [[nodiscard]] CameraOverlapState GetCameraOverlapState() const { return m_CameraOverlapState; }
    [[nodiscard]] const CameraShotBase* GetLastActiveCamera() const { return m_pLastActiveCamera; }
    [[nodiscard]] Hybrid* GetLastSpeaker() const { return m_LastSpeaker.GetHybrid(); }
    [[nodiscard]] GameVorbleCamera& ConversationCamera() { return m_ConversationCamera; }
    [[nodiscard]] GameVorbleInterimCamera& InterimCamera() { return m_InterimCamera; }

private:
    [[nodiscard]] const GameVorbleConversation* Current() const;
    [[nodiscard]] bool SkipRequested() const;
    void UpdateScreenFade();
    void RegisterShots();
    void UpdateCameraOverlap();
    void UpdateConversationCamera();

    SpeechMapper& mMapper;
    cTime m_CurrentTime;
    std::uintptr_t m_CurrentConversation = 0;
    std::uint32_t m_CameraOverlapHandle = 0;
    std::array<GameVorbleConversation, kConversations> m_Conversations{};
    std::uintptr_t m_HoldingFadeHandle = 0;
    bool m_IsBlackedOut = false;
    CameraShotBase* m_pLastActiveCamera = nullptr;
    cVector m_LastCameraPos = cVector(0.0f, 0.0f, 0.0f, 1.0f);
    GameVorbleCamera m_ConversationCamera;
    GameVorbleInterimCamera m_InterimCamera;
    CameraOverlapState m_CameraOverlapState = eCOS_INACTIVE;
    CameraShotBase* m_pCameraOverlapShot = nullptr;
    std::uint32_t m_ExtraOverrideSuffix = 0;
    HybridRef m_LastSpeaker;
    std::array<HybridRef, 4> m_NoTeleportZones{};
    static std::array<CallbackDescription, kMaxCallbacks> ms_Callbacks;
    static int ms_UsedCallbacks;
    static bool ms_AlwaysAllowSkipping;
};

extern SpeechMapper gSpeechMapper;
extern GameVorbleInterface gGameVorbleInterface;
