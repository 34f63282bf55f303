// What the engine program says of each picture a remote script has it write: every text the frame shows, as
// the front end laid it out ("vantor: picture <name> shows <package>: "<text>""), and every text that does not
// fit where its package put it ("vantor: picture <name>: <fault>").
#pragma once
#include <map>
#include <string>
#include <vector>

namespace picture_texts {

struct Picture {
    std::vector<std::string> texts;  // <package>: "<text>", as the program names them
    std::vector<std::string> faults;
};

// The pictures named in a run's standard error, by name.
[[nodiscard]] std::map<std::string, Picture> Read(const std::string& log);

// The amounts a text shows in money ('~', the money sign of the game's fonts, then a number) that are not
// written in the board's money: the short form with its thousand or million suffix ("~900K", "~1.6M"), or
// nothing at all ("~0"). The plain table's "~90" is one.
[[nodiscard]] std::vector<std::string> PlainAmounts(const std::string& text);

}  // namespace picture_texts
