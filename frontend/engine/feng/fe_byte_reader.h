// Bounds-checked little-endian reads from a package image: every read says whether it fit.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

// Reads numbers and texts at byte offsets, with Fits deciding for the numeric reads whether the
// bytes are there. The reader only borrows the buffer, which must outlive it and any pointer from
// Text. An output is written only on success, so a default set beforehand survives a failed read.
class FEByteReader {
public:
    FEByteReader(const std::uint8_t* data, std::size_t size) : mData(data), mSize(size) {}

    [[nodiscard]] std::size_t Size() const { return mSize; }
    [[nodiscard]] const std::uint8_t* Data() const { return mData; }
    // Testing the offset first keeps the subtraction from wrapping, and offset + length is never
    // formed, as it could overflow. Of 10 bytes, 4 at offset 8 do not fit; 0 at offset 10 do.
    [[nodiscard]] bool Fits(std::size_t offset, std::size_t length) const {
        return offset <= mSize && length <= mSize - offset;
    }
    [[nodiscard]] bool U8(std::size_t offset, std::uint8_t& out) const {
        if (!Fits(offset, 1)) {
            return false;
        }
        out = mData[offset];
        return true;
    }
    [[nodiscard]] bool U16(std::size_t offset, std::uint16_t& out) const {
        if (!Fits(offset, 2)) {
            return false;
        }
        out = static_cast<std::uint16_t>(mData[offset] | mData[offset + 1] << 8);
        return true;
    }
    [[nodiscard]] bool U32(std::size_t offset, std::uint32_t& out) const {
        if (!Fits(offset, 4)) {
            return false;
        }
        // Each byte is widened before its shift, since a promoted int would overflow for a top
        // byte of 0x80 or more.
        out = static_cast<std::uint32_t>(mData[offset]) | static_cast<std::uint32_t>(mData[offset + 1]) << 8 |
              static_cast<std::uint32_t>(mData[offset + 2]) << 16 | static_cast<std::uint32_t>(mData[offset + 3]) << 24;
        return true;
    }
    [[nodiscard]] bool I32(std::size_t offset, std::int32_t& out) const {
        std::uint32_t u = 0;
        if (!U32(offset, u)) {
            return false;
        }
        out = static_cast<std::int32_t>(u);
        return true;
    }
    [[nodiscard]] bool F32(std::size_t offset, float& out) const {
        std::uint32_t u = 0;
        if (!U32(offset, u)) {
            return false;
        }
        // Copies the bit pattern: the bytes 00 00 80 3F give 1.0.
        std::memcpy(&out, &u, sizeof(out));
        return true;
    }
    // A zero-terminated text starting at offset and ending before limit; null when unterminated.
    [[nodiscard]] const char* Text(std::size_t offset, std::size_t limit) const {
        if (limit > mSize) {
            limit = mSize;
        }
        // The terminator itself must lie before limit, so the caller can read the text without a
        // further check.
        if (offset >= limit || std::memchr(mData + offset, 0, limit - offset) == nullptr) {
            return nullptr;
        }
        return reinterpret_cast<const char*>(mData + offset);
    }

private:
    const std::uint8_t* mData;
    std::size_t mSize;
};
