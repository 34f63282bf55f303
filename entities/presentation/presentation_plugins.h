// The presentation text and bitmap plug-ins as the string-render module sees them: they join its lists
// when initialised, leave them when de-initialised, and draw themselves when it renders.
#pragma once
#include "foundation/maths/time.h"

struct sRenderView;

class PluginPresentationString {
public:
    PluginPresentationString() = default;
    virtual ~PluginPresentationString() = default;
    PluginPresentationString(const PluginPresentationString&) = delete;
    PluginPresentationString& operator=(const PluginPresentationString&) = delete;

    void Init();
    void DeInit();
    virtual void Render(sRenderView& view, const cTime& time) const = 0;
};

class PluginPresentationBitmap {
public:
    PluginPresentationBitmap() = default;
    virtual ~PluginPresentationBitmap() = default;
    PluginPresentationBitmap(const PluginPresentationBitmap&) = delete;
    PluginPresentationBitmap& operator=(const PluginPresentationBitmap&) = delete;

    void Init();
    void DeInit();
    virtual void Render(sRenderView& view, const cTime& time) const = 0;
};
