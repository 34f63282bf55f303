/*
 * Queues cut-scenes, gets their zones and sound ready, starts their sequences in the Corvel
 * runtime and cleans up when they end. A null-type message on ms_Process is the tick: Process
 * moves m_CutsceneState on, through the movie states or through data, audio and play. Binaries
 * arrive through the resource handler and wait in a table that requests search by name hash;
 * StopIGC brings a finished sequence back to idle. Two hashes must not be mixed: SoundNameHash
 * identifies binaries and offsets, ELFHASH the queue, the zone tables and the callback names.
 */
#include "world/corvel_igc/corvel_manager.h"

#include <algorithm>
#include <cstring>

#include "assets/zone/zone_manager.h"
#include "entities/hybrid_system/hybrid.h"
#include "entities/hybrid_system/hybrid_manager.h"
#include "foundation/hash/elf_hash.h"
#include "framework/clocks/dispatcher.h"
#include "framework/events/event_manager.h"
#include "framework/events/message_data.h"
#include "framework/flow/game_flow_state_controller.h"
#include "framework/movie/movie_player_controller.h"
#include "framework/services/asset_handler.h"
#include "framework/services/audio_main.h"
#include "framework/services/game_audio_services.h"
#include "render/framework/models/model_render.h"
#include "world/camera_system/corvel_game_camera.h"
#include "world/cli_menu_services.h"
#include "world/corvel_igc/cutscene_memory_manager.h"

namespace {

// The tables of the earlier product are not kept: each holds only its end marker.
NQCorvelManager::CutsceneOffsetInfo gCorvelOffsetTable[] = {{0, NQCorvelManager::kEndOfCutscenes, 0.0f, 0.0f, 0.0f}};
// Not const, because CorvelHashLoadTable writes each entry's hash in place at start-up. With the
// end marker first, the count comes to 0 and a lookup returns null.
NQCorvelManager::CutsceneInfo gCorvelCameraTable[] = {
    {0, NQCorvelManager::kEndOfCutscenes, nullptr, nullptr, nullptr, nullptr}};
NQCorvelManager::CutsceneInfo gCorvelNarrativeTable[] = {
    {0, NQCorvelManager::kEndOfCutscenes, nullptr, nullptr, nullptr, nullptr}};

// A null name does not count as the end, so a table must close with the marker itself; the loops
// that fill in the hashes have no other bound.
bool CorvelIsEndMarker(const char* name) {
    return name != nullptr && std::strcmp(name, NQCorvelManager::kEndOfCutscenes) == 0;
}

// Makes the audio category passed to CutscenePlay. The running audio system's own hash is
// preferred; SoundNameHash stands in when there is no audio system.
std::uint32_t CorvelSoundHash(const char* name) {
    if (const KRELL::Framework::AudioMain* audio = KRELL::Framework::gAudioMain) {
        return audio->MakeHash(name);
    }
    return audio::SoundNameHash(name);
}

std::uint32_t CorvelBinaryHash(const QV::Corvel::SequenceBin& bin) {
    // The name is terminated within its field (checked when the binary was parsed).
    return audio::SoundNameHash(bin.maName);
}

// True once the memory manager has reached what was last asked of it. Zones count as pending only
// while somebody holds zone control and a level name is set; without either, the event match alone
// decides.
bool CorvelMemoryManagerSettled() {
    const CutsceneMemoryManager& memory = gCutsceneMemoryManager;
    const bool zonesPending = memory.mZoneControlReferenceBitfield != 0 && memory.mCurrentLevelName != nullptr &&
                              !memory.mZoneDesiredLoadedMatch;
    return memory.mEventDesiredLoadedMatch && !zonesPending;
}

}  // namespace

// Shared by the whole class. Entries 0 to ms_UsedCallbacks - 1 are in use without gaps, which is
// why a removal moves the last entry into the hole.
std::array<NQCorvelManager::CutsceneCallbackDescription, NQCorvelManager::kMaxCallbacks> NQCorvelManager::ms_Callbacks;

// The instance pointer is set before the runtime is initialised, and the manager links itself to
// the tick and installs itself as a service only after its tables and handler are in place, so no
// tick reaches it half built.
NQCorvelManager::NQCorvelManager() {
    SetInstance(this);
    m_AudioTimer.Reset();
    Initialize(static_cast<NQCorvelCore*>(this), static_cast<NQCorvelMath*>(this), &m_CreationInterface,
               &m_AudioManager, &m_ScriptedEvents, &m_ScreenFx);
    InitCutsceneOffsets(gCorvelOffsetTable);
    InitCameraCutsceneInfo(gCorvelCameraTable);
    InitNarrativeCutsceneInfo(gCorvelNarrativeTable);
    if (iVoskAssetHandlerRegistry* assets = Service<iVoskAssetHandlerRegistry>::Get()) {
        assets->AssetHandlerAdd(&m_ResourceHandler, CorvelResourceHandler::kTypeName);
    }
    MessageDataManager::Link(this, EventManager::ms_Process, 0x8000);
    Service<iCutsceneServices>::Install(this);
    ms_AlwaysAllowSkipping = true;
}

NQCorvelManager::~NQCorvelManager() {
    // Clears the service only if it still points here, so another installed manager is left alone.
    if (Service<iCutsceneServices>::Get() == this) {
        Service<iCutsceneServices>::Install(nullptr);
    }
    m_pCutsceneOffsetArray = nullptr;
    m_NumOffsetEntries = 0;
    m_pCameraCutscenes = nullptr;
    m_NumCameraCutscenes = 0;
    m_pNarrativeCutscenes = nullptr;
    m_NumNarrativeCutscenes = 0;
    // The registry holds the address of a member, so it has to let go of it before this object is
    // gone; doing it ahead of Shutdown also stops new binaries from coming in.
    if (iVoskAssetHandlerRegistry* assets = Service<iVoskAssetHandlerRegistry>::Get()) {
        assets->AssetHandlerRemove(&m_ResourceHandler);
    }
    Shutdown();
    if (IsLinked(EventManager::ms_Process) != 0) {
        MessageDataManager::UnLink(this, EventManager::ms_Process);
    }
}

void NQCorvelManager::HandleEvents(ZTS::CMsg& msg) {
    if (EventManager::ms_Process.Is(msg)) {
        const auto* body = static_cast<const StandardMessageDataHeader*>(msg.pData);
        // Other message types on the same process are ignored, as is a message without a body.
        if (body != nullptr && body->m_Type == MESSAGEDATATYPE_NULL) {
            Process();
        }
    }
}

// One tick. The state switch runs first, then the check for an ended sequence, and last the
// runtime's own update with the simulation rate.
void NQCorvelManager::Process() {
    switch (m_CutsceneState) {
        case IDLE:
            if (m_QueuedCutscenes[0].m_CutsceneNameHash == 0) {
                // An empty queue gives zone control back, but only while the Corvel bit is held,
                // so an idle tick normally does nothing here.
                if (ZoneControlHeld(ZMC_CORVEL)) {
                    ReturnControlToZoneManager();
                }
            } else {
                // The debug console's menu would keep the player's input from the cut-scene.
                if (iCLIMenuServices* menu = Service<iCLIMenuServices>::Get(); menu != nullptr && menu->IsActive()) {
                    menu->DeActivate();
                }
                const QueuedCutsceneInfo info = m_QueuedCutscenes[0];
                StartCutscene(info);
            }
            break;
        case FMV_LOADING: {
            const auto* const movies = KRELL::FMV::CMoviePlayerController::GetSingletonPtr();
            // A disabled player counts as started too. The next tick then finds it disabled in
            // FMV_PLAYING and drops the queue entry, so a movie that cannot play does not block
            // the queue.
            if (movies != nullptr && (movies->IsStarted() || movies->IsDisabled())) {
                m_FMVStarted = true;
                m_CutsceneState = FMV_PLAYING;
            }
            break;
        }
        case FMV_PLAYING: {
            const auto* const movies = KRELL::FMV::CMoviePlayerController::GetSingletonPtr();
            if (movies == nullptr || !movies->IsStarted() || movies->IsDisabled()) {
                RemoveCutsceneFromQueue();
                m_FMVStarted = false;
                m_FMVRequested = false;
                m_CutsceneState = IDLE;
            }
            break;
        }
        case CORVEL_DATA_LOADING:
            if (!m_CutscenePreloadFinished) {
                // Called again on each tick with the stored arguments until the preload is
                // finished; LoadCutsceneZones remembers in its flags how far it got.
                LoadCutsceneZones(m_pCutsceneName, m_pRequiredZone1, m_pRequiredZone2, m_pRequiredZone3,
                                  m_pRequiredZone4);
            } else if (cModelRender::IsPrepareComplete()) {
                // Set before the request, because a request that needs no wait for sound starts
                // the sequence at once and moves the state on to CORVEL_PLAYING. Setting it
                // afterwards would overwrite that.
                m_CutsceneState = CORVEL_AUDIO_LOADING;
                const std::uint32_t hash = audio::SoundNameHash(m_pCutsceneName);
                if (!RequestCutsceneByHash(hash, false, false)) {
                    // No binary has this name. Nothing can be played, so the usual stop path
                    // clears the record and returns to idle.
                    StopRunningSequenceByHash(hash);
                }
            }
            break;
        case CORVEL_AUDIO_LOADING:
            if (IsAudioLoadedOrNotFound()) {
                (void)StartCurrentSequence();
                m_CutsceneState = CORVEL_PLAYING;
            }
            break;
        case REQUEST_START_SCENE:
        case CORVEL_PLAYING:
            break;
    }
    // Looked at in every state, not just CORVEL_PLAYING, since a sequence started with
    // m_VorbleCutscene set leaves the state as it was.
    if (m_pSequencePlaying != nullptr && !m_pSequencePlaying->IsRunning()) {
        StopIGC();
    }
    CorvelManager::Process(KRELL::Clocks::Dispatcher::GetSimRate());
}

// Acts only for entries that ask for all their zones, and only while the game is running or
// entering loading. Otherwise the entry stays at the front of the queue and the next idle tick
// tries again.
void NQCorvelManager::StartCutscene(const QueuedCutsceneInfo& info) {
    const GameFlowStateController* const flow = GameFlowStateController::GetInstance();
    if (flow == nullptr || !info.m_LoadAllCutsceneZones) {
        return;
    }
    const GameFlowStateId state = flow->GetState();
    if (state == GAMESTATE_GAME_RUNNING || state == GAMESTATE_ENTER_LOADING) {
        // The main claim is made before the preload claim is given up, so that the two overlap and
        // the zone manager does not get control back in between.
        gCutsceneMemoryManager.TakeControlFromZoneManager(ZMC_CORVEL);
        CancelPreload();
    }
}

bool NQCorvelManager::RequestCutsceneByName(const char* name, bool ignoremissingcutscene, bool vorblecutscene) {
    return RequestCutsceneByHash(audio::SoundNameHash(name), ignoremissingcutscene, vorblecutscene);
}

// Makes the binary with this hash current, along with its offset and audio category. An unknown
// hash returns false and leaves the previous choice untouched.
bool NQCorvelManager::InitCutscene(std::uint32_t hash) {
    for (QV::Corvel::SequenceBin* bin : m_pSeqBinaries) {
        if (bin != nullptr && CorvelBinaryHash(*bin) == hash) {
            m_pCurrSeqBinary = bin;
            SetCurrentCutsceneOffset(hash);
            m_MainAudioCategory = CorvelSoundHash(bin->maName);
            return true;
        }
    }
    return false;
}

// Starts the sound and arms the wait for it. m_AudioFound tells whether there is a sound to wait
// for, m_AudioLoaded whether a stream is already running; the second is only ever set here and is
// reset by ClearCutsceneRecord.
void NQCorvelManager::StartCutsceneSound() {
    iGameAudioServices* const audio = Service<iGameAudioServices>::Get();
    m_AudioFound = audio != nullptr && audio->CutscenePlay(m_MainAudioCategory, m_MainAudioCategory);
    if (m_AudioFound) {
        m_AudioTimer.Reset();
        // Counts down from kAudioWaitMs to 0; IsAudioLoadedOrNotFound advances it and ends the
        // wait when it runs out.
        m_AudioTimer.m_State = GameTimer::STATE_COUNTING_DOWN;
        m_AudioTimer.m_Time = kAudioWaitMs;
        m_AudioTimer.m_TimeOut = 0;
        m_AudioTimer.m_LastTickTime = GameTimeMilliseconds();
    }
    // A stream time of -1 means that no cut-scene sound is streaming yet.
    if (CutsceneStreamCurrentTime() != -1) {
        m_AudioLoaded = true;
    }
}

bool NQCorvelManager::RequestCutsceneByHash(std::uint32_t hash, bool ignoremissingcutscene, bool vorblecutscene) {
    if (!InitCutscene(hash)) {
        return false;
    }
    m_IgnoreMissingCutscene = ignoremissingcutscene;
    // A request made while a sequence plays must not change the flag: StopIGC reads it to decide
    // whether the front queue entry and the switched-off hybrids belong to what has just ended.
    if (m_pSequencePlaying == nullptr) {
        m_VorbleCutscene = vorblecutscene;
    }
    StartCutsceneSound();
    if (m_AudioFound && !m_AudioLoaded) {
        // Only the per-tick step starts it, once the sound streams or the wait is over.
        return true;
    }
    return StartCurrentSequence();
}

// Static so that it can be handed to a sequence as a plain function pointer; it finds the manager
// through GetInstance. The steps are those of RequestCutsceneByHash with both options off, and an
// unknown hash is ignored.
void NQCorvelManager::ChainCutscene(unsigned long hash) {
    NQCorvelManager* const self = GetInstance();
    if (self == nullptr || !self->InitCutscene(static_cast<std::uint32_t>(hash))) {
        return;
    }
    self->m_IgnoreMissingCutscene = false;
    if (self->m_pSequencePlaying == nullptr) {
        self->m_VorbleCutscene = false;
    }
    self->StartCutsceneSound();
    if (self->m_AudioLoaded || !self->m_AudioFound) {
        (void)self->StartCurrentSequence();
    }
}

// Starts the binary chosen by InitCutscene. Without one it cleans up through StopIGC and returns
// false.
bool NQCorvelManager::StartCurrentSequence() {
    if (m_pCurrSeqBinary == nullptr) {
        StopIGC();
        return false;
    }
    // While the runtime builds the sequence, m_pSequencePlaying does not point to it yet. The flag
    // lets IsIGCRunning answer true to code that asks during that time.
    m_SequenceInitialising = true;
    m_pSequencePlaying = StartSequenceFromBinary(m_pCurrSeqBinary);
    m_SequenceInitialising = false;
    // A sequence with this flag neither takes over the state machine nor puts the player under AI
    // control.
    if (!m_VorbleCutscene) {
        m_CutsceneState = CORVEL_PLAYING;
        m_PlayerAIControlled = true;
    }
    return true;
}

// Ends the wait for sound when the stream runs or the time is up. The timed-out flag is cleared as
// it is read, so one timeout is reported once.
bool NQCorvelManager::IsAudioLoadedOrNotFound() {
    const std::int32_t streamTime = CutsceneStreamCurrentTime();
    m_AudioTimer.Update();
    if (m_AudioTimer.m_TimedOut) {
        m_AudioTimer.m_TimedOut = false;
        return true;
    }
    return streamTime != -1;
}

bool NQCorvelManager::IsIGCRunning() const {
    return m_SequenceInitialising || (m_pSequencePlaying != nullptr && m_pSequencePlaying->IsRunning());
}

QV::Corvel::Sequence* NQCorvelManager::GetRunningSequenceByHash(std::uint32_t hash) {
    for (QV::Corvel::Sequence* seq = QV::Corvel::CorvelSequencer::GetNextRunningSequence(nullptr); seq != nullptr;
         seq = QV::Corvel::CorvelSequencer::GetNextRunningSequence(seq)) {
        // The hash comes from the name inside the binary, so a sequence without a binary cannot
        // match and is passed over.
        if (seq->mpSeqBin != nullptr && CorvelBinaryHash(*seq->mpSeqBin) == hash) {
            return seq;
        }
    }
    return nullptr;
}

// Calls StopIGC even if no such sequence runs, which makes it usable as the clean-up for a request
// that failed.
void NQCorvelManager::StopRunningSequenceByHash(std::uint32_t hash) {
    if (QV::Corvel::Sequence* seq = GetRunningSequenceByHash(hash)) {
        seq->Stop(true, 0.0f);
    }
    StopIGC();
}

void NQCorvelManager::StopAllCutscenes() {
    // Asks again after each stop instead of walking the list, so it also catches a sequence that
    // was started by stopping another. It ends only when the runtime reports none running.
    while (QV::Corvel::Sequence* seq = QV::Corvel::CorvelSequencer::IsAnySequenceRunning()) {
        seq->Stop(true, 0.0f);
    }
    m_pSequencePlaying = nullptr;
    StopIGC();
}

void NQCorvelManager::SetCurrentSequenceEndBehaviour(bool waitAtEnd, const char* chainName) {
    if (m_pSequencePlaying == nullptr) {
        return;
    }
    m_pSequencePlaying->mWaitAtEnd = waitAtEnd;
    // Hash 0 stands for no chained sequence. A real name gets SoundNameHash because ChainCutscene
    // passes the value on to InitCutscene, which compares it with the hashes of the binaries.
    m_pSequencePlaying->mChainSequenceHash =
        (chainName == nullptr || chainName[0] == '\0') ? 0u : audio::SoundNameHash(chainName);
    m_pSequencePlaying->mChainCallbackFn = &NQCorvelManager::ChainCutscene;
}

// Clean-up after a sequence. If another one is still running, it becomes the current one and
// nothing is released; the rest happens only after the last has ended.
void NQCorvelManager::StopIGC() {
    m_pSequencePlaying = QV::Corvel::CorvelSequencer::IsAnySequenceRunning();
    if (m_pSequencePlaying != nullptr) {
        return;
    }
    // The order matters: the front entry's hash is needed to unload its zones, so the entry is
    // removed afterwards, and UpdateLoadZones must then see the queue with the next cut-scene in
    // front. With m_VorbleCutscene set, queue and hybrids are left alone.
    if (!m_VorbleCutscene) {
        RestoreTurnedOffHybrids();
        UnloadNarrativeCutsceneZones(m_QueuedCutscenes[0].m_CutsceneNameHash);
        RemoveCutsceneFromQueue();
        UpdateLoadZones();
    }
    ClearCutsceneRecord();
    m_CreationInterface.Reinitialize();
    m_PlayerAIControlled = false;
    m_VorbleCutscene = false;
    m_CutsceneState = IDLE;
    // Has to come last: it refuses while a preload is marked as running, and ClearCutsceneRecord
    // has just cleared that mark. If another cut-scene is queued, control is kept for it.
    ReturnControlToZoneManager();
}

// Resets the playback and movie variables but leaves the queue and m_CutsceneState as they are.
void NQCorvelManager::ReInitVariables() {
    m_pSequencePlaying = nullptr;
    ClearCutsceneRecord();
    m_FMVRequested = false;
    m_FMVStarted = false;
}

// What a stopped cut-scene leaves behind: its binary, offset, audio, preload and zones.
void NQCorvelManager::ClearCutsceneRecord() {
    m_pCurrSeqBinary = nullptr;
    m_CurrentCutsceneOffset = VectorZero;
    m_MainAudioCategory = 0xFFFFFFFFu;
    m_AudioFound = false;
    m_AudioLoaded = false;
    m_PreloadingCutscene = false;
    m_CutscenePreloadStarted = false;
    m_CutscenePreloadFinished = false;
    m_pCutsceneName = nullptr;
    m_pRequiredZone1 = m_pRequiredZone2 = m_pRequiredZone3 = m_pRequiredZone4 = nullptr;
    m_WaitForUnload = false;
}

void NQCorvelManager::ReturnControlToZoneManager() {
    // Any one of these still needs the zones: a queued cut-scene, a current sequence, a requested
    // movie or a preload.
    if (m_QueuedCutscenes[0].m_CutsceneNameHash != 0 || m_pSequencePlaying != nullptr || m_FMVRequested ||
        m_PreloadingCutscene) {
        return;
    }
    if (ZoneControlHeld(ZMC_CORVEL)) {
        gCutsceneMemoryManager.ReturnControlToZoneManager(ZMC_CORVEL, false, nullptr);
    }
    m_pLoadZones.fill(nullptr);
    // Reached only with an empty queue, so the cut-scene camera is not switched off here between
    // two queued cut-scenes.
    if (CorvelGameCamera* camera = CorvelGameCamera::GetInstance()) {
        camera->DeactivateCamera();
    }
    ReInitVariables();
}

audio::SFXHandler* NQCorvelManager::GetSfxHandler() {
    KRELL::Framework::AudioMain* const audio = KRELL::Framework::gAudioMain;
    return audio != nullptr ? audio->GetSFXHandler() : nullptr;
}

// ---- sequence binaries

void NQCorvelManager::AddSequenceBinary(QV::Corvel::SequenceBin* bin) {
    for (QV::Corvel::SequenceBin*& entry : m_pSeqBinaries) {
        if (entry == nullptr) {
            entry = bin;
            return;
        }
    }
    // All 20 in use: dropped.
}

// Matches by address, not by name. Everything that plays from the binary is stopped before its
// slot is emptied; an address not in the table changes nothing.
void NQCorvelManager::RemoveSequenceBinary(const void* bin) {
    for (QV::Corvel::SequenceBin*& entry : m_pSeqBinaries) {
        if (entry == nullptr || static_cast<const void*>(entry) != bin) {
            continue;
        }
        if (entry == m_pCurrSeqBinary) {
            if (QV::Corvel::Sequence* seq = GetRunningSequenceByHash(CorvelBinaryHash(*entry))) {
                seq->Stop(true, 0.0f);
            }
            StopIGC();
        }
        // A sequence still running from this binary would read freed memory: stop it too.
        for (QV::Corvel::Sequence& seq : QV::Corvel::CorvelSequencer::gaSequenceList) {
            if (seq.IsRunning() && static_cast<const void*>(seq.mpSeqBin) == bin) {
                seq.Stop(true, 0.0f);
            }
        }
        // StopIGC returns early while another sequence runs and then keeps the current binary, so
        // the pointer is cleared here in that case.
        if (m_pCurrSeqBinary == entry) {
            m_pCurrSeqBinary = nullptr;
        }
        entry = nullptr;
        return;
    }
}

bool NQCorvelManager::SequenceBinaryInit(void* data, std::uint32_t size) {
    return m_ResourceHandler.Init(data, size, nullptr);
}

bool NQCorvelManager::SequenceBinaryDeInit(void* data, std::uint32_t size) {
    return m_ResourceHandler.DeInit(data, size, nullptr);
}

// Returns true even when the data yields no sequence; the binary is then simply not in the table,
// and a request for it fails in InitCutscene.
bool CorvelResourceHandler::Init(void* data, std::uint32_t size, cVoskFileIdentifier* /*id*/) {
    if (QV::Corvel::SequenceBin* bin = mManager.ParseSequenceBin(data, size)) {
        mManager.AddSequenceBinary(bin);
    }
    return true;
}

bool CorvelResourceHandler::DeInit(void* data, std::uint32_t /*size*/, cVoskFileIdentifier* /*id*/) {
    mManager.FreeSequenceBin(static_cast<const QV::Corvel::SequenceBin*>(data));
    if (data != nullptr) {
        mManager.RemoveSequenceBinary(data);
    }
    return true;
}

// ---- queue and zones

bool NQCorvelManager::ZoneControlHeld(std::uint32_t bit) {
    return (gCutsceneMemoryManager.mZoneControlReferenceBitfield & bit) != 0;
}

// Takes the first free slot, a hash of 0 meaning free, so requests are served in the order they
// came.
void NQCorvelManager::AddCutsceneToQueue(const char* pName, bool isNarrativeCutscene, bool loadAllZones,
                                         bool fmvIsSkippable) {
    const char* const name = pName != nullptr ? pName : "";
    for (QueuedCutsceneInfo& entry : m_QueuedCutscenes) {
        if (entry.m_CutsceneNameHash != 0) {
            continue;
        }
        // Hashed from the full name, while the stored copy is cut to kQueueNameLength - 1
        // characters. For a long name the hash therefore cannot be rebuilt from the copy.
        entry.m_CutsceneNameHash = ELFHASH::BuildHash(name);
        const std::size_t length = strnlen(name, kQueueNameLength);
        std::memset(entry.m_CutsceneName, 0, kQueueNameLength);
        std::memcpy(entry.m_CutsceneName, name, std::min(length, kQueueNameLength));
        entry.m_CutsceneName[kQueueNameLength - 1] = '\0';
        entry.m_IsNarritiveCutscene = isNarrativeCutscene;
        entry.m_LoadAllCutsceneZones = loadAllZones;
        entry.m_FmvIsSkippable = fmvIsSkippable;
        if (!m_FMVRequested) {
            UpdateLoadZones();
        }
        return;
    }
    // A full queue drops the request.
}

// Drops the front entry and closes the gap. With A, B, C queued, B and C move down one place, last
// ends at 2 and that slot is reset, leaving B, C. With A alone, last stays 0 and A itself is
// reset.
void NQCorvelManager::RemoveCutsceneFromQueue() {
    std::size_t last = 0;
    for (std::size_t i = 1; i < kQueueLength; ++i) {
        if (m_QueuedCutscenes[i].m_CutsceneNameHash == 0) {
            break;
        }
        m_QueuedCutscenes[i - 1] = m_QueuedCutscenes[i];
        last = i;
    }
    m_QueuedCutscenes[last].Reset();
}

const NQCorvelManager::CutsceneInfo* NQCorvelManager::GetCameraCutsceneLoadInfo(std::uint32_t hash) const {
    // 0 marks an empty queue slot, so it must not match a table entry.
    if (hash == 0) {
        return nullptr;
    }
    for (std::int32_t i = 0; i < m_NumCameraCutscenes; ++i) {
        if (m_pCameraCutscenes[i].m_CutsceneNameHash == hash) {
            return &m_pCameraCutscenes[i];
        }
    }
    return nullptr;
}

const NQCorvelManager::CutsceneInfo* NQCorvelManager::GetNarrativeCutsceneLoadInfo(std::uint32_t hash) const {
    if (hash == 0) {
        return nullptr;
    }
    for (std::int32_t i = 0; i < m_NumNarrativeCutscenes; ++i) {
        if (m_pNarrativeCutscenes[i].m_CutsceneNameHash == hash) {
            return &m_pNarrativeCutscenes[i];
        }
    }
    return nullptr;
}

void NQCorvelManager::UpdateLoadZones() {
    std::size_t gathered = 0;
    for (const QueuedCutsceneInfo& entry : m_QueuedCutscenes) {
        // Looks further down the queue only while fewer than two zones are gathered. If the first
        // cut-scene needs one zone, the next one's are added as far as there is room; if it needs
        // two, the next one is not looked at.
        if (gathered >= 2) {
            break;
        }
        const CutsceneInfo* const info = entry.m_IsNarritiveCutscene
                                             ? GetNarrativeCutsceneLoadInfo(entry.m_CutsceneNameHash)
                                             : GetCameraCutsceneLoadInfo(entry.m_CutsceneNameHash);
        if (info == nullptr) {
            continue;
        }
        for (const char* zone :
             {info->m_pRequiredZone1, info->m_pRequiredZone2, info->m_pRequiredZone3, info->m_pRequiredZone4}) {
            if (zone != nullptr && gathered < m_pLoadZones.size()) {
                m_pLoadZones[gathered++] = zone;
            }
        }
    }
    // Loading ahead is asked for only with lazy loading on and control already held; otherwise the
    // names are just remembered.
    if (gathered > 0 && ZoneControlHeld(ZMC_CORVEL) && m_DoLazyLoading) {
        (void)gCutsceneMemoryManager.RequestForceLoadZones(ZMC_CORVEL, m_pLoadZones[0], m_pLoadZones[1],
                                                           m_pLoadZones[2], m_pLoadZones[3], true);
    }
}

void NQCorvelManager::UnloadNarrativeCutsceneZones(std::uint32_t hash) {
    const CutsceneInfo* const info = GetNarrativeCutsceneLoadInfo(hash);
    if (info == nullptr || !ZoneControlHeld(ZMC_CORVEL)) {
        return;
    }
    for (const char* zone :
         {info->m_pRequiredZone1, info->m_pRequiredZone2, info->m_pRequiredZone3, info->m_pRequiredZone4}) {
        if (zone != nullptr && SOV::ZoneManager::It().FindZone(zone) == nullptr) {
            (void)gCutsceneMemoryManager.RequestZoneUnload(ZMC_CORVEL, zone);
        }
    }
}

// Can be called again and again: each call does the step that is due. Without lazy loading that is
// unload everything, wait until settled, force the four zones in, wait until settled. With lazy
// loading the first two steps are skipped. The pointers are kept, not copied, so the strings must
// live until the record is cleared.
void NQCorvelManager::LoadCutsceneZones(const char* pCutsceneName, const char* pRequiredZone1,
                                        const char* pRequiredZone2, const char* pRequiredZone3,
                                        const char* pRequiredZone4) {
    m_PreloadingCutscene = true;
    m_pCutsceneName = pCutsceneName;
    m_pRequiredZone1 = pRequiredZone1;
    m_pRequiredZone2 = pRequiredZone2;
    m_pRequiredZone3 = pRequiredZone3;
    m_pRequiredZone4 = pRequiredZone4;
    m_CutsceneState = CORVEL_DATA_LOADING;
    if (!m_CutscenePreloadStarted) {
        if (!ZoneControlHeld(ZMC_CORVEL)) {
            gCutsceneMemoryManager.TakeControlFromZoneManager(ZMC_CORVEL);
        }
        CancelPreload();
        // m_WaitForUnload stays set until ClearCutsceneRecord, so the unload is asked for once per
        // preload and not on each tick.
        if (!m_DoLazyLoading && !m_WaitForUnload) {
            (void)gCutsceneMemoryManager.RequestUnloadAllZones(ZMC_CORVEL);
            m_WaitForUnload = true;
        }
        if (!m_WaitForUnload || CorvelMemoryManagerSettled()) {
            (void)gCutsceneMemoryManager.RequestForceLoadZones(ZMC_CORVEL, pRequiredZone1, pRequiredZone2,
                                                               pRequiredZone3, pRequiredZone4, true);
            m_CutscenePreloadStarted = true;
            m_PlayerAIControlled = true;
        }
    }
    if (m_CutscenePreloadStarted && !m_CutscenePreloadFinished) {
        m_CutscenePreloadFinished = CorvelMemoryManagerSettled();
    }
}

void NQCorvelManager::ClearLoadZones() {
    m_pLoadZones.fill(nullptr);
    if (ZoneControlHeld(ZMC_CORVEL)) {
        (void)gCutsceneMemoryManager.RequestForceLoadZones(ZMC_CORVEL, nullptr, nullptr, nullptr, nullptr, true);
    }
}

// Works under its own control bit, so a zone can be brought in before a cut-scene starts and given
// up by CancelPreload without touching the main claim. Either name may be null to skip that half;
// the unload is requested first.
void NQCorvelManager::PreloadCutsceneZone(const char* loadZoneName, const char* unloadZoneName) {
    gCutsceneMemoryManager.TakeControlFromZoneManager(ZMC_CORVEL_PRELOAD);
    // Taking control may not succeed, so the bit is checked before anything is requested under it.
    if (!ZoneControlHeld(ZMC_CORVEL_PRELOAD)) {
        return;
    }
    if (unloadZoneName != nullptr) {
        (void)gCutsceneMemoryManager.RequestZoneUnload(ZMC_CORVEL_PRELOAD, unloadZoneName);
    }
    if (loadZoneName != nullptr) {
        (void)gCutsceneMemoryManager.RequestZoneLoad(ZMC_CORVEL_PRELOAD, loadZoneName, true, nullptr);
    }
}

void NQCorvelManager::CancelPreload() {
    if (ZoneControlHeld(ZMC_CORVEL_PRELOAD)) {
        gCutsceneMemoryManager.ReturnControlToZoneManager(ZMC_CORVEL_PRELOAD, false, nullptr);
    }
}

// ---- offsets and tables

void NQCorvelManager::InitCutsceneOffsets(CutsceneOffsetInfo* table) {
    m_CurrentCutsceneOffset = VectorZero;
    m_pCutsceneOffsetArray = table;
    m_NumOffsetEntries = 0;
    for (CutsceneOffsetInfo* entry = table; entry != nullptr && !CorvelIsEndMarker(entry->m_pCutsceneName); ++entry) {
        // SoundNameHash here, unlike the zone tables, because SetCurrentCutsceneOffset is given
        // the hash that selected the binary.
        entry->m_CutsceneNameHash = audio::SoundNameHash(entry->m_pCutsceneName);
        ++m_NumOffsetEntries;
    }
}

namespace {
// Fills in the hashes that queue entries are compared with, using the same ELFHASH as
// AddCutsceneToQueue, and returns the number of entries before the end marker.
std::int32_t CorvelHashLoadTable(NQCorvelManager::CutsceneInfo* table) {
    std::int32_t count = 0;
    for (NQCorvelManager::CutsceneInfo* entry = table; entry != nullptr && !CorvelIsEndMarker(entry->m_pCutsceneName);
         ++entry) {
        entry->m_CutsceneNameHash = ELFHASH::BuildHash(entry->m_pCutsceneName);
        ++count;
    }
    return count;
}
}  // namespace

void NQCorvelManager::InitCameraCutsceneInfo(CutsceneInfo* table) {
    m_pCameraCutscenes = table;
    m_NumCameraCutscenes = CorvelHashLoadTable(table);
}

void NQCorvelManager::InitNarrativeCutsceneInfo(CutsceneInfo* table) {
    m_pNarrativeCutscenes = table;
    m_NumNarrativeCutscenes = CorvelHashLoadTable(table);
}

// A cut-scene without an entry plays with a zero offset, not with that of the one before.
void NQCorvelManager::SetCurrentCutsceneOffset(std::uint32_t hash) {
    m_CurrentCutsceneOffset = VectorZero;
    for (std::int32_t i = 0; i < m_NumOffsetEntries; ++i) {
        const CutsceneOffsetInfo& entry = m_pCutsceneOffsetArray[i];
        if (entry.m_CutsceneNameHash == hash) {
            m_CurrentCutsceneOffset = cVector(entry.m_OffsetX, entry.m_OffsetY, entry.m_OffsetZ, 0.0f);
            return;
        }
    }
}

// ---- camera callbacks and hybrids

void NQCorvelManager::EnableScriptCallback(Hybrid* hybrid, const char* cutsceneName, CutsceneCallback pCallback) {
    for (std::uint32_t i = 0; i < ms_UsedCallbacks; ++i) {
        // Names are compared by address, not by text. To be recognised here or in
        // DisableScriptCallback, the caller must pass the same pointer again, and the string must
        // outlive the entry.
        if (ms_Callbacks[i].m_Name == cutsceneName && ms_Callbacks[i].m_Script.GetHybrid() == hybrid) {
            return;
        }
    }
    if (ms_UsedCallbacks >= kMaxCallbacks) {
        return;
    }
    CutsceneCallbackDescription& entry = ms_Callbacks[ms_UsedCallbacks++];
    entry.m_Script.Register(hybrid);
    entry.m_Name = cutsceneName;
    entry.m_pCallback = pCallback;
    entry.m_Call = false;
}

// Fills the hole with the last entry: removing A from A, B, C leaves C, B with a count of 2. Order
// is not kept. The callback itself plays no part in the search.
void NQCorvelManager::DisableScriptCallback(Hybrid* hybrid, const char* cutsceneName, CutsceneCallback /*pCallback*/) {
    for (std::uint32_t i = 0; i < ms_UsedCallbacks; ++i) {
        CutsceneCallbackDescription& entry = ms_Callbacks[i];
        if (entry.m_Name != cutsceneName || entry.m_Script.GetHybrid() != hybrid) {
            continue;
        }
        CutsceneCallbackDescription& last = ms_Callbacks[ms_UsedCallbacks - 1];
        // When the entry is itself the last, there is nothing to move and only the clearing below
        // is needed.
        if (&last != &entry) {
            entry.m_Script.UnRegister();
            if (last.m_Script.IsBound()) {
                entry.m_Script.Register(last.m_Script.GetHybrid());
            }
            entry.m_Name = last.m_Name;
            entry.m_pCallback = last.m_pCallback;
            // The mark moves along, so an entry still waiting for its call in
            // CorvelCameraActivated does not lose it by being moved.
            entry.m_Call = last.m_Call;
        }
        last.m_Script.UnRegister();
        last.m_Name = nullptr;
        last.m_pCallback = nullptr;
        last.m_Call = false;
        --ms_UsedCallbacks;
        return;
    }
}

// Marks the matching callbacks first and calls them in a second pass, because a callback may
// change the table. One registered during the calls starts unmarked and waits for the next
// activation.
void NQCorvelManager::CorvelCameraActivated(bool firstCamera) {
    const std::uint32_t current = m_QueuedCutscenes[0].m_CutsceneNameHash;
    for (std::uint32_t i = 0; i < ms_UsedCallbacks; ++i) {
        CutsceneCallbackDescription& entry = ms_Callbacks[i];
        if (entry.m_Name == nullptr) {
            entry.m_Call = false;
        } else if (ELFHASH::BuildHash(entry.m_Name) == current && entry.m_Script.IsBound()) {
            entry.m_Call = true;
        }
    }
    for (std::uint32_t i = 0; i < ms_UsedCallbacks; ++i) {
        CutsceneCallbackDescription& entry = ms_Callbacks[i];
        if (!entry.m_Call) {
            continue;
        }
        // Must be cleared before the call: the step back below visits this index again, and a mark
        // still set would call the same entry without end. At index 0 the unsigned i wraps to its
        // largest value and the loop's increment brings it back to 0.
        entry.m_Call = false;
        if (entry.m_Script.IsBound() && entry.m_pCallback != nullptr) {
            entry.m_pCallback(entry.m_Script.GetHybrid(), entry.m_Name);
        }
        // The callback may have removed itself, moving the last entry here: look at this index again.
        --i;
    }
    if (firstCamera && m_QueuedCutscenes[0].m_IsNarritiveCutscene) {
        TurnOffAllAICharacters();
    }
}

void NQCorvelManager::TurnOffSpecificHybrid(const HybridRef& ref) {
    Hybrid* const hybrid = ref.GetHybrid();
    // A hybrid already marked is skipped, so it is counted once however often it is asked for.
    if (hybrid == nullptr || hybrid->GetDeactivatedForCutscene() != 0) {
        return;
    }
    hybrid->SetOff(1);
    hybrid->SetDeactivatedForCutscene(true);
    ++m_DeactivatedHybridCount;
}

void NQCorvelManager::TurnOnSpecificHybrid(const HybridRef& ref) {
    Hybrid* const hybrid = ref.GetHybrid();
    if (hybrid == nullptr) {
        return;
    }
    // The mark and the count change together; the hybrid is turned on whether or not it was
    // marked. The test for a count above 0 keeps it from dropping below zero.
    if (hybrid->GetDeactivatedForCutscene() != 0) {
        hybrid->SetDeactivatedForCutscene(false);
        if (m_DeactivatedHybridCount > 0) {
            --m_DeactivatedHybridCount;
        }
    }
    hybrid->SetOff(0);
}

void NQCorvelManager::RestoreTurnedOffHybrids() {
    // The count saves walking the whole inactive list when no hybrid was turned off for a
    // cut-scene.
    if (m_DeactivatedHybridCount != 0) {
        Hybrid* hybrid = gHybridManager.InactiveHybrids();
        while (hybrid != nullptr) {
            Hybrid* const next = hybrid->mpNext;  // turning it on moves it to the active list
            const bool deferred =
                hybrid->HasState(HybridState::kDeferredLoading) || hybrid->HasState(HybridState::kDeferredUnloading);
            if (!deferred && hybrid->GetDeactivatedForCutscene() != 0) {
                if (hybrid->IsOff()) {
                    hybrid->SetOff(0);
                }
                hybrid->SetDeactivatedForCutscene(false);
                --m_DeactivatedHybridCount;
            }
            hybrid = next;
        }
    }
    m_DeactivatedHybridCount = 0;
}
