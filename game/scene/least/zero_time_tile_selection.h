// The zero-time scene's square pick: the text game's human seat names a square and the pick is the result,
// or, over the accounts screen, a chosen square opens its popup, zooming hides the screen's buttons and the
// screen's request to close is answered by a short fade and -2. No pointer, camera or highlight: the board
// scene's own tile-selection action does those.
#pragma once
#include <cstdint>

namespace Vant {
class cVNPlayerState;
class cVNGameState;
}  // namespace Vant

class cZeroTimeTileSelection {
public:
    static constexpr std::int32_t kNoResult = -1;
    static constexpr std::int32_t kExited = -2;

    void Start(Vant::cVNPlayerState* player, Vant::cVNGameState* state, bool accountsMode);
    // The player picked the square at a board position (0-39).
    void SelectTile(std::int32_t position);
    // The board camera zoomed in or out.
    void SetZoom(bool zoomedIn);
    // One step: answers the accounts screen's exit request, and ends the fade that follows it.
    void Update();
    void Close();
    [[nodiscard]] bool IsActive() const { return mbActive; }

    bool mbCanExit = false;
    std::int32_t mResult = kNoResult;  // board position of the pick, -1 none, -2 after an exit
    const void* mPropertiesInfo = nullptr;
    bool mbMultiSelect = false;
    Vant::cVNPlayerState* pPlayerState = nullptr;
    Vant::cVNGameState* mpGameState = nullptr;
    bool mbTileSelected = false;
    bool mbAccountsMode = false;
    std::int32_t mNumPropertiesLeftToPick = 0;
    bool mbShowAllPropInfo = false;

private:
    bool mbActive = false;
    bool mbFadingOut = false;
    bool mbZoomedIn = false;
};

inline cZeroTimeTileSelection gZeroTimeTileSelection;
