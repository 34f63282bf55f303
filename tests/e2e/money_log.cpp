/*
 * Replays a game's log line by line, keeping a running balance for each seat, and sets that
 * balance against the figure the log gives whenever a seat starts a go. Lines of other shapes are
 * passed over.
 */
#include "tests/e2e/money_log.h"

#include <array>
#include <cstdio>
#include <sstream>

namespace money_log {

Check CheckCash(const std::string& log, const std::int64_t startCash) {
    Check check;
    // Slot 0 stays unused; the seat test on each branch keeps a number read from the log inside
    // the array.
    std::array<std::int64_t, 5> cash{};  // by player number, 1 to 4
    cash.fill(startCash);
    std::istringstream lines(log);
    std::string line;
    int lineNumber = 0;
    while (std::getline(lines, line)) {
        ++lineNumber;
        int from = 0;
        int to = 0;
        long long amount = 0;
        char end = 0;
        const auto seat = [](int player) { return player >= 1 && player <= 4; };
        // The closing %c is meant to find nothing: a count of 2 says the line ends at the amount,
        // while further text would make it 3 and the line would not count as a go.
        if (std::sscanf(line.c_str(), "Player %d starts a go with %lld%c", &from, &amount, &end) == 2 && seat(from)) {
            ++check.goes;
            // Only the first mismatch is kept, since the balance is not reset to the log's figure
            // and one lost payment would show again at later goes.
            if (cash[static_cast<std::size_t>(from)] != amount && check.failure.empty()) {
                check.failure = "line " + std::to_string(lineNumber) + ": player " + std::to_string(from) +
                                " starts a go with " + std::to_string(amount) + ", the payments give " +
                                std::to_string(cash[static_cast<std::size_t>(from)]);
            }
        } else if (std::sscanf(line.c_str(), "Player %d paid %lld to player %d%c", &from, &amount, &to, &end) == 3 &&
                   seat(from) && seat(to)) {
            ++check.payments;
            // From 1500 each, "Player 3 paid 40 to player 4" leaves 1460 and 1540.
            cash[static_cast<std::size_t>(from)] -= amount;
            cash[static_cast<std::size_t>(to)] += amount;
        } else if (std::sscanf(line.c_str(), "Player %d paid %lld to the bank%c", &from, &amount, &end) == 2 &&
                   seat(from)) {
            ++check.payments;
            cash[static_cast<std::size_t>(from)] -= amount;
        } else if (std::sscanf(line.c_str(), "The bank paid %lld to player %d%c", &amount, &to, &end) == 2 &&
                   seat(to)) {
            ++check.payments;
            cash[static_cast<std::size_t>(to)] += amount;
        }
    }
    // A log with no goes also leaves failure empty, so the counts tell whether anything was
    // checked.
    return check;
}

}  // namespace money_log
