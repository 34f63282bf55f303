// The debug console as the frame reaches it: hidden for the frame before a screen dump, and told when a
// dump fails. The application framework installs it when it has one; the frame checks for an empty slot.
#pragma once

#include "foundation/core/service.h"

class iDebugConsole {
public:
    virtual ~iDebugConsole() = default;
    [[nodiscard]] virtual bool GetActiveFlag() const = 0;
    virtual void SetActiveFlag(bool active) = 0;
    // One line of text on the console.
    virtual void Print(const char* line) = 0;
};
