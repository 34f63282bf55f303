// Plays short samples on the speaker of each remote.
#pragma once
#include <cstdint>

class WiimoteSpeaker {
public:
    [[nodiscard]] static WiimoteSpeaker* Instance() { return ms_pInstance; }
    void StopAllSounds() {}

private:
    static inline WiimoteSpeaker* ms_pInstance = nullptr;
};
