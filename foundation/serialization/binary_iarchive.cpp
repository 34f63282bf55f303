/*
 * Checks the header of a binary archive and reads its 32-bit words from a SimpleStream, turning
 * failed reads into sticky state bits. Construction runs Open, which settles at once whether the
 * archive is usable. Later reads go through ReadWord, ReadWords or StreamRead, which advance one
 * shared stream, so they must follow the order in which the data was stored. Close comes last,
 * once every object has been registered.
 */
#include "foundation/serialization/binary_iarchive.h"

#include <cstring>

namespace QV::Serialization {

binary_stream_iarchive_impl::binary_stream_iarchive_impl(SimpleStream& stream) : mIstream(&stream) {
    Open();
}

void binary_stream_iarchive_impl::Open() {
    mState = goodstate;
    mIsCompatibleArchive = false;
    mFileVersion = 0;

    std::uint8_t tag[4];
    if (mIstream->Read(tag, 4) && std::memcmp(tag, "BNRY", 4) == 0) {
        std::uint8_t version[4];
        // The version word is taken as its bytes stand, most significant first: 00 00 00 01 is version 1.
        if (mIstream->Read(version, 4)) {
            // Kept even when it is not supported: a stored 3 fails the archive, yet FileVersion
            // still reports 3.
            mFileVersion = std::bit_cast<Image::BeU32>(version).Get();
            if ((mFileVersion == 1 || mFileVersion == 2) && mIstream->Read(tag, 4) &&
                std::memcmp(tag, "LTLE", 4) == 0) {
                mIsCompatibleArchive = true;
            }
        }
    }
    if (mIstream->State() != 0) {
        mState |= badbit;
    }
    if (!mIsCompatibleArchive) {
        mState = failbit;
    }
}

bool binary_stream_iarchive_impl::StreamRead(void* destination, std::uint32_t n) {
    return mIstream->Read(destination, n);
}

std::uint32_t basic_binary_stream_iarchive::StreamPosition() const { return StreamOffset(); }

bool binary_stream_iarchive_impl::ReadWord(std::uint32_t& word) {
    std::uint8_t bytes[4];
    if (!mIstream->Read(bytes, 4)) {
        mState |= badbit;
        return false;
    }
    word = Endian::CrossEndianConverter::Convert(bytes);
    return true;
}

bool binary_stream_iarchive_impl::ReadWords(void* words, std::uint32_t count) {
    // Computed in 64 bits: a count of 0x40000001 needs 0x100000004 bytes, which in 32 bits would
    // wrap to 4 and pass the check below.
    const std::uint64_t size = std::uint64_t{count} * 4;
    if (size > mIstream->Size() - mIstream->Position()) {
        mIstream->MarkReadPastEnd();
        mState |= badbit;
        return false;
    }
    if (!mIstream->Read(words, static_cast<std::uint32_t>(size))) {
        mState |= badbit;
        return false;
    }
    auto* const bytes = static_cast<std::uint8_t*>(words);
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint8_t word[4];
        // Goes through memcpy because the target may hold floats: bytes 00 00 80 3F become
        // 0x3F800000, which is 1.0f.
        std::memcpy(word, bytes + 4 * i, 4);
        const std::uint32_t value = Endian::CrossEndianConverter::Convert(word);
        std::memcpy(bytes + 4 * i, &value, 4);
    }
    return true;
}

// The caller passes in its own version and gets the stored one back. With 2 passed in, a stored 1
// is accepted and returned; a stored 3 is returned too, but sets failbit. A failed read leaves the
// 2.
void basic_binary_stream_iarchive::ClassBegin(std::uint32_t& version, const char*, const char*) {
    const std::uint32_t current = version;
    std::uint32_t stored = 0;
    if (ReadWord(stored)) {
        version = stored;
        if (stored > current) {
            SetState(failbit);
        }
    }
}

void basic_binary_stream_iarchive::ArrayBegin(std::uint32_t& version, const char* name, const char* className,
                                              std::uint32_t) {
    ClassBegin(version, name, className);
}

bool basic_binary_stream_iarchive::ReadBytes(void* destination, std::uint32_t n) {
    if (!IsGood()) {
        return false;
    }
    if (!StreamRead(destination, n)) {
        SetState(badbit);
        return false;
    }
    return true;
}

void basic_binary_stream_iarchive::Close() {
    if (mPointerTracker.WaitingCount() != 0) {
        SetState(failbit);
    }
}

}  // namespace QV::Serialization
