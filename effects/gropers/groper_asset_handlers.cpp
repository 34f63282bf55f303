/*
 * Turns the bytes of a loaded asset into registered gropers and bind groups, and takes them down
 * again. The binary handlers wrap the bytes in an image view, have them checked and relocated in
 * place, and report the view's error on a refusal. The text handlers parse the bytes into
 * separately allocated records, then overwrite the asset's first word with the record's address,
 * which is how DeInit finds it.
 */
#include "effects/gropers/groper_asset_handlers.h"

#include <cstdio>
#include <string>

#include "effects/gropers/groper_files.h"
#include "platform/os/os_report.h"

cGroperGpbHandler gGroperGpbHandler;
cGroperGbbHandler gGroperGbbHandler;

namespace GroperHandlerDetail {

// Falls back to the type and name hash when there is no file name: a hash of 0x1A2B with "groper"
// gives "groper 0x00001A2B".
std::string AssetName(const cVoskFileIdentifier* id, const char* type) {
    if (id != nullptr && id->mpFileName != nullptr) {
        return id->mpFileName;
    }
    char name[40];
    std::snprintf(name, sizeof name, "%s 0x%08X", type, id != nullptr ? id->mNameHash : 0u);
    return name;
}

// Null when the asset cannot hold one word, so the text handlers do not write past its end.
Groper::Bin::BeU32* FirstWord(void* data, std::uint32_t size) {
    return data != nullptr && size >= sizeof(Groper::Bin::BeU32) ? static_cast<Groper::Bin::BeU32*>(data) : nullptr;
}

}  // namespace GroperHandlerDetail

bool cGroperGpbHandler::Init(void* data, std::uint32_t size, cVoskFileIdentifier* id) {
    if (data == nullptr) {
        return false;
    }
    Image::ImageView view = Image::ImageView::InConsoleMemory(GroperHandlerDetail::AssetName(id, "groper"), data, size);
    if (Groper::GroperBinLoad(view) == nullptr) {
        OSReport("gropers: %s refused\n", view.Error().c_str());
        return false;
    }
    return true;
}

bool cGroperGpbHandler::DeInit(void* data, std::uint32_t, cVoskFileIdentifier*) {
    // The groper sits at the start of its asset, so the data pointer is the record. It is
    // detached, not freed.
    Groper::GroperBinUnLoad(static_cast<Groper::Bin::cGroper*>(data));
    return true;
}

bool cGroperGbbHandler::Init(void* data, std::uint32_t size, cVoskFileIdentifier* id) {
    if (data == nullptr) {
        return false;
    }
    Image::ImageView view =
        Image::ImageView::InConsoleMemory(GroperHandlerDetail::AssetName(id, "bind group"), data, size);
    if (Groper::BindGroupBinLoad(view) == nullptr) {
        OSReport("gropers: %s refused\n", view.Error().c_str());
        return false;
    }
    return true;
}

bool cGroperGbbHandler::DeInit(void* data, std::uint32_t, cVoskFileIdentifier*) {
    Groper::BindGroupBinUnLoad(static_cast<Groper::Bin::cGroperBindGroup*>(data));
    return true;
}

bool cGroperGprHandler::Init(void* data, std::uint32_t size, cVoskFileIdentifier*) {
    Groper::Bin::BeU32* const first = GroperHandlerDetail::FirstWord(data, size);
    if (first == nullptr) {
        return false;
    }
    std::uint32_t position = 0;
    // The store has to follow the parse, because it destroys the start of the text.
    first->Set(Groper::Bin::AddressOf(Groper::GroperTextLoad(static_cast<const char*>(data), size, position)));
    return true;
}

bool cGroperGprHandler::DeInit(void* data, std::uint32_t size, cVoskFileIdentifier*) {
    if (Groper::Bin::BeU32* const first = GroperHandlerDetail::FirstWord(data, size); first != nullptr) {
        Groper::GroperUnLoad(Groper::Bin::At<Groper::Bin::cGroper>(first->Get()));
        // With the word cleared, a repeated DeInit does not free the record twice.
        first->Set(0);
    }
    return true;
}

bool cGroperGbsHandler::Init(void* data, std::uint32_t size, cVoskFileIdentifier*) {
    Groper::Bin::BeU32* const first = GroperHandlerDetail::FirstWord(data, size);
    if (first == nullptr) {
        return false;
    }
    first->Set(Groper::Bin::AddressOf(Groper::BindGroupTextLoad(static_cast<const char*>(data), size)));
    return true;
}

bool cGroperGbsHandler::DeInit(void* data, std::uint32_t size, cVoskFileIdentifier*) {
    if (Groper::Bin::BeU32* const first = GroperHandlerDetail::FirstWord(data, size); first != nullptr) {
        Groper::BindGroupUnLoad(Groper::Bin::At<Groper::Bin::cGroperBindGroup>(first->Get()));
        first->Set(0);
    }
    return true;
}
