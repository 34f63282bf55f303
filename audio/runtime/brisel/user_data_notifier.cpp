/*
 * Keeps the single global receiver pointer; registering overwrites it without deleting the
 * previous receiver.
 */
#include "audio/runtime/brisel/user_data_notifier.h"

namespace audio {

IUserDataNotifier* g_pUserDataNotifier = nullptr;

void RegisterUserDataNotifier(IUserDataNotifier* notifier) {
    g_pUserDataNotifier = notifier;
}

}  // namespace audio
