// The on-screen pointer of one player's remote: its enabled flag, where it points in pixels of the
// active render region, its button and whether it is off the screen. The least form keeps the state the
// front end reads; the remote tracking and drawing come with the board scene's pointer.
#pragma once
#include <cstdint>

#include "foundation/maths/vector.h"

class cVNGameScenePointer {
public:
    void Init(const long playerIndex, const char* textureName, const char* /*unused*/) {
        mPlayerIndex = playerIndex;
        mpTextureName = textureName;
        mEnabled = false;
    }
    void Deinit() { mEnabled = false; }
    void Enable(const bool enabled) {
        mEnabled = enabled;
        ++mEnableCalls;
    }
    void Update() {}
    void RenderUpdate() {}
    void Render() {}
    [[nodiscard]] const cVector& GetPosition() const { return mPosition; }
    [[nodiscard]] bool GetButtonPressed() const { return mButtonPressed; }
    [[nodiscard]] bool IsOffScreen() const { return mOffScreen; }
    [[nodiscard]] long GetPlayerIndex() const { return mPlayerIndex; }
    [[nodiscard]] const char* GetTextureName() const { return mpTextureName; }
    [[nodiscard]] std::uint32_t EnableCalls() const { return mEnableCalls; }

    // Where the remote points; set by the remote's reader.
    void SetState(const cVector& position, const bool buttonPressed, const bool offScreen) {
        mPosition = position;
        mButtonPressed = buttonPressed;
        mOffScreen = offScreen;
    }

    bool mEnabled = false;

private:
    cVector mPosition{0.0f, 0.0f, 0.0f, 0.0f};
    long mPlayerIndex = -1;
    const char* mpTextureName = nullptr;
    bool mButtonPressed = false;
    bool mOffScreen = true;
    std::uint32_t mEnableCalls = 0;
};
