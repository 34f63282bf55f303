// Turns each controller's data record into a fixed array of abstract items, one 16-bit value per item,
// under a switchable preset. The owner supplies the item-type table, the preset table and the buffer.
//
// Buffer for P controllers and N items: values (2 x N x P bytes, item i of controller c at c x N + i),
// written flags (P x (N / 8 + 1) bytes, one bit per item), then one preset-index byte per controller.
#pragma once
#include <cstdint>

class IRemapper;

namespace Preset {

inline constexpr std::uint32_t kSeparator = 0xF0F0F0F0;
inline constexpr std::uint32_t kEnd = 0xFFFFFFFF;
inline constexpr std::uint32_t kStopMask = 0xF0F0F0F0;  // a word with all these bits set ends a preset
inline constexpr std::uint32_t kIncludeMask = 0xF0000000;
inline constexpr std::uint32_t kInvertBit = 0x8000;
inline constexpr std::uint32_t kMaxWords = 512;

[[nodiscard]] constexpr std::uint32_t Map(std::uint32_t control, std::uint32_t item, bool invert = false) {
    return (control << 16) | (invert ? kInvertBit : 0u) | (item & 0x7FFF);
}
[[nodiscard]] constexpr std::uint32_t Include(std::uint32_t preset) {
    return kIncludeMask | (preset & 0xFFFF);
}

}  // namespace Preset

class cControlMapper {
public:
    static constexpr std::uint16_t kPressed = 0xFFFF;

    // Stops the program when the preset table is longer than Preset::kMaxWords (a broken build).
    cControlMapper(IRemapper* remapper, const std::uint8_t* gameInputs, const std::uint32_t* presets,
                   std::uint8_t* buffer, std::uint8_t players, std::uint16_t items);

    void ClearBuffer(bool all);
    void Update();
    // Preset n's first word; the last preset when the table has fewer.
    [[nodiscard]] const std::uint32_t* GetPresetFromIndex(std::uint32_t n) const;

    [[nodiscard]] std::uint16_t Value(std::uint8_t c, std::uint16_t item) const;
    [[nodiscard]] bool Written(std::uint8_t c, std::uint16_t item) const;
    [[nodiscard]] std::uint8_t& PresetIndex(std::uint8_t c) { return mBuffer[PresetOffset() + c]; }
    [[nodiscard]] std::uint8_t PresetIndex(std::uint8_t c) const { return mBuffer[PresetOffset() + c]; }
    [[nodiscard]] std::uint32_t BufferSize() const { return PresetOffset() + mMaxNumOfPlayers; }

private:
    [[nodiscard]] std::uint32_t FlagBytesPerPlayer() const { return mMaxNumOfGameInputs / 8u + 1u; }
    [[nodiscard]] std::uint32_t FlagOffset() const { return 2u * mMaxNumOfGameInputs * mMaxNumOfPlayers; }
    [[nodiscard]] std::uint32_t PresetOffset() const { return FlagOffset() + mMaxNumOfPlayers * FlagBytesPerPlayer(); }
    void SetValue(std::uint8_t c, std::uint16_t item, std::uint16_t v);
    void SetWritten(std::uint8_t c, std::uint16_t item);
    void UpdatePlayer(std::uint8_t c, const std::uint32_t* desc, std::uint32_t count, const std::uint8_t* data);
    void UpdateControlItemPreset(const std::uint32_t* preset, std::uint8_t c, const std::uint32_t* desc,
                                 std::uint32_t count, std::uint32_t j, const std::uint8_t* pos, std::uint8_t mask,
                                 int depth);
    void UpdateOneMapping(std::uint8_t c, const std::uint32_t* desc, std::uint32_t count, std::uint32_t j,
                          const std::uint8_t* pos, std::uint8_t mask, std::uint16_t item, bool invert);
    [[nodiscard]] bool DescHas(const std::uint32_t* desc, std::uint32_t count, std::uint32_t control,
                               std::uint32_t storage) const;

    IRemapper* mRemapper;
    const std::uint8_t* mGameInputs;
    const std::uint32_t* mPresets;
    std::uint8_t* mBuffer;
    std::uint8_t mMaxNumOfPlayers;
    std::uint16_t mMaxNumOfGameInputs;
};
