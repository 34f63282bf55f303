// Builds the screens from static tables at start-up and drives the current one from the game-state
// controller's running tick and the render message. Flows (named links between screens) are kept as data.
#pragma once
#include <array>
#include <cstddef>

#include "foundation/core/singleton.h"
#include "framework/messages/event_handler.h"
#include "frontend/engine/screen/screen.h"

namespace FE {

struct ScreenImplementation {
    IScreenImplementation* m_pScreenImplementation = nullptr;
};

struct ScreenFlowData {
    const char* m_ScreenFlowName = nullptr;
    const char* m_SourceScreenName = nullptr;
    const char* m_DestinationScreenName = nullptr;
};

struct ScreenFlow {
    char m_Name[Screen::kNameSize] = {};
    Screen* m_pSourceScreen = nullptr;
    Screen* m_pDestScreen = nullptr;
};

inline constexpr std::size_t kScreenTableRows = 10;

extern const char* gpScreenName_Play;
extern ScreenImplementation gScreenImplementationList[kScreenTableRows];
extern ScreenImplementationAssignment gScreenImplementationAssignment[kScreenTableRows];
extern ScreenFlowData gScreenFlowData[kScreenTableRows];

class ScreenFlowController : public Singleton<ScreenFlowController>, public ZTS::CEventHandler {
public:
    static constexpr std::uint16_t kPriority = 0x8000;

    ScreenFlowController() = default;
    ~ScreenFlowController() override;

    // False (nothing built) when the assignment table assigns no screen.
    bool Initialise(const ScreenImplementation* implementations, const ScreenImplementationAssignment* assignments,
                    const ScreenFlowData* flows);
    void AddFlow(const char* name, const char* source, const char* destination);
    void LinkEvents();
    void HandleEvents(ZTS::CMsg& msg) override;
    // Only in the idle, paused, running, loading and level-loading game states.
    void Process();
    static void Render();

    [[nodiscard]] int ScreenCount() const { return m_ScreenCount; }
    [[nodiscard]] int FlowCount() const { return m_ScreenFlowCount; }
    [[nodiscard]] const ScreenFlow& Flow(int i) const { return m_ScreenFlow[static_cast<std::size_t>(i)]; }
    [[nodiscard]] Screen& ScreenAt(int i) { return m_Screen[static_cast<std::size_t>(i)]; }

private:
    [[nodiscard]] static bool StateRunsScreens();

    int m_ScreenCount = 0;
    std::array<Screen, kScreenTableRows> m_Screen{};
    std::array<ScreenFlow, kScreenTableRows> m_ScreenFlow{};
    int m_ScreenFlowCount = 0;
    bool mLinked = false;
};

}  // namespace FE
