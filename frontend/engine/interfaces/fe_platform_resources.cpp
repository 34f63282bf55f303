// Resource requests of packages: textures with their materials on the front end's layer group, fonts
// matched by name with their outline companions, and packages hosted inside images.
#include <strings.h>
#include <cstring>

#include "framework/text/font_data_manager.h"
#include "frontend/engine/feng/fe_engine.h"
#include "frontend/engine/feng/fe_object.h"
#include "frontend/engine/feng/fe_package.h"
#include "frontend/engine/interfaces/fe_platform_renderer.h"
#include "frontend/engine/manager/fe_manager.h"
#include "render/framework/layer_manager.h"
#include "render/framework/text/font_render_services.h"
#include "render/shader/engine_material.h"
#include "render/shader/engine_texture_manager.h"

namespace {

constexpr std::uint32_t kTextureFlags = 0xC0000;
constexpr std::uint32_t kTextureMode = 1;

// A texture material the front end draws with: no depth, blended by source alpha.
std::int16_t RegisterImageMaterial(const std::int32_t texture, const std::uint32_t uniqueId) {
    // The material carries the image handle's number as its unique id, so callers must have the
    // handle before they register.
    const std::int16_t m = LayerManager::_Register_Material(texture, LayerManager::GROUP_DEFAULT_FE, 0, uniqueId, 1,
                                                            LayerManager::LT_TRANSPARENT, nullptr, 0);
    // A failed registration is passed back before any state is set on it. RegisterImage stores it
    // as it is, and UnregisterImage knows to skip it.
    if (m == EngineMaterialManager::INVALID_MATERIAL_HANDLE) {
        return m;
    }
    // With depth compare and depth write both off, images neither hide behind nor block each other
    // by depth; what lies on top follows from the order of drawing.
    EngineMaterialManager::SetZCompareEnable(m, false);
    EngineMaterialManager::SetZTestMode(m, ZDEPTHTEST_ALWAYS);
    EngineMaterialManager::SetZWriteEnable(m, false);
    EngineMaterialManager::SetAlphaBlendEnable(m, true);
    EngineMaterialManager::SetAlphaMode(m, BLENDMODE_SRCALPHA);
    EngineMaterialManager::SetTextureMode(m, kTextureMode);
    return m;
}

// Makes the two registrations that UnregisterImage gives back. The alternate material is set to
// the invalid handle explicitly, because UnregisterImage releases whatever else it finds there.
void RegisterImage(FEngImageHandle& h, const char* name, const std::uint32_t uniqueId) {
    h.texture = EngineTextureManager::Register_Texture(name, kTextureFlags);
    h.material = RegisterImageMaterial(h.texture, uniqueId);
    h.alternate_material = EngineMaterialManager::INVALID_MATERIAL_HANDLE;
}

// Releases what the entry holds but leaves the old numbers in it. The caller must then refill the
// entry, as ReloadResources does, or release it, as UnloadResources does; a second call on the
// same entry would release everything twice.
void UnregisterImage(FEngImageHandle& h) {
    EngineTextureManager::UnRegister_Texture(h.texture);
    if (h.material != EngineMaterialManager::INVALID_MATERIAL_HANDLE) {
        LayerManager::UnRegister_Material(h.material);
    }
    if (h.alternate_material != EngineMaterialManager::INVALID_MATERIAL_HANDLE) {
        LayerManager::UnRegister_Material(h.alternate_material);
    }
}

// Main font: the name itself or the name then "_"; companion: the name, anything, then "-1". Every
// loaded font is considered, whether or not the font map names it.
void MatchFonts(FEngFontHandle& h, const char* fileName) {
    const char* base = cFEInterfacePlatform::BaseName(fileName);
    const char* dot = std::strrchr(base, '.');
    // The extension is left out of the match: "menu.ttf" gives a length of 4, so only "menu" is
    // compared. A name without a dot is used whole.
    const std::size_t len = dot != nullptr ? static_cast<std::size_t>(dot - base) : std::strlen(base);
    const KRELL::FontDataManager* fonts = KRELL::FontDataManager::GetSingletonPtr();
    if (fonts == nullptr) {
        return;
    }
    for (int slot = 0; slot < KRELL::FontDataManager::kSlots; ++slot) {
        const KRELL::SFontResource& r = fonts->Slot(slot);
        // The length is bounded by the array's size, so a name that fills the array without a
        // terminator is still measured correctly.
        const std::size_t nameLen = strnlen(r.Name, KRELL::SFontResource::kNameSize);
        if (r.pData == nullptr || nameLen < len || strncasecmp(r.Name, base, len) != 0) {
            continue;
        }
        KRELL::RFW::cOrvikFont* font = KRELL::RFW::GetSlotFont(slot);
        // For "menu", the slots "menu" and "menu_b" both count as the main font and "menu24-1" as
        // the companion, while "menu24" is neither. The underscore test comes first, so "menu_b-1"
        // is a main font too. When several slots fit, the highest one wins, since each match
        // overwrites the last. Testing for equal length first also keeps Name[len] inside the
        // array.
        if (nameLen == len || r.Name[len] == '_') {
            h.font = font;
        } else if (nameLen >= 2 && std::strncmp(r.Name + nameLen - 2, "-1", 2) == 0) {
            h.effect = font;
        }
    }
    // This runs before the fallback below, so a companion takes metrics only from a main font
    // matched by name, not from the substitute.
    if (h.font != nullptr && h.effect != nullptr) {
        h.effect->CopyMetrics(h.font);
    }
    // With no match by name, the first loaded font stands in, so the text can still be laid out.
    // The slot number comes from the distance to slot 0, which relies on GetResource returning a
    // pointer into that same slot array.
    if (h.font == nullptr) {
        if (const KRELL::SFontResource* first = fonts->GetResource(0)) {
            h.font = KRELL::RFW::GetSlotFont(static_cast<int>(first - &fonts->Slot(0)));
        }
    }
}

}  // namespace

// Returns a pointer into the argument, not a copy, so the result lasts only as long as the given
// string. "ui/menu/logo.tga" gives "logo.tga", a name ending in a separator gives an empty string,
// and so does null.
const char* cFEInterfacePlatform::BaseName(const char* fileName) {
    if (fileName == nullptr) {
        return "";
    }
    const char* base = fileName;
    for (const char* p = fileName; *p != '\0'; ++p) {
        if (*p == '/' || *p == '\\') {
            base = p + 1;
        }
    }
    return base;
}

// Gives each image or font request a new entry in the handle table and writes its number back into
// the request. Requests of other types keep the Handle they came with. The result is true even
// when a material or font could not be found, so it says nothing about single requests.
bool cFEInterfacePlatform::LoadResources(FEPackage* /*package*/, const std::uint32_t count,
                                         FEResourceRequest* requests) {
    for (std::uint32_t i = 0; requests != nullptr && i < count; ++i) {
        FEResourceRequest& r = requests[i];
        if (r.Type == FEResourceType::kImage) {
            // The entry is added first because its number is also the material's unique id.
            const std::uint32_t handle = mHandles.AddImage();
            RegisterImage(*mHandles.Image(handle), BaseName(r.pFilename), handle);
            r.Handle = handle;
        } else if (r.Type == FEResourceType::kFont) {
            const std::uint32_t handle = mHandles.AddFont();
            MatchFonts(*mHandles.Font(handle), r.pFilename);
            r.Handle = handle;
        }
    }
    return true;
}

// Registers the images again inside their existing entries, so every FEImage that holds the number
// stays valid. Fonts are left as they were matched at load, and the result is false whether or not
// anything was reloaded.
bool cFEInterfacePlatform::ReloadResources(FEPackage* /*package*/, const std::uint32_t count,
                                           FEResourceRequest* requests) {
    for (std::uint32_t i = 0; requests != nullptr && i < count; ++i) {
        FEResourceRequest& r = requests[i];
        FEngImageHandle* h = r.Type == FEResourceType::kImage ? mHandles.Image(r.Handle) : nullptr;
        if (h != nullptr) {
            UnregisterImage(*h);
            RegisterImage(*h, BaseName(r.pFilename), r.Handle);
        }
    }
    return false;
}

void cFEInterfacePlatform::UnloadResources(FEPackage* /*package*/, const std::uint32_t count,
                                           FEResourceRequest* requests) {
    for (std::uint32_t i = 0; requests != nullptr && i < count; ++i) {
        FEResourceRequest& r = requests[i];
        // An image request with a non-zero UserParam is passed over, and its Handle stays as it
        // is.
        if (r.Type == FEResourceType::kImage && r.UserParam == 0) {
            if (FEngImageHandle* h = mHandles.Image(r.Handle)) {
                UnregisterImage(*h);
                mHandles.Release(r.Handle);
                r.Handle = 0;  // the number may be handed out again
            }
        } else if (r.Type == FEResourceType::kFont && r.Handle != 0) {
            // Only the table entry goes: MatchFonts borrowed the slots' fonts without registering
            // anything, so there is nothing else to give back.
            mHandles.Release(r.Handle);
            r.Handle = 0;
        }
    }
}

// Swaps the meaning of image->Handle: it comes in as a package-data handle and leaves as the
// handle of the loaded package. That is why a second call finds a package there and stops at the
// first test.
bool cFEInterfacePlatform::LoadImage(FEImage* image, FEObject* /*object*/) {
    if (image == nullptr || image->UserParam == 0 || mHandles.Package(image->Handle) != nullptr) {
        return true;  // nothing hosted, or already loaded
    }
    FEPackage* hosted = nullptr;
    const FEngPackageData* data = mHandles.PackageData(image->Handle);
    FEPackage* host = mHandles.Package(image->UserParam);
    FEngine* engine = gFEngManager.mpFEngine;
    if (data != nullptr && data->data != nullptr && engine != nullptr) {
        hosted = engine->LoadPackage(data->data, data->size, false);
    }
    if (hosted != nullptr) {
        // The hosted package takes its host's controllers and sits one priority above it: a host
        // at 4 gives 5. The mask keeps the value within 0 to 255. Without a host both values stay
        // as loaded.
        hosted->Controllers = host != nullptr ? host->Controllers : hosted->Controllers;
        hosted->Priority = host != nullptr ? (host->Priority + 1) & 0xFF : hosted->Priority;
        hosted->bExecuting = true;
        hosted->bErrorScreen = false;
        PackageWasLoaded(hosted);
        engine->PackList.AddPackage(hosted);
    }
    // When nothing could be loaded the Handle becomes 0, and the call still answers true.
    image->Handle = hosted != nullptr ? mHandles.AddPackage(hosted) : 0;
    return true;
}

void cFEInterfacePlatform::UnLoadImage(FEImage* image) {
    if (image == nullptr || image->UserParam == 0) {
        return;
    }
    // The package is looked up before its handle is released, since the number no longer leads to
    // it afterwards.
    FEPackage* hosted = mHandles.Package(image->Handle);
    mHandles.Release(image->Handle);
    if (hosted != nullptr && gFEngManager.mpFEngine != nullptr) {
        gFEngManager.mpFEngine->UnloadPackage(hosted);
    }
}

bool cFEInterfacePlatform::LoadAnimImage(FEObject* /*image*/, FEObject* /*object*/) {
    return true;
}

// Null for a null image and wherever the handle table has no image under that number, so callers
// must test the result.
FEngImageHandle* cFEInterfacePlatform::GetImageHandle(const FEImage* image) {
    return image != nullptr ? mHandles.Image(image->Handle) : nullptr;
}

void cFEInterfacePlatform::CopyHandleToImage(FEImage* image, const std::uint32_t handle) {
    if (image != nullptr) {
        image->Handle = handle;
    }
}
