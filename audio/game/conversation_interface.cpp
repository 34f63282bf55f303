/*
 * Turns dialogue requests into queued speech sequences and does the per-step upkeep around
 * conversations. The mapper keeps no table: a handle is the sequence's own address as an integer,
 * so every call casts it back after ruling out 0. The interface stores the current conversation as
 * such a handle too, and looks its record up afresh whenever it is needed. Each step handles a
 * skip request, then the last speaker, the screen fade and the camera shots, in that order. Script
 * callbacks sit in a static table, apart from the conversation records.
 */
#include "audio/game/conversation_interface.h"

#include "audio/game/game_speech.h"
#include "audio/game/vorble2_manager.h"
#include "entities/hybrid_system/hybrid.h"
#include "entities/hybrids/scripts/script_base.h"
#include "framework/services/game_audio_services.h"
#include "input/input_manager.h"
#include "world/camera_system/camera_manager.h"

// The first ms_UsedCallbacks entries are the live ones, with no gaps; removal keeps it that way.
std::array<GameVorbleInterface::CallbackDescription, GameVorbleInterface::kMaxCallbacks>
    GameVorbleInterface::ms_Callbacks{};
int GameVorbleInterface::ms_UsedCallbacks = 0;
// Becomes true in Init; while true, IMPORTANT conversations can be skipped like NORMAL ones.
bool GameVorbleInterface::ms_AlwaysAllowSkipping = false;

// Defined before the interface, which binds a reference to it. The mapper's constructor only
// stores the manager's reference and calls nothing on it.
SpeechMapper gSpeechMapper(gVorble2Manager);
GameVorbleInterface gGameVorbleInterface(gSpeechMapper);

namespace {

// Has no check of its own: callers rule out 0 first, and the sequence must still exist.
IVorble2Sequence* Sequence(std::uintptr_t handle) {
    return reinterpret_cast<IVorble2Sequence*>(handle);
}

}  // namespace

Hybrid* GameVorbleConversation::GetSpeakerHybrid(std::uint8_t id) const {
    // A negative count turns into a huge unsigned one, so the kMaxParticipants test in the loop is
    // what keeps the index inside the array. With duplicate ids the first entry wins.
    const auto count = static_cast<std::size_t>(m_NumParticipants);
    for (std::size_t i = 0; i < count && i < kMaxParticipants; ++i) {
        if (m_Participants[i].m_ID == id) {
            return m_Participants[i].m_Hybrid.GetHybrid();
        }
    }
    return nullptr;
}

// The handle, type and participants stay in the record; the state alone marks it as empty.
void GameVorbleConversation::UnregisterConversation() {
    // The audio manager's StopConversation has no effect; the record is only forgotten.
    m_State = eCS_EMPTY;
}

// The other three overloads end up here, so the test for hash 0 covers them all.
std::uintptr_t SpeechMapper::RequestDialogue(std::uint32_t hash, Vorble2InputData* input, Vorble2Callback* callback) {
    if (hash == 0) {
        return 0;
    }
    // A null sequence becomes handle 0, which the other methods take as no dialogue.
    return reinterpret_cast<std::uintptr_t>(mManager.QueueSequence(hash, input, callback, nullptr));
}

std::uintptr_t SpeechMapper::RequestDialogue(const char* name, Vorble2InputData* input, Vorble2Callback* callback) {
    return RequestDialogue(audio::SoundNameHash(name), input, callback);
}

// Speaker and listener are accepted but not passed on; the sequence is queued without input data.
std::uintptr_t SpeechMapper::RequestDialogue(std::uint32_t hash, Hybrid*, Hybrid*, Vorble2Callback* callback) {
    return RequestDialogue(hash, static_cast<Vorble2InputData*>(nullptr), callback);
}

std::uintptr_t SpeechMapper::RequestDialogue(const char* name, Hybrid*, Hybrid*, Vorble2Callback* callback) {
    return RequestDialogue(audio::SoundNameHash(name), static_cast<Vorble2InputData*>(nullptr), callback);
}

// True means that the handle was not 0 and Play was called, not that sound has begun.
bool SpeechMapper::StartDialogue(std::uintptr_t handle) {
    if (handle == 0) {
        return false;
    }
    Sequence(handle)->Play();
    return true;
}

bool SpeechMapper::CancelDialogue(std::uintptr_t handle, bool immediate) {
    if (handle == 0) {
        return false;
    }
    Sequence(handle)->Abort(immediate);
    return true;
}

bool SpeechMapper::SkipDialogueLine(std::uintptr_t handle) {
    if (handle == 0) {
        return false;
    }
    Sequence(handle)->SkipLine();
    // The cut-scene is ended on the queue's playback, not through the handle. Without a playback
    // only the sequence is told to skip.
    if (iVorble2Playback* playback = mManager.GetQueue().Playback()) {
        playback->AbortLineCutscene();
    }
    return true;
}

bool SpeechMapper::IsCurrentlyPlayingOrQueued(std::uintptr_t handle) const {
    if (handle == 0) {
        return false;
    }
    // Wider than IsCurrentlyPlaying: an UNPLAYED sequence gives true here and false there, and so
    // do the two WAITINGFORCORVEL states.
    switch (Sequence(handle)->GetStatus()) {
        case IVorble2Sequence::UNPLAYED:
        case IVorble2Sequence::PLAYING:
        case IVorble2Sequence::MIDPLAY:
        case IVorble2Sequence::WAITINGFORABORT:
        case IVorble2Sequence::WAITINGFORCORVEL_MID:
        case IVorble2Sequence::WAITINGFORCORVEL_END:
            return true;
        default:
            return false;
    }
}

bool SpeechMapper::IsCurrentlyPlaying(std::uintptr_t handle) const {
    if (handle == 0) {
        return false;
    }
    const IVorble2Sequence::Status status = Sequence(handle)->GetStatus();
    // A sequence waiting for its abort still counts as playing.
    return status == IVorble2Sequence::PLAYING || status == IVorble2Sequence::MIDPLAY ||
           status == IVorble2Sequence::WAITINGFORABORT;
}

// Handle 0 gives true here, while the playing tests answer false for it.
bool SpeechMapper::IsEmpty(std::uintptr_t handle) const {
    return handle == 0 || !Sequence(handle)->HasSpeech();
}

// -1 stands for no handle; otherwise the sequence's own result is passed through.
int SpeechMapper::GetParticipants(std::uintptr_t handle, std::uint8_t* ids, int max) const {
    return handle == 0 ? -1 : Sequence(handle)->GetParticipants(ids, max);
}

void SpeechMapper::SetSubtitleOverride(std::uintptr_t handle, bool on) {
    if (handle != 0) {
        Sequence(handle)->SetSubtitleOverride(on);
    }
}

// Resets the camera, fade and speaker state, but leaves the conversation records and the callback
// table as they are.
eCallResult GameVorbleInterface::Init() {
    m_CurrentTime = cTime(0);
    m_CurrentConversation = 0;
    m_CameraOverlapHandle = 0;
    m_HoldingFadeHandle = 0;
    m_IsBlackedOut = false;
    m_pLastActiveCamera = nullptr;
    m_LastCameraPos = cVector(0.0f, 0.0f, 0.0f, 1.0f);
    m_LastSpeaker.UnRegister();
    m_CameraOverlapState = eCOS_INACTIVE;
    m_pCameraOverlapShot = nullptr;
    m_ExtraOverrideSuffix = 0;
    for (HybridRef& zone : m_NoTeleportZones) {
        zone.UnRegister();
    }
    // The conversation shot's name stands for both shots: they are set up together while it is
    // empty and left alone once it is filled.
    if (m_ConversationCamera.m_Name.IsSharedEmpty()) {
        m_ConversationCamera.Init(GameVorbleCamera::kName, false);
        m_InterimCamera.Init(GameVorbleInterimCamera::kName, false);
    }
    ms_AlwaysAllowSkipping = true;
    return eCALL_SUCCESS;
}

Hybrid* GameVorbleInterface::GetCurrentSpeaker() {
    return GameSpeech::Player().MainEmitter().GetSpeaker().GetHybrid();
}

GameVorbleConversation* GameVorbleInterface::GetConversation(std::uintptr_t handle) {
    // Unused records hold handle 0, so without this test a search for 0 would return the first of
    // them.
    if (handle == 0) {
        return nullptr;
    }
    for (GameVorbleConversation& conversation : m_Conversations) {
        if (conversation.m_DialogueHandle == handle) {
            return &conversation;
        }
    }
    return nullptr;
}

// Null also when the current handle matches no record, so callers must test the result even after
// a conversation was set.
const GameVorbleConversation* GameVorbleInterface::Current() const {
    if (m_CurrentConversation == 0) {
        return nullptr;
    }
    for (const GameVorbleConversation& conversation : m_Conversations) {
        if (conversation.m_DialogueHandle == m_CurrentConversation) {
            return &conversation;
        }
    }
    return nullptr;
}

// Narrower than the test in UpdateConversationCamera: eCS_HOLDING_CAMERA does not count here.
bool GameVorbleInterface::IsUsingConversationCamera() const {
    const GameVorbleConversation* current = Current();
    return current != nullptr && current->m_State == GameVorbleConversation::eCS_PLAYING &&
           (current->m_Type == GameVorbleConversation::NORMAL || current->m_Type == GameVorbleConversation::IMPORTANT);
}

Hybrid* GameVorbleInterface::GetParticipant(std::uint8_t id) const {
    const GameVorbleConversation* current = Current();
    return current != nullptr ? current->GetSpeakerHybrid(id) : nullptr;
}

void GameVorbleInterface::KillAllConversations() {
    for (GameVorbleConversation& conversation : m_Conversations) {
        const std::uintptr_t handle = conversation.m_DialogueHandle;
        if (handle == 0) {
            continue;
        }
        if (conversation.m_State != GameVorbleConversation::eCS_EMPTY) {
            conversation.UnregisterConversation();
        }
        // The record and the current handle are reset before the sequence is told to abort, so the
        // interface no longer counts this conversation as current by then.
        if (m_CurrentConversation == handle) {
            m_CurrentConversation = 0;
        }
        mMapper.CancelDialogue(handle, true);
    }
}

bool GameVorbleInterface::AddScriptCallback(Hybrid* script, std::uint32_t hashedName, ScriptCallback callback) {
    // Duplicates are not looked for: adding the same script and name twice takes two of the 100
    // places.
    if (ms_UsedCallbacks >= static_cast<int>(kMaxCallbacks)) {
        return false;
    }
    CallbackDescription& record = ms_Callbacks[static_cast<std::size_t>(ms_UsedCallbacks++)];
    record.m_Script.Register(script);
    record.m_HashedName = hashedName;
    record.m_pCallback = callback;
    record.m_Call = false;
    return true;
}

void GameVorbleInterface::RemoveAllScriptCallbacks(const Hybrid* hybrid) {
    if (hybrid == nullptr) {
        return;
    }
    for (int i = 0; i < ms_UsedCallbacks;) {
        CallbackDescription& record = ms_Callbacks[static_cast<std::size_t>(i)];
        // Scripts are matched by name hash, not by address, so records of another hybrid with the
        // same hash go too.
        if (record.m_Script.GetNameHash() != hybrid->mEntityNameHash) {
            ++i;
            continue;
        }
        // The index stays put after a removal, because the record moved in has not been tested
        // yet. With 5 in use and a match at 1, record 4 moves to 1, the count drops to 4 and place
        // 1 is tested again. The order of the callbacks is therefore not kept.
        CallbackDescription& last = ms_Callbacks[static_cast<std::size_t>(ms_UsedCallbacks - 1)];
        if (&last != &record) {
            record.m_Script.Register(last.m_Script);
            record.m_HashedName = last.m_HashedName;
            record.m_pCallback = last.m_pCallback;
            record.m_Call = last.m_Call;
        }
        --ms_UsedCallbacks;
        // The vacated place must drop its reference, or the table would go on holding a script
        // beyond the live count.
        last.m_Script.UnRegister();
        last.m_HashedName = 0;
        last.m_pCallback = nullptr;
        last.m_Call = false;
    }
}

eCallResult GameVorbleInterface::SimUpdate(const cTime& now) {
    m_CurrentTime = now;
    const GameVorbleConversation* current = Current();
    if (current != nullptr && current->m_State == GameVorbleConversation::eCS_PLAYING) {
        const auto type = current->m_Type;
        // INCIDENTAL and NARRATIVE conversations ignore the skip button.
        const bool skippable = type == GameVorbleConversation::NORMAL || type == GameVorbleConversation::IMPORTANT ||
                               type == GameVorbleConversation::TALK_TO;
        if (skippable && (ms_AlwaysAllowSkipping || type != GameVorbleConversation::IMPORTANT) && SkipRequested()) {
            SkipDialogueLine(current->m_DialogueHandle);
        }
    }
    Hybrid* const speaker = GetCurrentSpeaker();
    if (m_LastSpeaker.GetHybrid() != speaker) {
        m_LastSpeaker.UnRegister();
        if (speaker != nullptr) {
            m_LastSpeaker.Register(speaker);
        }
    }
    // The shots are registered before the two camera updates, which activate and deactivate them
    // by name.
    UpdateScreenFade();
    RegisterShots();
    UpdateCameraOverlap();
    UpdateConversationCamera();
    return eCALL_SUCCESS;
}

// The combat button of player 0's controller, just pressed.
bool GameVorbleInterface::SkipRequested() const {
    const std::int32_t controller = InputManager::GetControllerIndexFromPlayerIndex(0);
    // Must come before the cast below, which would turn -1 into controller 255.
    if (controller < 0) {
        return false;
    }
    const sLocalGameInput& input = InputManager::GetControllerGameInput(static_cast<std::uint8_t>(controller));
    // Needing the change as well as the state makes a held button skip one line, not one per step.
    return input.CombatState && input.CombatChanged;
}

// Black at once while a held conversation has no camera to show it with; back from black over half a second.
void GameVorbleInterface::UpdateScreenFade() {
    constexpr float kFadeInSeconds = 0.5f;
    if (m_HoldingFadeHandle != 0) {
        const GameVorbleConversation* held = GetConversation(m_HoldingFadeHandle);
        const bool framed = held != nullptr && (held->m_Type == GameVorbleConversation::NORMAL ||
                                                held->m_Type == GameVorbleConversation::IMPORTANT);
        // The handle is kept on this path, so the blackout is repeated each step until the camera
        // is valid, the record is gone or its type is no longer a framed one.
        if (framed && !held->m_CameraValid) {
            cHybridScriptBase::ScreenFadeOut(0.0f, 0.0f, 0.0f, 0.0f);
            m_IsBlackedOut = true;
            return;
        }
        // Clearing the handle makes the fade-in start once instead of every step.
        m_HoldingFadeHandle = 0;
        m_IsBlackedOut = false;
        cHybridScriptBase::ScreenFadeIn(kFadeInSeconds, 0.0f, 0.0f, 0.0f);
    } else if (m_IsBlackedOut) {
        // Reached when the handle was set to 0 from outside during a blackout; the picture still
        // has to come back.
        m_IsBlackedOut = false;
        cHybridScriptBase::ScreenFadeIn(kFadeInSeconds, 0.0f, 0.0f, 0.0f);
    }
}

// A level change cleans the camera manager, so the shots are offered again every step.
void GameVorbleInterface::RegisterShots() {
    CameraManager* const cameras = CameraManager::GetInstance();
    if (cameras == nullptr) {
        return;
    }
    // The casts give both list entries one pointer type, which the loop needs to deduce its list.
    for (CameraShotBase* shot :
         {static_cast<CameraShotBase*>(&m_ConversationCamera), static_cast<CameraShotBase*>(&m_InterimCamera)}) {
        // The lookup by name keeps a shot that is still registered from being offered twice.
        if (cameras->GetShotByName(shot->GetName()) == nullptr) {
            (void)cameras->RegisterShot(shot);
        }
    }
}

// The interim shot takes over the overlapped shot's picture until a conversation camera is valid again.
void GameVorbleInterface::UpdateCameraOverlap() {
    // Relies on the order of the enum: states 0 and 1 have nothing to hand over, 2 and 3 start the
    // hand-over, and 4 waits for its end.
    if (m_CameraOverlapState < eCOS_IN_CONVERSATION) {
        return;
    }
    CameraManager* const cameras = CameraManager::GetInstance();
    CameraDirector* const director = cameras != nullptr ? cameras->GetDirector() : nullptr;
    const GameVorbleConversation* current = Current();
    const bool cameraValid = current != nullptr && current->m_CameraValid;
    // Starting and ending take separate steps: from state 2 this step goes to 4, and the next can
    // return to 0 at the earliest, even if the camera is already valid.
    if (m_CameraOverlapState != eCOS_INTERIM_CAMERA) {
        if (m_pCameraOverlapShot != nullptr) {
            const CameraShotState& from = m_pCameraOverlapShot->m_State;
            CameraShotState& to = m_InterimCamera.m_State;
            // Copied once, so the interim shot holds a still picture while the overlapped shot may
            // move on. Without an overlapped shot it keeps the values it had.
            to.m_Position = from.m_Position;
            to.m_TargetPosition = from.m_TargetPosition;
            to.m_Fov = from.m_Fov;
            to.m_FocusDistance = from.m_FocusDistance;
            to.m_FocusRange = from.m_FocusRange;
            to.m_Roll = from.m_Roll;
            to.m_NearClipDistance = from.m_NearClipDistance;
            to.m_FarClipDistance = from.m_FarClipDistance;
        }
        if (director != nullptr) {
            director->ActivateShot(GameVorbleInterimCamera::kName, 0.0f, 0, 0);
        }
        m_CameraOverlapState = eCOS_INTERIM_CAMERA;
    } else if (cameraValid) {
        if (director != nullptr) {
            director->DeactivateShot(GameVorbleInterimCamera::kName);
        }
        m_CameraOverlapState = eCOS_INACTIVE;
        m_pCameraOverlapShot = nullptr;
    }
}

void GameVorbleInterface::UpdateConversationCamera() {
    const GameVorbleConversation* current = Current();
    const bool active = current != nullptr && (current->m_State == GameVorbleConversation::eCS_PLAYING ||
                                               current->m_State == GameVorbleConversation::eCS_HOLDING_CAMERA);
    CameraManager* const cameras = CameraManager::GetInstance();
    CameraDirector* const director = cameras != nullptr ? cameras->GetDirector() : nullptr;
    if (!active) {
        // The remembered shot doubles as the sign that a conversation was active, so this clean-up
        // runs once when it ends and not on every idle step.
        if (m_pLastActiveCamera != nullptr) {
            if (director != nullptr) {
                director->DeactivateShot(GameVorbleCamera::kName);
            }
            m_pLastActiveCamera = nullptr;
            for (GameVorbleConversation& conversation : m_Conversations) {
                conversation.ReactivateGenericCharacters();
            }
        }
        return;
    }
    // Taken on the first active step and then kept. If the director has no current shot, the next
    // step tries again.
    if (m_pLastActiveCamera == nullptr && director != nullptr) {
        m_pLastActiveCamera = director->GetCurrentShot();
    }
    // DoConversationCamera has nothing to do in this game.
}
