// A string database read from a UTF-8 text table: one "key<TAB>text" entry a line; blank lines and
// lines starting with '#' are skipped. Used where no localised string tables are loaded.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

#include "entities/presentation/string_manager_services.h"

namespace StringManager {

// How many values the game gives the message of a key: its text may use %1 up to that many.
struct TextArgumentCount {
    std::string_view key;
    std::int32_t count;
};

class cTextStringDatabase : public iStringManagerServices {
public:
    static constexpr std::size_t kMaxKeyBytes = 127;
    static constexpr std::size_t kMaxTextUnits = 1023;

    // Replaces the entries with those of the table. A malformed table is refused whole, with the line
    // and reason in *error, and the entries stay as they were: an empty table, a '%' that is not %1 to
    // %9, or a placeholder beyond the values the game gives a key listed in `arguments`.
    bool Load(const char* data, std::size_t size, std::string* error,
              std::span<const TextArgumentCount> arguments = {});

    const char16_t* GetStringFromDatabase(const char* key) override;
    const char16_t* GetString(const char* key) override { return GetStringFromDatabase(key); }
    [[nodiscard]] std::size_t Count() const { return mTexts.size(); }

private:
    std::unordered_map<std::string, std::u16string> mTexts;
};

}  // namespace StringManager
