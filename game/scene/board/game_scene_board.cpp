/*
 * Runs the board scene: it owns the squares, tokens, counters, dice and effect pools, and passes
 * messages, events, camera moves and pointer picks on to the objects that handle them. ModuleInit
 * publishes the board as a service, StartGame sets the pieces up from the loaded entities and
 * raises mbIsReady, and FinishGame undoes that; SimUpdate and RenderUpdate do nothing while the
 * flag is down. A throw starts in StartDiceRoll, is stepped by SimUpdate and goes back to the
 * rules engine from ReportRestingDice. mTokenTiles records the square of each token, and the
 * methods that put a token somewhere update it along with the piece. Camera, presenter and pick
 * calls go through pointers that may be null, and the board then carries on without them.
 */
#include "game/scene/board/game_scene_board.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "audio/game/audio_interface.h"
#include "framework/clocks/clocks.h"
#include "game/rules/board/game_options.h"
#include "game/rules/board/game_state.h"
#include "game/rules/board/player_state.h"
#include "game/rules/board/tile.h"
#include "game/rules/random/vant_print.h"
#include "game/rules/simulator/simulator.h"
#include "game/scene/actions/action_manager.h"
#include "game/scene/actions/scene_token_mover.h"
#include "game/scene/events/game_scene_manager.h"
#include "game/scene/message/message_box.h"
#include "game/scene/selection/board_selections.h"

// The holder and the reference are fixed at compile time, so other files can bind to the board
// before it is constructed. The board's constructor is ordinary code and runs when the start-up
// object is built, through the fallback below if nothing built it earlier.
constinit StartUpObject<cVNGameSceneBoard> gVnGameSceneBoardStartUp{"cVNGameSceneBoard"};
constinit cVNGameSceneBoard& gVnGameSceneBoard = gVnGameSceneBoardStartUp.Object();
namespace {
const StartUpFallback gVnGameSceneBoardOwnStartUp(gVnGameSceneBoardStartUp);
}  // namespace

namespace {

// Caps on the number of tokens by board theme. SimUpdate steps only ids below the cap, and
// MoveToken refuses the rest.
constexpr std::int32_t kTellusTokens = 30;
constexpr std::int32_t kThemeTwoTokens = 8;
constexpr std::int32_t kOtherTokens = 6;
constexpr std::int32_t kJailSquare = 10;
constexpr float kPlanMarkerRise = 1.25f;  // a plan marker floats this far above its piece
constexpr const char* kSiteMortgageTexture = "Mortgage_property_squares.tga";
constexpr const char* kUtilStationMortgageTexture = "mortgage_UtilStation_squares.tga";

struct EffectTemplate {
    const char* name;
    std::int32_t pool;
};

// Rows follow the order of the single-effect enum, because CreateEffectArrays indexes this table
// with the enum value. A new effect needs its row at the same place.
constexpr EffectTemplate kEffects[cVNGameSceneBoard::eFX_NumSingle] = {
    {"MoneyBurstEffect", 4},  {"PlacedEffect", 3},      {"PiecesRemovedEffect", 4},   {"VantorFormedEffect", 4},
    {"HouseFormedEffect", 4}, {"HotelFormedEffect", 4}, {"HouseDestroyedEffect", 15}, {"HotelDestroyedEffect", 3},
    {"FireworksEffect", 1},   {"EarthQuakeEffect", 4},  {"CameraShake", 1},
};

// Per player (blue, red, green, yellow).
constexpr const char* kPlayerEffectNames[cVNGameSceneBoard::ePFX_NumPerPlayer][cVNGameSceneBoard::kNumPlayers] = {
    {"PlacingEffectBlue", "PlacingEffectRed", "PlacingEffectGreen", "PlacingEffectYellow"},
    {"PlacingEffectBlueCorner", "PlacingEffectRedCorner", "PlacingEffectGreenCorner", "PlacingEffectYellowCorner"},
    {"DieSelectionEffectBlue", "DieSelectionEffectRed", "DieSelectionEffectGreen", "DieSelectionEffectYellow"},
    {"DieRemovedEffect", "DieRemovedEffect", "DieRemovedEffect", "DieRemovedEffect"},
    {"PieceLocationEffectBlue", "PieceLocationEffectRed", "PieceLocationEffectGreen", "PieceLocationEffectYellow"},
};
// The first pool is indexed by square and the second by square / 10, so its 4 instances cover the
// corners 0, 10, 20 and 30. The die selection uses only instance 0, so 1 is enough there.
constexpr std::int32_t kPlayerEffectPools[cVNGameSceneBoard::ePFX_NumPerPlayer] = {40, 4, 1, 1, 40};
const BrimboAudio::AudioEventDefinition& kBlueLine = Sounds::SFX::Dice::g_BlueLine;

// The money burst stands on the square in its axes, not stretched by the square's size.
cMatrix MoneyEffectAt(const cVNGameSceneTile& square) {
    cMatrix m = square.GetWorldMatrix();
    m.Normalise();
    return m;
}

}  // namespace

// Sets what must hold before any match: no token stands anywhere, each square knows its own index,
// and each die can reach this board. The square's type is a neutral default until AddTile hands it
// an entity.
cVNGameSceneBoard::cVNGameSceneBoard() {
    mTokenTiles.fill(-1);
    for (std::int32_t i = 0; i < kNumTiles; ++i) {
        mTiles[static_cast<std::size_t>(i)].mType = eTT_Free;  // a square no entity describes
        mTiles[static_cast<std::size_t>(i)].mIndex = i;
    }
    for (cVNBoardDie& die : mDice) {
        die.Init();
        die.SetBoard(this);
    }
}

// The services hold plain pointers to this board, so they are withdrawn before its storage goes.
cVNGameSceneBoard::~cVNGameSceneBoard() {
    ModuleDeInit();
}

// The four hook methods forward to the board and report success in every case, as the board's own
// calls return nothing that could be reported.
eCallResult cVNGameSceneBoard::ModuleHook::Init() {
    mBoard.ModuleInit();
    return eCALL_SUCCESS;
}

eCallResult cVNGameSceneBoard::ModuleHook::DeInit() {
    mBoard.ModuleDeInit();
    return eCALL_SUCCESS;
}

eCallResult cVNGameSceneBoard::ModuleHook::SimUpdate(const cTime& time) {
    mBoard.SimUpdate(time);
    return eCALL_SUCCESS;
}

eCallResult cVNGameSceneBoard::ModuleHook::RenderUpdate(sRenderScene& scene, const cTime& time) {
    mBoard.RenderUpdate(scene, time);
    return eCALL_SUCCESS;
}

// Installs the board under the interfaces through which other code reaches it, then resets it with
// Init. No match is running afterwards; that takes StartGame.
void cVNGameSceneBoard::ModuleInit() {
    Service<iBoardSceneServices>::Install(this);
    Service<iBoardEntityHooks>::Install(this);
    Service<iDieEntityResolver>::Install(&mDieResolver);
    // The token move action walks the board's own tokens.
    gSceneTokenMover.move = [](std::int32_t token, std::int32_t tile, bool backwards) {
        // The lambda captures nothing and names the global board, so a move goes there even if
        // another instance ran ModuleInit. That is why ModuleDeInit resets the mover only when it
        // runs on the global board.
        gVnGameSceneBoard.MoveToken(token, tile, backwards);
    };
    gSceneTokenMover.isAtTarget = [](std::int32_t token) { return gVnGameSceneBoard.IsTokenAtTarget(token); };
    Init();
}

// Both the module hook and the destructor come here, so it can run twice on one board. Each
// service is cleared only while it still points at this board, which leaves alone a service that
// another object has installed since.
void cVNGameSceneBoard::ModuleDeInit() {
    for (cVNBoardDie& die : mDice) {
        die.Deinit();
    }
    if (Service<iBoardSceneServices>::Get() == this) {
        Service<iBoardSceneServices>::Install(nullptr);
    }
    if (Service<iBoardEntityHooks>::Get() == this) {
        Service<iBoardEntityHooks>::Install(nullptr);
    }
    if (Service<iDieEntityResolver>::Get() == &mDieResolver) {
        Service<iDieEntityResolver>::Install(nullptr);
    }
    if (this == &gVnGameSceneBoard) {
        gSceneTokenMover = sSceneTokenMover{};
    }
}

// Returns the board to the state before a match. The token cap comes from the theme: theme 0 gives
// 30, theme 2 gives 8 and any other 6. mbIsQVEdition is cleared here, so it has to be set after
// Init and before StartGame, which reads it to decide whether tokens are set up.
void cVNGameSceneBoard::Init() {
    for (cVNBoardDie& die : mDice) {
        die.Init();
    }
    for (cVNGameSceneCounter& counter : mCounters) {
        counter.Init();
    }
    const std::int32_t theme = Vant::GetBoardTheme();
    mMaxNumTokens = theme == 0 ? kTellusTokens : theme == 2 ? kThemeTwoTokens : kOtherTokens;
    // Only the heads of the entity lists are dropped; the entities themselves are not freed here.
    mEntities.mpPlayerTokens = nullptr;
    mEntities.mpPlayers = nullptr;
    mbIsReady = false;
    mbIsQVEdition = false;
}

// The board's entities must already be in mEntities, since the tokens and the rim guids are read
// from there. The ready flag goes up only after the pieces, squares and effect arrays are set up,
// because the update methods use them as soon as it is set.
void cVNGameSceneBoard::StartGame() {
    mTokenTiles.fill(-1);
    for (std::int32_t i = 0; i < kNumDice; ++i) {
        char name[32];
        // Entity names count from 1, so mDice[0] registers as Vantor_Die1.
        std::snprintf(name, sizeof name, "Vantor_Die%d", static_cast<int>(i + 1));
        mDice[static_cast<std::size_t>(i)].Register(name);
    }
    // The QV edition plays with counters in place of tokens; SimUpdate makes the same choice, and
    // the two tests have to agree.
    if (!mbIsQVEdition) {
        for (cHybridVNToken* token = mEntities.mpPlayerTokens; token != nullptr; token = token->mpNext) {
            // The entity's tag index selects the slot. An index outside the token table yields
            // null and the entity is skipped.
            if (cVNGameSceneToken* piece = GetToken(static_cast<std::int32_t>(token->mPlayerTagIndex))) {
                piece->Init(token);
            }
        }
    }
    const cHybridVNGeneral* general = mEntities.mpGeneralRenderInfo;
    for (cVNGameSceneTile& tile : mTiles) {
        // Without the general render info the squares get guid 0 for both rims, while the mortgage
        // textures are the same in either case.
        tile.Init(general != nullptr ? general->mVantRimUtilStationGuid : 0,
                  general != nullptr ? general->mVantRimSiteGuid : 0, kSiteMortgageTexture,
                  kUtilStationMortgageTexture);
    }
    mEnvironmentHybrid.Register("CollisionPlane");
    if (gpBoardSelections != nullptr) {
        gpBoardSelections->StartGame();
    }
    CreateEffectArrays();
    mbIsReady = true;
    if (gBoardCameraHooks.resetOverhead != nullptr) {
        gBoardCameraHooks.resetOverhead();
    }
    mbEndGameStarted = false;
    if (gBoardPresenterHooks.startGame != nullptr) {
        gBoardPresenterHooks.startGame(mbUseMrVantor);
    }
}

// Pieces and squares are shut down before mEntities.Clear, because they were set up from those
// entities. The dice counters are reset as well, so a throw still rolling at this point is dropped
// and its result is not reported.
void cVNGameSceneBoard::FinishGame() {
    for (cVNGameSceneToken& token : mTokens) {
        if (token.mpToken != nullptr) {
            token.Deinit();
        }
    }
    for (cVNGameSceneCounter& counter : mCounters) {
        counter.Deinit();
    }
    for (cVNGameSceneTile& tile : mTiles) {
        tile.Deinit();
    }
    for (cVNBoardDie& die : mDice) {
        die.OnFinishGame();
    }
    DestroyEffectArrays();
    mEntities.Clear();
    mbIsReady = false;
    // The next match needs SetSimulator again. Until then dice results reach nobody and
    // PlaceCounter can only empty a square.
    mpSimulator = nullptr;
    mpGameState = nullptr;
    mNumRollingDice = 0;
    mPlayerRollingDie = -1;
    mPlayerShakingDice = -1;
    mTokenTiles.fill(-1);
}

// The pool size of a player effect counts for each player separately, so with four players the
// placing effect is given 4 * 40 = 160 instances in all.
void cVNGameSceneBoard::CreateEffectArrays() {
    for (std::int32_t e = 0; e < eFX_NumSingle; ++e) {
        mEffects[static_cast<std::size_t>(e)].Create(kEffects[e].name, kEffects[e].pool);
    }
    for (std::int32_t e = 0; e < ePFX_NumPerPlayer; ++e) {
        for (std::int32_t p = 0; p < kNumPlayers; ++p) {
            GetPlayerEffectArray(static_cast<ePlayerEffect>(e), p)
                .Create(kPlayerEffectNames[e][p], kPlayerEffectPools[e]);
        }
    }
}

void cVNGameSceneBoard::DestroyEffectArrays() {
    for (EffectArray& array : mEffects) {
        array.Destroy();
    }
    for (EffectArray& array : mPlayerEffects) {
        array.Destroy();
    }
}

// The player arrays lie in one flat table, effect by effect, at effect * kNumPlayers + player:
// with four players, effect 2 of player 3 is entry 11. A seat out of range falls back to player 0
// so that the index stays inside the table, which is why callers that want such a seat ignored
// test it themselves first.
EffectArray& cVNGameSceneBoard::GetPlayerEffectArray(ePlayerEffect effect, std::int32_t player) {
    const std::int32_t p = player >= 0 && player < kNumPlayers ? player : 0;
    return mPlayerEffects[static_cast<std::size_t>(effect * kNumPlayers + p)];
}

// Lights the player's one instance, number 0, and starts the sound that goes with it. Each call
// needs a matching StopDieSelectionEffect, which turns off the same instance and stops the sound.
void cVNGameSceneBoard::TriggerDieSelectionEffect(const cMatrix& at, std::int32_t player) {
    if (player < 0 || player >= kNumPlayers) {
        return;
    }
    GetPlayerEffectArray(ePFX_DieSelection, player).Trigger(0, at);
    gAudioInterface.PlaySFX(&kBlueLine, true);
}

void cVNGameSceneBoard::StopDieSelectionEffect(std::int32_t player) {
    if (player < 0 || player >= kNumPlayers) {
        return;
    }
    GetPlayerEffectArray(ePFX_DieSelection, player).TurnOff(0, false);
    gAudioInterface.StopSFX(&kBlueLine);
}

// Moves the effect that is already running, without triggering it again, so the sound does not
// restart while the highlight follows the die.
void cVNGameSceneBoard::UpdateDieSelectionEffectPos(std::int32_t player, const cMatrix& at) {
    if (player < 0 || player >= kNumPlayers) {
        return;
    }
    GetPlayerEffectArray(ePFX_DieSelection, player)
        .MoveRunning(0, at, KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME]);
}

// The order within a step matters. Pieces and dice move first, then the actions and scene events
// run, and only then are the dice checked, so a throw that came to rest in this step is reported
// in the same step. The squares are updated last, after everything that may have changed them.
void cVNGameSceneBoard::SimUpdate(const cTime& time) {
    if (!mbIsReady) {
        return;
    }
    if (mbUseMrVantor && gBoardPresenterHooks.simUpdate != nullptr) {
        gBoardPresenterHooks.simUpdate();
    }
    if (mbIsQVEdition) {
        for (cVNGameSceneCounter& counter : mCounters) {
            counter.Update(time);
        }
    } else {
        // Bounded by the theme's cap and by the table size. A token beyond either bound is never
        // stepped here and so could not finish a walk.
        for (std::int32_t i = 0; i < mMaxNumTokens && i < kNumTokens; ++i) {
            mTokens[static_cast<std::size_t>(i)].Update(time);
        }
    }
    // -1 means that no single-die throw is running, and all the dice are stepped together.
    // Otherwise only the thrown die is stepped; its index is the seat's number, so the field
    // serves as both player and die.
    if (mPlayerRollingDie == -1) {
        cVNBoardDie::Update(mDice.data(), m_View, kNumDice);
    } else {
        mDice[static_cast<std::size_t>(mPlayerRollingDie)].Update(m_View);
    }
    gVNActionManager.Update(time);
    Vant::cVNGameSceneManager::m_Manager.Update();
    ReportRestingDice();
    for (cVNGameSceneTile& tile : mTiles) {
        tile.Update(time);
    }
}

void cVNGameSceneBoard::RenderUpdate(sRenderScene& scene, const cTime& time) {
    if (!mbIsReady) {
        return;
    }
    if (scene.mViewCount > 0) {
        // Kept for the methods that run outside drawing: SimUpdate, DieFlyToPlayerCorner and
        // DiceZoom all use this view. When a scene brings no view, the last one stays in use.
        m_View = scene.mViews[0];
    }
    cVNBoardDie::RenderUpdate(mDice.data(), m_View, kNumDice);
    for (cVNGameSceneTile& tile : mTiles) {
        tile.Render(scene);
    }
    // The pointer picks find what the pointer is over here, against the view just drawn.
    gVNActionManager.Render(scene, time);
}

// Reports a throw once, when its dice have come to rest; mNumRollingDice at 0 means that nothing
// is waiting. Both branches clear the throw before they call DiceRollFinished, so that a new throw
// started from inside that call is not wiped out afterwards.
void cVNGameSceneBoard::ReportRestingDice() {
    if (mNumRollingDice <= 0) {
        return;
    }
    // Deliberate: a throw is not read in the first step after it; the rules engine takes that step to start
    // waiting for its dice.
    if (!mbThrowSeen) {
        mbThrowSeen = true;
        return;
    }
    if (mPlayerRollingDie != -1) {
        cVNBoardDie& die = mDice[static_cast<std::size_t>(mPlayerRollingDie)];
        if (die.IsRolling()) {
            return;
        }
        const std::int32_t value = die.GetResult();
        // Copied out first, because the field is reset to -1 before the result is handed over.
        const std::int32_t player = mPlayerRollingDie;
        mNumRollingDice = 0;
        mPlayerRollingDie = -1;
        if (mpSimulator != nullptr) {
            mpSimulator->DiceRollFinished(player, 1, &value);
        }
        return;
    }
    const std::int32_t n = mNumRollingDice;
    cVNBoardDie* first = &mDice[static_cast<std::size_t>(mStartDie)];
    if (cVNBoardDie::IsRolling(first, n)) {
        return;
    }
    mNumRollingDice = 0;
    std::int32_t values[kNumDice] = {};
    cVNBoardDie::GetResult(first, values, n);
    if (mpSimulator != nullptr) {
        // StartDiceRoll gives every die of a throw the same owner, so the first die can speak for
        // them all.
        mpSimulator->DiceRollFinished(static_cast<std::int32_t>(first->m_Owner), n, values);
    }
}

// firstDie + numDice is one past the last die, so a range that ends exactly at kNumDice still
// passes.
bool cVNGameSceneBoard::DiceInRange(std::int32_t firstDie, std::int32_t numDice) const {
    return firstDie >= 0 && numDice >= 0 && firstDie + numDice <= kNumDice;
}

// Throws dice from the player's corner of the board. A throw of one die uses the die whose index
// is the seat number and ignores firstDie; a throw of several uses the numDice dice from firstDie
// on. A refused throw returns before any field is changed, so a throw already running is not
// disturbed by it.
void cVNGameSceneBoard::StartDiceRoll(std::uint32_t player, std::int32_t numDice, std::int32_t firstDie) {
    struct Throw {
        float cornerX, cornerZ, stepX, stepZ, dirX, dirZ;
    };
    // One row per seat: the starting corner, the step from one die to the next and the direction
    // of the throw, which points back across the board. The step is at right angles to the
    // direction (row 0: -2 * 0.707 + 2 * 0.707 = 0), so the dice fly side by side and not one
    // behind another.
    static constexpr Throw kThrows[kNumPlayers] = {
        {-24.0f, -30.0f, -2.0f, 2.0f, 0.707f, 0.707f},
        {24.0f, -30.0f, 2.0f, 2.0f, -0.707f, 0.707f},
        {-24.0f, 30.0f, -2.0f, -2.0f, 0.707f, -0.707f},
        {24.0f, 30.0f, 2.0f, -2.0f, -0.707f, -0.707f},
    };
    // A throw by no seat, or of dice the board does not have, would read past its tables.
    if (player >= static_cast<std::uint32_t>(kNumPlayers) || numDice < 1) {
        return;
    }
    const bool single = numDice == 1;
    const std::int32_t first = single ? static_cast<std::int32_t>(player) : firstDie;
    if (!DiceInRange(first, numDice)) {
        return;
    }
    // SimUpdate and ReportRestingDice both branch on this field: a seat number means one die, -1
    // means a group that begins at mStartDie.
    mPlayerRollingDie = single ? static_cast<std::int32_t>(player) : -1;
    const Throw& t = kThrows[player];
    for (std::int32_t i = first; i < first + numDice; ++i) {
        cVNBoardDie& die = mDice[static_cast<std::size_t>(i)];
        const float step = static_cast<float>(i);
        die.m_Owner = player;
        // The step is multiplied by the die's index on the board, not by its place in the throw.
        // For player 0, die 0 starts at (-24, 15, -30) and die 1 at (-26, 15, -28); a throw of
        // dice 2 and 3 starts further out, at x -28 and -30.
        die.SetPosition(cVector(t.cornerX + step * t.stepX, 15.0f, t.cornerZ + step * t.stepZ, 0.0f));
        die.ThrowDie(cVector(t.dirX, 0.0f, t.dirZ, 0.0f), cVNBoardDie::msDiePower, cVNBoardDie::kSpin, true);
    }
    const BrimboAudio::AudioEventDefinition& kFall = Sounds::SFX::Dice::g_Fall;
    gAudioInterface.PlaySFX(&kFall, false);
    mStartDie = first;
    mNumRollingDice = numDice;
    // Lowered for every throw, so that ReportRestingDice lets one step pass for this one too.
    mbThrowSeen = false;
}

// Parks the dice far away from the board. The record of a throw in progress is left as it is, so
// this does not cancel one.
void cVNGameSceneBoard::ResetDice() {
    for (cVNBoardDie& die : mDice) {
        die.SetPosition(cVector(-400.0f, 512.0f, 0.0f, 0.0f));
    }
}

void cVNGameSceneBoard::ClearAllDice() {
    for (cVNBoardDie& die : mDice) {
        die.HideDie();
    }
}

// A range outside the dice table answers false, so dice that do not exist are never taken to have
// reached a state. The state is cast from one enum to the other by value, and the numbering of the
// two has to agree.
bool cVNGameSceneBoard::AreAllDiceStatesSet(std::int32_t firstDie, cVNDie::eDieState state,
                                            std::int32_t numDice) const {
    return DiceInRange(firstDie, numDice) &&
           cVNBoardDie::AreAllStatesSet(&mDice[static_cast<std::size_t>(firstDie)],
                                        static_cast<cVNBoardDie::eDieState>(state), numDice);
}

// Here each seat has two dice side by side in the table: seat 2, die 1 is index 2 * 2 + 1 = 5.
// This differs from a single-die throw, where the seat number alone is the index. The index is
// used only after both parts have been checked.
void cVNGameSceneBoard::DieFlyToPlayerCorner(std::int32_t seat, std::int32_t die) {
    const std::int32_t index = seat * 2 + die;
    if (seat >= 0 && seat < kNumPlayers && die >= 0 && die < 2) {
        mDice[static_cast<std::size_t>(index)].FlyToPlayerCorner(seat, die, m_View);
    }
}

void cVNGameSceneBoard::DiceZoom(std::int32_t firstDie, std::int32_t numDice, std::int32_t placementOffset) {
    if (DiceInRange(firstDie, numDice)) {
        cVNBoardDie::Zoom(&mDice[static_cast<std::size_t>(firstDie)], m_View, numDice, placementOffset);
    }
}

void cVNGameSceneBoard::DiceHide(std::int32_t firstDie, std::int32_t numDice) {
    if (DiceInRange(firstDie, numDice)) {
        cVNBoardDie::Hide(&mDice[static_cast<std::size_t>(firstDie)], numDice);
    }
}

void cVNGameSceneBoard::AddTile(cHybridVNTile* tile) {
    if (tile == nullptr || tile->mIndex < 0 || tile->mIndex >= kNumTiles) {
        return;  // the tile's own Init refused it already
    }
    // The entity goes into both places: GetDimensions reads it from mEntities, while updating and
    // drawing go through the scene square.
    mEntities.AddTile(tile);
    mTiles[static_cast<std::size_t>(tile->mIndex)].SetHybrid(tile);
}

// Gives null for an index off the board. PurchaseProperty, ShowPropertyVantorFlag and
// TriggerRemovedEffect pass a tile's id in unchecked and rely on that null.
cVNGameSceneTile* cVNGameSceneBoard::GetSceneTile(std::int32_t index) {
    return index >= 0 && index < kNumTiles ? &mTiles[static_cast<std::size_t>(index)] : nullptr;
}

// Builds the axis-aligned box around all squares from their entities' matrices. A missing square 0
// is taken to mean that no board is loaded, and the default box is returned; any other missing
// square is skipped.
cVNGameSceneBoard::Dimensions cVNGameSceneBoard::GetDimensions() const {
    Dimensions box;
    if (mEntities.GetTileHybrid(0) == nullptr) {
        return box;
    }
    bool first = true;
    for (std::int32_t i = 0; i < kNumTiles; ++i) {
        const cHybridVNTile* tile = mEntities.GetTileHybrid(i);
        if (tile == nullptr) {
            continue;
        }
        const cMatrix& m = tile->mPosition;
        // The matrix axes carry the square's size, so half the absolute sum of their x parts is
        // the half extent along x. Axes (4, 0, 0), (0, 1, 0) and (0, 0, 6) give hx 2, hy 0.5 and
        // hz 3. This holds for squares turned by quarter turns, where a single axis contributes to
        // each world direction.
        const float hx = 0.5f * std::fabs(m.xa.x + m.ya.x + m.za.x);
        const float hy = 0.5f * std::fabs(m.xa.y + m.ya.y + m.za.y);
        const float hz = 0.5f * std::fabs(m.xa.z + m.ya.z + m.za.z);
        const cVector& p = m.wa;
        if (first) {
            // The first square found sets the box outright, so the default values never take part
            // in the minimum and maximum.
            box = {p.x - hx, p.x + hx, p.y - hy, p.y + hy, p.z - hz, p.z + hz};
            first = false;
            continue;
        }
        box.xmin = std::fmin(box.xmin, p.x - hx);
        box.xmax = std::fmax(box.xmax, p.x + hx);
        box.ymin = std::fmin(box.ymin, p.y - hy);
        box.ymax = std::fmax(box.ymax, p.y + hy);
        box.zmin = std::fmin(box.zmin, p.z - hz);
        box.zmax = std::fmax(box.zmax, p.z + hz);
    }
    return box;
}

// The game state is cached from the simulator, so the two are always replaced together. A null
// simulator clears both.
void cVNGameSceneBoard::SetSimulator(Vant::cVNSimulator* simulator) {
    mpSimulator = simulator;
    mpGameState = simulator != nullptr ? simulator->GetGameState() : nullptr;
}

// Puts the owner's tag on the square, with a money burst. A null owner, or one without a player
// entity, takes the tag off instead, so the same call also clears a property that nobody owns any
// more. The rim goes off in both cases, since it belongs to the flag set by
// ShowPropertyVantorFlag.
void cVNGameSceneBoard::PurchaseProperty(Vant::cVNBasePlayer* owner, cVNTile* tile) {
    cVNGameSceneTile* scene = tile != nullptr ? GetSceneTile(static_cast<std::int32_t>(tile->m_TileID)) : nullptr;
    if (scene == nullptr) {
        return;
    }
    const cHybridVNPlayer* marker = owner != nullptr ? GetPlayer(owner->GetPlayerID()) : nullptr;
    if (marker != nullptr) {
        GetEffectArray(eFX_MoneyBurst).TriggerNext(MoneyEffectAt(*scene));
        scene->SwitchTag(marker->mOwnershipTagGuid, GetPlayerToken(owner->GetTokenID()));
    } else {
        scene->RemoveTag();
    }
    scene->TurnRimOff();
}

// Uses the owner recorded in the property at this moment, so the record has to be up to date
// before the call. A null property passes through and is refused by the overload below.
void cVNGameSceneBoard::ShowPropertyVantorFlag(cVNPropertyTile* property) {
    ShowPropertyVantorFlag(property != nullptr ? property->m_pOwnedPlayer : nullptr, property);
}

// Follows the path of PurchaseProperty but takes the player's mVantOwnershipTagGuid and lights the
// rim, which is how the two kinds of ownership look different on the board.
void cVNGameSceneBoard::ShowPropertyVantorFlag(Vant::cVNBasePlayer* owner, cVNPropertyTile* property) {
    cVNGameSceneTile* const scene =
        property != nullptr ? GetSceneTile(static_cast<std::int32_t>(property->m_TileID)) : nullptr;
    if (scene == nullptr) {
        return;
    }
    const cHybridVNPlayer* const marker = owner != nullptr ? GetPlayer(owner->GetPlayerID()) : nullptr;
    if (marker == nullptr) {
        scene->RemoveTag();
        return;
    }
    GetEffectArray(eFX_MoneyBurst).TriggerNext(MoneyEffectAt(*scene));
    scene->SwitchTag(marker->mVantOwnershipTagGuid, GetPlayerToken(owner->GetTokenID()));
    scene->TurnRimOn();
}

// Each square has one counter slot with the square's own number, so a square can hold one counter
// at most.
cVNGameSceneCounter* cVNGameSceneBoard::GetCounter(std::int32_t tile) {
    return tile >= 0 && tile < kNumTiles ? &mCounters[static_cast<std::size_t>(tile)] : nullptr;
}

// The square is emptied before the player is checked. A player outside 0 to 3, or a missing game
// state, therefore leaves the square empty, and MoveCounter can pass on whatever player index its
// source slot held.
void cVNGameSceneBoard::PlaceCounter(std::int32_t player, std::int32_t tile, bool animate, bool effect) {
    cVNGameSceneCounter* const counter = GetCounter(tile);
    if (counter == nullptr) {
        return;
    }
    counter->Deinit();
    if (player < 0 || player >= kNumPlayers || mpGameState == nullptr) {
        return;
    }
    const Vant::cVNBasePlayer* const seat = mpGameState->GetPlayer(static_cast<std::uint32_t>(player));
    cHybridVNToken* const token = seat != nullptr ? GetPlayerToken(seat->GetTokenID()) : nullptr;
    cHybridVNPlayer* const marker = GetPlayer(player);
    // Both the token and the player entity are needed to build the counter; if either is missing
    // the square stays empty.
    if (token != nullptr && marker != nullptr) {
        counter->Place(GetSceneTile(tile), marker, token, animate, 0.0f, effect);
    }
}

// The podium shows the seat's card and deals its counters; it reads the squares as the front end's words.
void cVNGameSceneBoard::ShowPlayerCardResult(std::int32_t seat, std::int32_t numCounters,
                                             const std::int32_t* positions) {
    unsigned long tiles[kNumTiles] = {};
    // The clamp keeps the copy inside the local array when the caller's count is larger than the
    // board, and null positions count as no counters at all.
    const std::int32_t count = positions == nullptr ? 0 : std::clamp(numCounters, 0, kNumTiles);
    for (std::int32_t i = 0; i < count; ++i) {
        tiles[i] = static_cast<unsigned long>(positions[i]);
    }
    // The count travels in a pointer argument by way of an integer cast and is a number, not an
    // address. The tiles array is local, so the receiver must be done with it, or have copied it,
    // when this call returns.
    Vant::cVNGameSceneManager::m_Manager.TriggerEvent(
        Vant::eVNE_ShowPlayerCardResult, seat, reinterpret_cast<void*>(static_cast<std::intptr_t>(count)), tiles);
}

void cVNGameSceneBoard::ResetCounter(std::int32_t tile) {
    cVNGameSceneCounter* const counter = GetCounter(tile);
    if (counter == nullptr) {
        return;
    }
    // Asked before Deinit, as an empty slot must not play the removal sound and effect.
    if (counter->InUse() && mpGameState != nullptr) {
        TriggerRemovedEffect(mpGameState->GetTile(tile));
    }
    counter->Deinit();
}

// Takes squares past either end of the board and wraps them. With 40 squares, 43 becomes 3, and -3
// becomes (-3 + 40) % 40 = 37; adding kNumTiles is needed because % keeps the sign of a negative
// number.
void cVNGameSceneBoard::MoveCounter(std::int32_t fromTile, std::int32_t toTile) {
    const std::int32_t from = ((fromTile % kNumTiles) + kNumTiles) % kNumTiles;
    const std::int32_t to = ((toTile % kNumTiles) + kNumTiles) % kNumTiles;
    cVNGameSceneCounter& source = mCounters[static_cast<std::size_t>(from)];
    // Read before the source is shut down, because the slot is the only place where this method
    // can learn whose counter it is.
    const std::int32_t player = source.GetPlayerIndex();
    if (source.InUse() && mpGameState != nullptr) {
        TriggerRemovedEffect(mpGameState->GetTile(from));
    }
    source.Deinit();
    mCounters[static_cast<std::size_t>(to)].Deinit();
    PlaceCounter(player, to, true, false);
}

// Squares divisible by 10 are corners and have their own effect, at instance tile / 10: square 20
// uses corner instance 2, square 7 uses instance 7 of the ordinary effect. StopPlacingEffect finds
// the running instance with the same arithmetic, so the two methods must change together.
void cVNGameSceneBoard::TriggerPlacingEffect(std::int32_t tile, std::int32_t player) {
    const cVNGameSceneTile* const square = GetSceneTile(tile);
    if (square == nullptr || player < 0 || player >= kNumPlayers) {
        return;
    }
    if (tile % 10 == 0) {
        GetPlayerEffectArray(ePFX_PlacingCorner, player).Trigger(tile / 10, square->GetTopOfTileMatrix());
    } else {
        GetPlayerEffectArray(ePFX_Placing, player).Trigger(tile, square->GetTopOfTileMatrix());
    }
}

void cVNGameSceneBoard::StopPlacingEffect(std::int32_t tile, std::int32_t player) {
    if (tile < 0 || tile >= kNumTiles || player < 0 || player >= kNumPlayers) {
        return;
    }
    if (tile % 10 == 0) {
        GetPlayerEffectArray(ePFX_PlacingCorner, player).TurnOff(tile / 10, false);
    } else {
        GetPlayerEffectArray(ePFX_Placing, player).TurnOff(tile, false);
    }
}

// Plays the removal sound for any tile that is given, and shows the effect only if the tile maps
// to a scene square.
void cVNGameSceneBoard::TriggerRemovedEffect(const cVNTile* tile) {
    if (tile == nullptr) {
        return;
    }
    gAudioInterface.PlaySFX(&Sounds::SFX::Pieces::g_Remove, false);
    const cVNGameSceneTile* const square = GetSceneTile(static_cast<std::int32_t>(tile->m_TileID));
    EffectArray& removed = GetEffectArray(eFX_Removed);
    const std::int32_t size = removed.Size();
    // A running count spreads removals over the pool: with 4 instances, successive calls use 0, 1,
    // 2, 3, 0 and so on, so several removals at once can each show. The test for size above 0 also
    // protects the remainder from a division by zero.
    const std::int32_t k = mRemovedEffects++;
    if (square != nullptr && size > 0) {
        removed.Trigger(k % size, square->GetPosition());
    }
}

void cVNGameSceneBoard::TriggerEndFireWorks() {
    GetEffectArray(eFX_Fireworks).Trigger(0, cVector(0.0f, 0.0f, 0.0f, 1.0f));
}

void cVNGameSceneBoard::TriggerCameraShake() {
    cMatrix identity;
    identity.BuildIdentity();
    GetEffectArray(eFX_CameraShake).Trigger(0, identity);
}

void cVNGameSceneBoard::TriggerVantorFormedEffect(const cVector& position, std::int32_t n) {
    GetEffectArray(eFX_VantorFormed).Trigger(n, position);
}

// n must be the number given to TriggerVantorFormedEffect, since it names the instance to move.
void cVNGameSceneBoard::UpdateVantorFormedEffect(const cVector& position, std::int32_t n) {
    cMatrix at;
    at.BuildTranslation(cVector(position.x, position.y, position.z, 1.0f));
    GetEffectArray(eFX_VantorFormed).MoveRunning(n, at, KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME]);
}

cVNGameSceneToken* cVNGameSceneBoard::GetToken(std::int32_t id) {
    return id >= 0 && id < kNumTokens ? &mTokens[static_cast<std::size_t>(id)] : nullptr;
}

// Finds the seat by address: each seat's token id is turned into its slot in mTokens and compared
// with the pointer. The pointer must therefore lead into the board's own table; a copy of a token
// matches nobody and gives -1.
std::int32_t cVNGameSceneBoard::GetPlayerIDFromToken(const cVNGameSceneToken* token) const {
    if (token == nullptr || mpGameState == nullptr) {
        return -1;
    }
    for (std::int32_t i = 0; i < kNumPlayers; ++i) {
        const std::int32_t id = mpGameState->GetPlayer(static_cast<std::uint32_t>(i))->GetTokenID();
        if (id >= 0 && id < kNumTokens && &mTokens[static_cast<std::size_t>(id)] == token) {
            return i;
        }
    }
    return -1;
}

float cVNGameSceneBoard::TokenGetYPos(std::int32_t token) const {
    return token >= 0 && token < kNumTokens ? mTokens[static_cast<std::size_t>(token)].GetYPos() : 0.0f;
}

// Gives the board's record, not the piece's position: during a walk this is already the
// destination. -1 means the token is on no square or the id is off the table.
std::int32_t cVNGameSceneBoard::GetTokenTile(std::int32_t token) const {
    return token >= 0 && token < kNumTokens ? mTokenTiles[static_cast<std::size_t>(token)] : -1;
}

// Stands the token on a square at once, outside jail. A square off the board becomes square 0, so
// an activated token always has a place.
void cVNGameSceneBoard::ActivateToken(std::int32_t token, std::int32_t tile) {
    if (token < 0 || token >= kNumTokens) {
        return;
    }
    const std::int32_t square = tile >= 0 && tile < kNumTiles ? tile : 0;
    mTokenTiles[static_cast<std::size_t>(token)] = square;
    mTokens[static_cast<std::size_t>(token)].AddToTile(&mTiles[static_cast<std::size_t>(square)], true, false);
}

void cVNGameSceneBoard::MoveToken(std::int32_t token, std::int32_t tile, bool backwards) {
    // Only the tokens SimUpdate steps ever arrive; a square off the board would be hopped past for ever.
    const bool stepped = !mbIsQVEdition && token >= 0 && token < mMaxNumTokens && token < kNumTokens;
    if (!stepped || tile < 0 || tile >= kNumTiles) {
        return;
    }
    // Written before the walk begins; whether the piece has arrived is a separate question,
    // answered by IsTokenAtTarget.
    mTokenTiles[static_cast<std::size_t>(token)] = tile;
    mTokens[static_cast<std::size_t>(token)].Move(tile, backwards);
}

// An id off the table counts as arrived, so that a caller waiting for the arrival is not held for
// ever by a token that does not exist.
bool cVNGameSceneBoard::IsTokenAtTarget(std::int32_t token) const {
    return token < 0 || token >= kNumTokens || mTokens[static_cast<std::size_t>(token)].IsAtTarget();
}

void cVNGameSceneBoard::TokenAddToTile(std::int32_t token, cVNSquareDescription* tile, bool teleport,
                                       bool inJail) {
    // The caller passes the square as its base type, and the index is recovered by comparing
    // addresses with the board's own squares. A null or foreign pointer matches none, and nothing
    // happens.
    for (std::int32_t i = 0; i < kNumTiles; ++i) {
        cVNGameSceneTile* const square = &mTiles[static_cast<std::size_t>(i)];
        if (square == tile && token >= 0 && token < kNumTokens) {
            mTokenTiles[static_cast<std::size_t>(token)] = i;
            mTokens[static_cast<std::size_t>(token)].AddToTile(square, teleport, inJail);
        }
    }
}

void cVNGameSceneBoard::TokenSwitchOff(std::int32_t token) {
    if (token >= 0 && token < kNumTokens) {
        mTokenTiles[static_cast<std::size_t>(token)] = -1;
        mTokens[static_cast<std::size_t>(token)].SwitchOff();
    }
}

// The square is remembered even when the presenter is switched off or has no hook. The second
// argument has no effect.
void cVNGameSceneBoard::TeleportMrVant(std::int32_t tile, bool) {
    mMrVantTile = tile;
    if (mbUseMrVantor && gBoardPresenterHooks.teleport != nullptr) {
        gBoardPresenterHooks.teleport(tile);
    }
}

void cVNGameSceneBoard::ChangeToOverheadCamera(bool in, bool out, std::int32_t tile) {
    DoToOverheadCamera(in, out, tile, false);
}

// The camera sits behind gBoardCameraHooks. This and the other camera calls of the board turn into
// no-ops while their hook is null, so the board can run with no camera attached.
void cVNGameSceneBoard::DoToOverheadCamera(bool in, bool out, std::int32_t tile, bool push) {
    if (gBoardCameraHooks.toOverhead != nullptr) {
        gBoardCameraHooks.toOverhead(in, out, tile, push);
    }
}

void cVNGameSceneBoard::PopOverheadCamera() {
    if (gBoardCameraHooks.popOverhead != nullptr) {
        gBoardCameraHooks.popOverhead();
    }
}

void cVNGameSceneBoard::LeaveCameraForFrontEnd() {
    if (gBoardCameraHooks.leaveForFrontEnd != nullptr) {
        gBoardCameraHooks.leaveForFrontEnd();
    }
}

// Floats a marker in the player's colour above every counter and, in a game of type 0, above every
// player's token as well. The markers stay until DeactivateCounterPlanMarkers.
void cVNGameSceneBoard::ActivateCounterPlanMarkers() {
    for (const cVNGameSceneCounter& counter : mCounters) {
        const std::int32_t player = counter.GetPlayerIndex();
        if (player >= 0 && player < kNumPlayers) {
            cMatrix at = counter.GetTargetPosition();
            // Only the copied matrix is raised, so the piece itself does not move.
            at.wa.y += kPlanMarkerRise;
            GetPlayerEffectArray(ePFX_PieceLocation, player).TriggerNext(at);
        }
    }
    if (mpGameState == nullptr || mpGameState->GetType() != 0) {
        return;
    }
    for (const cVNGameSceneTile& tile : mTiles) {
        // Tokens sharing a square hang in a list from its head token, and each one gets its own
        // marker.
        for (const cVNGameSceneToken* token = tile.GetHeadToken(); token != nullptr; token = token->mpNext) {
            const std::int32_t player = GetPlayerIDFromToken(token);
            if (player >= 0) {
                cMatrix at = token->mPosition;
                at.wa.y += kPlanMarkerRise;
                GetPlayerEffectArray(ePFX_PieceLocation, player).TriggerNext(at);
            }
        }
    }
}

// TriggerNext chooses the instances itself and nobody notes which, so all instances of every
// player are turned off.
void cVNGameSceneBoard::DeactivateCounterPlanMarkers() {
    for (std::int32_t player = 0; player < kNumPlayers; ++player) {
        EffectArray& markers = GetPlayerEffectArray(ePFX_PieceLocation, player);
        for (std::int32_t n = 0; n < markers.Size(); ++n) {
            markers.TurnOff(n, true);
        }
    }
}

void cVNGameSceneBoard::SwitchToScreen(std::uint32_t screen) {
    if (gBoardCameraHooks.switchToScreen != nullptr) {
        gBoardCameraHooks.switchToScreen(screen);
    }
}

// Only the name reaches the hook; the flag and the number are ignored.
void cVNGameSceneBoard::ChangeCamera(const char* name, bool, float) {
    if (gBoardCameraHooks.changeCamera != nullptr) {
        gBoardCameraHooks.changeCamera(name);
    }
}

void cVNGameSceneBoard::CameraInit(std::int32_t gameMode) {
    if (gBoardCameraHooks.init != nullptr) {
        gBoardCameraHooks.init(gameMode);
    }
}

void cVNGameSceneBoard::CameraDeinit() {
    if (gBoardCameraHooks.deinit != nullptr) {
        gBoardCameraHooks.deinit();
    }
}

void cVNGameSceneBoard::CameraSystemInit() {
    if (gBoardCameraHooks.systemInit != nullptr) {
        gBoardCameraHooks.systemInit();
    }
}

void cVNGameSceneBoard::CameraSystemDeinit() {
    if (gBoardCameraHooks.systemDeinit != nullptr) {
        gBoardCameraHooks.systemDeinit();
    }
}

// Square 7 gives BoardCam7. The text sits in one static buffer that the next call overwrites, so a
// caller who needs it for longer must copy it.
const char* cVNGameSceneBoard::GetMrVantCameraName(std::int32_t tile) const {
    static char name[32];
    std::snprintf(name, sizeof name, "BoardCam%d", static_cast<int>(tile));
    return name;
}

// Jail shares its square with tokens that merely stop there, and the last argument of AddToTile is
// what marks this one as jailed. A null player or one without a valid token is ignored.
void cVNGameSceneBoard::PutPlayerInJail(Vant::cVNBasePlayer* player) {
    const std::int32_t token = player != nullptr ? player->GetTokenID() : -1;
    if (token >= 0 && token < kNumTokens) {
        mTokenTiles[static_cast<std::size_t>(token)] = kJailSquare;
        mTokens[static_cast<std::size_t>(token)].AddToTile(&mTiles[kJailSquare], true, true);
    }
}

void cVNGameSceneBoard::ManagerInit(Vant::cVNSimulator* simulator) {
    Vant::cVNGameSceneManager::m_Manager.Init(simulator);
}

void cVNGameSceneBoard::ManagerDeinit() {
    Vant::cVNGameSceneManager::m_Manager.Deinit();
}

void cVNGameSceneBoard::TriggerEvent(Vant::eVNEvent event, Vant::cVNPlayerState* player, cVNTile* tile, bool bShowStamp,
                                     bool flag) {
    if (event == Vant::eVNE_PropertyTransferred && Vant::gScenePresentationActions.propertyCelebration == nullptr) {
        PurchaseProperty(player, tile);  // without the celebration the new owner's tag goes down at once
    }
    Vant::cVNGameSceneManager::m_Manager.TriggerEvent(event, player, tile, bShowStamp, flag);
}

void cVNGameSceneBoard::TriggerPropertiesTransferred(Vant::cVNBasePlayer* const* before,
                                                     Vant::cVNBasePlayer* const* after) {
    Vant::cVNGameSceneManager::m_Manager.TriggerEvent(Vant::eVNE_PropertiesTransferred, before, after);
}

bool cVNGameSceneBoard::IsPausedForEvent() const {
    return Vant::cVNGameSceneManager::m_Manager.IsBusy();
}

void cVNGameSceneBoard::ShowingNonInGameScreen(bool showing) {
    Vant::cVNGameSceneManager::m_Manager.ShowingNonInGameScreen(showing);
}

void cVNGameSceneBoard::DisplayGameMessage(Vant::eVN_GAME_MESSAGE_POS position, Vant::cVNBasePlayer* focus,
                                           std::uint32_t message, std::uint32_t numParams, const Param* const* params) {
    Vant::gVNGameSceneMessageBox.DisplayGameMessage(position, focus, message, numParams, params);
}

void cVNGameSceneBoard::ClearGameMessage() {
    Vant::gVNGameSceneMessageBox.ClearGameMessage();
}

bool cVNGameSceneBoard::DisplayGamePopup(std::uint32_t popup, Vant::cVNBasePlayer* focus, std::int32_t value) {
    return Vant::gVNGameSceneMessageBox.DisplayGamePopup(popup, focus, value);
}

// The title bar, card type and colour arrive as plain integers and are cast straight to the
// message box's enums, so the caller's numbers must match those enums.
void cVNGameSceneBoard::SetupMessagePopup(std::int32_t titleBar, std::int32_t cardType, std::int32_t cardColour,
                                          Vant::cVNBasePlayer* focus) {
    Vant::gVNGameSceneMessageBox.SetupMessagePopup(static_cast<TitleBarType::Enum>(titleBar),
                                                   static_cast<CardType::Enum>(cardType),
                                                   static_cast<CardColour::Enum>(cardColour), focus);
}

void cVNGameSceneBoard::DisplayMessagePopupText(const char16_t* text) {
    // A null text is not printed, but it is still passed to the message box.
    if (text != nullptr) {
        VantPrint(u"%s\n", text);  // as the text game prints it: a remote script waits on it to answer
    }
    Vant::gVNGameSceneMessageBox.DisplayMessagePopup(text);
}

void cVNGameSceneBoard::DisplayMessagePopupKey(const char* key, std::uint32_t numParams, const Param* const* params) {
    Vant::gVNGameSceneMessageBox.DisplayMessagePopupKey(key, numParams, params);
}

void cVNGameSceneBoard::SetCurrentDialogMessage(std::uint32_t message, std::uint32_t numParams,
                                                const Param* const* params) {
    Vant::gVNGameSceneMessageBox.SetCurrentDialogMessage(message, numParams, params);
}

bool cVNGameSceneBoard::SetupReminder(Vant::cVNBasePlayer* player, std::uint32_t message, std::uint32_t numParams,
                                      const Param* const* params) {
    return Vant::gVNGameSceneMessageBox.SetupReminder(player, message, numParams, params);
}

void cVNGameSceneBoard::DisplayReminder() {
    Vant::gVNGameSceneMessageBox.DisplayReminder();
}

void cVNGameSceneBoard::ClearReminder() {
    Vant::gVNGameSceneMessageBox.ClearReminder();
}

void cVNGameSceneBoard::DisplayMessagePopupFormat(const char16_t* format, std::uint32_t numParams,
                                                  const Param* const* params) {
    Vant::gVNGameSceneMessageBox.DisplayMessagePopupFormat(format, numParams, params);
}

void cVNGameSceneBoard::DisplayChoicePopup(Vant::cVNBasePlayer* focus, std::uint32_t message, const char* button1,
                                           const char* button2, std::uint32_t numParams, const Param* const* params) {
    Vant::gVNGameSceneMessageBox.DisplayChoicePopup(focus, message, button1, button2, numParams, params);
}

void cVNGameSceneBoard::DisplayChoiceDialog(Vant::cVNBasePlayer* focus, std::int32_t titleBar, std::uint32_t message,
                                            const char* const* buttons, std::int32_t numButtons,
                                            std::uint32_t numParams, const Param* const* params) {
    // Missing buttons become null: with numButtons 2, key(2) is null, and a null array gives three
    // nulls. Buttons after the third are not shown.
    auto key = [&](std::int32_t i) { return buttons != nullptr && i < numButtons ? buttons[i] : nullptr; };
    Vant::gVNGameSceneMessageBox.DisplayChoicePopup(static_cast<TitleBarType::Enum>(titleBar), focus, message, key(0),
                                                    key(1), key(2), numParams, params);
}

std::int32_t cVNGameSceneBoard::GetChoicePopupResult() {
    return Vant::gVNGameSceneMessageBox.GetChoicePopupResult();
}

void cVNGameSceneBoard::ClearMessagePause() {
    Vant::gVNGameSceneMessageBox.ClearGameMessage();
}

void cVNGameSceneBoard::MessageBoxInit(std::int32_t gameMode) {
    Vant::gVNGameSceneMessageBox.Init(gameMode == 0 ? Vant::eVNGM_Classic : Vant::eVNGM_Quickplay);
}

void cVNGameSceneBoard::MessageBoxDeinit() {
    Vant::gVNGameSceneMessageBox.Deinit();
}

void cVNGameSceneBoard::MessageBoxUpdate() {
    Vant::gVNGameSceneMessageBox.Update();
}

// The box may be marked as pausing while it is non-modal; such a box does not hold up the board.
bool cVNGameSceneBoard::IsPausedForMessage() const {
    const Vant::cVNGameSceneMessageBox& box = Vant::gVNGameSceneMessageBox;
    return box.m_bPausedForMessage && !box.m_bNonModal;
}

// A dialog that was up in the last frame still counts, so the answer does not drop in the very
// frame in which the dialog goes away.
bool cVNGameSceneBoard::IsModalDialogUp() const {
    const Vant::cVNGameSceneMessageBox& box = Vant::gVNGameSceneMessageBox;
    return (box.m_bShowingDialog || box.m_bShowingDialogLastFrame) && !box.m_bNonModal;
}

// With a hook, its answer is passed on and it works on the shared animation state. Without one the
// whole move is done in a single call: the token is stood on the destination, the state goes to
// off and the answer is true.
bool cVNGameSceneBoard::UpdateGotoJailAnim() {
    if (gBoardPresenterHooks.updateGotoJail != nullptr) {
        return gBoardPresenterHooks.updateGotoJail(mGotoJailAnim);
    }
    // Without the animation the token stands in jail at once.
    if (mGotoJailAnim.mpDest != nullptr) {
        ActivateToken(mGotoJailAnim.mToken, static_cast<std::int32_t>(mGotoJailAnim.mpDest->m_TileID));
    }
    mGotoJailAnim.mReady = Vant::GotoJainAnim::eGJA_State_Off;
    return true;
}

// The flag is raised even if no end-game action is provided, so the end of the match is on record
// either way. StartGame lowers it again.
void cVNGameSceneBoard::StartEndGameAction(bool humanWinner) {
    mbEndGameStarted = true;
    if (Vant::gScenePresentationActions.endGame != nullptr) {
        (void)gVNActionManager.SetAction(Vant::gScenePresentationActions.endGame(humanWinner));
    }
}

void cVNGameSceneBoard::MrVantSayAuctionNewBid() {
    if (gBoardPresenterHooks.sayAuctionNewBid != nullptr) {
        gBoardPresenterHooks.sayAuctionNewBid();
    }
}

void cVNGameSceneBoard::MrVantEnterAuctionMode() {
    if (gBoardPresenterHooks.enterAuction != nullptr) {
        gBoardPresenterHooks.enterAuction();
    }
}

void cVNGameSceneBoard::MrVantLeaveAuctionMode() {
    if (gBoardPresenterHooks.leaveAuction != nullptr) {
        gBoardPresenterHooks.leaveAuction();
    }
}

void cVNGameSceneBoard::StartFlyByAction() {
    if (Vant::gScenePresentationActions.flyBy != nullptr) {
        // Remembered so that IsFlyByActionActive can ask the action manager about this very action
        // later.
        mpFlyByAction = Vant::gScenePresentationActions.flyBy();
        (void)gVNActionManager.SetAction(mpFlyByAction);
    }
}

// A pending action counts as active. Otherwise the fly-by would seem to be over in the time
// between StartFlyByAction and its real start.
bool cVNGameSceneBoard::IsFlyByActionActive() const {
    return mpFlyByAction != nullptr &&
           (gVNActionManager.IsActionActive(mpFlyByAction) || gVNActionManager.IsActionPending(mpFlyByAction));
}

bool cVNGameSceneBoard::IsActionActive() const {
    return gVNActionManager.IsActive();
}

void cVNGameSceneBoard::CancelCurrentAction() {
    gVNActionManager.CancelCurrentAction();
}

// The pointer picks live above the board; without them nothing is picked and no result comes.
void cVNGameSceneBoard::SelectionsReset() {
    if (gpBoardSelections != nullptr) {
        gpBoardSelections->Reset();
    }
}

void cVNGameSceneBoard::SetTileSelectionInputs(const bool process) {
    if (gpBoardSelections != nullptr) {
        gpBoardSelections->SetTileSelectionInputs(process);
    }
}

namespace {
// The board's square picks run above it, once they are linked in.
void ForwardBoardTileSelection(Vant::cVNPlayerState* player, const std::int32_t targetPlayer, const std::int32_t count,
                               cVNTile* const* properties, const eTileSelectionMode mode, const bool showAllPropInfo) {
    if (gpBoardSelections != nullptr) {
        gpBoardSelections->StartTileSelection(player, targetPlayer, count, properties, mode, showAllPropInfo);
    }
}
}  // namespace

// The single, multiple and accounts picks take the same path and differ only in the mode they
// pass.
void cVNGameSceneBoard::StartTileSelection(Vant::cVNPlayerState* player, const std::int32_t targetPlayer,
                                           const std::int32_t count, cVNTile* const* properties,
                                           const bool showAllPropInfo) {
    ForwardBoardTileSelection(player, targetPlayer, count, properties, eTileSelectionMode::Single, showAllPropInfo);
}

void cVNGameSceneBoard::StartMultiTileSelection(Vant::cVNPlayerState* player, const std::int32_t targetPlayer,
                                                const std::int32_t count, cVNTile* const* properties,
                                                const bool showAllPropInfo) {
    ForwardBoardTileSelection(player, targetPlayer, count, properties, eTileSelectionMode::Multi, showAllPropInfo);
}

void cVNGameSceneBoard::StartAccountsTileSelection(Vant::cVNPlayerState* player, const std::int32_t targetPlayer,
                                                   const std::int32_t count, cVNTile* const* properties,
                                                   const bool showAllPropInfo) {
    ForwardBoardTileSelection(player, targetPlayer, count, properties, eTileSelectionMode::Accounts, showAllPropInfo);
}

// Without a selection object the answer is -1, which is also the action's value for no square
// chosen yet. IsTileSelectionActive tells a pick that is still running from one that never began.
std::int32_t cVNGameSceneBoard::TakeTileSelectionResult() {
    return gpBoardSelections != nullptr ? gpBoardSelections->TakeTileSelectionResult() : -1;
}

bool cVNGameSceneBoard::IsTileSelectionActive() const {
    return gpBoardSelections != nullptr && gpBoardSelections->IsTileSelectionActive();
}

void cVNGameSceneBoard::SetTileSelectionResult(const std::int32_t value) {
    if (gpBoardSelections != nullptr) {
        gpBoardSelections->SetTileSelectionResult(value);
    }
}

void cVNGameSceneBoard::CloseTileSelection() {
    if (gpBoardSelections != nullptr) {
        gpBoardSelections->CloseTileSelection();
    }
}

// A die pick is started here, polled with IsDieSelectionActive and read with
// TakeDieSelectionResult; CloseDieSelection ends it early. With no selection object it is never
// active, so a caller that waits for it to finish goes straight on.
void cVNGameSceneBoard::StartDieSelection(Vant::cVNPlayerState* player) {
    if (gpBoardSelections != nullptr) {
        gpBoardSelections->StartDieSelection(player);
    }
}

std::int32_t cVNGameSceneBoard::TakeDieSelectionResult() {
    return gpBoardSelections != nullptr ? gpBoardSelections->TakeDieSelectionResult() : -1;
}

bool cVNGameSceneBoard::IsDieSelectionActive() const {
    return gpBoardSelections != nullptr && gpBoardSelections->IsDieSelectionActive();
}

void cVNGameSceneBoard::CloseDieSelection() {
    if (gpBoardSelections != nullptr) {
        gpBoardSelections->CloseDieSelection();
    }
}

void cVNGameSceneBoard::StartForcedDieSelection(Vant::cVNPlayerState* player, const std::int32_t value) {
    if (gpBoardSelections != nullptr) {
        gpBoardSelections->StartForcedDieSelection(player, value);
    }
}

bool cVNGameSceneBoard::IsForcedDieSelectionActive() const {
    return gpBoardSelections != nullptr && gpBoardSelections->IsForcedDieSelectionActive();
}

void cVNGameSceneBoard::StartSelectingPlayer(const std::int32_t player, const std::int32_t* players,
                                             const std::int32_t count) {
    if (gpBoardSelections != nullptr) {
        gpBoardSelections->StartSelectingPlayer(player, players, count);
    }
}

void cVNGameSceneBoard::StopSelectingPlayer() {
    if (gpBoardSelections != nullptr) {
        gpBoardSelections->StopSelectingPlayer();
    }
}

// -1 stands for no corner when there is no selection object to ask.
std::int32_t cVNGameSceneBoard::GetSelectedCorner() const {
    return gpBoardSelections != nullptr ? gpBoardSelections->GetSelectedCorner() : -1;
}

// Has the same life cycle as the die pick: start, poll, take the result, or close it early. It
// keeps its own result and active state, apart from those of StartSelectingPlayer, which is read
// through GetSelectedCorner.
void cVNGameSceneBoard::StartPlayerSelection(Vant::cVNPlayerState* player, const std::int32_t* seats,
                                             const std::int32_t count) {
    if (gpBoardSelections != nullptr) {
        gpBoardSelections->StartPlayerSelection(player, seats, count);
    }
}

std::int32_t cVNGameSceneBoard::TakePlayerSelectionResult() {
    return gpBoardSelections != nullptr ? gpBoardSelections->TakePlayerSelectionResult() : -1;
}

bool cVNGameSceneBoard::IsPlayerSelectionActive() const {
    return gpBoardSelections != nullptr && gpBoardSelections->IsPlayerSelectionActive();
}

void cVNGameSceneBoard::ClosePlayerSelection() {
    if (gpBoardSelections != nullptr) {
        gpBoardSelections->ClosePlayerSelection();
    }
}
