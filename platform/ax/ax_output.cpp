/*
 * Runs the mixer's audio frames as the clock makes them due and passes what they mix to a WAV file
 * and, when asked, to the live device. StartOutput opens the targets, installs the frame sink and
 * sets a periodic alarm; each alarm runs the frames now due, and their samples come back through
 * the sink. StopOutput cancels the alarm, runs the last due frames while the sink is still in
 * place, then closes the targets and writes the remotes' files.
 */
#include "platform/ax/ax_output.h"

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <system_error>

#include "platform/ax/ax.h"
#include "platform/ax/live_audio.h"
#include "platform/ax/wav_file.h"
#include "platform/os/os_alarm.h"
#include "platform/os/os_interrupt_lock.h"
#include "platform/os/os_report.h"
#include "platform/os/os_reset.h"
#include "platform/os/os_time.h"
#include "platform/wpad/wpad_host.h"

namespace Host::Ax {

namespace {

constexpr OSTime kFramePeriod = OSMicrosecondsToTicks(3000);  // 96 samples at 32 kHz
// Multiplied across so that no division can hide a remainder: 3000 us x 32000 and 1000000 us x 96
// are both 96000000.
static_assert(kFramePeriod * AX_SAMPLE_RATE == OSMicrosecondsToTicks(1000000) * AX_SAMPLES_PER_FRAME);
// A longer jump of the clock (a stall of the host, a change of clock) is let go rather than mixed at once.
constexpr std::uint64_t kMostFramesAtOnce = 100;
constexpr int kRemotes = 4;

struct Output {
    OSAlarm alarm = {};
    bool started = false;
    bool live = false;
    OSTime start = 0;
    std::uint64_t paced = 0;  // frames run since start
    std::string directory;
    WavFileWriter mix;
};

// Guarded by the interrupt lock.
Output& O() {
    static Output* const output = new Output;  // alarms may still fire while statics are destroyed
    return *output;
}

void Receive(const std::int16_t* samples, void*) {
    Output& o = O();
    if (o.mix.IsOpen()) {
        o.mix.Append(samples, static_cast<std::size_t>(AX_SAMPLES_PER_FRAME) * kOutputChannels);
    }
    if (o.live) {
        Live::Queue(samples, AX_SAMPLES_PER_FRAME);
    }
}

// Every frame whose time has come, in order.
void RunDue() {
    Output& o = O();
    const OSTime now = OSGetTime();
    // Counting starts afresh from the new time; the negative difference would otherwise turn into
    // a huge unsigned count of due frames.
    if (now < o.start) {  // the clock went back
        o.start = now;
        o.paced = 0;
        return;
    }
    // Counted from the start and not from the last alarm, so a late alarm loses no frame: 10 ms
    // in, due is 3, and with paced at 1 two frames run.
    const auto due = static_cast<std::uint64_t>((now - o.start) / kFramePeriod);
    if (due > o.paced + kMostFramesAtOnce) {
        // With paced at 50 and due at 500, paced jumps to 400 and the last 100 frames run.
        o.paced = due - kMostFramesAtOnce;
    }
    for (; o.paced < due; ++o.paced) {
        RunFrame();
    }
}

void Pace(OSAlarm*, OSContext*) {
    RunDue();
}

void StopAtExit() {
    StopOutput();
}

}  // namespace

std::string RemoteFileName(int chan) {
    return "remote" + std::to_string(chan) + ".wav";
}

bool IsOutputDirectory(const std::string& directory) {
    std::error_code error;
    return !directory.empty() && std::filesystem::is_directory(directory, error);
}

bool StartOutput(const OutputOptions& options, std::string* error) {
    std::lock_guard lock(InterruptLock());
    Output& o = O();
    if (o.started) {
        return true;
    }
    o.started = true;
    o.directory = options.directory;
    bool ok = true;
    if (!o.directory.empty()) {
        ok = o.mix.Open(o.directory + "/" + kMixFileName, kOutputChannels, AX_SAMPLE_RATE, error);
        if (!ok) {
            // An empty directory also keeps StopOutput from trying the remotes' files.
            o.directory.clear();
        }
    }
    if (options.live) {
        std::string why;
        o.live = Live::Open(&why);
        if (!o.live) {
            OSReport("vantor: no audio device could be opened (%s); playing in silence\n", why.c_str());
        }
    }
    SetFrameSink(&Receive, nullptr);
    o.start = OSGetTime();
    o.paced = 0;
    OSCreateAlarm(&o.alarm);
    OSSetPeriodicAlarm(&o.alarm, o.start, kFramePeriod, &Pace);
    SetEndOfRunOutput(&StopAtExit);
    // A static, so that the handler is registered once however often the output is started and
    // stopped.
    static const bool registered = std::atexit(&StopAtExit) == 0;
    static_cast<void>(registered);
    return ok;
}

void StopOutput() {
    Output& o = O();
    {
        std::lock_guard lock(InterruptLock());
        if (!o.started) {
            return;
        }
    }
    // Cancelled with the lock released, so another thread may finish a stop in between; started is
    // therefore tested again below.
    OSCancelAlarm(&o.alarm);
    std::lock_guard lock(InterruptLock());
    if (!o.started) {
        return;
    }
    RunDue();
    SetFrameSink(nullptr, nullptr);
    o.started = false;
    if (o.live) {
        Live::Close();
        o.live = false;
    }
    if (o.mix.IsOpen() && !o.mix.Close()) {
        OSReport("vantor: %s/%s could not be written whole\n", o.directory.c_str(), kMixFileName);
    }
    if (!o.directory.empty()) {
        for (int c = 0; c < kRemotes; ++c) {
            const std::string path = o.directory + "/" + RemoteFileName(c);
            if (!Wpad::WriteSpeakerWav(c, path.c_str())) {
                OSReport("vantor: %s could not be written\n", path.c_str());
            }
        }
    }
}

bool IsOutputStarted() {
    std::lock_guard lock(InterruptLock());
    return O().started;
}

bool IsLive() {
    std::lock_guard lock(InterruptLock());
    return O().live;
}

}  // namespace Host::Ax
