// A string database read from a UTF-8 text table: one "key<TAB>text" entry a line; blank lines and
// lines starting with '#' are skipped. Used where no localised string tables are loaded.
#pragma once
#include <cstddef>
#include <string>
#include <unordered_map>

#include "world/string_manager_services.h"

namespace StringManager {

class cTextStringDatabase : public iStringManagerServices {
public:
    static constexpr std::size_t kMaxKeyBytes = 127;
    static constexpr std::size_t kMaxTextUnits = 1023;

    // Replaces the entries with those of the table. A malformed table is refused whole, with the line
    // and reason in *error, and the entries stay as they were.
    bool Load(const char* data, std::size_t size, std::string* error);

    const char16_t* GetStringFromDatabase(const char* key) override;
    const char16_t* GetString(const char* key) override { return GetStringFromDatabase(key); }
    [[nodiscard]] std::size_t Count() const { return mTexts.size(); }

private:
    std::unordered_map<std::string, std::u16string> mTexts;
};

}  // namespace StringManager
