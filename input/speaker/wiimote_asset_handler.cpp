/*
 * Checks loaded samples and files them with the remote speaker, so that a play request can find
 * them by hash. Init and DeInit both cut the path down with BaseName and then compare hashes,
 * because the speaker's name search also matches part of a longer name.
 */
#include "input/speaker/wiimote_asset_handler.h"

#include <cstring>

#include "foundation/core/service.h"
#include "input/speaker/wiimote_speaker.h"
#include "input/speaker/wiiwav_header.h"
#include "platform/os/os_report.h"

WiimoteAssetHandler g_WiimoteAssetHandler;

namespace wiimote_asset_handler {

const char* BaseName(const cVoskFileIdentifier* id) {
    // A missing identifier or name gives the empty string. Otherwise the result points into the
    // identifier's own string: "a/b\hit.wav" gives "hit.wav".
    const char* name = id != nullptr && id->mpFileName != nullptr ? id->mpFileName : "";
    const char* base = name;
    for (const char* p = name; *p != '\0'; ++p) {
        if (*p == '/' || *p == '\\') {
            base = p + 1;
        }
    }
    return base;
}

}  // namespace wiimote_asset_handler

bool WiimoteAssetHandler::Init(void* data, std::uint32_t size, cVoskFileIdentifier* id) {
    WiimoteSpeaker* speaker = WiimoteSpeaker::Instance();
    const char* base = wiimote_asset_handler::BaseName(id);
    const char* why = nullptr;
    if (!CheckWiiWav(data, size, &why)) {
        OSReport("WiiWAV %s refused: %s\n", base, why);
        return false;
    }
    // With no speaker the sample still counts as loaded; it is just not filed.
    if (speaker == nullptr) {
        return true;
    }
    const std::uint32_t hash = WiimoteSpeaker::HashName(base);
    SampleInfo* entry = speaker->FindByName(base);
    if (entry == nullptr) {
        speaker->AddSampleInfo(base, hash, data, size);
    } else if (entry->m_HashName == hash) {
        // Loading the same name again keeps its entry and swaps the data pointer.
        entry->m_pData = data;
    }
    return true;
}

bool WiimoteAssetHandler::DeInit(void*, std::uint32_t, cVoskFileIdentifier* id) {
    WiimoteSpeaker* speaker = WiimoteSpeaker::Instance();
    const char* base = wiimote_asset_handler::BaseName(id);
    SampleInfo* entry = speaker != nullptr ? speaker->FindByName(base) : nullptr;
    if (entry == nullptr) {
        return false;
    }
    // The entry found may only contain this name, so the hash decides whether it is cleared.
    if (entry->m_HashName == WiimoteSpeaker::HashName(base)) {
        speaker->ClearSample(entry);
    }
    return true;
}

void WiimoteAssetHandler_Init() {
    if (iVoskAssetHandlerRegistry* assets = Service<iVoskAssetHandlerRegistry>::Get()) {
        assets->AssetHandlerAdd(&g_WiimoteAssetHandler, "WiiWAV");
    }
}
