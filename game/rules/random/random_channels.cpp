/*
 * Seeds a game's channels from one number and draws values that avoid recent repeats. SeedGame has
 * to run before the draws that a replay must reproduce, since a selection takes its numbers from
 * the shared manager. A selection's memory is not cleared by reseeding.
 */
#include "game/rules/random/random_channels.h"

constinit StartUpObject<cRandomNumberChannelManager> g_RandomNumberChannelManagerStartUp{
    "g_RandomNumberChannelManager"};
constinit cRandomNumberChannelManager& g_RandomNumberChannelManager = g_RandomNumberChannelManagerStartUp.Object();
namespace {
const StartUpFallback gRandomChannelsOwnStartUp(g_RandomNumberChannelManagerStartUp);
}  // namespace

void cRandomNumberChannelManager::SeedGame(std::int32_t dealerSeed) {
    SetSeed(RAND_DEALER, dealerSeed);
    for (const eRandChannels channel : {RAND_DICE, RAND_SIM, RAND_CLIENT, RAND_SCENE, RAND_MINIGAME}) {
        // Each seed uses up one dealer draw, so reordering the list changes every replay.
        // RAND_THEME is left alone.
        SetSeed(channel, Rand(RAND_DEALER, 0, 32767));
    }
}

cRandomSelection::cRandomSelection(std::int32_t setSize, std::int32_t memory, eRandChannels channel)
    : mSetSize(setSize), mMemory(memory), mRandomChannel(channel) {
    if (mMemory > kMaxMemory) {
        mMemory = kMaxMemory;
    }
    // A set of 3 with memory 5 remembers 2, leaving one value to draw.
    if (mMemory > mSetSize - 1) {
        mMemory = mSetSize > 0 ? mSetSize - 1 : 0;
    }
    if (mMemory < 0) {
        mMemory = 0;
    }
    // No draw gives -1, so unused entries reject nothing.
    for (std::int32_t& previous : mPrevious) {
        previous = -1;
    }
}

std::int32_t cRandomSelection::Select() {
    std::int32_t value = 0;
    bool repeat = true;
    // Rejected draws still advance the channel.
    while (repeat) {
        value = static_cast<std::int32_t>(g_RandomNumberChannelManager.FRand(mRandomChannel) *
                                          static_cast<float>(mSetSize));
        repeat = false;
        for (std::int32_t i = 0; i < mMemory; ++i) {
            repeat = repeat || mPrevious[i] == value;
        }
    }
    // Shifts from the oldest end so nothing is overwritten early: {4, 1, 0} with 2 drawn becomes
    // {2, 4, 1}.
    for (std::int32_t i = mMemory - 1; i > 0; --i) {
        mPrevious[i] = mPrevious[i - 1];
    }
    if (mMemory > 0) {
        mPrevious[0] = value;
    }
    return value;
}

void BubbleSort(std::int32_t* values, std::int32_t count) {
    for (std::int32_t pass = 0; pass + 1 < count; ++pass) {
        bool swapped = false;
        // Each pass leaves its largest value last, so the range shrinks by one.
        for (std::int32_t i = 0; i + 1 < count - pass; ++i) {
            if (values[i + 1] < values[i]) {
                const std::int32_t t = values[i];
                values[i] = values[i + 1];
                values[i + 1] = t;
                swapped = true;
            }
        }
        if (!swapped) {
            break;
        }
    }
}
