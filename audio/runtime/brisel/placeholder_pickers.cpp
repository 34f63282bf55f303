/*
 * Chooses which of an event's sounds a playing instance uses, then which sample of that sound.
 * ChooseSound reads the event and container from the instance's properties, settles a lone sound
 * or a start or stop sound itself, and otherwise lets the event's flags select one of three picks.
 * The picks leave the sound in the properties, where ChooseSample reads it, so ChooseSound has to
 * run first. Positions count from the front of the sound list, indices from its end; the owner's
 * played marks and mSoundInfo go by index.
 */
#include "audio/runtime/brisel/placeholder_pickers.h"

#include "audio/runtime/brisel/placeholder.h"

namespace audio::BriselRT {

std::uint32_t PlaceHolderSoundManager::mRandomSeed = 0;
std::uint32_t PlaceHolderSamplePicker::mRandomSeed = 0;

// The result runs from 0 to 65535. State 0 becomes 1013904223 (0x3C6EF35F); its low 13 bits,
// 0x135F, shifted up by three give 0x9AF8 and its top three bits add 1, so the first draw is
// 0x9AF9, or 39673. Both pickers' seeds begin at 0.
std::uint16_t DrawPickThreshold(std::uint32_t& state) {
    state = state * 1664525u + 1013904223u;
    return static_cast<std::uint16_t>(((state & 0x1FFFu) << 3) | (state >> 29));
}

bool PlaceHolderSoundManager::Eligible(PlaceHolder* instance, const std::uint32_t position) const {
    return !instance->Owner().IsStartOrStopSound(IndexOf(position));
}

bool PlaceHolderSoundManager::Played(PlaceHolder* instance, const std::uint32_t position) const {
    return instance->Owner().IsSoundFlagSet(IndexOf(position), &Sounds(*mpEventData)[position], kSoundPlayed);
}

std::int8_t PlaceHolderSoundManager::ChooseSound(PlaceHolder* instance) {
    PlaceHolderProperties& properties = instance->Properties();
    mpEventData = properties.mpEventData;
    mpCatContainer = properties.mpCatContainer;
    if (mpEventData == nullptr || mpCatContainer == nullptr || Count() == 0) {
        return -1;
    }
    CSoundData* sounds = Sounds(*mpEventData);
    // A lone sound is returned without a draw, a played mark or a start and stop test; position 0
    // and index 0 coincide here.
    if (Count() == 1) {
        properties.mpSoundData = sounds;
        return 0;
    }
    PlaceHolder& owner = instance->Owner();
    const std::int8_t fixed = owner.ChooseStartOrStopSound(sounds, &owner == instance ? nullptr : instance);
    if (fixed != -1) {
        return fixed;
    }
    const std::uint16_t flags = mpEventData->mFlags.Get();
    if ((flags & kEventShuffle) != 0) {
        return ChooseSoundShufflePick(instance);
    }
    if ((flags & kEventTopToBottom) != 0) {
        return ChooseSoundTopToBottom(instance);
    }
    return ChooseSoundRandomPick(instance);
}

std::int8_t PlaceHolderSoundManager::Take(PlaceHolder* instance, const std::uint32_t position, const bool avoidRepeat) {
    CSoundData* sound = &Sounds(*mpEventData)[position];
    instance->Properties().mpSoundData = sound;
    if (avoidRepeat) {
        IncSoundIfSameAsLast(static_cast<std::int8_t>(position), instance->Properties());
    }
    FlagSoundAsPlayed(IndexOf(position), sound, instance);
    return IndexOf(position);
}

// With weights 30000, 20000 and 15535 and t = 39673 the sums are 30000 and 50000, so position 1 is
// taken. If that one is played and only unplayed ones are allowed, the walk goes on to position 2
// at 65535. A total below t gives Count(), and the callers fall back on FirstEligible.
std::uint32_t PlaceHolderSoundManager::FirstReaching(PlaceHolder* instance, const std::uint32_t t,
                                                     const bool unplayedOnly) const {
    const CSoundData* sounds = Sounds(*mpEventData);
    std::uint32_t sum = 0;
    for (std::uint32_t p = 0; p < Count(); ++p) {
        if (!Eligible(instance, p)) {
            continue;
        }
        const CSoundDataData* data = Variation(sounds[p]);
        sum += data != nullptr ? data->mWeight.Get() : 0;  // played sounds weigh in too
        if ((!unplayedOnly || !Played(instance, p)) && sum >= t) {
            return p;
        }
    }
    return Count();
}

std::uint32_t PlaceHolderSoundManager::FirstEligible(PlaceHolder* instance, const bool unplayedOnly) const {
    for (std::uint32_t p = 0; p < Count(); ++p) {
        if (Eligible(instance, p) && (!unplayedOnly || !Played(instance, p))) {
            return p;
        }
    }
    return Count();
}

std::int8_t PlaceHolderSoundManager::ChooseSoundRandomPick(PlaceHolder* instance) {
    const std::uint32_t t = DrawPickThreshold(mRandomSeed);
    if (Sounds(*mpEventData) == nullptr) {
        return -1;
    }
    if (const std::uint32_t p = FirstReaching(instance, t, false); p < Count()) {
        return Take(instance, p, true);
    }
    const std::uint32_t first = FirstEligible(instance, false);
    return first < Count() ? Take(instance, first, false) : -1;
}

std::int8_t PlaceHolderSoundManager::ChooseSoundShufflePick(PlaceHolder* instance) {
    const std::uint32_t t = DrawPickThreshold(mRandomSeed);
    if (Sounds(*mpEventData) == nullptr) {
        return 0;
    }
    // Within the first cycle the played marks alone rule out a repeat. Once a cycle has ended and
    // cleared them, the last sound could come up again at once, so the comparison with it is
    // switched on.
    const bool avoidRepeat = instance->Owner().IsEventFlagSet(kEventCycleReset);
    std::uint32_t p = FirstReaching(instance, t, true);
    if (p == Count()) {
        p = FirstEligible(instance, true);
    }
    if (p < Count()) {
        return Take(instance, p, avoidRepeat);
    }
    const std::uint32_t first = FirstEligible(instance, false);
    return first < Count() ? Take(instance, first, false) : -1;
}

std::int8_t PlaceHolderSoundManager::ChooseSoundTopToBottom(PlaceHolder* instance) {
    CSoundData* sounds = Sounds(*mpEventData);
    if (sounds == nullptr) {
        return -1;
    }
    PlaceHolder& owner = instance->Owner();
    // The marks stay until a call finds all eligible sounds played. With three such sounds, calls
    // one to three take positions 0, 1 and 2; the fourth clears the marks and takes 0 again.
    if (const std::uint32_t p = FirstEligible(instance, true); p < Count()) {
        owner.SetSoundFlag(IndexOf(p), &sounds[p], kSoundPlayed);  // without the cycle test
        instance->Properties().mpSoundData = &sounds[p];
        return IndexOf(p);
    }
    for (std::uint32_t p = 0; p < Count(); ++p) {
        owner.RemoveSoundFlag(IndexOf(p), &sounds[p], kSoundPlayed);
    }
    const std::uint32_t first = FirstEligible(instance, false);
    return first < Count() ? Take(instance, first, false) : -1;
}

// Compares list positions, not indices, and keeps the last one in the event record. With three
// sounds and 2 drawn right after 2, (2 + 1) % 3 gives position 0. Two sounds are left as drawn,
// since stepping on would make them strictly alternate.
void PlaceHolderSoundManager::IncSoundIfSameAsLast(std::int8_t position, PlaceHolderProperties& properties) {
    const std::uint32_t n = Count();
    if (n > 2 && static_cast<std::uint32_t>(position) == mpEventData->mLastSoundPlayedIdx.Get()) {
        position = static_cast<std::int8_t>((static_cast<std::uint32_t>(position) + 1) % n);
        properties.mpSoundData = &Sounds(*mpEventData)[position];
    }
    mpEventData->mLastSoundPlayedIdx.Set(static_cast<std::uint32_t>(position));
}

void PlaceHolderSoundManager::FlagSoundAsPlayed(const std::int8_t index, CSoundData* sound, PlaceHolder* instance) {
    instance->Owner().SetSoundFlag(index, sound, kSoundPlayed);
    CheckIfCycleComplete(instance);
}

// Start and stop sounds are left out of the test because Eligible keeps them out of the draws;
// counting them could keep a cycle from ending.
void PlaceHolderSoundManager::CheckIfCycleComplete(PlaceHolder* instance) {
    PlaceHolder& owner = instance->Owner();
    for (std::uint32_t p = 0; p < Count(); ++p) {
        if (!Played(instance, p) && !owner.IsStartOrStopSound(IndexOf(p))) {
            return;
        }
    }
    CycleReset(instance);
}

// The mark of the sound just taken is cleared with the others, so the next draw may name it again;
// kEventCycleReset makes ChooseSoundShufflePick compare with the last one from then on.
void PlaceHolderSoundManager::CycleReset(PlaceHolder* instance) {
    PlaceHolder& owner = instance->Owner();
    owner.SetEventFlag(kEventCycleReset);
    CSoundData* sounds = Sounds(*mpEventData);
    for (std::uint32_t p = 0; p < Count(); ++p) {
        owner.RemoveSoundFlag(IndexOf(p), &sounds[p], kSoundPlayed);
    }
}

CSampleData* PlaceHolderSamplePicker::ChooseSample(const std::int8_t soundIndex, PlaceHolderProperties& properties,
                                                   PlaceHolderSoundManager& state) {
    const CSoundData* sound = properties.mpSoundData;
    if (sound == nullptr || properties.mpCatContainer == nullptr || soundIndex < 0 ||
        static_cast<std::uint32_t>(soundIndex) >= kMaxSoundsPerEvent) {
        return nullptr;
    }
    CSampleData* samples = Samples(*sound);
    const std::uint32_t count = sound->mNumberOfSamples.Get();
    if (samples == nullptr || count == 0) {
        return nullptr;
    }
    if (count == 1) {
        return samples;
    }
    SoundInfo& info = state.mSoundInfo[static_cast<std::size_t>(soundIndex)];
    const std::uint32_t t = DrawPickThreshold(mRandomSeed);
    std::uint32_t position = count;
    // Each sample's own weight is held against t, not a running sum as for sounds: weights 20000,
    // 40000 and 65535 with t = 39673 give position 1. The second loop takes the first unplayed
    // sample when no weight reaches t.
    for (std::uint32_t i = 0; i < count && position == count; ++i) {
        if ((info.mSampleFlags[i] & kSoundInfoPlayed) == 0 && samples[i].mWeight.Get() >= t) {
            position = i;
        }
    }
    for (std::uint32_t i = 0; i < count && position == count; ++i) {
        if ((info.mSampleFlags[i] & kSoundInfoPlayed) == 0) {
            position = i;
        }
    }
    if (position == count) {
        return nullptr;
    }
    if ((info.mFlags & kSoundInfoSampleCycleReset) != 0) {
        if (count > 2 && static_cast<std::int32_t>(position) == properties.mLastSampleIndex) {
            position = (position + 1) % count;
        }
        properties.mLastSampleIndex = static_cast<std::int8_t>(position);
    }
    // The played mark goes into the instance's state too, so that one instance's samples cycle without a
    // repeat; the shared record's mark is kept for the record's readers.
    samples[position].mFlags.Set(samples[position].mFlags.Get() | kSoundInfoPlayed);
    info.mSampleFlags[position] |= kSoundInfoPlayed;
    bool all = true;
    for (std::uint32_t i = 0; i < count; ++i) {
        all = all && (info.mSampleFlags[i] & kSoundInfoPlayed) != 0;
    }
    // Clearing the marks as soon as the last sample is played leaves unplayed ones for the next
    // call, which would otherwise return null.
    if (all) {
        info.mFlags |= kSoundInfoSampleCycleReset;
        info.mSampleFlags.fill(0);
    }
    return &samples[position];
}

}  // namespace audio::BriselRT
