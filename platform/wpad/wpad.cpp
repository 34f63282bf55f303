/*
 * Keeps four simulated remotes in one shared state guarded by a mutex, reached from two sides. The
 * Host::Wpad functions plug remotes in, queue samples and set conditions such as a busy link; the
 * WPAD and KPAD functions answer the game from that state. A sample goes in through PushSample and
 * comes out of KPADRead in a processed form, with a raw form kept beside it. Requests take effect
 * at once, but their callbacks wait in a queue until RunCallbacks delivers them. Callbacks run
 * with the interrupt lock held and the state mutex released, so they may call back into these
 * functions.
 */
#include "platform/wpad/wpad.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <deque>
#include <mutex>

#include "platform/ax/wav_file.h"
#include "platform/os/host_allocator.h"
#include "platform/os/host_log.h"
#include "platform/os/os_interrupt_lock.h"
#include "platform/os/os_report.h"
#include "platform/wpad/kpad.h"
#include "platform/wpad/wenc.h"
#include "platform/wpad/wpad_host.h"

namespace wpad {

constexpr std::size_t kMaxQueued = 64;  // a remote holds no more samples than this between reads

// One channel's whole state. Reset clears it by assigning a fresh Remote, so each field needs a
// default that suits an unplugged, never-used channel. Disconnect clears only part of it: the data
// format, battery level, connect callback and recorded speaker output survive an unplug.
struct Remote {
    bool connected = false;
    std::uint32_t kind = 0;
    std::uint32_t dataFormat = 0;
    std::uint32_t dpdMode = 0;
    bool motor = false;
    bool speakerOn = false;
    // Implies speakerOn: a play command copies that flag, and switching off or disconnecting
    // clears both.
    bool speakerPlaying = false;
    bool linkBusy = false;
    std::uint8_t battery = 4;
    // While set, completions queued for this channel carry completionResult; the return values of
    // the requests themselves are not affected.
    bool overrideResult = false;
    std::int32_t completionResult = 0;
    KPADConnectCallback connectCallback = nullptr;
    std::deque<Host::Wpad::Sample> queued;
    // Raw forms of the samples the last KPADRead returned, newest first. Only the first lastCount
    // entries are current.
    KPADUnifiedWpadStatus lastRaw[16] = {};
    std::uint32_t lastCount = 0;
    Host::HostVector<std::int16_t> speakerOutput;  // the whole play, for -sound's WAV: kept off the game heap
    std::uint32_t packets = 0;
};

// A callback waiting for RunCallbacks. The result is fixed when the request is made, so a remote
// unplugged before delivery still completes with the result it had then.
struct Completion {
    WPADCallback callback;
    std::int32_t chan;
    std::int32_t result;
};

struct State {
    std::mutex lock;  // the remotes; never held while a callback runs
    Remote remotes[WPAD_MAX_CONTROLLERS];
    // One queue for all channels, so completions are delivered in the order the requests were
    // made.
    std::deque<Completion> completions;
    // A call with an invalid channel returns before it is logged; a call to a valid channel is
    // logged even when no remote is connected there.
    Host::HostLog<Host::Wpad::Command, Host::Wpad::kLogLimit> motorLog, speakerLog, dpdLog, formatLog;
    Host::HostLog<std::int32_t, Host::Wpad::kLogLimit> disconnectLog;
};

// Never destroyed: static objects of the game still call in while statics go.
State& S() {
    static State* const state = new State;
    return *state;
}

std::atomic<bool> gShutDown{false};

bool Valid(std::int32_t chan) {
    return chan >= 0 && chan < WPAD_MAX_CONTROLLERS;
}

// Caller holds the lock.
std::int32_t NaturalResult(const Remote& r) {
    return r.connected ? WPAD_ERR_NONE : WPAD_ERR_NO_CONTROLLER;
}

// The caller holds the lock, has checked the channel and passes a callback that is not null, since
// RunCallbacks calls it without a test.
void Queue(std::int32_t chan, WPADCallback callback) {
    State& s = S();
    const Remote& r = s.remotes[chan];
    const std::int32_t result = r.overrideResult ? r.completionResult : NaturalResult(r);
    s.completions.push_back({callback, chan, result});
}

// The caller must not hold the state lock: it is taken here to copy the callback, and it is not
// recursive. The callback runs after its release, so it can probe or read the remote without a
// deadlock.
void Notify(std::int32_t chan, std::int32_t reason) {
    KPADConnectCallback callback = nullptr;
    {
        std::lock_guard guard(S().lock);
        callback = S().remotes[chan].connectCallback;
    }
    if (callback != nullptr) {
        std::lock_guard interrupts(Host::InterruptLock());
        callback(chan, reason);
    }
}

// Rounds to the nearest count and limits the result to 1023 either way: 1 g gives 128, while 8 g
// would give 1024 and is held at 1023.
std::int16_t Counts(float g) {
    return static_cast<std::int16_t>(std::clamp(std::lround(g * WPAD_ACC_COUNTS_PER_G), -1023L, 1023L));
}

// A full tilt of 1.0 becomes 100, outside the radius of 75 that WPADClampStick allows. The limit
// of 127 keeps larger input from wrapping in the signed byte.
std::int8_t StickByte(float v) {
    return static_cast<std::int8_t>(std::clamp(std::lround(v * 100.0f), -127L, 127L));
}

// Builds what KPADGetUnifiedWpadStatus hands out. Clearing first leaves the other three pointer
// objects and the fields of an absent extension at zero.
void Raw(const Remote& r, const Host::Wpad::Sample& in, KPADUnifiedWpadStatus& out) {
    out = {};
    WPADCLStatus& cl = out.cl;  // the common part is laid out alike in all three
    cl.button = in.buttons;
    cl.accX = Counts(in.acc[0]);
    cl.accY = Counts(in.acc[1]);
    cl.accZ = Counts(in.acc[2]);
    // Maps -1 to 1 onto 0 to 1024 across and 0 to 768 down, so a centred pointer gives 512 and
    // 384.
    cl.obj[0].x = static_cast<std::int16_t>(std::lround((in.pos[0] + 1.0f) * 512.0f));
    cl.obj[0].y = static_cast<std::int16_t>(std::lround((in.pos[1] + 1.0f) * 384.0f));
    // One object stands for all the marks; its size is nonzero only when the sample saw at least
    // one.
    cl.obj[0].size = in.dpdValid > 0 ? 4 : 0;
    cl.dev = static_cast<std::uint8_t>(r.kind);
    cl.err = in.err;
    // For other kinds these fields stay zero, even if the sample carries Nunchuk values.
    if (r.kind == WPAD_DEV_FREESTYLE) {
        out.fs.fsAccX = Counts(in.fsAcc[0]);
        out.fs.fsAccY = Counts(in.fsAcc[1]);
        out.fs.fsAccZ = Counts(in.fsAcc[2]);
        out.fs.fsStickX = StickByte(in.stick[0]);
        out.fs.fsStickY = StickByte(in.stick[1]);
    }
}

// Keeps the units of the host's sample, where Raw converts them to counts.
void Processed(const Remote& r, const Host::Wpad::Sample& in, KPADStatus& out) {
    out = {};
    out.hold = in.buttons;
    out.acc = {in.acc[0], in.acc[1], in.acc[2]};
    // The length of the acceleration vector: a remote at rest, (0, 0, 1), gives 1.
    out.acc_value = std::sqrt(in.acc[0] * in.acc[0] + in.acc[1] * in.acc[1] + in.acc[2] * in.acc[2]);
    out.pos = {in.pos[0], in.pos[1]};
    out.horizon = {in.horizon[0], in.horizon[1]};
    out.dev_type = static_cast<std::uint8_t>(r.kind);
    out.wpad_err = in.err;
    out.dpd_valid_fg = in.dpdValid;
    out.data_format = static_cast<std::uint8_t>(r.dataFormat);
    if (r.kind == WPAD_DEV_FREESTYLE) {
        out.ex_status.fs.stick = {in.stick[0], in.stick[1]};
        out.ex_status.fs.acc = {in.fsAcc[0], in.fsAcc[1], in.fsAcc[2]};
    }
}

}  // namespace wpad

using wpad::S;
using wpad::Valid;

void WPADRegisterAllocator(WPADAllocFunc, WPADFreeFunc) {}
std::int32_t WPADGetStatus() {
    return WPAD_STATE_SETUP;
}

std::int32_t WPADProbe(std::int32_t chan, std::uint32_t* type) {
    if (!Valid(chan)) {
        return WPAD_ERR_NO_CONTROLLER;
    }
    std::lock_guard guard(S().lock);
    const wpad::Remote& r = S().remotes[chan];
    if (!r.connected) {
        return WPAD_ERR_NO_CONTROLLER;
    }
    // A null type asks only whether a remote is there.
    if (type != nullptr) {
        *type = r.kind;
    }
    return WPAD_ERR_NONE;
}

// The callback is queued even for an absent remote and then carries WPAD_ERR_NO_CONTROLLER, unless
// SetCompletionResult has put another result in its place. The return value ignores such an
// override.
std::int32_t WPADControlDpd(std::int32_t chan, std::uint32_t mode, WPADCallback callback) {
    if (!Valid(chan)) {
        return WPAD_ERR_NO_CONTROLLER;
    }
    std::lock_guard guard(S().lock);
    wpad::Remote& r = S().remotes[chan];
    S().dpdLog.Add({chan, mode});
    if (r.connected) {
        r.dpdMode = mode;
    }
    if (callback != nullptr) {
        wpad::Queue(chan, callback);
    }
    return wpad::NaturalResult(r);
}

std::int32_t WPADSetDataFormat(std::int32_t chan, std::uint32_t format) {
    if (!Valid(chan)) {
        return WPAD_ERR_NO_CONTROLLER;
    }
    std::lock_guard guard(S().lock);
    S().formatLog.Add({chan, format});
    // Stored even while no remote is connected, so a format chosen early still shows in the
    // samples read later.
    S().remotes[chan].dataFormat = format;
    return wpad::NaturalResult(S().remotes[chan]);
}

std::uint32_t WPADGetDataFormat(std::int32_t chan) {
    if (!Valid(chan)) {
        return 0;
    }
    std::lock_guard guard(S().lock);
    return S().remotes[chan].dataFormat;
}

// Scales both axes by one factor, which keeps the direction: (80, 60) has length 100 and becomes
// (60, 45). The cast is unchecked, so status must point to a WPADFSStatus.
void WPADClampStick(std::int32_t, void* status, std::uint32_t mode) {
    if (status == nullptr || mode != WPAD_STICK_CLAMP_CIRCLE) {
        return;
    }
    auto* fs = static_cast<WPADFSStatus*>(status);
    constexpr float kRadius = 75.0f;
    const float x = fs->fsStickX;
    const float y = fs->fsStickY;
    const float length = std::sqrt(x * x + y * y);
    if (length > kRadius) {
        // Cuts toward zero, because rounding to nearest could put the stick just outside the
        // circle again.
        fs->fsStickX = static_cast<std::int8_t>(std::trunc(x * kRadius / length));
        fs->fsStickY = static_cast<std::int8_t>(std::trunc(y * kRadius / length));
    }
}

void WPADControlMotor(std::int32_t chan, std::uint32_t command) {
    if (!Valid(chan)) {
        return;
    }
    std::lock_guard guard(S().lock);
    S().motorLog.Add({chan, command});
    // A command other than rumble stops the motor.
    S().remotes[chan].motor = command == WPAD_MOTOR_RUMBLE;
}

std::int32_t WPADControlSpeaker(std::int32_t chan, std::uint32_t command, WPADCallback callback) {
    if (!Valid(chan)) {
        return WPAD_ERR_NO_CONTROLLER;
    }
    std::lock_guard guard(S().lock);
    wpad::Remote& r = S().remotes[chan];
    S().speakerLog.Add({chan, command});
    if (r.connected) {
        switch (command) {
            case WPAD_SPEAKER_OFF:
                r.speakerOn = false;
                r.speakerPlaying = false;
                break;
            case WPAD_SPEAKER_ON:
                r.speakerOn = true;
                break;
            case WPAD_SPEAKER_PLAY:
                // Play has no effect on a speaker that was not switched on first, and stream data
                // stays refused.
                r.speakerPlaying = r.speakerOn;
                break;
            // Mute, unmute and unknown commands are logged and completed but change no state.
            default:
                break;
        }
    }
    if (callback != nullptr) {
        wpad::Queue(chan, callback);
    }
    return wpad::NaturalResult(r);
}

// Tests the same three conditions as WPADSendStreamData, so a true answer holds until the remote,
// speaker or link changes.
bool WPADCanSendStreamData(std::int32_t chan) {
    if (!Valid(chan)) {
        return false;
    }
    std::lock_guard guard(S().lock);
    const wpad::Remote& r = S().remotes[chan];
    return r.connected && r.speakerPlaying && !r.linkBusy;
}

std::int32_t WPADSendStreamData(std::int32_t chan, const void* data, std::uint16_t length) {
    if (!Valid(chan) || data == nullptr) {
        return WPAD_ERR_NO_CONTROLLER;
    }
    std::lock_guard guard(S().lock);
    wpad::Remote& r = S().remotes[chan];
    if (!r.connected || !r.speakerPlaying || r.linkBusy) {
        return WPAD_ERR_BUSY;
    }
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    // Each byte holds two samples, high nibble first: 20 bytes append 40 samples, which is 1/150
    // of a second at 6000 Hz.
    for (std::uint16_t i = 0; i < length; ++i) {
        r.speakerOutput.push_back(Host::WencDecodeNibble(static_cast<std::uint8_t>(bytes[i] >> 4)));
        r.speakerOutput.push_back(Host::WencDecodeNibble(static_cast<std::uint8_t>(bytes[i] & 0x0F)));
    }
    ++r.packets;
    return WPAD_ERR_NONE;
}

void WPADDisconnect(std::int32_t chan) {
    if (!Valid(chan)) {
        return;
    }
    {
        // The log entry has its own scope because Host::Wpad::Disconnect takes the same
        // non-recursive lock.
        std::lock_guard guard(S().lock);
        S().disconnectLog.Add(chan);
    }
    Host::Wpad::Disconnect(chan);
}

// Fills info before returning, not at completion, so the callback finds the values from the time
// of the request. Unlike the pointer and speaker requests, an absent remote gets no callback.
std::int32_t WPADGetInfoAsync(std::int32_t chan, WPADInfo* info, WPADCallback callback) {
    if (!Valid(chan)) {
        return WPAD_ERR_NO_CONTROLLER;
    }
    std::lock_guard guard(S().lock);
    const wpad::Remote& r = S().remotes[chan];
    if (!r.connected) {
        return WPAD_ERR_NO_CONTROLLER;
    }
    if (info != nullptr) {
        *info = {};
        info->dpd = r.dpdMode != WPAD_DPD_OFF;
        info->speaker = r.speakerOn;
        info->attach = r.kind != WPAD_DEV_CORE;
        info->battery = r.battery;
    }
    if (callback != nullptr) {
        wpad::Queue(chan, callback);
    }
    return WPAD_ERR_NONE;
}

// The host has no sync button; the callbacks are kept for the calls' sake.
WPADCallback WPADSetSyncDeviceCallback(WPADCallback) {
    return nullptr;
}
WPADSimpleSyncCallback WPADSetSimpleSyncCallback(WPADSimpleSyncCallback) {
    return nullptr;
}
WPADCallback WPADSetClearDeviceCallback(WPADCallback) {
    return nullptr;
}
bool WPADStartSyncDevice() {
    return false;
}
bool WPADStartClearDevice() {
    return false;
}

void WPADShutdown() {
    wpad::gShutDown = true;
    OSReport("WPADShutdown\n");
}
bool WPADIsShutDown() {
    return wpad::gShutDown;
}

void KPADInit() {}

void KPADSetConnectCallback(std::int32_t chan, KPADConnectCallback callback) {
    if (!Valid(chan)) {
        return;
    }
    // Noted under the lock and acted on after it, because Notify locks again.
    bool connected = false;
    {
        std::lock_guard guard(S().lock);
        S().remotes[chan].connectCallback = callback;
        connected = S().remotes[chan].connected;
    }
    // A script may plug its remotes in before the game listens; the console's remotes only ever connect
    // once the library runs, so a listener never misses one. Report it to the new listener as it comes.
    if (connected && callback != nullptr) {
        // Runs before this function returns, so a listener must be ready to be called when it
        // registers.
        wpad::Notify(chan, WPAD_REASON_CONNECTED);
    }
}

void KPADSetSamplingCallback(std::int32_t, KPADSamplingCallback) {}

// Empties the queue into at most max statuses, and never more than 16, the length of lastRaw.
std::int32_t KPADRead(std::int32_t chan, KPADStatus* samples, std::uint32_t max) {
    if (!Valid(chan) || samples == nullptr) {
        return 0;
    }
    std::lock_guard guard(S().lock);
    wpad::Remote& r = S().remotes[chan];
    if (!r.connected) {
        r.queued.clear();
        r.lastCount = 0;
        return 0;
    }
    const std::uint32_t count = std::min<std::uint32_t>({max, 16u, static_cast<std::uint32_t>(r.queued.size())});
    // Newest first; older samples beyond the count are lost, as on a remote read too late.
    for (std::uint32_t k = 0; k < count; ++k) {
        // With 20 samples queued and room for 16, the index runs from 19 down to 4, and the four
        // oldest are dropped.
        const Host::Wpad::Sample& in = r.queued[r.queued.size() - 1 - k];
        wpad::Processed(r, in, samples[k]);
        // Using the same index for both forms keeps KPADGetUnifiedWpadStatus in step with the
        // samples just returned.
        wpad::Raw(r, in, r.lastRaw[k]);
    }
    r.lastCount = count;
    // Also happens when max is 0, which makes such a call a flush.
    r.queued.clear();
    return static_cast<std::int32_t>(count);
}

// Entries past the count of the last read are zeroed up to index 15; those from 16 on are left
// untouched.
void KPADGetUnifiedWpadStatus(std::int32_t chan, KPADUnifiedWpadStatus* out, std::uint32_t count) {
    if (!Valid(chan) || out == nullptr) {
        return;
    }
    std::lock_guard guard(S().lock);
    const wpad::Remote& r = S().remotes[chan];
    for (std::uint32_t k = 0; k < count && k < 16; ++k) {
        out[k] = k < r.lastCount ? r.lastRaw[k] : KPADUnifiedWpadStatus{};
    }
}

namespace Host::Wpad {

// Drops the connect callbacks without calling them and discards completions still waiting.
void Reset() {
    {
        // The interrupt lock comes first, as in RunCallbacks, where a callback holding it may take
        // the state lock. The reverse order could deadlock.
        std::lock_guard interrupts(Host::InterruptLock());
        std::lock_guard guard(S().lock);
        for (wpad::Remote& r : S().remotes) {
            r = wpad::Remote{};
        }
        S().completions.clear();
    }
    // Outside the scope above, since ClearLogs takes the state lock itself.
    ClearLogs();
}

void Connect(std::int32_t chan, std::uint32_t kind) {
    if (!Valid(chan)) {
        return;
    }
    {
        std::lock_guard guard(S().lock);
        wpad::Remote& r = S().remotes[chan];
        r.connected = true;
        r.kind = kind;
    }
    wpad::Notify(chan, WPAD_REASON_CONNECTED);
}

void Disconnect(std::int32_t chan) {
    if (!Valid(chan)) {
        return;
    }
    {
        std::lock_guard guard(S().lock);
        wpad::Remote& r = S().remotes[chan];
        // A channel already unplugged returns here, so one unplug is reported once.
        if (!r.connected) {
            return;
        }
        r.connected = false;
        r.motor = false;
        r.speakerOn = false;
        r.speakerPlaying = false;
        r.queued.clear();
    }
    wpad::Notify(chan, WPAD_REASON_DISCONNECTED);
}

bool IsConnected(std::int32_t chan) {
    if (!Valid(chan)) {
        return false;
    }
    std::lock_guard guard(S().lock);
    return S().remotes[chan].connected;
}

void PushSample(std::int32_t chan, const Sample& sample) {
    if (!Valid(chan)) {
        return;
    }
    std::lock_guard guard(S().lock);
    wpad::Remote& r = S().remotes[chan];
    if (!r.connected) {
        return;
    }
    r.queued.push_back(sample);
    // Drops the oldest sample, so a game that stops reading for a while resumes with recent input.
    if (r.queued.size() > wpad::kMaxQueued) {
        r.queued.pop_front();
    }
}

int RunCallbacks() {
    int delivered = 0;
    for (;;) {
        // One completion is taken per pass, so a request made inside a callback is delivered in
        // this same call, after those already waiting.
        wpad::Completion next{};
        {
            std::lock_guard guard(S().lock);
            if (S().completions.empty()) {
                return delivered;
            }
            next = S().completions.front();
            S().completions.pop_front();
        }
        std::lock_guard interrupts(Host::InterruptLock());
        next.callback(next.chan, next.result);
        ++delivered;
    }
}

// Applies to requests made from now on; completions already queued keep their result.
void SetCompletionResult(std::int32_t chan, std::int32_t result) {
    if (Valid(chan)) {
        std::lock_guard guard(S().lock);
        S().remotes[chan].overrideResult = true;
        S().remotes[chan].completionResult = result;
    }
}

void ClearCompletionResult(std::int32_t chan) {
    if (Valid(chan)) {
        std::lock_guard guard(S().lock);
        S().remotes[chan].overrideResult = false;
    }
}

void SetLinkBusy(std::int32_t chan, bool busy) {
    if (Valid(chan)) {
        std::lock_guard guard(S().lock);
        S().remotes[chan].linkBusy = busy;
    }
}

void SetBattery(std::int32_t chan, std::uint8_t level) {
    if (Valid(chan)) {
        std::lock_guard guard(S().lock);
        S().remotes[chan].battery = level;
    }
}

std::vector<Command> MotorLog() {
    std::lock_guard guard(S().lock);
    return S().motorLog.Entries();
}

std::vector<Command> SpeakerLog() {
    std::lock_guard guard(S().lock);
    return S().speakerLog.Entries();
}

std::vector<Command> DpdLog() {
    std::lock_guard guard(S().lock);
    return S().dpdLog.Entries();
}

std::vector<Command> DataFormatLog() {
    std::lock_guard guard(S().lock);
    return S().formatLog.Entries();
}

std::vector<std::int32_t> DisconnectLog() {
    std::lock_guard guard(S().lock);
    return S().disconnectLog.Entries();
}

void ClearLogs() {
    std::lock_guard guard(S().lock);
    S().motorLog.Clear();
    S().speakerLog.Clear();
    S().dpdLog.Clear();
    S().formatLog.Clear();
    S().disconnectLog.Clear();
}

bool IsMotorRunning(std::int32_t chan) {
    if (!Valid(chan)) {
        return false;
    }
    std::lock_guard guard(S().lock);
    return S().remotes[chan].motor;
}

// Returns a copy taken under the lock, moved from the host heap into an ordinary vector.
std::vector<std::int16_t> SpeakerOutput(std::int32_t chan) {
    if (!Valid(chan)) {
        return {};
    }
    std::lock_guard guard(S().lock);
    const Host::HostVector<std::int16_t>& output = S().remotes[chan].speakerOutput;
    return {output.begin(), output.end()};
}

std::uint32_t SpeakerPacketCount(std::int32_t chan) {
    if (!Valid(chan)) {
        return 0;
    }
    std::lock_guard guard(S().lock);
    return S().remotes[chan].packets;
}

// Works from a copy, so the lock is not held while the file is written. An invalid channel yields
// no samples.
bool WriteSpeakerWav(std::int32_t chan, const char* path) {
    const std::vector<std::int16_t> pcm = SpeakerOutput(chan);
    return Host::WriteWavFile(path, pcm.data(), pcm.size(), kSpeakerRate);
}

}  // namespace Host::Wpad
