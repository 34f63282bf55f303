// The per-call renderers of presentation texts and bitmaps, as far as the string-render module uses
// them: their debug materials and the switch that outlines text clip rectangles.
#pragma once

namespace StringRender {
class Renderer {
public:
    static void InitDebugMaterial() { ms_DebugMaterialReady = true; }
    static inline bool m_DebugRenderClipRect = false;  // outline each text's clip rectangle
    static inline bool ms_DebugMaterialReady = false;
};
}  // namespace StringRender

namespace BitmapRender {
class Renderer {
public:
    static void InitDebugMaterial() { ms_DebugMaterialReady = true; }
    static inline bool ms_DebugMaterialReady = false;
};
}  // namespace BitmapRender
