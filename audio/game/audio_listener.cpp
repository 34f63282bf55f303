/*
 * Copies three rows of the camera's view matrix into the audio listener, after Init has passed on
 * the unit scale.
 */
#include "audio/game/audio_listener.h"

#include "audio/runtime/services/listener_handler.h"
#include "world/camera_system/camera_manager.h"

void AudioListener::Init(audio::ListenerHandler* handler) {
    if (handler != nullptr) {
        handler->SetGameUnitsInMeters(mGameUnitsPerMeter);
    }
}

void AudioListener::Update(audio::ListenerHandler* handler) const {
    const CameraManager* camera = CameraManager::GetInstance();
    // With no handler or no camera yet, the listener keeps the position and axes it last had.
    if (handler == nullptr || camera == nullptr) {
        return;
    }
    const cMatrix& view = camera->GetViewMatrix();
    handler->SetPosition(view.wa.x, view.wa.y, view.wa.z);
    handler->SetFront(view.za.x, view.za.y, view.za.z);
    handler->SetUp(view.ya.x, view.ya.y, view.ya.z);
}
