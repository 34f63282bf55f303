// The console's HOME-button menu library, our own stand-in: the game hands it its layout, sound,
// message and configuration files and drives it frame by frame; the headless backend draws nothing and
// answers, after some frames, the button its configuration file names.
#pragma once
#include <cstdint>

#include "platform/wpad/kpad.h"

enum HBMSelectBtnNum : std::int32_t {
    HBM_SELECT_NULL = -1,
    HBM_SELECT_HOMEBTN = 0,  // back to the game
    HBM_SELECT_BTN1 = 1,     // to the system menu
    HBM_SELECT_BTN2 = 2,     // reset
};

using HBMSoundCallback = int (*)(int event, int num);

struct HBMDataInfo {
    const void* layoutBuf = nullptr;
    const void* spkSeBuf = nullptr;
    const void* msgBuf = nullptr;
    const void* configBuf = nullptr;  // "key=value" lines: select (the answer), frames (the wait)
    void* mem = nullptr;
    HBMSoundCallback sound_callback = nullptr;
    std::int32_t backFlag = 0;
    std::int32_t region = 0;
    std::int32_t cursor = 0;
    std::int32_t messageFlag = 0;
    std::uint32_t configBufSize = 0;
    std::uint32_t memSize = 0;
    float frameDelta = 1.0f;
    float adjust_x = 1.0f;
    float adjust_y = 1.0f;
    void* pAllocator = nullptr;
};

struct HBMKPadData {
    KPADStatus* kpad = nullptr;  // null: no controller on the channel
    float pos_x = 0.0f;
    float pos_y = 0.0f;
    std::uint32_t use_devtype = 0;
};

struct HBMControllerData {
    HBMKPadData wiiCon[4];
};

// Refused (nothing created) without a record or work memory.
void HBMCreate(const HBMDataInfo* info);
void HBMDelete();
void HBMInit();
void HBMSetAdjustFlag(bool wide);
void HBMCreateSound(const void* soundData, void* memBuf, std::uint32_t memSize);
void HBMDeleteSound();
void HBMUpdateSound();
// One frame of the menu; HBM_SELECT_NULL until a button is chosen.
std::int32_t HBMCalc(const HBMControllerData* controller);
[[nodiscard]] std::int32_t HBMGetSelectBtnNum();
void HBMDraw();
