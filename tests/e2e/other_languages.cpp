/*
 * Pairs the English and French tables by string key, then turns them round into a map from a shown
 * text to its counterparts. The map is built on the first request and kept inside the look-up that
 * is handed out.
 */
#include "tests/e2e/other_languages.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tools/formats/tx_source.h"

namespace e2e_other_languages {

namespace {

// The disc's text sources, each language's file of one table (the disc's build writes its tables from them).
struct Table {
    const char* english;
    const char* french;
};
constexpr Table kTables[] = {
    {"data/demo/strings_en.txt", "data/demo/strings_fr.txt"},
    {"data/demo/boot/FrontEnd.txt", "data/demo/boot/FrontEnd_fr.txt"},
    {"data/demo/boot/theme_tellus.txt", "data/demo/boot/theme_tellus_fr.txt"},
    {"data/demo/language_select/FrontEnd.txt", "data/demo/language_select/FrontEnd_fr.txt"},
    {"data/demo/minigames/strings_en.txt", "data/demo/minigames/strings_fr.txt"},
};
// In the order of the texts array in ReadOthers, which shares its index.
constexpr const char* kLanguages[] = {"English", "French"};

std::map<std::string, std::u16string> ReadTable(const char* path) {
    std::ifstream in(path, std::ios::binary);
    const std::string text(std::istreambuf_iterator<char>(in), {});
    std::map<std::string, std::u16string> strings;
    std::string error;
    const bool read = Tools::ReadTxSourceEntries(
        text, [&strings](const std::string& key, std::u16string value) { strings[key] = std::move(value); }, error);
    // Reading through the buffer iterators leaves the stream's state alone, so a false stream here
    // means the file did not open. The expectation does not stop the test: whatever was read is
    // still returned.
    EXPECT_TRUE(in && read) << path << ": " << error;
    return strings;
}

using Others = std::map<std::u16string, std::set<std::pair<std::string, std::u16string>>>;

Others ReadOthers() {
    Others others;
    for (const Table& table : kTables) {
        const std::map<std::string, std::u16string> texts[] = {ReadTable(table.english), ReadTable(table.french)};
        for (std::size_t shown = 0; shown < std::size(texts); ++shown) {
            for (const auto& [key, text] : texts[shown]) {
                for (std::size_t other = 0; other < std::size(texts); ++other) {
                    const auto found = texts[other].find(key);
                    // A key the other table lacks, or one whose text is the same in both, adds
                    // nothing. A key with "Yes" and "Oui" adds French "Oui" under "Yes" and
                    // English "Yes" under "Oui"; the set drops repeats from other keys and tables.
                    if (other != shown && found != texts[other].end() && found->second != text) {
                        others[text].emplace(kLanguages[other], found->second);
                    }
                }
            }
        }
    }
    return others;
}

}  // namespace

const FEOtherLanguages& DiscOtherLanguages() {
    // The look-up owns the map and is static, so the returned reference stays good between tests;
    // a table that fails to read is reported only in the test that asks first.
    static const FEOtherLanguages lookUp = [others = ReadOthers()](const std::u16string& shown) {
        std::vector<std::pair<std::string, std::u16string>> found;
        if (const auto it = others.find(shown); it != others.end()) {
            // The set's order carries over: by language, then by text.
            found.assign(it->second.begin(), it->second.end());
        }
        return found;
    };
    return lookUp;
}

}  // namespace e2e_other_languages
