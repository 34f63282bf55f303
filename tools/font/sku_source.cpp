/*
 * Reads the SKU text line by line into a key, a code and a list of languages, checking each value
 * before it is stored. A bad line leaves its reason in `error`, which also decides the final
 * result. The languages keep the order of the source.
 */
#include "tools/font/sku_source.h"

#include <algorithm>

#include "foundation/strings/text_lines.h"

namespace Tools {

namespace {

constexpr std::size_t kValueBytes = 32;  // the reader keeps 32 bytes with the terminator

}  // namespace

bool ReadSkuSource(const std::string_view source, const std::string_view text, SkuSource& sku, std::string& error) {
    sku = {};
    error.clear();
    KRELL::ForEachTableLine(text, [&](const std::string_view line, const std::size_t number) {
        const auto fail = [&](const std::string& why) {
            error = std::string(source) + " line " + std::to_string(number) + ": " + why;
            return false;
        };
        const std::size_t colon = line.find(':');
        // Without a colon the whole line becomes the name and the value is empty, so a bare
        // "LANGUAGE" is refused for its length below.
        const std::string_view name = line.substr(0, colon);
        const std::string value(colon == std::string_view::npos ? std::string_view{} : line.substr(colon + 1));
        if (name != "SKUKEY" && name != "SKUCODE" && name != "LANGUAGE") {
            return fail("'" + std::string(name) + "' is not SKUKEY, SKUCODE or LANGUAGE");
        }
        if (value.empty() || value.size() >= kValueBytes) {
            return fail(std::string(name) + " takes 1 to 31 characters");
        }
        // A repeated SKUKEY or SKUCODE replaces the earlier one, and neither is required.
        if (name == "SKUKEY") {
            sku.key = value;
        } else if (name == "SKUCODE") {
            sku.code = value;
        } else if (std::find(sku.languages.begin(), sku.languages.end(), value) != sku.languages.end()) {
            return fail(value + " is listed twice");
        } else {
            sku.languages.push_back(value);
        }
        return true;
    });
    // Looks at `error` first so that a bad line's reason is not overwritten.
    if (error.empty() && sku.languages.empty()) {
        error = std::string(source) + ": no LANGUAGE line";
    }
    return error.empty();
}

}  // namespace Tools
