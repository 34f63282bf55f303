/*
 * Sorts a run's log into texts and faults by picture, and picks out of a text the money amounts
 * that lack a suffix. Lines without the program's picture prefix, or without a blank or colon
 * after the name, are passed over.
 */
#include "tests/e2e/picture_texts.h"

#include <cctype>
#include <sstream>

namespace picture_texts {

namespace {

constexpr const char* kPicture = "vantor: picture ";

bool Digit(const char c) {
    // The cast keeps bytes above 127 from reaching isdigit as negative values, which it does not
    // allow.
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

}  // namespace

std::map<std::string, Picture> Read(const std::string& log) {
    std::map<std::string, Picture> pictures;
    std::istringstream lines(log);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind(kPicture, 0) != 0) {
            continue;
        }
        const std::size_t nameAt = std::string(kPicture).size();
        const std::size_t end = line.find_first_of(" :", nameAt);
        if (end == std::string::npos) {
            continue;
        }
        // The entry is made at the first mention, and later lines of the same name add to it in
        // log order.
        Picture& picture = pictures[line.substr(nameAt, end - nameAt)];
        if (line.compare(end, 7, " shows ") == 0) {
            picture.texts.push_back(line.substr(end + 7));
        } else if (line.compare(end, 2, ": ") == 0) {
            picture.faults.push_back(line.substr(end + 2));
        }
    }
    return pictures;
}

std::vector<std::string> PlainAmounts(const std::string& text) {
    std::vector<std::string> plain;
    // "~90 or ~1.6M" gives "~90": the second number stops at M, a suffix.
    for (std::size_t at = text.find('~'); at != std::string::npos; at = text.find('~', at + 1)) {
        std::size_t end = at + 1;
        while (end < text.size() && (Digit(text[end]) || text[end] == '.' || text[end] == ',')) {
            ++end;
        }
        if (end == at + 1) {
            continue;  // the sign alone, or beside words
        }
        const std::string number = text.substr(at + 1, end - at - 1);
        const bool suffixed = end < text.size() && (text[end] == 'K' || text[end] == 'M');
        if (!suffixed && number != "0") {
            plain.push_back(text.substr(at, end - at));
        }
    }
    return plain;
}

}  // namespace picture_texts
