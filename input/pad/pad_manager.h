// The lowest layer of input: reads every remote once per render pass, keeps the frame's raw and
// processed samples, builds each channel's data record, damps the pointer, and drives the pointer
// sensor and the rumble motor.
#pragma once
#include <cstdint>

#include "foundation/maths/vector.h"
#include "input/pad/pad_data_record.h"
#include "platform/wpad/kpad.h"
#include "platform/wpad/wpad.h"

// The pointer of one channel.
struct sPadPointerInfo {
    std::int32_t m_NumberOfEmitters = 0;  // pointer marks seen; 2 or more is a usable pointer
    std::int32_t m_CursorPositionX = 0;   // damped, in the active region's virtual pixels
    std::int32_t m_CursorPositionY = 0;
    float m_CursorRotation = 0.0f;  // roll, radians
    float m_CursorPositionX_Normalised = 0.0f;
    float m_CursorPositionY_Normalised = 0.0f;
    bool m_IsActive = false;  // the pointer is wanted on this channel
};

class PlatformPadManager {
public:
    static constexpr int kChannels = 4;
    static constexpr int kSamplesPerFrame = 16;
    static constexpr int kRawSlots = 100;  // raw buffers hold this many; a frame fills at most 16
    static constexpr int kPointerHistory = 8;

    // Controller kinds; any other value counts as no controller.
    static constexpr std::uint32_t kTypeCore = 0;
    static constexpr std::uint32_t kTypeFreestyle = 1;
    static constexpr std::uint32_t kTypeClassic = 2;
    static constexpr std::uint32_t kTypeNotFound = 253;
    static constexpr std::uint32_t kTypeDisconnected = 0xFFFFFFFF;

    enum eMotorState : std::int32_t { eOn = 0, eOff = 1, eHardOff = 2 };

    using PointerInfo = sPadPointerInfo;

    using ConnectCallback = void (*)(std::int32_t channel, std::int32_t reason);

    static std::int32_t Init();
    static std::int32_t Close() { return 1; }
    // The frame read; 0 when reads are disabled.
    static std::int32_t Update();

    [[nodiscard]] static bool PadConnected(std::uint8_t c);
    [[nodiscard]] static std::uint32_t GetPadType(std::uint8_t c);
    [[nodiscard]] static PadDataRecord* GetPadData(std::uint8_t c);
    [[nodiscard]] static KPADStatus* GetKPADStatus(std::uint8_t c, std::int32_t& count, std::int32_t& first);
    // The raw samples of the channel's kind: WPADStatus, WPADFSStatus or WPADCLStatus.
    [[nodiscard]] static void* GetAutoBufferData(std::uint8_t c, std::int32_t& count, std::int32_t& first);
    [[nodiscard]] static bool GetWiiCursorPosition(std::uint8_t c, std::int32_t* x, std::int32_t* y, float* rot);
    [[nodiscard]] static bool GetWiiCursorPositionNormalised(std::uint8_t c, float* x, float* y, float* rot);
    static void SetPointerActive(std::int32_t c, bool on);
    static void StartMotor(std::uint8_t c);
    static void StopMotor(std::uint8_t c);
    static void HardStopMotor(std::uint8_t c);
    static void PadDisconnect(std::uint8_t c);
    static std::int8_t GetPadInfo(std::uint8_t c);
    // One listener only; it hears at once of every channel already connected.
    static bool RegisterConnectCallback(ConnectCallback callback);
    static void SetExtensionCallback() {}

    [[nodiscard]] static const PointerInfo& GetPointerInfo(std::uint8_t c) { return m_PointerInfo[c & 3]; }
    [[nodiscard]] static eMotorState GetMotorState(std::uint8_t c) { return mMotorState[c & 3]; }
    [[nodiscard]] static std::int32_t GetPadInfoResult(std::uint8_t c);
    [[nodiscard]] static const WPADInfo& GetPadInfoRecord(std::uint8_t c) { return mPadInfo[c & 3]; }

    // The home menu switches reads off while it is open.
    static inline bool m_EnablePadReads = true;

    // Forgets every listener and state as if never initialised (tests).
    static void ResetForTests();

private:
    static void ReadKPAD(int c);
    static void UpdatePointer(int c);
    static void UpdatePointerCoords(int c);
    static void ConnectCallbackHook(std::int32_t channel, std::int32_t reason);
    static void PadInfoCallback(std::int32_t channel, std::int32_t result);
    static void CoreDpdOffDone(std::int32_t channel, std::int32_t result);
    static void CoreDpdExpDone(std::int32_t channel, std::int32_t result);
    static void NunchukDpdOffDone(std::int32_t channel, std::int32_t result);
    static void NunchukDpdStdDone(std::int32_t channel, std::int32_t result);
    [[nodiscard]] static bool Recognised(int c);
    [[nodiscard]] static std::int8_t FirstRawError(int c);

    static inline std::int32_t mNumDataSets[kChannels] = {};
    static inline KPADStatus* mKPadData[kChannels] = {};
    static inline WPADStatus* mWPadData[kChannels] = {};
    static inline WPADFSStatus* mPadFSData[kChannels] = {};
    static inline WPADCLStatus* mPadData[kChannels] = {};
    static inline PadDataRecord mPadFSOutData[kChannels] = {};
    static inline WPADInfo mPadInfo[kChannels] = {};
    static inline std::int32_t m_PadInfoResult[kChannels] = {-1, -1, -1, -1};
    static inline std::uint32_t cType[kChannels] = {kTypeNotFound, kTypeNotFound, kTypeNotFound, kTypeNotFound};
    static inline PointerInfo m_PointerInfo[kChannels] = {};
    static inline cVector m_PointerBuffer[kChannels][kPointerHistory] = {};
    static inline eMotorState mMotorState[kChannels] = {eOff, eOff, eOff, eOff};
    static inline std::int32_t mCallbackCount = 0;
    static inline ConnectCallback mpConnectCallbacks[1] = {};
};
