/*
 * Converts the text form of a groper or a bind group into a binary image and writes it to disk.
 * WriteGroper and WriteBindGroup let the runtime's own text loader build the records in memory,
 * then Serialise copies them into a Layout and replaces their links with offsets. Layout only
 * grows at its end, and growth can move its bytes, so the code keeps offsets and looks a record up
 * again after each addition. PackCommand wraps both conversions for the command line.
 */
#include "tools/formats/groper_writer.h"

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "effects/gropers/groper_files.h"
#include "effects/gropers/gropers_registry.h"

namespace Tools::GroperFiles {
namespace {

using namespace Groper::Bin;

class Layout {
public:
    std::uint32_t Take(std::uint32_t size) {
        // Rounds the end up to a multiple of 4: with 13 bytes used, Take(8) returns 16 and leaves
        // 24. resize fills the gap and the new record with zeros.
        const auto at = static_cast<std::uint32_t>((mBytes.size() + 3) & ~std::size_t{3});
        mBytes.resize(at + size);
        return at;
    }
    template <class T>
    std::uint32_t Copy(const T& record) {
        const std::uint32_t at = Take(sizeof(T));
        std::memcpy(&mBytes[at], &record, sizeof(T));
        return at;
    }
    // The text a link leads to, copied; the offset from base, or 0 without one.
    std::uint32_t String(std::uint32_t link, std::uint32_t base) {
        const char* const text = At<const char>(link);
        if (text == nullptr) {
            return 0;
        }
        // Texts are packed without alignment, which the next Take restores. The record at base is
        // already in the image, so a copied text never yields 0, the value for no text.
        const auto at = static_cast<std::uint32_t>(mBytes.size());
        mBytes.insert(mBytes.end(), text, text + std::strlen(text) + 1);
        return at - base;
    }
    template <class T>
    T& Record(std::uint32_t at) {
        // The reference holds only until the next Take, Copy or String, any of which may move the
        // bytes.
        return *reinterpret_cast<T*>(&mBytes[at]);
    }
    std::vector<std::uint8_t>& Bytes() { return mBytes; }

private:
    std::vector<std::uint8_t> mBytes;
};

// Loading from text attaches to the registry: no renderer takes part in a tool.
class NoRenderer {
public:
    // The previous renderer returns when the object is destroyed. Declared first in each Write
    // function, it outlasts the unload call as well as the load.
    NoRenderer() : mKept(GROPERS::mpRenderer) { GROPERS::SetpRenderer(nullptr); }
    ~NoRenderer() { GROPERS::SetpRenderer(mKept); }
    NoRenderer(const NoRenderer&) = delete;
    NoRenderer& operator=(const NoRenderer&) = delete;

private:
    iGroper* mKept;
};

// field is the offset of the link word to fill, base that of the record the link counts from. link
// belongs to the loaded records, not the image, so it stays valid while Copy grows the image.
void Wave(Layout& out, const Link& link, std::uint32_t field, std::uint32_t base) {
    const auto* const wave = At<cParticleWaveForm>(link.Get());
    const std::uint32_t at = wave != nullptr ? out.Copy(*wave) : 0;
    out.Record<BeU32>(field).Set(wave != nullptr ? at - base : 0);
}

// The header is the first thing in the image, at 0, so its own links count from the image start,
// while those inside a pass count from that pass. All passes are reserved as one block before any
// UVs or texts, which keeps them contiguous. False means a pass has too many textures and the
// image is incomplete.
bool Serialise(const cGroper& groper, Layout& out, std::string& error) {
    const std::uint32_t header = out.Copy(groper);
    const std::uint32_t count = groper.mPassCount.Get();
    const auto* const passes = At<cGroperPass>(groper.mpPasses.Get());
    const std::uint32_t first = count != 0 ? out.Take(count * static_cast<std::uint32_t>(sizeof(cGroperPass))) : 0;
    out.Record<cGroper>(header).mpPasses.Set(first);
    out.Record<cGroper>(header).mpNext.Set(0);
    for (std::uint32_t p = 0; p < count; ++p) {
        if (passes[p].mTextureCount > kMaxPassTextures) {
            error = "pass " + std::to_string(p) + " holds more than 8 textures";
            return false;
        }
        const std::uint32_t at = first + p * static_cast<std::uint32_t>(sizeof(cGroperPass));
        std::memcpy(&out.Bytes()[at], &passes[p], sizeof(cGroperPass));
        const std::uint32_t uvCount = passes[p].mUVCount;
        const auto* const uvs = At<cGroperUV>(passes[p].mpUVs.Get());
        const std::uint32_t uvAt = uvCount != 0 ? out.Take(uvCount * static_cast<std::uint32_t>(sizeof(cGroperUV))) : 0;
        out.Record<cGroperPass>(at).mpUVs.Set(uvCount != 0 ? uvAt - at : 0);
        for (std::uint32_t u = 0; u < uvCount; ++u) {
            const std::uint32_t uv = uvAt + u * static_cast<std::uint32_t>(sizeof(cGroperUV));
            std::memcpy(&out.Bytes()[uv], &uvs[u], sizeof(cGroperUV));
            // The UV's offset doubles as the field offset, as the link is its first word. With the
            // pass at 64, the UV at 200 and the wave at 232, the link holds 168, not 32.
            Wave(out, uvs[u].mpWaveForm, uv, at);  // from the pass, not the UV
        }
        for (std::uint32_t w = 0; w < kPassWaves; ++w) {
            Wave(out, passes[p].mpWaveForms[w],
                 at + static_cast<std::uint32_t>(offsetof(cGroperPass, mpWaveForms)) + 4 * w, at);
        }
        // Goes through every slot whatever mTextureCount says, so no name link or handle from the
        // loaded record stays in the image.
        for (std::uint32_t t = 0; t < kMaxPassTextures; ++t) {
            const std::uint32_t name = out.String(passes[p].mpTextureNames[t].Get(), at);
            out.Record<cGroperPass>(at).mpTextureNames[t].Set(name);
            out.Record<cGroperPass>(at).mTextureHandles[t].Set(0);
        }
        const cGroperMaterialSettings& settings = passes[p].mMaterialSettings;
        const std::uint32_t region = out.String(settings.mpRenderRegionName.Get(), at);
        const std::uint32_t group = out.String(settings.mpLayerGroupName.Get(), at);
        out.Record<cGroperPass>(at).mMaterialSettings.mpRenderRegionName.Set(region);
        out.Record<cGroperPass>(at).mMaterialSettings.mpLayerGroupName.Set(group);
    }
    // The name first: copying it can move the bytes a record reference would point into.
    const std::uint32_t name = out.String(groper.mpName.Get(), 0);
    out.Record<cGroper>(header).mpName.Set(name);
    return true;
}

// Works like the groper version, with binding and state links counted from the binding; only the
// header's count from the image start. It has no limit to check and so returns nothing.
void Serialise(const cGroperBindGroup& group, Layout& out) {
    const std::uint32_t header = out.Copy(group);
    const std::uint32_t count = group.mBindingCount.Get();
    const auto* const bindings = At<cGroperBinding>(group.mpBindings.Get());
    const std::uint32_t first = count != 0 ? out.Take(count * static_cast<std::uint32_t>(sizeof(cGroperBinding))) : 0;
    // h is last used before the loop adds to the image; the two names at the end look the header
    // up afresh.
    cGroperBindGroup& h = out.Record<cGroperBindGroup>(header);
    h.mpBindings.Set(first);
    h.mpInstanceTemplate.Set(0);
    h.mpInstances.Set(0);
    h.mpNext.Set(0);
    for (std::uint32_t b = 0; b < count; ++b) {
        const std::uint32_t at = first + b * static_cast<std::uint32_t>(sizeof(cGroperBinding));
        std::memcpy(&out.Bytes()[at], &bindings[b], sizeof(cGroperBinding));
        const std::uint32_t stateCount = bindings[b].mStateCount.Get();
        const auto* const states = At<cGroperState>(bindings[b].mpStates.Get());
        const std::uint32_t stateAt =
            stateCount != 0 ? out.Take(stateCount * static_cast<std::uint32_t>(sizeof(cGroperState))) : 0;
        out.Record<cGroperBinding>(at).mpStates.Set(stateCount != 0 ? stateAt - at : 0);
        for (std::uint32_t s = 0; s < stateCount; ++s) {
            const std::uint32_t state = stateAt + s * static_cast<std::uint32_t>(sizeof(cGroperState));
            std::memcpy(&out.Bytes()[state], &states[s], sizeof(cGroperState));
            const std::uint32_t name = out.String(states[s].mpGroperName.Get(), at);  // from the binding
            out.Record<cGroperState>(state).mpGroperName.Set(name);
            out.Record<cGroperState>(state).mpGroper.Set(0);
        }
        const std::uint32_t var = out.String(bindings[b].mpScubiVarName.Get(), at);
        out.Record<cGroperBinding>(at).mpScubiVarName.Set(var);
    }
    const std::uint32_t base = out.String(group.mpBaseTextureName.Get(), 0);
    const std::uint32_t node = out.String(group.mpScubiNodeName.Get(), 0);
    out.Record<cGroperBindGroup>(header).mpBaseTextureName.Set(base);
    out.Record<cGroperBindGroup>(header).mpScubiNodeName.Set(node);
}

}  // namespace

bool WriteGroper(std::string_view text, std::vector<std::uint8_t>& out, std::string& error) {
    const NoRenderer none;
    // A string_view need not end in a zero, but c_str() does.
    const std::string copy(text);
    std::uint32_t position = 0;
    cGroper* const groper = Groper::GroperTextLoad(copy.c_str(), static_cast<std::uint32_t>(copy.size()), position);
    if (groper == nullptr) {
        error = "no <GROPER ...> element";
        return false;
    }
    Layout layout;
    const bool ok = Serialise(*groper, layout, error);
    // Unloading before ok is returned releases the groper on both outcomes; the layout holds its
    // own copies. out is replaced even on false, then with an incomplete image.
    Groper::GroperUnLoad(groper);
    out = std::move(layout.Bytes());
    return ok;
}

bool WriteBindGroup(std::string_view text, std::vector<std::uint8_t>& out, std::string& error) {
    const NoRenderer none;
    const std::string copy(text);
    cGroperBindGroup* const group = Groper::BindGroupTextLoad(copy.c_str(), static_cast<std::uint32_t>(copy.size()));
    if (group == nullptr) {
        error = "no <GROPER_BINDGROUP ...> element";
        return false;
    }
    Layout layout;
    Serialise(*group, layout);
    Groper::BindGroupUnLoad(group);
    out = std::move(layout.Bytes());
    return true;
}

// Returns -1 when the first argument names neither command, 2 for a wrong argument count, 1 when
// reading, converting or writing fails, and 0 on success. The output path comes before the input
// path.
int PackCommand(const std::vector<std::string_view>& args) {
    if (args.empty() || (args[0] != "groper" && args[0] != "bindgroup")) {
        return -1;
    }
    if (args.size() != 3) {
        std::fprintf(stderr, "vantor-pack: %s OUTPUT INPUT\n", std::string(args[0]).c_str());
        return 2;
    }
    const std::string input(args[2]);
    std::ifstream in(input, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "vantor-pack: cannot read %s\n", input.c_str());
        return 1;
    }
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::vector<std::uint8_t> bytes;
    std::string error;
    const bool ok = args[0] == "groper" ? WriteGroper(text, bytes, error) : WriteBindGroup(text, bytes, error);
    if (!ok) {
        std::fprintf(stderr, "vantor-pack: %s: %s\n", input.c_str(), error.c_str());
        return 1;
    }
    const std::string output(args[1]);
    // Opened only once the conversion has succeeded, so a bad input leaves an existing output file
    // as it was.
    std::ofstream file(output, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Covers a failed open too, since a write to a stream that did not open leaves it in a failed
    // state.
    if (!file) {
        std::fprintf(stderr, "vantor-pack: cannot write %s\n", output.c_str());
        return 1;
    }
    std::printf("%s: %s of %zu bytes\n", output.c_str(), args[0] == "groper" ? "groper" : "bind group", bytes.size());
    return 0;
}

}  // namespace Tools::GroperFiles
