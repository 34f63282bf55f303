// Reads the text form of a string table: one string a line, its key, a tab, then its UTF-8 text; blank
// lines and lines starting with '#' are skipped.
#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "tools/formats/tx_writer.h"

namespace Tools {

// A reason for refusing the string, or empty to go on.
using TxSourceVisit = std::function<std::string(const std::string& key, std::u16string&& text, std::size_t line)>;
// Calls visit for each string, in order; false with "line N: reason" for a line without a tab, an empty
// key, text that is not valid UTF-8 or a string visit refused (the strings before it were visited).
[[nodiscard]] bool ForEachTxSourceString(std::string_view text, const TxSourceVisit& visit, std::string& error);

// Adds every string to the writer; false with "line N: reason" for a line without a tab, an empty key,
// text that is not valid UTF-8, a key given twice or two keys with one string id.
[[nodiscard]] bool ReadTxSource(std::string_view text, TxWriter& writer, std::string& error);

// The same checks, handing each string to add in the order of the text.
[[nodiscard]] bool ReadTxSourceEntries(std::string_view text,
                                       const std::function<void(const std::string& key, std::u16string text)>& add,
                                       std::string& error);

}  // namespace Tools
