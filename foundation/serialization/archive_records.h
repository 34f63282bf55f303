// What a type's Serialize hands to an archive: named values, fixed-length arrays and values mapped
// through a table. Names are carried for other archive kinds; the binary archive never reads them.
#pragma once
#include <concepts>
#include <cstdint>

namespace QV::Serialization {

// The 32-bit values an archive reads as one word each.
template <class T>
concept Word32 = std::same_as<T, std::uint32_t> || std::same_as<T, std::int32_t> || std::same_as<T, float>;

template <class T>
struct NamedValue {
    T& member;
    const char* name;
};

template <class T>
struct NamedStaticArray {
    T* ptr;
    std::uint32_t length;
    const char* name;
};

// A value stored as an id. mUnMap answers false for an id that has no entry, which the archive treats
// as a failure rather than handing out whatever lies past the table.
template <class T>
struct MappedValue {
    T& mValue;
    std::uint32_t (*mMap)(const T& value);
    bool (*mUnMap)(std::uint32_t id, T& value);
    const char* mName;
};

template <class T>
[[nodiscard]] NamedValue<T> MakeNamedValue(T& member, const char* name = nullptr) {
    return NamedValue<T>{member, name};
}

template <class T>
[[nodiscard]] NamedStaticArray<T> MakeNamedStaticArray(T* ptr, std::uint32_t length, const char* name = nullptr) {
    return NamedStaticArray<T>{ptr, length, name};
}

template <class T>
[[nodiscard]] MappedValue<T> MakeMappedValue(T& value, std::uint32_t (*map)(const T&), bool (*unMap)(std::uint32_t, T&),
                                             const char* name = nullptr) {
    return MappedValue<T>{value, map, unMap, name};
}

namespace Traits {

// The class version a reader understands: 1 unless the type declares kSerializeVersion. Stored versions
// above it fail the archive.
template <class T>
[[nodiscard]] constexpr std::uint32_t CurrentVersion() {
    if constexpr (requires { T::kSerializeVersion; }) {
        return T::kSerializeVersion;
    } else {
        return 1;
    }
}

template <class T>
[[nodiscard]] constexpr const char* GetSerializedClassName() {
    if constexpr (requires { T::kSerializedClassName; }) {
        return T::kSerializedClassName;
    } else {
        return "";
    }
}

}  // namespace Traits

// Reads a class-typed value's fields: the type's own Serialize member, else a Serialize function found
// beside the type.
template <class Archive, class T>
void SerializeADL(Archive& archive, T& object, std::uint32_t version) {
    if constexpr (requires { object.Serialize(archive, version); }) {
        object.Serialize(archive, version);
    } else {
        Serialize(archive, object, version);
    }
}

}  // namespace QV::Serialization
