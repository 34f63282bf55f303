/*
 * Holds the fixed chapter table and finds entries by id or by level name. Both searches go in
 * table order and stop at the first match, so the order of entries matters. The search by name
 * also changes state, as it uses up the front end's first run.
 */
#include "framework/chapters/chapter_data.h"

#include <cstring>

const char gLevelName_LanguageSelect[] = "LanguageSelect";
const char gLevelName_Frontend[] = "Frontend";
const char gLevelName_Vant_Standard[] = "Standard";

// The two front-end entries must stay adjacent and in this order, because the lookup by name steps
// from the first to the next.
const SChapterInfo gChapterFlow[kChapterFlowCount] = {
    {ChapterId::NONE, gLevelName_LanguageSelect, "LanguageSelect.fng", 0},
    {ChapterId::VANT_FRONTEND, gLevelName_Frontend, "QVLegalFMV.fng", 0},
    {ChapterId::VANT_FRONTEND, gLevelName_Frontend, "vant_KPW_splash.fng", 0},
    {ChapterId::VANT_STANDARD, gLevelName_Vant_Standard, nullptr, 0},
};

const char* const gChapterIdNames[ChapterId::eChapterId_LIMIT] = {
    "NONE",      "CHAPTER_1", "CHAPTER_2", "CHAPTER_3",     "CHAPTER_4",     "CHAPTER_5",
    "CHAPTER_6", "CHAPTER_7", "FRONT_END", "VANT_FRONTEND", "VANT_STANDARD",
};

const SChapterInfo* ChapterData::GetChapterInfo(ChapterId::EChapterId id) const {
    for (const SChapterInfo& info : gChapterFlow) {
        if (info.m_ChapterId == id) {
            return &info;
        }
    }
    return nullptr;
}

const SChapterInfo* ChapterData::GetChapterInfo(const char* levelName) {
    if (levelName == nullptr) {
        return nullptr;
    }
    for (int i = 0; i < kChapterFlowCount; ++i) {
        const SChapterInfo& info = gChapterFlow[i];
        if (std::strcmp(info.m_pLevelName, levelName) != 0) {
            continue;
        }
        // Comparing addresses is enough here: the table stores this very array, and the text has
        // already matched.
        if (info.m_pLevelName == gLevelName_Frontend) {
            if (s_FrontEndFirstRun) {
                s_FrontEndFirstRun = false;
                return &info;
            }
            // The match is entry 1, so later requests get entry 2, the splash screen.
            return &gChapterFlow[i + 1];
        }
        return &info;
    }
    return nullptr;
}
