// Maps controller indices to input devices. The default remapper maps controller c to device c.
#pragma once
#include <cstdint>

class cPlatformInput;

// Reserved as the "none" answer, so usable device indices end at 254.
inline constexpr std::uint8_t kNoDevice = 255;

// What cControlMapper reads controllers through. For one controller, the descriptor, its count and
// the data must belong to the same device, because the descriptor gives the layout by which the
// data bytes are decoded.
class IRemapper {
public:
    virtual void Init(cPlatformInput* input) = 0;
    virtual void Update() = 0;
    [[nodiscard]] virtual std::uint8_t ControllerCount() = 0;
    // Zero means that no device is present, and the mapper then skips the controller.
    [[nodiscard]] virtual std::uint8_t ControllerDeviceType(std::uint8_t controller) = 0;
    [[nodiscard]] virtual std::uint32_t ControllerDeviceDescCount(std::uint8_t controller) = 0;
    // May be null, as may the data pointer; the mapper tests both before use.
    [[nodiscard]] virtual const std::uint32_t* ControllerDeviceDesc(std::uint8_t controller) = 0;
    [[nodiscard]] virtual const std::uint8_t* ControllerDeviceData(std::uint8_t controller) = 0;
    [[nodiscard]] virtual std::uint8_t ControllerIndexToDeviceIndex(std::uint8_t controller) = 0;
    [[nodiscard]] virtual std::uint8_t DeviceIndexToControllerIndex(std::uint8_t device) = 0;

protected:
    ~IRemapper() = default;  // never deleted through the interface
};

// Until Init supplies an input, all controllers count as absent: the count and types are 0 and the
// pointers are null.
class cDefaultRemapper final : public IRemapper {
public:
    // The input is kept by pointer and not owned, so it must outlive its use here.
    void Init(cPlatformInput* input) override { mInput = input; }
    // Has nothing to refresh, because the lookups query the input directly.
    void Update() override {}
    std::uint8_t ControllerCount() override;
    std::uint8_t ControllerDeviceType(std::uint8_t controller) override;
    std::uint32_t ControllerDeviceDescCount(std::uint8_t controller) override;
    const std::uint32_t* ControllerDeviceDesc(std::uint8_t controller) override;
    const std::uint8_t* ControllerDeviceData(std::uint8_t controller) override;
    // The first present device that hints at the controller; kNoDevice when none.
    std::uint8_t ControllerIndexToDeviceIndex(std::uint8_t controller) override;
    std::uint8_t DeviceIndexToControllerIndex(std::uint8_t device) override;

private:
    cPlatformInput* mInput = nullptr;
};
