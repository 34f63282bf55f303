/*
 * Works out the path player's fades and random numbers, and finds nodes, samples and track info
 * inside the project's loaded image. The image's tables are reached through offsets held at fixed
 * places in it; nodes and track infos are located in counts of 4-byte words. PATHI_nodesample goes
 * through PATHI_nodeptr, and PATHI_trackinfo returns a view that reads the image when asked, so it
 * is good just as long as the image stays in place.
 */
#include "audio/engine/music/path_util.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "audio/engine/core/snd_util.h"
#include "audio/engine/music/path_node.h"

namespace path_util {

std::uint32_t gRandom[6] = {0xF22D0E56, 0x883126E9, 0xC624DD2F, 0x0702C49C, 0x9E353F7D, 0x6FDF3B64};

}  // namespace path_util

int PATHI_calcfade(PATHFADESTATS* fade, std::uint32_t milliseconds) {
    // The unsigned difference wraps, so a time before the start counts as a huge elapsed time and
    // ends the fade.
    const float elapsed = static_cast<float>(milliseconds - static_cast<std::uint32_t>(fade->start));
    float t = elapsed / static_cast<float>(static_cast<std::uint32_t>(fade->duration) & 0xFFFFU);
    const int range = fade->target - fade->from;
    // Written as a negated test so that NaN ends the fade too: a duration of 0 gives 0/0 or
    // infinity, and both take this branch.
    if (!(t < 1.0f)) {
        const int target = fade->target;
        fade->from = -1;
        fade->target = -1;
        fade->curve = -1;
        fade->start = 0;
        return target;
    }
    // A rising fade runs t backwards, so that one formula serves both directions above the lower
    // end. On curve 1, a quarter of the way, 0 to 100 has t 0.75, v 0.25 and gives 25; 100 to 0
    // has t 0.25, v 0.75 and gives 75.
    if (range >= 0) {
        t = 1.0f - t;
    }
    float v = 0.0f;
    switch (fade->curve & 0x7F) {
        case 1:
            v = 1.0f - t;
            break;
        case 2:
            v = 1.0f - t * t;
            break;
        case 3:
            v = 1.0f / t / 25.0f;
            break;
        default:
            return -1;
    }
    // Curve 3 passes 1 while t is below 0.04, so there is no new value for that stretch.
    if (!(v >= 0.0f && v <= 1.0f)) {
        return -1;
    }
    return static_cast<int>(static_cast<float>(std::abs(range)) * v +
                            static_cast<float>(std::min(fade->from, fade->target)));
}

// Treats the six words as one 192-bit number with s[5] lowest: each word above it takes in the
// already updated word below, then the whole is counted up by one.
std::uint32_t PATHI_random() {
    std::uint32_t* const s = path_util::gRandom;
    const std::uint32_t old4 = s[4];
    s[4] += s[5];
    const std::uint32_t c0 = s[4] < old4 ? 1U : 0U;
    std::uint32_t carry = c0;
    for (int k = 3; k >= 1; --k) {
        const std::uint32_t before = s[k];
        s[k] += s[k + 1] + carry;
        carry = s[k] < before ? 1U : 0U;
    }
    s[0] += s[1] + carry;
    for (int k = 5; k >= 0; --k) {
        if (++s[k] != 0) {
            break;
        }
    }
    return s[0];
}

int PATHI_bytesperms(const WENDLOSTATE& project, int slot) {
    if (slot < 0 || slot >= project.counts.tracks || project.image == nullptr) {
        return 0;
    }
    const std::uint8_t* const image = project.image;
    const std::uint32_t index = SNDI_be32(image + kPathMapTrackInfoIndex);
    const auto first = [&](int t) { return SNDI_be32(image + 4 * SNDI_be32(image + index + 4 * t)); };
    const std::uint32_t begin = first(slot);
    const std::uint32_t end =
        slot + 1 < project.counts.tracks ? first(slot + 1) : static_cast<std::uint32_t>(project.counts.samples);
    const std::uint8_t* const samples = image + SNDI_be32(image + kPathMapSamples);
    double best = 0.0;
    // Each entry is measured against its successor, so a track's last sample has no rate of its
    // own. Offsets 10 and 30 with a duration of 20 give 20 * 128 / 20 = 128.
    for (std::uint32_t i = begin; i + 1 < end; ++i) {
        const std::uint32_t duration = SNDI_be32(samples + 8 * i + 4);
        if (duration == 0) {
            continue;  // no time to spread the bytes over
        }
        const double bytes =
            (static_cast<double>(SNDI_be32(samples + 8 * (i + 1))) - static_cast<double>(SNDI_be32(samples + 8 * i))) *
            128.0;
        best = std::max(best, bytes / duration);
    }
    return static_cast<int>(std::lround(best));
}

const std::uint8_t* PATHI_nodeptr(const WENDLOSTATE& project, int node) {
    if (project.image == nullptr || node < 0 || node >= project.counts.nodes) {
        return nullptr;
    }
    // The player writes into the image as it plays (events' state, variables), so the index the map's check
    // passed may have changed since: a node that no longer lies in the image is none.
    const std::uint64_t entry = std::uint64_t{SNDI_be32(project.image + kPathMapNodeIndex)} + 2ULL * node;
    if (entry + 2 > static_cast<std::uint64_t>(project.size)) {
        return nullptr;
    }
    // The entry counts 4-byte words: 0x0100 is byte 0x400.
    const std::uint64_t at = 4ULL * SNDI_be16(project.image + entry);
    return at + PATH_NODE_BYTES <= static_cast<std::uint64_t>(project.size) ? project.image + at : nullptr;
}

bool PATHI_nodesample(const WENDLOSTATE& project, int node, std::uint32_t& position, std::uint32_t& durationMs) {
    const std::uint8_t* const at = PATHI_nodeptr(project, node);
    // The high half of the node's first word is a sample number counted from 1; 0, a negative
    // value or a missing node gives false and leaves the outputs untouched.
    const int type = at != nullptr ? static_cast<std::int16_t>(SNDI_be32(at) >> 16) : 0;
    if (type <= 0 || type - 1 >= project.counts.samples) {
        return false;
    }
    const std::uint8_t* const entry = project.image + SNDI_be32(project.image + kPathMapSamples) +
                                      PATH_SAMPLE_BYTES * static_cast<std::uint32_t>(type - 1);
    position = SNDI_be32(entry);
    durationMs = SNDI_be32(entry + 4);
    return true;
}

PATHTRACKINFO PATHI_trackinfo(const WENDLOSTATE& project, int slot) {
    if (project.image == nullptr || slot < 0 || slot >= project.counts.tracks) {
        return {};
    }
    const std::uint32_t index = SNDI_be32(project.image + kPathMapTrackInfoIndex);
    return {project.image + 4 * SNDI_be32(project.image + index + 4 * static_cast<std::uint32_t>(slot))};
}

std::uint32_t PATHTRACKINFO::StartingSample() const {
    return at != nullptr ? SNDI_be32(at) : 0;
}
int PATHTRACKINFO::NumSubBanks() const {
    return at != nullptr ? static_cast<int>(SNDI_be16(at + 4)) : 0;
}
int PATHTRACKINFO::PurgeMode() const {
    return at != nullptr ? static_cast<int>(SNDI_be16(at + 6)) : 0;
}
std::uint32_t PATHTRACKINFO::MaxAram() const {
    return at != nullptr ? SNDI_be32(at + 12) : 0;
}
std::uint32_t PATHTRACKINFO::MaxMram() const {
    return at != nullptr ? SNDI_be32(at + 16) : 0;
}
const std::uint8_t* PATHTRACKINFO::SubBank(int n) const {
    return at != nullptr && n >= 0 && n < NumSubBanks() ? at + PATH_TRACKINFO_BYTES + PATH_SUBBANKINFO_BYTES * n
                                                        : nullptr;
}
