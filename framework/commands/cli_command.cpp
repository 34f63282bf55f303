/*
 * Keeps commands as a tree of singly linked sibling lists, and finds, completes and removes them
 * by dotted name. A line passes through in two stages: ParseCommand resolves the name level by
 * level and hands the command and the rest of the text to a callback, and ParseParams turns such a
 * rest into typed arguments. A command owns its children, its later siblings and its parameters,
 * but holds names and help texts only as pointers, which must outlive it. Shortcuts keep a bare
 * pointer to their target in m_Context, so removing a command has to search the whole tree for
 * them.
 */
#include "framework/commands/cli_command.h"

#include <strings.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

namespace KRELL::Modules::CLI {

namespace {

bool CliIsWhite(char c) {
    return c == ' ' || c == '\t' || c == '\n';
}

bool CliIsNameChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

const char* CliSkipWhite(const char* text) {
    while (CliIsWhite(*text)) {
        ++text;
    }
    return text;
}

// A name runs to the end, white space or a full stop; any other character fails the scan.
bool CliScanCommand(const char* text, std::size_t& length) {
    std::size_t n = 0;
    for (; text[n] != 0 && !CliIsWhite(text[n]) && text[n] != '.'; ++n) {
        if (!CliIsNameChar(text[n])) {
            return false;
        }
    }
    length = n;
    return true;
}

const char* CliName(const CCLICommandRegInfo* c) {
    return c->m_pName != nullptr ? c->m_pName : "";
}

// A length of 0 matches any command, so an empty name selects all the children. The name need not
// end at length, since only that many characters are compared.
bool CliStartsWith(const CCLICommandRegInfo* c, const char* name, std::size_t length) {
    return std::strlen(CliName(c)) >= length && strncasecmp(CliName(c), name, length) == 0;
}

// The consecutive children from `first` that start with the name.
std::vector<const CCLICommandRegInfo*> CliRun(const CCLICommandRegInfo* first, const char* name, std::size_t length) {
    // The run ends at the first child that does not match, so matches count as one run only while
    // they are neighbours, as they are in a sorted list.
    std::vector<const CCLICommandRegInfo*> run;
    for (const CCLICommandRegInfo* c = first; c != nullptr && CliStartsWith(c, name, length); c = c->m_pNextCommand) {
        run.push_back(c);
    }
    return run;
}

// Searches depth first and looks into a command's subtree before testing the command itself, so a
// deeper namesake wins over its own ancestor.
CCLICommandRegInfo* CliFindBelow(CCLICommandRegInfo* first, const char* name) {
    for (CCLICommandRegInfo* c = first; c != nullptr; c = c->m_pNextCommand) {
        if (CCLICommandRegInfo* found = CliFindBelow(c->m_pChildren, name)) {
            return found;
        }
        if (strcasecmp(CliName(c), name) == 0) {
            return c;
        }
    }
    return nullptr;
}

// Every command of the lists from `first` down, the subtrees included.
void CliCollect(CCLICommandRegInfo* first, std::vector<CCLICommandRegInfo*>& out) {
    for (CCLICommandRegInfo* c = first; c != nullptr; c = c->m_pNextCommand) {
        out.push_back(c);
        CliCollect(c->m_pChildren, out);
    }
}

// Output must already be terminated. What does not fit is cut: with size 8 and 5 characters used,
// at most 2 more are added, leaving one place for the terminator.
void CliAppend(char* output, std::size_t size, const char* text) {
    const std::size_t used = std::strlen(output);
    if (used + 1 >= size) {
        return;
    }
    std::strncat(output, text, size - used - 1);
}

}  // namespace

CCLICommandRegInfo::~CCLICommandRegInfo() {
    // Lists are freed by walking them, so a long list cannot exhaust the stack.
    for (CCLICommandRegInfo* child = m_pChildren; child != nullptr;) {
        CCLICommandRegInfo* next = child->m_pNextCommand;
        // Detached first, because the child's own destructor frees its later siblings and this
        // loop would then free them again.
        child->m_pNextCommand = nullptr;
        delete child;
        child = next;
    }
    for (CCLICommandRegInfo* sibling = m_pNextCommand; sibling != nullptr;) {
        CCLICommandRegInfo* next = sibling->m_pNextCommand;
        sibling->m_pNextCommand = nullptr;
        delete sibling;
        sibling = next;
    }
    // A parameter does not free its successor, so the walk only needs to read the next pointer
    // before the delete.
    for (CCLIParamRegInfo* param = m_pParams; param != nullptr;) {
        CCLIParamRegInfo* next = param->m_pNextParam;
        delete param;
        param = next;
    }
}

// Callers must go on with the returned pointer, since a child whose name is taken has been
// deleted. The child must not be linked elsewhere: its sibling pointer is overwritten here, or its
// siblings die with it.
CCLICommandRegInfo* CCLICommandRegInfo::LinkCommand(CCLICommandRegInfo* child, bool sorted) {
    for (CCLICommandRegInfo* c = m_pChildren; c != nullptr; c = c->m_pNextCommand) {
        if (strcasecmp(CliName(c), CliName(child)) == 0) {
            delete child;
            return c;
        }
    }
    child->m_pParentCommand = this;
    // Walking the address of the link rather than the command makes the head an ordinary case.
    // Sorting beta into alpha, delta stops at alpha's link to delta and inserts there; unsorted,
    // the walk runs on to the final null link.
    CCLICommandRegInfo** place = &m_pChildren;
    while (*place != nullptr && !(sorted && strcasecmp(CliName(*place), CliName(child)) > 0)) {
        place = &(*place)->m_pNextCommand;
    }
    child->m_pNextCommand = *place;
    *place = child;
    return child;
}

// Parameters are appended because ParseParams fills the arguments in list order. A type that
// Create does not know gives null and leaves the list as it was.
CCLIParamRegInfo* CCLICommandRegInfo::AddParam(const char* name, ECLIParamType type, bool optional, const char* help) {
    CCLIParamRegInfo* param = CCLIParamRegInfo::Create(this, name, type, optional, help);
    if (param == nullptr) {
        return nullptr;
    }
    CCLIParamRegInfo** place = &m_pParams;
    while (*place != nullptr) {
        place = &(*place)->m_pNextParam;
    }
    *place = param;
    return param;
}

// Makes fresh parameters instead of sharing the source's, because each command deletes its own
// list.
void CCLICommandRegInfo::CopyParams(const CCLIParamRegInfo* first) {
    for (const CCLIParamRegInfo* p = first; p != nullptr; p = p->m_pNextParam) {
        AddParam(p->m_pName, p->m_Type, p->m_bOptional, p->m_pHelpString);
    }
}

CCLICommandRegInfo* CCLICommandRegInfo::AddShortcut(const char* name, CCLICommandRegInfo* target, CLICallback callback,
                                                    const char* help, bool) {
    if (target == nullptr) {
        return nullptr;
    }
    // A shortcut inside its own target would mirror itself for ever.
    for (const CCLICommandRegInfo* up = this; up != nullptr; up = up->m_pParentCommand) {
        if (up == target) {
            return nullptr;
        }
    }
    auto* shortcut = new CCLICommandRegInfo(name);
    shortcut->m_pCallbackFunc = callback;
    shortcut->m_pHelpString = help;
    // The target is stored as a number, not owned. RemoveCommand turns it back into a pointer to
    // find shortcuts whose target is going away.
    shortcut->m_Context = reinterpret_cast<CLIContext>(target);
    shortcut->m_bShortcut = true;
    // Linked before the children are mirrored, because the nested AddShortcut calls climb
    // m_pParentCommand to look for their target among the ancestors.
    CCLICommandRegInfo* linked = LinkCommand(shortcut, false);
    // The name was taken, so the new shortcut is already deleted; the existing command is returned
    // without added parameters or children.
    if (linked != shortcut) {
        return linked;
    }
    shortcut->CopyParams(target->m_pParams);
    shortcut->MirrorChildren(target);
    return shortcut;
}

// Calls AddShortcut for each child with a callback, which mirrors that child's own children in
// turn, so the recursion follows the target's tree downwards.
void CCLICommandRegInfo::MirrorChildren(const CCLICommandRegInfo* target) {
    for (CCLICommandRegInfo* child = target->m_pChildren; child != nullptr; child = child->m_pNextCommand) {
        if (child->m_pCallbackFunc != nullptr) {
            AddShortcut(child->m_pName, child, child->m_pCallbackFunc, child->m_pHelpString, true);
        } else {
            auto* value = new CCLICommandRegInfo(child->m_pName);
            // m_bShortcut stays false here, so RemoveCommand does not take this marker for a
            // target pointer.
            value->m_Context = kValueNodeContext;
            LinkCommand(value, false);
        }
    }
}

bool CCLICommandRegInfo::RemoveCommand(const char* name) {
    if (name == nullptr) {
        return false;
    }
    CCLICommandRegInfo* found = CliFindBelow(m_pChildren, name);
    if (found == nullptr) {
        return false;
    }
    // The command found lies below this one, so LinkCommand has given it a parent. The walk stops
    // at the link that points to it, be that the list head or a sibling's.
    CCLICommandRegInfo** place = &found->m_pParentCommand->m_pChildren;
    while (*place != found) {
        place = &(*place)->m_pNextCommand;
    }
    *place = found->m_pNextCommand;
    // Without this the delete below would also free the siblings that stay in the tree.
    found->m_pNextCommand = nullptr;

    // Shortcuts elsewhere in the tree may point at the removed commands; playing one would read
    // freed memory, so they lose their target and callbacks first.
    std::vector<CCLICommandRegInfo*> removed{found};
    CliCollect(found->m_pChildren, removed);
    // Sorted for the binary search below. std::less gives pointers to unrelated objects a total
    // order, which a plain comparison does not promise.
    std::sort(removed.begin(), removed.end(), std::less<>());
    // Shortcuts may sit anywhere, not just below this command, so the scan starts from the top of
    // the tree.
    CCLICommandRegInfo* top = this;
    while (top->m_pParentCommand != nullptr) {
        top = top->m_pParentCommand;
    }
    // Collected after the unlinking, so the removed commands are not among them. Mirrored children
    // are shortcuts to the target's descendants, which is why the removed list holds the whole
    // subtree.
    std::vector<CCLICommandRegInfo*> kept{top};
    CliCollect(top->m_pChildren, kept);
    for (CCLICommandRegInfo* c : kept) {
        auto* target = reinterpret_cast<CCLICommandRegInfo*>(c->m_Context);
        if (c->m_bShortcut && std::binary_search(removed.begin(), removed.end(), target, std::less<>())) {
            c->m_Context = 0;
            c->m_pCallbackFunc = nullptr;
            c->m_pCallbackFunc2 = nullptr;
            c->m_bShortcut = false;
        }
    }
    delete found;
    return true;
}

// Comparing lengths first keeps a typed "stat" from matching a command named status. LinkCommand
// refuses duplicates, so at most one child fits.
CCLICommandRegInfo* CCLICommandRegInfo::ResolveCommand(const char* name, std::size_t length) const {
    for (CCLICommandRegInfo* c = m_pChildren; c != nullptr; c = c->m_pNextCommand) {
        if (std::strlen(CliName(c)) == length && strncasecmp(CliName(c), name, length) == 0) {
            return c;
        }
    }
    return nullptr;
}

CCLICommandRegInfo* CCLICommandRegInfo::FirstStartingWith(const char* name, std::size_t length) const {
    for (CCLICommandRegInfo* c = m_pChildren; c != nullptr; c = c->m_pNextCommand) {
        if (CliStartsWith(c, name, length)) {
            return c;
        }
    }
    return nullptr;
}

// Consumes one name and recurses after a full stop, keeping remaining in step with text. For
// "audio.volume 5" with 14 remaining, audio's call gets "volume 5" with 14 - 5 - 1 = 8, and
// OnSuccess gets "5" with 1.
std::int32_t CCLICommandRegInfo::ParseCommand(std::int32_t remaining, const char* text,
                                              ICLICommandParserCallback& callback) {
    const char* start = CliSkipWhite(text);
    remaining -= static_cast<std::int32_t>(start - text);
    std::size_t length = 0;
    if (!CliScanCommand(start, length)) {
        return callback.OnFailure(this, remaining, start);
    }
    CCLICommandRegInfo* child = ResolveCommand(start, length);
    const auto used = static_cast<std::int32_t>(length);
    // Any nonzero result from below is returned as 1. A zero makes this level call OnFailure too,
    // with its own command and the text from its own name on, so a failure can be offered to each
    // enclosing level in turn.
    if (start[length] == '.') {
        if (child != nullptr && child->ParseCommand(remaining - used - 1, start + length + 1, callback) != 0) {
            return 1;
        }
        return callback.OnFailure(this, remaining, start);
    }
    if (child == nullptr) {
        return callback.OnFailure(this, remaining, start);
    }
    const char* after = start + length;
    std::int32_t left = remaining - used;
    // Steps over the one character that ended the name, but not over the terminator, which would
    // leave the text.
    if (*after != 0) {
        ++after;
        --left;
    }
    return callback.OnSuccess(child, left, after);
}

std::int32_t CCLICommandRegInfo::ParseParams(std::int32_t remaining, const char* text,
                                             ICLIParamParserCallback& callback) {
    // One spare element keeps args.data() usable for a command without parameters.
    std::vector<CCLICallBackArg> args(static_cast<std::size_t>(GetNumParams()) + 1);
    std::int32_t count = 0;
    CCLIParamRegInfo* stopped = nullptr;
    CCLIParamRegInfo* last = nullptr;
    std::int32_t lastRemaining = remaining;
    const char* lastText = text;
    const char* cursor = text;
    for (CCLIParamRegInfo* param = m_pParams; param != nullptr; param = param->m_pNextParam) {
        const char* start = CliSkipWhite(cursor);
        remaining -= static_cast<std::int32_t>(start - cursor);
        cursor = start;
        if (*cursor == 0) {
            // The first optional parameter without text ends the parse successfully, and the ones
            // after it are not looked at. A missing required one fails with a count that leaves it
            // out.
            if (param->m_bOptional) {
                stopped = param;
                break;
            }
            return callback.OnFailure(count, args.data(), param, remaining, cursor);
        }
        const bool parsed = param->Parse(cursor, args[static_cast<std::size_t>(count)]);
        // Counted before the verdict, so on a failed word OnFailure's count includes the cleared
        // argument. Parse may have moved the cursor even then, so remaining is adjusted first.
        ++count;
        remaining -= static_cast<std::int32_t>(cursor - start);
        if (!parsed) {
            return callback.OnFailure(count, args.data(), param, remaining, cursor);
        }
        last = param;
        // Adding the word back gives the count as it stood at its start. For "10 20" with 5
        // remaining and two integers, OnSuccess gets the second parameter, 2 and "20".
        lastRemaining = remaining + static_cast<std::int32_t>(cursor - start);
        lastText = start;
    }
    const char* rest = CliSkipWhite(cursor);
    // Text beyond the last parameter is a failure reported with a null parameter, as none is left
    // to blame.
    if (*rest != 0) {
        return callback.OnFailure(count, args.data(), stopped, remaining - static_cast<std::int32_t>(rest - cursor),
                                  rest);
    }
    return callback.OnSuccess(count, args.data(), last, lastRemaining, lastText);
}

// Without a full stop this counts the matching children; with one, it adds up the matches below
// each of them. For "a.v" with ai (view) and audio (voice, volume) that is 1 + 2 = 3.
std::int32_t CCLICommandRegInfo::GetAutoCompleteMatchCount(const char* text) const {
    std::size_t length = 0;
    if (text == nullptr || !CliScanCommand(text, length)) {
        return 0;
    }
    const bool dotted = text[length] == '.';
    std::int32_t count = 0;
    for (const CCLICommandRegInfo* c : CliRun(FirstStartingWith(text, length), text, length)) {
        if (!dotted) {
            ++count;
        } else if (const std::int32_t own = c->GetAutoCompleteMatchCount(text + length + 1); own > 0) {
            count += own;
        }
    }
    return count;
}

std::int32_t CCLICommandRegInfo::AutoComplete(const char* text, std::int32_t index, char* output,
                                              std::size_t size) const {
    std::size_t length = 0;
    if (text == nullptr || output == nullptr || size == 0 || !CliScanCommand(text, length)) {
        return 0;
    }
    // The text after the typed name is saved before output is cleared, so text and output may be
    // the same buffer.
    char kept[kCLIWordBuffer] = {};
    std::strncat(kept, text + length, sizeof(kept) - 1);
    const std::vector<const CCLICommandRegInfo*> run = CliRun(FirstStartingWith(text, length), text, length);
    const std::int32_t n = GetAutoCompleteMatchCount(text);
    if (run.empty() || n <= 0) {
        return 0;
    }
    // Brings any index, negative ones included, into 0 to n - 1, so callers can step round the
    // matches either way. With n = 3, -1 becomes 2 and 3 becomes 0.
    index = ((index % n) + n) % n;
    const auto runLength = static_cast<std::int32_t>(run.size());
    std::int32_t chosen = 0;
    std::int32_t subIndex = 0;
    if (kept[0] != '.') {
        chosen = index % runLength;
    } else {
        std::int32_t own = run[0]->GetAutoCompleteMatchCount(kept + 1);
        index -= own;
        // n > 0 guarantees a child with completions, so this ends within one pass over the run.
        for (std::int32_t steps = 0; (index > 0 || own == 0) && steps <= runLength; ++steps) {
            chosen = (chosen + 1) % runLength;
            own = run[static_cast<std::size_t>(chosen)]->GetAutoCompleteMatchCount(kept + 1);
            index -= own;
        }
        subIndex = index + own;
    }
    const CCLICommandRegInfo* child = run[static_cast<std::size_t>(chosen)];
    output[0] = 0;
    child->FormatFullName(output, size);
    // Puts back what followed the name, so completing "vol 5" at a nameless top gives "volume 5".
    CliAppend(output, size, kept);
    if (kept[0] == '.') {
        // The deeper call writes output afresh with the longer name. It reads from this call's own
        // buffer, which stays alive until it returns.
        return child->AutoComplete(kept + 1, subIndex, output, size);
    }
    return 1;
}

// Works without a buffer too, to measure a name. For audio.volume and size 8 the buffer gets
// "audio.v" and the result is 12.
std::size_t CCLICommandRegInfo::FormatFullName(char* buffer, std::size_t size) const {
    std::vector<const char*> names;
    for (const CCLICommandRegInfo* c = this; c != nullptr; c = c->m_pParentCommand) {
        if (c->m_pName != nullptr && c->m_pName[0] != 0) {
            names.push_back(c->m_pName);
        }
    }
    std::size_t length = 0;
    if (buffer != nullptr && size > 0) {
        buffer[0] = 0;
    }
    // Names were gathered from the bottom up, hence the reverse walk. Nameless commands were left
    // out, so a nameless top adds no leading full stop.
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        if (length != 0) {
            if (buffer != nullptr && size > 0) {
                CliAppend(buffer, size, ".");
            }
            ++length;
        }
        if (buffer != nullptr && size > 0) {
            CliAppend(buffer, size, *it);
        }
        length += std::strlen(*it);
    }
    return length;
}

std::int32_t CCLICommandRegInfo::GetNumParams() const {
    std::int32_t n = 0;
    for (const CCLIParamRegInfo* p = m_pParams; p != nullptr; p = p->m_pNextParam) {
        ++n;
    }
    return n;
}

}  // namespace KRELL::Modules::CLI
