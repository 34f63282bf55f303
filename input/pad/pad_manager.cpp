/*
 * Reads the Wii remotes through KPAD and WPAD and turns each channel's first sample into a data
 * record and a smoothed pointer. Init allocates the buffers and installs the connect hook, which
 * records the controller kind in cType; nearly every other method uses that kind to choose a
 * buffer. Update calls ReadKPAD to gather the samples with interrupts off, then fills the records
 * and moves the pointers. The remaining methods hand out this state or send pointer, motor and
 * information requests to the library. All state is static and shared, with one entry per channel.
 */
#include "input/pad/pad_manager.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "foundation/memory/global_allocator.h"
#include "framework/services/shader_core_services.h"
#include "platform/os/os_interrupt.h"

namespace pad_manager {

constexpr std::int8_t kErrTransfer = WPAD_ERR_TRANSFER;
// Stretches the Nunchuk stick after clamping: a reading of 50 becomes 85.
constexpr float kStickScale = 1.7f;
constexpr int kAccClamp = 512;
// Distance in virtual pixels within which older pointer positions count as hand tremor.
constexpr float kWobbleTolerance = 20.0f;
// Share of the new average in the cursor position; the previous position supplies the other 0.3.
constexpr float kLerpWiiCursorPos = 0.7f;

// Returns null when the allocation fails, without touching memory.
void* AllocZeroed(std::size_t bytes, const char* name) {
    void* block = KRELL::GlobalAllocator::GetSingleton()->Alloc(bytes, name, 0);
    if (block != nullptr) {
        std::memset(block, 0, bytes);
    }
    return block;
}

// 512 x 64 does not fit a signed 16-bit field: the one reading of exactly +512 saturates.
std::int16_t ScaledAcc(std::int16_t raw) {
    // 100 gives 6400, and 600 is cut to 512 first. -512 gives -32768, which just fits.
    const int clamped = std::clamp(static_cast<int>(raw), -kAccClamp, kAccClamp);
    return static_cast<std::int16_t>(std::min(clamped * 64, 32767));
}

// Does nothing when called; samples are fetched by Update instead.
void SamplingCallback(std::int32_t) {}

// The active render region's virtual size; zero when no renderer is there.
void VirtualSize(int& w, int& h) {
    w = 0;
    h = 0;
    if (const iShaderCoreServices* shader = Service<iShaderCoreServices>::Get()) {
        shader->ActiveRegionVirtualSize(w, h);
    }
}

}  // namespace pad_manager

// WiiPADAlloc and WiiPADFree are the pair given to WPADRegisterAllocator, so the library's memory
// comes from and returns to the global allocator.
void* WiiPADAlloc(std::uint32_t size) {
    return KRELL::GlobalAllocator::GetSingleton()->Alloc(size, "Wii-WPAD", 0);
}

std::uint8_t WiiPADFree(void* block) {
    KRELL::GlobalAllocator::GetSingleton()->Free(block, 0);
    return 1;
}

std::int32_t PlatformPadManager::Init() {
    using pad_manager::AllocZeroed;
    // The buffers are allocated on the first call only. A later Init reuses them and resets the
    // rest of the state.
    if (mWPadData[0] == nullptr) {
        auto* core = static_cast<WPADStatus*>(
            AllocZeroed(sizeof(WPADStatus) * kRawSlots * kChannels, "PlatformPadManager::mWPadData"));
        auto* fs = static_cast<WPADFSStatus*>(
            AllocZeroed(sizeof(WPADFSStatus) * kRawSlots * kChannels, "PlatformPadManager::mPadFSData"));
        auto* cl = static_cast<WPADCLStatus*>(
            AllocZeroed(sizeof(WPADCLStatus) * kRawSlots * kChannels, "PlatformPadManager::mPadData"));
        auto* kpad = static_cast<KPADStatus*>(
            AllocZeroed(sizeof(KPADStatus) * kSamplesPerFrame * kChannels, "PlatformPadManager::mKPadData"));
        for (int c = 0; c < kChannels; ++c) {
            // Each kind has one block shared by the four channels. Channel 2's raw samples start
            // at slot 200 and its processed samples at slot 32, so only channel 0's pointer is the
            // start of an allocation.
            mWPadData[c] = core + c * kRawSlots;
            mPadFSData[c] = fs + c * kRawSlots;
            mPadData[c] = cl + c * kRawSlots;
            mKPadData[c] = kpad + c * kSamplesPerFrame;
        }
    }
    std::memset(mPadInfo, 0, sizeof(mPadInfo));
    // The library takes memory while it starts, so the allocator has to be registered before
    // KPADInit.
    WPADRegisterAllocator(WiiPADAlloc, WiiPADFree);
    KPADInit();
    for (PointerInfo& info : m_PointerInfo) {
        info = PointerInfo{};
    }
    // Waits here until the library reports that it is set up; Init does not return before that.
    while (WPADGetStatus() != WPAD_STATE_SETUP) {
    }
    for (int c = 0; c < kChannels; ++c) {
        // The kind is reset before the hook is installed, so a connection reported from then on is
        // not overwritten.
        cType[c] = kTypeNotFound;
        mNumDataSets[c] = 0;
        KPADSetConnectCallback(c, ConnectCallbackHook);
    }
    // The host has no sync button; the console's pairing callbacks have nothing to do here.
    return 1;
}

// Accepts kinds 0 to 2. The type is unsigned, so 253 and 0xFFFFFFFF both fail. The caller must
// already have checked the channel number.
bool PlatformPadManager::Recognised(int c) {
    return cType[c] <= kTypeClassic;
}

// Looks at sample 0 of the buffer that belongs to the channel's kind. The buffers must exist, and
// any kind that is neither core nor freestyle reads the classic one.
std::int8_t PlatformPadManager::FirstRawError(int c) {
    switch (cType[c]) {
        case kTypeCore:
            return mWPadData[c][0].err;
        case kTypeFreestyle:
            return mPadFSData[c][0].err;
        default:
            return mPadData[c][0].err;
    }
}

bool PlatformPadManager::PadConnected(std::uint8_t c) {
    if (c >= kChannels || !Recognised(c) || mWPadData[c] == nullptr) {
        return false;
    }
    const std::int8_t err = FirstRawError(c);
    // A transfer error still counts as connected; any other error does not.
    return err == 0 || err == pad_manager::kErrTransfer;
}

std::uint32_t PlatformPadManager::GetPadType(std::uint8_t c) {
    return c < kChannels ? cType[c] : 255;
}

// Gives a pointer to the live record, which the next Update may rewrite, or null for a channel
// without a recognised controller.
PadDataRecord* PlatformPadManager::GetPadData(std::uint8_t c) {
    return c < kChannels && Recognised(c) ? &mPadFSOutData[c] : nullptr;
}

// On null, count and first are left as the caller set them. Otherwise the samples start at index
// 0.
KPADStatus* PlatformPadManager::GetKPADStatus(std::uint8_t c, std::int32_t& count, std::int32_t& first) {
    if (c >= kChannels || !Recognised(c)) {
        return nullptr;
    }
    count = mNumDataSets[c];
    first = 0;
    return mKPadData[c];
}

// The caller must cast the result according to GetPadType, since the element type differs by kind.
// On null, count and first are not written.
void* PlatformPadManager::GetAutoBufferData(std::uint8_t c, std::int32_t& count, std::int32_t& first) {
    if (c >= kChannels || !Recognised(c)) {
        return nullptr;
    }
    first = 0;
    count = mNumDataSets[c];
    switch (cType[c]) {
        case kTypeCore:
            return mWPadData[c];
        case kTypeFreestyle:
            return mPadFSData[c];
        default:
            return mPadData[c];
    }
}

// Records the new kind, starts the pointer sensor and data format setup for it, and then tells the
// listener.
void PlatformPadManager::ConnectCallbackHook(std::int32_t channel, std::int32_t reason) {
    if (channel < 0 || channel >= kChannels) {
        return;
    }
    if (reason == WPAD_REASON_CONNECTED) {
        KPADSetSamplingCallback(channel, pad_manager::SamplingCallback);
        std::uint32_t type = 0;
        WPADProbe(channel, &type);
        switch (type) {
            case kTypeCore:
                cType[channel] = kTypeCore;
                // First of three steps, each started by the completion of the one before: sensor
                // off, sensor in extended mode, then the core data format.
                WPADControlDpd(channel, WPAD_DPD_OFF, CoreDpdOffDone);
                break;
            case kTypeFreestyle:
                // A channel already in the Nunchuk format goes straight to the standard sensor
                // mode; otherwise the sensor is switched off first.
                if (WPADGetDataFormat(channel) == WPAD_FMT_FREESTYLE_ACC_DPD) {
                    WPADControlDpd(channel, WPAD_DPD_STD, NunchukDpdStdDone);
                } else {
                    WPADControlDpd(channel, WPAD_DPD_OFF, NunchukDpdOffDone);
                }
                cType[channel] = kTypeFreestyle;
                break;
            case kTypeClassic:
                cType[channel] = kTypeClassic;
                // A classic controller has its sensor switched off unless the pointer was asked
                // for with SetPointerActive.
                if (!m_PointerInfo[channel].m_IsActive) {
                    WPADControlDpd(channel, WPAD_DPD_OFF, nullptr);
                }
                break;
            default:
                // An unknown kind is stored as it is; Recognised then rejects it if it is above 2.
                cType[channel] = type;
                break;
        }
    } else if (reason == WPAD_REASON_DISCONNECTED) {
        cType[channel] = kTypeDisconnected;
    }
    // Listeners run last, so that GetPadType already gives the new kind when they ask.
    for (int i = 0; i < mCallbackCount; ++i) {
        mpConnectCallbacks[i](channel, reason);
    }
}

// On an error the chain ends here, and the data format is not changed.
void PlatformPadManager::CoreDpdOffDone(std::int32_t channel, std::int32_t result) {
    if (result == WPAD_ERR_NONE) {
        WPADControlDpd(channel, WPAD_DPD_EXP, CoreDpdExpDone);
    }
}

void PlatformPadManager::CoreDpdExpDone(std::int32_t channel, std::int32_t result) {
    if (result == WPAD_ERR_NONE) {
        WPADSetDataFormat(channel, WPAD_FMT_CORE_ACC_DPD);
    }
}

// The Nunchuk chain goes from off to the standard sensor mode, then to the freestyle data format.
// As with the core chain, an error at any step stops it.
void PlatformPadManager::NunchukDpdOffDone(std::int32_t channel, std::int32_t result) {
    if (result == WPAD_ERR_NONE) {
        WPADControlDpd(channel, WPAD_DPD_STD, NunchukDpdStdDone);
    }
}

void PlatformPadManager::NunchukDpdStdDone(std::int32_t channel, std::int32_t result) {
    if (result == WPAD_ERR_NONE) {
        WPADSetDataFormat(channel, WPAD_FMT_FREESTYLE_ACC_DPD);
    }
}

// Fetches the channel's new samples in processed and raw form and stores the good ones side by
// side, so that index k means the same sample in both buffers.
void PlatformPadManager::ReadKPAD(int c) {
    KPADStatus processed[kSamplesPerFrame];
    KPADUnifiedWpadStatus unified[kSamplesPerFrame];
    // A negative result counts as no samples, and the upper limit keeps the loop inside the local
    // arrays.
    const std::int32_t read = std::clamp(KPADRead(c, processed, kSamplesPerFrame), 0, kSamplesPerFrame);
    KPADGetUnifiedWpadStatus(c, unified, kSamplesPerFrame);
    std::int32_t kept = 0;
    for (std::int32_t i = 0; i < read; ++i) {
        // Failed samples are left out and the rest close up. If 4 are read and the second failed,
        // samples 0, 2 and 3 land in slots 0, 1 and 2, and the count is 3.
        if (processed[i].wpad_err != 0) {
            continue;
        }
        KPADStatus& out = mKPadData[c][kept];
        out = processed[i];
        // The raw sample is a different member of the unified status for each kind. Only the
        // Nunchuk keeps its extension data in the processed sample; for the others it is cleared.
        switch (cType[c]) {
            case kTypeCore:
                mWPadData[c][kept] = unified[i].core;
                std::memset(&out.ex_status, 0, sizeof(out.ex_status));
                break;
            case kTypeFreestyle:
                mPadFSData[c][kept] = unified[i].fs;
                break;
            default:
                mPadData[c][kept] = unified[i].cl;
                std::memset(&out.ex_status, 0, sizeof(out.ex_status));
                break;
        }
        ++kept;
    }
    mNumDataSets[c] = kept;
}

// Returns 0 without reading when reads are disabled or Init has not allocated the buffers, and 1
// in all other cases.
std::int32_t PlatformPadManager::Update() {
    if (!m_EnablePadReads || mWPadData[0] == nullptr) {
        return 0;
    }
    // The earlier interrupt level is put back afterwards, so a caller that already had interrupts
    // off keeps them off.
    const bool level = OSDisableInterrupts();
    bool failed = true;
    for (int c = 0; c < kChannels; ++c) {
        // Cleared on each read, so the cursor getters return false unless UpdatePointer runs again
        // for the channel in this frame.
        m_PointerInfo[c].m_NumberOfEmitters = 0;
        if (Recognised(c)) {
            ReadKPAD(c);
            failed = FirstRawError(c) != 0;
        }
    }
    OSRestoreInterrupts(level);
    if (failed) {
        // Only the raw buffers are cleared on this path; the output records keep their previous
        // contents.
        for (int c = 0; c < kChannels; ++c) {
            std::memset(static_cast<void*>(mWPadData[c]), 0, sizeof(WPADStatus) * kRawSlots);
            std::memset(static_cast<void*>(mPadFSData[c]), 0, sizeof(WPADFSStatus) * kRawSlots);
            std::memset(static_cast<void*>(mPadData[c]), 0, sizeof(WPADCLStatus) * kRawSlots);
        }
        return 1;
    }
    for (int c = 0; c < kChannels; ++c) {
        // With no good samples the channel's record stays as it was.
        if (mNumDataSets[c] <= 0) {
            continue;
        }
        PadDataRecord& out = mPadFSOutData[c];
        const auto copyCommon = [&out](std::uint16_t button, std::uint8_t dev, std::int8_t err) {
            out.button = button;
            out.dev = dev;
            out.err = err;
        };
        // Core and classic records carry no motion or Nunchuk stick values, so any left from an
        // earlier Nunchuk are wiped.
        const auto zeroMotion = [&out] {
            out.accX = 0;
            out.accY = 0;
            out.accZ = 0;
            out.fsAccX = 0;
            out.fsAccY = 0;
            out.fsAccZ = 0;
            out.fsStickX = 0;
            out.fsStickY = 0;
        };
        switch (cType[c]) {
            case kTypeCore: {
                const WPADStatus& r = mWPadData[c][0];
                copyCommon(r.button, r.dev, r.err);
                zeroMotion();
                UpdatePointer(c);
                break;
            }
            case kTypeFreestyle: {
                WPADFSStatus& r = mPadFSData[c][0];
                // The clamp has to come before the scaling, because a signed byte holds at most
                // 127: 75 scales to 127.5 and is cut to 127, while 76 would give 129.2.
                WPADClampStick(c, &r, WPAD_STICK_CLAMP_CIRCLE);
                r.fsStickX = static_cast<std::int8_t>(std::trunc(pad_manager::kStickScale * r.fsStickX));
                // The y axis is also turned over, so 50 becomes -85. The results go back into raw
                // sample 0, which is what GetAutoBufferData hands out.
                r.fsStickY = static_cast<std::int8_t>(std::trunc(-pad_manager::kStickScale * r.fsStickY));
                // Zeroed before UpdatePointer copies the object, so the record gets its size and
                // trace id but a position of 0.
                r.obj[0].x = 0;
                r.obj[0].y = 0;
                UpdatePointer(c);
                out.accX = pad_manager::ScaledAcc(r.accX);
                out.accY = pad_manager::ScaledAcc(r.accY);
                out.accZ = pad_manager::ScaledAcc(r.accZ);
                out.fsAccX = pad_manager::ScaledAcc(r.fsAccX);
                out.fsAccY = pad_manager::ScaledAcc(r.fsAccY);
                out.fsAccZ = pad_manager::ScaledAcc(r.fsAccZ);
                copyCommon(r.button, r.dev, r.err);
                out.fsStickX = r.fsStickX;
                out.fsStickY = r.fsStickY;
                break;
            }
            default: {
                const WPADCLStatus& r = mPadData[c][0];
                // A classic sample with an error changes neither the record nor the pointer.
                if (r.err == 0) {
                    copyCommon(r.button, r.dev, r.err);
                    zeroMotion();
                    UpdatePointer(c);
                }
                break;
            }
        }
    }
    return 1;
}

// Stores the number of pointer marks, which decides whether the cursor getters answer, then moves
// the cursor and copies the first sensor object into the record.
void PlatformPadManager::UpdatePointer(int c) {
    m_PointerInfo[c].m_NumberOfEmitters = mKPadData[c][0].dpd_valid_fg;
    UpdatePointerCoords(c);
    const DPDObject& from = mPadFSData[c][0].obj[0];
    PadSensorObject& to = mPadFSOutData[c].obj[0];
    to.x = from.x;
    to.y = from.y;
    to.size = from.size;
    to.traceId = from.traceId;
}

// Smooths the cursor in two stages: an average over recent positions that lie close together, then
// a blend with the previous cursor position.
void PlatformPadManager::UpdatePointerCoords(int c) {
    int w = 0;
    int h = 0;
    pad_manager::VirtualSize(w, h);
    const KPADStatus& sample = mKPadData[c][0];
    // Maps -1 to 1 onto 0 to the region's size. At a width of 640, a position of 0 gives 320 and
    // 0.5 gives 480.
    const float rawX = std::trunc(static_cast<float>(w) * 0.5f * (1.0f + sample.pos.x));
    const float rawY = std::trunc(static_cast<float>(h) * 0.5f * (1.0f + sample.pos.y));
    cVector* history = m_PointerBuffer[c];
    // Runs from the oldest entry down, so that each value is copied before it is overwritten.
    for (int k = kPointerHistory - 1; k > 0; --k) {
        history[k] = history[k - 1];
    }
    history[0] = cVector(rawX, rawY, 0.0f, 0.0f);
    float sumX = history[0].x;
    float sumY = history[0].y;
    int count = 1;
    // Averages the newest position with those before it, up to the first one 20 or more away. For
    // x values 100, 105, 130 and 102 at equal height, it stops at 130 and gives 102.5. A quick
    // move therefore drops the old positions at once instead of dragging behind.
    for (int k = 1; k < kPointerHistory; ++k) {
        const float dx = history[k].x - history[0].x;
        const float dy = history[k].y - history[0].y;
        if (std::sqrt(dx * dx + dy * dy) >= pad_manager::kWobbleTolerance) {
            break;
        }
        sumX += history[k].x;
        sumY += history[k].y;
        ++count;
    }
    const float avgX = sumX / static_cast<float>(count);
    const float avgY = sumY / static_cast<float>(count);
    PointerInfo& info = m_PointerInfo[c];
    const float lerp = pad_manager::kLerpWiiCursorPos;
    // With an average of 200 and an old position of 105, this is 140 + 31.5 = 171.5, stored as
    // 171. The fraction is lost before the next blend.
    info.m_CursorPositionX =
        static_cast<std::int32_t>(lerp * avgX + (1.0f - lerp) * static_cast<float>(info.m_CursorPositionX));
    info.m_CursorPositionY =
        static_cast<std::int32_t>(lerp * avgY + (1.0f - lerp) * static_cast<float>(info.m_CursorPositionY));
    // x is passed first, so a horizon of (0, 1) gives 0 and (1, 0) gives a quarter turn.
    info.m_CursorRotation = std::atan2(sample.horizon.x, sample.horizon.y);
    // No region, no screen to normalise against.
    info.m_CursorPositionX_Normalised =
        w > 0 ? static_cast<float>(info.m_CursorPositionX) / static_cast<float>(w) : 0.0f;
    info.m_CursorPositionY_Normalised =
        h > 0 ? static_cast<float>(info.m_CursorPositionY) / static_cast<float>(h) : 0.0f;
}

// With fewer than 2 marks it returns false and leaves the outputs alone. Null may be passed for a
// value that is not wanted.
bool PlatformPadManager::GetWiiCursorPosition(std::uint8_t c, std::int32_t* x, std::int32_t* y, float* rot) {
    if (c >= kChannels || m_PointerInfo[c].m_NumberOfEmitters < 2) {
        return false;
    }
    const PointerInfo& info = m_PointerInfo[c];
    if (x != nullptr) {
        *x = info.m_CursorPositionX;
    }
    if (y != nullptr) {
        *y = info.m_CursorPositionY;
    }
    if (rot != nullptr) {
        *rot = info.m_CursorRotation;
    }
    return true;
}

// Same conditions as GetWiiCursorPosition, but x and y are fractions of the region's size; the
// rotation is the same value in radians.
bool PlatformPadManager::GetWiiCursorPositionNormalised(std::uint8_t c, float* x, float* y, float* rot) {
    if (c >= kChannels || m_PointerInfo[c].m_NumberOfEmitters < 2) {
        return false;
    }
    const PointerInfo& info = m_PointerInfo[c];
    if (x != nullptr) {
        *x = info.m_CursorPositionX_Normalised;
    }
    if (y != nullptr) {
        *y = info.m_CursorPositionY_Normalised;
    }
    if (rot != nullptr) {
        *rot = info.m_CursorRotation;
    }
    return true;
}

// Switching on only records the wish. Switching off also turns the sensor off, if a recognised
// controller is there.
void PlatformPadManager::SetPointerActive(std::int32_t c, bool on) {
    if (c < 0 || c >= kChannels || m_PointerInfo[c].m_IsActive == on) {
        return;
    }
    m_PointerInfo[c].m_IsActive = on;
    if (Recognised(c) && !on) {
        WPADControlDpd(c, WPAD_DPD_OFF, nullptr);
    }
}

// Sends the command only when the state changes, so it can be called every frame. It also starts a
// motor left in eHardOff.
void PlatformPadManager::StartMotor(std::uint8_t c) {
    if (c < kChannels && mMotorState[c] != eOn) {
        WPADControlMotor(c, WPAD_MOTOR_RUMBLE);
        mMotorState[c] = eOn;
    }
}

void PlatformPadManager::StopMotor(std::uint8_t c) {
    if (c < kChannels && mMotorState[c] != eOff) {
        WPADControlMotor(c, WPAD_MOTOR_STOP);
        mMotorState[c] = eOff;
    }
}

// Sends the stop command on two successive calls: the first goes from eOn to eHardOff, the second
// from eHardOff to eOff. Further calls do nothing.
void PlatformPadManager::HardStopMotor(std::uint8_t c) {
    if (c >= kChannels) {
        return;
    }
    if (mMotorState[c] == eOn) {
        WPADControlMotor(c, WPAD_MOTOR_STOP);
        mMotorState[c] = eHardOff;
    } else if (mMotorState[c] == eHardOff) {
        WPADControlMotor(c, WPAD_MOTOR_STOP);
        mMotorState[c] = eOff;
    }
}

void PlatformPadManager::PadDisconnect(std::uint8_t c) {
    if (c < kChannels) {
        WPADDisconnect(c);
    }
}

// The return value tells only whether the request was accepted. The outcome arrives later through
// PadInfoCallback and is read with GetPadInfoResult.
std::int8_t PlatformPadManager::GetPadInfo(std::uint8_t c) {
    if (c >= kChannels) {
        return WPAD_ERR_NO_CONTROLLER;
    }
    // Set before the request goes out, so that it cannot overwrite the result from the callback.
    m_PadInfoResult[c] = -1;
    return static_cast<std::int8_t>(WPADGetInfoAsync(c, &mPadInfo[c], PadInfoCallback));
}

void PlatformPadManager::PadInfoCallback(std::int32_t channel, std::int32_t result) {
    if (channel >= 0 && channel < kChannels) {
        m_PadInfoResult[channel] = result;
    }
}

// Gives -1 while a request is pending, before any request, and for a channel out of range.
std::int32_t PlatformPadManager::GetPadInfoResult(std::uint8_t c) {
    return c < kChannels ? m_PadInfoResult[c] : -1;
}

// Refuses null and a second listener. Channels already connected are reported before the callback
// is stored.
bool PlatformPadManager::RegisterConnectCallback(ConnectCallback callback) {
    if (mCallbackCount != 0 || callback == nullptr) {
        return false;
    }
    for (int c = 0; c < kChannels; ++c) {
        if (PadConnected(static_cast<std::uint8_t>(c))) {
            callback(c, WPAD_REASON_CONNECTED);
        }
    }
    mpConnectCallbacks[0] = callback;
    mCallbackCount = 1;
    return true;
}

// Keeps the sample buffers and only zeroes them, so a following Init does not allocate again. The
// cursor state in m_PointerInfo is reset by Init, not here.
void PlatformPadManager::ResetForTests() {
    mCallbackCount = 0;
    mpConnectCallbacks[0] = nullptr;
    m_EnablePadReads = true;
    for (int c = 0; c < kChannels; ++c) {
        cType[c] = kTypeNotFound;
        mNumDataSets[c] = 0;
        mMotorState[c] = eOff;
        m_PadInfoResult[c] = -1;
        mPadFSOutData[c] = PadDataRecord{};
        for (cVector& v : m_PointerBuffer[c]) {
            v = cVector(0.0f, 0.0f, 0.0f, 0.0f);
        }
    }
    if (mWPadData[0] != nullptr) {
        // Channel 0's pointer is the start of the shared block, so one call clears all four
        // channels.
        std::memset(static_cast<void*>(mWPadData[0]), 0, sizeof(WPADStatus) * kRawSlots * kChannels);
        std::memset(static_cast<void*>(mPadFSData[0]), 0, sizeof(WPADFSStatus) * kRawSlots * kChannels);
        std::memset(static_cast<void*>(mPadData[0]), 0, sizeof(WPADCLStatus) * kRawSlots * kChannels);
        std::memset(static_cast<void*>(mKPadData[0]), 0, sizeof(KPADStatus) * kSamplesPerFrame * kChannels);
    }
}
