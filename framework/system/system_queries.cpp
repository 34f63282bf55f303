/*
 * Answers set-up questions from the platform's disc, video, settings and clock calls and from the
 * shader service. The answers are worked out anew on each call; the one value kept between calls
 * is eTime, which GetTime overwrites. GetLanguageCode relies on the disc's game code, then the
 * television format, to choose between the two English codes.
 */
#include "framework/system/system_queries.h"

#include <cstring>

#include "framework/services/shader_core_services.h"
#include "framework/system/product_codes.h"
#include "framework/text/language_codes.h"
#include "platform/dvd/dvd.h"
#include "platform/os/os_calendar.h"
#include "platform/os/os_time.h"
#include "platform/sc/sc.h"
#include "platform/vi/vi.h"

namespace KRELL::System {

ETime eTime;

namespace {

// Compares four bytes without the terminator. A Japanese code, another code or a missing disc
// identity is left to the television format.
bool SystemPrefersUsEnglish() {
    const DVDDiskID* id = DVDGetCurrentDiskID();
    const auto is = [id](const char* code) { return id != nullptr && std::memcmp(id->gameName, code, 4) == 0; };
    if (is(ZTS::StartUp::g_ProductCode_EU1) || is(ZTS::StartUp::g_ProductCode_EU2)) {
        return false;
    }
    if (is(ZTS::StartUp::g_ProductCode_US)) {
        return true;
    }
    return VIGetTvFormat() == VI_NTSC;
}

}  // namespace

const char* GetLanguageCode() {
    const bool us = SystemPrefersUsEnglish();
    const std::uint8_t setting = SCGetLanguage();
    if (setting == SC_LANG_FRENCH) {
        return Modules::gpFrench;
    }
    // Every other language the console offers is played in English.
    return setting <= SC_LANG_KOREAN ? (us ? Modules::gpEnglishUS : Modules::gpEnglish) : nullptr;
}

std::int32_t GetScreenAspectRatio() {
    const iShaderCoreServices* shader = Service<iShaderCoreServices>::Get();
    // Without a shader service the answer is 0, as for a narrow screen.
    return shader != nullptr && shader->ScreenTvAspectType() == eTVASPECT_16_9 ? 1 : 0;
}

ETime GetTime(bool) {
    OSCalendarTime calendar{};
    OSTicksToCalendarTime(OSGetTime(), &calendar);
    eTime.Year = calendar.year;
    // The calendar counts months from 0, so January's 0 becomes 1.
    eTime.Month = calendar.mon + 1;
    eTime.DayOfWeek = calendar.wday;
    eTime.Day = calendar.mday;
    eTime.Hour = calendar.hour;
    eTime.Minute = calendar.min;
    eTime.Second = calendar.sec;
    eTime.Milliseconds = calendar.msec;
    eTime.Microseconds = calendar.usec;
    return eTime;
}

ESystemScreenDefinition GetScreenDefinition() {
    return eSystemScreenDefinition_Standard;
}

}  // namespace KRELL::System
