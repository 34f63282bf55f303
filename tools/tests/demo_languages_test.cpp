/*
 * Compares the demo disc's text sources with one another as they lie on disk, below the directory
 * VANTOR_DEMO_DIR_PATH names. ReadTable feeds both tests: the first uses the parameter sets it
 * returns to compare twin tables in both directions, the second needs only the keys, whose hashes
 * the package labels must match. The package scan is a small line-by-line state machine that
 * collects one object at a time and judges it at its closing brace. Checks here record a failure
 * and go on, so one run lists the mismatches together.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "foundation/hash/fnv.h"
#include "tools/formats/tx_source.h"

namespace demo_languages_test {

// The demo disc's texts are written in English and French: each French table holds every key of its
// English twin and no other, and each of its strings takes the same parameters (%1 to %9), so that no
// text the game fills in loses a name or an amount in French.
std::map<std::string, std::set<char16_t>> ReadTable(const std::string& file) {
    std::ifstream in(std::string(VANTOR_DEMO_DIR_PATH) + "/" + file, std::ios::binary);
    // An ASSERT would not compile in a function that returns a value, so an unopened file is
    // recorded as a failure and reading goes on with empty text.
    EXPECT_TRUE(in.is_open()) << file;
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::map<std::string, std::set<char16_t>> parameters;
    std::string error;
    EXPECT_TRUE(Tools::ForEachTxSourceString(
        text,
        [&parameters](const std::string& key, std::u16string&& string, std::size_t) -> std::string {
            // Indexing enters the key even when its string has no parameters, and the key
            // comparison relies on that empty set being there.
            std::set<char16_t>& used = parameters[key];
            // Writing i + 1 < size() keeps an empty string from wrapping below zero. "%2 pays %1"
            // gives {1, 2}, the same set as "%1 pays %2", so a translation may reorder or repeat
            // parameters; "%0" is not counted.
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
        // Two empty tables would agree with each other, so this stops a pair from passing with
        // nothing compared.
        EXPECT_FALSE(englishTable.empty()) << english;
        for (const auto& [key, used] : englishTable) {
            const auto found = frenchTable.find(key);
            if (found == frenchTable.end()) {
                ADD_FAILURE() << french << " lacks " << key;
            } else if (found->second != used) {
                ADD_FAILURE() << french << ": " << key << " takes other parameters than in " << english;
            }
        }
        // The loop above walks the English keys and cannot see a key that only the French table
        // has; this one goes the other way.
        for (const auto& entry : frenchTable) {
            EXPECT_TRUE(englishTable.contains(entry.first))
                << french << " has " << entry.first << ", which " << english << " lacks";
        }
    }
}

// Every word a package shows comes from the tables its stream carries, so that each language shows it:
// a text object names its string by label (SL) or label hash (SH), and a text written into the package is
// one that reads alike in every language, or one the screen's code replaces.
struct PackageFolder {
    const char* folder;
    std::vector<const char*> tables;  // the English tables loaded with the folder's packages
};

// The pattern must match the whole text: "7", "A" and "50%" pass, while "12" and "OK" fail.
bool ReadsAlikeInEveryLanguage(const std::string& object, const std::string& text) {
    static const std::set<std::string> kCodeLabelled = {"CAPS_TEXT", "ALPHABET_TEXT", "SUBTITLES_ONOFF_TEXT"};
    static const std::regex kNeutral(R"re([0-9A-Z]|[0-9]+%|\+0|-|<|>|Title|Body)re");
    return text.empty() || kCodeLabelled.contains(object) || std::regex_match(text, kNeutral);
}

TEST(DemoLanguages, EveryPackageTextComesFromTheStringTables) {
    const PackageFolder folders[] = {
        {"boot", {"boot/FrontEnd.txt", "strings_en.txt"}},
        {"frontend", {"boot/FrontEnd.txt", "strings_en.txt"}},
        {"minigames", {"minigames/strings_en.txt", "strings_en.txt"}},
        {"language_select", {"language_select/FrontEnd.txt"}},
    };
    // Group 1 is the tag, group 2 a quoted value and group 3 a number, so which group is filled
    // depends on the value's type.
    const std::regex kTag(R"re(^\s*tag (On|St|SL|SH) (?:str|wstr|u32) (?:"(.*)"|(0x[0-9A-Fa-f]+|[0-9]+))\s*$)re");
    std::size_t labelled = 0;
    for (const PackageFolder& folder : folders) {
        // Filled anew for each folder: a label found only in tables of another folder still fails.
        std::set<std::uint32_t> hashes;
        for (const char* table : folder.tables) {
            for (const auto& entry : ReadTable(table)) {
                hashes.insert(Hash::Fnv1Folded(entry.first.c_str()));
            }
        }
        const std::filesystem::path root = std::filesystem::path(VANTOR_DEMO_DIR_PATH) / folder.folder;
        for (const auto& file : std::filesystem::recursive_directory_iterator(root)) {
            if (!file.path().string().ends_with(".fng.txt")) {
                continue;
            }
            std::ifstream in(file.path());
            std::string line;
            std::string object;
            std::string text;
            bool inObject = false;
            bool hasLabel = false;
            const std::string where = file.path().filename().string();
            while (std::getline(in, line)) {
                // A new object clears what the last one left, or an earlier label would excuse an
                // unlabelled text.
                if (line.find("chunk ObjD {") != std::string::npos) {
                    inObject = true;
                    hasLabel = false;
                    object.clear();
                    text.clear();
                    continue;
                }
                if (!inObject) {
                    continue;
                }
                std::smatch m;
                if (std::regex_match(line, m, kTag)) {
                    const std::string tag = m[1];
                    if (tag == "On") {
                        object = m[2];
                    } else if (tag == "St") {
                        text = m[2];
                    } else {
                        // Labels are hashed by the function used for the table keys, so SL and SH
                        // are looked up alike. Base 0 makes stoul read 0x1F and 31 as the same
                        // number.
                        const std::uint32_t hash = tag == "SL"
                                                       ? Hash::Fnv1Folded(m[2].str().c_str())
                                                       : static_cast<std::uint32_t>(std::stoul(m[3], nullptr, 0));
                        EXPECT_TRUE(hashes.contains(hash))
                            << where << ": " << object << " names a string no table of " << folder.folder << " holds";
                        // Set even when the lookup failed, so that one bad label is not reported a
                        // second time at the closing brace.
                        hasLabel = true;
                        ++labelled;
                    }
                } else if (line.find('}') != std::string::npos) {
                    // Tag lines are matched first, so a brace inside a quoted text does not end
                    // the object. The verdict waits until here because the label may come after
                    // the text.
                    inObject = false;
                    EXPECT_TRUE(hasLabel || ReadsAlikeInEveryLanguage(object, text))
                        << where << ": " << object << " shows \"" << text << "\" in every language";
                }
            }
        }
    }
    // If the tag pattern stopped matching, the checks above would have nothing to refuse; this
    // floor makes such a run fail.
    EXPECT_GT(labelled, 200u);
}

}  // namespace demo_languages_test
