/*
 * Keeps small fixed tables that are searched from the front: first for the list whose base
 * category matches, then for the pair in it whose type matches. Entries are added or overwritten
 * in place and do not move, so pointers handed out stay good as long as the remapper lives.
 */
#include "audio/game/cat_type_remapper.h"

namespace audio {

void CatTypeRemapper::SetRemapCategory(const std::uint32_t type, const std::uint32_t category) {
    for (std::uint32_t i = 0; i < mNumTypes; ++i) {
        if (mRemappedCat[i].mType == type) {
            mRemappedCat[i].mCat = category;
            return;
        }
    }
    if (mNumTypes < kMaxTypes) {
        // The pair holds the category first, the reverse of this method's parameters.
        mRemappedCat[mNumTypes++] = {category, type};
    }
}

const CatTypePair* CatTypeRemapper::FindType(const std::uint32_t type) const {
    for (std::uint32_t i = 0; i < mNumTypes; ++i) {
        if (mRemappedCat[i].mType == type) {
            return &mRemappedCat[i];
        }
    }
    return nullptr;
}

CatTypeRemapper* CatMultiTypeRemapper::CreateNewBaseCategory(const std::uint32_t baseCategory) {
    if (CatTypeRemapper* existing = FindBaseCat(baseCategory)) {
        return existing;
    }
    if (mNumRemapLists >= kMaxLists) {
        return nullptr;
    }
    // The index is taken before the count grows: the first list gets 0, the third 2.
    mCurrentList = mNumRemapLists++;
    mRemapList[mCurrentList].mBaseCat = baseCategory;
    return &mRemapList[mCurrentList];
}

CatTypeRemapper* CatMultiTypeRemapper::FindBaseCat(const std::uint32_t baseCategory) {
    for (std::uint32_t i = 0; i < mNumRemapLists; ++i) {
        if (mRemapList[i].mBaseCat == baseCategory) {
            return &mRemapList[i];
        }
    }
    return nullptr;
}

bool CatMultiTypeRemapper::RemapCategory(std::uint32_t& category, const int type) {
    const CatTypeRemapper* list = FindBaseCat(category);
    const CatTypePair* pair = list != nullptr ? list->FindType(static_cast<std::uint32_t>(type)) : nullptr;
    if (pair == nullptr) {
        return false;
    }
    // Replaced once and not looked up again: if 5 becomes 9, a list for 9 is not followed.
    category = pair->mCat;
    return true;
}

}  // namespace audio
