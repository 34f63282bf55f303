// The debug command tree: commands addressed by dotted names, each with an optional callback and an
// ordered list of typed parameters. The tree resolves a line's command name, checks its arguments and
// completes unfinished names; the command parser owns it and runs lines through it.
#pragma once
#include <cstddef>
#include <cstdint>

namespace KRELL::Modules::CLI {

enum ECLIParamType : std::int32_t {
    eParamInteger = 0,
    eParamFloat = 1,
    eParamBool = 2,
    eParamIdentifier = 3,
    eParamString = 4,
    eParamEnum = 5,
};

// A callback's context: a number, or for a shortcut the target command.
using CLIContext = std::uintptr_t;
inline constexpr CLIContext kValueNodeContext = 0xFFFFFFFFu;  // value children: no callback

// Words and quoted texts longer than this are refused.
inline constexpr std::size_t kCLIWordBuffer = 256;

// One parsed argument. Texts are owned: copied on assignment, freed on destruction.
class CCLICallBackArg {
public:
    CCLICallBackArg() = default;
    CCLICallBackArg(const CCLICallBackArg& other) { *this = other; }
    CCLICallBackArg& operator=(const CCLICallBackArg& other);
    ~CCLICallBackArg() { FreeText(); }

    void SetInteger(std::int32_t value);
    void SetFloat(float value);
    void SetBool(bool value);
    void SetText(const char* text, std::size_t length);
    void Clear() { SetInteger(0); }

    [[nodiscard]] ECLIParamType Type() const { return m_Type; }
    [[nodiscard]] std::int32_t Int() const { return m_Data.i; }
    [[nodiscard]] float Float() const { return m_Data.f; }
    [[nodiscard]] bool Bool() const { return m_Data.b; }
    [[nodiscard]] const char* Text() const { return HoldsText() ? m_Data.s : nullptr; }

private:
    [[nodiscard]] bool HoldsText() const { return m_Type == eParamIdentifier || m_Type == eParamString; }
    void FreeText();

    ECLIParamType m_Type = eParamInteger;
    union {
        std::int32_t i;
        float f;
        bool b;
        char* s;
    } m_Data{0};
};

class CCLICommandRegInfo;
class CCLIParamRegInfo;

using CLICallback = std::int32_t (*)(CLIContext context, std::int32_t count, CCLICallBackArg* args);
using CLICallback2 = std::int32_t (*)(CCLICommandRegInfo* command, CLIContext context, std::int32_t count,
                                      CCLICallBackArg* args);
using CLIAutoCompleteCallback = std::int32_t (*)(CLIContext context, const char* text, std::int32_t remaining,
                                                 std::int32_t paramIndex, CCLICallBackArg* args);

class ICLICommandParserCallback {
public:
    virtual ~ICLICommandParserCallback() = default;
    virtual std::int32_t OnSuccess(CCLICommandRegInfo* command, std::int32_t remaining, const char* text) = 0;
    virtual std::int32_t OnFailure(CCLICommandRegInfo* command, std::int32_t remaining, const char* text) = 0;
    [[nodiscard]] virtual std::int32_t GetCommandReturn() const = 0;
};

class ICLIParamParserCallback {
public:
    virtual ~ICLIParamParserCallback() = default;
    virtual std::int32_t OnSuccess(std::int32_t count, CCLICallBackArg* args, CCLIParamRegInfo* param,
                                   std::int32_t remaining, const char* text) = 0;
    virtual std::int32_t OnFailure(std::int32_t count, CCLICallBackArg* args, CCLIParamRegInfo* param,
                                   std::int32_t remaining, const char* text) = 0;
    [[nodiscard]] virtual std::int32_t GetCommandReturn() const = 0;
};

// One parameter. Parse reads one word at the cursor into the argument; on success the cursor moves
// past the word and the character that ended it.
class CCLIParamRegInfo {
public:
    CCLIParamRegInfo(CCLICommandRegInfo* command, const char* name, ECLIParamType type, bool optional, const char* help)
        : m_pCommand(command), m_pName(name), m_Type(type), m_bOptional(optional), m_pHelpString(help) {}
    virtual ~CCLIParamRegInfo() = default;
    virtual bool Parse(const char*& cursor, CCLICallBackArg& arg) const;

    // A parameter of the class for a type; null for an unknown type.
    [[nodiscard]] static CCLIParamRegInfo* Create(CCLICommandRegInfo* command, const char* name, ECLIParamType type,
                                                  bool optional, const char* help);

    CCLICommandRegInfo* m_pCommand;
    const char* m_pName;
    CCLIParamRegInfo* m_pNextParam = nullptr;
    CLIAutoCompleteCallback m_pAutoCompleteCallback = nullptr;
    ECLIParamType m_Type;
    CLIContext m_AutoCompleteConext = 0;
    bool m_bOptional;
    const char* m_pHelpString;
};

class CCLIIntegerParamRegInfo final : public CCLIParamRegInfo {
public:
    using CCLIParamRegInfo::CCLIParamRegInfo;
    bool Parse(const char*& cursor, CCLICallBackArg& arg) const override;
};
class CCLIFloatParamRegInfo final : public CCLIParamRegInfo {
public:
    using CCLIParamRegInfo::CCLIParamRegInfo;
    bool Parse(const char*& cursor, CCLICallBackArg& arg) const override;
};
class CCLIBoolParamRegInfo final : public CCLIParamRegInfo {
public:
    using CCLIParamRegInfo::CCLIParamRegInfo;
    bool Parse(const char*& cursor, CCLICallBackArg& arg) const override;
};
class CCLIIdentifierParamRegInfo final : public CCLIParamRegInfo {
public:
    using CCLIParamRegInfo::CCLIParamRegInfo;
    bool Parse(const char*& cursor, CCLICallBackArg& arg) const override;
};
class CCLIStringParamRegInfo final : public CCLIParamRegInfo {
public:
    using CCLIParamRegInfo::CCLIParamRegInfo;
    bool Parse(const char*& cursor, CCLICallBackArg& arg) const override;
};
class CCLIEnumParamRegInfo final : public CCLIParamRegInfo {
public:
    struct CCLIEnumValue {
        const char* m_pName;
        std::int32_t m_Value;
        CCLIEnumValue* m_pNext = nullptr;
        CCLIEnumValue* m_pPrev = nullptr;
    };

    using CCLIParamRegInfo::CCLIParamRegInfo;
    ~CCLIEnumParamRegInfo() override;
    bool Parse(const char*& cursor, CCLICallBackArg& arg) const override;
    // Appends a value: `value` when given, else one more than the last value (0 for the first).
    CCLIEnumValue* AddValue(const char* name, bool given, std::int32_t value);

    CCLIEnumValue* m_pValuesHead = nullptr;
    CCLIEnumValue* m_pValuesTail = nullptr;
};

class CCLICommandRegInfo {
public:
    explicit CCLICommandRegInfo(const char* name = nullptr) : m_pName(name) {}
    // Destroys the children, the later siblings and the parameters with the command.
    ~CCLICommandRegInfo();
    CCLICommandRegInfo(const CCLICommandRegInfo&) = delete;
    CCLICommandRegInfo& operator=(const CCLICommandRegInfo&) = delete;

    // Adds a child (destroying it and returning the existing one when the name is taken, in any case);
    // sorted places it before the first child that sorts after it, else it is appended.
    CCLICommandRegInfo* LinkCommand(CCLICommandRegInfo* child, bool sorted);
    CCLIParamRegInfo* AddParam(const char* name, ECLIParamType type, bool optional, const char* help);
    void CopyParams(const CCLIParamRegInfo* first);
    // A child that runs `callback` with the target command as context and accepts the target's
    // arguments and sub-commands; null when target is null.
    CCLICommandRegInfo* AddShortcut(const char* name, CCLICommandRegInfo* target, CLICallback callback,
                                    const char* help, bool flag);
    // Removes the first command of that name below this one with its subtree. Every shortcut of the
    // tree that points into the removed subtree is disarmed: it keeps its place but runs nothing.
    bool RemoveCommand(const char* name);

    std::int32_t ParseCommand(std::int32_t remaining, const char* text, ICLICommandParserCallback& callback);
    std::int32_t ParseParams(std::int32_t remaining, const char* text, ICLIParamParserCallback& callback);
    [[nodiscard]] std::int32_t GetAutoCompleteMatchCount(const char* text) const;
    std::int32_t AutoComplete(const char* text, std::int32_t index, char* output, std::size_t size) const;
    // The dotted name from the top down, cut to fit size with its terminator; returns its full length.
    std::size_t FormatFullName(char* buffer, std::size_t size) const;

    [[nodiscard]] const char* GetName() const { return m_pName; }
    [[nodiscard]] CCLICommandRegInfo* GetParentCommand() const { return m_pParentCommand; }
    [[nodiscard]] std::int32_t GetNumParams() const;
    [[nodiscard]] CCLICommandRegInfo* FirstChild() const { return m_pChildren; }
    [[nodiscard]] CCLICommandRegInfo* NextCommand() const { return m_pNextCommand; }
    [[nodiscard]] CCLIParamRegInfo* FirstParam() const { return m_pParams; }

    const char* m_pName;
    CCLIParamRegInfo* m_pParams = nullptr;
    CCLICommandRegInfo* m_pParentCommand = nullptr;
    CCLICommandRegInfo* m_pChildren = nullptr;
    CCLICommandRegInfo* m_pNextCommand = nullptr;
    CLICallback m_pCallbackFunc = nullptr;
    CLICallback2 m_pCallbackFunc2 = nullptr;
    const char* m_pHelpString = nullptr;
    CLIContext m_Context = 0;

private:
    [[nodiscard]] CCLICommandRegInfo* ResolveCommand(const char* name, std::size_t length) const;
    [[nodiscard]] CCLICommandRegInfo* FirstStartingWith(const char* name, std::size_t length) const;
    void MirrorChildren(const CCLICommandRegInfo* target);

    bool m_bShortcut = false;  // m_Context holds a target command
};

}  // namespace KRELL::Modules::CLI
