// The start screen: a row of dots counting up while the program is busy. Until drawing exists it
// only counts the frames it was asked for.
#pragma once
#include <cstdint>

class cStartScreen {
public:
    static cStartScreen* GetMe();
    void Next() { ++mFrames; }
    [[nodiscard]] std::uint32_t Frames() const { return mFrames; }

    std::uint32_t mActiveFlag = 1;        // 0 once the boot flow has hidden the screen
    std::uint32_t mTransitionedFlag = 0;  // bit value 1: hidden by the boot flow

private:
    std::uint32_t mFrames = 0;
};
