// How a playing instance chooses its sound and its sample: weighted random, shuffle (no sound again
// until all have played) or top to bottom, with no immediate repeat; start and stop sounds for the multi
// and stitched kinds. Single instances keep their played marks in the shared event and sound records,
// the other kinds in their own state.
#pragma once
#include <array>
#include <cstdint>

#include "audio/runtime/brisel/category_data.h"

namespace audio::BriselRT {

class CCategoryContainer;
class PlaceHolder;
class PlaceHolderProperties;

// One draw: s := s x 1664525 + 1013904223, the state rotated right by 13 bits, upper half.
[[nodiscard]] std::uint16_t DrawPickThreshold(std::uint32_t& state);

inline constexpr std::uint8_t kSoundInfoPlayed = 0x01;
inline constexpr std::uint8_t kSoundInfoSampleCycleReset = 0x02;
inline constexpr int kSoundItems = 10;

struct SoundInfo {
    std::uint8_t mFlags = 0;
    std::array<std::uint8_t, kMaxSamplesPerSound> mSampleFlags{};
};

// A multi instance's child.
struct SoundItem {
    std::uint32_t mHandle = 0;  // 0: free
    std::uint32_t mStartTime = 0;
    std::uint32_t mNextStartTime = 0;
};

class PlaceHolderSoundManager {
public:
    // The chosen sound's index (its position counted from the end of the list); sets the instance's
    // sound. -1 when nothing can be chosen.
    std::int8_t ChooseSound(PlaceHolder* instance);
    void FlagSoundAsPlayed(std::int8_t index, CSoundData* sound, PlaceHolder* instance);
    void CheckIfCycleComplete(PlaceHolder* instance);
    void CycleReset(PlaceHolder* instance);
    void IncSoundIfSameAsLast(std::int8_t position, PlaceHolderProperties& properties);

    static std::uint32_t mRandomSeed;

    SoundItem* mpCurrent = nullptr;
    std::uint32_t mPlayedCount = 0;
    std::array<SoundInfo, kMaxSoundsPerEvent> mSoundInfo{};
    std::array<SoundItem, kSoundItems> mItems{};
    std::uint32_t mState = 0;  // multi kind: 1 once no further sound starts
    CEventData* mpEventData = nullptr;
    CCategoryContainer* mpCatContainer = nullptr;

private:
    std::int8_t ChooseSoundRandomPick(PlaceHolder* instance);
    std::int8_t ChooseSoundShufflePick(PlaceHolder* instance);
    std::int8_t ChooseSoundTopToBottom(PlaceHolder* instance);
    // Takes the sound at a list position for the instance and flags it.
    std::int8_t Take(PlaceHolder* instance, std::uint32_t position, bool avoidRepeat);
    [[nodiscard]] std::uint32_t Count() const { return mpEventData->mNumberOfSounds.Get(); }
    [[nodiscard]] std::int8_t IndexOf(std::uint32_t position) const {
        return static_cast<std::int8_t>(Count() - 1 - position);
    }
    [[nodiscard]] bool Eligible(PlaceHolder* instance, std::uint32_t position) const;
    [[nodiscard]] bool Played(PlaceHolder* instance, std::uint32_t position) const;
    // The first eligible position at which the running sum of the eligible sounds' weights reaches t
    // and that `unplayedOnly` allows; then the first eligible one it allows; Count() for none.
    [[nodiscard]] std::uint32_t FirstReaching(PlaceHolder* instance, std::uint32_t t, bool unplayedOnly) const;
    [[nodiscard]] std::uint32_t FirstEligible(PlaceHolder* instance, bool unplayedOnly) const;
};

class PlaceHolderSamplePicker {
public:
    // The sample for the chosen sound, or null.
    CSampleData* ChooseSample(std::int8_t soundIndex, PlaceHolderProperties& properties,
                              PlaceHolderSoundManager& state);

    static std::uint32_t mRandomSeed;
};

}  // namespace audio::BriselRT
