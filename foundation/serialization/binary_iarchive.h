// The binary input archive: "BNRY", a version word (1 or 2), "LTLE", then little-endian 32-bit words.
// Errors are sticky state bits; once the archive is not good no further fields, elements or mappings are
// read, so a reader reads the whole structure, calls Close and tests IsGood once.
//
// Two kinds of operation treat an archive that already failed differently: the operator& forms,
// RegisterAddress and pointer tracking do nothing at all; SerializeObject, SerializeArray, ClassBegin,
// ArrayBegin and SerializeMappedValue still consume their first word (value, version or id).
#pragma once
#include <bit>
#include <cstdint>

#include "foundation/image/byte_order.h"
#include "foundation/serialization/archive_records.h"
#include "foundation/serialization/maths_records.h"
#include "foundation/serialization/pointer_tracker.h"
#include "foundation/serialization/simple_stream.h"

namespace QV::Serialization {

enum archivestate : std::uint32_t {
    goodstate = 0,
    eofbit = 1,
    failbit = 2,
    badbit = 4,
    statemask = 7,
};

namespace Endian {
// The data was written on a little-endian machine: every word is taken least significant byte first,
// whatever the host.
struct CrossEndianConverter {
    [[nodiscard]] static std::uint32_t Convert(const std::uint8_t (&bytes)[4]) {
        return std::bit_cast<Image::LeU32>(bytes).Get();
    }
};
}  // namespace Endian

class BaseArchive {
public:
    [[nodiscard]] bool IsGood() const { return mState == goodstate; }
    [[nodiscard]] std::uint32_t State() const { return mState; }
    void SetState(std::uint32_t bits) { mState = (mState | bits) & statemask; }

protected:
    std::uint32_t mState = goodstate;
};

class BaseIArchive : public BaseArchive {
public:
    [[nodiscard]] static constexpr bool IsLoading() { return true; }
    [[nodiscard]] static constexpr bool IsValueMappingEnabled() { return true; }
};

class binary_stream_iarchive_impl : public BaseIArchive {
public:
    explicit binary_stream_iarchive_impl(SimpleStream& stream);

    [[nodiscard]] bool IsCompatibleArchive() const { return mIsCompatibleArchive; }
    [[nodiscard]] std::uint32_t FileVersion() const { return mFileVersion; }

protected:
    // One word, converted. False (and badbit) when the stream ran short; the target is then untouched.
    bool ReadWord(std::uint32_t& word);
    // count 32-bit words read as one block into `words`, each then converted in place. Nothing is stored
    // unless the whole block was there.
    bool ReadWords(void* words, std::uint32_t count);
    bool StreamRead(void* destination, std::uint32_t n);
    [[nodiscard]] std::uint32_t StreamOffset() const { return mIstream->Position(); }

private:
    void Open();

    SimpleStream* mIstream;
    bool mIsCompatibleArchive = false;
    std::uint32_t mFileVersion = 0;
};

class basic_binary_stream_iarchive : public binary_stream_iarchive_impl {
public:
    explicit basic_binary_stream_iarchive(SimpleStream& stream) : binary_stream_iarchive_impl(stream) {}

    // Ends reading: a pointer field still waiting for an object that was never registered fails the archive
    // (the field itself is null).
    void Close();

    // Raw bytes as stored (no conversion), for records with 8- and 16-bit fields; nothing once the archive
    // has failed, badbit when the stream runs short.
    bool ReadBytes(void* destination, std::uint32_t n);
    // Bytes of the stream consumed so far, for diagnostics.
    [[nodiscard]] std::uint32_t StreamPosition() const;

    // ---- 32-bit values
    template <Word32 T>
    void SerializeObject(T& value, const char* /*name*/ = nullptr) {
        std::uint32_t word = 0;
        if (ReadWord(word)) {
            value = std::bit_cast<T>(word);
        }
    }
    template <Word32 T>
    basic_binary_stream_iarchive& operator&(const NamedValue<T>& value) {
        if (IsGood()) {
            SerializeObject(value.member, value.name);
        }
        return *this;
    }

    // ---- class-typed values: a class version, then the type's fields
    // currentVersion is the reader's; it receives the stored version, and a larger one sets failbit.
    void ClassBegin(std::uint32_t& version, const char* name = nullptr, const char* className = nullptr);
    void ClassEnd() {}
    void ArrayBegin(std::uint32_t& version, const char* name = nullptr, const char* className = nullptr,
                    std::uint32_t length = 0);
    void ArrayEnd() {}
    void ElementBegin() {}
    void ElementEnd() {}

    template <class T>
    requires(!Word32<T>) void SerializeObject(T& object, const char* name = nullptr) {
        std::uint32_t version = Traits::CurrentVersion<T>();
        ClassBegin(version, name, Traits::GetSerializedClassName<T>());
        if (IsGood()) {
            SerializeADL(*this, object, version);
        }
        ClassEnd();
    }
    template <class T>
    requires(!Word32<T> && !std::is_pointer_v<T>) basic_binary_stream_iarchive& operator&(const NamedValue<T>& value) {
        if (IsGood()) {
            SerializeObject(value.member, value.name);
        }
        return *this;
    }

    // ---- fixed-length arrays; the length comes from the reader, never from the data
    template <class T>
    requires(!Word32<T>) void SerializeArray(T* elements, std::uint32_t count, const char* name = nullptr) {
        std::uint32_t version = 1;
        ArrayBegin(version, name, Traits::GetSerializedClassName<T>(), count);
        for (std::uint32_t i = 0; i < count && IsGood(); ++i) {
            SerializeADL(*this, elements[i], version);
        }
        ArrayEnd();
    }
    template <class T>
    requires(!Word32<T>) basic_binary_stream_iarchive& operator&(const NamedStaticArray<T>& array) {
        if (!IsGood()) {
            return *this;
        }
        std::uint32_t version = 1;
        ArrayBegin(version, array.name, Traits::GetSerializedClassName<T>(), array.length);
        for (std::uint32_t i = 0; i < array.length; ++i) {
            ElementBegin();
            if (IsGood()) {
                SerializeADL(*this, array.ptr[i], version);
            }
            ElementEnd();
        }
        ArrayEnd();
        return *this;
    }
    // A run of plain words (the three floats of a 3-vector): no version, read as one block.
    template <Word32 T>
    basic_binary_stream_iarchive& operator&(const NamedStaticArray<T>& array);

    // ---- values mapped through a table
    // The id is always consumed. The value becomes the table's entry only while the archive is good and
    // the id has an entry; an id without one fails the archive. A value that is not mapped is left at T{}
    // rather than holding a raw id where a pointer belongs.
    template <class T>
    void SerializeMappedValue(const MappedValue<T>& mapped) {
        std::uint32_t id = 0;
        const bool read = ReadWord(id);
        if (!IsGood()) {
            if (read) {
                mapped.mValue = T{};
            }
            return;
        }
        if (!mapped.mUnMap(id, mapped.mValue)) {
            mapped.mValue = T{};
            SetState(failbit);
        }
    }

    // ---- pointers between objects
    // A pointer is an object id (0 for null). The field takes the object's address, now or when the id is
    // registered; an id past the tracker's table fails the archive and leaves the field null.
    template <class T>
    void DoTrackPointer(T*& field) {
        if (!IsGood()) {
            return;
        }
        std::uint32_t id = 0;
        if (!ReadWord(id)) {
            return;
        }
        if (mPointerTracker.Track(id, field) == FixedSizeIPointerTracker::Outcome::OutOfRange) {
            SetState(failbit);
        }
    }
    template <class T>
    basic_binary_stream_iarchive& operator&(const NamedValue<T*>& pointer) {
        DoTrackPointer(pointer.member);
        return *this;
    }

    // Reads the id of the object `pointer` points at and registers the object under it.
    template <class T>
    void RegisterAddress(T* const& pointer) {
        if (!IsGood()) {
            return;
        }
        std::uint32_t id = 0;
        if (ReadWord(id)) {
            mPointerTracker.Register(id, const_cast<void*>(static_cast<const void*>(pointer)));
        }
    }

    // An internal pointer (kind 0: an offset inside the same object). Tracking internal pointers is never
    // switched on in this system, so the pointer always keeps its value: a version 1 file still carries
    // the word, which is consumed, and a version 2 file carries nothing. Never turning an offset from the
    // data into an address also means no unchecked offset reaches a pointer.
    template <class T>
    void TrackInternalPointer(T*& /*pointer*/, std::uint32_t /*kind*/ = 0) {
        if (!IsGood() || FileVersion() >= 2) {
            return;
        }
        std::uint32_t discarded = 0;
        *this& MakeNamedValue(discarded);
    }

    [[nodiscard]] static void* InternalPointerFromID(std::uint32_t id, void* base) {
        return static_cast<std::uint8_t*>(base) + id;
    }

    basic_binary_stream_iarchive& Redirect() { return *this; }
    basic_binary_stream_iarchive& DerivedArchive() { return *this; }

    [[nodiscard]] const FixedSizeIPointerTracker& PointerTracker() const { return mPointerTracker; }

private:
    FixedSizeIPointerTracker mPointerTracker;
};

template <Word32 T>
basic_binary_stream_iarchive& basic_binary_stream_iarchive::operator&(const NamedStaticArray<T>& array) {
    if (IsGood()) {
        ReadWords(array.ptr, array.length);
    }
    return *this;
}

using BinaryIArchive = basic_binary_stream_iarchive;

}  // namespace QV::Serialization
