// Render surfaces: the colour and depth buffers of regions, kept in scene memory and found again by
// name, flags, size and formats, so a region made the same way every frame reuses its memory. An
// entry nobody asks for during two frames is freed.
#pragma once
#include <cstdint>

struct sRenderSurfaceEntry {
    static constexpr std::uint32_t kNoBuffer = 0xFFFFFFFFu;

    char m_Name[65];
    bool m_UsedThisFrame;
    bool m_UsedLastFrame;
    std::uint32_t m_dFlags;
    std::uint32_t m_dWidth, m_dHeight;
    std::uint32_t m_BackBufferFormat;  // kNoBuffer: no colour buffer
    std::uint32_t m_ZBufferFormat;     // kNoBuffer: no depth buffer
    void* m_pColourBufferMem;
    void* m_pOverlayAddress;  // the scene's shared copy buffers, not owned
    void* m_pOverlaySaveAddress;
    void* m_pZBufferMem;
    sRenderSurfaceEntry* pNext;
    sRenderSurfaceEntry* pPrev;
};

class RenderSurfaceManager {
public:
    // The entry matching all six values (marked used this frame), or a new one in front of the list.
    // Without scene memory for the record the program stops.
    static sRenderSurfaceEntry* AddEntry(const char* name, std::uint32_t flags, std::uint32_t width,
                                         std::uint32_t height, std::uint32_t colourFormat, std::uint32_t depthFormat);
    static void DeleteEntry(sRenderSurfaceEntry* entry);
    static void DestroySurfaceList();
    // Frame start: this frame's use becomes last frame's.
    static void AgeEntries();
    // Frame end: entries used in neither frame are deleted.
    static void FreeUnused();

    static inline sRenderSurfaceEntry* pSurfaceInfoList = nullptr;
    static inline sRenderSurfaceEntry* pLastSurfaceUsed = nullptr;
    static inline std::uint32_t s_DestroyCount = 0;
};
