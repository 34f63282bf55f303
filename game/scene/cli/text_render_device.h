// Text views of a game for the debug trace. A caller hands a device every tile and every player once a
// frame; the device prints in its post-render step. Nothing in the game creates one.
#pragma once
#include <cstdint>
#include <string>

class cVNTile;
namespace Vant {
class cVNBasePlayer;
}

class cVNCLIRenderDevice {
public:
    virtual ~cVNCLIRenderDevice() = default;
    virtual void Init() {}
    virtual void Deinit() {}
    virtual void DrawTile(const cVNTile* tile) = 0;
    virtual void DrawPlayer(const Vant::cVNBasePlayer* player) = 0;
    virtual void PreRender() {}
    virtual void PostRender() {}
};

// One line per player, printed as each player is handed in.
class cVNBasicCLIRenderDevice : public cVNCLIRenderDevice {
public:
    void DrawTile(const cVNTile*) override {}
    void DrawPlayer(const Vant::cVNBasePlayer* player) override;
};

// One printed cell of the board.
struct BoardCLIRenderDevice_Internal_TileInfo {
    const cVNTile* m_cpTile = nullptr;
    const Vant::cVNBasePlayer* m_cpOwner = nullptr;
    const Vant::cVNBasePlayer* m_cpPlayersOnTile[2] = {};
    std::uint32_t m_uNumPlayersOnTile = 0;

    [[nodiscard]] bool IsValid() const { return m_cpTile != nullptr; }
    void Clear();
    // The tile, its owner and at most two of the players standing on it, in player order.
    void SetProperties(const cVNTile* tile, const Vant::cVNBasePlayer* const* players, std::uint32_t count);
};

// The board as a ring of character cells with owners and occupants, then a line per player.
class cVNBoardCLIRenderDevice : public cVNCLIRenderDevice {
public:
    static constexpr std::uint32_t kMaxTiles = 64;
    static constexpr std::uint32_t kMaxPlayers = 16;

    void Init() override;
    void Deinit() override;
    void DrawTile(const cVNTile* tile) override;
    void DrawPlayer(const Vant::cVNBasePlayer* player) override;
    void PostRender() override;

    const cVNTile* m_acpTiles[kMaxTiles] = {};
    std::uint32_t m_uNumTiles = 0;
    const Vant::cVNBasePlayer* m_acpPlayers[kMaxPlayers] = {};
    std::uint32_t m_uNumPlayers = 0;
    bool m_bShowMoney = true;  // off for the quick-play games, which hold no money

private:
    std::string m_Text;  // the frame being built, kept to reuse its storage
};

// The pieces of the board device's output, each appended as UTF-8 to the text of the frame, which the
// post-render step hands to the trace whole.
void VN_CLIBoardRenderDevice_DrawChars_Internal(std::string& out, char16_t c, std::uint32_t n);
void VN_CLIBoardRenderDevice_SpaceTile_Internal(std::string& out, std::uint32_t n);
void VN_CLIBoardRenderDevice_EndTileLine_Internal(std::string& out);
enum class eCLITileSide : std::uint8_t { TopBottom, Left, Right };
void VN_CLIBoardRenderDevice_DrawTileSide_Internal(std::string& out, eCLITileSide side, bool exists);
void VN_CLIBoardRenderDevice_DrawShortPlayerName_Internal(std::string& out, const Vant::cVNBasePlayer* player);
void VN_CLIBoardRenderDevice_DrawTileType_Internal(std::string& out, const cVNTile* tile);
void VN_CLIBoardRenderDevice_DrawTileExtraInfo_Internal(std::string& out,
                                                        const BoardCLIRenderDevice_Internal_TileInfo& cell,
                                                        std::uint32_t line);
void VN_CLIBoardRenderDevice_DrawPlayerInfo_Internal(std::string& out, const Vant::cVNBasePlayer* player,
                                                     bool money = true);
void VN_CLIBoardRenderDevice_DrawTileList_Internal(std::string& out, std::uint32_t& counter,
                                                   const BoardCLIRenderDevice_Internal_TileInfo* cells,
                                                   std::uint32_t n);
