// The pointer picks and their scene actions live above the board module; once linked in they install
// themselves here and the board forwards the rules engine's selection calls to them. Players are named by
// their seat; results are taken once: -1 while there is none.
#pragma once
#include <cstdint>

class cVNTile;
namespace Vant {
class cVNPlayerState;
}  // namespace Vant

// A single selection ends on a choice; a multiple one takes each choice as it comes until it is closed; an
// accounts one is single and also ends, with -2, on the accounts screen's exit.
enum class eTileSelectionMode : std::uint8_t { Single, Multi, Accounts };

class iBoardSelections {
public:
    virtual ~iBoardSelections() = default;

    virtual void StartGame() = 0;  // every pick's result back to -1
    virtual void Reset() = 0;      // region, corner and square picks off
    virtual void SetTileSelectionInputs(bool process) = 0;
    virtual void StartTileSelection(Vant::cVNPlayerState* player, std::int32_t targetPlayer, std::int32_t count,
                                    cVNTile* const* properties, eTileSelectionMode mode, bool showAllPropInfo) = 0;
    virtual std::int32_t TakeTileSelectionResult() = 0;
    [[nodiscard]] virtual bool IsTileSelectionActive() const = 0;
    virtual void SetTileSelectionResult(std::int32_t value) = 0;
    virtual void CloseTileSelection() = 0;
    virtual void StartDieSelection(Vant::cVNPlayerState* player) = 0;
    virtual std::int32_t TakeDieSelectionResult() = 0;
    [[nodiscard]] virtual bool IsDieSelectionActive() const = 0;
    virtual void CloseDieSelection() = 0;
    // A computer seat's die is picked for it: the die showing that value flies to its corner.
    virtual void StartForcedDieSelection(Vant::cVNPlayerState* player, std::int32_t value) = 0;
    [[nodiscard]] virtual bool IsForcedDieSelectionActive() const = 0;
    virtual void StartSelectingPlayer(std::int32_t player, const std::int32_t* players, std::int32_t count) = 0;
    virtual void StopSelectingPlayer() = 0;
    [[nodiscard]] virtual std::int32_t GetSelectedCorner() const = 0;
    virtual void StartPlayerSelection(Vant::cVNPlayerState* player, const std::int32_t* seats, std::int32_t count) = 0;
    virtual std::int32_t TakePlayerSelectionResult() = 0;
    [[nodiscard]] virtual bool IsPlayerSelectionActive() const = 0;
    virtual void ClosePlayerSelection() = 0;
};

inline iBoardSelections* gpBoardSelections = nullptr;
