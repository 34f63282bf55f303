/*
 * Translates between edition names, their enum values and their launch arguments through one
 * table, and remembers the edition this run was started with. ReadLaunchedEdition needs the
 * command line parsed first; TakeLaunchedEdition then hands the result out once.
 */
#include "framework/commandline/launch_edition.h"

#include <strings.h>

#include "framework/commandline/command_line.h"

namespace ZTS::StartUp {

namespace {

struct EditionName {
    LaunchedEdition edition;
    const char* name;
    const char* argument;
};
constexpr EditionName kEditionNames[] = {{LaunchedEdition::Tellus, "tellus", "-edition=tellus"},
                                         {LaunchedEdition::Richest, "richest", "-edition=richest"}};

LaunchedEdition gLaunched = LaunchedEdition::None;

}  // namespace

bool EditionFromText(const std::string_view text, LaunchedEdition& edition) {
    for (const EditionName& entry : kEditionNames) {
        // Equal length is required first, so "tell" does not match "tellus" while "TELLUS" does.
        if (text.size() == std::string_view(entry.name).size() &&
            strncasecmp(text.data(), entry.name, text.size()) == 0) {
            edition = entry.edition;
            return true;
        }
    }
    return false;
}

const char* LaunchArgument(const LaunchedEdition edition) {
    for (const EditionName& entry : kEditionNames) {
        if (entry.edition == edition) {
            return entry.argument;
        }
    }
    // None has no row in the table, so it ends here with null.
    return nullptr;
}

void ReadLaunchedEdition() {
    gLaunched = LaunchedEdition::None;
    const char* value = nullptr;
    // A bare "-edition" is found with a null value, which must not reach the string_view.
    if (KRELL::Framework::CommandLine::FindOption(kEditionOption, &value) && value != nullptr) {
        static_cast<void>(EditionFromText(value, gLaunched));
    }
}

LaunchedEdition TakeLaunchedEdition() {
    const LaunchedEdition edition = gLaunched;
    gLaunched = LaunchedEdition::None;
    return edition;
}

}  // namespace ZTS::StartUp
