// The game services through the real program's start-up: created and opened in order by the loop's
// opening, and the game flow turning the loop's steps into game events.
#include <gtest/gtest.h>

#include <algorithm>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <source_location>
#include <string>
#include <thread>
#include <vector>

#include "effects/pyra_module.h"
#include "framework/chapters/agent_manager.h"
#include "framework/chapters/chapter_manager.h"
#include "framework/chapters/environment_manager.h"
#include "framework/commands/command_parser.h"
#include "framework/events/event_manager.h"
#include "framework/flow/game_flow_state_controller.h"
#include "framework/flow/game_state.h"
#include "framework/modules/module_manager.h"
#include "framework/random/random_number.h"
#include "framework/services/archive_services.h"
#include "framework/services/game_services.h"
#include "framework/services/physics_services.h"
#include "framework/text/locale.h"
#include "physics/dynamics/physics_manager.h"
#include "platform/dvd/dvd.h"
#include "platform/os/os_leak_check.h"
#include "platform/os/os_time.h"
#include "programs/startup/startup.h"

#include <unistd.h>

namespace {

// Runs the real start-up in a child process for each test, so the singletons it creates do not
// carry over to the next one. In the child, ServicesStart brings the program up, the body drives
// passes of the loop by hand, and ServicesCheck adds failures to this counter. ServicesFinish must
// come last, as it turns the counter into the exit status that the parent's EXPECT_EXIT compares
// with 0. Small event handlers linked after start-up record the names of the messages they
// receive, and the tests judge the game flow by the order of those names.
int gServicesFailures = 0;
// Stands in for the gtest assertions, whose failures inside the child would not be counted by the
// parent. The default argument for the location is evaluated at the call, so the printed line is
// the caller's. A failed check does not stop the body, so one run can report several failures, and
// code after a check cannot rely on its having held.
void ServicesCheck(bool ok, const char* what = "", std::source_location where = std::source_location::current()) {
    if (!ok) {
        std::fprintf(stderr, "FAILED: %s line %u %s\n", where.file_name(), static_cast<unsigned>(where.line()), what);
        ++gServicesFailures;
    }
}

// The child ends without its exit handlers (start-up's threads are still running), so the leak check
// that they would run is run here.
[[noreturn]] void ServicesFinish() {
    Host::CheckForLeaks();
    // Any number of failures becomes status 1, because a raw count of 256 would be cut to 0 by the
    // 8 bits of an exit status. _Exit also skips destructors, so objects still alive in a test's
    // body are not torn down.
    std::_Exit(gServicesFailures == 0 ? 0 : 1);
}

// The clock is switched to simulated before Main, so start-up already runs on it and time
// afterwards moves by the tests' own AdvanceMilliseconds calls. The program name is a writable
// array because argv takes char*, which a string literal does not convert to.
void ServicesStart() {
    static char program[] = "vantor";
    char* argv[] = {program};
    Host::Clock::SetMode(Host::Clock::Mode::Simulated);
    ZTS::StartUp::Main(1, argv);
}

// Records the loop's two per-frame events. It must be created after ServicesStart, since linking
// needs the events and the message manager that start-up makes.
class ProcessCounter final : public ZTS::CEventHandler {
public:
    ProcessCounter() {
        // Process is linked before PreProcess, the reverse of the order the test expects to
        // receive them in, so the recorded order does not simply mirror the linking.
        MessageDataManager::Link(this, EventManager::ms_Process, 1);
        MessageDataManager::Link(this, EventManager::ms_PreProcess, 1);
    }
    void HandleEvents(ZTS::CMsg& msg) override {
        const auto* body = static_cast<const StandardMessageDataHeader*>(msg.pData);
        names.emplace_back(ZTS::GetMsgName(msg.Id));
        // A message without a body is not counted, so nullBodies equal to the number of names
        // proves that every message came with a body of the null type.
        nullBodies += body != nullptr && body->m_Type == MESSAGEDATATYPE_NULL ? 1 : 0;
    }
    std::vector<std::string> names;
    int nullBodies = 0;
};

// A disc directory holding the named archives, each a standard BIG archive of one small entry.
class ServicesArchiveDisc {
public:
    // Must be constructed before ServicesStart, because the archives are mounted during start-up
    // from whatever root is set by then. The process id in the directory name keeps test processes
    // running side by side apart.
    explicit ServicesArchiveDisc(std::vector<std::string> archives) {
        mRoot = std::filesystem::temp_directory_path() / ("vantor-services-" + std::to_string(::getpid()));
        std::filesystem::create_directories(mRoot);
        std::ofstream(mRoot / "disc.id") << "VNTEZZ";
        for (const std::string& name : archives) {
            // The temporary stream closes at the end of the statement, so the archive is
            // completely written before the root is handed over.
            std::ofstream(mRoot / name, std::ios::binary) << OneEntryBig(name + ".txt");
        }
        Host::Disc::SetRoot(mRoot.string());
    }
    ~ServicesArchiveDisc() { std::filesystem::remove_all(mRoot); }

private:
    // "BIGF", total size, count, directory size; then offset, size, name; the "L001" trailer; the data.
    static std::string OneEntryBig(const std::string& entry) {
        // Header of 16 bytes, offset and size (8), the name with its terminating zero, and the
        // trailer (8). For the entry "data.big.txt", 12 characters long, that is 16 + 8 + 12 + 1 +
        // 8 = 45.
        const std::uint32_t directory = 16 + 8 + static_cast<std::uint32_t>(entry.size()) + 1 + 8;
        const std::string data = "hello";
        std::string out = "BIGF";
        // Appends a number with its most significant byte first, whatever the host's byte order:
        // 45 becomes 00 00 00 2D.
        const auto word = [&out](std::uint32_t v) {
            for (int shift = 24; shift >= 0; shift -= 8) {
                out.push_back(static_cast<char>((v >> shift) & 0xFF));
            }
        };
        // The total covers directory and data: 45 + 5 = 50 in the example above.
        word(directory + static_cast<std::uint32_t>(data.size()));
        word(1);
        word(directory);
        // The same value again, now as the entry's offset: the data starts right where the
        // directory ends.
        word(directory);
        word(static_cast<std::uint32_t>(data.size()));
        out += entry;
        out.push_back('\0');
        out += "L001";
        // These four bytes complete the 8 counted for the trailer; leaving them out would put the
        // data 4 bytes before its stated offset.
        word(0);
        return out + data;
    }
    std::filesystem::path mRoot;
};

using GameServicesDeathTest = testing::Test;

// The names come from the program's own tables, so the disc holds what start-up looks for: five
// data archives, one for music and three for movies.
TEST(GameServicesDeathTest, AllNineArchivesMountAtStartUp) {
    EXPECT_EXIT(
        {
            std::vector<std::string> names(std::begin(KRELL::s_DataBIGFileName), std::end(KRELL::s_DataBIGFileName));
            names.emplace_back(KRELL::s_MusicBIGFileName);
            names.insert(names.end(), std::begin(KRELL::s_MoviesBIGFileName), std::end(KRELL::s_MoviesBIGFileName));
            ServicesArchiveDisc disc(names);
            ServicesStart();
            ServicesCheck(KRELL::GetFailedArchiveMounts() == 0);
            for (int i = 0; i < 5; ++i) {
                // Zero is a valid handle; a failed mount gives -1, as the next test checks.
                ServicesCheck(KRELL::GetDataBIGFile(i) >= 0);
            }
            ServicesCheck(KRELL::GetMusicBIGFile() >= 0);
            for (int i = 0; i < 3; ++i) {
                ServicesCheck(KRELL::GetMoviesBIGFile(i) >= 0);  // the ninth, "movies3.big", too
            }
            ServicesFinish();
        },
        testing::ExitedWithCode(0), "");
}

// Two of the nine archives exist, which leaves the 7 failed mounts expected below. The parent also
// requires the report of a failed mount in the child's error output, so a silent failure does not
// pass.
TEST(GameServicesDeathTest, MissingArchivesAreReportedAndTheOthersStayMounted) {
    EXPECT_EXIT(
        {
            ServicesArchiveDisc disc({"data.big", "music.big"});
            ServicesStart();
            ServicesCheck(KRELL::GetDataBIGFile(0) >= 0 && KRELL::GetMusicBIGFile() >= 0);
            ServicesCheck(KRELL::GetDataBIGFile(1) == -1 && KRELL::GetMoviesBIGFile(2) == -1);
            ServicesCheck(KRELL::GetFailedArchiveMounts() == 7);
            ServicesFinish();
        },
        testing::ExitedWithCode(0), "could not be mounted");
}

// No pass of the loop is run here, so what is checked is the state start-up itself leaves behind,
// with the game flow still idle. Modules are looked up by name, and the init flag of their
// function entry shows that they were opened as well as registered.
TEST(GameServicesDeathTest, StartUpCreatesAndOpensEveryGameService) {
    EXPECT_EXIT(
        {
            ServicesStart();
            ServicesCheck(KRELL::GameServices_Created());
            ServicesCheck(ZTPhysicsManager::GetInstance() != nullptr &&
                          ZTPhysicsManager::GetInstance()->GetWorld() != nullptr);
            ServicesCheck(MessageDataManager::GetInstance() != nullptr);
            ServicesCheck(EventManager::GetInstance() != nullptr);
            ServicesCheck(RandomNumberManager::GetInstance() != nullptr);
            ServicesCheck(ChapterData::GetInstance() != nullptr && ChapterManager::GetInstance() != nullptr);
            ServicesCheck(GameFlowStateController::GetInstance() != nullptr &&
                          GameFlowStateController::GetInstance()->GetState() == GAMESTATE_IDLE);
            ServicesCheck(AgentManager::GetInstance() != nullptr && EnvironmentManager::GetInstance() != nullptr);
            for (const EventManager::EventEntry& e : EventManager::kEvents) {
                // Walks the whole table, so an event added to kEvents is covered without a change
                // here.
                ServicesCheck(!e.id->IsNull());
            }
            ServicesCheck(KRELL::Modules::CLI::cCommandParser::GetSingletonPtr() != nullptr);
            ServicesCheck(KRELL::Modules::Locale::GetSingletonPtr() != nullptr);
            const iModule* office = cModuleManager::GetMe()->FindByName("PostOffice");
            ServicesCheck(office != nullptr && office->mFuncEntries[eMODULE_INIT].mCalledFlag);
            ServicesCheck(cModuleManager::GetMe()->FindByName("PyraModule") == cPyraModule::mSingleton);
            // The gropers' files are read by the module's handlers, added at its Init.
            const iModule* gropers = cModuleManager::GetMe()->FindByName("GroperModule");
            ServicesCheck(gropers != nullptr && gropers->mFuncEntries[eMODULE_INIT].mCalledFlag);
            ServicesFinish();
        },
        testing::ExitedWithCode(0), "");
}

// Ten passes of 50 simulated milliseconds each. The frame number is taken as a difference from its
// value before the first pass, since start-up may already have counted frames.
TEST(GameServicesDeathTest, LoopStepsBecomeGameEvents) {
    EXPECT_EXIT(
        {
            ServicesStart();
            ProcessCounter counter;
            const auto framesBefore = GameFlowStateController::GetFrameNumber();
            // A frame's events reach their handlers by the next pass: the frames counted run at most one
            // ahead of the pairs handled.
            bool inStep = true;
            for (int i = 0; i < 10; ++i) {
                ZTS::StartUp::RunOnePass();
                Host::Clock::AdvanceMilliseconds(50);
                const auto frames = GameFlowStateController::GetFrameNumber() - framesBefore;
                // Integer division drops an unfinished pair: five names count as two pairs.
                const auto pairs = counter.names.size() / 2;
                // Gathers the result over all passes, so one bad pass is enough to fail. With two
                // pairs handled, two or three frames are accepted; one would mean events without a
                // frame, four that handling falls behind.
                inStep = inStep && frames >= pairs && frames <= pairs + 1;
            }
            ServicesCheck(counter.names.size() >= 4);
            ServicesCheck(counter.names.size() % 2 == 0);
            ServicesCheck(counter.names.size() > 1 && counter.names[0] == "PreProcess" &&
                          counter.names[1] == "Process");
            ServicesCheck(counter.nullBodies == static_cast<int>(counter.names.size()));
            ServicesCheck(inStep);
            ServicesCheck(MessageDataManager::GetInstance()->HeldCount() == 0);
            ServicesFinish();
        },
        testing::ExitedWithCode(0), "");
}

// Records the milestones of a level load in order of arrival. The end of a level stream is
// recorded too, but the test does not check its place.
class LevelEvents final : public ZTS::CEventHandler {
public:
    LevelEvents() {
        // The list holds pointers so that Link gets the event manager's own ids and not copies of
        // them.
        for (ZTS::CEventId* id :
             {&EventManager::ms_LevelStreamEnd, &EventManager::ms_CloseStream, &EventManager::ms_LevelStarting}) {
            MessageDataManager::Link(this, *id, 1);
        }
    }
    void HandleEvents(ZTS::CMsg& msg) override { names.emplace_back(ZTS::GetMsgName(msg.Id)); }
    std::vector<std::string> names;
};

// The handler is linked before LoadChapter so that no event of the load is missed. For the order,
// the search for CloseStream ahead of the start returns the start itself when there is none, which
// fails the check, and the search behind it must run to the end.
TEST(GameServicesDeathTest, AChapterLoadRunsToTheGame) {
    EXPECT_EXIT(
        {
            ServicesStart();
            LevelEvents events;
            ChapterManager::GetInstance()->LoadChapter("Frontend");
            ServicesCheck(GameFlowStateController::GetInstance()->GetState() == GAMESTATE_ENTER_LOADING);
            // The demo disc has the game database and no level streams: the load waits for the database's
            // stream, which the file device reads on its own thread, then runs through every step. The wait
            // is bounded in real time, as that thread is slow on a loaded machine.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            while (GameFlowStateController::GetInstance()->GetState() != GAMESTATE_GAME_RUNNING &&
                   std::chrono::steady_clock::now() < deadline) {
                // The loop ends at the running state or at the deadline. A load that hangs
                // therefore fails the state check below instead of blocking the test.
                ZTS::StartUp::RunOnePass();
                Host::Clock::AdvanceMilliseconds(50);
                // Advancing the simulated clock gives the file device's thread no real time to
                // read in; this sleep does.
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            // The level starts once, after the streams closed. A stream the disc lacks (the localised one) is
            // cancelled on the reading thread, so its end can be reported on either side of the start.
            const std::vector<std::string>& seen = events.names;
            const auto starting = std::find(seen.begin(), seen.end(), "LevelStarting");
            ServicesCheck(std::count(seen.begin(), seen.end(), "LevelStarting") == 1, "level started once");
            ServicesCheck(starting != seen.end() && std::find(seen.begin(), starting, "CloseStream") != starting &&
                              std::find(starting, seen.end(), "CloseStream") == seen.end(),
                          "streams closed before the level started");
            ServicesCheck(GameFlowStateController::GetInstance()->GetLoadLevelState().m_LoadLevelState == 0,
                          "load state back to 0");
            ServicesCheck(AgentManager::GetInstance() != nullptr && EnvironmentManager::GetInstance() != nullptr,
                          "level services open");
            ServicesCheck(GameFlowStateController::GetInstance()->GetState() == GAMESTATE_GAME_RUNNING,
                          "the game runs");
            ServicesFinish();
        },
        testing::ExitedWithCode(0), "");
}

// Process stands for the running game and PausedProcess for the paused one. PreProcess is left
// out, so the names show directly which of the two is ticking.
class PauseEvents final : public ZTS::CEventHandler {
public:
    PauseEvents() {
        MessageDataManager::Link(this, EventManager::ms_Process, 1);
        MessageDataManager::Link(this, EventManager::ms_PausedProcess, 1);
    }
    void HandleEvents(ZTS::CMsg& msg) override { names.emplace_back(ZTS::GetMsgName(msg.Id)); }
    std::vector<std::string> names;
};

// The running state is set directly, without a chapter load. Recording starts after that, so the
// names can be split by position into those from before, during and after the pause.
TEST(GameServicesDeathTest, ATemporaryPauseTicksThePausedEventsAndGivesTheGameBack) {
    EXPECT_EXIT(
        {
            ServicesStart();
            const auto pass = [] {
                // One step of the loop followed by 50 ms of simulated time, so the next pass finds
                // the clock moved on.
                ZTS::StartUp::RunOnePass();
                Host::Clock::AdvanceMilliseconds(50);
            };
            pass();  // the boot flow's first step starts loading the language selection
            GameFlowStateController* flow = GameFlowStateController::GetInstance();
            flow->SetState(GAMESTATE_GAME_RUNNING, nullptr);
            PauseEvents events;
            for (int i = 0; i < 4; ++i) {
                // These passes must deliver at least one event, or the check that running is above
                // 0 fails and the pause would have nothing to interrupt.
                pass();
            }
            GameFlowStateController::StateData pause;
            pause.m_PauseData.m_JoypadId = 0;
            ServicesCheck(flow->SetTemporaryState(GAMESTATE_GUI_CONTROL_GAME_PAUSED, &pause));
            ServicesCheck(GameState::IsPaused());
            const std::size_t running = events.names.size();
            for (int i = 0; i < 4; ++i) {
                // The count was taken after the pause was set and before these passes, so whatever
                // they deliver lies from that index on.
                pass();
            }
            ServicesCheck(running > 0 && events.names.size() > running);
            for (std::size_t i = running; i < events.names.size(); ++i) {
                // Not even one late Process event is allowed once the pause is set. After the
                // pause is lifted the rule is looser: two passes run and just the last name must
                // be Process, which leaves room for a paused event still on its way.
                ServicesCheck(events.names[i] == "PausedProcess");
            }
            ServicesCheck(flow->RestoreFromTemporaryState());
            ServicesCheck(flow->GetState() == GAMESTATE_GAME_RUNNING && !GameState::IsPaused());
            const std::size_t paused = events.names.size();
            pass();
            pass();
            ServicesCheck(events.names.size() > paused && events.names.back() == "Process");
            ServicesFinish();
        },
        testing::ExitedWithCode(0), "");
}

}  // namespace
