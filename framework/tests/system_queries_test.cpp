/*
 * Checks the language code, calendar time, aspect ratio and screen definition that the system
 * queries report, by changing the simulated console beneath them. The language code depends on
 * three inputs together, the disc's game code, the television format and the language setting, so
 * it is tested as a table. Time is read from a simulated clock moved by known amounts, and the
 * aspect ratio from a shader service whose answer the test sets.
 */
#include "framework/system/system_queries.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "framework/services/shader_core_services.h"
#include "framework/text/language_codes.h"
#include "platform/dvd/dvd.h"
#include "platform/os/os_calendar.h"
#include "platform/os/os_time.h"
#include "platform/sc/sc.h"
#include "platform/vi/vi.h"
#include "tests/support/null_shader_core.h"

namespace system_queries_test {

namespace Modules = KRELL::Modules;

// Puts a disc with a given game code in the drive for a scope.
class ScopedDisc {
public:
    explicit ScopedDisc(const char* gameCode) : mPrevious(Host::Disc::GetRoot()) {
        mRoot = std::filesystem::path(::testing::TempDir()) / ("system-disc-" + std::string(gameCode));
        std::filesystem::create_directories(mRoot);
        // The temporary stream closes at the end of this statement, so the file is complete before
        // DVDInit runs. For game code VNTP it holds "VNTPZZ".
        std::ofstream(mRoot / "disc.id") << gameCode << "ZZ";
        Host::Disc::SetRoot(mRoot.string());
        DVDInit();
    }
    ~ScopedDisc() {
        // The old root goes back and the drive is initialised again before the folder is deleted,
        // so the drive isn't left pointing at a folder that is gone.
        Host::Disc::SetRoot(mPrevious);
        DVDInit();
        std::filesystem::remove_all(mRoot);
    }

private:
    std::string mPrevious;
    std::filesystem::path mRoot;
};

TEST(SystemQueries, LanguageCodeFromDiscTelevisionAndSetting) {
    struct Case {
        const char* disc;
        std::uint32_t tv;
        std::uint8_t language;
        const char* const* expected;  // null: no code
    };
    // German gives an English code that follows the disc and not the television: VNTP gives
    // gpEnglish even with NTSC, VNTE gives gpEnglishUS even with PAL. French gives gpFrench with
    // either disc. The settings 10 and 255 give no code.
    const Case cases[] = {
        {"VNTP", VI_NTSC, SC_LANG_GERMAN, &Modules::gpEnglish},  // European disc
        {"VNTX", VI_NTSC, SC_LANG_ENGLISH, &Modules::gpEnglish},
        {"VNTE", VI_PAL, SC_LANG_GERMAN, &Modules::gpEnglishUS},  // US disc
        {"VNTP", VI_PAL, SC_LANG_FRENCH, &Modules::gpFrench},
        {"VNTE", VI_NTSC, SC_LANG_FRENCH, &Modules::gpFrench},
        {"ABCD", VI_PAL, SC_LANG_ENGLISH, &Modules::gpEnglish},  // any other disc: the TV decides
        {"ABCD", VI_NTSC, SC_LANG_ENGLISH, &Modules::gpEnglishUS},
        {"VNTJ", VI_EURGB60, SC_LANG_JAPANESE, &Modules::gpEnglish},
        {"ABCD", VI_NTSC, SC_LANG_KOREAN, &Modules::gpEnglishUS},
        {"ABCD", VI_NTSC, 10, nullptr},
        {"VNTP", VI_PAL, 255, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.disc) + " tv " + std::to_string(c.tv) + " language " + std::to_string(c.language));
        ScopedDisc disc(c.disc);
        Host::SetTvFormat(c.tv);
        Host::SystemConfig::SetLanguage(c.language);
        const char* code = KRELL::System::GetLanguageCode();
        if (c.expected == nullptr) {
            EXPECT_EQ(code, nullptr);
        } else {
            EXPECT_EQ(code, *c.expected);  // the global string itself
        }
    }
    // Unlike the disc, these two settings have no scope object to restore them, so they are set
    // back by hand for later tests.
    Host::SetTvFormat(VI_NTSC);
    Host::SystemConfig::SetLanguage(SC_LANG_ENGLISH);
}

TEST(SystemQueries, TimeFromTheCalendar) {
    Host::ScopedSimulatedClock clock;
    Host::Clock::SetSimulated(Host::Calendar::Ticks(2024, 12, 31, 23, 59, 58));
    // 23:59:58 plus 1.5 seconds is 23:59:59.500, which checks the seconds and milliseconds
    // together and stops just short of midnight.
    Host::Clock::AdvanceMilliseconds(1500);
    const KRELL::System::ETime time = KRELL::System::GetTime(true);
    EXPECT_EQ(time.Year, 2024);
    EXPECT_EQ(time.Month, 12);
    EXPECT_EQ(time.Day, 31);
    EXPECT_EQ(time.DayOfWeek, 2);  // a Tuesday
    EXPECT_EQ(time.Hour, 23);
    EXPECT_EQ(time.Minute, 59);
    EXPECT_EQ(time.Second, 59);
    EXPECT_EQ(time.Milliseconds, 500);
    EXPECT_EQ(KRELL::System::eTime.Second, 59);
    // One more second passes midnight and carries through the day, month and year at once, to 1
    // January 2025.
    Host::Clock::AdvanceMilliseconds(1000);
    const KRELL::System::ETime next = KRELL::System::GetTime();
    EXPECT_EQ(next.Year, 2025);
    EXPECT_EQ(next.Month, 1);
    EXPECT_EQ(next.Day, 1);
    Host::Clock::SetSimulated(Host::Calendar::Ticks(2024, 2, 29, 12, 0, 0));
    EXPECT_EQ(KRELL::System::GetTime().Month, 2);
    // The shared eTime holds the result of the call on the line above, so that call has to come
    // first. The date itself checks the leap day.
    EXPECT_EQ(KRELL::System::eTime.Day, 29);
}

class SystemAspectShader final : public NullShaderCore {
public:
    eTvAspectType aspect = eTVASPECT_4_3;
    eTvAspectType ScreenTvAspectType() const override { return aspect; }
};

TEST(SystemQueries, AspectRatioAndDefinition) {
    SystemAspectShader shader;
    ScopedService<iShaderCoreServices> slot(&shader);
    EXPECT_EQ(KRELL::System::GetScreenAspectRatio(), 0);
    shader.aspect = eTVASPECT_16_9;
    EXPECT_EQ(KRELL::System::GetScreenAspectRatio(), 1);
    // A value that is neither of the two aspects set above must give 0, the same answer as 4:3.
    shader.aspect = static_cast<eTvAspectType>(7);
    EXPECT_EQ(KRELL::System::GetScreenAspectRatio(), 0);
    EXPECT_EQ(KRELL::System::GetScreenDefinition(), KRELL::System::eSystemScreenDefinition_Standard);
}

}  // namespace system_queries_test
