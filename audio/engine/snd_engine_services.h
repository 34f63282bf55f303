// The sound engine's face to lower subsystems (the movie player's streamed sound): installed while the
// engine runs.
#pragma once
#include "audio/engine/sound_engine_services.h"

namespace Snd {

class EngineServices final : public iSoundEngineServices {
public:
    [[nodiscard]] bool IsInited() const override;
    void PlaySetDef(SNDPLAYOPTS* options) override;
    [[nodiscard]] int OutputLatency() const override;
    int StreamCreateTap(STREAMHANDLE tap, const SNDPLAYOPTS& options, int channels, int milliseconds, void* buffer,
                        int size) override;
    void StreamDestroy(int stream) override;
    void StreamModifyHold(int request, int hold) override;
    [[nodiscard]] int StreamOverheadTap(int channels, int milliseconds) const override;
    void StreamPitchMult(int stream, int multiplier) override;
    int StreamQueueRequestId(int stream, int after, int chunkStreamRequest) override;
    [[nodiscard]] int StreamStatus(int stream) const override;
    [[nodiscard]] int RequestStatus(int request) const override;
    void EnterCritical() override;
    void LeaveCritical() override;
};

// Installs the engine's services (when none are installed) and takes them out again.
void InstallEngineServices();
void RemoveEngineServices();

}  // namespace Snd
