// The loading screen: waits for the chosen board's graphical theme to stream in, rebinds the front end to
// it and then switches to the package named in its data. A theme that cannot be loaded is not waited for:
// the main board's theme is asked for again and the board choice comes back with a notice.
#pragma once
#include "frontend/screens/fe_menu_screen.h"

struct LoadingScreenData {
    void Clear() { m_SwitchToPackage = nullptr; }
    const char* m_SwitchToPackage = nullptr;  // not owned
};

class LoadingScreen : public cFeMenuScreen {
public:
    static constexpr const char* kPackage = "Loading.fng";
    static constexpr const char* kBoardChoicePackage = "SelectBoard.fng";

    using DialogData = LoadingScreenData;
    static inline DialogData sm_DialogData;  // filled by the caller before the package is shown

    explicit LoadingScreen(const ScreenConstructorData& data) : cFeMenuScreen(data) {}

    void Initialize() override;
    void Update() override;

private:
    void ReturnToBoardChoice();

    bool m_WaitOneMoreUpdate = false;
    bool m_bReturning = false;  // the chosen theme failed; the main board's theme is loading instead
};

[[nodiscard]] cFeMenuScreen* CreateLoadingScreen(const ScreenConstructorData& data);
