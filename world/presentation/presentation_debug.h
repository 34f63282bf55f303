// The presentation trace, which collects a line and drops it, and the debug object's state colours.
#pragma once
#include <cstdint>

#include "foundation/core/singleton.h"
#include "world/presentation/presentation_heap.h"

class PresentationBase;

namespace Presentation {

class Trace : public BasicSingleton<Trace> {
public:
    Trace() { SetInstance(this); }
    Trace& operator<<(const char* text);
    // Ends the line: the text is shown nowhere, whatever the level.
    void OutputString(long level);
    [[nodiscard]] const String& GetLine() const { return m_String; }

    String m_String;
    long m_OutputLevel = 0;
};

class Debug : public BasicSingleton<Debug> {
public:
    Debug() { SetInstance(this); }
    void DisplayHierarchy() {}
    // ARGB, alpha in the most significant byte.
    [[nodiscard]] static std::uint32_t MapStateToColour(unsigned long state);

    PresentationBase* m_myNode = nullptr;
    long m_HierarchyDisplayDepth = 0;
    long m_LineNumber = 0;
    long m_ColumnPosition = 0;
};

extern Trace m_TraceSingleton;
extern Debug m_DebugSingleton;

// The debug-print callback of the memory-card layer: shows nothing.
void DebugMessage(const char* format, ...);

}  // namespace Presentation
