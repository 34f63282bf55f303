/*
 * Fills the small category image that a single line is played from. Init links the records by
 * console address and sets the values that stay the same. PrepareForPlaying then rewrites the
 * image in place for each line, starting from the defaults and laying the element's patch over
 * them. PrepareAs2d adjusts the result and must therefore come after it.
 */
#include "audio/game/speech_line_image.h"

#include <cstddef>
#include <cstdio>

#include "audio/game/speech_element.h"
#include "platform/os/os_address_space.h"

// The size given at registration must end exactly where the name buffer starts, so a change to the
// records above it has to change the constant too.
static_assert(offsetof(DummyBRISELData, m_BankName) == kDummyBRISELImageSize);

namespace {

template <class T>
void Point(Image::Ptr32<T>& field, const void* target) {
    field.SetAddress(Host::AddressSpace::ToConsole(target));
}

}  // namespace

void DummyBRISELData::Init(const char* bankName, bool smallRoom) {
    m_BankData.mFileType = audio::BriselRT::kCategoryFileType;
    m_BankData.mVersion = 12;
    m_BankData.mFlags = 2;
    Point(m_BankData.mName, m_BankName.data());
    m_CategoryData.mNumberOfEvents = 1;
    Point(m_CategoryData.mpEvents, &m_EventData);
    m_CategoryData.mClass = kClass;
    Point(m_EventData.mpSounds, &m_SoundData);
    Point(m_SoundData.mpSamples, &m_SampleData);
    Point(m_SoundData.mpData, &m_SoundDataData);
    m_SampleData.mWeight = 1000;
    m_SampleData.mFlags = 0;
    m_SampleData.mBankIndex = 1;
    SetBankName(bankName);
    SetDefaults(smallRoom);
}

// Only the buffer's contents change, so the pointer set in Init stays valid. A name that is too
// long is cut and still terminated.
void DummyBRISELData::SetBankName(const char* name) {
    std::snprintf(m_BankName.data(), m_BankName.size(), "%s", name);
}

void DummyBRISELData::SetDefaults(bool smallRoom) {
    audio::BriselRT::CEventData& event = m_EventData;
    event.mNumberOfSounds = 1;
    event.mPriority = 6000;
    event.mFlags = kEventFlags;
    event.mCurrentlyPlaying = 0;
    event.mInstanceLimit = 0;
    event.mLastSoundPlayedIdx = 0;
    event.mTimeLastPlayed = 0;
    event.mMinRetriggerTime = 0;
    event.mLoopFadeinTime = 0;
    event.mLoopFadeoutTime = 0;
    event.mMinDistance = 5;
    event.mMaxDistance = 24;
    event.mMaxDistanceGain = 0;
    event.mOffScreenDuckingVol = 50;
    event.mMinReverb = smallRoom ? kMinReverbSmallRoom : kMinReverb;
    event.mMaxReverb = 100;
    m_SoundData.mFlags = 0x42;
    m_SoundData.mNumberOfSamples = 1;
    audio::BriselRT::CSoundDataData& variation = m_SoundDataData;
    variation.mWeight = 1000;
    variation.mMinTime = 0;
    variation.mMaxTime = 0;
    variation.mMinVolume = 0;
    variation.mMaxVolume = 75;
    variation.mMinPan = 50;
    variation.mMaxPan = 50;
    variation.mMinPitch = 0;
    variation.mMaxPitch = 0;
}

// Restoring the defaults first clears what the previous line left, including the 2-D flag and its
// reverb limit. They do not cover the bank name and slot, so a null name or a slot of -1 keeps the
// ones already there. Event and sample both carry the id, which is also what the emitter is asked
// to play.
void DummyBRISELData::PrepareForPlaying(std::uint32_t id, const Vorble2Element* element,
                                        const Vorble2Format::BriselPatch* patches, const char* bankName,
                                        std::int32_t bankExists, bool smallRoom) {
    m_EventData.mEventID = id;
    m_SampleData.mNameHash = id;
    m_SampleData.mSampleIndex = 0;
    SetDefaults(smallRoom);
    if (patches != nullptr && element != nullptr) {
        const Vorble2Format::BriselPatch& patch = patches[element->m_BriselPatchIndex];
        m_EventData.mMinDistance = patch.m_MinDistance;
        m_EventData.mMaxDistance = patch.m_MaxDistance;
        m_EventData.mOffScreenDuckingVol = patch.m_DuckVolume;
        m_SoundDataData.mMaxVolume = patch.m_MaxVolume;
        m_SoundDataData.mMinPitch = patch.m_MinPitch;
        m_SoundDataData.mMaxPitch = patch.m_MaxPitch;
    } else {
        PrepareAs2d();
    }
    if (bankName != nullptr) {
        SetBankName(bankName);
    }
    if (bankExists != -1) {
        m_SampleData.mBankIndex = static_cast<std::uint16_t>(bankExists);
    }
    // Runs after the patch, since it needs the final volume: a patch with maximum 60 and duck 30
    // ends with 60, or keeps 30 when the element has kKeepDuckVolume.
    if (element == nullptr || !element->Has(Vorble2Format::kKeepDuckVolume)) {
        m_EventData.mOffScreenDuckingVol = m_SoundDataData.mMaxVolume;
    }
}

// Adding the flag to the default 0x0824 gives 0x0A24. Equal reverb limits leave no range between
// them. The next SetDefaults undoes both.
void DummyBRISELData::PrepareAs2d() {
    m_EventData.mFlags = static_cast<std::uint16_t>(m_EventData.mFlags.Get() | kFlag2d);
    m_EventData.mMaxReverb = m_EventData.mMinReverb;
}
