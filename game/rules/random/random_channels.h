// The seven seeded random channels of a game, selection without recent repeats, and two small shared
// utilities.
#pragma once
#include <cstdint>

#include "foundation/core/start_up_object.h"
#include "framework/random/random_number.h"

enum eRandChannels : std::int32_t {
    RAND_DICE = 0,
    RAND_DEALER = 1,
    RAND_SIM = 2,
    RAND_CLIENT = 3,
    RAND_SCENE = 4,
    RAND_MINIGAME = 5,
    RAND_THEME = 6,
    RAND_NUMCHANNELS = 7,
};

class cRandomNumberChannelManager {
public:
    void Init() {}

    float FRand(eRandChannels channel) { return m_Channels[channel].FRand(); }
    float FRand(eRandChannels channel, float low, float high) { return low + (high - low) * FRand(channel); }
    // In [low, high - 1]: Rand(RAND_SIM, 1, 7) is one six-sided die.
    std::int32_t Rand(eRandChannels channel, std::int32_t low, std::int32_t high) {
        return low + static_cast<std::int32_t>(FRand(channel) * static_cast<float>(high - low));
    }
    [[nodiscard]] std::int32_t GetSeed(eRandChannels channel) const { return m_Channels[channel].GetSeed(); }
    void SetSeed(eRandChannels channel, std::int32_t seed) { m_Channels[channel].SetSeed(seed); }
    // A game's start: the dealer channel takes the seed, then the dice, simulator, client, scene and
    // mini-game channels, in that order, each take a draw of the dealer channel in [0, 32767).
    void SeedGame(std::int32_t dealerSeed);

private:
    RandomNumber m_Channels[RAND_NUMCHANNELS];
};

extern StartUpObject<cRandomNumberChannelManager>
    g_RandomNumberChannelManagerStartUp;  // built by the program's start-up
extern cRandomNumberChannelManager& g_RandomNumberChannelManager;

// Draws values 0 to size - 1 from a channel, never one of the last `memory` results.
class cRandomSelection {
public:
    static constexpr std::int32_t kMaxMemory = 6;

    // The memory is kept below the set size (a selection remembering every value could never draw)
    // and at most 6.
    cRandomSelection(std::int32_t setSize, std::int32_t memory, eRandChannels channel);
    std::int32_t Select();

    std::int32_t mSetSize;
    std::int32_t mMemory;
    std::int32_t mPrevious[kMaxMemory];
    eRandChannels mRandomChannel;
};

// Ascending, by adjacent exchanges of strictly smaller later values (equal values keep their order).
void BubbleSort(std::int32_t* values, std::int32_t count);
