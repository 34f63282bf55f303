/*
 * Keeps the player's stamps and derives the passport level from their number; the level itself is
 * not stored by these methods. SetStamp adds a property and theme pair once, and compares the
 * level before and after to decide on the achievements.
 */
#include "framework/achievements/achievement_manager.h"
#include "game/rules/vantor_profile.h"

using MetaGame = cVantorProfile::MetaGame;

cVantorProfile::PassportLevel MetaGame::GetPassportLevel() const {
    const std::int32_t n = mNumStamps;
    if (n >= mscaPassportStampInfos[SEVENTH_PASSPORT].mStampsNeeded) {
        return SEVENTH_PASSPORT;
    }
    // Searched from the top down, so the first threshold met is the highest.
    for (std::int32_t level = SEVENTH_PASSPORT - 1; level >= FIRST_PASSPORT; --level) {
        if (n >= mscaPassportStampInfos[level].mStampsNeeded) {
            return mscaPassportStampInfos[level].mLevel;
        }
    }
    return NO_PASSPORT;
}

std::int16_t MetaGame::GetNumStampsNeededForNextPassportLevel() const {
    const PassportLevel level = GetPassportLevel();
    // At the top level the count runs towards the full set and ends at 0. Otherwise level + 1
    // indexes the table, so NO_PASSPORT has to come directly before FIRST_PASSPORT.
    const std::int32_t target =
        level == SEVENTH_PASSPORT ? kMaxStamps : mscaPassportStampInfos[level + 1].mStampsNeeded;
    return static_cast<std::int16_t>(target - mNumStamps);
}

bool MetaGame::IsStampSet(std::int32_t property, std::int32_t theme) const {
    // Clamped so that a bad count cannot take the loop outside the stamps.
    const std::int32_t held = mNumStamps < 0 ? 0 : mNumStamps < kMaxStamps ? mNumStamps : kMaxStamps;
    for (std::int32_t i = 0; i < held; ++i) {
        if (mStamps[i].mPropertyIndex == property && mStamps[i].mThemeID == theme) {
            return true;
        }
    }
    return false;
}

bool MetaGame::SetStamp(std::int32_t property, std::int32_t theme, std::int32_t playerID) {
    if (IsStampSet(property, theme) || mNumStamps >= kMaxStamps || mNumStamps < 0) {
        return false;
    }
    const PassportLevel before = GetPassportLevel();
    // Both values must fit in a signed byte, because IsStampSet compares the stored bytes with the
    // full arguments.
    mStamps[mNumStamps].mPropertyIndex = static_cast<std::int8_t>(property);
    mStamps[mNumStamps].mThemeID = static_cast<std::int8_t>(theme);
    ++mNumStamps;
    if (GetPassportLevel() != before) {
        Vant::gAchievementManager.TriggerAchievement(playerID, kLevelAchievement, true);
    }
    if (mNumStamps == kMaxStamps) {
        Vant::gAchievementManager.TriggerAchievement(playerID, kAllStampsAchievement, true);
    }
    return true;
}
