// Reference-counted runtime objects. They are allocated through the runtime's allocation hook: the last
// Release destroys the object and gives its memory back through the free hook.
#pragma once
#include <cstdint>

namespace audio::BriselRT {

class TbRefRelease {
public:
    TbRefRelease() = default;
    TbRefRelease(const TbRefRelease&) = delete;
    TbRefRelease& operator=(const TbRefRelease&) = delete;

    // The count after the call; 0 once the object is gone.
    virtual std::int32_t Release();
    virtual std::int32_t AddRef() { return ++mRef; }
    [[nodiscard]] virtual std::int32_t GetRefCount() const { return mRef; }
    virtual ~TbRefRelease() = default;

private:
    std::int32_t mRef = 1;
};

}  // namespace audio::BriselRT
