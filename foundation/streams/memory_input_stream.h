// Reads a caller's buffer (not owned) front to back. Counts come from saved data, so a negative or
// too large count is refused and nothing is read.
#pragma once
#include <cstdint>

#include "foundation/streams/input_stream.h"

class MemoryInputStream final : public InputStream {
public:
    // A negative or over-large size (beyond 32 bits) gives an empty stream.
    MemoryInputStream(const unsigned char* buffer, long size);

    long Read(unsigned char* buffer, long n) override;
    long Read(void* buffer, long n) override;
    [[nodiscard]] long Length() const override { return m_Length; }  // the whole buffer
    [[nodiscard]] const unsigned char* GetData() const override { return m_pBuffer; }
    [[nodiscard]] bool IsValid() const override { return m_pBuffer != nullptr; }

    [[nodiscard]] long Position() const { return static_cast<long>(m_pReadHead - m_pBuffer); }

private:
    const unsigned char* m_pBuffer;
    const unsigned char* m_pReadHead;
    std::int32_t m_Length;
};
