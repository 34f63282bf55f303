// The sound library's system layer: start options, start-up and shut-down, the service loop, the
// 100 Hz server and its clients, the variable-rate timer, the user-data clients, the critical section
// and the profile queries. The Snd namespace is the library's thin face.
#pragma once
#include <cstdint>

inline constexpr int SND_MAX_100HZ_CLIENTS = 6;
inline constexpr int SND_MAX_SERVICE_CLIENTS = 6;
inline constexpr int SND_MAX_USERDATA_CLIENTS = 4;
inline constexpr int SND_MAX_RENDER_MODES = 4;
inline constexpr int SND_DEVICES = 3;

// What one client is told of a user-data block a bank or stream loads or drops.
struct SNDUSERDATACBINFO {
    std::int32_t event;  // load or drop
    const void* data;
    std::int32_t size;
    std::int32_t id;
};

struct SNDSYSSET {
    std::uint32_t randomSeed;
    std::int16_t banks;
    std::int16_t outputRate;
    std::uint8_t voices[SND_DEVICES];  // by device: 0 main processor, 2 DSP
    float timerPeriod;                 // milliseconds; -1.0 means 20
    std::uint8_t stealEqualPriority;
    std::uint8_t streams;  // also the packet players
    std::uint8_t outputChannels;
    std::uint8_t extraChannels;
    std::uint8_t renderModeCount;
    std::uint16_t renderModes[SND_MAX_RENDER_MODES];
    void* heap2;
    std::int32_t heap2Size;
    std::int16_t azimuth3[3];
};

struct SNDSYSOPTS {
    std::int16_t minRate;
    std::int16_t maxRate;
    std::uint8_t minChannels;
    std::uint8_t maxChannels;
    std::uint8_t maxVoices[SND_DEVICES];
    SNDSYSSET set;
    void* hooks[5];
};

struct SNDPROFVOICES {
    std::int32_t currentmaincpu;
    std::int32_t currentdsp;
    std::int32_t reserved;
};
static_assert(sizeof(SNDPROFVOICES) == 12);

using SNDCLIENT = void (*)();
using SNDUSERDATACLIENT = void (*)(SNDUSERDATACBINFO*);

int SNDSYS_getopts(SNDSYSOPTS* opts);
int SNDSYS_setopts(const SNDSYSOPTS* opts);
// Starts the library in the block: 0, or the driver's code.
int SNDSYSI_init(void* block, int size);
// Shuts down: the heap's peak use in percent, or -14 when not started.
int SNDSYS_restore();
void SNDSYS_service();
void SNDSYS_add100hzclient(SNDCLIENT client);
void SNDSYS_remove100hzclient(SNDCLIENT client);
void iSNDserveraddclient(SNDCLIENT client);
void iSNDserverremoveclient(SNDCLIENT client);
void SNDSYS_adduserdataclient(SNDUSERDATACLIENT client);
void SNDSYS_removeuserdataclient(SNDUSERDATACLIENT client);
// Calls every user-data client with the block (banks and streams).
void SNDSYSI_userdata(SNDUSERDATACBINFO* info);
void SNDSYS_entercritical();
void SNDSYS_leavecritical();
// The engine's critical section for a scope.
class SNDSYSCRITICAL {
public:
    SNDSYSCRITICAL() { SNDSYS_entercritical(); }
    ~SNDSYSCRITICAL() { SNDSYS_leavecritical(); }
    SNDSYSCRITICAL(const SNDSYSCRITICAL&) = delete;
    SNDSYSCRITICAL& operator=(const SNDSYSCRITICAL&) = delete;
};
// Leaves the section completely (the driver's shut-down, before it stops the sound thread); the depth
// left.
int SNDSYSI_leaveallcritical();
[[nodiscard]] int SNDSYSI_criticaldepth();
void SNDSYSI_timerservice(int rate);
void SNDSYSI_100hzserver();
[[nodiscard]] std::uint32_t SNDSYSI_ticks();
int SNDPROFILE_voices(SNDPROFVOICES* p);
[[nodiscard]] float SNDPROFILE_iopcpu();
[[nodiscard]] int SNDPROFILE_outputlatency();

namespace Snd {

enum Device { kDeviceMainCpu = 0, kDeviceDsp = 2 };
enum OutputMode { kOutputMono = 0, kOutputStereo = 1, kOutputSurround = 8 };

extern float gMasterVol;
extern int gMaxFxBuses;
extern void* pheap;
extern int heapsize;
extern int outputmode;
extern std::uint8_t gTotalOutputChannels;
extern int gVariableTimerTick;
extern float gVariableTimerPeriod;
extern void (*gMutexLockFn)();
extern void (*gMutexUnlockFn)();
void DefaultMutexLockFn();
void DefaultMutexUnlockFn();

// The variable-rate timer's clients: nodes {next, previous, function, argument}, newest first.
struct VariableTimerClient {
    VariableTimerClient* next;
    VariableTimerClient* previous;
    void (*function)(void* argument);
    void* argument;
};
void AddVariableTimerClient(VariableTimerClient* client);
namespace Util {
void RemoveVariableTimerClient(VariableTimerClient* client);
}
// Advances the variable timer by one timer-service step and calls its clients when the tick changes.
void VariableTimerStep();
void SetVariableTimerPeriod(float periodMs);

// The synchronous task that runs the engine's service loop on the main thread.
void SNDORVIK6_systemtask(void* argument, std::int32_t lateness);

namespace System {
// Routes the engine to the platform's services: its service loop among the synchronous tasks (added
// once), and its shut-down among the exit functions.
int VectorToOrvik6();
int SetMaxBanks(int banks);
int SetMaxStreams(int streams);
int SetStealEqualPriorityVoices(bool steal);
int SetVoices(Device device, int count);
int Init(int);
[[nodiscard]] bool IsInited();
[[nodiscard]] bool IsLockedAroundCallsToSTREAM_Queuefile();
int Restore();
}  // namespace System

namespace Memory {
int SetHeap(Device device, void* block, int size);
}

// The library's internal hooks, installed by the parts built on the system layer.
struct Hooks {
    void (*bankRestore)(int) = nullptr;      // the first bank add installs it
    void (*streamRestore)() = nullptr;       // the first stream installs it
};
Hooks& GetHooks();

}  // namespace Snd
