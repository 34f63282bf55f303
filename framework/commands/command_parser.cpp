/*
 * Builds a tree of debug commands and runs text lines against it. RunString cuts off the comment
 * and hands the text to ParseCommand, whose outcome reaches a CRunStringCallBack; that object has
 * the command parse its arguments with a nested CRunStringParamCallBack, which calls the command's
 * own callbacks. AutoComplete goes the same way with its own pair of callback objects and writes
 * to the caller's buffer. CreateRoot must come first, since adding a command, parameter or
 * shortcut is refused without a root.
 */
#include "framework/commands/command_parser.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "foundation/memory/global_allocator.h"

namespace KRELL::Modules::CLI {

namespace {

class CRunStringParamCallBack final : public ICLIParamParserCallback {
public:
    CRunStringParamCallBack(CCLICommandRegInfo* command, const char* line, ICommandErrorHandler& handler)
        : mCommand(command), mLine(line), mHandler(handler) {}

    std::int32_t OnSuccess(std::int32_t count, CCLICallBackArg* args, CCLIParamRegInfo*, std::int32_t,
                           const char*) override {
        mResult =
            mCommand->m_pCallbackFunc != nullptr ? mCommand->m_pCallbackFunc(mCommand->m_Context, count, args) : -1;
        // Both callbacks run when both are set, and the second one's result replaces the first's:
        // results 5 and 7 leave 7. With neither set the result is -1.
        if (mCommand->m_pCallbackFunc2 != nullptr) {
            mResult = mCommand->m_pCallbackFunc2(mCommand, mCommand->m_Context, count, args);
        }
        return 1;
    }
    std::int32_t OnFailure(std::int32_t, CCLICallBackArg*, CCLIParamRegInfo* param, std::int32_t,
                           const char*) override {
        mHandler.HandleParamError(mLine, param);
        return 0;
    }
    [[nodiscard]] std::int32_t GetCommandReturn() const override { return mResult; }

private:
    CCLICommandRegInfo* mCommand;
    const char* mLine;
    ICommandErrorHandler& mHandler;
    std::int32_t mResult = -1;
};

class CRunStringCallBack final : public ICLICommandParserCallback {
public:
    // Only the copy kept for error messages is cut to 255 characters; a 300-character line is
    // still parsed whole, because RunString passes its own string to ParseCommand.
    CRunStringCallBack(const std::string& line, ICommandErrorHandler& handler)
        : mLine(line.substr(0, cCommandParser::kLineCopy)), mHandler(handler) {}

    std::int32_t OnSuccess(CCLICommandRegInfo* command, std::int32_t remaining, const char* text) override {
        CRunStringParamCallBack params(command, mLine.c_str(), mHandler);
        // The result of ParseParams is dropped: bad arguments have already gone to the handler by
        // way of the nested callback, whose return value is then still -1.
        command->ParseParams(remaining, text, params);
        mResult = params.GetCommandReturn();
        return 1;
    }
    std::int32_t OnFailure(CCLICommandRegInfo* command, std::int32_t, const char* text) override {
        if (*text == 0) {
            return 1;  // nothing named: nothing to report
        }
        mHandler.HandleCommandError(mLine.c_str(), command);
        return 0;
    }
    [[nodiscard]] std::int32_t GetCommandReturn() const override { return mResult; }

private:
    std::string mLine;
    ICommandErrorHandler& mHandler;
    std::int32_t mResult = -1;
};

class CAutoCompleteParamCallBack final : public ICLIParamParserCallback {
public:
    std::int32_t OnSuccess(std::int32_t count, CCLICallBackArg* args, CCLIParamRegInfo* param, std::int32_t remaining,
                           const char* text) override {
        if (count <= 0 || param == nullptr || param->m_pAutoCompleteCallback == nullptr) {
            return 0;
        }
        // After a successful parse the callback is told of one argument fewer than the count, so 3
        // becomes 2; the guard above keeps that from going below zero. OnFailure passes its count
        // unchanged.
        param->m_pAutoCompleteCallback(param->m_AutoCompleteConext, text, remaining, count - 1, args);
        return 1;
    }
    std::int32_t OnFailure(std::int32_t count, CCLICallBackArg* args, CCLIParamRegInfo* param, std::int32_t remaining,
                           const char* text) override {
        if (param == nullptr || param->m_pAutoCompleteCallback == nullptr) {
            return 0;
        }
        param->m_pAutoCompleteCallback(param->m_AutoCompleteConext, text, remaining, count, args);
        return 1;
    }
    [[nodiscard]] std::int32_t GetCommandReturn() const override { return -1; }
};

class CAutoCompleteCallBack final : public ICLICommandParserCallback {
public:
    CAutoCompleteCallBack(char* output, std::size_t size, std::int32_t index)
        : mOutput(output), mSize(size), mIndex(index) {}

    std::int32_t OnSuccess(CCLICommandRegInfo* command, std::int32_t remaining, const char* text) override {
        // The full name goes into the output first, so a command with no parameter completion
        // still leaves its own name there.
        command->FormatFullName(mOutput, mSize);
        CAutoCompleteParamCallBack params;
        return command->ParseParams(remaining, text, params);
    }
    std::int32_t OnFailure(CCLICommandRegInfo* command, std::int32_t, const char* text) override {
        return command->AutoComplete(text, mIndex, mOutput, mSize);
    }
    [[nodiscard]] std::int32_t GetCommandReturn() const override { return -1; }

private:
    char* mOutput;
    std::size_t mSize;
    std::int32_t mIndex;
};

}  // namespace

// Measures first, then writes: the first snprintf returns the length without the terminator, so
// "%s" with "abc" gives 3, a buffer of 4, and a string of 3 once pop_back removes the terminator.
// A negative length, from a formatting error, ends as an empty string.
void cCommandErrorHandlerConsole::Print(const char* format, const char* text) const {
    if (mPrinter == nullptr) {
        return;
    }
    const int n = std::snprintf(nullptr, 0, format, text);
    std::string out(static_cast<std::size_t>(n > 0 ? n : 0) + 1, '\0');
    std::snprintf(out.data(), out.size(), format, text);
    out.pop_back();
    mPrinter(mContext, out.c_str());
}

void cCommandErrorHandlerConsole::HandleCommandError(const char* line, const CCLICommandRegInfo* command) {
    Print("Failed: Unrecognised Command: \"%s\".\n", line);
    if (command != nullptr && command->m_pHelpString != nullptr) {
        Print("Command Format:\n%s\n", command->m_pHelpString);
    }
    Print("%s", "Use the Help command for more information\n");
}

void cCommandErrorHandlerConsole::HandleParamError(const char* line, const CCLIParamRegInfo* parameter) {
    Print("Failed: Bad Params: \"%s\" for parameter\n", line);
    if (parameter == nullptr) {
        Print("%s", "Parameter is invalid\n");
    } else {
        if (parameter->m_pCommand != nullptr && parameter->m_pCommand->m_pHelpString != nullptr) {
            Print("Command Format:\n%s\n", parameter->m_pCommand->m_pHelpString);
        }
        if (parameter->m_pHelpString != nullptr) {
            Print("Parameter name:%s\n", parameter->m_pName != nullptr ? parameter->m_pName : "");
            Print("Parameter help:\n%s\n", parameter->m_pHelpString);
        }
    }
    Print("%s", "Use the Help command for more information\n");
}

cCommandParser::~cCommandParser() {
    delete m_pRootCommand;
}

// Asked anew at each registration, so a later SetExtendedDebug changes nothing for commands
// already added or refused.
bool cCommandParser::ExtendedDebug() const {
    return m_ExtendedDebug < 0 ? KRELL::GlobalAllocator::ExtendedDebug() : m_ExtendedDebug != 0;
}

void cCommandParser::CreateRoot() {
    if (m_pRootCommand == nullptr) {
        m_pRootCommand = new CCLICommandRegInfo();
    }
}

// Common path of AddCommand and both AddChildCommand methods. Callers must expect null, for
// instance when always is false and extended debug is off; passing that null on as a parent
// refuses the children too.
CCLICommandRegInfo* cCommandParser::AddChild(CCLICommandRegInfo* parent, const char* name, CLIContext context,
                                             CLICallback callback, CLICallback2 callback2, const char* help,
                                             bool always) {
    if (m_pRootCommand == nullptr || parent == nullptr || name == nullptr || (!always && !ExtendedDebug())) {
        return nullptr;
    }
    auto* command = new CCLICommandRegInfo(name);
    command->m_pCallbackFunc = callback;
    command->m_pCallbackFunc2 = callback2;
    // Only the pointer is kept and the error handler prints from it later, so the help text must
    // outlive the command.
    command->m_pHelpString = help;
    command->m_Context = context;
    return parent->LinkCommand(command, true);
}

CCLICommandRegInfo* cCommandParser::AddCommand(const char* name, CLIContext context, CLICallback callback,
                                               const char* help, bool always) {
    return AddChild(m_pRootCommand, name, context, callback, nullptr, help, always);
}

CCLICommandRegInfo* cCommandParser::AddChildCommand(CCLICommandRegInfo* parent, const char* name, CLIContext context,
                                                    CLICallback callback, const char* help, bool always) {
    return AddChild(parent, name, context, callback, nullptr, help, always);
}

CCLICommandRegInfo* cCommandParser::AddChildCommand2(CCLICommandRegInfo* parent, const char* name, CLIContext context,
                                                     CLICallback2 callback, const char* help, bool always) {
    return AddChild(parent, name, context, nullptr, callback, help, always);
}

CCLIParamRegInfo* cCommandParser::AddParam(CCLICommandRegInfo* command, const char* name, ECLIParamType type,
                                           bool optional, const char* help) {
    if (m_pRootCommand == nullptr || command == nullptr) {
        return nullptr;
    }
    // A bool parameter also gets the nodes "true" and "false" linked under its command, marked
    // with kValueNodeContext, which PlayShortcut refuses to treat as a target.
    if (type == eParamBool) {
        for (const char* value : {"true", "false"}) {
            auto* node = new CCLICommandRegInfo(value);
            node->m_Context = kValueNodeContext;
            command->LinkCommand(node, true);
        }
    }
    return command->AddParam(name, type, optional, help);
}

// Splits values in place at each '|', so the buffer must be writable and is left cut into pieces.
// "a|b||c" links a, b and c; the empty piece is skipped.
void cCommandParser::AddParamDefaultStaticValues(CCLICommandRegInfo* command, const char*, char* values, bool,
                                                 bool sorted) {
    if (m_pRootCommand == nullptr || command == nullptr || values == nullptr) {
        return;
    }
    char* part = values;
    for (char* p = values;; ++p) {
        // Read before the separator is overwritten with 0, otherwise the first '|' would look like
        // the end of the text.
        const bool end = *p == 0;
        if (end || *p == '|') {
            *p = 0;
            if (*part != 0) {
                auto* node = new CCLICommandRegInfo(part);
                node->m_Context = kValueNodeContext;
                command->LinkCommand(node, sorted);
            }
            part = p + 1;
        }
        if (end) {
            break;
        }
    }
}

void cCommandParser::SetParamAutoComplete(CCLIParamRegInfo* parameter, CLIContext context,
                                          CLIAutoCompleteCallback callback) {
    if (parameter != nullptr) {
        parameter->m_pAutoCompleteCallback = callback;
        parameter->m_AutoCompleteConext = context;
    }
}

CCLIEnumParamRegInfo::CCLIEnumValue* cCommandParser::RegisterParamEnum(CCLIParamRegInfo* parameter, const char* name,
                                                                       bool flag, std::int32_t value) {
    // The type test guards the cast, which relies on every eParamEnum parameter having been made
    // as a CCLIEnumParamRegInfo.
    if (parameter == nullptr || parameter->m_Type != eParamEnum) {
        return nullptr;
    }
    return static_cast<CCLIEnumParamRegInfo*>(parameter)->AddValue(name, flag, value);
}

CCLICommandRegInfo* cCommandParser::AddShortcut(CCLICommandRegInfo* parent, const char* name,
                                                CCLICommandRegInfo* target) {
    if (m_pRootCommand == nullptr || parent == nullptr) {
        return nullptr;
    }
    return parent->AddShortcut(name, target, PlayShortcut, nullptr, true);
}

bool cCommandParser::RemoveCommand(const char* name) {
    return m_pRootCommand != nullptr && m_pRootCommand->RemoveCommand(name);
}

// The context is the target command's address, so the target must still exist when its shortcut
// runs. The target's callbacks run in the same order as in a direct run, but their results are
// dropped: a target returning 7 still gives 0 here.
std::int32_t cCommandParser::PlayShortcut(CLIContext context, std::int32_t count, CCLICallBackArg* args) {
    auto* target = reinterpret_cast<CCLICommandRegInfo*>(context);
    if (target == nullptr || context == kValueNodeContext) {
        return 0;
    }
    if (target->m_pCallbackFunc != nullptr) {
        target->m_pCallbackFunc(target->m_Context, count, args);
    }
    if (target->m_pCallbackFunc2 != nullptr) {
        target->m_pCallbackFunc2(target, target->m_Context, count, args);
    }
    return 0;
}

std::int32_t cCommandParser::ParseCommand(std::int32_t remaining, const char* text,
                                          ICLICommandParserCallback& callback) {
    return m_pRootCommand != nullptr ? m_pRootCommand->ParseCommand(remaining, text, callback) : 0;
}

std::int32_t cCommandParser::RunString(const char* line, ICommandErrorHandler& errorHandler) {
    if (line == nullptr || m_pRootCommand == nullptr) {
        return -1;
    }
    std::string copy(line);
    // With no '#', find gives npos, the largest size_t, so the minimum keeps the whole line.
    // "spawn 3 # x" has it at 8 and keeps "spawn 3 "; a line starting with '#' becomes empty and
    // returns -1.
    copy.resize(std::min(copy.size(), copy.find('#')));  // the rest is a comment, quotes notwithstanding
    if (copy.empty()) {
        return -1;
    }
    CRunStringCallBack callback(copy, errorHandler);
    return ParseCommand(static_cast<std::int32_t>(copy.size()), copy.c_str(), callback) != 0
               ? callback.GetCommandReturn()
               : -1;
}

std::int32_t cCommandParser::RunFile(const char*, ICommandErrorHandler&) {
    return 1;
}

std::int32_t cCommandParser::RunFileData(const char* data, std::size_t size, ICommandErrorHandler& errorHandler) {
    std::size_t start = 0;
    for (std::size_t i = 0; data != nullptr && i <= size; ++i) {
        // Going up to i == size runs a last line that has no line break, and that test comes first
        // so data[size] is not read. For "a\r\nb", i = 1 runs a, i = 2 finds start already at 2
        // and runs nothing, and i = 4 runs b.
        if (i == size || data[i] == 0 || data[i] == '\n' || data[i] == '\r') {
            if (i > start) {
                RunString(std::string(data + start, i - start).c_str(), errorHandler);
            }
            start = i + 1;
        }
    }
    return size != 0 ? 1 : 0;
}

std::int32_t cCommandParser::AutoComplete(const char* line, std::int32_t index, char* output, std::size_t size) {
    if (line == nullptr || output == nullptr || size == 0) {
        return 0;
    }
    // Emptied first, so the caller finds a valid empty string if nothing is completed.
    output[0] = 0;
    CAutoCompleteCallBack callback(output, size, index);
    return ParseCommand(static_cast<std::int32_t>(std::strlen(line)), line, callback);
}

}  // namespace KRELL::Modules::CLI
