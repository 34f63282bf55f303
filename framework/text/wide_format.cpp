/*
 * Formats 16-bit text without the C library's printf family, and converts between 16-bit, UTF-8
 * and one-byte text. Format wraps VFormat, which walks the format once, gathers flags, width,
 * precision and size into a Conversion, and hands the fetched argument to PutNumber or PutText.
 * Both emit through one Writer, which goes on counting after the buffer is full, so the full
 * length is known without a second pass. The remaining functions are independent helpers that keep
 * no state between calls.
 */
#include "framework/text/wide_format.h"

#include <cstdint>

namespace KRELL::Text {

namespace wide_format_detail {

// Bounded output that separates storing from counting. With capacity 4 and the text "hello", 'h',
// 'e' and 'l' are stored, the terminator goes to index 3 and Finish returns 5. A null destination
// is allowed and only measures.
class Writer {
public:
    Writer(char16_t* dst, std::size_t capacity) : mDst(dst), mCapacity(capacity) {}

    void Put(char16_t c) {
        // The + 1 keeps the last cell free for the terminator. Written this way, and not as
        // mCapacity - 1, the test also holds for capacity 0, where the subtraction would wrap.
        if (mDst != nullptr && mCount + 1 < mCapacity) {
            mDst[mCount] = c;
        }
        ++mCount;
    }
    // A zero or negative count writes nothing, so callers pass width minus length without checking
    // it.
    void Pad(char16_t c, int count) {
        for (int i = 0; i < count; ++i) {
            Put(c);
        }
    }
    std::size_t Finish() {
        if (mDst != nullptr && mCapacity > 0) {
            // Text that was cut has a count past the buffer, so the terminator then goes into the
            // last cell.
            mDst[mCount < mCapacity ? mCount : mCapacity - 1] = 0;
        }
        return mCount;
    }

private:
    char16_t* mDst;
    std::size_t mCapacity;
    std::size_t mCount = 0;
};

struct Conversion {
    bool left = false;
    bool zero = false;
    bool plus = false;
    bool space = false;
    int width = 0;
    // -1 means no precision was given, which differs from an explicit 0.
    int precision = -1;
};

// Lays a number out as spaces, sign, zeros, digits, then spaces if left-aligned. For example -42
// with "%6.4d" has 2 digits, 2 zeros and a sign, length 5, so one space leads: " -0042". The sign
// comes apart from the magnitude, so the digit loop works on unsigned values alone.
void PutNumber(Writer& out, const Conversion& conv, std::uint64_t magnitude, bool negative, unsigned base, bool upper) {
    // The longest case is a 64-bit value in octal, 22 digits. Zeros from width or precision are
    // counted separately and never stored here.
    char16_t digits[24];
    int n = 0;
    const char* set = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    // The digits come out lowest first and are emitted backwards below. Testing at the end gives
    // the value 0 its single digit.
    do {
        digits[n++] = static_cast<char16_t>(set[magnitude % base]);
        magnitude /= base;
    } while (magnitude != 0);
    int zeros = conv.precision > n ? conv.precision - n : 0;
    const char16_t sign = negative ? u'-' : conv.plus ? u'+' : conv.space ? u' ' : 0;
    int length = n + zeros + (sign != 0 ? 1 : 0);
    // Zero padding gives way to '-' and to an explicit precision. It widens the zeros, not the
    // leading spaces, so the sign stays in front: 42 with "%+05d" becomes "+0042".
    if (conv.zero && !conv.left && conv.precision < 0 && conv.width > length) {
        zeros += conv.width - length;
        length = conv.width;
    }
    if (!conv.left) {
        out.Pad(u' ', conv.width - length);
    }
    if (sign != 0) {
        out.Put(sign);
    }
    out.Pad(u'0', zeros);
    while (n > 0) {
        out.Put(digits[--n]);
    }
    if (conv.left) {
        out.Pad(u' ', conv.width - length);
    }
}

// Serves both narrow and 16-bit text; the precision caps the characters taken and the width pads
// what remains. A null text goes through the same path as a literal, so "%.3s" of null prints
// "(nu".
template <class Char>
void PutText(Writer& out, const Conversion& conv, const Char* text) {
    static constexpr char16_t kNull[] = u"(null)";
    std::size_t length = 0;
    if (text == nullptr) {
        PutText(out, conv, kNull);
        return;
    }
    while (text[length] != 0 && (conv.precision < 0 || length < static_cast<std::size_t>(conv.precision))) {
        ++length;
    }
    const int pad = conv.width - static_cast<int>(length);
    if (!conv.left) {
        out.Pad(u' ', pad);
    }
    for (std::size_t i = 0; i < length; ++i) {
        // Going through the unsigned type stops sign extension: where char is signed, the byte
        // 0xE9 would otherwise become 0xFFE9 instead of 0x00E9.
        out.Put(static_cast<char16_t>(static_cast<std::make_unsigned_t<Char>>(text[i])));
    }
    if (conv.left) {
        out.Pad(u' ', pad);
    }
}

// The length modifier decides which type va_arg reads, so it must agree with what the caller
// passed.
enum class Size { Int, Short, Char, Long, LongLong, SizeT };

}  // namespace wide_format_detail

std::size_t VFormat(char16_t* dst, std::size_t capacity, const char16_t* format, std::va_list args) {
    using namespace wide_format_detail;
    Writer out(dst, capacity);
    if (format == nullptr) {
        return out.Finish();
    }
    std::va_list ap;
    // Arguments are read from a copy, so the caller's list is not advanced. The null-format return
    // above comes before the copy and so needs no va_end.
    va_copy(ap, args);
    for (const char16_t* p = format; *p != 0; ++p) {
        if (*p != u'%') {
            out.Put(*p);
            continue;
        }
        // start keeps the position of the '%' so that an unknown conversion can be copied from
        // there.
        const char16_t* start = p++;
        if (*p == u'%') {
            out.Put(u'%');
            continue;
        }
        Conversion conv;
        // Flags may come in any order and may repeat. A '0' is taken here as a flag, so a width
        // starts at its first nonzero digit.
        for (;; ++p) {
            if (*p == u'-') {
                conv.left = true;
            } else if (*p == u'0') {
                conv.zero = true;
            } else if (*p == u'+') {
                conv.plus = true;
            } else if (*p == u' ') {
                conv.space = true;
            } else {
                break;
            }
        }
        if (*p == u'*') {
            conv.width = va_arg(ap, int);
            // A negative width from '*' means left alignment with its absolute value, as in C.
            if (conv.width < 0) {
                conv.left = true;
                conv.width = -conv.width;
            }
            ++p;
        } else {
            // The limit is tested before each digit, so the width ends at 999999 at most and
            // cannot overflow an int.
            while (*p >= u'0' && *p <= u'9' && conv.width < 100000) {
                conv.width = conv.width * 10 + (*p++ - u'0');
            }
        }
        if (*p == u'.') {
            ++p;
            conv.precision = 0;
            if (*p == u'*') {
                // A negative value here acts as if no precision had been given, since the users of
                // this field test for below 0.
                conv.precision = va_arg(ap, int);
                ++p;
            } else {
                while (*p >= u'0' && *p <= u'9' && conv.precision < 100000) {
                    conv.precision = conv.precision * 10 + (*p++ - u'0');
                }
            }
        }
        Size size = Size::Int;
        if (*p == u'h') {
            // Looking at p[1] stays inside the string: *p is not the terminator, so at least the
            // terminator follows.
            size = p[1] == u'h' ? Size::Char : Size::Short;
            p += p[1] == u'h' ? 2 : 1;
        } else if (*p == u'l') {
            size = p[1] == u'l' ? Size::LongLong : Size::Long;
            p += p[1] == u'l' ? 2 : 1;
        } else if (*p == u'z') {
            size = Size::SizeT;
            ++p;
        }
        switch (*p) {
            case u'd':
            case u'i': {
                long long v = 0;
                switch (size) {
                    case Size::Long:
                        v = va_arg(ap, long);
                        break;
                    case Size::LongLong:
                        v = va_arg(ap, long long);
                        break;
                    case Size::SizeT:
                        v = static_cast<long long>(va_arg(ap, std::size_t));
                        break;
                    case Size::Short:
                        // Variadic calls promote short and char to int, so an int is fetched and
                        // then narrowed back to the size asked for.
                        v = static_cast<short>(va_arg(ap, int));
                        break;
                    case Size::Char:
                        v = static_cast<signed char>(va_arg(ap, int));
                        break;
                    case Size::Int:
                        v = va_arg(ap, int);
                        break;
                }
                const bool negative = v < 0;
                // Negating in unsigned arithmetic also works for the lowest value, whose
                // magnitude, 2^63, does not fit a long long.
                const std::uint64_t magnitude =
                    negative ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
                PutNumber(out, conv, magnitude, negative, 10, false);
                break;
            }
            case u'u':
            case u'x':
            case u'X':
            case u'o': {
                std::uint64_t v = 0;
                switch (size) {
                    case Size::Long:
                        v = va_arg(ap, unsigned long);
                        break;
                    case Size::LongLong:
                        v = va_arg(ap, unsigned long long);
                        break;
                    case Size::SizeT:
                        v = va_arg(ap, std::size_t);
                        break;
                    case Size::Short:
                        v = static_cast<unsigned short>(va_arg(ap, unsigned));
                        break;
                    case Size::Char:
                        v = static_cast<unsigned char>(va_arg(ap, unsigned));
                        break;
                    case Size::Int:
                        v = va_arg(ap, unsigned);
                        break;
                }
                const unsigned base = *p == u'u' ? 10 : *p == u'o' ? 8 : 16;
                // The sign flags apply to signed conversions only, so they are cleared before the
                // shared number code sees them.
                conv.plus = conv.space = false;
                PutNumber(out, conv, v, false, base, *p == u'X');
                break;
            }
            case u'c': {
                const char16_t c[2] = {static_cast<char16_t>(va_arg(ap, int)), 0};
                Conversion one = conv;
                // A precision has no effect on %c; left in place, "%.0c" would print nothing. A
                // character of value 0 counts as empty text and gives only the padding.
                one.precision = -1;
                PutText(out, one, c);
                break;
            }
            case u's':
                if (size == Size::Short || size == Size::Char) {
                    PutText(out, conv, va_arg(ap, const char*));
                } else {
                    PutText(out, conv, va_arg(ap, const char16_t*));
                }
                break;
            default:
                // Not a conversion we know: copy it as it stands (nothing is consumed).
                for (const char16_t* q = start; q <= p && *q != 0; ++q) {
                    out.Put(*q);
                }
                // The format ended inside a conversion. Stepping back lets the loop's own
                // increment land on the terminator again instead of passing it.
                if (*p == 0) {
                    --p;
                }
                break;
        }
    }
    va_end(ap);
    return out.Finish();
}

std::size_t Format(char16_t* dst, std::size_t capacity, const char16_t* format, ...) {
    std::va_list args;
    va_start(args, format);
    const std::size_t n = VFormat(dst, capacity, format, args);
    va_end(args);
    return n;
}

std::size_t Length(const char16_t* text) {
    std::size_t n = 0;
    if (text != nullptr) {
        while (text[n] != 0) {
            ++n;
        }
    }
    return n;
}

// Unlike VFormat, the result is the length actually stored, so it does not reveal a cut. A null
// source gives an empty string.
std::size_t Copy(char16_t* dst, std::size_t capacity, const char16_t* src) {
    if (dst == nullptr || capacity == 0) {
        return 0;
    }
    std::size_t n = 0;
    if (src != nullptr) {
        while (src[n] != 0 && n + 1 < capacity) {
            dst[n] = src[n];
            ++n;
        }
    }
    dst[n] = 0;
    return n;
}

std::size_t ToUtf8(char* dst, std::size_t capacity, const char16_t* text) {
    if (dst == nullptr || capacity == 0) {
        return 0;
    }
    std::size_t n = 0;
    for (std::size_t i = 0; text != nullptr && text[i] != 0; ++i) {
        std::uint32_t c = text[i];
        // The look-ahead is in bounds because text[i] is not the terminator. The pair D83D DE00
        // gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, and the extra ++i skips its second half.
        if (c >= 0xD800 && c <= 0xDBFF && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00u);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        char bytes[4];
        std::size_t count = 0;
        if (c < 0x80) {
            bytes[count++] = static_cast<char>(c);
        } else if (c < 0x800) {
            bytes[count++] = static_cast<char>(0xC0 | (c >> 6));
            bytes[count++] = static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            bytes[count++] = static_cast<char>(0xE0 | (c >> 12));
            bytes[count++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            bytes[count++] = static_cast<char>(0x80 | (c & 0x3F));
        } else {
            bytes[count++] = static_cast<char>(0xF0 | (c >> 18));
            bytes[count++] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            bytes[count++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            bytes[count++] = static_cast<char>(0x80 | (c & 0x3F));
        }
        // Room for the terminator is counted in. The conversion ends at the first character that
        // does not fit, even if a shorter one follows.
        if (n + count + 1 > capacity) {
            break;  // never a partial character
        }
        for (std::size_t b = 0; b < count; ++b) {
            dst[n++] = bytes[b];
        }
    }
    dst[n] = 0;
    return n;
}

std::string ToUtf8(const std::u16string& text) {
    // Three bytes per 16-bit unit is the upper bound, as a surrogate pair makes four bytes from
    // two units. The text is passed as a C string, so an embedded zero ends the result early.
    std::string out(text.size() * 3 + 1, '\0');
    out.resize(ToUtf8(out.data(), out.size(), text.c_str()));
    return out;
}

std::u16string Widen(const char* text) {
    std::u16string out;
    for (; text != nullptr && *text != 0; ++text) {
        // The unsigned step maps bytes from 0x80 up to U+0080 to U+00FF. A null text gives an
        // empty string.
        out.push_back(static_cast<char16_t>(static_cast<unsigned char>(*text)));
    }
    return out;
}

}  // namespace KRELL::Text
