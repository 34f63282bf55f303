/*
 * Passes root regions and leak-check requests on to LeakSanitizer when the build has
 * AddressSanitizer; in other builds both functions have empty bodies, so callers need no
 * conditionals of their own.
 */
#include "platform/os/os_leak_check.h"

#if defined(__SANITIZE_ADDRESS__)
#define VANTOR_LEAK_CHECK 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VANTOR_LEAK_CHECK 1
#endif
#endif

#if defined(VANTOR_LEAK_CHECK)
#include <sanitizer/lsan_interface.h>
#endif

namespace Host {

void AddLeakRoots([[maybe_unused]] const void* begin, [[maybe_unused]] std::size_t size) {
#if defined(VANTOR_LEAK_CHECK)
    __lsan_register_root_region(begin, size);
#endif
}

void CheckForLeaks() {
#if defined(VANTOR_LEAK_CHECK)
    __lsan_do_leak_check();
#endif
}

}  // namespace Host
