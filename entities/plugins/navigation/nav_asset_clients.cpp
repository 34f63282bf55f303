/*
 * Turns loaded navigation assets into registrations with the navigation service and withdraws them
 * on unload. A static mesh gets its zone and cell from its file name and is registered over the
 * asset's own data; a dynamic mesh is first copied into the client's storage and registered from
 * there. The ids, slot and copy pointer that OnLoad leaves behind are what OnUnLoad works from.
 */
#include "entities/plugins/navigation/nav_asset_clients.h"

#include <cstring>
#include <string_view>

#include "entities/navigation_services.h"
#include "platform/os/os_report.h"
#include "render/framework/visibility/visibility.h"

namespace {

constexpr std::size_t kNameSize = Nav::kNameSize;

// The view points into the identifier's own string, so it must not outlive it. Only a backslash
// separates folders: maps\hall.nav gives hall.nav, while a null identifier or name gives an empty
// view.
[[nodiscard]] std::string_view BaseName(const cVoskFileIdentifier* id) {
    const char* path = id != nullptr && id->mpFileName != nullptr ? id->mpFileName : "";
    const std::string_view name(path);
    const std::size_t slash = name.find_last_of('\\');
    return slash == std::string_view::npos ? name : name.substr(slash + 1);
}

// Copies a name into out (kNameSize bytes); false, with a diagnostic, when it does not fit.
[[nodiscard]] bool CopyName(std::string_view name, char (&out)[kNameSize], const char* client) {
    // Equality is refused too, since the terminator needs a byte: 47 characters fit, 48 do not.
    if (name.size() >= kNameSize) {
        OSReport("%s::OnLoad - ERROR name of %u characters, %u at most: %.*s\n", client,
                 static_cast<unsigned>(name.size()), static_cast<unsigned>(kNameSize - 1),
                 static_cast<int>(name.size()), name.data());
        return false;
    }
    name.copy(out, name.size());
    out[name.size()] = 0;
    return true;
}

}  // namespace

void cPluginNavMeshAssetClient::OnLoad(void* data, std::uint32_t size, cVoskFileIdentifier* id) {
    // Reset before the early returns, so a refused dynamic load leaves a null copy pointer and
    // OnUnLoad then touches neither the service nor the storage.
    m_ZoneId = 0xFFFFFFFFu;
    m_CellId = 0xFFFFFFFFu;
    m_pDynamicCopy = nullptr;
    m_SlotId = -1;
    iNavigationServices* nav = Service<iNavigationServices>::Get();
    if (nav == nullptr) {
        return;
    }
    const std::string_view base = BaseName(id);
    char meshName[kNameSize] = {};
    void* body = data;
    if (m_Dynamic) {
        if (!CopyName(base, meshName, "cPluginNavMeshAssetClient")) {
            return;
        }
        if (size > kStorageSize) {
            OSReport("cPluginNavMeshAssetClient::OnLoad - ERROR dynamic mesh %s of %u bytes, %u at most\n", meshName,
                     static_cast<unsigned>(size), static_cast<unsigned>(kStorageSize));
            return;
        }
        std::memcpy(m_DynamicMeshStorageArea, data, size);
        m_pDynamicCopy = m_DynamicMeshStorageArea;
        m_Size = size;
        // From here on the copy's address stands for the mesh, both in the registration and in the
        // slot search after it.
        body = m_pDynamicCopy;
    } else {
        // Keeps the unsigned subtraction below from wrapping. Exactly 15 characters pass and give
        // an empty cell name; 19 characters leave 19 - 11 - 4 = 4.
        if (base.size() < kPrefixLength + kExtensionLength) {
            OSReport(
                "cPluginNavMeshAssetClient::OnLoad - ERROR file name %.*s shorter than its %u-character prefix "
                "and %u-character extension\n",
                static_cast<int>(base.size()), base.data(), static_cast<unsigned>(kPrefixLength),
                static_cast<unsigned>(kExtensionLength));
            return;
        }
        const std::string_view cell = base.substr(kPrefixLength, base.size() - kPrefixLength - kExtensionLength);
        if (!CopyName(cell, meshName, "cPluginNavMeshAssetClient")) {
            return;
        }
        const Visibility::VisibilityModule& vis = Visibility::VisibilityModule::msSingleton;
        const Visibility::Level* level = vis.GetLevel();
        // Zero-filled so that strcat has an empty string to extend when there is no level. ZONE_,
        // 47 characters and the terminator take 53 of the 56 bytes.
        char zoneName[8 + kNameSize] = {};
        if (level != nullptr) {
            std::strcpy(zoneName, "ZONE_");
        }
        std::strcat(zoneName, meshName);
        const Visibility::Zone* zone = vis.FindZone(zoneName);
        const Visibility::Cell* found = nullptr;
        if (zone != nullptr) {
            m_ZoneId = static_cast<std::uint32_t>(level->GetIndex(zone));
            const char* recordName = level->Name(zone->mName);
            // Skips the five characters of ZONE_ in the level's own record of the name. In a
            // shorter name that step would pass the terminator, so no cell is looked up.
            found = std::strlen(recordName) >= 5 ? vis.FindCell(recordName + 5) : nullptr;
        } else {
            found = vis.FindCell(meshName);
        }
        // A mesh without a cell is still registered, under kNoCell (0x7FFF), which differs from
        // the 0xFFFFFFFF set at the start of a load.
        m_CellId = found != nullptr ? static_cast<std::uint32_t>(level->GetIndex(found)) : Nav::kNoCell;
    }
    nav->RegisterNavigation(m_ZoneId, m_CellId, m_Dynamic, m_UpHeightDistance, m_Height, m_AdvancedHeight, meshName,
                            body, size);
    m_SlotId = nav->FindSlotIndex(body);
}

void cPluginNavMeshAssetClient::OnUnLoad(void* /*data*/, std::uint32_t /*size*/, cVoskFileIdentifier* /*id*/) {
    iNavigationServices* nav = Service<iNavigationServices>::Get();
    if (!m_Dynamic) {
        if (nav != nullptr) {
            nav->UnRegisterNavigation(m_ZoneId, m_CellId);
        }
    } else if (m_pDynamicCopy != nullptr) {
        if (nav != nullptr) {
            // The slot has to be given up before the storage it was registered over is overwritten
            // below.
            nav->UnRegisterNavigation(m_SlotId);
        }
        std::memset(m_DynamicMeshStorageArea, kUnloadedFill, m_Size);
        m_pDynamicCopy = nullptr;
    }
    m_CellId = 0xFFFFFFFFu;
}

void cPluginNavWorldAssetClient::OnLoad(void* data, std::uint32_t size, cVoskFileIdentifier* id) {
    iNavigationServices* nav = Service<iNavigationServices>::Get();
    const std::string_view base = BaseName(id);
    char name[kNameSize] = {};
    if (nav == nullptr) {
        return;
    }
    // A length below 4 would wrap in the unsigned subtraction below. World.nav gives the map name
    // World.
    if (base.size() < cPluginNavMeshAssetClient::kExtensionLength) {
        OSReport("cPluginNavWorldAssetClient::OnLoad - ERROR file name %.*s shorter than its extension\n",
                 static_cast<int>(base.size()), base.data());
        return;
    }
    if (!CopyName(base.substr(0, base.size() - cPluginNavMeshAssetClient::kExtensionLength), name,
                  "cPluginNavWorldAssetClient")) {
        return;
    }
    nav->RegisterWorldMap(name, data, size);
}

void cPluginNavWorldAssetClient::OnUnLoad(void* /*data*/, std::uint32_t /*size*/, cVoskFileIdentifier* /*id*/) {
    if (iNavigationServices* nav = Service<iNavigationServices>::Get()) {
        nav->UnRegisterWorldMap();
    }
}
