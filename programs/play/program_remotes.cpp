#include "programs/play/program_remotes.h"

#include <cstdlib>
#include <mutex>

#include "foundation/strings/whole_number.h"
#include "framework/commandline/command_line.h"
#include "frontend/engine/interfaces/fe_text_fit.h"
#include "frontend/engine/manager/fe_manager.h"
#include "platform/gx/frame_capture.h"
#include "platform/os/os_alarm.h"
#include "platform/os/os_report.h"
#include "platform/os/os_reset.h"
#include "platform/os/os_thread.h"
#include "platform/os/os_time.h"
#include "platform/wpad/script_file.h"
#include "platform/wpad/terminal_remote.h"
#include "platform/wpad/wpad_host.h"
#include "programs/startup/startup.h"

namespace Vant {

namespace {

using KRELL::Framework::CommandLine;

constexpr std::int64_t kMaxRunFrames = std::int64_t{1} << 40;
constexpr std::int64_t kFrameMilliseconds = 50;  // one step of the game's simulation

ProgramRemotes* gPlaying = nullptr;  // the remotes a launch carries over

// The console's output since the last frame, for the script's until steps; any thread may write it.
struct Heard {
    std::mutex lock;
    std::string text;
};
Heard gHeard;

// The script's own notices name the texts it waits for: heard back, they would end those waits.
thread_local bool tNoticeOfTheScript = false;

void Listen(void* /*context*/, const char* text) {
    if (tNoticeOfTheScript) {
        return;
    }
    std::lock_guard guard(gHeard.lock);
    gHeard.text += text;
}

// Reports on the console what the script did, unheard by its own waits.
template <typename... Args>
void ScriptNotice(const char* format, const Args&... args) {
    tNoticeOfTheScript = true;
    OSReport(format, args...);
    tNoticeOfTheScript = false;
}

}  // namespace

void HearTheConsole() {
    Host::SetReportWatch(&Listen, nullptr);
}

void PassHeardOn(RemoteScript& script) {
    std::string text;
    {
        std::lock_guard guard(gHeard.lock);
        text.swap(gHeard.text);
    }
    if (!text.empty()) {
        script.Hear(text);
    }
    for (const RemoteScript::Unheard& unheard : script.TakeUnheard()) {
        ScriptNotice("vantor: remote %d's script line %zu waited its frames for \"%s\" in vain; it goes on\n",
                     unheard.remote, unheard.line, unheard.text.c_str());
    }
}

namespace {

// The pictures the script's steps asked for are the frame the next pass shows; the names of those written.
std::vector<std::string> AskForPictures(RemoteScript& script) {
    std::vector<std::string> written;
    for (std::string& name : script.TakePictures()) {
        if (Host::WriteNextFrameAs(name)) {
            written.push_back(std::move(name));
        } else {
            ScriptNotice("vantor: the script's picture %s is not written: the run writes no frames (-frames)\n",
                         name.c_str());
        }
    }
    return written;
}

// A picture is kept to be looked at: each text of its frame is named beside it, as the front end laid it out,
// and each one that does not fit where its package put it (past its box, off the screen, over another text).
void ReportPictureTexts(const std::vector<std::string>& pictures) {
    const FEInterface* const fe = gFEngManager.mpFEInterface;
    if (pictures.empty() || fe == nullptr) {
        return;
    }
    const std::vector<std::string> faults = FETextFit::Faults(*fe);
    for (const std::string& name : pictures) {
        for (const FEDrawnText& text : fe->DrawnTexts()) {
            ScriptNotice("vantor: picture %s shows %s\n", name.c_str(), FETextFit::Named(text).c_str());
        }
        for (const std::string& fault : faults) {
            ScriptNotice("vantor: picture %s: %s\n", name.c_str(), fault.c_str());
        }
    }
}

}  // namespace

namespace {

// A whole number of frames from 1 (from 0 when `zero`), or false.
bool ReadFrames(const char* name, const bool zero, std::int64_t& frames, std::string* error) {
    const char* value = nullptr;
    if (!CommandLine::FindOption(name, &value)) {
        return true;
    }
    if (value == nullptr ||
        !KRELL::ParseWholeNumber(std::string_view(value), std::int64_t{zero ? 0 : 1}, kMaxRunFrames, frames)) {
        *error = std::string(name) + " needs a whole number of frames from " + (zero ? "0" : "1");
        return false;
    }
    return true;
}

// The next run carries on where this one stopped: from the frame after the last one played, with the
// same script (standard input is filled again with the text read from it).
void CarryRemotesOver(std::vector<std::string>& words) {
    if (gPlaying == nullptr || gPlaying->text.empty()) {
        return;
    }
    words.push_back("-remotesat=" + std::to_string(gPlaying->frame));
    words.push_back("-remotesstep=" + gPlaying->script.Position());
    if (gPlaying->fromInput && !Host::Wpad::FeedStandardInput(gPlaying->text)) {
        OSReport("vantor: the remote script cannot be handed to the launched program\n");
    }
}

}  // namespace

bool ReadProgramRemotes(ProgramRemotes& remotes, const bool live, std::string* error) {
    remotes = ProgramRemotes{};
    const char* file = nullptr;
    const bool named = CommandLine::FindOption("remotes", &file);
    std::int64_t at = 0;
    if (!ReadFrames("MaxFrames", false, remotes.maxFrames, error) || !ReadFrames("remotesat", true, at, error)) {
        return false;
    }
    if (live) {
        if (named || remotes.maxFrames != 0 || at != 0) {
            *error = "-remotes, -remotesat and -MaxFrames play headless, on the game's own clock: leave out -live";
            return false;
        }
        return true;
    }
    if (named) {
        if (file == nullptr || *file == 0) {
            *error = "-remotes needs the file of a remote script, -remotes=<file>";
            return false;
        }
        if (!Host::Wpad::ReadScriptFile(file, remotes.text, ProgramRemotes::kMaxScriptBytes, error)) {
            return false;
        }
    } else if (Host::Wpad::TerminalRemote::ReadScript(remotes.text, ProgramRemotes::kMaxScriptBytes)) {
        remotes.fromInput = !remotes.text.empty();
    } else if (!remotes.text.empty()) {
        *error = "the remote script on standard input is unreadable or longer than " +
                 std::to_string(ProgramRemotes::kMaxScriptBytes) + " bytes";
        return false;
    }  // else a terminal, which is not read
    if (!remotes.script.Parse(remotes.text, error)) {
        return false;
    }
    if (const char* position = nullptr; CommandLine::FindOption("remotesstep", &position)) {
        if (position == nullptr || !remotes.script.Seek(position)) {
            *error = "-remotesstep needs a position of the script, <step>.<frame> for each of the four remotes";
            return false;
        }
        remotes.frame = at;
        return true;
    }
    for (; remotes.frame < at; ++remotes.frame) {
        for (std::int32_t c = 0; c < RemoteScript::kRemotes; ++c) {
            static_cast<void>(remotes.script.Next(c));
        }
    }
    return true;
}

void StartProgramRemotes(ProgramRemotes& remotes) {
    Host::Clock::SetMode(Host::Clock::Mode::Simulated);
    for (std::int32_t c = 0; c < RemoteScript::kRemotes; ++c) {
        if (c == 0 || remotes.script.Uses(c)) {
            Host::Wpad::Connect(c, WPAD_DEV_CORE);
        }
    }
    gPlaying = &remotes;
    HearTheConsole();
    Host::SetLaunchHook(&CarryRemotesOver);
    Host::SetLaunchRestartsProgram(true);
}

void RunHeadlessFrame(ProgramRemotes& remotes) {
    Host::SettleThreads();
    PassHeardOn(remotes.script);
    // A remote the game has disconnected plays its script on into the void: its waits and pictures go on
    // with the clock, as a person's hands would.
    for (std::int32_t c = 0; c < RemoteScript::kRemotes; ++c) {
        const Host::Wpad::Sample sample = remotes.script.Next(c);
        if (Host::Wpad::IsConnected(c)) {
            Host::Wpad::PushSample(c, sample);
        }
    }
    const std::vector<std::string> pictures = AskForPictures(remotes.script);
    ZTS::StartUp::RunOnePass();
    ReportPictureTexts(pictures);
    // The alarms due within the step fire in their order as the clock moves, and the threads they wake
    // settle: nothing waits on the host's own clock.
    Host::AdvanceTimeMilliseconds(kFrameMilliseconds);
    ++remotes.frame;
}

void RunHeadless(ProgramRemotes& remotes) {
    while (remotes.maxFrames == 0 || remotes.frame < remotes.maxFrames) {
        RunHeadlessFrame(remotes);
    }
    Host::EndRunFailed(
        ("vantor: the run reached its limit of " + std::to_string(remotes.maxFrames) + " frames; it ends unfinished")
            .c_str());
}

}  // namespace Vant
