// The generic player: plays one sound file, read through a parse stream, or one memory image, by handing
// the data to a format handler found through two registries. No handler is registered in this system, so a
// file ends STATUS_OVER once its first 34 bytes are seen and a memory image is refused; the handler table
// is what a registered handler would offer. The caller keeps the player record and holds the library's
// critical section around its calls.
#pragma once
#include <cstdint>

#include "assets/chunk/parse_stream.h"
#include "audio/engine/core/snd_system.h"
#include "audio/engine/core/snd_util.h"

namespace Snd {

enum Status : std::int32_t { STATUS_PLAYING = 0, STATUS_PAUSED = 1, STATUS_STOPPED = 2, STATUS_OVER = 3 };

inline constexpr int kGenericNullPlayer = -4;
inline constexpr int kGenericBusy = -5;
inline constexpr int kGenericRefused = -2;
inline constexpr unsigned long kGenericProbeBytes = 34;  // a file is probed once this much has arrived
inline constexpr int kGenericConfidence = 95;            // the least confidence that takes a handler

// The entries of a format handler that the player calls.
struct GenericHandlerOps {
    void* (*create)(float* volume, void* data, int size, const GenericHandlerOps* ops);  // 0
    void (*createFile)(float* volume, const void* data, unsigned long available, const char* name,
                       OrvikFile::TAPSTRUCT* stream, unsigned long* consumed, int fileParameter, void* instance);  // 1
    int (*pause)(void* instance);                                                                                  // 3
    int (*resume)(float* volume, void* instance);                                                                  // 4
    int (*stop)(void* instance);                                                                                   // 5
    int (*setVolume)(float* volume, void* instance);                                                               // 9
    int (*status)(void* instance, Status* status, const GenericHandlerOps* ops);                                   // 12
    int (*parse)(const void* data, unsigned long available, int requestId, void* instance, unsigned long* consumed,
                 std::uint32_t value);  // 15
    void (*firstTick)(void* instance);  // 16
};

// A probe answers its confidence that the data is its format, filling the handler (and maybe a value).
using GenericProbe = int (*)(const void* data, unsigned long key, const GenericHandlerOps** ops, std::int32_t* value);

struct GenericFormatEntry {
    CListDNode node;
    GenericProbe probe;
};

extern CListDStack fileFormatHandlers;
extern CListDStack memFormatHandlers;

struct GenericPlayer {
    const GenericHandlerOps* ops = nullptr;
    void* instance = nullptr;
    float volume = 1.0f;
    std::int32_t probeValue = -1;
    const char* fileName = nullptr;
    std::uint32_t formatContext = 0;  // must be non-zero before a file can play
    std::int32_t fileParameter = -1;
    Status status = STATUS_STOPPED;
    std::int32_t requestId = 0;
    OrvikFile::TAPSTRUCT* stream = nullptr;
    VariableTimerClient firstTick{};

    // Each returns 0, kGenericNullPlayer for a null player, kGenericBusy while one plays, or kGenericRefused.
    static int PlayFile(GenericPlayer* player, const char* name);
    static int PlayFile(GenericPlayer* player, const char* name, int queueArgument, int fileParameter);
    static int PlayMem(GenericPlayer* player, void* data, int size);
    static int Pause(GenericPlayer* player);
    static int Resume(GenericPlayer* player);
    static int Stop(GenericPlayer* player);
    static int SetVolume(GenericPlayer* player, float volume);
    static int GetPlayStatus(GenericPlayer* player, Status* status);
};

// The parse callback PlayFile gives the stream (the player is the request's user data).
OrvikFile::Stream::ParseReturnValue gp_GenericParser(const void* data, unsigned long available, int requestId,
                                                     void* player, std::uint32_t value1, std::uint32_t value2,
                                                     unsigned long* consumed);
// The first-tick client's function.
void VariableTimerServerInitParser(void* player);

}  // namespace Snd
