// Writes the event runtime's category data images (file type 0x0666, version 13): events, their sounds,
// samples and variations, and the name of the category's sample bank, with offsets from the image start.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Tools {

struct CategorySample {
    std::uint32_t weight = 1;
    std::uint32_t flags = 0;
    std::uint16_t sampleIndex = 0;  // the patch in the bank
    std::uint32_t nameHash = 0;
};

struct CategoryVariation {
    std::uint32_t weight = 0;
    std::uint16_t minTime = 0, maxTime = 0;
    // Hundredths, as the runtime reads them: full volume, and ahead (0 left, 100 right).
    std::uint8_t minVolume = 100, maxVolume = 100, minPan = 50, maxPan = 50;
    std::int8_t minPitch = 0, maxPitch = 0;
};

struct CategorySound {
    std::uint16_t flags = 0;
    std::vector<CategorySample> samples;
    std::optional<CategoryVariation> variation;
};

struct CategoryEvent {
    std::uint32_t eventId = 0;  // the event's name hash
    std::uint32_t priority = 50;
    std::uint16_t flags = 0;
    std::uint8_t instanceLimit = 1;
    std::uint32_t minRetriggerTime = 0, loopFadeinTime = 0, loopFadeoutTime = 0;
    std::uint8_t minDistance = 0, maxDistance = 100, maxDistanceGain = 0, offScreenDuckingVol = 127;
    std::uint8_t minReverb = 0, maxReverb = 0;
    std::vector<CategorySound> sounds;
};

struct CategoryLayout {
    std::uint8_t bankFlags = 0;
    std::string bankName;  // empty: none
    std::uint32_t categoryClass = 0;
    std::vector<CategoryEvent> events;
};

// The image: header, category record, events, sounds, samples, variations, then the bank name.
[[nodiscard]] std::vector<std::uint8_t> WriteCategoryImage(const CategoryLayout& layout);

}  // namespace Tools
