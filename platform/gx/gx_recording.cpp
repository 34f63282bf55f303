/*
 * Keeps the latest command for each piece of GPU state and, on request, records a number of frames
 * to a gzip file that can be replayed without the host's memory. Commands enter through
 * RecordCommand once StartGXRecording has created the shared recorder. RecordGXFrames arms it, and
 * the next command first emits the remembered state in its original order. While frames remain,
 * each command is stored after fills holding the memory it reads. The last display copy lays the
 * used host ranges end to end, turns addresses into offsets and writes the file.
 */
#include "platform/gx/gx_recording.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string_view>
#include <unordered_map>

#include "platform/gx/gx.h"
#include "platform/gx/gx_draw.h"
#include "platform/gx/gx_recording_format.h"
#include "platform/gx/gx_vertex.h"

namespace Host {
namespace {

// Half-open: end is the first address past the range.
struct HostRange {
    std::uint64_t begin = 0;
    std::uint64_t end = 0;
};

struct RecordedEvent {
    bool fill = false;
    std::uint64_t address = 0;          // a fill's host address
    std::vector<std::uint32_t> words;   // a command, or a fill's bytes as words
    std::uint32_t bytes = 0;            // a fill's byte count
};

// The vertex layout as last set, needed to find the indices inside a display list. GX_NONE means
// the vertex does not carry the attribute.
struct RecordedAttribute {
    std::uint32_t type = GX_NONE, count = 0, comp = 0;
};
struct RecordedArray {
    std::uint64_t base = 0;
    std::uint32_t stride = 0;
};

struct Recorder {
    std::string path;
    std::array<RecordedAttribute, 26> attributes{};
    std::array<RecordedArray, 26> arrays{};
    std::array<std::uint32_t, 3> copyDst{};  // width, height, format
    std::array<HostRange, 8> textures{};     // what each texture map was last loaded from
    // The last command of each piece of state, and when it came.
    std::map<std::uint64_t, std::pair<std::uint64_t, std::vector<std::uint32_t>>> state;
    // Grows by one with each state command, so sorting by it restores the order in which the
    // surviving commands came.
    std::uint64_t sequence = 0;
    // Set when a recording is requested; the next command then emits the remembered state first.
    bool starting = false;
    std::uint32_t remaining = 0;  // display copies still to record
    std::uint32_t copies = 0;
    // True only after the file was written and closed without error.
    bool written = false;
    std::vector<RecordedEvent> events;
    std::vector<HostRange> used;    // every host range a recorded command points into
    std::vector<HostRange> copied;  // texture copy destinations: the replay draws them
    // The contents hash is stored plus one, so that the map's default 0 means nothing was stored
    // yet.
    std::unordered_map<std::uint64_t, std::size_t> lastFill;  // address ^ size hash -> contents hash
};

std::unique_ptr<Recorder> gRecorder;

std::uint64_t HostAddress(std::uint32_t low, std::uint32_t high) {
    return static_cast<std::uint64_t>(high) << 32 | low;
}

// The slot a state command sets: its first argument, or the one that names the slot.
std::uint64_t StateSlotKey(GXOp op, const std::uint32_t* a, std::uint32_t count) {
    // Without the slot in the key, loading matrix 3 would replace the remembered matrix 0, and a
    // recording would start with only one of them.
    std::uint64_t slot = count > 0 ? a[0] : 0;
    // The twelve matrix words come before the id here, and nine before it in a normal matrix.
    if (op == GXOp::PosMtx && count > 12) {
        slot = a[12];
    } else if (op == GXOp::NrmMtx && count > 9) {
        slot = a[9];
    } else if ((op == GXOp::PosMtxIndx || op == GXOp::NrmMtxIndx || op == GXOp::TexMtxIndx ||
                op == GXOp::LightObjIndx) &&
               count > 1) {
        slot = a[1];
    } else if (op == GXOp::VtxAttrFmt && count > 1) {
        // Format and attribute together name the slot: format 0 with attribute 9 gives 9, format 1
        // with attribute 9 gives 0x100000009.
        slot = static_cast<std::uint64_t>(a[0]) << 32 | a[1];
    }
    // The op sits from bit 48 up, above the slot, so equal slot numbers of different ops stay
    // apart.
    return static_cast<std::uint64_t>(op) << 48 ^ slot;
}

// Commands that draw, copy, synchronise or invalidate act once, and repeating them at the start of
// a recording would draw or copy again. An op not listed counts as state, so a new one of that
// kind must be added here.
bool IsStateCommand(GXOp op) {
    switch (op) {
        case GXOp::DrawSync:
        case GXOp::DrawDone:
        case GXOp::Begin:
        case GXOp::Position:
        case GXOp::Colour:
        case GXOp::TexCoord:
        case GXOp::End:
        case GXOp::CopyTex:
        case GXOp::CopyDisp:
        case GXOp::CallDisplayList:
        case GXOp::InvalidateVtxCache:
        case GXOp::InvalidateTexAll:
        case GXOp::ClearGPMetric:
        case GXOp::SetGPMetric:
            return false;
        default:
            return true;
    }
}

// Registers a range for the layout without storing its contents. An empty range still takes one
// byte, so that its address gets an offset.
void RecordUse(Recorder& r, std::uint64_t address, std::uint64_t bytes) {
    if (address != 0) {
        r.used.push_back({address, address + std::max<std::uint64_t>(bytes, 1)});
    }
}

// Stores the bytes at the address when they differ from what the recording last stored there.
void RecordFill(Recorder& r, std::uint64_t address, std::uint64_t bytes) {
    // Null covers texture maps that were never loaded, since their range is 0 to 0. The upper
    // limit keeps the byte count within the 32-bit field of the event.
    if (address == 0 || bytes == 0 || bytes > 0xFFFFFFF0u) {
        return;
    }
    // Memory wholly inside a texture copy's destination is left alone: a fill would overwrite the
    // picture the replay has drawn there.
    for (const HostRange& c : r.copied) {
        if (c.begin <= address && address + bytes <= c.end) {
            return;
        }
    }
    const auto* p = reinterpret_cast<const std::uint8_t*>(static_cast<std::uintptr_t>(address));
    const std::size_t hash = std::hash<std::string_view>{}(std::string_view(reinterpret_cast<const char*>(p), bytes));
    std::size_t& last = r.lastFill[address * 31 ^ bytes];
    if (last == hash + 1) {
        return;
    }
    last = hash + 1;
    RecordedEvent e;
    e.fill = true;
    e.address = address;
    e.bytes = static_cast<std::uint32_t>(bytes);
    // Rounded up to whole words with zero padding: 5 bytes take 2 words, and the last 3 bytes stay
    // zero.
    e.words.assign((bytes + 3) / 4, 0);
    std::memcpy(e.words.data(), p, bytes);
    r.events.push_back(std::move(e));
    RecordUse(r, address, bytes);
}

// A texture's memory may change while it stays loaded (a movie's pictures): each draw stores what changed.
void RefillTextures(Recorder& r) {
    for (const HostRange& t : r.textures) {
        RecordFill(r, t.begin, t.end - t.begin);
    }
}

// The array elements a display list's vertices index, from each array's base.
void UseDisplayListArrays(Recorder& r, const std::uint8_t* list, std::uint32_t size) {
    std::array<std::int64_t, 26> highest;
    highest.fill(-1);
    // The order in which attributes follow each other within a vertex, which is not their numeric
    // order in every case. The walk below depends on it to find each index.
    const std::uint32_t order[] = {GX_VA_PNMTXIDX, GX_VA_POS,      GX_VA_NRM,      GX_VA_NBT,      GX_VA_CLR0,
                                   GX_VA_CLR1,     GX_VA_TEX0,     GX_VA_TEX0 + 1, GX_VA_TEX0 + 2, GX_VA_TEX0 + 3,
                                   GX_VA_TEX0 + 4, GX_VA_TEX0 + 5, GX_VA_TEX0 + 6, GX_VA_TEX0 + 7};
    std::array<std::uint32_t, 26> elementBytes{};
    std::uint32_t vertexBytes = 0;
    for (const std::uint32_t attr : order) {
        const RecordedAttribute& a = r.attributes[attr];
        if (a.type == GX_NONE) {
            continue;
        }
        const bool colour = attr == GX_VA_CLR0 || attr == GX_VA_CLR1;
        const std::uint32_t bytes = attr == GX_VA_PNMTXIDX ? 1
                                    : colour              ? GXVertexColourBytes(a.comp)
                                                          : GXVertexComponents(attr, a.count) * GXVertexComponentBytes(a.comp);
        // The size of one element in the array or in the list. An indexed attribute takes only 1
        // or 2 bytes in the vertex itself, but its whole element must be stored.
        elementBytes[attr] = bytes;
        // A matrix index (1 byte), a direct position of 12 bytes and a GX_INDEX8 colour (1 byte)
        // make a vertex of 14 bytes.
        vertexBytes += attr == GX_VA_PNMTXIDX || a.type == GX_DIRECT ? bytes : (a.type == GX_INDEX8 ? 1 : 2);
    }
    std::uint32_t at = 0;
    while (at < size) {
        const std::uint8_t command = list[at++];
        // Zero bytes are padding between primitives.
        if (command == 0) {
            continue;
        }
        // Only primitive commands can be stepped over; at any other byte the walk ends, since the
        // length of what follows is not known here.
        if (command < 0x80 || command > 0xBF || size - at < 2) {
            break;
        }
        // The vertex count is big-endian: bytes 0x01 0x04 mean 260 vertices.
        const std::uint32_t count = static_cast<std::uint32_t>(list[at]) << 8 | list[at + 1];
        at += 2;
        // A vertex cut off by the end of the list is not read. As at never passes size, the
        // unsigned subtraction cannot wrap.
        for (std::uint32_t v = 0; v < count && size - at >= vertexBytes; ++v) {
            for (const std::uint32_t attr : order) {
                const RecordedAttribute& a = r.attributes[attr];
                if (a.type == GX_NONE) {
                    continue;
                }
                if (attr == GX_VA_PNMTXIDX || a.type == GX_DIRECT) {
                    at += elementBytes[attr];
                    continue;
                }
                const std::uint32_t index =
                    a.type == GX_INDEX8 ? list[at] : static_cast<std::uint32_t>(list[at]) << 8 | list[at + 1];
                at += a.type == GX_INDEX8 ? 1 : 2;
                // Normals with binormal and tangent are fetched from the normal array, so their
                // index counts there, and the element size grows to the larger of the two.
                const std::uint32_t arrayAttr = attr == GX_VA_NBT ? GX_VA_NRM : attr;
                highest[arrayAttr] = std::max<std::int64_t>(highest[arrayAttr], index);
                if (attr == GX_VA_NBT) {
                    elementBytes[GX_VA_NRM] = std::max(elementBytes[GX_VA_NRM], elementBytes[GX_VA_NBT]);
                }
            }
        }
    }
    for (std::uint32_t attr = 0; attr < highest.size(); ++attr) {
        const RecordedArray& array = r.arrays[attr];
        if (highest[attr] >= 0 && array.base != 0) {
            // The last element counts with its own size, not the stride: highest index 10, stride
            // 16 and 12-byte elements give 10 * 16 + 12 = 172 bytes.
            const std::uint64_t bytes = static_cast<std::uint64_t>(highest[attr]) * array.stride + elementBytes[attr];
            RecordUse(r, array.base, bytes);
            RecordFill(r, array.base, bytes);
        }
    }
}

// An indexed load: the element filled, the array used from its base so that base and element stay together.
void RecordIndexedLoad(Recorder& r, std::uint32_t arrayAttr, std::uint32_t index, std::uint32_t bytes) {
    const RecordedArray& array = r.arrays[arrayAttr];
    if (array.base == 0) {
        return;
    }
    const std::uint64_t element = array.base + static_cast<std::uint64_t>(index) * array.stride;
    // With index 3, stride 48 and 48 bytes, 192 bytes from the base are used but only the last 48
    // filled. Were the element a range of its own, the layout could move it relative to the base,
    // and base plus index times stride would miss it.
    RecordUse(r, array.base, element - array.base + bytes);
    RecordFill(r, element, bytes);
}

// Runs for every command, recorded or not, so that a recording started later knows the current
// vertex layout, arrays and copy size.
void RecordTrack(Recorder& r, GXOp op, const std::uint32_t* a, std::uint32_t count) {
    if (op == GXOp::ClearVtxDesc) {
        for (RecordedAttribute& attribute : r.attributes) {
            // Only the type is reset; count and component format belong to VtxAttrFmt and outlive
            // a cleared descriptor.
            attribute.type = GX_NONE;
        }
    } else if (op == GXOp::VtxDesc && count >= 2 && a[0] < r.attributes.size()) {
        r.attributes[a[0]].type = a[1];
    } else if (op == GXOp::VtxAttrFmt && count >= 4 && a[1] < r.attributes.size()) {
        r.attributes[a[1]].count = a[2];
        r.attributes[a[1]].comp = a[3];
    } else if (op == GXOp::Array && count >= 4 && a[0] < r.arrays.size()) {
        r.arrays[a[0]] = {HostAddress(a[1], a[2]), a[3]};
    } else if (op == GXOp::TexCopyDst && count >= 3) {
        r.copyDst = {a[0], a[1], a[2]};
    }
}

// Adds one command to the recording, with the memory it reads.
void RecordEmit(Recorder& r, std::vector<std::uint32_t> words) {
    // Upper half of the first word is the op, lower half the argument count. The words are the
    // function's own copy, so changes below do not reach the remembered state.
    const auto op = static_cast<GXOp>(words[0] >> 16);
    const std::uint32_t count = static_cast<std::uint32_t>(words.size() - 1);
    std::uint32_t* a = words.data() + 1;
    switch (op) {
        case GXOp::LoadTexObj:
            if (count >= 13) {
                const bool mipmaps = a[9] >= GX_NEAR_MIP_NEAR && a[9] <= GX_LIN_MIP_LIN;
                const float maxLod = std::bit_cast<float>(a[12]);
                // A largest level of 3 means 4 images, the base included. The cap of 10 allows at
                // most 11, and without a mipmap filter only the base is stored.
                const std::uint32_t levels = mipmaps && maxLod > 0.0f ? static_cast<std::uint32_t>(std::min(maxLod, 10.0f)) + 1 : 1;
                const std::uint64_t bytes = GXTextureBytes(a[5], a[3], a[4], levels);
                RecordUse(r, HostAddress(a[1], a[2]), bytes);
                RecordFill(r, HostAddress(a[1], a[2]), bytes);
                r.textures[a[0] & 7u] = {HostAddress(a[1], a[2]), HostAddress(a[1], a[2]) + bytes};
            }
            break;
        case GXOp::LoadTlut:
            if (count >= 5) {
                // Palette entries are 2 bytes each, so 256 entries take 512 bytes.
                RecordUse(r, HostAddress(a[1], a[2]), static_cast<std::uint64_t>(a[4]) * 2);
                RecordFill(r, HostAddress(a[1], a[2]), static_cast<std::uint64_t>(a[4]) * 2);
            }
            break;
        case GXOp::End:
            // The fills go into the event list ahead of End itself, so the replay has the current
            // texels when it reaches that command.
            RefillTextures(r);
            break;
        case GXOp::CallDisplayList:
            RefillTextures(r);
            if (count >= 3 && HostAddress(a[0], a[1]) != 0) {
                RecordUse(r, HostAddress(a[0], a[1]), a[2]);
                RecordFill(r, HostAddress(a[0], a[1]), a[2]);
                UseDisplayListArrays(r, reinterpret_cast<const std::uint8_t*>(static_cast<std::uintptr_t>(HostAddress(a[0], a[1]))),
                                     a[2]);
            }
            break;
        case GXOp::Array:
            if (count >= 3) {
                // One byte is enough to give the base an offset; the real extent is added when
                // elements are used, and merges with this byte.
                RecordUse(r, HostAddress(a[1], a[2]), 1);
            }
            break;
        case GXOp::PosMtxIndx:
            RecordIndexedLoad(r, GX_POS_MTX_ARRAY, count >= 1 ? a[0] : 0, 48);
            break;
        case GXOp::NrmMtxIndx:
            RecordIndexedLoad(r, GX_NRM_MTX_ARRAY, count >= 1 ? a[0] : 0, 36);
            break;
        case GXOp::TexMtxIndx:
            RecordIndexedLoad(r, GX_TEX_MTX_ARRAY, count >= 1 ? a[0] : 0, 48);
            break;
        case GXOp::LightObjIndx:
            RecordIndexedLoad(r, GX_LIGHT_ARRAY, count >= 1 ? a[0] : 0, sizeof(GXLightObj));
            break;
        case GXOp::CopyTex:
            if (count >= 2 && HostAddress(a[0], a[1]) != 0) {
                const std::uint64_t at = HostAddress(a[0], a[1]);
                const std::uint64_t bytes = GXTextureBytes(r.copyDst[2], r.copyDst[0], r.copyDst[1], 1);
                // The destination needs room in the replay's memory but no fill, as the replayed
                // copy produces its contents.
                RecordUse(r, at, bytes);
                r.copied.push_back({at, at + bytes});
            }
            break;
        case GXOp::CopyDisp:
            if (count >= 2) {
                a[0] = a[1] = 0;  // the display's memory is the host's own
            }
            break;
        default:
            break;
    }
    // Pushed after the fills made above, so that memory is in place before the command that reads
    // it.
    RecordedEvent e;
    e.words = std::move(words);
    r.events.push_back(std::move(e));
}

// Where each host range lands in the recording's memory: the ranges merged, laid end to end.
struct RecordingLayout {
    std::vector<std::pair<HostRange, std::uint64_t>> segments;  // host range, offset
    std::uint64_t size = kGXReplayFirstOffset;

    explicit RecordingLayout(std::vector<HostRange> used) {
        std::sort(used.begin(), used.end(), [](const HostRange& x, const HostRange& y) { return x.begin < y.begin; });
        for (const HostRange& u : used) {
            // Ranges that overlap or touch become one segment, which keeps distances inside it.
            // Host ranges 1000 to 1100 and 1050 to 1200 make one of 200 bytes, where address 1150
            // lies 150 past the segment's offset.
            if (!segments.empty() && u.begin <= segments.back().first.end) {
                HostRange& last = segments.back().first;
                size += std::max(last.end, u.end) - last.end;
                last.end = std::max(last.end, u.end);
                continue;
            }
            // Each segment starts on a 32-byte boundary of the recording's memory.
            size = (size + 31) & ~std::uint64_t{31};
            segments.push_back({u, size});
            size += u.end - u.begin;
        }
        size = (size + 31) & ~std::uint64_t{31};
    }
    // The offset of a host address; 0 for null or an address outside every range.
    [[nodiscard]] std::uint64_t Offset(std::uint64_t address) const {
        if (address == 0) {
            return 0;
        }
        // Finds the first segment that begins after the address; the one before it is the only one
        // that can contain it, because segments are sorted and do not overlap.
        auto it = std::upper_bound(segments.begin(), segments.end(), address,
                                   [](std::uint64_t a, const auto& s) { return a < s.first.begin; });
        if (it == segments.begin()) {
            return 0;
        }
        --it;
        return address < it->first.end ? it->second + (address - it->first.begin) : 0;
    }
};

// Replaces a host address by its offset in place, as two words with the low one first.
void SetReplayAddress(std::uint32_t* low, const RecordingLayout& layout) {
    const std::uint64_t offset = layout.Offset(HostAddress(low[0], low[1]));
    low[0] = static_cast<std::uint32_t>(offset);
    low[1] = static_cast<std::uint32_t>(offset >> 32);
}

// Rewrites the addresses inside the stored events, so it can run only once for them; the caller
// clears them afterwards.
bool WriteRecording(Recorder& r) {
    const RecordingLayout layout(r.used);
    std::vector<std::uint32_t> out = {kGXReplayMagic, kGXReplayVersion, static_cast<std::uint32_t>(layout.size),
                                      static_cast<std::uint32_t>(layout.size >> 32), r.copies};
    for (RecordedEvent& e : r.events) {
        if (e.fill) {
            const std::uint64_t offset = layout.Offset(e.address);
            // The 3 counts only the two offset words and the byte count. The data words follow and
            // their number comes from the byte count, which may exceed the header's 16-bit field.
            out.push_back(kGXReplayFillOp << 16 | 3);
            out.push_back(static_cast<std::uint32_t>(offset));
            out.push_back(static_cast<std::uint32_t>(offset >> 32));
            out.push_back(e.bytes);
            out.insert(out.end(), e.words.begin(), e.words.end());
            continue;
        }
        std::uint32_t* a = e.words.data() + 1;
        const std::size_t count = e.words.size() - 1;
        // The call gives the index of the argument where an address begins, negative if the op has
        // none. Both words must be present to be rewritten.
        if (const int at = GXReplayAddressArgument(static_cast<GXOp>(e.words[0] >> 16)); at >= 0 &&
                                                                                          count >= static_cast<std::size_t>(at) + 2) {
            SetReplayAddress(a + at, layout);
        }
        out.insert(out.end(), e.words.begin(), e.words.end());
    }
    gzFile file = gzopen(r.path.c_str(), "wb9");
    if (file == nullptr) {
        std::fprintf(stderr, "vantor: cannot write the GPU recording %s\n", r.path.c_str());
        return false;
    }
    const auto bytes = static_cast<unsigned>(out.size() * 4);
    const bool ok = gzwrite(file, out.data(), bytes) == static_cast<int>(bytes);
    // The close comes first in the expression so that it happens even after a short write. It also
    // flushes, so its result decides whether the file is complete.
    return gzclose(file) == Z_OK && ok;
}

}  // namespace

// State is remembered only from this call on, so it belongs before the commands that a recording
// will depend on. Calling it again discards what was tracked.
void StartGXRecording() {
    gRecorder = std::make_unique<Recorder>();
}

bool RecordGXFrames(const std::string& path, std::uint32_t count) {
    if (gRecorder == nullptr || gRecorder->remaining != 0 || count == 0) {
        std::fprintf(stderr, "vantor: no GPU recording of %s: %s\n", path.c_str(),
                     gRecorder == nullptr ? "the GPU's state is not tracked" : "another recording runs");
        return false;
    }
    // Opening the file now reports an unwritable path at once instead of after the last frame. It
    // also empties an existing file.
    std::FILE* probe = std::fopen(path.c_str(), "wb");
    if (probe == nullptr) {
        std::fprintf(stderr, "vantor: cannot write the GPU recording %s\n", path.c_str());
        return false;
    }
    std::fclose(probe);
    Recorder& r = *gRecorder;
    r.path = path;
    // Frames are counted as display copies; recording begins with the next command and ends with
    // the copy that brings this to 0.
    r.remaining = count;
    r.starting = true;
    r.written = false;
    r.copies = 0;
    return true;
}

bool GXRecordingWritten() {
    return gRecorder != nullptr && gRecorder->written;
}

void StopGXRecording() {
    // Drops the tracked state too. A recording still running is lost, since the file is written
    // only at its last display copy.
    gRecorder.reset();
}

namespace {

// Kept out of RecordCommand, which every command of every run calls: inlined there, its large frame would be
// set up (and, under AddressSanitizer, poisoned and cleared) for each command even with nothing recording.
[[gnu::noinline]] void Record(Recorder& r, GXOp op, const std::uint8_t* args, std::uint32_t count) {
    std::vector<std::uint32_t> words(1 + count);
    words[0] = static_cast<std::uint32_t>(op) << 16 | (count & 0xFFFFu);
    if (count != 0) {
        std::memcpy(words.data() + 1, args, static_cast<std::size_t>(count) * 4);
    }
    // Done before the current command enters the state map, or that command would be recorded
    // twice.
    if (r.starting) {
        r.starting = false;
        std::vector<const std::pair<std::uint64_t, std::vector<std::uint32_t>>*> earlier;
        for (const auto& [key, entry] : r.state) {
            earlier.push_back(&entry);
        }
        // The map is ordered by slot, but order of arrival matters: a ClearVtxDesc must follow the
        // VtxDesc commands it cancelled and precede those set after it.
        std::sort(earlier.begin(), earlier.end(), [](const auto* x, const auto* y) { return x->first < y->first; });
        for (const auto* entry : earlier) {
            RecordEmit(r, entry->second);
        }
    }
    RecordTrack(r, op, words.data() + 1, count);
    if (IsStateCommand(op)) {
        // A copy is kept, as the words themselves are moved into the recording below.
        r.state[StateSlotKey(op, words.data() + 1, count)] = {r.sequence++, words};
    }
    if (r.remaining == 0) {
        return;
    }
    RecordEmit(r, std::move(words));
    if (op == GXOp::CopyDisp) {
        ++r.copies;
        if (--r.remaining == 0) {
            r.written = WriteRecording(r);
            // The next recording has its own memory, so it must store every fill afresh. Tracked
            // state, attributes and arrays stay, as it will start from them.
            r.events.clear();
            r.used.clear();
            r.copied.clear();
            r.lastFill.clear();
        }
    }
}

}  // namespace

void RecordCommand(GXOp op, const std::uint8_t* args, std::uint32_t count) {
    if (gRecorder != nullptr) {
        Record(*gRecorder, op, args, count);
    }
}

}  // namespace Host
