/*
 * Turns lines of keyword text into members of big-endian records, and members back into text.
 * BuildArgs cuts one line into upper-case arguments held in the parser; MemberBuild looks the
 * first one up in a token table and writes the value, starting at the third argument, to the
 * member's offset in the token's type. ValueToString goes the other way. Both work on big-endian
 * bytes, so on a little-endian host they belong before EndianTwiddle, which converts a record in
 * place. Character classes and the upper-case map sit in global tables that are built on first
 * use.
 */
#include "effects/pyra_runtime/pyra_tokeniser.h"

#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "foundation/hash/elf_hash.h"
#include "foundation/memory/pyra_small_alloc.h"
#include "platform/os/os_address_space.h"
#include "platform/os/os_report.h"

namespace PyraTokeniserDetail {

// Both tables are filled together by PyraTokeniser_BuildCharTypeTable, and they hold only zeros
// until the flag is set.
ePyraCharType gCharTypeTable[256];
char gCharMap[256];
std::uint16_t gCharTypeTableBuiltFlag = 0;

// Pairs of member type and size in bytes. A vector takes 16 because a fourth float follows x, y
// and z. ArrayValueWrite uses these sizes as its stride, so a wrong entry would shift each element
// after the first.
constexpr sKeyValue kMemberSizes[] = {
    {0, 0}, {1, 1}, {2, 1},  {3, 2},  {4, 2},   {5, 4},   {6, 4},  {7, 4},
    {8, 4}, {9, 4}, {10, 4}, {11, 4}, {12, 64}, {13, 16}, {14, 4}, {15, 16},
};
static_assert(std::size(kMemberSizes) == kPyraMemberTypeCount);

constexpr const char* kMemberTypeNames[] = {"none", "U8",   "S8",   "U16",  "S16",    "U32",  "S32",    "FP32",
                                            "CALLBACK", "FLAG", "HASH", "RGBA", "MATRIX", "QUAT", "STRING", "VECTOR"};
auto gMemberNames = KeyStringsOf(kMemberTypeNames);
static_assert(std::size(gMemberNames) == kPyraMemberTypeCount);

// Folds only the letters a to z. Both strings must be non-null; the terminators are compared like
// other characters, so a prefix such as "AMP" does not match "AMP_VARIANCE".
bool SameNoCase(const char* a, const char* b) {
    for (;; ++a, ++b) {
        const char ca = (*a >= 'a' && *a <= 'z') ? static_cast<char>(*a - 32) : *a;
        const char cb = (*b >= 'a' && *b <= 'z') ? static_cast<char>(*b - 32) : *b;
        if (ca != cb) {
            return false;
        }
        if (ca == '\0') {
            return true;
        }
    }
}

// Big-endian words of a record, at any alignment.
std::uint32_t GetBe(const std::uint8_t* at, std::uint32_t bytes) {
    std::uint32_t value = 0;
    for (std::uint32_t i = 0; i < bytes; ++i) {
        value = (value << 8) | at[i];
    }
    return value;
}

void PutBe(std::uint8_t* at, std::uint32_t bytes, std::uint32_t value) {
    for (std::uint32_t i = 0; i < bytes; ++i) {
        at[i] = static_cast<std::uint8_t>(value >> (8 * (bytes - 1 - i)));
    }
}

float GetBeFloat(const std::uint8_t* at) {
    return std::bit_cast<float>(GetBe(at, 4));
}
void PutBeFloat(std::uint8_t* at, float value) {
    PutBe(at, 4, std::bit_cast<std::uint32_t>(value));
}

// A decimal integer as the C runtime reads one: leading blanks and a sign, 0 without digits; wider values
// keep their low 32 bits.
std::uint32_t Integer(const char* text) {
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(std::strtoll(text, nullptr, 10)));
}

float Decimal(const char* text) {
    return static_cast<float>(std::strtod(text, nullptr));
}

// The integer value of a line: by name through a value table, else the third argument as a number.
std::uint32_t LineValue(const cPyraArgsParser& parser, const cKeyStringTable* values) {
    return values != nullptr ? values->GetKey(parser.mpArgs[2]) : Integer(parser.mpArgs[2]);
}

// The typed part shared by MemberBuild and ArrayValueWrite: FLAG, CALLBACK and STRING are the callers'.
void WriteValue(const cPyraArgsParser& parser, std::uint8_t* member, ePyraMember type, std::uint32_t v) {
    const std::uint32_t count = parser.mArgCount;
    switch (type) {
        case ePyraMember::U8:
        case ePyraMember::S8:
            member[0] = static_cast<std::uint8_t>(v);
            break;
        case ePyraMember::U16:
        case ePyraMember::S16:
            PutBe(member, 2, v & 0xFFFF);
            break;
        case ePyraMember::U32:
        case ePyraMember::S32:
            PutBe(member, 4, v);
            break;
        case ePyraMember::FP32:
            PutBeFloat(member, Decimal(parser.mpArgs[2]));
            break;
        case ePyraMember::Hash:
            PutBe(member, 4, ELFHASH::BuildHash(parser.mpArgs[2], 0));
            break;
        case ePyraMember::Rgba:
            if (count >= 6) {
                std::uint32_t rgba = 0;
                // The first number lands in the lowest byte: 1, 2, 3, 4 makes 0x04030201, which is
                // stored as the bytes 04 03 02 01. ValueToString takes the word apart in the same
                // order. Each number keeps only its low 8 bits, so 256 becomes 0.
                for (std::uint32_t i = 0; i < 4; ++i) {
                    rgba |= (Integer(parser.mpArgs[2 + i]) & 0xFF) << (8 * i);
                }
                PutBe(member, 4, rgba);
            }
            break;
        case ePyraMember::Matrix:
            if (count >= 18) {
                for (std::uint32_t i = 0; i < 16; ++i) {
                    PutBeFloat(member + 4 * i, Decimal(parser.mpArgs[2 + i]));
                }
            }
            break;
        case ePyraMember::Quat:
            if (count >= 6) {
                for (std::uint32_t i = 0; i < 4; ++i) {
                    PutBeFloat(member + 4 * i, Decimal(parser.mpArgs[2 + i]));
                }
            }
            break;
        case ePyraMember::Vector:
            if (count >= 5) {
                for (std::uint32_t i = 0; i < 3; ++i) {
                    PutBeFloat(member + 4 * i, Decimal(parser.mpArgs[2 + i]));
                }
            }
            // The fourth float comes from an optional fourth number and is otherwise 0.0.
            PutBeFloat(member + 12, count >= 6 ? Decimal(parser.mpArgs[5]) : 0.0f);
            break;
        case ePyraMember::None:
        case ePyraMember::Callback:
        case ePyraMember::Flag:
        case ePyraMember::String:
            break;
    }
}

// Several flags can share one word, so the word is read, changed under the mask alone and written
// back. It must still be big-endian at this point.
void SetFlag(std::uint8_t* word, std::uint32_t mask, bool on) {
    const std::uint32_t value = GetBe(word, 4);
    PutBe(word, 4, on ? value | mask : value & ~mask);
}

// A copy of the text from the small-block allocator, as a console address; 0 (with a diagnostic) for a
// text longer than one block can hold or when no block can be had.
std::uint32_t StringCopy(const char* text, const char* keyword) {
    const std::size_t length = std::strlen(text);
    if (length > PyraSmallAlloc::kMaxBlock - 1) {
        OSReport("Pyra: %s: a string of %zu characters is longer than %u; the line is refused\n", keyword, length,
                 PyraSmallAlloc::kMaxBlock - 1);
        return 0;
    }
    auto* const copy = static_cast<char*>(PyraSmallAlloc::Alloc(length + 1));
    if (copy == nullptr) {
        OSReport("Pyra: %s: no block for a string\n", keyword);
        return 0;
    }
    // The member has room for a 32-bit address only, so a block that has none is given back and
    // the copy counts as failed. On success the block belongs to the record's member.
    const std::uint32_t address = Host::AddressSpace::ToConsole(copy);
    if (address == 0) {
        PyraSmallAlloc::DeAlloc(copy);
        return 0;
    }
    std::memcpy(copy, text, length + 1);
    return address;
}

void Print(char*& out, std::size_t& size, const char* format, auto... values) {
    if (size == 0) {
        return;
    }
    // snprintf returns the length the whole text would have had, so the step is capped at size -
    // 1. With 8 bytes left and 10 characters to print, out moves 7 on to the terminator and size
    // becomes 1; later calls then add nothing and the text stays terminated.
    const int written = std::snprintf(out, size, format, values...);
    const std::size_t used = written < 0 ? 0 : static_cast<std::size_t>(written);
    const std::size_t step = used < size ? used : size - 1;
    out += step;
    size -= step;
}

void PrintFloats(char*& out, std::size_t& size, const std::uint8_t* member, std::uint32_t count) {
    for (std::uint32_t i = 0; i < count; ++i) {
        Print(out, size, i == 0 ? "%f" : ", %f", static_cast<double>(GetBeFloat(member + 4 * i)));
    }
}

// The integer member of an enumerated token, read by its width (other types read as 0).
std::uint32_t EnumeratedValue(const std::uint8_t* member, ePyraMember type) {
    switch (type) {
        case ePyraMember::U8:
            return member[0];
        case ePyraMember::S8:
            return static_cast<std::uint32_t>(static_cast<std::int8_t>(member[0]));
        case ePyraMember::U16:
            return GetBe(member, 2);
        case ePyraMember::S16:
            return static_cast<std::uint32_t>(static_cast<std::int16_t>(GetBe(member, 2)));
        case ePyraMember::U32:
        case ePyraMember::S32:
            return GetBe(member, 4);
        default:
            return 0;
    }
}

// Reverses the bytes of each unit in place, so a second call restores the first state. On a
// big-endian host it does nothing.
void Swap(std::uint8_t* at, std::uint32_t unitBytes, std::uint32_t units) {
    if constexpr (std::endian::native == std::endian::little) {
        for (std::uint32_t u = 0; u < units; ++u, at += unitBytes) {
            for (std::uint32_t i = 0; i < unitBytes / 2; ++i) {
                const std::uint8_t b = at[i];
                at[i] = at[unitBytes - 1 - i];
                at[unitBytes - 1 - i] = b;
            }
        }
    }
}

}  // namespace PyraTokeniserDetail

constinit cKeyStringTable gPyraMemberTypeNameTable = {kPyraMemberTypeCount, PyraTokeniserDetail::gMemberNames.data()};
const cKeyValueTable gPyraMemberTypeSizeTable = {kPyraMemberTypeCount, PyraTokeniserDetail::kMemberSizes};

void PyraTokeniser_BuildCharTypeTable() {
    using namespace PyraTokeniserDetail;
    for (int c = 0; c < 256; ++c) {
        // Codes up to 32 start as blanks, tab and NUL among them, and the switch then takes the
        // two line ends out again. Codes from 128 up count as ordinary characters.
        ePyraCharType type = c <= 32 ? ePyraCharType::Blank : ePyraCharType::Ordinary;
        switch (c) {
            case '"':
                type = ePyraCharType::Quote;
                break;
            case '\n':
            case '\r':
                type = ePyraCharType::LineEnd;
                break;
            case ',':
                type = ePyraCharType::Separator;
                break;
            case '<':
            case '=':
            case '>':
            case '{':
            case '}':
                type = ePyraCharType::Single;
                break;
            default:
                break;
        }
        gCharTypeTable[c] = type;
        gCharMap[c] = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    }
    gCharTypeTableBuiltFlag = 1;
}

ePyraCharType PyraTokeniser_CharType(char c) {
    if (PyraTokeniserDetail::gCharTypeTableBuiltFlag == 0) {
        PyraTokeniser_BuildCharTypeTable();
    }
    // The cast keeps characters above 127 from becoming negative indices where char is signed.
    return PyraTokeniserDetail::gCharTypeTable[static_cast<unsigned char>(c)];
}

// ---- cPyraArgsParser ----

void cPyraArgsParser::Store(char c) {
    if (mDstIndex >= kTextSpace) {
        mOverflow = true;
        return;
    }
    mTextSpace[mDstIndex++] = c;
}

// The argument starts wherever the next stored character will go. Past kMaxArgs no pointer is
// kept, yet the characters still take up text space. The pointers hold only until the next
// BuildArgs, which fills the same space again.
void cPyraArgsParser::ArgCreate() {
    if (mArgCount < kMaxArgs && mDstIndex < kTextSpace) {
        mpArgs[mArgCount++] = &mTextSpace[mDstIndex];
    }
}

// Reads one line from start and returns the index where the next begins. Ordinary characters
// gather into an argument, while each of < = > { } forms one of its own, so "size=2" gives SIZE, =
// and 2. Quotes keep blanks inside an argument but do not keep its case. With "\r\n" the '\r' ends
// the line, and the '\n' yields an empty line on the next call.
std::uint32_t cPyraArgsParser::BuildArgs(const char* text, std::uint32_t start, std::uint32_t end) {
    using PyraTokeniserDetail::gCharMap;
    mArgCount = 0;
    mDstIndex = 0;
    mOverflow = false;
    if (text == nullptr) {
        return start;
    }
    bool inside = false;
    bool quoted = false;
    std::uint32_t i = start;
    while (i < end && text[i] != '\0') {
        const char c = text[i];
        const ePyraCharType type = PyraTokeniser_CharType(c);
        // The map is read after PyraTokeniser_CharType because that call builds both tables when
        // needed.
        const char mapped = gCharMap[static_cast<unsigned char>(c)];
        if (!inside) {
            if (type == ePyraCharType::Quote) {
                ++i;
                quoted = true;
                ArgCreate();
                inside = true;
            } else if (type == ePyraCharType::Ordinary) {
                // The character is not consumed here; the next pass stores it with inside set.
                ArgCreate();
                inside = true;
            } else if (type == ePyraCharType::LineEnd) {
                ++i;
                break;
            } else if (type == ePyraCharType::Single) {
                ArgCreate();
                Store(mapped);
                Store('\0');
                ++i;
            } else {
                ++i;
            }
            continue;
        }
        if (type == ePyraCharType::Quote) {
            if (quoted) {
                Store('\0');
                quoted = false;
                inside = false;
            } else {
                Store(c);
            }
            ++i;
        } else if (type == ePyraCharType::Ordinary || (type == ePyraCharType::Blank && quoted)) {
            Store(mapped);
            ++i;
        } else {
            // A blank, a line end, a separator or a single character ends the argument, even in quotes.
            Store('\0');
            quoted = false;
            inside = false;
        }
    }
    // Ends an argument cut off by end or by a NUL. It is stored after a finished argument too, so
    // a line needs one spare byte of text space.
    Store('\0');
    if (mOverflow) {
        OSReport("Pyra: a line at %u holds more than %u bytes of arguments; it is refused\n", start, kTextSpace);
        // With no arguments left, the callers treat a refused line like an empty one, and the
        // returned index still moves past it.
        mArgCount = 0;
        mDstIndex = 0;
        mTextSpace[0] = '\0';
    }
    return i;
}

// Matches a line such as "<A B = C>", whose six arguments are <, A, B, =, C and >. The count is
// tested first because entries of mpArgs beyond it may be left from an earlier line.
bool cPyraArgsParser::IsHeader() const {
    return mArgCount >= 6 && mpArgs[0][0] == '<' && mpArgs[3][0] == '=' && mpArgs[5][0] == '>';
}

// Counts the headers called name, at any depth, up to the brace that closes the first block
// opened; a matching header ahead of that block counts too. A brace is noticed only as the first
// argument of its line. Each line read replaces the parser's arguments, so those of the caller's
// own line are lost.
std::uint32_t cPyraArgsParser::GetChunkCount(const char* text, std::uint32_t start, std::uint32_t end,
                                             const char* name) {
    std::uint32_t count = 0;
    std::int32_t depth = 0;
    std::uint32_t i = start;
    while (i < end) {
        const std::uint32_t next = BuildArgs(text, i, end);
        if (IsHeader()) {
            if (name != nullptr && PyraTokeniserDetail::SameNoCase(mpArgs[1], name)) {
                ++count;
            }
        } else if (mArgCount > 0 && mpArgs[0][0] == '{') {
            ++depth;
        } else if (mArgCount > 0 && mpArgs[0][0] == '}') {
            if (--depth == 0) {
                break;
            }
        }
        if (next == i) {
            break;  // a NUL before end: no more lines
        }
        i = next;
    }
    return count;
}

// array points at the first element and the token's mOffset plays no part. The index is not
// checked against a length, so the caller must keep it in range. STRING and CALLBACK elements are
// left untouched.
void cPyraArgsParser::ArrayValueWrite(void* array, std::uint32_t index, const sPyraMemberToken& token) const {
    using namespace PyraTokeniserDetail;
    if (array == nullptr || mArgCount < 3) {
        return;
    }
    const cKeyStringTable* const values = token.mType != ePyraMember::Flag ? token.mpValues : nullptr;
    const std::uint32_t v = LineValue(*this, values);
    auto* const bytes = static_cast<std::uint8_t*>(array);
    if (token.mType == ePyraMember::Flag) {
        // Each flag element has a 32-bit word of its own, in which only the token's mask is
        // changed.
        SetFlag(bytes + 4 * index, token.mValue, Integer(mpArgs[2]) != 0);
        return;
    }
    WriteValue(*this, bytes + static_cast<std::size_t>(index) * token.GetSize(), token.mType, v);
}

// ---- sPyraMemberToken ----

std::uint32_t sPyraMemberToken::GetSize() const {
    return gPyraMemberTypeSizeTable.GetValue(static_cast<std::uint32_t>(mType));
}

void sPyraMemberToken::ValueToString(const void* record, char* out, std::size_t size) const {
    using namespace PyraTokeniserDetail;
    if (record == nullptr || out == nullptr || size == 0) {
        return;
    }
    out[0] = '\0';
    const auto* const member = static_cast<const std::uint8_t*>(record) + mOffset;
    // Members with a value table print as names, and a value the table lacks gives an empty
    // string.
    if (HasValueTable()) {
        const char* const name = mpValues->GetpString(EnumeratedValue(member, mType));
        Print(out, size, "%s", name != nullptr ? name : "");
        return;
    }
    switch (mType) {
        case ePyraMember::U8:
        case ePyraMember::S8:
        case ePyraMember::U16:
        case ePyraMember::S16:
        case ePyraMember::U32:
        case ePyraMember::S32:
            // A U32 from 0x80000000 up prints as a negative number; Integer turns that text back
            // into the same 32 bits.
            Print(out, size, "%d", static_cast<std::int32_t>(EnumeratedValue(member, mType)));
            break;
        case ePyraMember::FP32:
            PrintFloats(out, size, member, 1);
            break;
        case ePyraMember::Flag:
            Print(out, size, "%s", (GetBe(member, 4) & mValue) != 0 ? "1" : "0");
            break;
        case ePyraMember::Rgba: {
            const std::uint32_t rgba = GetBe(member, 4);
            Print(out, size, "%d, %d, %d, %d", rgba & 0xFF, (rgba >> 8) & 0xFF, (rgba >> 16) & 0xFF, rgba >> 24);
            break;
        }
        case ePyraMember::Matrix:
            PrintFloats(out, size, member, 16);
            break;
        case ePyraMember::Quat:
            PrintFloats(out, size, member, 4);
            break;
        case ePyraMember::Vector:
            // Only x, y and z are printed; the fourth float is left out.
            PrintFloats(out, size, member, 3);
            break;
        case ePyraMember::String: {
            const auto* const text = static_cast<const char*>(Host::AddressSpace::ToHost(GetBe(member, 4)));
            if (text == nullptr) {
                break;
            }
            bool blank = false;
            for (const char* c = text; *c != '\0'; ++c) {
                blank = blank || PyraTokeniser_CharType(*c) == ePyraCharType::Blank;
            }
            // Quotes make BuildArgs read a text with blanks as one argument instead of several.
            Print(out, size, blank ? "\"%s\"" : "%s", text);
            break;
        }
        case ePyraMember::None:
        case ePyraMember::Callback:
        case ePyraMember::Hash:
            break;
    }
}

// Swaps by element and not by member: a vector is four separate 4-byte swaps, so its elements keep
// their order. Single bytes need no change.
void sPyraMemberToken::EndianTwiddle(void* record) const {
    using PyraTokeniserDetail::Swap;
    if (record == nullptr) {
        return;
    }
    auto* const member = static_cast<std::uint8_t*>(record) + mOffset;
    switch (mType) {
        case ePyraMember::U16:
        case ePyraMember::S16:
            Swap(member, 2, 1);
            break;
        case ePyraMember::U32:
        case ePyraMember::S32:
        case ePyraMember::FP32:
        case ePyraMember::Callback:
        case ePyraMember::Flag:
        case ePyraMember::Hash:
        case ePyraMember::Rgba:
        case ePyraMember::String:
            Swap(member, 4, 1);
            break;
        case ePyraMember::Quat:
        case ePyraMember::Vector:
            Swap(member, 4, 4);
            break;
        case ePyraMember::Matrix:
            Swap(member, 4, 16);
            break;
        case ePyraMember::None:
        case ePyraMember::U8:
        case ePyraMember::S8:
            break;
    }
}

// ---- cPyraTokenTable ----

const sPyraMemberToken* cPyraTokenTable::GetpToken(const char* keyword) const {
    if (keyword == nullptr || mpTokens == nullptr) {
        return nullptr;
    }
    const std::uint32_t hash = ELFHASH::BuildHash(keyword, 0);
    for (const sPyraMemberToken* token = mpTokens; token->mType != ePyraMember::None; ++token) {
        if (token->mHash == hash && token->mpString != nullptr &&
            PyraTokeniserDetail::SameNoCase(token->mpString, keyword)) {
            return token;
        }
    }
    return nullptr;
}

// Lines with fewer than three arguments or an unknown keyword change nothing and are not reported.
void cPyraTokenTable::MemberBuild(const cPyraArgsParser& parser, void* record) const {
    using namespace PyraTokeniserDetail;
    if (parser.mArgCount < 3 || record == nullptr) {
        return;
    }
    const sPyraMemberToken* const token = GetpToken(parser.mpArgs[0]);
    if (token == nullptr) {
        return;
    }
    auto* const member = static_cast<std::uint8_t*>(record) + token->mOffset;
    switch (token->mType) {
        case ePyraMember::Callback:
            if (token->mpCallback != nullptr) {
                // The callback gets the parser with the whole line, the record and the member's
                // address, and does all the writing itself.
                token->mpCallback->ParseMember(const_cast<cPyraArgsParser*>(&parser), record, member);
            }
            return;
        case ePyraMember::Flag:
            SetFlag(member, token->mValue, Integer(parser.mpArgs[2]) != 0);
            return;
        case ePyraMember::String: {
            const std::uint32_t address = StringCopy(parser.mpArgs[2], token->mpString);
            // The old text is freed only once the new copy exists, so a refused string leaves the
            // member's earlier text in place.
            if (address != 0) {
                // A keyword given twice keeps the later text. A string member starts empty, so one held before
                // is a copy made here.
                if (void* const before = Host::AddressSpace::ToHost(GetBe(member, 4)); before != nullptr) {
                    PyraSmallAlloc::DeAlloc(before);
                }
                PutBe(member, 4, address);
            }
            return;
        }
        default:
            WriteValue(parser, member, token->mType,
                       LineValue(parser, token->HasValueTable() ? token->mpValues : nullptr));
            return;
    }
}

void cPyraTokenTable::EndianTwiddle(void* record) const {
    if (record == nullptr || mpTokens == nullptr) {
        return;
    }
    for (const sPyraMemberToken* token = mpTokens; token->mType != ePyraMember::None; ++token) {
        // Flags sharing a word each have a token, and swapping once per token would undo the
        // conversion whenever their number is even. With three flags at offset 8, the first two
        // are skipped and the third swaps the word once.
        if (token->mType == ePyraMember::Flag) {
            bool later = false;
            for (const sPyraMemberToken* after = token + 1; after->mType != ePyraMember::None; ++after) {
                later = later || (after->mType == ePyraMember::Flag && after->mOffset == token->mOffset);
            }
            if (later) {
                continue;  // the last flag of a word converts it
            }
        }
        token->EndianTwiddle(record);
    }
}

// Fills in the hashes GetpToken compares, for tables whose tokens were not hashed by the compiler.
// A token without a name gets 0 and is never found, since GetpToken also asks for a name.
void cPyraTokenTable::BuildHashes() {
    if (mpTokens == nullptr) {
        return;
    }
    for (sPyraMemberToken* token = mpTokens; token->mType != ePyraMember::None; ++token) {
        token->mHash = token->mpString != nullptr ? ELFHASH::BuildHash(token->mpString, 0) : 0;
    }
}
