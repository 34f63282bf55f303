#include "foundation/image/rewrite_check.h"

#include <algorithm>

namespace Image {

bool RewritesAreSound(const ImageView& view, std::vector<std::uint32_t> words, const ByteRanges& kept,
                      std::string_view twice, std::string_view inside) {
    std::sort(words.begin(), words.end());
    const auto shared = std::adjacent_find(words.begin(), words.end());
    if (shared != words.end()) {
        view.Fail(*shared, twice);
        return false;
    }
    for (const auto& [begin, end] : kept) {
        // A word starting up to three bytes before the range still reaches into it.
        const auto first = std::lower_bound(words.begin(), words.end(), begin >= 3 ? begin - 3 : 0);
        if (first != words.end() && *first < end) {
            view.Fail(*first, inside);
            return false;
        }
    }
    return true;
}

}  // namespace Image
