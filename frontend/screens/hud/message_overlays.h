// Screens whose content is almost all in their packages: the presenter's and the mid-screen message
// overlays, which copy the in-game message box's current title and text into their own text objects
// on every update, and the dice-roll round, final-scores and icon-variation screens, which add nothing.
#pragma once
#include "frontend/screens/fe_menu_screen.h"

class cFeMessageOverlay : public cFeMenuScreen {
public:
    cFeMessageOverlay(const ScreenConstructorData& data, bool copiesTitle)
        : cFeMenuScreen(data), mCopiesTitle(copiesTitle) {}
    void Initialize() override;
    void UpdateStrings() override;

private:
    bool mCopiesTitle;
};

class cFeMrV_v1 final : public cFeMessageOverlay {
public:
    explicit cFeMrV_v1(const ScreenConstructorData& data) : cFeMessageOverlay(data, true) {}
};
class cFeMrV_v2 final : public cFeMessageOverlay {
public:
    explicit cFeMrV_v2(const ScreenConstructorData& data) : cFeMessageOverlay(data, true) {}
};
class cFeMrV_v3 final : public cFeMessageOverlay {
public:
    explicit cFeMrV_v3(const ScreenConstructorData& data) : cFeMessageOverlay(data, true) {}
};
class cFeMrV_v4 final : public cFeMessageOverlay {
public:
    explicit cFeMrV_v4(const ScreenConstructorData& data) : cFeMessageOverlay(data, true) {}
};
class cFeMessage_Flash final : public cFeMessageOverlay {
public:
    explicit cFeMessage_Flash(const ScreenConstructorData& data) : cFeMessageOverlay(data, true) {}
};
class cFeMessage_NoFlash final : public cFeMessageOverlay {
public:
    explicit cFeMessage_NoFlash(const ScreenConstructorData& data) : cFeMessageOverlay(data, false) {}
};

class cFeRollDiceRound1 final : public cFeMenuScreen {
public:
    using cFeMenuScreen::cFeMenuScreen;
};
class cFeRollDiceRound2 final : public cFeMenuScreen {
public:
    using cFeMenuScreen::cFeMenuScreen;
};
class cFeFinalScores final : public cFeMenuScreen {
public:
    using cFeMenuScreen::cFeMenuScreen;
};
// No registry row names it, so the engine never creates it.
class cFeChooseIconsVariation final : public cFeMenuScreen {
public:
    using cFeMenuScreen::cFeMenuScreen;
};
