/*
 * Delivers the current screen as a PNG, to a named file or to a callback, and returns false if it
 * cannot.
 */
#include <cstdint>
#include <limits>
#include <vector>

#include "platform/gx/screen_picture.h"
#include "render/shader/scene.h"

bool Scene::ScreenDump(const char* path) {
    return path != nullptr && path[0] != '\0' && Host::WriteScreenPng(path);
}

bool Scene::ScreenDump(ScreenDumpWriter write) {
    std::vector<std::uint8_t> png;
    // The callback takes the size as an int, so a larger picture is refused.
    if (write == nullptr || !Host::EncodeScreenPng(png) || png.size() > std::numeric_limits<int>::max()) {
        return false;
    }
    write(reinterpret_cast<const char*>(png.data()), static_cast<int>(png.size()));
    return true;
}
