// Writes into a caller's buffer (not owned) front to back. A negative count or one that does not fit
// is refused and nothing is written.
#pragma once
#include <cstdint>

#include "foundation/streams/output_stream.h"

class MemoryOutputStream final : public OutputStream {
public:
    // A negative or over-large size (beyond 32 bits) gives a stream that takes nothing.
    MemoryOutputStream(unsigned char* buffer, long size);

    long Write(const unsigned char* bytes, long n) override;
    [[nodiscard]] bool IsValid() const override { return m_pBuffer != nullptr; }
    [[nodiscard]] long Length() const override { return static_cast<long>(m_pWriteHead - m_pBuffer); }  // written
    [[nodiscard]] unsigned char* GetData() const override { return m_pBuffer; }
    void Reset() override { m_pWriteHead = m_pBuffer; }

private:
    unsigned char* m_pBuffer;
    unsigned char* m_pWriteHead;
    std::int32_t m_Length;
};
