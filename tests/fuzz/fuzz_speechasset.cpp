// Speech data sets by way of their asset handler ("VRL"), as streams load and unload them: the input is up to
// three data sets (each a two-byte length and its bytes, cut short at the end), loaded in console memory and
// registered in turn; lines named by the input are played and served, the middle set is unloaded while they
// play, and then the rest. Every sequence of an unloaded set is dropped with it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "audio/game/vorble2_manager.h"
#include "framework/random/random_number.h"
#include "framework/services/asset_handler.h"
#include "platform/os/os_arena.h"

namespace {

constexpr std::uint32_t kSetMax = 8192;
constexpr int kSets = 3;

std::uint32_t Word(const std::uint8_t* data, std::size_t size, std::size_t at) {
    std::uint32_t word = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        word = word << 8 | (at + i < size ? data[at + i] : 0);
    }
    return word;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static std::uint8_t* const images[kSets] = {static_cast<std::uint8_t*>(OSAllocFromMEM2ArenaLo(kSetMax, 32)),
                                                static_cast<std::uint8_t*>(OSAllocFromMEM2ArenaLo(kSetMax, 32)),
                                                static_cast<std::uint8_t*>(OSAllocFromMEM2ArenaLo(kSetMax, 32))};
    static RandomNumberManager random;
    static Vorble2Manager manager;
    static const char* const kPaths[kSets] = {"Speech\\presenter.vrl", "Speech\\banker.vrl", "Speech\\tokens.vrl"};
    if (size > kSets * (kSetMax + 2)) {
        return 0;
    }
    cVoskFileIdentifier ids[kSets];
    std::uint32_t sizes[kSets] = {};
    int loaded = 0;
    std::size_t at = 0;
    for (; loaded < kSets && at + 2 <= size; ++loaded) {
        const std::size_t length =
            std::min<std::size_t>({(std::size_t{data[at]} << 8) | data[at + 1], size - at - 2, kSetMax});
        at += 2;
        std::memcpy(images[loaded], data + at, length);
        at += length;
        sizes[loaded] = static_cast<std::uint32_t>(length);
        ids[loaded].SetFileName(kPaths[loaded], "VRL");
        VorbleResourceHandler& handler = manager.ResourceHandler();
        if (handler.IsType(images[loaded], sizes[loaded], &ids[loaded]) &&
            handler.Relocate(images[loaded], sizes[loaded], &ids[loaded])) {
            static_cast<void>(handler.Init(images[loaded], sizes[loaded], &ids[loaded]));
        }
    }
    Vorble2GameInputData input(2, 5);
    for (std::size_t word = 0; word < 16; ++word) {
        static_cast<void>(manager.Play(Word(data, size, word * 4), word % 2 == 0 ? &input : nullptr, nullptr));
        manager.Process();
    }
    // The middle set goes while its lines may still play; then the others.
    for (const int set : {1, 0, 2}) {
        if (set < loaded) {
            static_cast<void>(manager.ResourceHandler().DeInit(images[set], sizes[set], &ids[set]));
            for (int step = 0; step < 4; ++step) {
                manager.Process();
            }
        }
    }
    if (manager.GetDataSetCount() != 0 || manager.AnyQueued()) {
        std::abort();  // a set or a sequence outlived its unloading
    }
    manager.Clear();
    return 0;
}
