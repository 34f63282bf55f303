/*
 * Places a package of four highlight groups and shows at most one of them, the group whose index
 * is the player's.
 */
#include "game/minigames/common/player_flash.h"

namespace {

constexpr std::uint32_t kGroupHashes[4] = {0xCD8BF8B5u, 0x1CEB0236u, 0x6C4A0BB7u, 0xBBA91538u};

}  // namespace

void cMGComponentPlayerFlash::Create(const char* package) {
    cMiniGameComponentFEPackage::Create();
    PushPackage(package, 0);
}

void cMGComponentPlayerFlash::Init(const FEVector3& position, const std::int32_t player, const bool /*unused*/,
                                   const bool show) {
    cMiniGameComponentFEPackage::Init();
    mRootGroupWrapper.GetObject()->SetPosition(position, false);
    for (int i = 0; i < 4; ++i) {
        mPlayerFlashGroups[i].Init(GetFEngObject(kGroupHashes[i]));
        // Hiding the four first means that Init with another player leaves no earlier highlight
        // on.
        mPlayerFlashGroups[i].Hide();
    }
    // An out-of-range player, or show being false, leaves the whole set hidden.
    if (show && player >= 0 && player < 4) {
        mPlayerFlashGroups[player].Show();
    }
}

void cMGComponentPlayerFlash::Deinit() {
    for (cFEngObject& group : mPlayerFlashGroups) {
        group.Deinit();
    }
    cMiniGameComponentFEPackage::Deinit();
}
