// The line and bracket reading shared by the character and bank sources.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "animation/qrt_runtime/chr_image_limits.h"

namespace Tools::rcb_text {

inline constexpr int kMaxDepth = QV::QRT::kMaxTreeDepth;

// One directive: its words, brackets as words of their own; a line whose brackets are left open goes on
// over the next lines.
struct Line {
    int number = 0;
    std::vector<std::string> words;
};

// A bracketed list or a word.
struct Expr {
    std::string word;
    std::vector<Expr> items;
    bool list = false;
};

// key=value words after the fixed ones; each key at most once, only the keys given.
class Options {
public:
    bool Read(const std::vector<std::string>& words, std::size_t from, const std::vector<std::string_view>& keys,
              std::string& error);
    [[nodiscard]] bool Has(std::string_view key) const { return mValues.count(std::string(key)) != 0; }
    // The value given, or null.
    [[nodiscard]] const std::string* Text(std::string_view key) const {
        const auto found = mValues.find(std::string(key));
        return found != mValues.end() ? &found->second : nullptr;
    }
    bool Int(std::string_view key, std::int64_t low, std::int64_t high, std::int64_t& out, std::string& error) const;
    bool Float(std::string_view key, float& out, std::string& error) const;

private:
    std::map<std::string, std::string> mValues;
};

[[nodiscard]] bool SplitLines(std::string_view source, std::vector<Line>& lines, std::string& error);
// Splits the source and hands each directive to read; the first refusal comes back as "line N: reason".
[[nodiscard]] bool ReadLines(std::string_view source, const std::function<bool(const Line&, std::string&)>& read,
                             std::string& error);
[[nodiscard]] bool ParseInt(std::string_view text, std::int64_t& out);
[[nodiscard]] bool ParseFloat(std::string_view text, float& out);
bool IntIn(std::string_view text, std::int64_t low, std::int64_t high, std::int64_t& out, std::string& error);
bool FloatOf(std::string_view text, float& out, std::string& error);
// One expression from words[pos] on; pos moves past it.
bool ParseExpr(const std::vector<std::string>& words, std::size_t& pos, Expr& out, std::string& error, int depth = 0);
// The text in single quotes.
[[nodiscard]] std::string Quoted(std::string_view text);
// "line N: what"
[[nodiscard]] std::string At(int line, const std::string& what);

}  // namespace Tools::rcb_text
