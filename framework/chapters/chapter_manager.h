// Starts chapter loads through the game-flow controller, leaves a running game for the front end and
// places the player at a chapter's start locator.
#pragma once
#include <cstdint>

#include "foundation/core/singleton.h"
#include "framework/chapters/chapter_data.h"

class ChapterManager : public BasicSingleton<ChapterManager> {
public:
    ChapterManager() { SetInstance(this); }

    void Initialise() { m_UseSaveLoadLocators = false; }
    void ChapterLoadFinishedCallback() { m_UseSaveLoadLocators = false; }

    // By chapter-id name ("VANT_FRONTEND") or by level name ("Frontend"); an unknown name starts nothing.
    void LoadChapter(const char* name);
    void LoadLocalizedResource();
    // The locale's current language code; empty before the locale exists.
    [[nodiscard]] static const char* CurrentLanguageCode();
    void QuitGame(const char* text);
    // The current chapter's two-letter prefix into buffer (4 bytes); false when it has none.
    bool GetChapterPrefix(char* buffer) const;
    void InitializeCameraAndPlayer() { SetZoneAndPlayerStartLocation(); }
    bool SetZoneAndPlayerStartLocation();

    bool m_UseSaveLoadLocators = false;
};
