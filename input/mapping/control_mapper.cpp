/*
 * Decodes each controller's packed data record into 16-bit item values. Update clears the last
 * results, then UpdatePlayer walks the device descriptor with a byte-and-bit cursor,
 * UpdateControlItemPreset finds the preset words that name the current control, and
 * UpdateOneMapping converts the reading and merges it into the item. Values, written flags and
 * preset indices share the one buffer supplied by the owner. Value and Written therefore describe
 * the latest Update, while preset indices persist between updates.
 */
#include "input/mapping/control_mapper.h"

#include <cstdlib>
#include <cstring>

#include "foundation/debug/abort.h"
#include "input/mapping/remapper.h"
#include "input/pad/device_desc.h"

namespace control_mapper {

// Includes may name each other; a chain this deep can only be a loop.
constexpr int kMaxIncludeDepth = 8;
// The resting point of a centred axis on the 0 to 0xFFFF scale, from which deflection is measured
// when two controls compete for an item.
constexpr int kCentre = 0x7FFF;

// Matches kSeparator and kEnd alike. It must be tested before IsInclude, because both of those
// words also have the four top bits set.
bool Stops(std::uint32_t word) {
    return (word & Preset::kStopMask) == Preset::kStopMask;
}
// A mapping word carries its control number in the upper half, so control numbers must stay below
// 0xF000 to avoid being read as includes.
bool IsInclude(std::uint32_t word) {
    return (word & Preset::kIncludeMask) == Preset::kIncludeMask;
}
// Builds the value byte by byte, so the result doesn't depend on the host's byte order or on
// alignment: 0x12, 0x34 gives 0x1234.
std::uint16_t ReadBe16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>((p[0] << 8) | p[1]);
}

}  // namespace control_mapper

// The tables and the buffer are kept by pointer and must outlive the mapper. The buffer must hold
// BufferSize() bytes: 4 controllers and 23 items need 184 for values, 12 for flags and 4 for
// preset indices, 200 in all.
cControlMapper::cControlMapper(IRemapper* remapper, const std::uint8_t* gameInputs, const std::uint32_t* presets,
                               std::uint8_t* buffer, std::uint8_t players, std::uint16_t items)
    : mRemapper(remapper),
      mGameInputs(gameInputs),
      mPresets(presets),
      mBuffer(buffer),
      mMaxNumOfPlayers(players),
      mMaxNumOfGameInputs(items) {
    // Needs both counts already set, since they give the buffer size. It also puts every
    // controller on preset 0.
    ClearBuffer(true);
    std::uint32_t words = 0;
    while (mPresets != nullptr && mPresets[words] != Preset::kEnd) {
        if (++words > Preset::kMaxWords) {
            ORVIK_abortmessage("cControlMapper: preset table longer than %u words", Preset::kMaxWords);
        }
    }
}

// The preset indices lie at the end of the buffer, so clearing only up to PresetOffset() keeps
// each controller's chosen preset.
void cControlMapper::ClearBuffer(bool all) {
    std::memset(mBuffer, 0, all ? BufferSize() : PresetOffset());
}

const std::uint32_t* cControlMapper::GetPresetFromIndex(std::uint32_t n) const {
    if (mPresets == nullptr) {
        return nullptr;
    }
    const std::uint32_t* preset = mPresets;
    // Each separator passed uses up one of n. With two presets, n = 3 passes the only separator,
    // meets kEnd and returns preset 1.
    for (std::uint32_t i = 0; i < Preset::kMaxWords && n > 0; ++i) {
        if (mPresets[i] == Preset::kEnd) {
            break;
        }
        if (mPresets[i] == Preset::kSeparator) {
            preset = &mPresets[i + 1];
            --n;
        }
    }
    return preset;
}

std::uint16_t cControlMapper::Value(std::uint8_t c, std::uint16_t item) const {
    // Neither index is checked here, so callers must keep both in range. With 23 items, item 3 of
    // controller 1 starts at byte 2 x (23 + 3) = 52. The copy is by memcpy because the byte buffer
    // need not be aligned for 16-bit access.
    const std::uint8_t* p = mBuffer + 2u * (static_cast<std::uint32_t>(c) * mMaxNumOfGameInputs + item);
    std::uint16_t v = 0;
    std::memcpy(&v, p, sizeof(v));
    return v;
}

void cControlMapper::SetValue(std::uint8_t c, std::uint16_t item, std::uint16_t v) {
    std::uint8_t* p = mBuffer + 2u * (static_cast<std::uint32_t>(c) * mMaxNumOfGameInputs + item);
    std::memcpy(p, &v, sizeof(v));
}

// Tells an item that is mapped but reads zero from one that no control fed. Item 13 is bit 5 of
// the controller's second flag byte.
bool cControlMapper::Written(std::uint8_t c, std::uint16_t item) const {
    const std::uint8_t byte = mBuffer[FlagOffset() + c * FlagBytesPerPlayer() + item / 8u];
    return (byte & (1u << (item % 8u))) != 0;
}

void cControlMapper::SetWritten(std::uint8_t c, std::uint16_t item) {
    mBuffer[FlagOffset() + c * FlagBytesPerPlayer() + item / 8u] |= static_cast<std::uint8_t>(1u << (item % 8u));
}

void cControlMapper::Update() {
    // Must come first: UpdateOneMapping merges with values already written, so last update's
    // larger readings would otherwise survive.
    ClearBuffer(false);
    if (mRemapper == nullptr) {
        return;
    }
    for (std::uint8_t c = 0; c < mMaxNumOfPlayers; ++c) {
        // Type 0 means no device; that controller's items stay zero and unwritten.
        if (mRemapper->ControllerDeviceType(c) != 0) {
            UpdatePlayer(c, mRemapper->ControllerDeviceDesc(c), mRemapper->ControllerDeviceDescCount(c),
                         mRemapper->ControllerDeviceData(c));
        }
    }
}

void cControlMapper::UpdatePlayer(std::uint8_t c, const std::uint32_t* desc, std::uint32_t count,
                                  const std::uint8_t* data) {
    using namespace DeviceDesc;
    const std::uint32_t* preset = GetPresetFromIndex(PresetIndex(c));
    if (preset == nullptr || desc == nullptr || data == nullptr) {
        return;
    }
    const std::uint8_t* pos = data;
    std::uint8_t mask = 1;
    for (std::uint32_t j = 0; j < count; ++j) {
        const std::uint32_t storage = desc[j] & kStorageMask;
        const bool wide = (storage & (kU16 | kS16)) != 0;
        const bool narrow = (storage & (kU8 | kS8 | kAnalogueByte)) != 0;
        // Bytes and words start on a whole byte, so a partly used bit byte is skipped. Three bits
        // followed by a kU16 use byte 0, then bytes 1 and 2. After exactly eight bits the cursor
        // has already moved on and mask is 1 again.
        if ((wide || narrow) && mask != 1) {
            ++pos;
            mask = 1;
        }
        // The cursor moves on below whether or not the preset uses this control; otherwise all
        // later fields would be read from the wrong place.
        UpdateControlItemPreset(preset, c, desc, count, j, pos, mask, 0);
        if (wide) {
            pos += 2;
        } else if (narrow) {
            pos += 1;
        } else if ((storage & kBit) != 0) {
            if (mask == 0x80) {
                ++pos;
                mask = 1;
            } else {
                mask = static_cast<std::uint8_t>(mask << 1);
            }
        }
    }
}

// Walks one preset for a single descriptor entry, and applies included presets by recursion with
// the same entry and cursor.
void cControlMapper::UpdateControlItemPreset(const std::uint32_t* preset, std::uint8_t c, const std::uint32_t* desc,
                                             std::uint32_t count, std::uint32_t j, const std::uint8_t* pos,
                                             std::uint8_t mask, int depth) {
    const std::uint32_t control = DeviceDesc::Control(desc[j]);
    for (const std::uint32_t* word = preset; !control_mapper::Stops(*word); ++word) {
        if (control_mapper::IsInclude(*word)) {
            // Past the limit the include is skipped, so presets that name each other still end;
            // the remaining words are handled as usual.
            if (depth < control_mapper::kMaxIncludeDepth) {
                UpdateControlItemPreset(GetPresetFromIndex(*word & 0xFFFF), c, desc, count, j, pos, mask, depth + 1);
            }
        } else if ((*word >> 16) == control) {
            const auto item = static_cast<std::uint16_t>(*word & 0x7FFF);
            // Keeps a table entry with too large an item number from writing outside the value and
            // flag areas.
            if (item < mMaxNumOfGameInputs) {
                UpdateOneMapping(c, desc, count, j, pos, mask, item, (*word & Preset::kInvertBit) != 0);
            }
        }
    }
}

bool cControlMapper::DescHas(const std::uint32_t* desc, std::uint32_t count, std::uint32_t control,
                             std::uint32_t storage) const {
    for (std::uint32_t k = 0; k < count; ++k) {
        if (DeviceDesc::Control(desc[k]) == control && (desc[k] & storage) != 0) {
            return true;
        }
    }
    return false;
}

// Brings a reading to the 0 to 0xFFFF scale and merges it with what other controls gave this item
// during the same update.
void cControlMapper::UpdateOneMapping(std::uint8_t c, const std::uint32_t* desc, std::uint32_t count, std::uint32_t j,
                                      const std::uint8_t* pos, std::uint8_t mask, std::uint16_t item, bool invert) {
    using namespace DeviceDesc;
    const std::uint32_t d = desc[j];
    const std::uint32_t storage = d & kStorageMask;
    const bool centred = (d & kCentred) != 0;
    const bool flip = (d & kInvert) != 0;
    const bool digital = (mGameInputs[item] & 1u) != 0;
    const bool hadValue = Written(c, item);
    const int old = hadValue ? Value(c, item) : 0;

    bool store = false;
    int v = 0;
    if ((storage & (kU16 | kS16 | kU8 | kS8)) != 0) {
        if ((storage & kU16) != 0) {
            v = control_mapper::ReadBe16(pos);
        } else if ((storage & kS16) != 0) {
            // Shifts the signed range up: -32768 becomes 0, 0 becomes 0x8000 and 32767 becomes
            // 0xFFFF.
            v = (static_cast<std::int16_t>(control_mapper::ReadBe16(pos)) + 0x8000) & 0xFFFF;
        } else if ((storage & kU8) != 0) {
            // Multiplying by 257 repeats the byte in both halves, so 0xFF reaches the full 0xFFFF
            // and 0x80 gives 0x8080.
            v = *pos * 257;
        } else {
            v = ((static_cast<std::int8_t>(*pos) + 127) * 256) & 0xFFFF;
        }
        // The device's flip and the preset's inversion are separate steps, so when both are set
        // they cancel out.
        if (flip) {
            v = 0xFFFF - v;
        }
        if (invert) {
            v = 0xFFFF - v;
        }
        store = true;
    } else if ((storage & kAnalogueByte) != 0) {
        // A control may be described both as a bit and as an analogue byte. A digital item then
        // takes the bit and other items take the byte; with only one form present, either kind of
        // item uses it.
        if (!(digital && DescHas(desc, count, Control(d), kBit))) {
            v = *pos * 257;
            store = true;
        }
    } else if ((storage & kBit) != 0) {
        // A released button stores nothing, so it can't erase what another control gave the item.
        if (!(!digital && DescHas(desc, count, Control(d), kAnalogueByte)) && (*pos & mask) != 0) {
            SetValue(c, item, kPressed);
        }
    }
    if (store) {
        if (hadValue) {
            // A centred axis keeps the reading farther from the centre: against an old 0x9000,
            // 4097 away, a new 0x1000 wins, being 28671 away. Other readings keep the larger
            // number.
            if (centred) {
                const bool keepOld = std::abs(old - control_mapper::kCentre) > std::abs(v - control_mapper::kCentre);
                v = keepOld ? old : v;
            } else {
                v = old > v ? old : v;
            }
        }
        SetValue(c, item, static_cast<std::uint16_t>(v));
    }
    // Also reached for a released button, so the flag records that a mapped control was present,
    // not that it was active.
    SetWritten(c, item);
}
