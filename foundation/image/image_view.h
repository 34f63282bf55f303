// A checked view of one image: its name, the console address it stands at and its size. Every offset,
// pointer and array is checked for range and alignment before use; a failure is recorded (the first
// one wins) with the image's name and the absolute offset, and the access yields null.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/image/ptr32.h"

namespace Image {

class ImageView {
public:
    ImageView() = default;
    // Bytes that stand at a given console address (0 when the image is not addressed yet).
    ImageView(std::string_view name, std::byte* data, std::uint32_t size, ConsoleAddress address);
    // Bytes inside the console address space: the address is where they lie.
    [[nodiscard]] static ImageView InConsoleMemory(std::string_view name, void* data, std::uint32_t size);

    [[nodiscard]] const std::string& Name() const { return mName; }
    [[nodiscard]] ConsoleAddress Address() const { return mAddress; }
    [[nodiscard]] std::uint32_t Size() const { return mSize; }
    [[nodiscard]] const std::byte* Data() const { return mData; }
    [[nodiscard]] std::byte* Data() { return mData; }

    [[nodiscard]] bool Ok() const { return mError.empty(); }
    [[nodiscard]] const std::string& Error() const { return mError; }
    // Records a failure found by the caller (a bad count, an unknown tag), naming this image and offset.
    void Fail(std::uint32_t offset, std::string_view what) const;

    // count records of T at a byte offset.
    template <class T>
    [[nodiscard]] const T* At(std::uint32_t offset, std::uint32_t count = 1) const {
        return static_cast<const T*>(Check(offset, sizeof(T), count, RecordAlignment<T>()));
    }
    template <class T>
    [[nodiscard]] T* At(std::uint32_t offset, std::uint32_t count = 1) {
        return static_cast<T*>(const_cast<void*>(Check(offset, sizeof(T), count, RecordAlignment<T>())));
    }

    // The count records a pointer field leads to; null for a null pointer (not a failure) or a bad one.
    template <class T>
    [[nodiscard]] const T* Resolve(Ptr32<T> pointer, std::uint32_t count = 1) const {
        std::uint32_t offset = 0;
        if (pointer.IsNull() || !OffsetOf(pointer.Address(), offset)) {
            return nullptr;
        }
        return At<T>(offset, count);
    }
    template <class T>
    [[nodiscard]] T* Resolve(Ptr32<T> pointer, std::uint32_t count = 1) {
        return const_cast<T*>(static_cast<const ImageView*>(this)->Resolve(pointer, count));
    }

    // A zero-terminated text that starts at an offset and ends inside the image.
    [[nodiscard]] const char* StringAt(std::uint32_t offset) const;

    // Offset of a console address inside this image; records a failure when it lies outside.
    [[nodiscard]] bool OffsetOf(ConsoleAddress address, std::uint32_t& offset) const;

    // A view of part of this image, named for what it holds.
    [[nodiscard]] ImageView Sub(std::string_view name, std::uint32_t offset, std::uint32_t size) const;

private:
    [[nodiscard]] const void* Check(std::uint32_t offset, std::size_t recordSize, std::uint32_t count,
                                    std::uint32_t alignment) const;

    std::string mName;
    std::byte* mData = nullptr;
    std::uint32_t mSize = 0;
    ConsoleAddress mAddress = 0;
    std::uint32_t mBaseOffset = 0;  // offset of this view inside the image it was cut from
    mutable std::string mError;
};

}  // namespace Image
