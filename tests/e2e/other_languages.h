// Every language's texts of the demo disc, from its text sources: for a text shown, what the other languages
// give for the same strings, so that the frame check lays each of them out in the shown text's box.
#pragma once
#include "frontend/engine/interfaces/fe_interface.h"

namespace e2e_other_languages {

// The other languages' texts for each text of any language's table (a text some strings share gives each
// of theirs); texts the tables do not hold as they are shown (names, amounts filled in) have none. Read once.
[[nodiscard]] const FEOtherLanguages& DiscOtherLanguages();

}  // namespace e2e_other_languages
