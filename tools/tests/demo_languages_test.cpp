#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>

#include "tools/formats/tx_source.h"

namespace demo_languages_test {

// The demo disc's texts are written in English and French: each French table holds every key of its
// English twin and no other, and each of its strings takes the same parameters (%1 to %9), so that no
// text the game fills in loses a name or an amount in French.
std::map<std::string, std::set<char16_t>> ReadTable(const std::string& file) {
    std::ifstream in(std::string(VANTOR_DEMO_DIR_PATH) + "/" + file, std::ios::binary);
    EXPECT_TRUE(in.is_open()) << file;
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::map<std::string, std::set<char16_t>> parameters;
    std::string error;
    EXPECT_TRUE(Tools::ForEachTxSourceString(
        text,
        [&parameters](const std::string& key, std::u16string&& string, std::size_t) -> std::string {
            std::set<char16_t>& used = parameters[key];
            for (std::size_t i = 0; i + 1 < string.size(); ++i) {
                if (string[i] == u'%' && string[i + 1] >= u'1' && string[i + 1] <= u'9') {
                    used.insert(string[i + 1]);
                }
            }
            return {};
        },
        error))
        << file << ": " << error;
    return parameters;
}

TEST(DemoLanguages, FrenchTablesMatchTheEnglishKeyForKey) {
    const std::pair<const char*, const char*> twins[] = {
        {"strings_en.txt", "strings_fr.txt"},
        {"minigames/strings_en.txt", "minigames/strings_fr.txt"},
        {"boot/FrontEnd.txt", "boot/FrontEnd_fr.txt"},
        {"boot/theme_tellus.txt", "boot/theme_tellus_fr.txt"},
        {"boot/theme_classic.txt", "boot/theme_classic_fr.txt"},
        {"language_select/FrontEnd.txt", "language_select/FrontEnd_fr.txt"},
    };
    for (const auto& [english, french] : twins) {
        const auto englishTable = ReadTable(english);
        const auto frenchTable = ReadTable(french);
        EXPECT_FALSE(englishTable.empty()) << english;
        for (const auto& [key, used] : englishTable) {
            const auto found = frenchTable.find(key);
            if (found == frenchTable.end()) {
                ADD_FAILURE() << french << " lacks " << key;
            } else if (found->second != used) {
                ADD_FAILURE() << french << ": " << key << " takes other parameters than in " << english;
            }
        }
        for (const auto& entry : frenchTable) {
            EXPECT_TRUE(englishTable.contains(entry.first)) << french << " has " << entry.first << ", which "
                                                            << english << " lacks";
        }
    }
}

}  // namespace demo_languages_test
