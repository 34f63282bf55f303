// What lower subsystems call of the front-end engine.
#pragma once
#include <cstdint>

#include "foundation/core/service.h"

class iFrontEndEngineServices {
public:
    virtual ~iFrontEndEngineServices() = default;
    // FE::FadeScreen::Fade: fades the whole-screen fade layer towards the alpha over the milliseconds.
    virtual void Fade(float targetAlpha, std::uint32_t milliseconds, bool showProgress) = 0;
    // FEInterface: the pointers 0-3 of the front end.
    [[nodiscard]] virtual bool GetPointerEnabled(std::int32_t pointer) const {
        (void)pointer;
        return false;
    }
    virtual void SetPointerEnabled(std::int32_t pointer, bool enabled) {
        (void)pointer;
        (void)enabled;
    }
    virtual void SetCurrentPointerEnabled(bool enabled) { (void)enabled; }
    // FEngine: pops dialog packages until none is left.
    virtual void PopAllDialogPackages() {}
    // cFEngManager's module switch (iModule::mIsModuleDisabled).
    virtual void SetModuleDisabled(bool disabled) { (void)disabled; }
    // FE::Subtitles::SetSubtitles: whether spoken lines show their text.
    virtual void SetSubtitles(bool on) { (void)on; }
};
