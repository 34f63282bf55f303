#include "tests/e2e/disc_open_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/os/os_report.h"

namespace {

// Streams and packages the game could not open, and string tables it had no room for, fail a run, whatever
// the letter case of the path, unless the disc is known to lack them; other diagnostics do not.
TEST(DiscOpenCheck, CouldNotOpenLinesAreFailuresUnlessExpected) {
    const std::string diagnostics =
        "SOV::Stream - ERROR could not open chapters/frontend/en-gb.rpk! Stream cancelled!!\n"
        "Vantor: the profile names no known theme; the main board's packages are used\n"
        "front end: could not open the package RollDice.fng: no loaded stream holds it\n"
        "SOV::Stream - ERROR could not open Chapters/Standard/RULES_Classic.rpk! Stream cancelled!!\n"
        "SOV::Stream - ERROR could not open chapters/standard/names_tellus/fr-fr.rpk! Stream cancelled!!\n"
        "SOV::Stream - ERROR could not open game/localised/fr-fr.rpk! Stream cancelled!!\n"
        "TxData: no free slot for the string table MiniGameLocal.tx; its texts are not shown\n";
    const std::vector<std::string> expected = {
        "SOV::Stream - ERROR could not open chapters/frontend/en-gb.rpk! Stream cancelled!!",
        "front end: could not open the package RollDice.fng: no loaded stream holds it",
        "SOV::Stream - ERROR could not open game/localised/fr-fr.rpk! Stream cancelled!!",
        "TxData: no free slot for the string table MiniGameLocal.tx; its texts are not shown",
    };
    EXPECT_EQ(e2e_disc_opens::UnexpectedOpenFailures(diagnostics), expected);
    EXPECT_TRUE(e2e_disc_opens::UnexpectedOpenFailures("").empty());
}

// The watch sees the run's output from its start, even while a test captures it.
TEST(DiscOpenCheck, TheWatchSeesCapturedOutput) {
    {
        const Host::ReportCapture capture;
        OSReport("front end: could not open the package Early.fng: no loaded stream holds it\n");
    }
    e2e_disc_opens::Watch();
    {
        const Host::ReportCapture capture;
        OSReport("front end: could not open the package Missing.fng: no loaded stream holds it\n");
    }
    const std::vector<std::string> expected = {
        "front end: could not open the package Missing.fng: no loaded stream holds it"};
    EXPECT_EQ(e2e_disc_opens::SeenOpenFailures(), expected);
    e2e_disc_opens::Watch();  // what this test saw is forgotten
    EXPECT_TRUE(e2e_disc_opens::SeenOpenFailures().empty());
}

}  // namespace
