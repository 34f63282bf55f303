/*
 * Turns the numeric message ids of the save library into displayable text in two steps: a map
 * built from a constant table gives the string name of an id, and the front-end string database
 * gives the text for that name. The one table object registers itself in a file-level pointer,
 * which the free callback function reads because it has no object argument. Both steps have a
 * fallback, so the callback does not return null.
 */
#include "save/storage/memcard_localisation.h"

#include <cstddef>
#include <utility>

#include "framework/text/rundel_database.h"

namespace KRELL::MEMCARD {

namespace {

Localisation* gLocalisation = nullptr;

// The ids have gaps, such as 1 to 9 and 51, and an id in a gap ends in the placeholder text. Ids
// 24 and 25 share one name and so show the same text.
constexpr std::pair<int, const char16_t*> kNames[] = {
    {0, u"MCM_COMPATIBLE_MEMVOCARD_VERSION"},
    {10, u"LC_BOOTUP_HOMEBLOCK_SINGLE_FILE_TYPE"},
    {11, u"LC_BOOTUP_HOMEINODE_SINGLE_FILE_TYPE"},
    {14, u"LC_BOOTUP_MULTIPLE_FILE_TYPES_START"},
    {15, u"LC_BOOTUP_MULTIPLE_FILE_TYPES_EACH_REQ"},
    {16, u"LC_BOOTUP_MULTIPLE_FILE_TYPES_HOME_END"},
    {20, u"LC_SAVE_HOMEBLOCK"},
    {21, u"LC_SAVE_HOMEINODE"},
    {22, u"LC_SAVE_SYSBLOCK"},
    {23, u"LC_SAVE_SYSINODE"},
    {24, u"LC_FILE_EXISTS_OK_TO_PROCEED"},
    {25, u"LC_FILE_EXISTS_OK_TO_PROCEED"},
    {26, u"LC_SAVE_READY"},
    {27, u"LC_SAVE_WARNING"},
    {28, u"LC_SAVE_ERROR"},
    {29, u"LC_FILE_CORRUPT"},
    {30, u"LC_FILE"},
    {31, u"LC_FILES"},
    {32, u"LC_BLOCK"},
    {33, u"LC_BLOCKS"},
    {34, u"LC_CONFIRM_EXIT_MENU"},
    {35, u"LC_LOAD_ERROR"},
    {36, u"LC_OVERWRITE_FILE"},
    {37, u"LC_DELETE_WARNING"},
    {38, u"LC_DELETE_FAILED"},
    {40, u"LC_YES"},
    {41, u"LC_NO"},
    {42, u"LC_RETURN_TO_MENU"},
    {43, u"LC_CONTINUE"},
    {44, u"LC_RETRY"},
    {45, u"LC_CANCEL"},
    {46, u"LC_LOAD_FILE_NOT_FOUND"},
    {47, u"LC_DELETE_FILE"},
    {48, u"LC_DELETE_CONFIRM"},
    {49, u"LC_DAMAGED_NAND"},
    {50, u"LC_CONTINUE_WITHOUT_SAVE"},
    {52, u"LC_CONTINUE_WITHOUT_LOAD"},
    {53, u"LC_CONTINUE_WITHOUT_DELETE"},
    {61, u"LC_LOAD_READY"},
    {62, u"LC_LOAD_WARNING"},
};
// Counts rows, not distinct ids: the map keeps the first row of a repeated id and drops later ones
// without an error.
static_assert(std::size(kNames) == 40);

constexpr std::size_t kMaxNameBytes = 128;  // the terminator included

}  // namespace

Localisation::Localisation() : m_StringIdToNameMap(std::begin(kNames), std::end(kNames)) {
    gLocalisation = this;
}

Localisation::~Localisation() {
    m_StringIdToNameMap.clear();
    // A table made later may have taken over the pointer, and destroying an older one must not
    // unregister it.
    if (gLocalisation == this) {
        gLocalisation = nullptr;
    }
}

Localisation* Localisation::GetSingletonPtr() {
    return gLocalisation;
}

const char16_t* Localisation::Name(int id) const {
    const auto found = m_StringIdToNameMap.find(id);
    return found != m_StringIdToNameMap.end() ? found->second : nullptr;
}

const char16_t* xPlatformLocaleGetStrCallback(int id) {
    const Localisation* const table = Localisation::GetSingletonPtr();
    const char16_t* const name = table != nullptr ? table->Name(id) : nullptr;
    if (name == nullptr) {
        return pPlaceholderString;
    }
    char narrow[kMaxNameBytes];
    std::size_t length = 0;
    // Keeps the low byte of a character, which loses nothing for the ASCII names above. Stops
    // after 127 characters so that the terminator still fits.
    for (; name[length] != 0 && length + 1 < kMaxNameBytes; ++length) {
        narrow[length] = static_cast<char>(name[length]);
    }
    narrow[length] = 0;
    const char16_t* const text = gRundelDataBase.GetLocalizedString(narrow, CRundelDataBase::g_pFrontend);
    return text != nullptr ? text : name;
}

}  // namespace KRELL::MEMCARD
