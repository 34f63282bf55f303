// The listener's position and orientation, handed to the event runtime whenever one of them changes.
#pragma once

#include "audio/runtime/brisel/system_info.h"

namespace audio {

namespace BriselRT {
class BriselMain;
}

class ListenerHandler {
public:
    // At the origin facing +z with +y up, sent at once; one game unit to the metre.
    bool Init(BriselRT::BriselMain& runtime);
    bool DeInit() { return true; }
    void SetPosition(float x, float y, float z);
    void SetFront(float x, float y, float z);
    void SetUp(float x, float y, float z);
    void SetGameUnitsInMeters(float units);

private:
    void Send();

    BriselRT::BriselMain* mpRuntime = nullptr;
    BriselRT::TbSoundPosition mPosition;
    BriselRT::TbSoundPosition mFront{0.0f, 0.0f, 1.0f};
    BriselRT::TbSoundPosition mUp{0.0f, 1.0f, 0.0f};
    BriselRT::TbSoundPosition mVelocity;  // never set
};

}  // namespace audio
