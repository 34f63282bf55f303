// Music project files: any bytes taken in as a project (copied to 4-byte alignment, as the asset system
// hands them over); when taken, every track's and event's name is read and every hash word checked against
// its name. A file is either refused or read whole, and nothing is read past it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "audio/runtime/services/audio_services.h"
#include "audio/runtime/services/path_project_info.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint32_t> words(size / 4 + 1, 0);
    std::memcpy(words.data(), data, size);
    audio::PathProjectInfo project;
    char why[128] = {};
    if (!project.SetData(reinterpret_cast<std::uint8_t*>(words.data()), static_cast<std::uint32_t>(size), why)) {
        return why[0] != '\0' ? 0 : (std::abort(), 0);
    }
    for (std::uint32_t i = 0; i < project.TrackCount(); ++i) {
        const audio::PathTrackInfo track = project.Track(i);
        if (track.mName == nullptr || track.mNameHash != audio::AudioServicesHandler::MakeHash(track.mName)) {
            std::abort();
        }
    }
    for (std::uint32_t i = 0; i < project.EventCount(); ++i) {
        const audio::PathEventInfo event = project.Event(i);
        if (event.mName == nullptr || event.mNameHash != audio::AudioServicesHandler::MakeHash(event.mName)) {
            std::abort();
        }
    }
    return std::strlen(project.Name()) < size ? 0 : (std::abort(), 0);
}
