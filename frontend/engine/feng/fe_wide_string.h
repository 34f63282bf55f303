// Owned 16-bit text of the front end, with its in-text colour commands: an escape such as \r255\ packs
// into one special unit (command in the high byte, value in the low byte) and expands back to text.
#pragma once
#include <cstddef>
#include <cstdint>

#include "frontend/engine/feng/fe_color.h"

struct ColorSpecialSequence {
    const char* pCharString;
    std::uint16_t ConvertedCode;
};

// In matching order: a longer name that shares a prefix follows the shorter one, whose match then fails
// on the letter after it.
inline constexpr ColorSpecialSequence SpecialColorCharacters[] = {
    {"cmod", 0xC100}, {"cset", 0xC200}, {"cseta", 0xC300}, {"cadd", 0xC400}, {"wa", 0x8600},
    {"sr", 0x8700},   {"sg", 0x8800},   {"sb", 0x8900},    {"r", 0x8100},    {"g", 0x8200},
    {"b", 0x8300},    {"a", 0x8400},    {"w", 0x8500},
};

inline constexpr std::uint32_t kFEColorModeModulate = 0xC100;
inline constexpr std::uint32_t kFEColorModeSet = 0xC200;
inline constexpr std::uint32_t kFEColorModeSetAlpha = 0xC300;
inline constexpr std::uint32_t kFEColorModeAdd = 0xC400;

class FEWideString {
public:
    FEWideString() = default;
    explicit FEWideString(const char16_t* text) { *this = text; }
    explicit FEWideString(const char* text) { *this = text; }
    FEWideString(const FEWideString& other) { *this = other; }
    ~FEWideString();

    // A null or bufferless source leaves the text as it was.
    FEWideString& operator=(const char16_t* text);
    FEWideString& operator=(const char* text);
    FEWideString& operator=(const FEWideString& other);
    FEWideString& operator+=(const FEWideString& other) { return *this += other.mpsString; }
    FEWideString& operator+=(const char16_t* text);
    FEWideString& operator+=(const char* text);
    [[nodiscard]] bool operator==(const FEWideString& other) const;

    [[nodiscard]] std::uint32_t Length() const { return GetStringLength(mpsString); }
    [[nodiscard]] static std::uint32_t GetStringLength(const char16_t* text);
    [[nodiscard]] const char16_t* Get() const { return mpsString; }
    [[nodiscard]] std::uint32_t GetBufferLength() const { return mulBufferLength; }

    // Grows the buffer to hold n units (never shrinks); null when the heap refuses.
    char16_t* AllocateString(std::uint32_t n);
    bool SetLength(std::uint32_t n);

    // Low bytes of the units into out, cut to fit capacity bytes with the terminator; false when cut.
    bool Convert(char* out, std::size_t capacity) const;

    void ConvertToSpecial(const char* text);           // bytes sign-extended
    void ConvertToSpecial(const unsigned char* text);  // bytes zero-extended
    void ConvertToSpecial(const char16_t* text);
    // The text with special units expanded, cut to fit capacity units (terminator included); false when
    // cut. The wide forms also write a line feed as carriage return and line feed.
    bool ConvertFromSpecial(char* out, std::size_t capacity) const;
    bool ConvertFromSpecial(char16_t* out, std::size_t capacity) const;
    bool ConvertFromSpecial(FEWideString& out) const;

    // Writes \name<value>\ cut to fit capacity bytes; the length it needs, terminator excluded.
    static std::size_t GenerateEscapeSequence(char* out, std::size_t capacity, const char* name, std::uint32_t value);
    static void HandleWideStringCommand(std::uint16_t usCommand, FEColor& stRet, FEColor& stTemp,
                                        const FEColor& stColour, std::uint32_t& mode);

    // Raw copies: the counted form copies at most n - 1 units and terminates; nothing for n 0 or null.
    static void CopyString(char16_t* dest, const char16_t* src, std::size_t n);

private:
    template <typename Unit>
    void ConvertToSpecialImpl(const Unit* text, char16_t (*widen)(Unit));
    template <typename Out>
    bool ConvertFromSpecialImpl(Out* out, std::size_t capacity, bool expandLineFeeds) const;
    [[nodiscard]] std::size_t SpecialLength(bool expandLineFeeds) const;
    bool Append(const char16_t* text, std::uint32_t length);

    char16_t* mpsString = nullptr;
    std::uint32_t mulBufferLength = 0;
};
