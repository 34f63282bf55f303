// The assets a stream hands over as they are: "InjectedAsset" blobs and "PSH" shaders. The input is a run of
// records, each a kind byte, a name's length and name, a size and that many bytes (cut short at the end),
// loaded in turn: the blobs are found by their names as the rules find them, the seventh is refused, and all
// are unloaded in a changed order. Whatever the bytes, a blob is found whole under its own name only.
#include <strings.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "assets/manager/injected_asset_handler.h"
#include "framework/services/asset_handler.h"
#include "render/framework/memory/resources.h"

namespace {

struct Loaded {
    std::string path;
    std::unique_ptr<std::uint8_t[]> bytes;
    std::uint32_t size = 0;
    cVoskFileIdentifier id;
    bool blob = false;
    bool taken = false;
};

std::string BaseName(const std::string& path) {
    const std::size_t cut = path.find_last_of("/\\");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static SOV::ShaderHandler shaders;
    if (size > 65536) {
        return 0;
    }
    std::vector<std::unique_ptr<Loaded>> loaded;
    std::size_t at = 0;
    while (at + 2 <= size && loaded.size() < 12) {
        auto asset = std::make_unique<Loaded>();
        asset->blob = (data[at] & 1) == 0;
        const std::size_t nameLength = std::min<std::size_t>(data[at + 1] % 64, size - at - 2);
        at += 2;
        asset->path = std::string(reinterpret_cast<const char*>(data + at), nameLength);
        asset->path = asset->path.substr(0, asset->path.find('\0'));
        at += nameLength;
        std::size_t bytes = 0;
        if (at + 2 <= size) {
            bytes = std::min<std::size_t>((std::size_t{data[at]} << 8) | data[at + 1], size - at - 2);
            at += 2;
        }
        asset->size = static_cast<std::uint32_t>(bytes);
        asset->bytes.reset(new std::uint8_t[bytes + 1]);
        std::copy(data + at, data + at + bytes, asset->bytes.get());
        at += bytes;
        asset->id.SetFileName(asset->path.c_str(), asset->blob ? "InjectedAsset" : "PSH");
        cVoskAssetHandler& handler =
            asset->blob ? static_cast<cVoskAssetHandler&>(g_InjectedAssetAssetHandler) : shaders;
        asset->taken = handler.IsType(asset->bytes.get(), asset->size, &asset->id) &&
                       handler.Relocate(asset->bytes.get(), asset->size, &asset->id) &&
                       handler.Init(asset->bytes.get(), asset->size, &asset->id);
        loaded.push_back(std::move(asset));
    }
    int blobs = 0;
    for (const auto& asset : loaded) {
        if (asset->blob && asset->taken != (blobs < InjectedAssetAssetHandler::kMaxAssets)) {
            std::abort();  // only the seventh and later are refused
        }
        blobs += asset->blob && asset->taken ? 1 : 0;
        if (!asset->blob || !asset->taken) {
            continue;
        }
        // The first blob taken under a name found the same way answers for it.
        const std::string name = BaseName(asset->path);
        void* found = nullptr;
        std::uint32_t foundSize = 0;
        std::uint32_t hash = 0;
        if (!InjectedAssetAssetHandler::FindByFilename(name.c_str(), &found, &foundSize, &hash)) {
            std::abort();
        }
        const auto same = std::find_if(loaded.begin(), loaded.end(), [&](const auto& other) {
            return other->blob && other->taken && strcasecmp(BaseName(other->path).c_str(), name.c_str()) == 0;
        });
        if (found != (*same)->bytes.get() || foundSize != (*same)->size || hash != (*same)->id.mNameHash) {
            std::abort();
        }
    }
    // Unloaded from the middle outwards.
    for (std::size_t i = 0; i < loaded.size(); ++i) {
        Loaded& asset = *loaded[(i + loaded.size() / 2) % loaded.size()];
        if (!asset.taken) {
            continue;
        }
        cVoskAssetHandler& handler =
            asset.blob ? static_cast<cVoskAssetHandler&>(g_InjectedAssetAssetHandler) : shaders;
        if (!handler.DeInit(asset.bytes.get(), asset.size, &asset.id)) {
            std::abort();
        }
        static_cast<void>(handler.Delocate(asset.bytes.get(), asset.size, &asset.id));
    }
    void* first = nullptr;
    std::uint32_t firstSize = 0;
    if (!InjectedAssetAssetHandler::FindByFilename(nullptr, &first, &firstSize, nullptr) || first != nullptr) {
        std::abort();  // a blob outlived its unloading
    }
    return 0;
}
