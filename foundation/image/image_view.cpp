/*
 * Turns offsets and console addresses into host pointers only after range checks. Typed access
 * ends in Check; a pointer field passes through OffsetOf first. The error text is mutable so that
 * const accessors can record a failure, and it does not block later accesses, so a caller can make
 * several reads, testing each pointer, and report once.
 */
#include "foundation/image/image_view.h"

#include <cstdio>

#include "platform/os/os_address_space.h"

namespace Image {

// Null data forces the size to 0, so a non-empty access fails its range check before the pointer
// is used.
ImageView::ImageView(std::string_view name, std::byte* data, std::uint32_t size, ConsoleAddress address)
    : mName(name), mData(data), mSize(data != nullptr ? size : 0), mAddress(address) {}

ImageView ImageView::InConsoleMemory(std::string_view name, void* data, std::uint32_t size) {
    ImageView view(name, static_cast<std::byte*>(data), size, Host::AddressSpace::ToConsole(data));
    if (view.mAddress == 0 || !Host::AddressSpace::Contains(view.mAddress, size)) {
        view.Fail(0, "image is not inside the console address space");
    }
    return view;
}

void ImageView::Fail(std::uint32_t offset, std::string_view what) const {
    if (!mError.empty()) {
        return;
    }
    char where[64];
    std::snprintf(where, sizeof where, "' at offset 0x%X: ", mBaseOffset + offset);
    mError = "image '" + mName + where + std::string(what);
}

const void* ImageView::Check(std::uint32_t offset, std::size_t recordSize, std::uint32_t count,
                             std::uint32_t alignment) const {
    const std::uint64_t bytes = std::uint64_t{recordSize} * count;
    char what[128];
    // Subtracting after the offset test avoids wrapping: with size 0x20 and offset 0x18, 8 bytes
    // pass and 9 fail.
    if (offset > mSize || bytes > mSize - offset) {
        std::snprintf(what, sizeof what, "%u record(s) of %zu bytes run past the end (size 0x%X)", count, recordSize,
                      mSize);
        Fail(offset, what);
        return nullptr;
    }
    // Alignment is that of the console address, so a record lies where the console would have read it.
    const std::uint64_t at = std::uint64_t{mAddress} + offset;
    // At address 0x1002, offset 2 meets 4-byte alignment and offset 4 does not; without an address
    // the offset alone decides.
    if (alignment > 1 && (mAddress != 0 ? at : offset) % alignment != 0) {
        std::snprintf(what, sizeof what, "record misaligned (needs %u-byte alignment)", alignment);
        Fail(offset, what);
        return nullptr;
    }
    return mData + offset;
}

const char* ImageView::StringAt(std::uint32_t offset) const {
    if (offset >= mSize) {
        Fail(offset, "text starts past the end");
        return nullptr;
    }
    for (std::uint32_t i = offset; i < mSize; ++i) {
        if (mData[i] == std::byte{0}) {
            return reinterpret_cast<const char*>(mData + offset);
        }
    }
    Fail(offset, "text runs past the end");
    return nullptr;
}

bool ImageView::OffsetOf(ConsoleAddress address, std::uint32_t& offset) const {
    // The end address itself is accepted, so offset may equal mSize; Check then rejects a
    // non-empty record there.
    if (address < mAddress || address - mAddress > mSize) {
        char what[96];
        std::snprintf(what, sizeof what, "pointer 0x%08X lies outside the image at 0x%08X", address, mAddress);
        Fail(0, what);
        return false;
    }
    offset = address - mAddress;
    return true;
}

ImageView ImageView::Sub(std::string_view name, std::uint32_t offset, std::uint32_t size) const {
    // Check has already recorded the failure in this view; the empty view gets a copy, so either
    // one reports it.
    if (Check(offset, 1, size, 1) == nullptr) {
        ImageView empty(name, nullptr, 0, 0);
        empty.mError = mError;
        return empty;
    }
    ImageView sub(name, mData + offset, size, mAddress != 0 ? mAddress + offset : 0);
    // Offsets add up through nested cuts, so messages count from the start of the outermost image.
    sub.mBaseOffset = mBaseOffset + offset;
    return sub;
}

}  // namespace Image
