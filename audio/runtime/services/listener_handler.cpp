/*
 * Keeps the listener's vectors and passes them to the event runtime. Each setter stores its vector
 * and sends the whole set again, so changing front and then up sends twice, the first time with
 * the old up vector.
 */
#include "audio/runtime/services/listener_handler.h"

#include "audio/runtime/brisel/brisel_main.h"

namespace audio {

bool ListenerHandler::Init(BriselRT::BriselMain& runtime) {
    mpRuntime = &runtime;
    mPosition = {};
    mFront = {0.0f, 0.0f, 1.0f};
    mUp = {0.0f, 1.0f, 0.0f};
    mVelocity = {};
    Send();
    SetGameUnitsInMeters(1.0f);
    return true;
}

// Before the runtime has started nothing is sent, but the stored vectors go out with the next send
// after it.
void ListenerHandler::Send() {
    if (mpRuntime != nullptr && mpRuntime->IsStarted()) {
        (void)mpRuntime->GetBriselPlayer().SetListenerOrientation(0, 1, mPosition, mFront, mUp, mVelocity);
    }
}

void ListenerHandler::SetPosition(const float x, const float y, const float z) {
    mPosition = {x, y, z};
    Send();
}

void ListenerHandler::SetFront(const float x, const float y, const float z) {
    mFront = {x, y, z};
    Send();
}

void ListenerHandler::SetUp(const float x, const float y, const float z) {
    mUp = {x, y, z};
    Send();
}

// Unlike the vectors, the scale is not stored: a call before the runtime has started has no later
// effect.
void ListenerHandler::SetGameUnitsInMeters(const float units) {
    if (mpRuntime != nullptr && mpRuntime->IsStarted()) {
        (void)mpRuntime->SystemCommand(BriselRT::TbSysCommand::SetDistanceMapping(units));
    }
}

}  // namespace audio
