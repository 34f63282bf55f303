// A Classic game's own log of money, checked: every payment it traces ("Player 2 paid 90 to the bank",
// "The bank paid 200 to player 1", "Player 3 paid 40 to player 4"), added up from the starting cash, must
// give each seat the cash the log shows as that seat starts a go ("Player 2 starts a go with 15000000").
#pragma once
#include <cstdint>
#include <string>

namespace money_log {

struct Check {
    int goes = 0;         // the goes whose cash was checked
    int payments = 0;     // the payments read
    std::string failure;  // the first go whose cash the payments do not give, or empty
};

[[nodiscard]] Check CheckCash(const std::string& log, std::int64_t startCash);

}  // namespace money_log
