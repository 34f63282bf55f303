#include "platform/sc/sc.h"

#include <atomic>

namespace {
std::atomic<bool> gInitialised{false};
std::atomic<std::uint8_t> gLanguage{SC_LANG_ENGLISH};
}  // namespace

void SCInit() { gInitialised = true; }
bool SCIsInitialised() { return gInitialised; }

std::uint8_t SCGetLanguage() { return gLanguage.load(); }

namespace Host {

void SystemConfig::SetLanguage(std::uint8_t language) { gLanguage.store(language); }

}  // namespace Host
