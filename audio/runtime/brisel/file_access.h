// The runtime's own small file layer: a file with a position over an exchangeable, reference-counted
// access (synchronous reads through the file system, asynchronous reads with a completion callback, or
// an image in memory). Accesses live in the runtime heap and free themselves on their last release.
#pragma once
#include <cstdint>
#include <utility>

#include "audio/runtime/brisel/mem_alloc.h"

namespace audio::BriselRT {

inline constexpr int kSeekSet = 0;
inline constexpr int kSeekCurrent = 1;
inline constexpr int kSeekEnd = 2;

class TbFileAccess {
public:
    virtual ~TbFileAccess() = default;
    virtual int Read(void* buffer, int size, bool flag) = 0;
    virtual int Seek(int offset, int origin) = 0;
    [[nodiscard]] virtual int GetSize() = 0;
    [[nodiscard]] virtual int GetPos() = 0;
    virtual void* MapFile() = 0;
    virtual int Flush() = 0;
    int AddRef() { return ++mRefCount; }
    // The count after the call; at 0 the access closes and frees itself.
    int Release();

protected:
    virtual void OnReleaseObject() = 0;

private:
    std::int32_t mRefCount = 1;
};

// Made in the runtime heap (the top), so that OnReleaseObject can give the memory back.
template <class Access, class... Args>
Access* NewFileAccess(Args&&... args) {
    return AudioNew<Access>("TbFile::mpAccess", true, std::forward<Args>(args)...);
}

class TbOrvikFileAccess final : public TbFileAccess {
public:
    // The file system's handle, 0 when the file did not open.
    int Open(const char* name, unsigned int flags);
    int Read(void* buffer, int size, bool flag) override;
    int Seek(int offset, int origin) override;
    [[nodiscard]] int GetSize() override;
    [[nodiscard]] int GetPos() override { return mPos; }
    void* MapFile() override { return nullptr; }
    int Flush() override { return 0; }

private:
    void OnReleaseObject() override;

    std::int32_t mHandle = 0;
    std::int32_t mPos = 0;
    std::int32_t mSize = 0;  // 0: not asked yet
};

using TbAsyncReadCallback = void (*)(int status, int bytes, void* user);

// Reads are queued and answered through the callback on the file system's worker.
class TbAsyncOrvikFileAccess final : public TbFileAccess {
public:
    TbAsyncOrvikFileAccess(int handle, TbAsyncReadCallback callback, void* user)
        : mHandle(handle), mpCallback(callback), mpUser(user) {}
    // The size asked for when queued, 0 when nothing was.
    int Read(void* buffer, int size, bool flag) override;
    int Seek(int offset, int) override;
    [[nodiscard]] int GetSize() override;
    [[nodiscard]] int GetPos() override { return 0; }
    void* MapFile() override { return nullptr; }
    int Flush() override { return 0; }

private:
    void OnReleaseObject() override;
    static void ReadDone(int id, int status, void* access);
    static void CloseDone(int id, int status, void* access);

    std::int32_t mHandle = 0;
    TbAsyncReadCallback mpCallback = nullptr;
    void* mpUser = nullptr;
    std::uint32_t mPosition = 0;
};

class TbMemoryFileAccess final : public TbFileAccess {
public:
    TbMemoryFileAccess(const char* data, std::uint32_t size) : mData(data), mSize(size) {}
    int Read(void* buffer, int size, bool flag) override;
    int Seek(int offset, int origin) override;
    [[nodiscard]] int GetSize() override { return static_cast<int>(mSize); }
    [[nodiscard]] int GetPos() override { return static_cast<int>(mPosition); }
    void* MapFile() override { return const_cast<char*>(mData); }
    int Flush() override { return 1; }

private:
    void OnReleaseObject() override;

    const char* mData = nullptr;
    std::uint32_t mPosition = 0;
    std::uint32_t mSize = 0;
};

class TbFile {
public:
    using CreateAccessFn = TbFileAccess* (*)(const char* name, unsigned int flags);
    static CreateAccessFn mpCreateAccess;  // nothing sets it: files open through the file system

    TbFile() = default;
    virtual ~TbFile() { Close(); }
    TbFile(const TbFile&) = delete;
    TbFile& operator=(const TbFile&) = delete;

    bool Open(const char* name, unsigned int flags);
    void SetAccess(TbFileAccess* access);
    virtual void Close();
    virtual int Read(void* buffer, int size, bool flag);
    virtual int Seek(int offset, int origin);
    [[nodiscard]] virtual int GetSize();
    [[nodiscard]] virtual int GetPos();
    virtual void* MapFile();
    virtual int Flush();
    [[nodiscard]] bool HasAccess() const { return mpAccess != nullptr; }

private:
    TbFileAccess* mpAccess = nullptr;
    std::int32_t mPosition = 0;
};

class TbAsyncFile final : public TbFile {};

}  // namespace audio::BriselRT
