// Writes "seqb" cut-scene sequence binaries from our text source, and the speech user-data blocks that
// carry one (the cut-scene's name hash, then the binary). The source, one item a line ('#' comments):
//
//   name NAME                      id ID                      kill_vfx_at_end 0|1
//   world_to_local TX TY TZ QX QY QZ QW                       end_time SECONDS
//   OPERATION FIELDS...            (any operation of the format by its name, e.g. "SequenceWait 2")
//
// An operation's fields follow its layout: an actor reference is ID or ID:OVERRIDE; a name is one word
// ("-" for none); a key array is "[ ... ]" of its records' numbers, time first; an operation with several
// arrays of one count takes one "[ ... ]" each; a spline block takes six (X, Y, Z translation, X, Y, Z
// rotation) of Coeff records (time, in angle, out angle, in weight, out weight, value); a data block is
// "[ ... ]" of bytes; ActorEyeBlink takes its type and, unless it is 1, one array; an operation the
// runtime never sizes takes an optional "[ ... ]" of bytes. A SequenceEnd closes the stream when the source
// does not end with one.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Tools {

// The binary; empty with "line N: reason" for an unknown word or operation, a missing, extra or
// malformed field, a name that does not fit its field, arrays of unequal counts or an operation larger
// than its 16-bit size allows.
[[nodiscard]] std::vector<std::uint8_t> WriteSequenceBin(std::string_view text, std::string& error);
// The name hash (big-endian) followed by the binary.
[[nodiscard]] std::vector<std::uint8_t> WriteSpeechCutsceneBlock(std::uint32_t nameHash,
                                                                 const std::vector<std::uint8_t>& sequenceBin);

}  // namespace Tools
