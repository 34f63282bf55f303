/*
 * Turns a big-endian effect preset into a graph of filter modules and plays that graph on an
 * effect bus. Starting an effect picks the widest configuration that fits the mixer's channels,
 * checks its records in full, and only then allocates and links a node on the bus. After the
 * voices of a slice are mixed, a hook feeds each bus's wet buffer to the nodes on it, pulls every
 * routed output module and adds the result to the channel mix buffers. The nodes of a bus share
 * one wet buffer, which is created with the first node and freed when the last is removed.
 * Building reads the preset without bounds tests of its own, so the two checking passes must come
 * first.
 */
#include "audio/engine/mixer/snd_mixfx.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include "audio/engine/core/snd_heap.h"
#include "audio/engine/core/snd_util.h"
#include "audio/engine/mixer/snd_mix.h"
#include "platform/os/os_report.h"

namespace snd_mixfx {

// A module record's 16-bit parameter at byte `at`.
std::int32_t Param(const std::uint8_t* r, int at) {
    return static_cast<std::int32_t>(SNDI_be16(r + at));
}

// Output n of configuration k on c channels (5 and 6 channels share a row): the mixer channel, -1 dropped.
constexpr int kDrop = -1;
// Indexed by configuration - 1, channels - 1 and output - 1. Configuration 2 on 4 channels reads
// kMap[1][3] = {0, 2}, so output 2 plays on channel 2. The empty rows (fewer channels than
// outputs) and the zero-filled tails would read as channel 0, so MIXFX_mapchannel refuses those
// arguments before it looks here.
constexpr std::array<std::array<std::array<int, 6>, 6>, 6> kMap = {{
    {{{0}, {0}, {0}, {0}, {0}, {0}}},
    {{{}, {0, 1}, {0, 2}, {0, 2}, {0, 3}, {0, 3}}},
    {{{}, {}, {0, 1, 2}, {0, kDrop, 2}, {1, 0, 3}, {1, 0, 3}}},
    {{{}, {}, {}, {0, 1, 2, 3}, {0, 2, 3, 4}, {0, 2, 3, 4}}},
    {{{}, {}, {}, {}, {0, 1, 2, 3, 4}, {0, 1, 2, 3, 4}}},
    {{{}, {}, {}, {}, {}, {0, 1, 2, 3, 4, 5}}},
}};

// The copy lists: {configuration, channels, from, further channels as bits}.
struct CopyRow {
    int configuration, channels, from;
    // Bit d stands for mixer channel d: 0b110 means channels 1 and 2.
    std::uint8_t to;
};
// Keyed by mixer channel, not by output number, so this table must stay in step with kMap.
// Configuration 2 on 5 channels maps its outputs to channels 0 and 3; the rows then copy 0 to 1
// and 2, and 3 to 4, which fills all five. With 6 channels, configurations 2 to 5 leave channel 5
// without effect signal.
constexpr CopyRow kCopies[] = {
    {2, 3, 0, 0b10},    {2, 4, 0, 0b10},    {2, 4, 2, 0b1000},  {2, 5, 0, 0b110},  {2, 5, 3, 0b10000},
    {2, 6, 0, 0b110},   {2, 6, 3, 0b10000}, {3, 4, 0, 0b10},    {3, 4, 2, 0b1000}, {3, 5, 1, 0b100},
    {3, 5, 3, 0b10000}, {3, 6, 1, 0b100},   {3, 6, 3, 0b10000}, {4, 5, 0, 0b10},   {4, 6, 0, 0b10},
};

// Reports only; the caller must still return its own failure.
void Refuse(int offset, const char* what) {
    OSReport("MIX_initreverb: preset offset 0x%X: %s; no effect\n", static_cast<unsigned>(offset), what);
}

// Where a configuration's modules and connections lie, found by walking the earlier ones.
struct Layout {
    // Both positions are byte offsets from the start of the preset.
    int moduleAt = 0;
    int modules = 0;
    int connectionAt = 0;
    int connections = 0;
};

// Module records differ in size by type, so a configuration's place is known only after stepping
// over all the earlier ones. The caller has already made sure that the header, which holds both
// count tables, is there. Configuration 0 skips the loop and succeeds with an empty layout.
bool Walk(const std::uint8_t* preset, int size, int configuration, Layout& layout) {
    std::int64_t at = MIXFX_HEADER;
    for (int k = 1; k <= configuration; ++k) {
        const std::uint32_t modules = SNDI_be32(preset + 8 + 4 * (k - 1));
        const std::uint32_t connections = SNDI_be32(preset + 32 + 4 * (k - 1));
        // These limits also protect Check, whose arrays hold MIXFX_MAX_MODULES entries and are
        // indexed by module number.
        if (modules > MIXFX_MAX_MODULES || connections > MIXFX_MAX_CONNECTIONS) {
            Refuse(8 + 4 * (k - 1), "more modules or connections than an effect may have");
            return false;
        }
        layout.moduleAt = static_cast<int>(at);
        for (std::uint32_t m = 0; m < modules; ++m) {
            // Tests the first four bytes only, enough to read the type. A record whose tail runs
            // past the end is caught by the next record's test or, for the last one, by the test
            // after the connections.
            if (at + 4 > size) {
                Refuse(static_cast<int>(at), "a module record past the preset's end");
                return false;
            }
            const int type = preset[at];
            // The type indexes kFxModuleSize, so it has to be tested before the step to the next
            // record.
            if (type >= kFxModuleTypes) {
                Refuse(static_cast<int>(at), "an unknown module type");
                return false;
            }
            at += kFxModuleSize[type];
        }
        layout.connectionAt = static_cast<int>(at);
        at += static_cast<std::int64_t>(connections) * MIXFX_CONNECTION;
        if (at > size) {
            Refuse(layout.connectionAt, "connection records past the preset's end");
            return false;
        }
        // Each pass overwrites the layout, so after the loop it describes the configuration asked
        // for.
        layout.modules = static_cast<int>(modules);
        layout.connections = static_cast<int>(connections);
    }
    return true;
}

// Output numbers within the configuration, links between listed modules on outputs and inputs 1 or 2, and
// no loop (a graph runs by pulling its inputs, so a loop would never end).
bool Check(const std::uint8_t* preset, int configuration, const Layout& layout) {
    // inputs[m] holds the modules that feed inputs 1 and 2 of module m, or -1 for an input that is
    // not linked.
    std::array<std::array<int, 2>, MIXFX_MAX_MODULES> inputs;
    for (auto& in : inputs) {
        in = {-1, -1};
    }
    int at = layout.moduleAt;
    for (int m = 0; m < layout.modules; ++m) {
        const int routing = preset[at + 1];
        // A splitter packs two output numbers into one byte: 0x21 means output 1 in the low half
        // and output 2 in the high half. Other modules use the whole byte as one number. Output 0
        // passes, as it means that the module feeds no channel directly.
        const bool split = preset[at] == kFxSplitter;
        const int low = split ? routing & 0x0F : routing;
        const int high = split ? routing >> 4 : 0;
        if (low > configuration || high > configuration) {
            Refuse(at + 1, "an output the configuration does not have");
            return false;
        }
        at += kFxModuleSize[preset[at]];
    }
    for (int c = 0; c < layout.connections; ++c) {
        const std::uint8_t* const r = preset + layout.connectionAt + c * MIXFX_CONNECTION;
        const std::uint32_t from = SNDI_be32(r);
        const std::uint32_t to = SNDI_be32(r + 4);
        // Both numbers are unsigned, so the upper bound alone also rejects values that would turn
        // negative as an int.
        if (from >= static_cast<std::uint32_t>(layout.modules) || to >= static_cast<std::uint32_t>(layout.modules) ||
            r[8] < 1 || r[8] > 2 || r[9] < 1 || r[9] > 2) {
            Refuse(layout.connectionAt + c * MIXFX_CONNECTION, "a connection to no module, output or input");
            return false;
        }
        int& slot = inputs[to][r[9] - 1U];  // to < modules <= MIXFX_MAX_MODULES
        if (slot < 0) {                     // a taken input keeps its first link, as the connection does
            slot = static_cast<int>(from);
        }
    }
    // Depth-first over the inputs: 0 unseen, 1 on the path, 2 done.
    std::array<std::uint8_t, MIXFX_MAX_MODULES> mark = {};
    // Each entry is a module and the next of its inputs to follow; at 2 both have been followed
    // and the module is done. With links 0 to 1 and 1 to 0, the search starts at module 0, follows
    // its input to module 1, then finds module 0 still marked 1 and refuses the preset.
    std::array<std::pair<int, int>, MIXFX_MAX_MODULES> stack = {};
    int depth = 0;
    for (int m = 0; m < layout.modules; ++m) {
        if (mark[static_cast<std::size_t>(m)] != 0) {
            continue;
        }
        stack[0] = {m, 0};
        depth = 1;
        mark[static_cast<std::size_t>(m)] = 1;
        while (depth > 0) {
            // Bound by reference, so the next++ below moves on the entry in the stack itself, and
            // the search resumes at the other input when it comes back to this module.
            auto& [node, next] = stack[static_cast<std::size_t>(depth - 1)];
            if (next == 2) {
                mark[static_cast<std::size_t>(node)] = 2;
                --depth;
                continue;
            }
            const int in = inputs[static_cast<std::size_t>(node)][static_cast<std::size_t>(next++)];
            if (in < 0 || mark[static_cast<std::size_t>(in)] == 2) {
                continue;
            }
            if (mark[static_cast<std::size_t>(in)] == 1) {
                Refuse(layout.connectionAt, "connections that loop");
                return false;
            }
            mark[static_cast<std::size_t>(in)] = 1;  // on the path: the path is at most every module once
            stack[static_cast<std::size_t>(depth++)] = {in, 0};
        }
    }
    return true;
}

// The size must belong to the same state type that MakeModule creates for this module type, since
// the create functions are handed this block. A new type needs a case in both switches; otherwise
// it is sized and made as a splitter.
int StateSize(int type) {
    switch (type) {
        case kFxSource:
            return sizeof(SRCSTATE);
        case kFxLowPassRc:
            return sizeof(LPFRCSTATE);
        case kFxLowPassFir:
        case kFxHighPassFir:
        case kFxBandPassFir:
            return sizeof(FIR8STATE);
        case kFxResonator:
            return sizeof(RESONSTATE);
        case kFxAmplifier:
            return sizeof(AMPLFSTATE);
        case kFxEcho:
            return sizeof(ECHOSTATE);
        case kFxMixer:
            return sizeof(MIXERSTATE);
        default:
            return sizeof(SPLITSTATE);
    }
}

// Makes a module and sets its parameters; null when the heap has no room.
SFILTERNODE* MakeModule(const std::uint8_t* r, int rate) {
    void* const state = SNDMEMI_allocz(StateSize(r[0]));
    if (state == nullptr) {
        return nullptr;
    }
    // The rate and the parameters paired with it carry the same factor of 256. A rate of 48000
    // becomes 12288000; the product fits 32 bits up to a rate of 8388607.
    const std::int32_t rate256 = rate * 256;
    switch (r[0]) {
        case kFxSource:
            SFILTER_createSOURCE(static_cast<SRCSTATE*>(state));
            break;
        case kFxLowPassRc: {
            auto* s = static_cast<LPFRCSTATE*>(state);
            SFILTER_createLPFRC(s);
            const std::int32_t p[] = {Param(r, 4) * 256, rate256, Param(r, 6)};
            SFILTER_modifyLPFRC(s, p);
            break;
        }
        case kFxLowPassFir:
        case kFxHighPassFir: {
            auto* s = static_cast<FIR8STATE*>(state);
            const std::int32_t p[] = {Param(r, 2) * 256, rate256};
            if (r[0] == kFxLowPassFir) {
                SFILTER_createLPFFIR8(s);
                SFILTER_modifyLPFFIR8(s, p);
            } else {
                SFILTER_createHPFFIR8(s);
                SFILTER_modifyHPFFIR8(s, p);
            }
            break;
        }
        case kFxBandPassFir: {
            auto* s = static_cast<FIR8STATE*>(state);
            SFILTER_createBPFFIR8(s);
            const std::int32_t p[] = {Param(r, 4) * 256, Param(r, 6) * 256, rate256};
            SFILTER_modifyBPFFIR8(s, p);
            break;
        }
        case kFxResonator: {
            auto* s = static_cast<RESONSTATE*>(state);
            SFILTER_createRESON(s);
            const std::int32_t p[] = {Param(r, 2) * 256, rate256, Param(r, 4) * 256, Param(r, 6)};
            SFILTER_modifyRESON(s, p);
            break;
        }
        case kFxAmplifier: {
            auto* s = static_cast<AMPLFSTATE*>(state);
            SFILTER_createAMPLF(s);
            const std::int32_t p[] = {Param(r, 2)};
            SFILTER_modifyAMPLF(s, p);
            break;
        }
        case kFxEcho: {
            auto* s = static_cast<ECHOSTATE*>(state);
            SFILTER_createECHO(s);
            const std::int32_t p[] = {Param(r, 2), rate256, Param(r, 4) * 256};
            static_cast<void>(SFILTER_modifyECHO(s, p));  // without room for its line the echo passes its input
            break;
        }
        case kFxMixer:
            SFILTER_createMIX(static_cast<MIXERSTATE*>(state));
            break;
        default:
            SFILTER_createSPLIT(static_cast<SPLITSTATE*>(state));
            break;
    }
    // The block's address is reused as the node's address, so every state type has to begin with
    // its SFILTERNODE.
    return static_cast<SFILTERNODE*>(state);
}

// Also undoes a half-built graph, whose unmade modules are null entries. Afterwards moduleCount is
// 0 and the outputs are null, but source keeps its old index, so moduleCount must be tested before
// source is used.
void FreeModules(BUSNODE_INSTANCE* node) {
    for (int m = 0; node->modules != nullptr && m < node->moduleCount; ++m) {
        SFILTERNODE* const module = node->modules[m];
        // The module's own release has to run while its state still exists, hence before the block
        // is freed.
        if (module != nullptr && module->release != nullptr) {
            module->release(module);
        }
        SNDMEMI_free(module);
    }
    SNDMEMI_free(node->modules);
    node->modules = nullptr;
    node->moduleCount = 0;
    std::fill(node->outputs, node->outputs + MIXFX_OUTPUTS, nullptr);
}

// Enters a module into the output table under an output number (0 feeds none).
void Route(BUSNODE_INSTANCE* node, SFILTERNODE* module, int output, int channels) {
    // The result is -1 both for output 0 and for an output that this channel count drops; neither
    // is entered.
    const int channel = output > 0 ? MIXFX_mapchannel(node->configuration, channels, output) : -1;
    if (channel >= 0) {
        // Slots are one above the mixer channel: output 2 of configuration 2 on 6 channels maps to
        // channel 3 and lands in slot 4. If two modules name the same output, the later one
        // replaces the earlier.
        node->outputs[channel + 1] = module;
    }
}

// Returns false when the heap runs out and leaves what was made so far in the node, for the caller
// to release with FreeModules.
bool Build(BUSNODE_INSTANCE* node, const std::uint8_t* preset, const Layout& layout, int rate, int channels) {
    // At least one entry is requested, so an empty configuration still gets an array and is not
    // mistaken for a full heap.
    node->modules = static_cast<SFILTERNODE**>(
        SNDMEMI_allocz(std::max(layout.modules, 1) * static_cast<int>(sizeof(SFILTERNODE*))));
    if (node->modules == nullptr) {
        return false;
    }
    // Null entries let FreeModules tell the modules that were made from those that were not,
    // because moduleCount is set to the full number before the first is made.
    std::fill(node->modules, node->modules + std::max(layout.modules, 1), nullptr);
    node->moduleCount = layout.modules;
    int at = layout.moduleAt;
    for (int m = 0; m < layout.modules; ++m) {
        const std::uint8_t* const r = preset + at;
        SFILTERNODE* const module = MakeModule(r, rate);
        if (module == nullptr) {
            return false;
        }
        node->modules[m] = module;
        if (r[0] == kFxSplitter) {
            Route(node, module, r[1] & 0x0F, channels);
            Route(node, module, r[1] >> 4, channels);
        } else {
            Route(node, module, r[1], channels);
        }
        // Only the first source module is remembered; it is the one that is given the bus's wet
        // signal each slice.
        if (r[0] == kFxSource && node->source < 0) {
            node->source = m;
        }
        at += kFxModuleSize[r[0]];
    }
    // Links wait until all modules exist, because a record may name any two of them in either
    // order.
    for (int c = 0; c < layout.connections; ++c) {
        const std::uint8_t* const r = preset + layout.connectionAt + c * MIXFX_CONNECTION;
        static_cast<void>(SFILTER_connect(node->modules[SNDI_be32(r)], node->modules[SNDI_be32(r + 4)], r[8], r[9]));
    }
    return true;
}

// A full slice of 96 samples with a ramp takes 16 samples on the way from the old gain and the
// other 80 at the new one. A run shorter than the ramp goes straight to the new gain.
void Mix(const float* samples, float* into, int count, float from, float to, bool ramp) {
    int at = 0;
    if (ramp && count >= MIX_RAMP) {
        MIXI_interpolatemix(samples, into, from, to);
        at = MIX_RAMP;
    }
    mixc(count - at, samples + at, into + at, to);
}

}  // namespace snd_mixfx

// Returns the widest configuration that has modules and needs no more outputs than there are
// channels. If configurations 1, 2 and 4 have modules, a 3-channel mixer gets 2 and a 5-channel
// one gets 4. The result is 0 when none fits or the header is short.
int MIXFX_configuration(const std::uint8_t* preset, int size, int channels) {
    if (preset == nullptr || size < MIXFX_HEADER) {
        return 0;
    }
    for (int k = std::min(channels, MIXFX_CONFIGURATIONS); k >= 1; --k) {
        if (SNDI_be32(preset + 8 + 4 * (k - 1)) != 0) {
            return k;
        }
    }
    return 0;
}

// The result is -1 for arguments outside the table as well as for an output that the table drops.
int MIXFX_mapchannel(int configuration, int channels, int output) {
    if (configuration < 1 || configuration > MIXFX_CONFIGURATIONS || channels < configuration || channels > 6 ||
        output < 1 || output > configuration) {
        return -1;
    }
    return snd_mixfx::kMap[static_cast<std::size_t>(configuration - 1)][static_cast<std::size_t>(channels - 1)]
                          [static_cast<std::size_t>(output - 1)];
}

std::uint8_t MIXFX_copies(int configuration, int channels, int channel) {
    if (configuration == 1) {
        // A single output goes to every other channel: with 4 channels, 15 with bit 0 cleared
        // gives 0b1110, channels 1 to 3.
        return channel == 0 ? static_cast<std::uint8_t>(((1U << channels) - 1U) & ~1U) : 0;
    }
    for (const snd_mixfx::CopyRow& row : snd_mixfx::kCopies) {
        if (row.configuration == configuration && row.channels == channels && row.from == channel) {
            return row.to;
        }
    }
    return 0;
}

// Returns the new node, or null when the bus has no list, the mixer has no channels, the preset is
// refused or the heap cannot hold the wet buffer or the node. A preset is refused before anything
// is allocated or changed. If only the modules do not fit, the caller still gets a silent node
// that occupies the bus and has to be removed like any other.
BUSNODE_INSTANCE* MIX_initreverb(int rate, int bus, const std::uint8_t* preset, int size) {
    BUSNODE_INSTANCE** const list = MIXI_fxlist(bus);
    const int channels = SndMix::Channels();
    if (list == nullptr || channels == 0) {
        return nullptr;
    }
    if (preset == nullptr || size < MIXFX_HEADER) {
        snd_mixfx::Refuse(std::max(size, 0), "the header is cut short");
        return nullptr;
    }
    const int configuration = MIXFX_configuration(preset, size, channels);
    snd_mixfx::Layout layout;
    // Walk must succeed first, because Check reads the module and connection records without
    // testing the preset's size.
    if (!snd_mixfx::Walk(preset, size, configuration, layout) || !snd_mixfx::Check(preset, configuration, layout)) {
        return nullptr;
    }
    std::int32_t* const states = SndMix::BusStates();
    float* wet = MIX_getwetbuffer(bus);
    // Further effects on a bus reuse the buffer that the first one brought.
    if (states[bus] == 0 || wet == nullptr) {
        wet = static_cast<float*>(SNDMEMI_allocz(MIXFX_WET * static_cast<int>(sizeof(float))));
        if (wet == nullptr) {
            return nullptr;
        }
        std::fill(wet, wet + MIXFX_WET, 0.0f);
        MIXI_setwetbuffer(bus, wet);
    }
    auto* node = static_cast<BUSNODE_INSTANCE*>(SNDMEMI_allocz(sizeof(BUSNODE_INSTANCE)));
    if (node == nullptr) {
        // The buffer goes back only if no other effect is on this bus, since those would still
        // read from it.
        if (*list == nullptr) {
            MIXI_setwetbuffer(bus, nullptr);
            SNDMEMI_free(wet);
        }
        return nullptr;
    }
    // The zeros matter to what follows: FreeModules depends on modules being null if the first
    // allocation in Build fails, and ramp has to start out false.
    std::memset(static_cast<void*>(node), 0, sizeof(BUSNODE_INSTANCE));
    std::memcpy(node->header, preset, MIXFX_HEADER);
    node->configuration = configuration;
    // Zero would be a valid module index, so -1 marks a graph without a source.
    node->source = -1;
    std::fill(node->oldGain, node->oldGain + 6, 1.0f);
    std::fill(node->newGain, node->newGain + 6, 1.0f);
    if (!snd_mixfx::Build(node, preset, layout, rate, channels)) {
        snd_mixfx::FreeModules(node);  // no room for the graph: the node plays nothing
    }
    node->next = *list;
    *list = node;
    // The buffer is shared, so this also drops signal waiting there for effects already on the
    // bus.
    std::fill(wet, wet + MIXFX_WET, 0.0f);
    MIXI_setpostmix(&SNDMIXI_modlapifxadd);
    // The slice hook skips a bus while its state is 0, so this is what switches the effect on.
    states[bus] = 1;
    return node;
}

namespace snd_mixfx {

// Takes a node off its bus (clearing the wet signal first when asked); the bus is free again with its last.
void Remove(int bus, BUSNODE_INSTANCE* node, bool clearWet) {
    BUSNODE_INSTANCE** const list = MIXI_fxlist(bus);
    std::int32_t* const states = SndMix::BusStates();
    if (list == nullptr || node == nullptr || states == nullptr || states[bus] == 0) {
        return;
    }
    // The walk keeps the address of the pointer that leads to the node, so the head of the list
    // and a later entry are unlinked in the same way. The node is compared by address and not read
    // until it has been found on this bus.
    BUSNODE_INSTANCE** link = list;
    while (*link != nullptr && *link != node) {
        link = &(*link)->next;
    }
    if (*link == nullptr) {
        return;  // not on this bus
    }
    FreeModules(node);
    // Fetched before the bus entry is set to null below, which would lose the only pointer left
    // for freeing it.
    float* const wet = MIX_getwetbuffer(bus);
    if (clearWet && wet != nullptr) {
        std::fill(wet, wet + MIXFX_WET, 0.0f);
    }
    *link = node->next;
    SNDMEMI_free(node);
    // The buffer goes only with the last effect. The hook stays installed and passes over the bus,
    // whose state is 0 again.
    if (*list == nullptr) {
        states[bus] = 0;
        MIXI_setwetbuffer(bus, nullptr);
        SNDMEMI_free(wet);
    }
}

}  // namespace snd_mixfx

// Returns 0 even when the node was not on the bus.
int MIX_restorereverb(int bus, BUSNODE_INSTANCE* node) {
    snd_mixfx::Remove(bus, node, true);
    return 0;
}

int MIX_restorermtspeakerfx(int bus, BUSNODE_INSTANCE* node) {
    // Every module goes, not only a chain from module 0, so a graph of another shape leaks nothing. The
    // remote speakers' output is never switched on here: no speaker buffer exists to release.
    snd_mixfx::Remove(bus, node, false);
    return 0;
}

// Takes effect at the next slice; of several calls before it the last one counts, and the ramp
// starts from the gain last played. The channel is the one the output is mapped to, and its copies
// follow it: with configuration 2 on 5 channels, channel 0's gain also governs channels 1 and 2,
// and setting theirs changes nothing.
void MIX_setFxOutputLevel(int channel, BUSNODE_INSTANCE* node, float gain) {
    if (node == nullptr || channel < 0 || channel >= 6) {
        return;
    }
    node->newGain[channel] = gain;
    node->ramp = true;
}

void SNDMIXI_modlapifxadd(int count) {
    const int channels = SndMix::Channels();
    const std::int32_t* const states = SndMix::BusStates();
    float* const scratch = MIXI_workbuffer(0);
    // Both work buffers are shared by all modules and buses, so each output has to be mixed before
    // the next module runs.
    float* const out = MIXI_workbuffer(1);
    for (int b = 0; b < MIXI_buses(); ++b) {
        float* const wet = MIX_getwetbuffer(b);
        if (states[b] == 0 || wet == nullptr) {
            continue;
        }
        // Each node is given the same wet signal and adds to the mix buffers itself, so the
        // effects on a bus run side by side and do not feed one another.
        for (BUSNODE_INSTANCE* node = *MIXI_fxlist(b); node != nullptr; node = node->next) {
            if (node->moduleCount > 0) {
                if (node->source >= 0) {
                    // The buffer alone (the source keeps its links), bounded: a graph that pulls its source
                    // more than once a slice hears silence, not what lies past the wet buffer.
                    SFILTER_boundSOURCE(reinterpret_cast<SRCSTATE*>(node->modules[node->source]), wet, MIXFX_WET);
                }
                // One bit a channel that already has its signal from this node, either from its
                // own module or as a copy. Configuration 2 on 4 channels: channel 0 also serves 1,
                // channel 1 is then skipped, and channel 2 also serves 3.
                unsigned served = 0;
                for (int c = 0; c < channels; ++c) {
                    SFILTERNODE* const module = node->outputs[c + 1];
                    if ((served & (1U << c)) != 0 || module == nullptr) {
                        continue;
                    }
                    served |= 1U << c;
                    // A module routed to two channels is processed once for each, and c + 1 tells
                    // the calls apart. When it returns no samples, nothing is mixed and its copies
                    // are not marked as served.
                    if (module->process(module, count, scratch, out, c + 1) > 0) {
                        const std::uint8_t copies = MIXFX_copies(node->configuration, channels, c);
                        for (int d = 0; d < channels; ++d) {
                            if (d == c || (copies & (1U << d)) != 0) {
                                // Copies use the gains of channel c, not their own, so they stay
                                // level with it through a ramp.
                                snd_mixfx::Mix(out, MIXI_mixbuffer(d), count, node->oldGain[c], node->newGain[c],
                                               node->ramp);
                                served |= 1U << d;
                            }
                        }
                    }
                    if (node->ramp) {
                        // Updated only after all copies are mixed, since each of them ramps from
                        // the same old gain.
                        node->oldGain[c] = node->newGain[c];
                    }
                }
            }
            node->ramp = false;
        }
        // Waits until the last node has read the buffer, and keeps this slice's signal from being
        // heard again in the next. The bound holds the write inside the buffer for a larger count.
        std::fill(wet, wet + std::min(count, MIXFX_WET), 0.0f);
    }
}

// Each node is unlinked before it is freed, so the list head never points at released memory.
void MIXFXI_releaseall() {
    for (int b = 0; b < MIXI_buses(); ++b) {
        BUSNODE_INSTANCE** const list = MIXI_fxlist(b);
        while (list != nullptr && *list != nullptr) {
            BUSNODE_INSTANCE* const node = *list;
            *list = node->next;
            snd_mixfx::FreeModules(node);  // the modules too: the heap outlives the mixer
            SNDMEMI_free(node);
        }
    }
}
