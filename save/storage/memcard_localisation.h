// Texts of the save-storage library's card-status messages: message id to string name, and the
// localised text of that name from the front-end string table.
#pragma once
#include <map>

namespace KRELL::MEMCARD {

class Localisation {
public:
    Localisation();  // registers the one table
    virtual ~Localisation();
    Localisation(const Localisation&) = delete;
    Localisation& operator=(const Localisation&) = delete;

    [[nodiscard]] static Localisation* GetSingletonPtr();
    // The string name of a message id, or null.
    [[nodiscard]] const char16_t* Name(int id) const;

private:
    std::map<int, const char16_t*> m_StringIdToNameMap;
};

inline constexpr const char16_t* pPlaceholderString = u"String not found";

// The library's text callback: the localised text of the id's name, the name itself when no loaded
// table has it, or "String not found" for an id without a name (or with no table registered).
[[nodiscard]] const char16_t* xPlatformLocaleGetStrCallback(int id);

}  // namespace KRELL::MEMCARD
