// The words of one line of our sound recipes: a kind, an optional name, then key=value pairs (or bare
// keys); each failure names the recipe and the line. A word in double quotes may hold spaces.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace Tools {

class Words {
public:
    Words(const std::string& recipe, int number, std::string& error, const std::string& text);

    [[nodiscard]] bool Empty() const { return mWords.empty() || mWords[0][0] == '#'; }
    [[nodiscard]] const std::string& Kind() const { return mWords[0]; }
    [[nodiscard]] bool Ok() const { return mError.empty(); }
    [[nodiscard]] std::size_t Count() const { return mWords.size(); }
    [[nodiscard]] const std::string& At(std::size_t i) const { return mWords[i]; }

    void Fail(const std::string& what) const;
    // The word after the kind, which must not be a key.
    std::string Name();
    // Each remaining word as key and value (empty for a bare key).
    void Pairs(const std::function<void(const std::string&, const std::string&)>& each);
    std::int64_t Whole(const std::string& key, const std::string& text, std::int64_t low, std::int64_t high);
    float Real(const std::string& key, const std::string& text, float low, float high);
    // "low-high" (or one value for both); a leading minus belongs to the low end.
    std::pair<std::int64_t, std::int64_t> Range(const std::string& key, const std::string& text, std::int64_t low,
                                                std::int64_t high);
    void Unknown(const std::string& key) { Fail("unknown key " + key); }

private:
    const std::string& mRecipe;
    int mNumber;
    std::string& mError;
    std::vector<std::string> mWords;
    std::size_t mUsed = 1;
};

// Calls `each` with every line that is neither empty nor a comment, until one fails.
template <class Each>
bool ForEachLine(const std::string& text, const std::string& name, std::string& error, Each each) {
    error.clear();
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (error.empty() && std::getline(in, line)) {
        Words words(name, ++number, error, line);
        if (!words.Empty()) {
            each(words);
        }
    }
    return error.empty();
}

}  // namespace Tools
