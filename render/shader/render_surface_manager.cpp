/*
 * Keeps surface records in a doubly linked list and decides by two use flags how long they live.
 * AddEntry marks a matching record or builds a new one with its buffers, AgeEntries shifts the
 * marks at the frame's start, and FreeUnused passes records with neither mark to DeleteEntry.
 * Records and owned buffers come from the scene allocator, so it must still be there when they are
 * freed.
 */
#include "render/shader/render_surface_manager.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "platform/gx/gx.h"
#include "platform/os/os_report.h"
#include "render/shader/platform_trace.h"
#include "render/shader/scene.h"

namespace {

constexpr std::uint32_t kAntiAliasFlags = 0x400 | 0x800;

// Tags form a chain through their last member, and alignment 0 leaves the alignment tag out. A
// missing scene allocator looks like a failed allocation to the caller.
void* SceneAlloc(std::size_t size, const char* name, std::uint32_t alignment) {
    QV::Allocator::ITaggedAllocator* mem = Scene::SceneMem();
    if (mem == nullptr) {
        return nullptr;
    }
    const QV::TagValuePair align{QV::TagValuePair::kAlignment, alignment};
    const QV::TagValuePair tags{QV::TagValuePair::kName, reinterpret_cast<std::uintptr_t>(name),
                                alignment != 0 ? &align : nullptr};
    return mem->Alloc(size, &tags);
}

void SceneFree(void* block) {
    QV::Allocator::ITaggedAllocator* mem = Scene::SceneMem();
    if (mem != nullptr && block != nullptr) {
        mem->Free(block, 0);
    }
}

bool Aligned32(const void* p) {
    return (reinterpret_cast<std::uintptr_t>(p) & 31u) == 0;
}

}  // namespace

sRenderSurfaceEntry* RenderSurfaceManager::AddEntry(const char* name, std::uint32_t flags, std::uint32_t width,
                                                    std::uint32_t height, std::uint32_t cf, std::uint32_t zf) {
    // The comparison stops after 64 characters, as the stored copy does, so a longer name still
    // finds its record. A match returns with its buffers as they are, including null ones.
    for (sRenderSurfaceEntry* e = pSurfaceInfoList; e != nullptr; e = e->pNext) {
        if (std::strncmp(e->m_Name, name, sizeof e->m_Name - 1) == 0 && e->m_dFlags == flags && e->m_dWidth == width &&
            e->m_dHeight == height && e->m_BackBufferFormat == cf && e->m_ZBufferFormat == zf) {
            e->m_UsedThisFrame = true;
            return e;
        }
    }
    void* block = SceneAlloc(sizeof(sRenderSurfaceEntry), "RenderSurfaceManager::AddEntry::sRenderSurfaceEntry", 0);
    if (block == nullptr) {
        PlatformTrace("Error: Run out of scene mem for render surface entry allocation\n");
        OSPanic(__FILE__, __LINE__, "render surface entry");
    }
    // The empty braces zero the record, so pPrev is null at the front of the list and buffers that
    // are never allocated stay null for DeleteEntry.
    auto* e = new (block) sRenderSurfaceEntry{};
    std::snprintf(e->m_Name, sizeof e->m_Name, "%s", name);
    e->m_UsedThisFrame = true;
    e->m_dFlags = flags;
    e->m_dWidth = width;
    e->m_dHeight = height;
    e->m_BackBufferFormat = cf;
    e->m_ZBufferFormat = zf;
    e->pNext = pSurfaceInfoList;
    if (pSurfaceInfoList != nullptr) {
        pSurfaceInfoList->pPrev = e;
    }
    pSurfaceInfoList = e;

    // Both buffers use the RGBA8 size whatever their formats: 640 x 528 takes 1,351,680 bytes at
    // four bytes a texel.
    const std::uint32_t bytes = GXGetTexBufferSize(width, height, GX_TF_RGBA8, 0, 0);
    if (cf != sRenderSurfaceEntry::kNoBuffer) {
        if ((flags & kAntiAliasFlags) != 0) {
            e->m_pColourBufferMem = SceneAlloc(bytes, "RenderSurfaceManager::AddEntry::m_pColourBufferMem", 32);
            if (e->m_pColourBufferMem == nullptr) {
                PlatformTrace("WARNING - failed to allocate memory for pEntry->m_pColourBufferMem\n");
            }
        }
        // The overlay flag borrows the scene's copy buffers. Missing or misaligned ones are
        // reported, and the entry is still returned.
        if ((flags & 0x4000) != 0) {
            e->m_pOverlayAddress = Scene::TextureCopyBuffer;
            e->m_pOverlaySaveAddress = Scene::ZTextureCopyBuffer;
            if (e->m_pOverlayAddress == nullptr) {
                PlatformTrace("WARNING - failed to allocate memory for pEntry->m_pOverlayAddress\n");
            } else if (!Aligned32(e->m_pOverlayAddress)) {
                PlatformTrace("WARNING - pEntry->m_pOverlayAddress is not 32byte aligned - %p\n", e->m_pOverlayAddress);
            }
            if (e->m_pOverlaySaveAddress == nullptr) {
                PlatformTrace("WARNING - failed to allocate memory for pEntry->m_pOverlaySaveAddress\n");
            } else if (!Aligned32(e->m_pOverlaySaveAddress)) {
                PlatformTrace("WARNING - pEntry->m_pOverlaySaveAddress is not 32byte aligned - %p\n",
                              e->m_pOverlaySaveAddress);
            }
        }
    }
    if (zf != sRenderSurfaceEntry::kNoBuffer) {
        // A depth buffer is made for anti-aliased surfaces and for those with none of the child,
        // display and second child flags. Flags 0x10 alone get none and no warning, while 0x410
        // gets one aligned to 32 bytes.
        const bool attempted = (flags & (0x1 | 0x10 | 0x40)) == 0 || (flags & kAntiAliasFlags) != 0;
        if ((flags & (0x1 | 0x10 | 0x40)) == 0) {
            e->m_pZBufferMem = SceneAlloc(bytes, "RenderSurfaceManager::AddEntry::m_pZBufferMem", 0);
        } else if ((flags & kAntiAliasFlags) != 0) {
            e->m_pZBufferMem = SceneAlloc(bytes, "RenderSurfaceManager::AddEntry::m_pZBufferMem", 32);
        }
        if (attempted && e->m_pZBufferMem == nullptr) {
            PlatformTrace("WARNING - failed to allocate memory for pEntry->m_pZBufferMem\n");
        } else if (e->m_pZBufferMem != nullptr && !Aligned32(e->m_pZBufferMem)) {
            PlatformTrace("WARNING - pEntry->m_pZBufferMem is not 32byte aligned - %p\n", e->m_pZBufferMem);
        }
    }
    return e;
}

// Unlinks before freeing, and a null pPrev means the entry is the list's head. The overlay
// addresses are left alone because the scene owns them. The record was built by placement new, so
// its destructor is called by hand before its memory goes back.
void RenderSurfaceManager::DeleteEntry(sRenderSurfaceEntry* e) {
    PlatformTrace("RenderSurfaceManager::DeleteEntry - freeing surface %s\n", e->m_Name);
    if (e->pPrev != nullptr) {
        e->pPrev->pNext = e->pNext;
    } else {
        pSurfaceInfoList = e->pNext;
    }
    if (e->pNext != nullptr) {
        e->pNext->pPrev = e->pPrev;
    }
    if (pLastSurfaceUsed == e) {
        pLastSurfaceUsed = nullptr;
    }
    SceneFree(e->m_pColourBufferMem);
    SceneFree(e->m_pZBufferMem);
    e->~sRenderSurfaceEntry();
    SceneFree(e);
}

void RenderSurfaceManager::DestroySurfaceList() {
    ++s_DestroyCount;
    // DeleteEntry moves the head on, which ends the loop.
    while (pSurfaceInfoList != nullptr) {
        DeleteEntry(pSurfaceInfoList);
    }
    pLastSurfaceUsed = nullptr;
}

// A surface last asked for in frame 1 keeps m_UsedLastFrame through frame 2 and loses it at the
// start of frame 3, so FreeUnused deletes it at the end of frame 3.
void RenderSurfaceManager::AgeEntries() {
    for (sRenderSurfaceEntry* e = pSurfaceInfoList; e != nullptr; e = e->pNext) {
        e->m_UsedLastFrame = e->m_UsedThisFrame;
        e->m_UsedThisFrame = false;
    }
}

void RenderSurfaceManager::FreeUnused() {
    sRenderSurfaceEntry* e = pSurfaceInfoList;
    while (e != nullptr) {
        // Read before DeleteEntry, which frees the memory holding pNext.
        sRenderSurfaceEntry* const next = e->pNext;
        if (!e->m_UsedThisFrame && !e->m_UsedLastFrame) {
            DeleteEntry(e);
        }
        e = next;
    }
}
