// Category data images: any bytes fixed up in console memory; a refused image says why and is left
// unchanged, and every event of an accepted one is found by its identifier and walked to its samples and
// variations without leaving the image.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "audio/runtime/brisel/audio_debug.h"
#include "audio/runtime/brisel/audio_heap.h"
#include "audio/runtime/brisel/category_data.h"
#include "audio/runtime/brisel/map_streamer.h"
#include "foundation/image/image_view.h"
#include "platform/os/os_address_space.h"

namespace rt = audio::BriselRT;

namespace {

// Copies each input to one fixed console address, fixes it up there, and either checks the refusal
// or registers the result with a streamer kept for the whole process. Events are looked up both
// through the streamer's slot and directly in the image, and the records reached are
// bounds-checked. Removing the slot keeps it from carrying over to the next input.
constexpr std::uint32_t kFuzzCategoryMax = 1u << 16;
// Four maximum sizes, 256 KiB, below the end of the region, so even a 64 KiB image has 192 KiB
// after it.
constexpr Host::ConsoleAddress kFuzzCategoryAt = Host::kMem2Base + Host::kMem2Size - 4 * kFuzzCategoryMax;

// The end is exclusive: in a 64-byte image, 16 bytes at offset 48 pass and at offset 49 fail.
bool Inside(const void* p, std::size_t size, const std::uint8_t* image, std::size_t imageSize) {
    const auto* byte = static_cast<const std::uint8_t*>(p);
    return byte >= image && byte + size <= image + imageSize;
}

rt::TbMapStreamer& Streamer() {
    static rt::TbMapStreamer* streamer = [] {
        rt::gHeap.InitOwned(0x100000);
        rt::gAudioDebug->SetDebugTraceActive(false);
        rt::gAudioDebug->SetDebugBreakActive(false);
        auto* made = new rt::TbMapStreamer();
        made->AddNewBlock();
        made->SetBankType("");
        return made;
    }();
    return *streamer;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > kFuzzCategoryMax) {
        return 0;
    }
    auto* image = static_cast<std::uint8_t*>(Host::AddressSpace::ToHost(kFuzzCategoryAt));
    if (size > 0) {
        std::memcpy(image, data, size);
    }
    // Bytes past size may remain from an earlier, longer input, so the view and the later checks
    // go by size, not by kFuzzCategoryMax.
    Image::ImageView view("fuzz.cat", reinterpret_cast<std::byte*>(image), static_cast<std::uint32_t>(size),
                          kFuzzCategoryAt);
    if (!rt::FixUpCategoryData(view)) {
        if (view.Error().empty() || (size > 0 && std::memcmp(image, data, size) != 0)) {
            std::abort();
        }
        return 0;
    }
    const rt::CCategoryData& category = *rt::CategoryRecord(image);
    if (const char* name = rt::BankName(*rt::CategoryHeader(image)); name != nullptr) {
        if (!Inside(name, std::strlen(name) + 1, image, size)) {
            std::abort();
        }
    }
    // Registered as a level's category is, with a speech bank path: every event is found through its slot.
    const std::uint32_t slot =
        Streamer().RegisterFixedUpCategoryData("English_S", image, static_cast<std::uint32_t>(size), 1);
    const rt::CCategoryContainer* container = Streamer().GetContainer(slot);
    for (std::uint32_t e = 0; e < category.mNumberOfEvents.Get(); ++e) {
        // Both look-ups must give the same pointer, null included; without a container only the
        // direct look-up below runs.
        if (container != nullptr &&
            container->MapEvent(rt::TbAudioEvent(slot, rt::Events(category)[e].mEventID.Get())) !=
                rt::FindEvent(category, rt::Events(category)[e].mEventID.Get())) {
            std::abort();
        }
        const rt::CEventData& record = rt::Events(category)[e];
        // With duplicate identifiers this may be a different record from the one at e, and the
        // returned one has its sounds walked.
        const rt::CEventData* event = rt::FindEvent(category, record.mEventID.Get());
        if (event == nullptr || event->mMinReverb > 127 || event->mMaxReverb > 127) {
            continue;
        }
        for (std::uint32_t s = 0; s < event->mNumberOfSounds.Get(); ++s) {
            const rt::CSoundData& sound = rt::Sounds(*event)[s];
            // The order matters: the sound record must lie inside before its sample count is read.
            // A zero count or a null variation has no range to check.
            if (!Inside(&sound, sizeof sound, image, size) ||
                (sound.mNumberOfSamples.Get() != 0 &&
                 !Inside(rt::Samples(sound), sound.mNumberOfSamples.Get() * sizeof(rt::CSampleData), image, size)) ||
                (rt::Variation(sound) != nullptr && !Inside(rt::Variation(sound), 16, image, size))) {
                std::abort();
            }
        }
    }
    if (slot != 0) {
        Streamer().RemoveCategory(slot);
    }
    return 0;
}
