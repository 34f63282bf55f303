/*
 * Cuts a text source into directives and reads numbers, key=value options and bracketed
 * expressions out of their words. ReadLines has SplitLines cut the whole source first, then hands
 * each directive to a callback, whose words Options and ParseExpr can then read. A failure comes
 * back as false, and the reason in the error string gains its context on the way up: the option's
 * key first, the line number last.
 */
#include "tools/formats/rcb_writer_text.h"

#include <charconv>
#include <cmath>

namespace Tools::rcb_text {

std::string At(int line, const std::string& what) {
    return "line " + std::to_string(line) + ": " + what;
}

// Brackets decide where a directive ends: while open is above zero, the next line adds to the same
// words and current.number stays at the line where the directive began. The two lines "a (b" and
// "c) d" give one directive with the words a ( b c ) d. After a failure, lines may still hold the
// directives before it.
bool SplitLines(std::string_view source, std::vector<Line>& lines, std::string& error) {
    lines.clear();
    int number = 0;
    int open = 0;
    Line current;
    std::size_t start = 0;
    while (start <= source.size()) {
        std::size_t end = source.find('\n', start);
        if (end == std::string_view::npos) {
            end = source.size();
        }
        std::string_view text = source.substr(start, end - start);
        start = end + 1;
        ++number;
        // Cut before the words are split, so brackets in a comment are not counted. There is no
        // quoting: a '#' ends the line even in the middle of a word.
        if (const std::size_t hash = text.find('#'); hash != std::string_view::npos) {
            text = text.substr(0, hash);
        }
        if (open == 0) {
            current = Line{number, {}};
        }
        std::string word;
        const auto flush = [&] {
            if (!word.empty()) {
                current.words.push_back(word);
                word.clear();
            }
        };
        for (const char c : text) {
            if (c == '(' || c == ')') {
                flush();
                current.words.emplace_back(1, c);
                open += c == '(' ? 1 : -1;
                if (open < 0) {
                    error = At(number, "a ')' closes nothing");
                    return false;
                }
            } else if (c == ' ' || c == '\t' || c == '\r') {
                flush();
            } else {
                word.push_back(c);
            }
        }
        flush();
        if (open == 0 && !current.words.empty()) {
            lines.push_back(std::move(current));
            current = Line{};
        }
        if (end == source.size()) {
            break;
        }
    }
    // The number reported is the line where the unfinished directive starts, not the end of the
    // source.
    if (open != 0) {
        error = At(current.number, "a '(' is never closed");
        return false;
    }
    return true;
}

// SplitLines puts the line number into its own errors, so only a refusal from read gets it added
// here. As the split comes first, a bracket error anywhere means read is never called.
bool ReadLines(std::string_view source, const std::function<bool(const Line&, std::string&)>& read,
               std::string& error) {
    std::vector<Line> lines;
    if (!SplitLines(source, lines, error)) {
        return false;
    }
    for (const Line& line : lines) {
        if (!read(line, error)) {
            error = At(line.number, error);
            return false;
        }
    }
    return true;
}

// Takes an optional minus, then decimal or 0x digits: "-0x10" gives -16. Sign and prefix come off
// by hand because from_chars accepts neither for an unsigned value, so a plus or a second minus is
// refused. The magnitude may reach 2^32 itself, which keeps the negation well within range. out is
// written only on success.
bool ParseInt(std::string_view text, std::int64_t& out) {
    int base = 10;
    const bool negative = text.starts_with('-');
    std::string_view digits = negative ? text.substr(1) : text;
    if (digits.starts_with("0x") || digits.starts_with("0X")) {
        base = 16;
        digits = digits.substr(2);
    }
    std::uint64_t magnitude = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude, base);
    if (ec != std::errc{} || end != digits.data() + digits.size() || digits.empty() || magnitude > (1ull << 32)) {
        return false;
    }
    out = negative ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude);
    return true;
}

// The whole text must be used up: "1.5x" fails, though out then already holds 1.5. from_chars also
// reads "inf" and "nan", which isfinite turns away.
bool ParseFloat(std::string_view text, float& out) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc{} && end == text.data() + text.size() && !text.empty() && std::isfinite(out);
}

// The value quoted, for a refusal. (Built by appending: GCC 12 warns wrongly on a literal + string.)
std::string Quoted(std::string_view text) {
    std::string out(1, '\'');
    out.append(text);
    out.push_back('\'');
    return out;
}

// After a refusal out may hold the number that was out of range.
bool IntIn(std::string_view text, std::int64_t low, std::int64_t high, std::int64_t& out, std::string& error) {
    if (!ParseInt(text, out) || out < low || out > high) {
        error = Quoted(text);
        error.append(" is not a whole number from ")
            .append(std::to_string(low))
            .append(" to ")
            .append(std::to_string(high));
        return false;
    }
    return true;
}

bool FloatOf(std::string_view text, float& out, std::string& error) {
    if (!ParseFloat(text, out)) {
        error = Quoted(text);
        error.append(" is not a finite number");
        return false;
    }
    return true;
}

// The key ends at the first '=', so "a=b=c" gives a the value b=c, and "a=" gives it an empty one.
// A refusal leaves the options read so far in mValues.
bool Options::Read(const std::vector<std::string>& words, std::size_t from, const std::vector<std::string_view>& keys,
                   std::string& error) {
    mValues.clear();
    for (std::size_t i = from; i < words.size(); ++i) {
        const std::size_t equals = words[i].find('=');
        const std::string key = words[i].substr(0, equals);
        bool known = false;
        for (const std::string_view k : keys) {
            known = known || k == key;
        }
        // Without a '=' the key above is the whole word, so a bare word that equals a known key is
        // caught only by the first test.
        if (equals == std::string::npos || !known) {
            error = "unexpected '" + words[i] + "'";
            return false;
        }
        if (!mValues.emplace(key, words[i].substr(equals + 1)).second) {
            error = "'" + key + "' given twice";
            return false;
        }
    }
    return true;
}

// A key that was not given counts as success and leaves out alone, so the caller puts the default
// there first.
bool Options::Int(std::string_view key, std::int64_t low, std::int64_t high, std::int64_t& out,
                  std::string& error) const {
    const auto found = mValues.find(std::string(key));
    if (found == mValues.end()) {
        return true;
    }
    if (!IntIn(found->second, low, high, out, error)) {
        error = std::string(key) + ": " + error;
        return false;
    }
    return true;
}

bool Options::Float(std::string_view key, float& out, std::string& error) const {
    const auto found = mValues.find(std::string(key));
    if (found == mValues.end()) {
        return true;
    }
    if (!FloatOf(found->second, out, error)) {
        error = std::string(key) + ": " + error;
        return false;
    }
    return true;
}

// Leaves pos on the word after the expression, so leftover words are for the caller to check. "( a
// ( b c ) d )" gives a list of a, the list b c, and d. On failure pos and out stay as far as the
// reading got.
bool ParseExpr(const std::vector<std::string>& words, std::size_t& pos, Expr& out, std::string& error, int depth) {
    out = Expr{};
    if (pos >= words.size()) {
        error = "an expression is missing";
        return false;
    }
    if (words[pos] == ")") {
        error = "a ')' closes nothing";
        return false;
    }
    if (words[pos] != "(") {
        out.word = words[pos++];
        return true;
    }
    // depth counts the brackets already open around this one, so kMaxDepth levels pass and one
    // more is refused, which also bounds the recursion.
    if (depth >= kMaxDepth) {
        error = "brackets nested deeper than " + std::to_string(kMaxDepth);
        return false;
    }
    out.list = true;
    ++pos;
    while (pos < words.size() && words[pos] != ")") {
        Expr item;
        if (!ParseExpr(words, pos, item, error, depth + 1)) {
            return false;
        }
        out.items.push_back(std::move(item));
    }
    if (pos >= words.size()) {
        error = "a '(' is never closed";
        return false;
    }
    ++pos;
    // Refuses "()" as well as "((a) b)", so items[0] of an accepted list can be read as a word
    // without a check.
    if (out.items.empty() || out.items[0].list) {
        error = "a bracket must start with a word";
        return false;
    }
    return true;
}

}  // namespace Tools::rcb_text
