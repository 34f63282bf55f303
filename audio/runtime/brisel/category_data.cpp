/*
 * Validates a big-endian category image and turns the offsets stored in it into console addresses
 * in place. FixUpCategoryData first walks from the header through events and sounds to samples and
 * variation records without changing any of them; only when that walk passes does a second one
 * relocate the pointers. The record accessors and FindEvent translate the stored addresses into
 * host pointers, so they need an image that has been fixed up. ModifyLocBankName stands apart and
 * only edits a bank name string.
 */
#include "audio/runtime/brisel/category_data.h"

#include <cstring>
#include <string>
#include <vector>

#include "platform/os/os_address_space.h"

namespace audio::BriselRT {

namespace {

// The image is checked before anything is written: every record that the fix-up rewrites must lie
// inside the image and apart from every other, so that no field is relocated twice; samples and
// variations may be shared between sounds but must not lie across a rewritten record.
class CategoryCheck {
public:
    explicit CategoryCheck(Image::ImageView& view) : mView(view), mOwner(view.Size(), kFree) {}

    bool Run() {
        // The header takes 8 bytes and the category record 12, so 20 bytes is the least that the
        // steps below can examine.
        if (mView.Size() < kCategoryImageMinSize) {
            mView.Fail(0, "category image shorter than its header");
            return false;
        }
        const auto* header = mView.At<CBankDataHeader>(0);
        if (header == nullptr || header->mVersion != kCategoryVersion) {
            mView.Fail(2, "category version " + std::to_string(header != nullptr ? header->mVersion : 0) + " is not " +
                              std::to_string(kCategoryVersion));
            return false;
        }
        if (header->mFileType.Get() != kCategoryFileType) {
            mView.Fail(0, "not a category image (file type " + std::to_string(header->mFileType.Get()) + ")");
            return false;
        }
        // Bytes 0 to 19 are claimed first. A list with a nonzero count and offset 0 then collides
        // with the header and is refused, so a null list pointer can't pass with records to
        // follow.
        if (!Claim(0, kCategoryImageMinSize, kRewritten) || !CheckName(header->mName.Address())) {
            return false;
        }
        const auto* category = mView.At<CCategoryData>(kCategoryRecordOffset);
        const std::uint32_t events = category->mNumberOfEvents.Get();
        const std::uint32_t first = category->mpEvents.Address();
        if (events == 0) {
            return Unfollowed(kCategoryRecordOffset, first);
        }
        // The division bounds the count before it is multiplied by 48, so the 32-bit product can't
        // wrap. At has to come before Claim, which indexes mOwner without a bounds test of its
        // own.
        if (events > mView.Size() / sizeof(CEventData) || mView.At<CEventData>(first, events) == nullptr ||
            !Claim(first, events * static_cast<std::uint32_t>(sizeof(CEventData)), kRewritten)) {
            return Refuse(kCategoryRecordOffset, "bad event list");
        }
        for (std::uint32_t i = 0; i < events; ++i) {
            // The list was validated as a whole above, which is why CheckEvent uses its At result
            // without a null test.
            if (!CheckEvent(first + i * static_cast<std::uint32_t>(sizeof(CEventData)))) {
                return false;
            }
        }
        return true;
    }

private:
    enum : std::uint8_t { kFree, kRewritten, kShared };

    bool Refuse(std::uint32_t offset, const std::string& what) {
        mView.Fail(offset, what);
        return false;
    }

    // Rewritten records own their bytes alone; shared ones may only meet other shared ones.
    bool Claim(std::uint32_t offset, std::uint32_t size, std::uint8_t kind) {
        // Two sounds naming the same two samples at 0x100 mark those 32 bytes kShared twice and
        // pass; an event list reaching into them is refused, whichever claim came first. Marks
        // left behind by a failed claim don't matter, because the failure ends the whole check.
        for (std::uint32_t i = offset; i < offset + size; ++i) {
            if (mOwner[i] == kRewritten || (mOwner[i] == kShared && kind == kRewritten)) {
                return Refuse(offset, "records overlap");
            }
            mOwner[i] = kind;
        }
        return true;
    }

    // An offset with nothing behind it is relocated all the same: it must still lie inside the image.
    bool Unfollowed(std::uint32_t at, std::uint32_t offset) {
        // An offset equal to the size passes: it designates the end of the image, and no record is
        // read through it.
        return offset <= mView.Size() || Refuse(at, "offset past the end");
    }

    bool CheckName(std::uint32_t offset) {
        if (offset == 0) {
            return true;
        }
        const char* name = mView.StringAt(offset);
        if (name == nullptr) {
            return false;
        }
        // The terminator needs a place in the buffer too, so 255 characters pass and 256 don't.
        if (std::strlen(name) >= kBankNameBuffer) {
            return Refuse(offset, "bank name longer than 255 characters");
        }
        return true;
    }

    bool CheckEvent(std::uint32_t at) {
        const auto* event = mView.At<CEventData>(at);
        const std::uint32_t sounds = event->mNumberOfSounds.Get();
        // The limit also keeps the size product below small: ten sounds of 12 bytes take 120.
        if (sounds > kMaxSoundsPerEvent) {
            return Refuse(at, "event with " + std::to_string(sounds) + " sounds (at most 10)");
        }
        const std::uint32_t first = event->mpSounds.Address();
        if (sounds == 0) {
            return Unfollowed(at, first);
        }
        if (mView.At<CSoundData>(first, sounds) == nullptr ||
            !Claim(first, sounds * static_cast<std::uint32_t>(sizeof(CSoundData)), kRewritten)) {
            return Refuse(at, "bad sound list");
        }
        for (std::uint32_t i = 0; i < sounds; ++i) {
            if (!CheckSound(first + i * static_cast<std::uint32_t>(sizeof(CSoundData)))) {
                return false;
            }
        }
        return true;
    }

    bool CheckSound(std::uint32_t at) {
        const auto* sound = mView.At<CSoundData>(at);
        const std::uint32_t samples = sound->mNumberOfSamples.Get();
        if (samples > kMaxSamplesPerSound) {
            return Refuse(at, "sound with " + std::to_string(samples) + " samples (at most 10)");
        }
        const std::uint32_t first = sound->mpSamples.Address();
        if (samples == 0 && !Unfollowed(at, first)) {
            return false;
        }
        if (samples != 0) {
            // Claimed as kShared because the fix-up writes nothing inside a sample, so several
            // sounds can use one list.
            if (mView.At<CSampleData>(first, samples) == nullptr ||
                !Claim(first, samples * static_cast<std::uint32_t>(sizeof(CSampleData)), kShared)) {
                return Refuse(at, "bad sample list");
            }
        }
        const std::uint32_t data = sound->mpData.Address();
        // Offset 0 means the sound has no variation record, which is accepted.
        if (data != 0 && (mView.At<CSoundDataData>(data) == nullptr ||
                          !Claim(data, static_cast<std::uint32_t>(sizeof(CSoundDataData)), kShared))) {
            return Refuse(at, "bad variation record");
        }
        return true;
    }

    Image::ImageView& mView;
    // One entry for each image byte, indexed by offset, holding the kind of record that has
    // claimed it.
    std::vector<std::uint8_t> mOwner;
};

// Adds the base in place, so a second pass over the same field would add it twice. With base
// 0x80001000, offset 0x14 becomes 0x80001014; a null field stays null.
template <class T>
void Relocate(Ptr32<T>& field, const Image::ConsoleAddress base) {
    if (!field.IsNull()) {
        field.SetAddress(field.Address() + base);
    }
}

// The field must already hold a console address; before the fix-up it holds an image offset, which
// would be translated as if it were an address.
template <class T>
T* HostOf(const Ptr32<T>& field) {
    return static_cast<T*>(Host::AddressSpace::ToHost(field.Address()));
}

}  // namespace

bool FixUpCategoryData(Image::ImageView& view) {
    if (view.Address() == 0) {
        view.Fail(0, "category image is not in console memory");
        return false;
    }
    if (!CategoryCheck(view).Run()) {
        return false;
    }
    const Image::ConsoleAddress base = view.Address();
    auto* header = view.At<CBankDataHeader>(0);
    auto* category = view.At<CCategoryData>(kCategoryRecordOffset);
    const std::uint32_t events = category->mNumberOfEvents.Get();
    // Resolved before the Relocate calls, since At takes an offset into the image and the field
    // holds an address afterwards. The same order applies to each event's sounds below.
    CEventData* event = events != 0 ? view.At<CEventData>(category->mpEvents.Address(), events) : nullptr;
    Relocate(header->mName, base);
    Relocate(category->mpEvents, base);
    for (std::uint32_t i = 0; i < events; ++i, ++event) {
        const std::uint32_t sounds = event->mNumberOfSounds.Get();
        CSoundData* sound = sounds != 0 ? view.At<CSoundData>(event->mpSounds.Address(), sounds) : nullptr;
        Relocate(event->mpSounds, base);
        // Values above the limit are lowered in the image itself: 200 becomes 127, while 90 stays.
        if (event->mMinReverb > kMaxReverbSend) {
            event->mMinReverb = kMaxReverbSend;
        }
        if (event->mMaxReverb > kMaxReverbSend) {
            event->mMaxReverb = kMaxReverbSend;
        }
        for (std::uint32_t s = 0; s < sounds; ++s, ++sound) {
            // The walk stops here because samples and variation records contain no pointers.
            Relocate(sound->mpSamples, base);
            Relocate(sound->mpData, base);
        }
    }
    return true;
}

CEventData* FindEvent(const CCategoryData& category, const std::uint32_t eventId) {
    if (eventId == 0) {
        return nullptr;
    }
    CEventData* events = Events(category);
    for (std::uint32_t i = 0; i < category.mNumberOfEvents.Get(); ++i) {
        // The first record with the identifier decides: if it has no sounds the result is null,
        // even when a later record repeats the identifier.
        if (events[i].mEventID.Get() == eventId) {
            return events[i].mNumberOfSounds.Get() != 0 ? &events[i] : nullptr;
        }
    }
    return nullptr;
}

bool ModifyLocBankName(const char* bankPath, std::string& name) {
    const std::size_t underscore = name.rfind('_');
    // The size test keeps a name ending in an underscore from being indexed past its last
    // character. With the path "fr/Voices", "Game/Voices_S1" is cut to "Game/", becomes
    // "Game/Localised/" and ends as "Game/Localised/fr/Voices"; a name without a slash is replaced
    // entirely.
    if (bankPath != nullptr && underscore != std::string::npos && underscore + 1 < name.size() &&
        name[underscore + 1] == 'S') {
        const std::size_t slash = name.find_last_of("/\\");
        name.resize(slash == std::string::npos ? 0 : slash + 1);
        if (name == "Game/") {
            name += "Localised/";
        }
        name += bankPath;
    }
    return name.size() < kBankNameBuffer;
}

const CBankDataHeader* CategoryHeader(const void* image) {
    return static_cast<const CBankDataHeader*>(image);
}

CCategoryData* CategoryRecord(void* image) {
    return reinterpret_cast<CCategoryData*>(static_cast<unsigned char*>(image) + kCategoryRecordOffset);
}

CEventData* Events(const CCategoryData& category) {
    return HostOf(category.mpEvents);
}

CSoundData* Sounds(const CEventData& event) {
    return HostOf(event.mpSounds);
}

CSampleData* Samples(const CSoundData& sound) {
    return HostOf(sound.mpSamples);
}

const CSoundDataData* Variation(const CSoundData& sound) {
    return HostOf(sound.mpData);
}

CSoundDataData* Variation(CSoundData& sound) {
    return HostOf(sound.mpData);
}

const char* BankName(const CBankDataHeader& header) {
    return HostOf(header.mName);
}

}  // namespace audio::BriselRT
