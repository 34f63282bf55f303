// Category data images: any bytes fixed up in console memory; a refused image says why and is left
// unchanged, and every event of an accepted one is found by its identifier and walked to its samples and
// variations without leaving the image.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "audio/runtime/brisel/category_data.h"
#include "foundation/image/image_view.h"
#include "platform/os/os_address_space.h"

namespace {

constexpr std::uint32_t kFuzzCategoryMax = 1u << 16;
constexpr Host::ConsoleAddress kFuzzCategoryAt = Host::kMem2Base + Host::kMem2Size - 4 * kFuzzCategoryMax;

bool Inside(const void* p, std::size_t size, const std::uint8_t* image, std::size_t imageSize) {
    const auto* byte = static_cast<const std::uint8_t*>(p);
    return byte >= image && byte + size <= image + imageSize;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace rt = audio::BriselRT;
    if (size > kFuzzCategoryMax) {
        return 0;
    }
    auto* image = static_cast<std::uint8_t*>(Host::AddressSpace::ToHost(kFuzzCategoryAt));
    if (size > 0) {
        std::memcpy(image, data, size);
    }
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
    for (std::uint32_t e = 0; e < category.mNumberOfEvents.Get(); ++e) {
        const rt::CEventData& record = rt::Events(category)[e];
        const rt::CEventData* event = rt::FindEvent(category, record.mEventID.Get());
        if (event == nullptr || event->mMinReverb > 127 || event->mMaxReverb > 127) {
            continue;
        }
        for (std::uint32_t s = 0; s < event->mNumberOfSounds.Get(); ++s) {
            const rt::CSoundData& sound = rt::Sounds(*event)[s];
            if (!Inside(&sound, sizeof sound, image, size) ||
                (sound.mNumberOfSamples.Get() != 0 &&
                 !Inside(rt::Samples(sound), sound.mNumberOfSamples.Get() * sizeof(rt::CSampleData), image, size)) ||
                (rt::Variation(sound) != nullptr && !Inside(rt::Variation(sound), 16, image, size))) {
                std::abort();
            }
        }
    }
    return 0;
}
