/*
 * Finds texts by id for the rest of the program, first in the frontend database, then among
 * strings added at run time, and finally by showing the id itself. The run-time strings live in
 * two parallel lists, ids and texts, joined only by their index, so every change must touch both.
 */
#include "world/presentation/string_manager.h"

#include <cstring>
#include <string_view>

#include "foundation/strings/utf8.h"
#include "framework/text/rundel_database.h"

namespace StringManager {

constinit StartUpObject<Manager> gStringManagerStartUp{"StringManager::Manager::m_Singleton"};
// Bound at compile time to the start-up object, so its address is usable before the manager is
// constructed.
constinit Manager& Manager::m_Singleton = gStringManagerStartUp.Object();
namespace {
const StartUpFallback gStringManagerOwnStartUp(gStringManagerStartUp);
}  // namespace
// One buffer shared by all fallback texts; the next fallback overwrites the one before.
char16_t Manager::k_WideString[kWideStringSize] = {};

Manager::Manager() {
    Service<iStringManagerServices>::Install(this);
}

Manager::~Manager() {
    // Withdraws the service only if it is still this object, so a replacement installed meanwhile
    // stays.
    if (Service<iStringManagerServices>::Get() == this) {
        Service<iStringManagerServices>::Install(nullptr);
    }
}

eCallResult Manager::Init() {
    m_dynamicStringIDs.clear();
    m_dynamicStrings.clear();
    return eCALL_SUCCESS;
}

eCallResult Manager::DeInit() {
    return Init();
}

// A database text hides a dynamic one with the same id. An id found in neither, say "MEMCARD_TRC"
// before it is added, comes back as its own letters, so only a null id gives null.
const char16_t* Manager::GetString(const char* id) {
    if (id == nullptr) {
        return nullptr;
    }
    if (const char16_t* text = GetStringFromDatabase(id)) {
        return text;
    }
    if (const char16_t* text = GetDynamicString(id)) {
        return text;
    }
    return GetTempWideCopyOfStringID(id);
}

const char16_t* Manager::GetStringFromDatabase(const char* id) {
    if (id == nullptr) {
        return nullptr;
    }
    const auto& database = KRELL::gRundelDataBase;
    const std::int32_t index = database.GetStringIndex(id, KRELL::CRundelDataBase::g_pFrontend);
    return index == KRELL::CRundelDataBase::kNoString
               ? nullptr
               : database.GetLocalizedString(index, KRELL::CRundelDataBase::g_pFrontend);
}

// The index is valid for both lists, but only until the next removal; -1 means null or unknown.
long Manager::FindDynamic(const char* id) const {
    if (id == nullptr) {
        return -1;
    }
    for (std::size_t i = 0; i < m_dynamicStringIDs.size(); ++i) {
        if (m_dynamicStringIDs[i] == id) {
            return static_cast<long>(i);
        }
    }
    return -1;
}

const char16_t* Manager::GetDynamicString(const char* id) const {
    const long index = FindDynamic(id);
    // The pointer leads into the stored string, so updating or removing that string can invalidate
    // it.
    return index >= 0 ? m_dynamicStrings[static_cast<std::size_t>(index)].c_str() : nullptr;
}

const char16_t* Manager::GetTempWideCopyOfStringID(const char* id) {
    if (id == nullptr) {
        k_WideString[0] = u'\0';
        return k_WideString;
    }
    // Only the bytes that can still fit are looked at: four per unit is more than any character needs.
    const std::string_view text(id, strnlen(id, kWideStringSize * 4));
    (void)KRELL::DecodeUtf8Prefix(text, k_WideString, kWideStringSize);
    return k_WideString;
}

void Manager::AddOrUpdateDynamicString(const char* id, const char16_t* text) {
    // A null text is ignored and does not remove the entry; an empty text is stored.
    if (id == nullptr || text == nullptr) {
        return;
    }
    const long index = FindDynamic(id);
    if (index >= 0) {
        m_dynamicStrings[static_cast<std::size_t>(index)] = text;
        return;
    }
    // Both lists grow together, which gives the new id and its text the same index.
    m_dynamicStringIDs.emplace_back(id);
    m_dynamicStrings.emplace_back(text);
}

void Manager::RemoveDynamicString(const char* id) {
    const long index = FindDynamic(id);
    if (index >= 0) {
        // Erasing at the same index in both lists keeps the pairs aligned; later entries move down
        // by one.
        m_dynamicStringIDs.erase(m_dynamicStringIDs.begin() + index);
        m_dynamicStrings.erase(m_dynamicStrings.begin() + index);
    }
}

}  // namespace StringManager
