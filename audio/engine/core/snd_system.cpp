/*
 * Runs the sound library's start-up, shut-down, timing and client lists around one shared state,
 * gs. Options get their defaults once and reach the driver through SNDSYS_setopts; SNDSYSI_init
 * then sets up heap, voices and driver in that order. Timer calls are turned into 100 Hz ticks
 * that serve the tick clients and then the voices, while a system task runs the service clients.
 * Through the Snd functions, SetHeap for the main processor must come before Init, which takes the
 * block from pheap.
 */
#include "audio/engine/core/snd_system.h"

#include <cmath>
#include <cstring>

#include "audio/engine/core/snd_errors.h"
#include "audio/engine/core/snd_heap.h"
#include "audio/engine/core/snd_voice.h"
#include "audio/engine/platform/snd_driver.h"
#include "foundation/threads/sync_task.h"
#include "foundation/threads/system_exit.h"
#include "platform/os/os_mutex.h"

namespace snd_system {

struct GlobalState {
    SNDSYSOPTS options;
    SNDSYSSET startCopy;
    std::uint8_t started;
    std::uint8_t nesting;
    std::uint8_t hundredHzCount;
    SNDCLIENT hundredHz[SND_MAX_100HZ_CLIENTS];
    std::uint8_t serviceCount;
    SNDCLIENT service[SND_MAX_SERVICE_CLIENTS];
    std::uint8_t userDataCount;
    SNDUSERDATACLIENT userData[SND_MAX_USERDATA_CLIENTS];
    // Main processor plus DSP voices; 0 makes SNDSYSI_init apply the current options first.
    std::uint16_t voices;
    std::uint32_t ticks;
    std::uint32_t timerCalls;
    std::uint16_t timerRate;
    bool optionsRead;
    int capsResult;
};

GlobalState gs = {};
OSMutex gMutex;
bool gMutexMade = false;
float gVariableAccumulator = 0.0f;
int gVariableLastTick = -1;
float gVariableStep = 0.5f;
Snd::VariableTimerClient* gVariableTimerList = nullptr;

// Appends without looking for duplicates: a client added twice is called twice and must be removed
// twice.
template <typename Client, int N>
void AddClient(Client (&table)[N], std::uint8_t& count, Client client) {
    if (count < N) {  // the system never registers more; a caller that does is refused
        table[count++] = client;
    }
}

template <typename Client, int N>
void RemoveClient(Client (&table)[N], std::uint8_t& count, Client client) {
    for (int i = 0; i < count; ++i) {
        if (table[i] == client) {
            for (int j = i; j + 1 < count; ++j) {
                table[j] = table[j + 1];
            }
            --count;
            return;
        }
    }
}

}  // namespace snd_system

using snd_system::gs;

namespace Snd {

float gMasterVol = 1.0f;
int gMaxFxBuses = 1;
void* pheap = nullptr;
int heapsize = 0;
int outputmode = kOutputSurround;
std::uint8_t gTotalOutputChannels = 0;
int gVariableTimerTick = 0;
float gVariableTimerPeriod = 20.0f;

void DefaultMutexLockFn() {
    OSLockMutex(&snd_system::gMutex);
}

void DefaultMutexUnlockFn() {
    OSUnlockMutex(&snd_system::gMutex);
}

// Both pointers must be replaced together and outside the section, or a lock taken through one
// pair would be released through another.
void (*gMutexLockFn)() = &DefaultMutexLockFn;
void (*gMutexUnlockFn)() = &DefaultMutexUnlockFn;

Hooks& GetHooks() {
    static Hooks hooks;
    return hooks;
}

}  // namespace Snd

int SNDSYS_getopts(SNDSYSOPTS* opts) {
    // The driver is asked once; its code is kept and returned by later calls too.
    if (!gs.optionsRead) {
        gs.optionsRead = true;
        gs.options.set.banks = 16;
        gs.options.set.stealEqualPriority = 1;
        gs.options.set.timerPeriod = -1.0f;
        gs.startCopy = gs.options.set;
        gs.capsResult = SNDPLATFORM_outputcaps(&gs.options);
    }
    if (opts != nullptr) {
        *opts = gs.options;
    }
    return gs.capsResult;
}

int SNDSYS_setopts(const SNDSYSOPTS* opts) {
    gs.options.set = opts->set;
    std::memcpy(gs.options.hooks, opts->hooks, sizeof(gs.options.hooks));
    // startCopy still holds the previous set during this call, so it must be renewed only
    // afterwards.
    SNDPLATFORM_outputset(&gs.options, gs.started != 0, &gs.startCopy);
    gs.voices = static_cast<std::uint16_t>(gs.options.set.voices[Snd::kDeviceMainCpu] +
                                           gs.options.set.voices[Snd::kDeviceDsp]);
    gs.startCopy = gs.options.set;
    return 0;
}

int SNDSYSI_init(void* block, int size) {
    if (gs.started != 0) {
        return 0;
    }
    if (block == nullptr || size < 64) {
        return SNDERR_SPACE;  // no heap was handed over
    }
    SNDMEMI_init(block, size);
    if (gs.voices == 0) {
        SNDSYSOPTS opts;
        SNDSYS_getopts(&opts);
        SNDSYS_setopts(&opts);
    }
    // The mutex is made once and outlives a shut-down. With the default lock functions it has to
    // exist before the first SNDSYS_entercritical below.
    if (!snd_system::gMutexMade) {
        OSInitMutex(&snd_system::gMutex);
        snd_system::gMutexMade = true;
    }
    gs.started = 1;
    SNDSYS_entercritical();
    int result = SNDVOICEI_init();
    SNDSYS_leavecritical();
    gs.timerCalls = 0;
    gs.timerRate = 0;
    gs.ticks = 0;
    Snd::gMasterVol = 1.0f;
    // Emptied after the voices' start and before the driver's, so clients that SNDPLATFORM_init
    // adds are kept and those added earlier are dropped.
    gs.userDataCount = 0;
    gs.hundredHzCount = 0;
    gs.serviceCount = 0;
    if (result == 0) {
        result = SNDPLATFORM_init(0);
    }
    if (result != 0) {
        // Undoes every step whichever one failed, so SNDPLATFORM_restore also runs when
        // SNDPLATFORM_init was not reached.
        SNDPLATFORM_restore(0);
        SNDVOICEI_restore();
        gs.started = 0;
        SNDMEMI_restore();
        return result;
    }
    Snd::gTotalOutputChannels =
        static_cast<std::uint8_t>(gs.options.set.outputChannels + gs.options.set.extraChannels);
    return SNDI_spkrconfig(Snd::gTotalOutputChannels);
}

int SNDSYS_restore() {
    if (gs.started == 0) {
        return SNDERR_NOTSTARTED;
    }
    Snd::Hooks& hooks = Snd::GetHooks();
    // The hooks run while driver, voices and heap still stand, so what they hold in the heap can
    // still be released.
    if (hooks.streamRestore != nullptr) {
        hooks.streamRestore();
    }
    if (hooks.bankRestore != nullptr) {
        hooks.bankRestore(-1);
    }
    SNDPLATFORM_restore(0);
    SNDSYS_entercritical();
    SNDVOICEI_restore();
    SNDSYS_leavecritical();
    gs.started = 0;
    // Read before SNDMEMI_restore, after which the peak would come back as 0.
    const int peak = SNDMEM_gethighwater();
    SNDMEMI_restore();
    return peak;
}

void SNDSYS_service() {
    if (gs.started == 0) {
        return;
    }
    for (int i = 0; i < gs.serviceCount; ++i) {
        gs.service[i]();
    }
}

void SNDSYS_add100hzclient(SNDCLIENT client) {
    if (gs.started == 0) {
        return;
    }
    SNDSYS_entercritical();
    snd_system::AddClient(gs.hundredHz, gs.hundredHzCount, client);
    SNDSYS_leavecritical();
}

void SNDSYS_remove100hzclient(SNDCLIENT client) {
    if (gs.started == 0) {
        return;
    }
    SNDSYS_entercritical();
    snd_system::RemoveClient(gs.hundredHz, gs.hundredHzCount, client);
    SNDSYS_leavecritical();
}

// Takes no lock and does not need a started library, but SNDSYSI_init empties the table, so a
// client added before the start is lost.
void iSNDserveraddclient(SNDCLIENT client) {
    snd_system::AddClient(gs.service, gs.serviceCount, client);
}

void iSNDserverremoveclient(SNDCLIENT client) {
    snd_system::RemoveClient(gs.service, gs.serviceCount, client);
}

void SNDSYS_adduserdataclient(SNDUSERDATACLIENT client) {
    if (gs.started == 0) {
        return;
    }
    SNDSYS_entercritical();
    snd_system::AddClient(gs.userData, gs.userDataCount, client);
    SNDSYS_leavecritical();
}

void SNDSYS_removeuserdataclient(SNDUSERDATACLIENT client) {
    SNDSYS_entercritical();
    snd_system::RemoveClient(gs.userData, gs.userDataCount, client);
    SNDSYS_leavecritical();
}

void SNDSYSI_userdata(SNDUSERDATACBINFO* info) {
    for (int i = 0; i < gs.userDataCount; ++i) {
        gs.userData[i](info);
    }
}

// The depth is raised after locking and lowered before unlocking, so it changes only while the
// lock is held.
void SNDSYS_entercritical() {
    Snd::gMutexLockFn();
    ++gs.nesting;
}

void SNDSYS_leavecritical() {
    --gs.nesting;
    Snd::gMutexUnlockFn();
}

// Unwinds only the caller's own entries: without the owner check, a depth held by another thread
// would be undone. The count returned is the number of entries needed to get the old depth back.
int SNDSYSI_leaveallcritical() {
    int left = 0;
    while (gs.nesting > 0 && OSIsMutexHeldByCaller(&snd_system::gMutex)) {
        SNDSYS_leavecritical();
        ++left;
    }
    return left;
}

int SNDSYSI_criticaldepth() {
    return gs.nesting;
}

void SNDSYSI_100hzserver() {
    ++gs.ticks;
    for (int i = 0; i < gs.hundredHzCount; ++i) {
        gs.hundredHz[i]();
    }
    SNDVOICEI_serve();
}

// Runs the 100 Hz server as often as the timer's progress asks. The loop ends because
// SNDSYSI_100hzserver raises ticks, which stops one above target. At rate 50 the first call has
// target 2 and serves three times, the second has target 4 and serves twice; at rate 200 the first
// four calls serve 1, 1, 0 and 1 times.
void SNDSYSI_timerservice(int rate) {
    if (rate <= 0) {
        return;
    }
    // A new rate restarts both counters, because target is computed from all calls as if made at
    // one rate.
    if (rate != gs.timerRate) {
        gs.timerRate = static_cast<std::uint16_t>(rate);
        gs.timerCalls = 0;
        gs.ticks = 0;
    }
    ++gs.timerCalls;
    // Multiplied in 64 bits: a 32-bit product would overflow after 42,949,672 calls.
    const std::uint64_t target = static_cast<std::uint64_t>(gs.timerCalls) * 100 / static_cast<std::uint64_t>(rate);
    while (target >= gs.ticks) {
        SNDSYSI_100hzserver();
    }
}

std::uint32_t SNDSYSI_ticks() {
    return gs.ticks;
}

int SNDPROFILE_voices(SNDPROFVOICES* p) {
    *p = SNDPROFVOICES{};
    if (gs.started == 0) {
        return 0;
    }
    const auto inUse = [](int first, int end) {
        int n = 0;
        for (int i = first; i < end && i < SNDVOICEI_count(); ++i) {
            n += SNDVOICEI_voice(i).state != kVoiceFree ? 1 : 0;
        }
        return n;
    };
    int first = 0;
    int end = 0;
    SNDPLATFORM_getvoicerange(0x004, &first, &end);
    p->currentmaincpu = inUse(first, end);
    SNDPLATFORM_getvoicerange(0x200, &first, &end);
    p->currentdsp = inUse(first, end);
    return p->currentmaincpu + p->currentdsp;
}

float SNDPROFILE_iopcpu() {
    return 0.0f;
}

int SNDPROFILE_outputlatency() {
    return gs.started != 0 ? SNDPLATFORM_outputlatency() : 0;
}

namespace Snd {

// The node is linked in place, not copied: it must stay alive until removed and must not be on the
// list already.
void AddVariableTimerClient(VariableTimerClient* client) {
    client->previous = nullptr;
    client->next = snd_system::gVariableTimerList;
    if (client->next != nullptr) {
        client->next->previous = client;
    }
    snd_system::gVariableTimerList = client;
}

namespace Util {
void RemoveVariableTimerClient(VariableTimerClient* client) {
    if (snd_system::gVariableTimerList == client) {
        snd_system::gVariableTimerList = client->next;
    }
    if (client->previous != nullptr) {
        client->previous->next = client->next;
    }
    if (client->next != nullptr) {
        client->next->previous = client->previous;
    }
    client->next = nullptr;
    client->previous = nullptr;
}
}  // namespace Util

void SetVariableTimerPeriod(float periodMs) {
    if (periodMs == -1.0f) {
        periodMs = 20.0f;
    }
    periodMs = std::fmin(std::fmax(periodMs, 10.0f), 100.0f);
    gVariableTimerPeriod = periodMs;
    // The share of a period that one step covers, counting a step as 10 ms: a period of 20 gives
    // 0.5, one of 100 gives 0.1. The last tick of -1 set below matches no tick, so the first step
    // calls the clients.
    snd_system::gVariableStep = 10.0f / periodMs;
    snd_system::gVariableAccumulator = 0.0f;
    snd_system::gVariableLastTick = -1;
}

void VariableTimerStep() {
    snd_system::gVariableAccumulator += snd_system::gVariableStep;
    // Halves round up: at 0.5 a step the sums 0.5, 1.0 and 1.5 give ticks 1, 1 and 2, so the
    // clients run on the first and third step. Rounding comes before the wrap, so at this step the
    // tick reaches 31 before it starts over.
    gVariableTimerTick = static_cast<int>(std::lround(snd_system::gVariableAccumulator));
    if (snd_system::gVariableAccumulator > 30.0f) {
        snd_system::gVariableAccumulator -= 30.0f;
    }
    if (gVariableTimerTick != snd_system::gVariableLastTick) {
        snd_system::gVariableLastTick = gVariableTimerTick;
        for (VariableTimerClient* c = snd_system::gVariableTimerList; c != nullptr;) {
            // Fetched before the call, since a client that removes itself has its links cleared.
            VariableTimerClient* const next = c->next;
            c->function(c->argument);
            c = next;
        }
    }
}

void SNDORVIK6_systemtask(void*, std::int32_t) {
    SNDSYS_service();
}

namespace System {

namespace {
// Reads, changes and writes back the whole set, so the other options keep their values.
template <typename Change>
int ChangeOption(Change change) {
    SNDSYSOPTS opts;
    SNDSYS_getopts(&opts);
    change(opts.set);
    return SNDSYS_setopts(&opts);
}
}  // namespace

int SetMaxBanks(int banks) {
    return ChangeOption([banks](SNDSYSSET& s) { s.banks = static_cast<std::int16_t>(banks); });
}

int SetMaxStreams(int streams) {
    return ChangeOption([streams](SNDSYSSET& s) { s.streams = static_cast<std::uint8_t>(streams); });
}

int SetStealEqualPriorityVoices(bool steal) {
    return ChangeOption([steal](SNDSYSSET& s) { s.stealEqualPriority = steal ? 1 : 0; });
}

int SetVoices(Device device, int count) {
    if (device != kDeviceMainCpu && device != kDeviceDsp) {
        return kResultUnknownDevice;
    }
    // Once the library runs, the request is dropped and still answered with 0.
    if (gs.started != 0) {
        return 0;
    }
    return ChangeOption([device, count](SNDSYSSET& s) {
        s.voices[device] = static_cast<std::uint8_t>(std::fmin(std::fmax(count, 0), 255));
    });
}

int Init(int) {
    SNDSYSOPTS opts;
    const int read = SNDSYS_getopts(&opts);
    if (SndErrToResult(read) < 0) {
        return SndErrToResult(read);
    }
    SNDPLATFORM_ModeSetUp(&opts, outputmode);
    SNDSYS_setopts(&opts);
    // The start's code is dropped here; IsInited shows whether the library runs.
    static_cast<void>(SNDSYSI_init(pheap, heapsize));
    return 0;
}

bool IsInited() {
    return gs.started == 1;
}

bool IsLockedAroundCallsToSTREAM_Queuefile() {
    return false;
}

int VectorToOrvik6() {
    static bool added = false;
    if (!added) {
        SYNCTASK_add(&SNDORVIK6_systemtask, 0, 1, nullptr);
        added = true;
    }
    // Restore may run more than once: with the library stopped, SNDSYS_restore returns at once.
    SYSTEM_addexit([] { static_cast<void>(Restore()); });
    return 0;
}

int Restore() {
    static_cast<void>(SNDSYS_restore());
    // Another Init then needs a new SetHeap first, since SNDSYSI_init refuses a null block.
    pheap = nullptr;
    return 0;
}

}  // namespace System

namespace Memory {

int SetHeap(Device device, void* block, int size) {
    // Only noted here until Init uses it, while the DSP's block goes into the options at once.
    if (device == kDeviceMainCpu) {
        pheap = block;
        heapsize = size;
        return 0;
    }
    if (device == kDeviceDsp) {
        return System::ChangeOption([block, size](SNDSYSSET& s) {
            s.heap2 = block;
            s.heap2Size = size;
        });
    }
    return kResultUnknownDevice;
}

}  // namespace Memory

}  // namespace Snd
