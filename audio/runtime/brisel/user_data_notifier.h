// The one receiver of the user-data blocks that lead streamed sound sections (subtitles, lip-sync).
#pragma once

namespace audio {

class IUserDataNotifier {
public:
    virtual ~IUserDataNotifier() = default;
    // The whole chunk, header included; valid only for the call.
    virtual void UserDataNotify(void* block, int size) = 0;
};

extern IUserDataNotifier* g_pUserDataNotifier;

// Replaces any receiver registered before; null unregisters.
void RegisterUserDataNotifier(IUserDataNotifier* notifier);

}  // namespace audio
