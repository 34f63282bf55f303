// The game's chapters (language selection, the front end, the board game) and their lookups.
#pragma once
#include <cstdint>

#include "foundation/core/singleton.h"

namespace ChapterId {
enum EChapterId : std::int32_t {
    NONE = 0,
    // 1 to 7: chapters this game never loads.
    FRONT_END = 8,
    VANT_FRONTEND = 9,
    VANT_STANDARD = 10,
    eChapterId_LIMIT = 11,
};
}  // namespace ChapterId

struct SChapterInfo {
    ChapterId::EChapterId m_ChapterId;
    const char* m_pLevelName;
    const char* m_pInitialScreenName;  // null: no screen
    std::int32_t m_ChapterMissionId;
};

extern const char gLevelName_LanguageSelect[];
extern const char gLevelName_Frontend[];
extern const char gLevelName_Vant_Standard[];

inline constexpr int kChapterFlowCount = 4;
extern const SChapterInfo gChapterFlow[kChapterFlowCount];
// The enumerator names in id order, for lookups by chapter name.
extern const char* const gChapterIdNames[ChapterId::eChapterId_LIMIT];

class ChapterData : public BasicSingleton<ChapterData> {
public:
    ChapterData() { SetInstance(this); }
    void Initialise() {}

    // The first flow entry of the id, or null.
    [[nodiscard]] const SChapterInfo* GetChapterInfo(ChapterId::EChapterId id) const;
    // The first entry of the level name (case-sensitive). The front end gives its first entry only the
    // very first time it is asked for by name, the entry after it every later time.
    [[nodiscard]] const SChapterInfo* GetChapterInfo(const char* levelName);

    // The front end counts as never asked for again (tests).
    static void ResetFirstRun() { s_FrontEndFirstRun = true; }

private:
    static inline bool s_FrontEndFirstRun = true;
};
