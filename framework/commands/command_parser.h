// The debug command interpreter: commands are registered into the command tree and a line is run by
// stripping its comment, resolving its dotted name, parsing its arguments and calling the command.
// Failures go to an error handler in fixed words. Without a root (the state the game starts in)
// nothing registers and every line returns -1.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/core/singleton.h"
#include "framework/commands/cli_command.h"

namespace KRELL::Modules::CLI {

class ICommandErrorHandler {
public:
    virtual ~ICommandErrorHandler() = default;
    virtual void HandleCommandError(const char* line, const CCLICommandRegInfo* command) = 0;
    virtual void HandleParamError(const char* line, const CCLIParamRegInfo* parameter) = 0;
};

// Prints the messages on the debug console; with no console (the game creates none) nothing appears.
class cCommandErrorHandlerConsole final : public ICommandErrorHandler {
public:
    using Printer = void (*)(void* context, const char* text);
    explicit cCommandErrorHandlerConsole(Printer printer = nullptr, void* context = nullptr)
        : mPrinter(printer), mContext(context) {}
    void HandleCommandError(const char* line, const CCLICommandRegInfo* command) override;
    void HandleParamError(const char* line, const CCLIParamRegInfo* parameter) override;

private:
    void Print(const char* format, const char* text) const;
    Printer mPrinter;
    void* mContext;
};

class cCommandErrorHandlerAssert final : public ICommandErrorHandler {
public:
    void HandleCommandError(const char*, const CCLICommandRegInfo*) override {}
    void HandleParamError(const char*, const CCLIParamRegInfo*) override {}
};

class iCommandParser {
public:
    virtual ~iCommandParser() = default;
    virtual CCLICommandRegInfo* AddCommand(const char* name, CLIContext context, CLICallback callback, const char* help,
                                           bool always) = 0;
    virtual CCLICommandRegInfo* AddChildCommand(CCLICommandRegInfo* parent, const char* name, CLIContext context,
                                                CLICallback callback, const char* help, bool always) = 0;
    virtual CCLICommandRegInfo* AddChildCommand2(CCLICommandRegInfo* parent, const char* name, CLIContext context,
                                                 CLICallback2 callback, const char* help, bool always) = 0;
    virtual CCLIParamRegInfo* AddParam(CCLICommandRegInfo* command, const char* name, ECLIParamType type, bool optional,
                                       const char* help) = 0;
    virtual void AddParamDefaultStaticValues(CCLICommandRegInfo* command, const char* parameterName, char* values,
                                             bool flag, bool sorted) = 0;
    virtual void SetParamAutoComplete(CCLIParamRegInfo* parameter, CLIContext context,
                                      CLIAutoCompleteCallback callback) = 0;
    virtual CCLIEnumParamRegInfo::CCLIEnumValue* RegisterParamEnum(CCLIParamRegInfo* parameter, const char* name,
                                                                   bool flag, std::int32_t value) = 0;
    virtual CCLICommandRegInfo* AddShortcut(CCLICommandRegInfo* parent, const char* name,
                                            CCLICommandRegInfo* target) = 0;
    virtual bool RemoveCommand(const char* name) = 0;
    virtual std::int32_t RunString(const char* line, ICommandErrorHandler& errorHandler) = 0;
    virtual std::int32_t RunFile(const char* path, ICommandErrorHandler& errorHandler) = 0;
    virtual std::int32_t RunFileData(const char* data, std::size_t size, ICommandErrorHandler& errorHandler) = 0;
};

class cCommandParser final : public iCommandParser, public Singleton<cCommandParser> {
public:
    static constexpr std::size_t kLineCopy = 255;

    cCommandParser() = default;
    ~cCommandParser() override;

    // Gives the parser its nameless root, so that commands can be registered. The game never does.
    void CreateRoot();
    // Commands registered with `always` false are added only with the game heap's extended debug heap;
    // tests may decide in its place.
    void SetExtendedDebug(bool on) { m_ExtendedDebug = on ? 1 : 0; }
    [[nodiscard]] CCLICommandRegInfo* Root() const { return m_pRootCommand; }

    CCLICommandRegInfo* AddCommand(const char* name, CLIContext context, CLICallback callback, const char* help,
                                   bool always) override;
    CCLICommandRegInfo* AddChildCommand(CCLICommandRegInfo* parent, const char* name, CLIContext context,
                                        CLICallback callback, const char* help, bool always) override;
    CCLICommandRegInfo* AddChildCommand2(CCLICommandRegInfo* parent, const char* name, CLIContext context,
                                         CLICallback2 callback, const char* help, bool always) override;
    CCLIParamRegInfo* AddParam(CCLICommandRegInfo* command, const char* name, ECLIParamType type, bool optional,
                               const char* help) override;
    void AddParamDefaultStaticValues(CCLICommandRegInfo* command, const char* parameterName, char* values, bool flag,
                                     bool sorted) override;
    void SetParamAutoComplete(CCLIParamRegInfo* parameter, CLIContext context,
                              CLIAutoCompleteCallback callback) override;
    CCLIEnumParamRegInfo::CCLIEnumValue* RegisterParamEnum(CCLIParamRegInfo* parameter, const char* name, bool flag,
                                                           std::int32_t value) override;
    CCLICommandRegInfo* AddShortcut(CCLICommandRegInfo* parent, const char* name, CCLICommandRegInfo* target) override;
    bool RemoveCommand(const char* name) override;
    std::int32_t RunString(const char* line, ICommandErrorHandler& errorHandler) override;
    std::int32_t RunFile(const char* path, ICommandErrorHandler& errorHandler) override;
    std::int32_t RunFileData(const char* data, std::size_t size, ICommandErrorHandler& errorHandler) override;

    std::int32_t ParseCommand(std::int32_t remaining, const char* text, ICLICommandParserCallback& callback);
    // Completes a line: the index-th completion of its command name, or the command's parameter
    // completion. Returns what the callbacks give.
    std::int32_t AutoComplete(const char* line, std::int32_t index, char* output, std::size_t size);

    // The callback of every shortcut: runs the target's callbacks with the target's context.
    static std::int32_t PlayShortcut(CLIContext context, std::int32_t count, CCLICallBackArg* args);

private:
    CCLICommandRegInfo* AddChild(CCLICommandRegInfo* parent, const char* name, CLIContext context, CLICallback callback,
                                 CLICallback2 callback2, const char* help, bool always);

    [[nodiscard]] bool ExtendedDebug() const;

    CCLICommandRegInfo* m_pRootCommand = nullptr;
    int m_ExtendedDebug = -1;  // -1: ask the game heap
};

}  // namespace KRELL::Modules::CLI
