#include "effects/pyra_runtime/pyra_asset_handlers.h"

#include <cstdio>
#include <string>

#include "effects/pyra_runtime/particle_effect_manager.h"
#include "effects/pyra_runtime/pyra_fx.h"
#include "effects/pyra_runtime/pyra_image_load.h"
#include "platform/os/os_address_space.h"
#include "platform/os/os_report.h"

cPyraPebHandler gPyraPebHandler;
cPyraPefHandler gPyraPefHandler;

namespace Pyra {
namespace {

// The asset's path when it has one, else its name hash.
std::string AssetName(const cVoskFileIdentifier* id) {
    if (id != nullptr && id->mpFileName != nullptr) {
        return id->mpFileName;
    }
    char name[32];
    std::snprintf(name, sizeof name, "effect 0x%08X", id != nullptr ? id->mNameHash : 0u);
    return name;
}

}  // namespace
}  // namespace Pyra

bool cPyraPebHandler::Init(void* data, std::uint32_t size, cVoskFileIdentifier* id) {
    if (data == nullptr || size < sizeof(Pyra::Bin::BeU32)) {
        return true;
    }
    Image::ImageView view = Image::ImageView::InConsoleMemory(Pyra::AssetName(id), data, size);
    Pyra::Bin::cPyraEffectDefinition* def = Pyra::ImageLoad(view);
    if (def == nullptr) {
        OSReport("effects: %s refused\n", view.Error().c_str());
    } else if (cPyraFX::IsEnabled()) {
        Pyra::DefinitionStart(def);
    }
    static_cast<Pyra::Bin::BeU32*>(data)->Set(def != nullptr ? Host::AddressSpace::ToConsole(def) : 0);
    return true;
}

bool cPyraPebHandler::DeInit(void* data, std::uint32_t, cVoskFileIdentifier*) {
    // The asset manager passes no size here. A loaded image's first word names the image itself; anything
    // else is a refused or unloaded asset.
    if (data != nullptr && static_cast<Pyra::Bin::BeU32*>(data)->Get() == Host::AddressSpace::ToConsole(data)) {
        Pyra::DefinitionStop(static_cast<Pyra::Bin::cPyraEffectDefinition*>(data));
    }
    return true;
}
