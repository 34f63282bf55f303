// A small table of values scripts keep by hashed property name.
#include "foundation/hash/fnv.h"
#include "world/script_manager/script_manager.h"

void ScriptManager::SetGameProperty(std::uint32_t hash, std::uint32_t value, bool /*unused*/) {
    if (hash == 0) {
        return;  // the hash of no name, which marks a free entry
    }
    ScriptRecords::sGameProperty* freeEntry = nullptr;
    for (ScriptRecords::sGameProperty& property : mGameProperty) {
        if (property.HashPropertyName == hash) {
            property.Value = value;
            return;
        }
        if (freeEntry == nullptr && property.HashPropertyName == 0) {
            freeEntry = &property;
        }
    }
    if (freeEntry != nullptr) {
        freeEntry->HashPropertyName = hash;
        freeEntry->Value = value;
    }
}

std::uint32_t ScriptManager::GetGameProperty(std::uint32_t hash) const {
    if (hash == 0) {
        return 0;
    }
    for (const ScriptRecords::sGameProperty& property : mGameProperty) {
        if (property.HashPropertyName == hash) {
            return property.Value;
        }
    }
    return 0;
}

std::uint32_t ScriptManager::MakePropertyHash(const char* name) {
    return name != nullptr ? Hash::Fnv1Folded(name) : 0;
}
