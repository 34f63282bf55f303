// Buttons, pads and pointers of the front end: the button map with its geometric navigation, the
// per-controller and per-pointer button states, and each pointer-enabled object's pointer state.
#pragma once
#include <cstdint>

#include "frontend/engine/feng/fe_maths.h"

class FEObject;
class FEGameInterface;

enum FEButtonWrapMode : std::uint32_t { Wrap_None = 0, Wrap_Horizontal = 1, Wrap_Vertical = 2, Wrap_Both = 3 };

inline constexpr std::uint32_t kFEMsgButtonFocus = 0x55D1E635u;   // sent to a button losing or taking focus
inline constexpr std::uint32_t kFEMsgButtonSelect = 0xABC08912u;  // taking focus by selection
inline constexpr std::uint32_t kFETargetSound = 0xFFFFFFFBu;

class FEButtonMap {
public:
    FEButtonMap() = default;
    FEButtonMap(const FEButtonMap&) = delete;
    FEButtonMap& operator=(const FEButtonMap&) = delete;
    ~FEButtonMap();

    bool SetCount(std::uint32_t n);  // empty entries; false when no memory
    [[nodiscard]] static FEVector2 ComputeButtonLocation(const FEObject* object, FEGameInterface* iface);
    // The best enabled button within 60 degrees of the direction (0 up, clockwise in eighths), or null.
    [[nodiscard]] FEObject* GetButtonFrom(const FEObject* button, std::int32_t direction, FEGameInterface* iface,
                                          FEButtonWrapMode wrap) const;

    FEObject** pList = nullptr;
    std::uint32_t Count = 0;
};

class FEJoyPad {
public:
    void Reset() { *this = FEJoyPad{}; }
    void Update(std::uint32_t mask, std::uint32_t ticks);
    [[nodiscard]] bool WasPressed(std::uint32_t m) const { return (CurMask & m) == m && (LastMask & m) != m; }
    [[nodiscard]] bool WasHeld(std::uint32_t m) const { return (CurMask & m) == m && (LastMask & m) == m; }
    [[nodiscard]] bool WasReleased(std::uint32_t m) const { return (CurMask & m) != m && (LastMask & m) == m; }
    [[nodiscard]] std::uint32_t HeldFor(std::uint32_t m) const;
    void DecrementHold(std::uint32_t m, std::uint32_t amount);

    std::uint32_t LastMask = 0;
    std::uint32_t CurMask = 0;
    std::uint32_t HeldCount[32] = {};
};

struct FEMouseInfo {
    std::int16_t XPos = 0;
    std::int16_t YPos = 0;
    std::int16_t WheelDelta = 0;
    std::uint16_t ButtonMask = 0;
};

class FEMouse {
public:
    void Reset() { *this = FEMouse{}; }
    void Update(const FEMouseInfo& info, std::uint32_t ticks);

    std::int32_t XPos = 0;
    std::int32_t YPos = 0;
    std::int32_t WheelDelta = 0;
    std::uint16_t LastMask = 0;
    std::uint16_t CurMask = 0;
    std::uint32_t HeldCount[3] = {};
    bool bDragging = false;
    bool bMoved = false;
};

struct FEObjectMouseState {
    [[nodiscard]] bool GetBit(std::uint8_t mask, std::uint32_t pointer) const {
        return pointer < 4 && (Flags[pointer] & mask) != 0;
    }
    void SetBit(std::uint8_t mask, bool value, std::uint32_t pointer) {
        if (pointer < 4) {
            Flags[pointer] = static_cast<std::uint8_t>(value ? (Flags[pointer] | mask) : (Flags[pointer] & ~mask));
        }
    }

    FEObject* pObject = nullptr;
    FEPoint Offset;
    std::uint8_t Flags[4] = {};
};

// Where the engine's messages go; the engine's queue implements it.
class FEMessageSink {
public:
    virtual ~FEMessageSink() = default;
    virtual void QueueMessage(std::uint32_t msgID, FEObject* from, std::uint32_t target, FEObject* targetObject) = 0;
};
