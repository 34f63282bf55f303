/*
 * Splits one recipe line into words and reads names, keys and numbers from them; ForEachLine makes
 * a Words for each line. Name, for a line that has one, must be called before Pairs, which starts
 * after the words already used. The number readers return the low bound on failure, and the reason
 * goes into the error string shared with the caller, which also ends Pairs and the line loop.
 */
#include "tools/sound/sound_recipe_words.h"

#include <charconv>

namespace Tools {

Words::Words(const std::string& recipe, int number, std::string& error, const std::string& text)
    : mRecipe(recipe), mNumber(number), mError(error) {
    std::istringstream in(text);
    std::string word;
    while (in >> word) {
        // Only a line's first word can open a comment; a # further on is an ordinary word.
        if (mWords.empty() && word.front() == '#') {
            mWords.push_back(word);  // a comment: the rest is not read
            return;
        }
        // A name in double quotes keeps its spaces (the game's event names have them).
        if (word.front() == '"') {
            std::string more;
            // The size test keeps a lone quote from closing itself. Words are joined by one space,
            // so wider gaps inside the quotes shrink.
            while ((word.size() < 2 || word.back() != '"') && in >> more) {
                word += ' ' + more;
            }
            if (word.size() < 2 || word.back() != '"') {
                Fail("a quoted name without its closing quote");
                // Emptied so that ForEachLine does not hand on half a line.
                mWords.clear();
                return;
            }
            word = word.substr(1, word.size() - 2);
        }
        mWords.push_back(word);
    }
}

void Words::Fail(const std::string& what) const {
    if (mError.empty()) {
        mError = mRecipe + " line " + std::to_string(mNumber) + ": " + what;
    }
}

std::string Words::Name() {
    if (mWords.size() < 2 || mWords[1].find('=') != std::string::npos) {
        Fail(Kind() + " needs a name");
        return {};
    }
    mUsed = 2;
    return mWords[1];
}

void Words::Pairs(const std::function<void(const std::string&, const std::string&)>& each) {
    for (std::size_t i = mUsed; i < mWords.size() && Ok(); ++i) {
        // A bare key and `key=` look alike to `each`: both pass an empty value.
        const std::size_t eq = mWords[i].find('=');
        each(mWords[i].substr(0, eq), eq == std::string::npos ? std::string() : mWords[i].substr(eq + 1));
    }
}

std::int64_t Words::Whole(const std::string& key, const std::string& text, std::int64_t low, std::int64_t high) {
    std::int64_t value = 0;
    // from_chars takes no 0x, so the prefix is stepped over. 64 bits keep a mask such as
    // 0xFFFFFFFF positive, as 4294967295.
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const char* first = text.data() + (hex ? 2 : 0);
    const auto [end, error] = std::from_chars(first, text.data() + text.size(), value, hex ? 16 : 10);
    if (text.empty() || error != std::errc{} || end != text.data() + text.size() || value < low || value > high) {
        Fail(key + "=" + text + " is not a whole number from " + std::to_string(low) + " to " + std::to_string(high));
        return low;
    }
    return value;
}

float Words::Real(const std::string& key, const std::string& text, float low, float high) {
    float value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The range test is negated so that a NaN is refused.
    if (text.empty() || error != std::errc{} || end != text.data() + text.size() || !(value >= low && value <= high)) {
        Fail(key + "=" + text + " is not a number from " + std::to_string(low) + " to " + std::to_string(high));
        return low;
    }
    return value;
}

std::pair<std::int64_t, std::int64_t> Words::Range(const std::string& key, const std::string& text, std::int64_t low,
                                                   std::int64_t high) {
    // The search starts at the second character, past a leading minus: -5-10 gives -5 and 10, and
    // -5 alone gives -5 twice.
    const std::size_t dash = text.find('-', 1);
    if (dash == std::string::npos) {
        const std::int64_t both = Whole(key, text, low, high);
        return {both, both};
    }
    const std::int64_t a = Whole(key, text.substr(0, dash), low, high);
    const std::int64_t b = Whole(key, text.substr(dash + 1), low, high);
    if (a > b) {
        Fail(key + "=" + text + " runs backwards");
    }
    return {a, b};
}

}  // namespace Tools
