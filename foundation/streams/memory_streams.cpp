/*
 * Reads from and writes to fixed caller buffers through a head pointer, which moves only after the
 * whole request has been checked and copied.
 */
#include <cstring>

#include "foundation/streams/memory_input_stream.h"
#include "foundation/streams/memory_output_stream.h"

namespace memory_streams {

// A null buffer counts as size 0, so every positive count is refused before memcpy could meet a
// null head.
std::int32_t CheckedSize(const void* buffer, long size) {
    return buffer == nullptr || size < 0 || size > INT32_MAX ? 0 : static_cast<std::int32_t>(size);
}

}  // namespace memory_streams

MemoryInputStream::MemoryInputStream(const unsigned char* buffer, long size)
    : m_pBuffer(buffer), m_pReadHead(buffer), m_Length(memory_streams::CheckedSize(buffer, size)) {}

long MemoryInputStream::Read(unsigned char* buffer, long n) {
    // With 10 bytes and 8 already read, 2 remain: asking for 3 returns 0 and leaves the head in
    // place.
    const long remaining = m_Length - Position();
    if (n < 0 || n > remaining || (n > 0 && buffer == nullptr)) {
        return 0;
    }
    if (n > 0) {
        std::memcpy(buffer, m_pReadHead, static_cast<std::size_t>(n));
        m_pReadHead += n;
    }
    return n;
}

long MemoryInputStream::Read(void* buffer, long n) { return Read(static_cast<unsigned char*>(buffer), n); }

MemoryOutputStream::MemoryOutputStream(unsigned char* buffer, long size)
    : m_pBuffer(buffer), m_pWriteHead(buffer), m_Length(memory_streams::CheckedSize(buffer, size)) {}

long MemoryOutputStream::Write(const unsigned char* bytes, long n) {
    // Length() is what has been written so far, while m_Length is the capacity.
    const long room = m_Length - Length();
    if (n < 0 || n > room || (n > 0 && bytes == nullptr)) {
        return -1;
    }
    if (n > 0) {
        std::memcpy(m_pWriteHead, bytes, static_cast<std::size_t>(n));
        m_pWriteHead += n;
    }
    return 0;
}
