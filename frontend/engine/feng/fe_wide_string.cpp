/*
 * Keeps a heap buffer of 16-bit text and translates between written colour escapes and single
 * packed units. ConvertToSpecial packs escapes through MatchEscape, ConvertFromSpecial expands
 * them again through FindByCode and GenerateEscapeSequence, and HandleWideStringCommand applies
 * one packed unit to a running colour. Assignment, appending and conversion share one buffer,
 * whose recorded length leaves out the terminator, so each allocation asks for one unit more.
 * Where a source may lie in the buffer being replaced, the code copies it first or moves it with
 * overlap allowed.
 */
#include "frontend/engine/feng/fe_wide_string.h"

#include <cstring>
#include <type_traits>

#include "frontend/engine/feng/fe_memory.h"

namespace {

constexpr char16_t kBackslash = u'\\';
constexpr char16_t kCarriageReturn = 13;
constexpr char16_t kLineFeed = 10;
// The longest escape: backslash, a name of five letters, three digits, backslash.
constexpr std::size_t kMaxEscape = 16;

// Only the high byte is compared, since the low byte carries the value: 0x81FF finds the entry for
// r, whose code is 0x8100.
[[nodiscard]] const ColorSpecialSequence* FindByCode(const char16_t unit) {
    for (const ColorSpecialSequence& s : SpecialColorCharacters) {
        if ((s.ConvertedCode >> 8) == (unit >> 8)) {
            return &s;
        }
    }
    return nullptr;
}

// The escape at text[0] (a backslash): the special unit and the units the escape spans, or 0 units.
template <typename Unit>
std::size_t MatchEscape(const Unit* text, char16_t (*widen)(Unit), char16_t& unit) {
    for (const ColorSpecialSequence& s : SpecialColorCharacters) {
        std::size_t i = 1;
        const char* name = s.pCharString;
        while (*name != '\0' && widen(text[i]) == static_cast<char16_t>(*name)) {
            ++i;
            ++name;
        }
        if (*name != '\0') {
            continue;
        }
        std::uint32_t value = 0;
        while (widen(text[i]) >= u'0' && widen(text[i]) <= u'9') {
            // Reducing at each digit keeps the value within the low byte, so it cannot spill into
            // the command: 300 becomes 44. With no digits at all the value is 0.
            value = (value * 10 + (widen(text[i]) - u'0')) % 256;
            ++i;
        }
        if (widen(text[i]) != kBackslash) {
            continue;
        }
        unit = static_cast<char16_t>(s.ConvertedCode + value);
        return i + 1;
    }
    return 0;
}

// Bytes from 0x80 up get a high byte of 0xFF: 0xE9 becomes 0xFFE9, where WidenUnsigned gives
// 0x00E9. ASCII comes out the same from both.
char16_t WidenSigned(const char c) {
    return static_cast<char16_t>(static_cast<std::int16_t>(static_cast<signed char>(c)));
}
char16_t WidenUnsigned(const unsigned char c) {
    return static_cast<char16_t>(c);
}
char16_t WidenWide(const char16_t c) {
    return c;
}

}  // namespace

FEWideString::~FEWideString() {
    FEngFree(mpsString);
}

std::uint32_t FEWideString::GetStringLength(const char16_t* text) {
    std::uint32_t n = 0;
    if (text != nullptr) {
        while (text[n] != 0) {
            ++n;
        }
    }
    return n;
}

// The current text and its terminator move to the new buffer, and the old one is freed, so
// pointers obtained earlier from Get are dead after growth. If allocation fails, the old buffer
// and its text stay in place.
char16_t* FEWideString::AllocateString(const std::uint32_t n) {
    const std::uint32_t length = Length();
    if (mulBufferLength >= n || length >= n) {
        return mpsString;
    }
    auto* buffer = FEngMallocArray<char16_t>(static_cast<std::size_t>(n) + 1, "FEWideString");
    if (buffer == nullptr) {
        return nullptr;
    }
    if (mpsString != nullptr) {
        std::memcpy(buffer, mpsString, (static_cast<std::size_t>(length) + 1) * sizeof(char16_t));
    } else {
        buffer[0] = 0;
    }
    FEngFree(mpsString);
    mpsString = buffer;
    mulBufferLength = n;
    return mpsString;
}

// Only room is provided; the text and what Length returns do not change. With 5 units of text in a
// buffer for 100, SetLength(10) moves the text into a new buffer for 10.
bool FEWideString::SetLength(const std::uint32_t n) {
    if (Length() >= n) {
        return true;
    }
    const std::uint32_t old = mulBufferLength;
    mulBufferLength = 0;  // force a fresh buffer of n + 1 units
    if (AllocateString(n) == nullptr) {
        // The old buffer is still in use after a failure, so its recorded size has to come back.
        mulBufferLength = old;
        return false;
    }
    return true;
}

FEWideString& FEWideString::operator=(const char16_t* text) {
    if (text == nullptr || text == mpsString) {
        return *this;
    }
    const std::uint32_t length = GetStringLength(text);
    if (mpsString == nullptr || mulBufferLength < length) {
        // A new buffer: the text may lie inside the old one only when they are the same string.
        auto* buffer = FEngMallocArray<char16_t>(static_cast<std::size_t>(length) + 1, "FEWideString");
        if (buffer == nullptr) {
            return *this;
        }
        FEngFree(mpsString);
        mpsString = buffer;
        mulBufferLength = length;
    }
    // The source may be a later part of this same buffer, such as Get() + 3, so the ranges can
    // overlap. The extra unit carries the terminator.
    std::memmove(mpsString, text, (static_cast<std::size_t>(length) + 1) * sizeof(char16_t));
    return *this;
}

// This form makes a new buffer each time, exactly as long as the text. The old one is freed only
// after the new one is filled, and a failed allocation leaves the old text.
FEWideString& FEWideString::operator=(const char* text) {
    if (text == nullptr) {
        return *this;
    }
    const std::size_t length = std::strlen(text);
    auto* buffer = FEngMallocArray<char16_t>(length + 1, "FEWideString");
    if (buffer == nullptr) {
        return *this;
    }
    // Running up to and including length copies the terminator too.
    for (std::size_t i = 0; i <= length; ++i) {
        buffer[i] = WidenUnsigned(static_cast<unsigned char>(text[i]));
    }
    FEngFree(mpsString);
    mpsString = buffer;
    mulBufferLength = static_cast<std::uint32_t>(length);
    return *this;
}

FEWideString& FEWideString::operator=(const FEWideString& other) {
    if (&other != this && other.mpsString != nullptr) {
        *this = other.mpsString;
    }
    return *this;
}

// The text must lie outside this string's buffer, because AllocateString may free that buffer
// before the copy. length counts units without a terminator, which is why one is written
// afterwards.
bool FEWideString::Append(const char16_t* text, const std::uint32_t length) {
    const std::uint32_t current = Length();
    if (AllocateString(current + length) == nullptr) {
        return false;
    }
    std::memmove(mpsString + current, text, static_cast<std::size_t>(length) * sizeof(char16_t));
    mpsString[current + length] = 0;
    return true;
}

// With no buffer yet, appending is plain assignment. Null or empty text adds nothing.
FEWideString& FEWideString::operator+=(const char16_t* text) {
    if (mpsString == nullptr) {
        return *this = text;
    }
    const std::uint32_t length = GetStringLength(text);
    if (length > 0) {
        // Growing from 3 to 6 units to append a string to itself would free the source before it
        // was read, hence the copy.
        if (text >= mpsString && text <= mpsString + mulBufferLength) {
            const FEWideString copy(text);  // appending to itself: the buffer may move
            Append(copy.mpsString, length);
        } else {
            Append(text, length);
        }
    }
    return *this;
}

FEWideString& FEWideString::operator+=(const char* text) {
    if (mpsString == nullptr) {
        return *this = text;
    }
    if (text == nullptr || *text == '\0') {
        return *this;
    }
    // Widening into a temporary first lets the 16-bit Append do the work, with bytes
    // zero-extended.
    const FEWideString wide(text);
    Append(wide.mpsString, wide.Length());
    return *this;
}

// A string without a buffer equals only another without one, so it differs from a string whose
// buffer holds empty text.
bool FEWideString::operator==(const FEWideString& other) const {
    if (mpsString == nullptr || other.mpsString == nullptr) {
        return mpsString == other.mpsString;
    }
    std::size_t i = 0;
    while (mpsString[i] == other.mpsString[i] && mpsString[i] != 0) {
        ++i;
    }
    return mpsString[i] == other.mpsString[i];
}

bool FEWideString::Convert(char* out, const std::size_t capacity) const {
    if (out == nullptr || capacity == 0) {
        return false;
    }
    const std::size_t length = Length();
    // One byte is kept for the terminator: five units into a capacity of 4 give three characters,
    // and the result is false.
    const std::size_t n = length < capacity ? length : capacity - 1;
    for (std::size_t i = 0; i < n; ++i) {
        out[i] = static_cast<char>(mpsString[i] & 0xFF);
    }
    out[n] = '\0';
    return n == length;
}

template <typename Unit>
void FEWideString::ConvertToSpecialImpl(const Unit* text, char16_t (*widen)(Unit)) {
    // Null empties the text but keeps the buffer for reuse.
    if (text == nullptr) {
        if (mpsString != nullptr) {
            mpsString[0] = 0;
        }
        return;
    }
    std::uint32_t count = 0;
    // This first pass only counts. It must make the same choices as the writing pass below, since
    // the buffer is sized from it: a matched escape is one unit, a carriage return is none, and a
    // backslash that starts no known escape is an ordinary unit.
    for (std::size_t i = 0; widen(text[i]) != 0;) {
        char16_t unit = 0;
        const std::size_t escape = (widen(text[i]) == kBackslash) ? MatchEscape(text + i, widen, unit) : 0;
        if (escape != 0) {
            i += escape;
            ++count;
            continue;
        }
        count += (widen(text[i]) != kCarriageReturn) ? 1 : 0;
        ++i;
    }
    // Converted in a fresh buffer, so that a source inside this string's own text stays readable.
    FEWideString result;
    result.mpsString = FEngMallocArray<char16_t>(static_cast<std::size_t>(count) + 1, "FEWideString");
    if (result.mpsString == nullptr) {
        return;
    }
    result.mulBufferLength = count;
    std::uint32_t n = 0;
    for (std::size_t i = 0; widen(text[i]) != 0;) {
        const char16_t c = widen(text[i]);
        char16_t unit = 0;
        const std::size_t escape = (c == kBackslash) ? MatchEscape(text + i, widen, unit) : 0;
        if (escape != 0) {
            result.mpsString[n++] = unit;
            i += escape;
            continue;
        }
        if (c != kCarriageReturn) {
            result.mpsString[n++] = c;
        }
        ++i;
    }
    result.mpsString[n] = 0;
    FEngFree(mpsString);
    mpsString = result.mpsString;
    mulBufferLength = result.mulBufferLength;
    // Ownership has passed to this string; without this line the destructor of result would free
    // the buffer now in use.
    result.mpsString = nullptr;
}

void FEWideString::ConvertToSpecial(const char* text) {
    ConvertToSpecialImpl(text, WidenSigned);
}
void FEWideString::ConvertToSpecial(const unsigned char* text) {
    ConvertToSpecialImpl(text, WidenUnsigned);
}
void FEWideString::ConvertToSpecial(const char16_t* text) {
    ConvertToSpecialImpl(text, WidenWide);
}

std::size_t FEWideString::GenerateEscapeSequence(char* out, const std::size_t capacity, const char* name,
                                                 const std::uint32_t value) {
    // The name loop stops at 16 characters, a 32-bit value has at most 10 digits and the closing
    // backslash adds one, so at most 27 of the 32 bytes are used.
    char text[kMaxEscape + 16];
    std::size_t n = 0;
    text[n++] = '\\';
    for (const char* p = name; *p != '\0' && n < kMaxEscape; ++p) {
        text[n++] = *p;
    }
    char digits[12];
    std::size_t d = 0;
    std::uint32_t v = value;
    // Digits come out lowest first, so 128 is stored as 8, 2, 1 and read back in reverse below.
    // The do loop makes a value of 0 still write one digit.
    do {
        digits[d++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v != 0);
    while (d > 0) {
        text[n++] = digits[--d];
    }
    text[n++] = '\\';
    if (out != nullptr && capacity > 0) {
        const std::size_t copied = n < capacity ? n : capacity - 1;
        std::memcpy(out, text, copied);
        out[copied] = '\0';
    }
    return n;
}

// Counts what ConvertFromSpecialImpl will write, terminator excluded, so the two must treat each
// unit alike. The unit 0x81FF counts as 6, and a line feed as 2 when expanded.
std::size_t FEWideString::SpecialLength(const bool expandLineFeeds) const {
    std::size_t n = 0;
    for (std::uint32_t i = 0; mpsString != nullptr && mpsString[i] != 0; ++i) {
        const char16_t u = mpsString[i];
        if (u >= 0x8000) {
            if (const ColorSpecialSequence* s = FindByCode(u)) {
                n += GenerateEscapeSequence(nullptr, 0, s->pCharString, u & 0xFFu);
            }
        } else {
            n += (expandLineFeeds && u == kLineFeed) ? 2 : 1;
        }
    }
    return n;
}

template <typename Out>
bool FEWideString::ConvertFromSpecialImpl(Out* out, const std::size_t capacity, const bool expandLineFeeds) const {
    if (out == nullptr || capacity == 0) {
        return false;
    }
    std::size_t n = 0;
    bool fits = true;
    const auto put = [&](const char16_t c) {
        // One slot is held back for the terminator. The first unit that does not fit clears fits
        // and ends the outer loop, so the output can stop partway through an escape.
        if (n + 1 < capacity) {
            out[n++] = static_cast<Out>(std::is_same_v<Out, char> ? (c & 0xFF) : c);
        } else {
            fits = false;
        }
    };
    for (std::uint32_t i = 0; mpsString != nullptr && mpsString[i] != 0 && fits; ++i) {
        const char16_t u = mpsString[i];
        // Units from 0x8000 up are treated as commands, and one whose high byte is not in the
        // table writes nothing.
        if (u >= 0x8000) {
            if (const ColorSpecialSequence* s = FindByCode(u)) {
                char escape[kMaxEscape + 16];
                const std::size_t length = GenerateEscapeSequence(escape, sizeof(escape), s->pCharString, u & 0xFFu);
                for (std::size_t k = 0; k < length; ++k) {
                    put(static_cast<char16_t>(static_cast<unsigned char>(escape[k])));
                }
            }
            continue;
        }
        if (expandLineFeeds && u == kLineFeed) {
            put(kCarriageReturn);
        }
        put(u);
    }
    out[n] = 0;
    return fits;
}

bool FEWideString::ConvertFromSpecial(char* out, const std::size_t capacity) const {
    return ConvertFromSpecialImpl(out, capacity, false);
}

bool FEWideString::ConvertFromSpecial(char16_t* out, const std::size_t capacity) const {
    return ConvertFromSpecialImpl(out, capacity, true);
}

bool FEWideString::ConvertFromSpecial(FEWideString& out) const {
    // Growing out would free the very text being read, so a string expanding into itself reads
    // from a copy.
    if (&out == this) {
        const FEWideString copy(*this);
        return copy.ConvertFromSpecial(out);
    }
    const std::size_t needed = SpecialLength(true);
    // The length must fit the 32-bit mulBufferLength and still leave room for the terminator.
    if (needed > 0xFFFFFFFEu) {
        return false;
    }
    if (out.mpsString == nullptr || out.mulBufferLength < needed) {
        auto* buffer = FEngMallocArray<char16_t>(needed + 1, "FEWideString");
        if (buffer == nullptr) {
            return false;
        }
        FEngFree(out.mpsString);
        out.mpsString = buffer;
        out.mulBufferLength = static_cast<std::uint32_t>(needed);
    }
    return ConvertFromSpecialImpl(out.mpsString, static_cast<std::size_t>(out.mulBufferLength) + 1, true);
}

// Handles one command per call. The caller keeps stTemp and mode from one call to the next: colour
// commands change stTemp, mode commands change mode, and stRet is worked out afresh from both and
// the base colour stColour.
void FEWideString::HandleWideStringCommand(const std::uint16_t usCommand, FEColor& stRet, FEColor& stTemp,
                                           const FEColor& stColour, std::uint32_t& mode) {
    if (mode == 0) {
        mode = kFEColorModeModulate;
    }
    const std::uint32_t command = usCommand >> 8;
    const auto value = static_cast<std::int32_t>(usCommand & 0xFF);
    switch (command) {
        case 0x81:
            stTemp.r = value;
            break;
        case 0x82:
            stTemp.g = value;
            break;
        case 0x83:
            stTemp.b = value;
            break;
        case 0x84:
            stTemp.a = value;
            break;
        case 0x85:
            stTemp.r = stTemp.g = stTemp.b = value;
            break;
        case 0x86:
            stTemp.r = stTemp.g = stTemp.b = stTemp.a = value;
            break;
        case 0x87:
            // The components run b, g, r, a, so this leaves red alone at value, clears green and
            // blue, and keeps the alpha set so far.
            stTemp = FEColor{0, 0, value, stTemp.a};
            break;
        case 0x88:
            stTemp = FEColor{0, value, 0, stTemp.a};
            break;
        case 0x89:
            stTemp = FEColor{value, 0, 0, stTemp.a};
            break;
        case 0xC1:
        case 0xC2:
        case 0xC3:
        case 0xC4:
            // Shifting rebuilds the mode constant: 0xC2 becomes 0xC200, which is kFEColorModeSet.
            // The value byte plays no part.
            mode = command << 8;
            break;
        default:
            break;
    }
    switch (mode) {
        case kFEColorModeSet:
            // Alpha comes from the base colour here, whereas the set-alpha mode below takes all
            // four components from stTemp.
            stRet = FEColor{stTemp.b, stTemp.g, stTemp.r, stColour.a};
            break;
        case kFEColorModeSetAlpha:
            stRet = stTemp;
            break;
        case kFEColorModeAdd:
            stRet = stColour;
            stRet += stTemp;
            break;
        default:
            stRet = stColour.Modulate(stTemp);
            break;
    }
}

void FEWideString::CopyString(char16_t* dest, const char16_t* src, const std::size_t n) {
    if (dest == nullptr || n == 0) {
        return;
    }
    std::size_t i = 0;
    // The bound is tested before src is read, so no more than n - 1 source units are touched: with
    // n = 4, a longer text gives its first three. A null src gives empty text.
    for (; src != nullptr && i + 1 < n && src[i] != 0; ++i) {
        dest[i] = src[i];
    }
    dest[i] = 0;
}
