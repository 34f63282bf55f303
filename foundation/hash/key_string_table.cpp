/*
 * Searches the caller's array from the front, so among duplicates the first entry wins. GetKey and
 * IsStringInTable both go through Find, which hashes the query once and compares text only where
 * the stored hash agrees. Hash and comparison fold A-Z alike, so names that differ only in case
 * still meet.
 */
#include "foundation/hash/key_string_table.h"

#include "foundation/hash/elf_hash.h"
#include "platform/os/os_report.h"

namespace key_string_table {

char FoldCase(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

bool EqualIgnoringCase(const char* a, const char* b) {
    for (;; ++a, ++b) {
        if (FoldCase(*a) != FoldCase(*b)) {
            return false;
        }
        // The folded characters are equal here, so a zero in a means that b has ended too.
        if (*a == '\0') {
            return true;
        }
    }
}

}  // namespace key_string_table

const char* cKeyStringTable::GetpString(std::uint32_t key) const {
    for (std::uint32_t i = 0; i < mCount; ++i) {
        if (mpData[i].mKey == key) {
            return mpData[i].mpString;
        }
    }
    return nullptr;
}

const sKeyString* cKeyStringTable::Find(const char* name) const {
    if (name == nullptr) {
        return nullptr;
    }
    const std::uint32_t hash = ELFHASH::BuildHash(name, 0);
    for (std::uint32_t i = 0; i < mCount; ++i) {
        const sKeyString& entry = mpData[i];
        // An entry without a string never matches (its hash was never built from text).
        if (entry.mHash == hash && entry.mpString != nullptr &&
            key_string_table::EqualIgnoringCase(name, entry.mpString)) {
            return &entry;
        }
    }
    return nullptr;
}

std::uint32_t cKeyStringTable::GetKey(const char* name) const {
    const sKeyString* entry = Find(name);
    // A matching entry whose key is 0 looks like no match here; IsStringInTable tells the two
    // apart.
    return entry != nullptr ? entry->mKey : 0;
}

bool cKeyStringTable::IsStringInTable(const char* name) const { return Find(name) != nullptr; }

void cKeyStringTable::BuildHashes() {
    for (std::uint32_t i = 0; i < mCount; ++i) {
        if (mpData[i].mpString == nullptr) {
            OSReport("uh oh\n");
            continue;
        }
        mpData[i].mHash = ELFHASH::BuildHash(mpData[i].mpString, 0);
    }
}
