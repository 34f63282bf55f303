/*
 * Lays a category out in two passes: the first walks events, sounds and samples to give each part
 * its byte offset, the second fills the records inside one zeroed buffer. The offset tables link
 * the passes, so both must visit the layout in the same order and test the same conditions. Parts
 * point at each other by offset from the image start, and 0 stands for an absent part.
 */
#include "tools/sound/sound_category_writer.h"

#include <cstring>

#include "audio/runtime/brisel/category_data.h"

namespace Tools {

namespace {

namespace rt = audio::BriselRT;

// The reference points into the vector's own storage, so it holds only while the vector keeps its
// size. The image is therefore allocated in full before the first record is taken.
template <class T>
T& RecordAt(std::vector<std::uint8_t>& bytes, std::uint32_t offset) {
    return *reinterpret_cast<T*>(bytes.data() + offset);
}

}  // namespace

std::vector<std::uint8_t> WriteCategoryImage(const CategoryLayout& layout) {
    // Offsets of every part first, then the records in place.
    std::uint32_t at = rt::kCategoryImageMinSize;
    const std::uint32_t eventsAt = at;
    at += static_cast<std::uint32_t>(layout.events.size() * sizeof(rt::CEventData));
    std::vector<std::uint32_t> soundsAt;
    for (const CategoryEvent& event : layout.events) {
        // An event without sounds still gets an entry, which keeps soundsAt[e] in step with
        // events[e]. With 2 sounds in the first event and 1 in the second, the second entry lies
        // two CSoundData records after the first.
        soundsAt.push_back(at);
        at += static_cast<std::uint32_t>(event.sounds.size() * sizeof(rt::CSoundData));
    }
    std::vector<std::vector<std::uint32_t>> samplesAt(layout.events.size());
    std::vector<std::vector<std::uint32_t>> variationAt(layout.events.size());
    for (std::size_t e = 0; e < layout.events.size(); ++e) {
        for (const CategorySound& sound : layout.events[e].sounds) {
            samplesAt[e].push_back(at);
            at += static_cast<std::uint32_t>(sound.samples.size() * sizeof(rt::CSampleData));
            // Each sound's variation comes straight after its samples. Offset 0 can mean "none"
            // because the header occupies it.
            variationAt[e].push_back(sound.variation ? at : 0);
            at += sound.variation ? static_cast<std::uint32_t>(sizeof(rt::CSoundDataData)) : 0;
        }
    }
    const std::uint32_t nameAt = layout.bankName.empty() ? 0 : at;
    // The extra byte is the terminating zero, which the copy below takes along with the name.
    at += layout.bankName.empty() ? 0 : static_cast<std::uint32_t>(layout.bankName.size() + 1);
    // Rounds the size up to a multiple of four, so 101 bytes become 104. The zero fill covers the
    // padding and any field not set below.
    std::vector<std::uint8_t> bytes((at + 3) & ~3u, 0);

    auto& header = RecordAt<rt::CBankDataHeader>(bytes, 0);
    header.mFileType.Set(rt::kCategoryFileType);
    header.mVersion = rt::kCategoryVersion;
    header.mFlags = layout.bankFlags;
    header.mName.SetAddress(nameAt);
    if (nameAt != 0) {
        std::memcpy(bytes.data() + nameAt, layout.bankName.c_str(), layout.bankName.size() + 1);
    }
    auto& category = RecordAt<rt::CCategoryData>(bytes, rt::kCategoryRecordOffset);
    category.mNumberOfEvents.Set(static_cast<std::uint32_t>(layout.events.size()));
    category.mpEvents.SetAddress(layout.events.empty() ? 0 : eventsAt);
    category.mClass.Set(layout.categoryClass);
    for (std::size_t e = 0; e < layout.events.size(); ++e) {
        const CategoryEvent& in = layout.events[e];
        auto& out = RecordAt<rt::CEventData>(bytes, eventsAt + static_cast<std::uint32_t>(e * sizeof(rt::CEventData)));
        out.mEventID.Set(in.eventId);
        out.mNumberOfSounds.Set(static_cast<std::uint32_t>(in.sounds.size()));
        out.mPriority.Set(in.priority);
        out.mpSounds.SetAddress(in.sounds.empty() ? 0 : soundsAt[e]);
        out.mFlags.Set(in.flags);
        out.mInstanceLimit = in.instanceLimit;
        out.mMinRetriggerTime.Set(in.minRetriggerTime);
        out.mLoopFadeinTime.Set(in.loopFadeinTime);
        out.mLoopFadeoutTime.Set(in.loopFadeoutTime);
        out.mMinDistance = in.minDistance;
        out.mMaxDistance = in.maxDistance;
        out.mMaxDistanceGain = in.maxDistanceGain;
        out.mOffScreenDuckingVol = in.offScreenDuckingVol;
        out.mMinReverb = in.minReverb;
        out.mMaxReverb = in.maxReverb;
        for (std::size_t s = 0; s < in.sounds.size(); ++s) {
            const CategorySound& sound = in.sounds[s];
            auto& record =
                RecordAt<rt::CSoundData>(bytes, soundsAt[e] + static_cast<std::uint32_t>(s * sizeof(rt::CSoundData)));
            // The recorded offset of an empty list is where the next part begins, so an empty list
            // stores 0 instead.
            record.mpSamples.SetAddress(sound.samples.empty() ? 0 : samplesAt[e][s]);
            record.mFlags.Set(sound.flags);
            // The count field takes 16 bits, so a sound must have at most 65535 samples.
            record.mNumberOfSamples.Set(static_cast<std::uint16_t>(sound.samples.size()));
            record.mpData.SetAddress(variationAt[e][s]);
            for (std::size_t i = 0; i < sound.samples.size(); ++i) {
                auto& sample = RecordAt<rt::CSampleData>(
                    bytes, samplesAt[e][s] + static_cast<std::uint32_t>(i * sizeof(rt::CSampleData)));
                sample.mWeight.Set(sound.samples[i].weight);
                sample.mFlags.Set(sound.samples[i].flags);
                sample.mSampleIndex.Set(sound.samples[i].sampleIndex);
                sample.mNameHash.Set(sound.samples[i].nameHash);
            }
            if (sound.variation) {
                const CategoryVariation& v = *sound.variation;
                auto& data = RecordAt<rt::CSoundDataData>(bytes, variationAt[e][s]);
                data.mWeight.Set(v.weight);
                data.mMinTime.Set(v.minTime);
                data.mMaxTime.Set(v.maxTime);
                data.mMinVolume = v.minVolume;
                data.mMaxVolume = v.maxVolume;
                data.mMinPan = v.minPan;
                data.mMaxPan = v.maxPan;
                data.mMinPitch = v.minPitch;
                data.mMaxPitch = v.maxPitch;
            }
        }
    }
    return bytes;
}

}  // namespace Tools
