// The on-screen pointer of one player's remote: it follows the remote's infra-red cursor every render pass,
// kept inside the active render region, draws the player's pointer image and reports the select button.
// The front end's interface owns the four pointers, one per player, and hands them out by player.
#pragma once
#include <cstdint>

#include "foundation/maths/vector.h"

class cVNGameScenePointer {
public:
    static constexpr float kSize = 52.0f;                  // pixels on each side
    static constexpr std::int32_t kHiddenAfterPasses = 3;  // passes in a row without a cursor reading

    // Registers the player's pointer image (none for a null name) and its material; the second name is unused.
    void Init(long playerIndex, const char* textureName, const char* unused);
    void Deinit();
    void Enable(bool enabled);
    void Update() {}
    void SetToCentreOfScreen() {}
    // Each render pass: the cursor of the player's controller, clamped to the active render region.
    void RenderUpdate();
    // Queues the pointer image while the cursor has been seen within the last two passes.
    void Render() const;

    [[nodiscard]] const cVector& GetPosition() const { return mPosition; }
    [[nodiscard]] const cVector& GetPrevPosition() const { return mPrevPosition; }
    [[nodiscard]] bool IsOffScreen() const { return mOffScreenTime > 0; }
    [[nodiscard]] std::int32_t GetOffScreenTime() const { return mOffScreenTime; }
    // Start on the menu input or the select button on the game input, pressed in this step.
    [[nodiscard]] bool GetButtonPressed() const;
    [[nodiscard]] long GetPlayerIndex() const { return mPlayerIndex; }
    [[nodiscard]] const char* GetTextureName() const { return mpTextureName; }
    [[nodiscard]] std::uint32_t EnableCalls() const { return mEnableCalls; }

    // A scripted remote (tests, headless runs): stands in for the cursor reading and the button until the
    // next call; off the screen counts as one pass without a reading.
    void SetState(const cVector& position, bool buttonPressed, bool offScreen);

    bool mEnabled = false;

private:
    [[nodiscard]] std::int32_t Controller() const;

    cVector mPosition{0.0f, 0.0f, 0.0f, 0.0f};
    cVector mPrevPosition{0.0f, 0.0f, 0.0f, 0.0f};
    float mrSecondsHoldingAtMax = 0.0f;
    std::int32_t mOffScreenTime = 0;
    long mPlayerIndex = -1;
    std::int32_t mBaseTexture = -1;
    std::int16_t mBaseMaterialHandle = 0;  // none
    const char* mpTextureName = nullptr;
    std::uint32_t mEnableCalls = 0;
    bool mbScripted = false;
    bool mbScriptedPress = false;
};
