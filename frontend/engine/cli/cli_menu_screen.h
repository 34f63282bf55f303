// The debug console's menu screen: while it is shown, menu input belongs to it.
#pragma once

namespace FE {

class CLIMenuObject {
public:
    void Activate() { m_bActive = true; }
    void DeActivate() { m_bActive = false; }

    bool m_bActive = false;
};

inline CLIMenuObject gCLIMenuScreenImp;

}  // namespace FE
