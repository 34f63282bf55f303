/*
 * Holds the console's settings in process-wide atomics, which the SC getters read and the
 * SystemConfig setters overwrite. SCInit only raises a flag: settings can be set before it, and it
 * does not put them back to their defaults.
 */
#include "platform/sc/sc.h"

#include <atomic>

namespace {
std::atomic<bool> gInitialised{false};
std::atomic<std::uint8_t> gLanguage{SC_LANG_ENGLISH};
std::atomic<std::uint8_t> gEuRgb60{0};
std::atomic<std::uint8_t> gProgressive{0};
std::atomic<std::uint8_t> gAspect{0};
}  // namespace

void SCInit() {
    gInitialised = true;
}
bool SCIsInitialised() {
    return gInitialised;
}

std::uint8_t SCGetLanguage() {
    return gLanguage.load();
}
std::uint8_t SCGetEuRgb60Mode() {
    return gEuRgb60.load();
}
std::uint8_t SCGetProgressiveMode() {
    return gProgressive.load();
}
std::uint8_t SCGetAspectRatio() {
    return gAspect.load();
}

namespace Host {

// Stored without a range check, as in the other setters; the getter returns whatever was set last.
void SystemConfig::SetLanguage(std::uint8_t language) {
    gLanguage.store(language);
}
void SystemConfig::SetEuRgb60Mode(std::uint8_t mode) {
    gEuRgb60.store(mode);
}
void SystemConfig::SetProgressiveMode(std::uint8_t mode) {
    gProgressive.store(mode);
}
void SystemConfig::SetAspectRatio(std::uint8_t ratio) {
    gAspect.store(ratio);
}

}  // namespace Host
