/*
 * Turns the words of a command line into typed arguments, and manages the texts those arguments
 * own. The Parse methods mostly share one path: measure the word, check its characters, store the
 * value, then move the cursor past the word and its ending character. They expect the cursor on
 * the word's first character, so ParseParams skips white space before each call. A refused word
 * leaves the argument as integer 0, so no earlier value survives.
 */
#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "framework/commands/cli_command.h"

namespace KRELL::Modules::CLI {

namespace {

bool ParamIsWhite(char c) {
    return c == ' ' || c == '\t' || c == '\n';
}
bool ParamIsLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool ParamIsDigit(char c) {
    return c >= '0' && c <= '9';
}
bool ParamIsHex(char c) {
    return ParamIsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The word at the cursor; 0 for an empty word or one too long for the word buffer.
std::size_t ParamWord(const char* p) {
    std::size_t n = 0;
    while (p[n] != 0 && !ParamIsWhite(p[n])) {
        ++n;
    }
    // The longest word has 255 characters. A longer one gives 0 just as an empty one does, so
    // callers refuse both with a single test.
    return n < kCLIWordBuffer ? n : 0;
}

// For "12 34" and n = 2 the cursor lands on the 3. At the end of the text it stays on the
// terminator, so the next read finds an empty word.
void ParamAdvance(const char*& cursor, std::size_t n) {
    cursor += n;
    if (*cursor != 0) {
        ++cursor;
    }
}

bool ParamFail(CCLICallBackArg& arg) {
    arg.Clear();
    return false;
}

bool ParamIsIdentifier(const char* p, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        if (!(ParamIsLetter(p[i]) || p[i] == '_' || (i > 0 && ParamIsDigit(p[i])))) {
            return false;
        }
    }
    // The test for 0 also refuses words that ParamWord found too long.
    return n > 0;
}

}  // namespace

CCLICallBackArg& CCLICallBackArg::operator=(const CCLICallBackArg& other) {
    if (this == &other) {
        return *this;
    }
    if (other.HoldsText()) {
        const char* text = other.m_Data.s != nullptr ? other.m_Data.s : "";
        SetText(text, std::strlen(text));
        // SetText marks the argument eParamString, so an identifier's type has to be restored
        // afterwards. A source whose text is null is copied as an empty text.
        m_Type = other.m_Type;
    } else {
        FreeText();
        m_Type = other.m_Type;
        m_Data = other.m_Data;
    }
    return *this;
}

// m_Type tells which union member is live, so this must run before the type or the data is
// overwritten.
void CCLICallBackArg::FreeText() {
    if (HoldsText()) {
        std::free(m_Data.s);
        m_Data.s = nullptr;
    }
}

void CCLICallBackArg::SetInteger(std::int32_t value) {
    FreeText();
    m_Type = eParamInteger;
    m_Data.i = value;
}

void CCLICallBackArg::SetFloat(float value) {
    FreeText();
    m_Type = eParamFloat;
    m_Data.f = value;
}

void CCLICallBackArg::SetBool(bool value) {
    FreeText();
    m_Type = eParamBool;
    // Clears the whole integer first, because the bool may cover only part of it and old bytes
    // would remain beside it.
    m_Data.i = 0;
    m_Data.b = value;
}

void CCLICallBackArg::SetText(const char* text, std::size_t length) {
    // Copied before the old text is freed, so text may point into this argument's own text. If the
    // allocation fails, the argument becomes a string whose Text() is null.
    char* copy = static_cast<char*>(std::malloc(length + 1));
    if (copy != nullptr) {
        std::memcpy(copy, text, length);
        copy[length] = 0;
    }
    FreeText();
    m_Type = eParamString;
    m_Data.s = copy;
}

// The caller owns the result; AddParam hands it to the command's list. An enum parameter starts
// without values and refuses each word until AddValue is called.
CCLIParamRegInfo* CCLIParamRegInfo::Create(CCLICommandRegInfo* command, const char* name, ECLIParamType type,
                                           bool optional, const char* help) {
    switch (type) {
        case eParamInteger:
            return new CCLIIntegerParamRegInfo(command, name, type, optional, help);
        case eParamFloat:
            return new CCLIFloatParamRegInfo(command, name, type, optional, help);
        case eParamBool:
            return new CCLIBoolParamRegInfo(command, name, type, optional, help);
        case eParamIdentifier:
            return new CCLIIdentifierParamRegInfo(command, name, type, optional, help);
        case eParamString:
            return new CCLIStringParamRegInfo(command, name, type, optional, help);
        case eParamEnum:
            return new CCLIEnumParamRegInfo(command, name, type, optional, help);
    }
    return nullptr;
}

// The base class refuses any input and leaves cursor and argument alone; the classes for the types
// override it.
bool CCLIParamRegInfo::Parse(const char*&, CCLICallBackArg&) const {
    return false;
}

bool CCLIIntegerParamRegInfo::Parse(const char*& cursor, CCLICallBackArg& arg) const {
    const char* p = cursor;
    const std::size_t n = ParamWord(p);
    if (n == 0) {
        return ParamFail(arg);
    }
    // Only a small x starts a hexadecimal word; "0X1F" goes on to the decimal check and fails
    // there.
    if (n >= 2 && p[0] == '0' && p[1] == 'x') {
        cursor += 2;  // a failed hexadecimal word leaves the cursor after its 0x
        std::uint32_t value = 0;
        for (std::size_t i = 2; i < n; ++i) {
            if (!ParamIsHex(p[i])) {
                return ParamFail(arg);
            }
            const char c = p[i];
            // Setting bit 0x20 turns capitals into small letters, so F counts as 5 + 10 = 15 and
            // "0x1F" gives 1 * 16 + 15 = 31. Past eight digits the top ones are shifted out;
            // 0xFFFFFFFF is stored as -1.
            value = value << 4 | static_cast<std::uint32_t>(ParamIsDigit(c) ? c - '0' : (c | 0x20) - 'a' + 10);
        }
        if (n == 2) {
            return ParamFail(arg);
        }
        arg.SetInteger(static_cast<std::int32_t>(value));
        // The cursor already stands after the 0x, so only the digits are left to pass.
        ParamAdvance(cursor, n - 2);
        return true;
    }
    const std::size_t first = p[0] == '+' || p[0] == '-' ? 1 : 0;
    if (first == n) {
        return ParamFail(arg);
    }
    for (std::size_t i = first; i < n; ++i) {
        if (!ParamIsDigit(p[i])) {
            return ParamFail(arg);
        }
    }
    // Wraps to 32 bits rather than overflowing.
    const std::string word(p, n);
    // 4294967297 is stored as 1, for example.
    arg.SetInteger(static_cast<std::int32_t>(static_cast<std::uint32_t>(std::strtoll(word.c_str(), nullptr, 10))));
    ParamAdvance(cursor, n);
    return true;
}

bool CCLIFloatParamRegInfo::Parse(const char*& cursor, CCLICallBackArg& arg) const {
    const char* p = cursor;
    const std::size_t n = ParamWord(p);
    bool stop = false;
    bool digit = false;
    // The check is narrower than strtod, which would also take exponents, infinities and
    // hexadecimal. "-.5" and "5." pass, while "." fails for want of a digit.
    for (std::size_t i = p[0] == '+' || p[0] == '-' ? 1 : 0; i < n; ++i) {
        if (p[i] == '.' && !stop) {
            stop = true;
        } else if (ParamIsDigit(p[i])) {
            digit = true;
        } else {
            return ParamFail(arg);
        }
    }
    if (n == 0 || !digit) {
        return ParamFail(arg);
    }
    const std::string word(p, n);
    arg.SetFloat(static_cast<float>(std::strtod(word.c_str(), nullptr)));
    ParamAdvance(cursor, n);
    return true;
}

bool CCLIBoolParamRegInfo::Parse(const char*& cursor, CCLICallBackArg& arg) const {
    const char* p = cursor;
    const std::size_t n = ParamWord(p);
    if (n == 0) {
        return ParamFail(arg);
    }
    for (std::size_t i = 0; i < n; ++i) {
        // A 0 or 1 may only come first: "01" fails with the cursor still on it, while "yes" passes
        // this check and is consumed before it fails.
        if (!(ParamIsLetter(p[i]) || (i == 0 && (p[i] == '0' || p[i] == '1')))) {
            return ParamFail(arg);
        }
    }
    const std::string word(p, n);
    ParamAdvance(cursor, n);  // an unknown but well-formed word is consumed even though it fails
    if (strcasecmp(word.c_str(), "true") == 0 || word == "1") {
        arg.SetBool(true);
        return true;
    }
    if (strcasecmp(word.c_str(), "false") == 0 || word == "0") {
        arg.SetBool(false);
        return true;
    }
    return ParamFail(arg);
}

bool CCLIIdentifierParamRegInfo::Parse(const char*& cursor, CCLICallBackArg& arg) const {
    const std::size_t n = ParamWord(cursor);
    if (!ParamIsIdentifier(cursor, n)) {
        return ParamFail(arg);
    }
    // SetText stores it as eParamString, so Type() does not tell an identifier from a string.
    arg.SetText(cursor, n);
    ParamAdvance(cursor, n);
    return true;
}

bool CCLIEnumParamRegInfo::Parse(const char*& cursor, CCLICallBackArg& arg) const {
    const std::size_t n = ParamWord(cursor);
    if (!ParamIsIdentifier(cursor, n)) {
        return ParamFail(arg);
    }
    for (const CCLIEnumValue* v = m_pValuesHead; v != nullptr; v = v->m_pNext) {
        // The length test stops "lo" from matching a value named low. Among equal names the first
        // one added wins.
        if (v->m_pName != nullptr && std::strlen(v->m_pName) == n && strncasecmp(v->m_pName, cursor, n) == 0) {
            // The argument carries the value's number as an integer, not its name.
            arg.SetInteger(v->m_Value);
            ParamAdvance(cursor, n);
            return true;
        }
    }
    return ParamFail(arg);
}

// A word, or a text in double quotes that keeps its white space. A backslash escapes a backslash or a
// double quote and drops any other character with itself.
bool CCLIStringParamRegInfo::Parse(const char*& cursor, CCLICallBackArg& arg) const {
    const char* p = cursor;
    // Built up separately, since escapes make the text shorter than its source. i counts source
    // characters, and it is what moves the cursor at the end.
    std::string text;
    std::size_t i = 0;
    const bool quoted = p[0] == '"';
    if (quoted) {
        ++i;
    }
    for (;;) {
        const char c = p[i];
        if (c == 0) {
            if (quoted) {
                return ParamFail(arg);  // no closing quote
            }
            break;
        }
        if (!quoted && ParamIsWhite(c)) {
            break;
        }
        if (c == '\\') {
            const char next = p[i + 1];
            if (next == 0) {
                return ParamFail(arg);
            }
            if (next == '\\' || next == '"') {
                text.push_back(next);
            }
            // Both characters are passed even when only one is kept. The source "a\"b" including
            // its quotes takes 6 characters and yields the 3 characters a"b.
            i += 2;
        } else if (c == '"') {
            if (!quoted) {
                return ParamFail(arg);
            }
            ++i;
            // A closing quote must end the word, so "a"b is refused rather than split in two.
            if (p[i] != 0 && !ParamIsWhite(p[i])) {
                return ParamFail(arg);
            }
            break;
        } else {
            text.push_back(c);
            ++i;
        }
        // The limit applies to the text after escapes, which can be at most 255 characters long.
        if (text.size() >= kCLIWordBuffer) {
            return ParamFail(arg);  // longer than the word buffer
        }
    }
    // An empty pair of quotes is refused, as is a word made up only of dropped escapes.
    if (text.empty()) {
        return ParamFail(arg);
    }
    arg.SetText(text.data(), text.size());
    ParamAdvance(cursor, i);
    return true;
}

// Runs through the virtual base destructor when the owning command deletes its parameters.
CCLIEnumParamRegInfo::~CCLIEnumParamRegInfo() {
    for (CCLIEnumValue* v = m_pValuesHead; v != nullptr;) {
        CCLIEnumValue* next = v->m_pNext;
        delete v;
        v = next;
    }
}

// Adding one value without a number, one given as 10 and another without gives 0, 10 and 11. The
// name is kept as a pointer, and the returned entry still belongs to this parameter.
CCLIEnumParamRegInfo::CCLIEnumValue* CCLIEnumParamRegInfo::AddValue(const char* name, bool given, std::int32_t value) {
    auto* entry = new CCLIEnumValue{name, given ? value : (m_pValuesTail != nullptr ? m_pValuesTail->m_Value + 1 : 0)};
    // The old tail is needed for both links, so m_pValuesTail moves last. In an empty list the
    // head takes the entry instead.
    entry->m_pPrev = m_pValuesTail;
    (m_pValuesTail != nullptr ? m_pValuesTail->m_pNext : m_pValuesHead) = entry;
    m_pValuesTail = entry;
    return entry;
}

}  // namespace KRELL::Modules::CLI
