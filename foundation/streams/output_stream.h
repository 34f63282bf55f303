// A byte sink.
#pragma once

class OutputStream {
public:
    // 0 when all n bytes were written, else -1 with nothing written.
    virtual long Write(const unsigned char* bytes, long n) = 0;
    [[nodiscard]] virtual bool IsValid() const = 0;
    [[nodiscard]] virtual long Length() const = 0;
    [[nodiscard]] virtual unsigned char* GetData() const = 0;
    virtual void Reset() = 0;
    virtual ~OutputStream() = default;
};
