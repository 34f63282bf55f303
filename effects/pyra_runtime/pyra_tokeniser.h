// The text form's tokeniser and the member tokens that tie a keyword to one member of a record.
//
// Records hold their members in the image's big-endian order (the console's own), so a record built from
// text and one loaded from a file read alike; a string member holds the console address of its copy.
// EndianTwiddle turns members into host order for code that reads them natively.
#pragma once
#include <cstddef>
#include <cstdint>

#include "foundation/hash/key_string_table.h"
#include "foundation/hash/key_value_table.h"

// The sixteen member types, by their codes.
enum class ePyraMember : std::uint32_t {
    None,
    U8,
    S8,
    U16,
    S16,
    U32,
    S32,
    FP32,
    Callback,
    Flag,
    Hash,
    Rgba,
    Matrix,
    Quat,
    String,
    Vector,
};
inline constexpr std::uint32_t kPyraMemberTypeCount = 16;

extern cKeyStringTable gPyraMemberTypeNameTable;
extern const cKeyValueTable gPyraMemberTypeSizeTable;

class cPyraArgsParser;

// What a CALLBACK member reads and interpolates through.
class iPyraTokeniserCB {
public:
    virtual ~iPyraTokeniserCB() = default;
    virtual void ParseMember(cPyraArgsParser* parser, void* record, void* member) = 0;
    virtual void LerpMember(const void* a, const void* b, float fraction, void* out) = 0;
};

// One keyword of a record kind. A table of them ends with a token of type None.
struct sPyraMemberToken {
    ePyraMember mType = ePyraMember::None;
    std::uint32_t mValue = 0;                   // FLAG: the bit mask
    std::uint32_t mOffset = 0;                  // of the member (FLAG: of its word) in the record
    const char* mpString = nullptr;             // the keyword
    const cKeyStringTable* mpValues = nullptr;  // enumerated members: the names of their values
    iPyraTokeniserCB* mpCallback = nullptr;     // CALLBACK members
    std::uint32_t mHash = 0;                    // of the keyword (the tables' own, by the compiler); 0 without one

    [[nodiscard]] std::uint32_t GetSize() const;
    // Prints the member's value into out (size bytes, always ended); nothing for a null record or output.
    void ValueToString(const void* record, char* out, std::size_t size) const;
    // Turns the member's big-endian bytes into host order.
    void EndianTwiddle(void* record) const;
    [[nodiscard]] bool HasValueTable() const {
        return mpValues != nullptr && mType != ePyraMember::Flag && mType != ePyraMember::Callback;
    }
};

// One tokenised line: at most 32 arguments in 256 bytes of text, each ended by a NUL.
class cPyraArgsParser {
public:
    static constexpr std::uint32_t kMaxArgs = 32;
    static constexpr std::uint32_t kTextSpace = 256;

    cPyraArgsParser() = default;
    cPyraArgsParser(const cPyraArgsParser&) = delete;  // the argument pointers point into this object
    cPyraArgsParser& operator=(const cPyraArgsParser&) = delete;

    // Tokenises the line that starts at text[start]; stops early at a NUL or at end. Returns the index
    // after the line. A line whose arguments do not fit the text space is refused whole: no arguments.
    std::uint32_t BuildArgs(const char* text, std::uint32_t start, std::uint32_t end);
    void ArgCreate();
    // The sections named name among the children of the section whose header ends just before start.
    [[nodiscard]] std::uint32_t GetChunkCount(const char* text, std::uint32_t start, std::uint32_t end,
                                              const char* name);
    // Writes element index of an array of the token's type from the line.
    void ArrayValueWrite(void* array, std::uint32_t index, const sPyraMemberToken& token) const;

    // A section header: "<", name, attribute, "=", value, ">".
    [[nodiscard]] bool IsHeader() const;
    [[nodiscard]] const char* Arg(std::uint32_t i) const { return i < mArgCount ? mpArgs[i] : nullptr; }

    std::uint32_t mArgCount = 0;
    std::uint32_t mDstIndex = 0;
    char mTextSpace[kTextSpace] = {};
    char* mpArgs[kMaxArgs] = {};

private:
    void Store(char c);
    bool mOverflow = false;
};

class cPyraTokenTable {
public:
    // The first token whose hash and text match the keyword, ignoring case; null for a null keyword.
    [[nodiscard]] const sPyraMemberToken* GetpToken(const char* keyword) const;
    // Reads the parsed line into the record; lines it cannot read leave the record unchanged.
    void MemberBuild(const cPyraArgsParser& parser, void* record) const;
    // Turns every member the table names into host order, each flag word once.
    void EndianTwiddle(void* record) const;
    // Fills the keyword hashes; run once by the start-up step that owns the table.
    void BuildHashes();

    sPyraMemberToken* mpTokens = nullptr;
};

// The tokeniser's byte classes and its upper-case map, built on first use.
enum class ePyraCharType : std::uint8_t { Ordinary, Quote, LineEnd, Separator, Single, Blank };
void PyraTokeniser_BuildCharTypeTable();
[[nodiscard]] ePyraCharType PyraTokeniser_CharType(char c);
