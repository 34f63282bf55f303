// Navigation bodies: the first four bytes (big-endian) give the length of a mesh body, the rest after it
// is a world map. Both are registered; then vertical segments are cast over the mesh's box, heights and
// zones are asked for, and everything is released.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/os/os_report.h"
#include "world/navigation_manager/navigation_manager.h"

// Splits the input into a navigation mesh and a world map, registers the mesh twice, once static
// and once dynamic, and queries both. The manager is static, so what one run registers would still
// be there in the next; the closing loop and UnRegisterWorldMap empty it again. Ray casts and the
// connection calls need a slot for the mesh and are skipped when it was not taken, while the
// height, zone and world connection queries run either way, so they also meet a manager with
// nothing loaded.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Host::ReportCapture quiet;
    static NavigationManager nav;
    if (size < 4) {
        return 0;
    }
    // Bytes 00 00 01 00 give 256. Each byte is widened before the shift, so a high first byte does
    // not overflow an int.
    const std::size_t meshSize = static_cast<std::size_t>(data[0]) << 24 | static_cast<std::size_t>(data[1]) << 16 |
                                 static_cast<std::size_t>(data[2]) << 8 | data[3];
    const std::size_t rest = size - 4;
    // A declared length beyond the input takes all that is left, and the world map is then empty.
    const std::size_t cut = meshSize < rest ? meshSize : rest;
    std::vector<std::uint8_t> mesh(data + 4, data + 4 + cut);
    // The dynamic registration gets its own buffer, because slots are looked up below by the
    // address of their data.
    std::vector<std::uint8_t> copy = mesh;
    std::vector<std::uint8_t> world(data + 4 + cut, data + size);

    nav.RegisterNavigation(1, 2, false, 0.5f, 1.0f, 1.0f, "fuzz", mesh.data(), static_cast<std::uint32_t>(mesh.size()));
    nav.RegisterNavigation(1, 2, true, 0.5f, 1.0f, 1.0f, "fuzz", copy.data(), static_cast<std::uint32_t>(copy.size()));
    nav.RegisterWorldMap("fuzz", world.data(), static_cast<std::uint32_t>(world.size()));

    const std::int32_t slot = nav.FindSlotIndex(mesh.data());
    if (slot >= 0) {
        const Nav::NavHeader& header = *nav.Slot(slot).m_pHeader;
        const float x0 = header.m_Min.x;
        const float z0 = header.m_Min.z;
        const float x1 = header.m_Max.x;
        const float z1 = header.m_Max.z;
        // Both ends are included, so the 25 segments also fall exactly on the edges and corners of
        // the box.
        for (int i = 0; i <= 4; ++i) {
            for (int j = 0; j <= 4; ++j) {
                const float x = x0 + (x1 - x0) * static_cast<float>(i) / 4.0f;
                const float z = z0 + (z1 - z0) * static_cast<float>(j) / 4.0f;
                NavRayData ray;
                ClearNavRayData(ray);
                ray.m_p1 = cVector(x, 100.0f, z, 1.0f);
                ray.m_p2 = cVector(x, -100.0f, z, 1.0f);
                ray.m_CanSeeSpecial = (i + j) % 2 == 0;
                const std::int32_t hit = nav.RayCast(0, ray);
                cVector point;
                (void)nav.DoesRayIntersect(ray.m_p1, ray.m_p2, point, hit);
                (void)nav.GetNavVertices(hit);
            }
        }
        const std::int32_t dynamicSlot = nav.FindSlotIndex(copy.data());
        cMatrix move;
        move.BuildTranslation(cVector(1.0f, 2.0f, 3.0f));
        nav.UpdateNavigation(dynamicSlot, move);
        nav.ConnectDynamicSlot(dynamicSlot);
        nav.ConnectSpecialTriangles(slot);
        nav.DisconnectSpecialTriangles(slot);
    }
    (void)nav.GetUpHeightForCellId(2);
    (void)nav.GetBaseHeightForCellId(2);
    (void)nav.GetAdvancedHeightForCellId(0x3500);
    nav.ChangeWorldConnectionStatus(true, Nav::kNoCell, cVector(0.0f, 0.0f, 0.0f));
    nav.ChangePortraitWorldConnectionStatus(false, Nav::kNoCell, Nav::kNoCell, cVector(0.0f, 0.0f, 0.0f));
    (void)nav.GetZoneInfo(nav.GetZoneId(Nav::kNoCell));

    for (std::int32_t i = 0; i < NavigationManager::kSlots; ++i) {
        const NavigationSlot& s = nav.Slot(i);
        // A dynamic slot is released by its index, a static one by its zone and cell.
        if (s.m_InUse && s.m_Dynamic) {
            nav.UnRegisterNavigation(i);
        } else if (s.m_InUse) {
            nav.UnRegisterNavigation(s.m_ZoneId, s.m_CellId);
        }
    }
    nav.UnRegisterWorldMap();
    return 0;
}
