/*
 * Turns a text table into a map from ASCII keys to UTF-16 texts and answers lookups from that map.
 * Load checks the key, encoding, length and placeholders of each entry and gathers the entries in
 * a local map, which takes the place of mTexts only after the whole table has passed. A failed
 * check reports its line and reason, and the flag ok carries the failure out of the line callback.
 * Lookups return pointers into the map, so these hold only until the next successful Load.
 */
#include "world/strings/text_string_database.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "foundation/strings/text_lines.h"
#include "foundation/strings/utf8.h"

namespace StringManager {

namespace {

// The game fills %1 to %9 and formats nothing else: any other '%' would make the message fail to show.
bool PlaceholdersFit(const std::u16string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The end of the text is tested first, so the next unit is read only where there is one.
        // "100%" and "%0" are refused, and "%%" fails at its first sign; "%12" passes as %1
        // followed by a 2.
        if (text[i] == u'%' && (i + 1 == text.size() || text[i + 1] < u'1' || text[i + 1] > u'9')) {
            return false;
        }
    }
    return true;
}

// The highest N of the placeholders %N in a text whose placeholders fit.
std::int32_t HighestPlaceholder(const std::u16string& text) {
    std::int32_t highest = 0;
    // "%2 of %7" gives 7, and a text without placeholders gives 0.
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] == u'%') {
            highest = std::max(highest, static_cast<std::int32_t>(text[i + 1] - u'0'));
        }
    }
    return highest;
}

// Returns false in every case, so a caller can report and fail in one statement. With a null error
// the reason is dropped.
bool TextDbFail(std::string* error, std::size_t line, const char* reason) {
    if (error != nullptr) {
        *error = "line " + std::to_string(line) + ": " + reason;
    }
    return false;
}

}  // namespace

bool cTextStringDatabase::Load(const char* data, std::size_t size, std::string* error,
                               std::span<const TextArgumentCount> arguments) {
    // Null data of size 0 passes here as an empty table and is refused further down for holding no
    // texts.
    if (data == nullptr && size != 0) {
        return TextDbFail(error, 0, "no data");
    }
    std::unordered_map<std::string, std::u16string> texts;
    bool ok = true;
    const std::size_t lineNumber = KRELL::ForEachTableLine(
        std::string_view(data != nullptr ? data : "", size), [&](std::string_view line, std::size_t lineNumber) {
            // Only the first tab separates; later ones belong to the text.
            const std::size_t tab = line.find('\t');
            if (tab == std::string_view::npos) {
                return ok = TextDbFail(error, lineNumber, "no tab between key and text");
            }
            const std::string_view key = line.substr(0, tab);
            if (key.empty() || key.size() > kMaxKeyBytes) {
                return ok = TextDbFail(error, lineNumber, "key empty or longer than 127 bytes");
            }
            for (const char c : key) {
                // Leaves the characters from '!' to '~'.
                if (static_cast<unsigned char>(c) <= ' ' || static_cast<unsigned char>(c) >= 0x7F) {
                    return ok = TextDbFail(error, lineNumber, "key holds a blank, control or non-ASCII character");
                }
            }
            std::u16string text;
            if (!KRELL::DecodeUtf8(line.substr(tab + 1), text)) {
                return ok = TextDbFail(error, lineNumber, "text is not valid UTF-8");
            }
            // Counts UTF-16 units, so a character outside the basic plane takes two of the 1023.
            if (text.size() > kMaxTextUnits) {
                return ok = TextDbFail(error, lineNumber, "text longer than 1023 characters");
            }
            if (!PlaceholdersFit(text)) {
                return ok = TextDbFail(error, lineNumber, "a '%' in the text is not one of the placeholders %1 to %9");
            }
            for (const TextArgumentCount& given : arguments) {
                // A text may use fewer values than the game gives, but not more: with a count of
                // 2, "%1" alone passes and "%3" is refused.
                if (given.key == key && HighestPlaceholder(text) > given.count) {
                    const std::string reason = "the text uses %" + std::to_string(HighestPlaceholder(text)) +
                                               " but the game gives this message " + std::to_string(given.count) +
                                               " value" + (given.count == 1 ? "" : "s");
                    return ok = TextDbFail(error, lineNumber, reason.c_str());
                }
            }
            // emplace does not overwrite, so a repeated key shows up as a failed insertion.
            if (!texts.emplace(std::string(key), std::move(text)).second) {
                return ok = TextDbFail(error, lineNumber, "key given twice");
            }
            return true;
        });
    if (!ok) {
        return false;
    }
    if (texts.empty()) {
        return TextDbFail(error, lineNumber > 0 ? lineNumber : 1, "the table holds no texts");
    }
    mTexts = std::move(texts);
    return true;
}

const char16_t* cTextStringDatabase::GetStringFromDatabase(const char* key) {
    if (key == nullptr) {
        return nullptr;
    }
    const auto found = mTexts.find(key);
    return found != mTexts.end() ? found->second.c_str() : nullptr;
}

}  // namespace StringManager
