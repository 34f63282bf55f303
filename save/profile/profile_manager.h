// The one profile of the program and its 8192-byte save image: a checksum and the image size, then the
// profile's records, then fill.
#pragma once
#include <cstdint>

#include "game/rules/vantor_profile.h"

class InputStream;
class OutputStream;

class cVantorProfileManager {
public:
    static constexpr std::uint32_t kFlagCanSave = 2;  // the save memory can take the profile

    cVantorProfileManager();

    cVantorProfile& GetSlot() { return mProfileSlot; }
    [[nodiscard]] const cVantorProfile& GetSlot() const { return mProfileSlot; }
    void SetDefaults() { mProfileSlot.SetDefaults(); }

    // Writes the whole image in one piece; false (nothing written) when the stream cannot take 8192
    // bytes.
    bool Serialise(OutputStream& stream);
    // Reads an image whose first byte is the stream's data start and read position. Refuses the whole
    // image (false, the profile unchanged) for a wrong size, checksum, magic or version, or a field out
    // of its range; otherwise replaces the profile and applies its options.
    bool Deserialise(InputStream& stream);

    std::uint32_t mCheckSum = 0;
    cVantorProfile mProfileSlot;
    std::uint32_t mFlags = 0;
};

extern cVantorProfileManager gVantorProfileManager;
