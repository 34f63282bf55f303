// Neighbours of the game flow that record what is asked of them, and a recorder of bus messages.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "framework/events/message_data.h"
#include "framework/messages/event_handler.h"
#include "framework/services/flow_entity_services.h"
#include "framework/services/flow_neighbour_services.h"
#include "framework/services/game_services.h"
#include "framework/services/input_services.h"
#include "framework/services/level_stream_services.h"

namespace flow_fakes {

// First member of a fixture: drops the services that an earlier test (a main-loop run) created, before
// the fixture makes its own.
struct ResetGameServices {
    // Members are constructed in declaration order, so this works only when it is declared ahead
    // of every fixture member that opens a service.
    ResetGameServices() { KRELL::GameServices_ResetForTests(); }
};

// One ordered list that the fakes, the bus recorder and a test's own hooks all append to through a
// pointer. Because they share it, a test can check the order of calls across different services
// and not only that each call was made.
class Log {
public:
    void Add(std::string entry) { entries.push_back(std::move(entry)); }
    // Compares whole entries, arguments included: "Fade1" does not count an entry
    // "Fade1:0.500000:0". Text that was never logged gives 0.
    [[nodiscard]] int Count(const std::string& entry) const {
        int n = 0;
        for (const std::string& e : entries) {
            n += e == entry ? 1 : 0;
        }
        return n;
    }
    // Public so that tests can walk it, or clear it to drop what their set-up logged.
    std::vector<std::string> entries;
};

// Stands in for eight services with one object. A call either adds an entry to the log or answers
// from a public field that the test sets beforehand. Nothing links the two sides: a logged request
// does not change a later answer until the test changes the field.
class FakeNeighbours final : public iFlowAudioServices,
                             public iFlowWorldServices,
                             public iFlowRenderServices,
                             public iFlowEntityServices,
                             public iFlowMovieServices,
                             public iFlowFrontEndServices,
                             public iLevelStreamServices,
                             public iInputServices {
public:
    // The eight interface bases are complete before the members are initialised, so each
    // ScopedService can be given this object as its own interface. The log is only pointed to and
    // must outlive the fake.
    explicit FakeNeighbours(Log* log)
        : mLog(log),
          mAudio(this),
          mWorld(this),
          mRender(this),
          mEntity(this),
          mMovie(this),
          mFrontEnd(this),
          mStreams(this),
          mInput(this) {}

    // Audio.
    AudioPauseState PauseState() const override { return pauseState; }
    // The argument is joined on without a separator, so a 500 ms fade is logged as "EndFade500".
    // Tests spell entries exactly like this.
    void StartChapterEndFade(std::int32_t ms) override { mLog->Add("EndFade" + std::to_string(ms)); }
    void StartChapterBeginFade(std::int32_t ms) override { mLog->Add("BeginFade" + std::to_string(ms)); }
    void ChapterEnd() override { mLog->Add("ChapterEnd"); }
    void Reset() override { mLog->Add("AudioReset"); }
    void KillAllConversations() override { mLog->Add("KillAllConversations"); }
    void SpeechOnChapterLoad() override { mLog->Add("SpeechOnChapterLoad"); }
    void SpeechOnChapterUnload() override { mLog->Add("SpeechOnChapterUnload"); }
    void TrimStaticAllocators() override { mLog->Add("TrimStaticAllocators"); }
    void Update() override { mLog->Add("AudioUpdate"); }
    // True on the first call, like AllStopsComplete below, so code that polls either one has
    // nothing to wait for.
    bool ProcessBankLoading() override { return true; }
    bool AllStopsComplete() const override { return true; }
    // World.
    void ClearAllZoneSubstitutes() override { mLog->Add("ClearAllZoneSubstitutes"); }
    void RemoveAllTimerCallbacks() override { mLog->Add("RemoveAllTimerCallbacks"); }
    // Logged only. scriptChapter keeps the test's value, so GetCurrentChapter does not follow this
    // call.
    void SetCurrentChapter(std::int32_t chapter) override { mLog->Add("SetCurrentChapter" + std::to_string(chapter)); }
    // The script manager's chapter, which the entity model reports too.
    std::int32_t GetCurrentChapter() const override { return scriptChapter; }
    void ResetGameState() override { mLog->Add("ResetGameState"); }
    void SetInMinigame(bool in) override { mLog->Add(in ? "InMinigame" : "NotInMinigame"); }
    void SetFastBatchUnloading(bool on) override { mLog->Add(on ? "FastBatchOn" : "FastBatchOff"); }
    // Render.
    void FadeRequest(std::int32_t direction, float seconds, bool, std::uint32_t colour) override {
        // std::to_string writes a float with six decimals: direction 1, half a second and colour 0
        // become "Fade1:0.500000:0". The bool argument is left out, so tests cannot tell requests
        // apart by it.
        mLog->Add("Fade" + std::to_string(direction) + ":" + std::to_string(seconds) + ":" + std::to_string(colour));
        fadeRequests++;
        lastColour = colour;
    }
    // Set by the test alone; FadeRequest does not switch it on.
    bool IsFadeActive() const override { return fadeActive; }
    bool IsFadeTransitioning() const override { return false; }
    bool HasVisibilityLevel() const override { return visibilityLevel; }
    std::int32_t VisibilityZoneCount() const override { return zoneCount; }
    void DefragFirstHeap() override { mLog->Add("DefragFirstHeap"); }
    // Entities.
    bool HasActivePlayer() const override { return false; }
    void DeferrForUnload_Hybrids(std::int32_t buffer) override { mLog->Add("Deferr" + std::to_string(buffer)); }
    // Gives 0 for each name asked for, and the position below is the origin for each handle.
    std::uint32_t FindHybrid(const char*) const override { return 0; }
    cVector GetHybridPosition(std::uint32_t) const override { return cVector(0.0f, 0.0f, 0.0f); }
    void TeleportParty(std::uint32_t) override {}
    void TeleportPlayer(std::uint32_t) override {}
    void StreamPrepared(std::int32_t buffer) override { mLog->Add("StreamPrepared" + std::to_string(buffer)); }
    void Sleep_Hybrids(std::int32_t buffer) override { mLog->Add("Sleep" + std::to_string(buffer)); }
    void Wake_Hybrids(std::int32_t buffer) override { mLog->Add("Wake" + std::to_string(buffer)); }
    // Movie.
    bool HasPlayer() const override { return moviePlayer; }
    // Kept, not called: the test calls it with the status it wants to report, when it wants to
    // report it.
    void SetPlaybackAttemptedCallback(PlaybackAttemptedCallback callback) override { movieCallback = callback; }
    // Front end.
    void SetGameOSDHidden(bool) override { mLog->Add("OSDHidden"); }
    void ResetInGamePrompts() override { mLog->Add("ResetInGamePrompts"); }
    // Logged without arguments, like the prompts and the OSD call above, whose entry reads
    // "OSDHidden" for true and false alike.
    void ClearSubtitles() override { mLog->Add("ClearSubtitles"); }
    // Level streams.
    void InstallCallbacks(const LevelStreamCallbacks& c) override { callbacks = c; }
    bool StreamsQuiet() const override { return streamsQuiet; }
    void UnloadLevel(bool) override { mLog->Add("UnloadLevel"); }
    void DeferredDestruction() override { mLog->Add("DeferredDestruction"); }
    bool GetUnloadLevelState() const override { return unloading; }
    void LoadLevel(const char* level, const char* language) override {
        // Both strings must be non-null, since they are appended to a std::string. An empty
        // language leaves a trailing colon, as in "LoadLevel:Frontend:".
        mLog->Add(std::string("LoadLevel:") + level + ":" + language);
    }
    void SetTrackedPosition(const cVector&) override { mLog->Add("SetTrackedPosition"); }
    int SlotLoad(std::int32_t slot, const char* name) override {
        mLog->Add("SlotLoad" + std::to_string(slot) + ":" + name);
        // The result is 1 for whatever slot and name are given, and SlotUnload does the same.
        return 1;
    }
    int SlotUnload(std::int32_t slot) override {
        mLog->Add("SlotUnload" + std::to_string(slot));
        return 1;
    }
    [[nodiscard]] bool BufferParsed(std::int32_t) const override { return false; }
    void SetGameDatabaseLoader(GameDatabaseLoader loader) override { databaseLoader = loader; }
    // Input.
    void InputManagerInit() override {}
    // Counted instead of logged, which keeps input updates out of the ordered entries that tests
    // compare.
    void InputManagerUpdate() override { ++inputUpdates; }
    void StopAllRumble() override { mLog->Add("StopAllRumble"); }
    // Only player 0 has a controller, at index 0; other players get -1.
    int GetControllerIndexFromPlayerIndex(int player) const override { return player == 0 ? 0 : -1; }
    bool HardStopMotor(int) override { return true; }
    void SpeakerStopAllSounds() override {}

    // From here on, the answers a test may set and the values it may read back. The defaults
    // describe an idle game: audio not paused, no fade, no movie player, quiet streams, no unload
    // under way.
    AudioPauseState pauseState = eAudioUnPaused;
    GameDatabaseLoader databaseLoader = nullptr;
    // At its default of 0 the flow treats a load as coming from the menus. A test sets a real
    // chapter here to get the path from a running one.
    std::int32_t scriptChapter = 0;
    bool fadeActive = false;
    bool visibilityLevel = false;
    std::int32_t zoneCount = 0;
    bool moviePlayer = false;
    PlaybackAttemptedCallback movieCallback = nullptr;
    LevelStreamCallbacks callbacks;
    bool streamsQuiet = true;
    bool unloading = false;
    int inputUpdates = 0;
    // Counts requests in either direction, with lastColour holding the colour of the latest one.
    int fadeRequests = 0;
    std::uint32_t lastColour = 0;

private:
    // Not owned. The service handles below are members, so they are destroyed before the interface
    // bases they were given.
    Log* mLog;
    ScopedService<iFlowAudioServices> mAudio;
    ScopedService<iFlowWorldServices> mWorld;
    ScopedService<iFlowRenderServices> mRender;
    ScopedService<iFlowEntityServices> mEntity;
    ScopedService<iFlowMovieServices> mMovie;
    ScopedService<iFlowFrontEndServices> mFrontEnd;
    ScopedService<iLevelStreamServices> mStreams;
    ScopedService<iInputServices> mInput;
};

// Records the messages it is linked to, by name, with the body type where one is sent.
class BusRecorder final : public ZTS::CEventHandler {
public:
    explicit BusRecorder(Log* log) : mLog(log) {}
    // Leaves no link to a dead handler behind. An id may have been linked several times, so it is
    // unlinked until none is left for this handler; the count is tested first, so an id without
    // links is skipped. An id listed twice in mLinked is harmless, as the second visit finds
    // nothing to do.
    ~BusRecorder() override {
        for (ZTS::CEventId* id : mLinked) {
            while (id->m_linked_count > 0 && IsLinked(*id) != 0) {
                UnLinkMsg(*id);
            }
        }
    }
    // The address of the id is stored for the destructor, so the id must outlive the recorder.
    void Link(ZTS::CEventId& id, const char* format = nullptr, std::uint16_t priority = 1) {
        LinkMsg(id, format, priority);
        mLinked.push_back(&id);
    }
    // Links as a listener of a game event (payload type "SMDH").
    void LinkEvent(ZTS::CEventId& id, std::uint16_t priority = 1) {
        MessageDataManager::Link(this, id, priority);
        mLinked.push_back(&id);
    }
    void HandleEvents(ZTS::CMsg& msg) override {
        mLog->Add(ZTS::GetMsgName(msg.Id));
        // Overwritten by each message, so it becomes null again after one without a body.
        lastPayload = msg.pData;
        // Unlike lastPayload, this keeps the last body seen when a message without one follows.
        // The cast takes the payload to start with a StandardMessageDataHeader, so keepBody suits
        // only links to messages that carry one. Just the pointer is stored.
        if (keepBody && msg.pData != nullptr) {
            kept = static_cast<StandardMessageDataHeader*>(msg.pData);
        }
    }
    void* lastPayload = nullptr;
    bool keepBody = false;
    StandardMessageDataHeader* kept = nullptr;

private:
    Log* mLog;
    std::vector<ZTS::CEventId*> mLinked;
};

}  // namespace flow_fakes
