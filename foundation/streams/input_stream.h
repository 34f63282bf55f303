// A byte source.
#pragma once

class InputStream {
public:
    // n bytes into the buffer: n when they were all there, else 0 with nothing read.
    virtual long Read(unsigned char* buffer, long n) = 0;
    virtual long Read(void* buffer, long n) = 0;
    [[nodiscard]] virtual long Length() const = 0;
    [[nodiscard]] virtual const unsigned char* GetData() const = 0;
    [[nodiscard]] virtual bool IsValid() const = 0;
    virtual ~InputStream() = default;
};
