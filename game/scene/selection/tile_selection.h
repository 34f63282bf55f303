// The board's square pick: every square that may not be chosen is dimmed, the player points at a square
// with the remote, the square under the pointer is framed in white and a property square's card comes up.
// The player may zoom the board camera in on the point under the pointer and pan it with the d-pad. The
// tile-selection action embeds the one instance and calls it from its own steps; the pick itself is the
// board's region selection with one box per listed square.
#pragma once
#include <array>
#include <cstdint>

#include "foundation/maths/matrix.h"
#include "foundation/maths/time.h"
#include "foundation/maths/vector.h"
#include "framework/modules/module.h"
#include "framework/random/game_timer.h"

class cCamera;
class cVNGameSceneTile;
namespace Vant {
class cVNBasePlayer;
struct sPropertyChoiceInfo;
}  // namespace Vant

class cVNGameSceneTileSelection final : public iModule {
public:
    static constexpr const char* kModuleName = "VNGameSceneTileSelection";
    static constexpr std::int32_t kNumTiles = 40;
    static constexpr float kFadeSeconds = 0.8f;
    static constexpr float kZoomSeconds = 0.3f;
    static constexpr float kZoomHeight = 13.0f;
    static constexpr float kPanSpeed = 15.0f;  // units a second at rate 1
    static constexpr float kCardDelaySeconds = 1.5f;
    static constexpr float kTradingCardDelaySeconds = 1.0f;
    static constexpr float kFrameInset = 0.5f;

    enum State : std::int32_t { DISABLED = 0, SELECTING = 1, FADEOUT = 2 };

    struct sTileData {
        cVNGameSceneTile* pTile = nullptr;
        bool bSelectable = false;
    };
    struct TileSelectionList {
        std::array<sTileData, kNumTiles + 1> data{};
        std::int32_t size = 0;

        void Clear();
        void Add(cVNGameSceneTile* tile, bool selectable);
        // The entry of that square, or null.
        [[nodiscard]] const sTileData* Find(const cVNGameSceneTile* tile) const;
    };
    struct FadeEffect {
        enum State : std::int32_t { FE_IN = 0, FE_ON = 1, FE_OUT = 2, FE_OFF = 3 };
        State state = FE_OFF;
        cTime StartTime{0};
        float CurrentLevel = 0.0f;
        float TotalTimeSeconds = kFadeSeconds;
    };
    struct Zoom {
        enum State : std::int32_t { IDLE = 0, TRANSITIONING = 1 };
        Zoom() { cameraOrigin.BuildIdentity(); }

        State state = IDLE;
        cTime transitionStartTime{0};
        float transitionTime = 0.0f;
        cVector fromPos{0.0f, 0.0f, 0.0f, 0.0f};
        cVector toPos{0.0f, 0.0f, 0.0f, 0.0f};
        cVector currentPos{0.0f, 0.0f, 0.0f, 0.0f};
        std::array<float, 2> zoomHeight{0.0f, kZoomHeight};
        std::int32_t zoomLevel = 0;
        cMatrix cameraOrigin;
        cVector currentTarget{0.0f, 0.0f, 0.0f, 0.0f};
    };

    [[nodiscard]] const char* GetpModuleName() const override { return kModuleName; }
    eCallResult Init() override;

    // Starts a pick for the player among the choices (null: every site, or none with selection off). With
    // listAll every square is listed and only the choices may be picked.
    void Enable(Vant::cVNBasePlayer* player, const Vant::sPropertyChoiceInfo* choice, bool disableSelection,
                bool listAll);
    void Disable();
    void EnableFadeOut();
    [[nodiscard]] bool HasFinishedFadeOut() const { return mFadeEffect.state == FadeEffect::FE_OFF; }
    // Each simulation step: the fade, the zoom, the region selection and the card's hiding delay.
    void Update(const cTime& time);
    // Each render pass: the squares' quads and tags, then the pick and the card.
    void Render(const sRenderScene& scene, const cTime& time);

    void HighlightPlayerProperties(Vant::cVNBasePlayer* player);
    void SetPanDirs(const cVector& a, const cVector& b, const cVector& c, const cVector& d);
    // Pans the zoomed-in camera along pan direction index at rate t.
    void Pan(std::int32_t index, float t);
    void ToggleZoomLevel();
    void CalculateCameraZoom(const cCamera& camera);
    void ShowPropertyInfoOverPointer() const;
    void FinishSelectFeedback();

    // The colour byte of a square's quad at fade level: dimmed, or brightened (three times as much while
    // one player's properties are shown).
    [[nodiscard]] static std::uint32_t QuadColourByte(float level, bool darken, bool showPlayer);
    // Where the ray meets the board's top plane (normal from square 0, through the board's top), or
    // (0, 0, 0, 0) when it meets it at t <= 0.1 or runs parallel.
    [[nodiscard]] static cVector BoardPlanePoint(const cVector& start, const cVector& dir);

    [[nodiscard]] State GetState() const { return mState; }
    [[nodiscard]] std::int32_t GetFinalSelectedTileIndex() const { return mFinalSelectedTileIndex; }
    [[nodiscard]] const TileSelectionList& GetTileList() const { return mTileSelectionList; }
    [[nodiscard]] const FadeEffect& GetFade() const { return mFadeEffect; }
    [[nodiscard]] const Zoom& GetZoom() const { return mZoom; }
    [[nodiscard]] bool IsShowingPlayerTiles() const { return mShowPlayerTileList; }
    [[nodiscard]] bool IsCardDelayRunning() const { return mPropInfoDisappearTime.m_State != GameTimer::STATE_STOPPED; }
    // Darkened, by the rule of the render pass, for the square at board index i.
    [[nodiscard]] bool IsDarkened(std::int32_t index) const;

    cVNGameSceneTile* mpCurrentlySelectedTile = nullptr;
    std::int32_t mFinalSelectedTileIndex = -1;
    bool mbHoldPropInfo = false;

private:
    void RenderTileSelection(const cVNGameSceneTile* tile, const cMatrix& viewProj, bool darken) const;
    void HighLightSelectedTile(const cMatrix& viewProj) const;
    static void HighLightTags(const cVNGameSceneTile* tile, bool darken);
    void RenderPick(const sRenderScene& scene);

    std::int16_t mDarkenMaterial = 0;
    std::int16_t mBrightenMaterial = 0;
    std::int16_t mSelectionMaterial = 0;
    State mState = DISABLED;
    FadeEffect mFadeEffect;
    TileSelectionList mTileSelectionList;
    TileSelectionList mPlayerPropertyList;
    bool mShowPlayerTileList = false;
    std::array<cVector, 4> mPanDirections{};
    Zoom mZoom;
    GameTimer mPropInfoDisappearTime;
    bool mbDisableSelection = false;
};
