// The user-data block a speech stream carries: "ADAT", format 2, its length, its record count, then each
// record's tag, payload length and payload (big-endian).
#pragma once
#include <cstdint>
#include <utility>
#include <vector>

#include "tools/formats/byte_put.h"

namespace Tools {

struct SpeechUserDataRecord {
    std::uint32_t mTag = 0;
    std::vector<std::uint8_t> mPayload;
};

[[nodiscard]] inline std::vector<std::uint8_t> WriteSpeechUserData(const std::vector<SpeechUserDataRecord>& records,
                                                                   std::uint32_t format = 2) {
    std::vector<std::uint8_t> out;
    AppendBe(out, 0x41444154, 4);  // "ADAT"
    AppendBe(out, format, 4);
    AppendBe(out, 0, 4);
    AppendBe(out, records.size(), 4);
    for (const SpeechUserDataRecord& r : records) {
        AppendBe(out, r.mTag, 4);
        AppendBe(out, r.mPayload.size(), 4);
        out.insert(out.end(), r.mPayload.begin(), r.mPayload.end());
    }
    PatchBe(out, 8, out.size(), 4);
    return out;
}

}  // namespace Tools
