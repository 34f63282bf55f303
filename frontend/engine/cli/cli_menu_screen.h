// The debug console's menu: an on-screen browser of the console's command tree, driven by the
// controllers. While it is shown, menu input belongs to it.
#pragma once
#include <cstddef>
#include <cstdint>

#include "frontend/engine/screen/screen.h"

namespace KRELL::Modules::CLI {
class CCLICommandRegInfo;
}

namespace FE {

// The debug console the menu writes its command line into and draws with. The game creates none.
class CLIConsole {
public:
    virtual ~CLIConsole() = default;
    [[nodiscard]] virtual bool GetActiveFlag() = 0;
    virtual void SetActiveFlag(bool on) = 0;
    virtual void SetMenuFlag(bool on) = 0;
    virtual void ClearCommandLine() = 0;
    virtual void AppendStringToCommandLine(const char* text) = 0;
    virtual void OnKeyEnter() = 0;
    // One line of the menu in the debug font.
    virtual void Print(float x, float y, std::uint32_t colour, float scale, const char* text) = 0;
    // The translucent backdrop over the whole region.
    virtual void Backdrop(std::uint32_t colour) = 0;
};

class CLIMenuObject : public ISharedObject {
public:
    using Node = KRELL::Modules::CLI::CCLICommandRegInfo;

    static constexpr std::uint32_t kToggleA = 0x8000u | 0x20000u | 0x10000u;
    static constexpr std::uint32_t kToggleB = 0x20000u | 0x8000u | 0x4000u;
    static constexpr int kRepeatDelay = 10;
    static constexpr std::size_t kLineSize = 256;

    void Initialise() override { m_bIsEnabled = false; }
    void DeInitialise() override {}
    int Activate(Screen* screen = nullptr);
    void DeActivate();
    int Process(Screen* screen, int layer) override;
    void Render(Screen* screen, int layer) override;

    void MenuUp();
    void MenuDown();
    void ProcessInputs(std::uint8_t controller);
    void UpdateCommandLine();
    // The path of a node below the parser's root: names joined by ".".
    static void FormatPath(const Node* node, char* out, std::size_t size);

    void SetEnabled(bool on) { m_bIsEnabled = on; }
    static void SetConsole(CLIConsole* console) { s_pConsole = console; }

    bool m_bActive = false;
    static inline int m_DelayedActivate = -1;
    static inline Node* pCurrentCommand = nullptr;

private:
    bool m_bLeftYJoystickReleased = false;
    bool m_bLeftXJoystickReleased = false;
    bool m_bIsEnabled = false;
    int m_UpRepeat = 0;
    int m_DownRepeat = 0;

    static inline CLIConsole* s_pConsole = nullptr;
};

extern CLIMenuObject gCLIMenuScreenImp;

}  // namespace FE
