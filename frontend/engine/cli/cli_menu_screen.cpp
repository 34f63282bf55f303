/*
 * Lets controllers walk the command tree and keeps the dotted path of the selected command on the
 * console's command line. Process handles the delayed start, the toggle buttons and closing, then
 * passes the controllers in turn to ProcessInputs, which moves pCurrentCommand; Render lists
 * commands from that same node on. The selection is static, so it survives closing and reopening.
 * Without a console from SetConsole the menu cannot stay open, because Process closes it before it
 * reads any movement.
 */
#include "frontend/engine/cli/cli_menu_screen.h"

#include <cstdio>
#include <cstring>

#include "framework/commands/command_parser.h"
#include "input/input_manager.h"
#include "render/shader/render_region.h"
#include "render/shader/render_region_manager.h"
#include "world/cli_menu_services.h"

namespace FE {

namespace {

constexpr std::uint32_t kUpHeld = 0x80000000u;
constexpr std::uint32_t kUpPressed = 0x40000000u;
constexpr std::uint32_t kDownHeld = 0x20000000u;
constexpr std::uint32_t kDownPressed = 0x10000000u;
// kParent, kChild and kEnter act only when both of their bits are set in the word.
constexpr std::uint32_t kParent = 0x08000000u | 0x04000000u;
constexpr std::uint32_t kChild = 0x02000000u | 0x01000000u;
constexpr std::uint32_t kEnter = 0x00800000u | 0x00400000u;
constexpr std::uint32_t kMenuGrey = 0x80808080u;
constexpr std::uint32_t kMenuSelected = 0x80008000u;

const CLIMenuObject::Node* Root() {
    const auto* parser = KRELL::Modules::CLI::cCommandParser::GetSingletonPtr();
    return parser != nullptr ? parser->Root() : nullptr;
}

// Gives 0 when no valid region is active; Render's limit is then -40, so its first row at 115 is
// already past it and no command is listed.
float RegionHeight() {
    const long active = RenderRegionManager::active_RenderRegion;
    return active >= 0 && active < RenderRegionManager::kMaxRegions
               ? static_cast<float>(RenderRegionManager::RenderRegionList[active].VirtualHeight)
               : 0.0f;
}

}  // namespace

CLIMenuObject gCLIMenuScreenImp;

namespace {

class cCLIMenuServices final : public iCLIMenuServices {
public:
    [[nodiscard]] bool IsActive() const override { return gCLIMenuScreenImp.m_bActive; }
    void DeActivate() override { gCLIMenuScreenImp.DeActivate(); }
};

cCLIMenuServices gCLIMenuServices;

// Initialising this constant installs the service during static initialisation. It has to stay
// below gCLIMenuServices, since objects in one source file are initialised in order of definition.
const bool s_CLIMenuInstalled = [] {
    (void)Service<iCLIMenuServices>::Install(&gCLIMenuServices);
    return true;
}();

}  // namespace

int CLIMenuObject::Activate(Screen* /*screen*/) {
    m_bActive = true;
    m_bLeftYJoystickReleased = true;
    m_bLeftXJoystickReleased = true;
    // A selection left from an earlier opening is kept; only an empty one starts at the root's
    // first child.
    if (pCurrentCommand == nullptr) {
        if (const Node* root = Root()) {
            pCurrentCommand = root->FirstChild();
        }
    }
    if (s_pConsole != nullptr) {
        s_pConsole->SetMenuFlag(true);
        // Process closes the menu as soon as it finds this flag clear, so it has to be raised
        // here.
        s_pConsole->SetActiveFlag(true);
    }
    UpdateCommandLine();
    return 1;
}

void CLIMenuObject::DeActivate() {
    m_bActive = false;
    if (s_pConsole != nullptr) {
        s_pConsole->SetActiveFlag(false);
        s_pConsole->SetMenuFlag(false);
    }
}

// Climbs from the node towards the root and puts each parent's name in front, so "b" under "a"
// gives "b" and then "a.b". The root's own name is left out, and the root itself gives an empty
// text. A path that is too long loses its end, not its beginning.
void CLIMenuObject::FormatPath(const Node* node, char* out, const std::size_t size) {
    if (out == nullptr || size == 0) {
        return;
    }
    out[0] = 0;
    const Node* root = Root();
    char rest[kLineSize] = {};
    for (const Node* n = node; n != nullptr && n != root; n = n->GetParentCommand()) {
        const char* name = n->GetName() != nullptr ? n->GetName() : "";
        if (out[0] == 0) {
            std::snprintf(rest, sizeof rest, "%s", name);
        } else {
            // The joined text is built in rest because snprintf must not read from the buffer it
            // writes to.
            std::snprintf(rest, sizeof rest, "%s.%s", name, out);
        }
        std::snprintf(out, size, "%s", rest);
    }
}

void CLIMenuObject::UpdateCommandLine() {
    if (s_pConsole == nullptr) {
        return;
    }
    char line[kLineSize];
    FormatPath(pCurrentCommand, line, sizeof line);
    s_pConsole->ClearCommandLine();
    s_pConsole->AppendStringToCommandLine(line);
}

// Siblings are linked forwards only, so the one before is found by walking from the first child.
// With A, B and C, going up from B gives A; from A no predecessor turns up and the walk's last
// node, C, is taken.
void CLIMenuObject::MenuUp() {
    Node* current = pCurrentCommand;
    if (current == nullptr || current->GetParentCommand() == nullptr) {
        return;
    }
    Node* first = current->GetParentCommand()->FirstChild();
    Node* previous = nullptr;
    Node* last = first;
    for (Node* n = first; n != nullptr; n = n->NextCommand()) {
        if (n->NextCommand() == current) {
            previous = n;
        }
        last = n;
    }
    pCurrentCommand = previous != nullptr ? previous : last;
}

void CLIMenuObject::MenuDown() {
    Node* current = pCurrentCommand;
    if (current == nullptr || current->GetParentCommand() == nullptr) {
        return;
    }
    pCurrentCommand =
        current->NextCommand() != nullptr ? current->NextCommand() : current->GetParentCommand()->FirstChild();
}

void CLIMenuObject::ProcessInputs(const std::uint8_t controller) {
    const std::uint32_t word = MenuInputBits(InputManager::GetControllerMenuInput(controller));
    bool moved = false;
    // A fresh press moves at once and restarts the count. While held without a press, nine calls
    // only count, the tenth moves, and so does each held call after it, because the counter is not
    // reset by a repeat.
    const auto repeat = [&](const std::uint32_t held, const std::uint32_t pressed, int& counter, auto move) {
        if ((word & held) == 0) {
            counter = 0;
            return;
        }
        if ((word & pressed) != 0) {
            counter = 0;
            move();
            moved = true;
        } else if (++counter >= kRepeatDelay) {
            move();
            moved = true;
        }
    };
    repeat(kUpHeld, kUpPressed, m_UpRepeat, [this] { MenuUp(); });
    repeat(kDownHeld, kDownPressed, m_DownRepeat, [this] { MenuDown(); });
    if ((word & kParent) == kParent && pCurrentCommand != nullptr) {
        Node* parent = pCurrentCommand->GetParentCommand();
        // A parent without a name is not entered, as Render would have no row for it.
        if (parent != nullptr && parent->GetName() != nullptr) {
            pCurrentCommand = parent;
            moved = true;
        }
    }
    if ((word & kChild) == kChild && pCurrentCommand != nullptr && pCurrentCommand->FirstChild() != nullptr) {
        pCurrentCommand = pCurrentCommand->FirstChild();
        moved = true;
    }
    if ((word & kEnter) == kEnter && s_pConsole != nullptr) {
        s_pConsole->OnKeyEnter();
    }
    if (moved) {
        UpdateCommandLine();
    }
}

int CLIMenuObject::Process(Screen* screen, int /*layer*/) {
    // Counts down once per call and rests at -1: a value of 2 activates on the third call, 0 on
    // the next one.
    if (m_DelayedActivate > -1 && --m_DelayedActivate < 0) {
        (void)Activate(screen);
    }
    if (m_bIsEnabled) {
        for (std::uint8_t c = 0; c < InputManager::kControllers; ++c) {
            const std::uint32_t word = MenuInputBits(InputManager::GetControllerMenuInput(c));
            if ((word & kToggleA) == kToggleA || (word & kToggleB) == kToggleB) {
                if (m_bActive) {
                    DeActivate();
                } else {
                    (void)Activate(screen);
                }
                // One toggle per call; a second controller holding the same buttons would
                // otherwise switch the menu straight back.
                break;
            }
        }
    }
    if (m_bActive && (s_pConsole == nullptr || !s_pConsole->GetActiveFlag())) {
        DeActivate();
    }
    if (!m_bActive) {
        return 1;
    }
    for (std::uint8_t c = 0; c < InputManager::kControllers; ++c) {
        ProcessInputs(c);
        // The first controller with any menu bit set ends the loop with 0, even if the menu has no
        // use for that bit.
        if (MenuInputBits(InputManager::GetControllerMenuInput(c)) != 0) {
            return 0;
        }
    }
    return 1;
}

void CLIMenuObject::Render(Screen* /*screen*/, int /*layer*/) {
    if (!m_bActive || s_pConsole == nullptr) {
        return;
    }
    s_pConsole->Backdrop(0x60000000u);
    char banner[kLineSize];
    std::snprintf(banner, sizeof banner, "Build: RELEASE on %s at %s", __DATE__, __TIME__);
    s_pConsole->Print(35.0f, 44.0f, kMenuGrey, 1.9f, banner);
    const float limit = RegionHeight() - 40.0f;
    float y = 115.0f;
    // The selected command is the top row and its later siblings follow; nameless ones take no
    // space. For a region 480 high the limit is 440, which leaves room for 14 rows, from 115 to
    // 440 in steps of 25.
    for (const Node* n = pCurrentCommand; n != nullptr && y <= limit; n = n->NextCommand()) {
        if (n->GetName() == nullptr) {
            continue;
        }
        const bool selected = n == pCurrentCommand;
        if (selected) {
            s_pConsole->Print(25.0f, y, kMenuSelected, 1.4f, ">");
        }
        s_pConsole->Print(35.0f, y, selected ? kMenuSelected : kMenuGrey, 1.4f, n->GetName());
        y += 25.0f;
    }
}

}  // namespace FE
