/*
 * Carries mixed four-channel frames to SDL's audio thread through a ring of 6400 sample frames.
 * Queue writes at the tail as frames are mixed, and Pull, the callback given to SDL, reads at the
 * head; one mutex guards the ring and both counters. Open starts the audio subsystem and the
 * device, and Close undoes both.
 */
#include "platform/ax/live_audio.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/ax/ax.h"
#include "platform/ax/ax_output.h"
#include "platform/vi/sdl_calls.h"

namespace Host::Ax::Live {

namespace {

constexpr int kChannels = kOutputChannels;
constexpr int kRingFrames = AX_SAMPLE_RATE / 5;  // 200 ms: more and the sound lags the pictures
constexpr int kDeviceFrames = 512;

struct Device {
    std::mutex lock;  // the device's thread against the frames
    std::vector<std::int16_t> ring = std::vector<std::int16_t>(static_cast<std::size_t>(kRingFrames) * kChannels);
    // Neither counter wraps at the ring's end: they are reduced modulo kRingFrames at each access,
    // and tail - head is what waits.
    std::size_t head = 0;  // sample frames taken
    std::size_t tail = 0;  // sample frames queued
    SDL_AudioDeviceID id = 0;
};

Device& D() {
    static Device* const device = new Device;  // the device's thread may outlive static destruction
    return *device;
}

void Pull(void*, Uint8* stream, int bytes) {
    Device& d = D();
    auto* out = reinterpret_cast<std::int16_t*>(stream);
    // Bytes to sample frames: 4096 bytes / (2 x 4) = 512.
    const int wanted = bytes / static_cast<int>(sizeof(std::int16_t) * kChannels);
    std::lock_guard guard(d.lock);
    int given = 0;
    for (; given < wanted && d.head < d.tail; ++given, ++d.head) {
        std::memcpy(out + given * kChannels, &d.ring[(d.head % kRingFrames) * kChannels],
                    sizeof(std::int16_t) * kChannels);
    }
    // SDL expects the callback to fill the whole buffer, so whatever the ring could not supply is
    // zeroed.
    std::memset(out + given * kChannels, 0, static_cast<std::size_t>(wanted - given) * sizeof(std::int16_t) * kChannels);
}

}  // namespace

bool Open(std::string* error) {
    const char* why = nullptr;
    const SdlCalls* sdl = Sdl(&why);
    if (sdl == nullptr) {
        *error = why != nullptr ? why : "no SDL library";
        return false;
    }
    if (sdl->InitSubSystem(SDL_INIT_AUDIO) != 0) {
        *error = sdl->GetError();
        return false;
    }
    SDL_AudioSpec want = {};
    want.freq = AX_SAMPLE_RATE;
    want.format = AUDIO_S16SYS;
    want.channels = kChannels;
    want.samples = kDeviceFrames;
    want.callback = &Pull;
    SDL_AudioSpec have = {};
    // SDL converts to whatever the device plays.
    const SDL_AudioDeviceID id = sdl->OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (id == 0) {
        *error = sdl->GetError();
        // Balances the InitSubSystem above, since SDL counts its users.
        sdl->QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    D().id = id;
    // SDL opens a device paused; Pull is not called before this.
    sdl->PauseAudioDevice(id, 0);
    return true;
}

void Close() {
    Device& d = D();
    const SdlCalls* sdl = Sdl();
    if (d.id == 0 || sdl == nullptr) {
        return;
    }
    // Called without d.lock: closing waits for a running Pull, which needs that lock to finish.
    sdl->CloseAudioDevice(d.id);
    sdl->QuitSubSystem(SDL_INIT_AUDIO);
    d.id = 0;
}

void Queue(const std::int16_t* samples, int frames) {
    Device& d = D();
    std::lock_guard guard(d.lock);
    for (int i = 0; i < frames; ++i, ++d.tail) {
        std::memcpy(&d.ring[(d.tail % kRingFrames) * kChannels], samples + i * kChannels,
                    sizeof(std::int16_t) * kChannels);
    }
    // With head at 0 and tail at 6496, head moves to 96. The copy above has already overwritten
    // those 96 slots, which Pull cannot see half done because the lock is held throughout.
    if (d.tail - d.head > static_cast<std::size_t>(kRingFrames)) {
        d.head = d.tail - kRingFrames;  // the device fell behind: the oldest go
    }
}

int Queued() {
    Device& d = D();
    std::lock_guard guard(d.lock);
    return static_cast<int>(d.tail - d.head);
}

}  // namespace Host::Ax::Live
