// Draws the registered presentation texts, then the registered bitmaps, once per render view.
#pragma once

#include "entities/presentation/presentation_plugins.h"
#include "framework/modules/module.h"
#include "world/presentation/presentation_heap.h"

namespace StringRender {

class Manager final : public iModule {
public:
    [[nodiscard]] const char* GetpModuleName() const override { return "StringRenderManager"; }
    eCallResult Init() override;
    eCallResult DeInit() override { return eCALL_SUCCESS; }
    eCallResult SimUpdate(const cTime& /*time*/) override { return eCALL_SUCCESS; }
    // Every text before any bitmap, each at the real-time clock's current value.
    eCallResult Render(sRenderView& view, const cTime& time) override;

    void AddString(PluginPresentationString* string) { m_Strings.push_back(string); }
    void RemoveString(PluginPresentationString* string) { m_Strings.remove(string); }
    void AddBitmap(PluginPresentationBitmap* bitmap) { m_Bitmaps.push_back(bitmap); }
    void RemoveBitmap(PluginPresentationBitmap* bitmap) { m_Bitmaps.remove(bitmap); }

    static Manager m_Singleton;

private:
    Presentation::List<PluginPresentationString*> m_Strings;
    Presentation::List<PluginPresentationBitmap*> m_Bitmaps;
};

}  // namespace StringRender
