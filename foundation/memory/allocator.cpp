/*
 * Reads chains of tag records, either for one tag or for a whole request. Both readers give up at
 * once when the first record has tag 0 and otherwise follow the links, writing only what they
 * find, so a caller's defaults survive for absent tags.
 */
#include "foundation/memory/allocator.h"

namespace QV {

bool FindTag(const TagValuePair* chain, std::uint32_t tag, std::uintptr_t* value, TagChainEnd end) {
    if (chain == nullptr || chain->mTag == TagValuePair::kEnd) {
        return false;
    }
    bool found = false;
    for (const TagValuePair* record = chain; record != nullptr; record = record->mNext) {
        if (record->mTag == TagValuePair::kEnd && end == TagChainEnd::kFirstEndTag) {
            break;
        }
        if (record->mTag == tag) {
            *value = record->mValue;
            // The walk goes on after a match so that the last record wins: alignment 32 followed
            // by 128 yields 128.
            found = true;
        }
    }
    return found;
}

void TagRequest::Read(const TagValuePair* chain) {
    if (chain == nullptr || chain->mTag == TagValuePair::kEnd) {
        return;
    }
    for (const TagValuePair* record = chain; record != nullptr; record = record->mNext) {
        switch (record->mTag) {
            case TagValuePair::kName:
                mName = reinterpret_cast<const char*>(record->mValue);
                break;
            case TagValuePair::kAlignment:
                mAlignment = static_cast<std::uint32_t>(record->mValue);
                break;
            case TagValuePair::kAlignmentOffset:
                mAlignmentOffset = static_cast<std::uint32_t>(record->mValue);
                break;
            case TagValuePair::kFlags:
                mFlags = static_cast<std::uint32_t>(record->mValue);
                break;
            // The record's presence alone sets the flag; its value is not read, so even 0 selects
            // the second heap.
            case TagValuePair::kSecondHeap:
                mSecondHeap = true;
                break;
            default:  // unknown tags are skipped
                break;
        }
    }
}

}  // namespace QV
