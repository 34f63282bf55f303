/*
 * Reads a string table's text line by line and passes each key and decoded text to a callback.
 * ForEachTxSourceString checks the form of a line, ReadTxSourceEntries adds the check for clashing
 * keys through its visitor, and ReadTxSource directs the result into a TxWriter. A refusal at any
 * level travels back as a reason, which gets its line number in one place.
 */
#include "tools/formats/tx_source.h"

#include <cstdint>
#include <map>

#include "foundation/strings/text_lines.h"
#include "foundation/strings/utf8.h"

namespace Tools {

bool ForEachTxSourceString(std::string_view text, const TxSourceVisit& visit, std::string& error) {
    bool ok = true;
    KRELL::ForEachTableLine(text, [&](std::string_view line, std::size_t number) {
        const auto fail = [&](const std::string& reason) {
            error = "line " + std::to_string(number) + ": " + reason;
            // The assignment records the failure for the final result and also yields the false
            // that the line callback returns.
            return ok = false;
        };
        // Only the first tab separates; later ones stay part of the text.
        const std::size_t tab = line.find('\t');
        if (tab == std::string_view::npos) {
            return fail("no tab between key and text");
        }
        const std::string key(line.substr(0, tab));
        if (key.empty()) {
            return fail("empty key");
        }
        std::u16string decoded;
        if (!KRELL::DecodeUtf8(line.substr(tab + 1), decoded)) {
            return fail("text is not valid UTF-8");
        }
        const std::string refused = visit(key, std::move(decoded), number);
        return refused.empty() || fail(refused);
    });
    return ok;
}

bool ReadTxSourceEntries(std::string_view text,
                         const std::function<void(const std::string& key, std::u16string text)>& add,
                         std::string& error) {
    std::map<std::uint32_t, std::string> keys;  // by string id, so that a hash shared by two keys is caught
    return ForEachTxSourceString(
        text,
        [&](const std::string& key, std::u16string&& decoded, std::size_t) -> std::string {
            // emplace leaves an existing entry alone, so on a clash `at` still holds the earlier
            // key, which tells a repeated key from two keys with the same id.
            const auto [at, added] = keys.emplace(TxWriter::StringId(key), key);
            if (!added) {
                return at->second == key ? "key '" + key + "' given twice"
                                         : "keys '" + at->second + "' and '" + key + "' share one string id";
            }
            add(key, std::move(decoded));
            return {};
        },
        error);
}

// Strings are added as they are read, so after a failure the writer keeps those from the lines
// before it.
bool ReadTxSource(std::string_view text, TxWriter& writer, std::string& error) {
    return ReadTxSourceEntries(
        text, [&writer](const std::string& key, std::u16string decoded) { writer.Add(key, std::move(decoded)); },
        error);
}

}  // namespace Tools
