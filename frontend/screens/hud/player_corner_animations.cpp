// The corners' animations: counting, flying bank notes and deeds, stamps and the overhead layout.
#include <algorithm>
#include <cstdio>

#include "audio/game/audio_interface.h"
#include "frontend/engine/feng/fe_engine.h"
#include "frontend/engine/feng/fe_object.h"
#include "frontend/engine/feng/fe_package.h"
#include "frontend/engine/feng/fe_script.h"
#include "frontend/engine/manager/fe_manager.h"
#include "frontend/screens/hud/end_game_support.h"
#include "frontend/screens/hud/hud_support.h"
#include "frontend/screens/hud/player_corners.h"
#include "game/rules/board/game_state.h"
#include "game/rules/board/tile.h"

namespace {

constexpr std::int32_t kThemeUnit = 10000;  // theme 0 counts money in these
// Flight lengths are written into the Length of the script that moves the group, so they override
// the length it had before.
constexpr std::int32_t kMoneyFlightLength = 2100;
constexpr std::int32_t kPropertyFlightLength = 1600;
constexpr std::uint32_t kNoteColumns = 4;
constexpr std::uint32_t kNoteRows = 5;

constexpr std::uint32_t kMsgInitWide = FEHashUpper("InitWide");
constexpr std::uint32_t kMoveMoneyGroup = FEHashUpper("MoveMoneyGroup");
constexpr std::uint32_t kMoveMoneyText = FEHashUpper("MoveMoneyText");
constexpr std::uint32_t kMovePropertyGroup = FEHashUpper("MovePropertyGroup");
constexpr std::uint32_t kPropertyCard = FEHashUpper("PropertyCard");
constexpr std::uint32_t kCardNamePosNormal = FEHashUpper("CardNamePosNormal");
constexpr std::uint32_t kCardNamePosUp = FEHashUpper("CardNamePosUp");
constexpr std::uint32_t kCardValuePosNormal = FEHashUpper("CardValuePosNormal");

// Denominations, largest first, and their template pictures.
constexpr std::int32_t kDenominations[] = {500, 100, 50, 20, 10, 5, 1};
constexpr std::uint32_t kNoteTemplates[] = {
    FEHashUpper("Note500Image"), FEHashUpper("Note100Image"), FEHashUpper("Note50Image"), FEHashUpper("Note20Image"),
    FEHashUpper("Note10Image"),  FEHashUpper("Note5Image"),   FEHashUpper("Note1Image")};
// ShowNotes uses one index for both tables, so a denomination added to one needs its picture at
// the same place in the other.
static_assert(std::size(kDenominations) == std::size(kNoteTemplates));

// Gives the part of a script name that stands for one end of a transfer: -1 is the bank and 0 to 3
// are the players' corners. Null for any other position lets GetMoveMoneyEventId reject it.
constexpr const char* PositionName(const long position) {
    switch (position) {
        case -1:
            return "Bank";
        case 0:
            return "TL";
        case 1:
            return "TR";
        case 2:
            return "BL";
        case 3:
            return "BR";
        default:
            return nullptr;
    }
}

std::int32_t Unit() {
    return Hud::GameTheme() == 0 ? kThemeUnit : 1;  // the theme of the game being played, quick play too
}

}  // namespace

// Moves a corner's shown money towards its real value, one step per call. The first call that
// finds a difference only starts the sound and enters eC_Counting; later calls change the number,
// and the call that finds no difference left stops the sound and returns to eC_Start. A target
// that changes midway is simply followed from the number now shown.
void cPlayerCorners::UpdateCounter(const long player, FEString* text, const long value) {
    if (!IsPlayer(player)) {
        return;
    }
    sCounterInfo& counter = m_CounterInfo[player];
    const std::int32_t target = static_cast<std::int32_t>(value);
    std::int32_t shown = counter.m_iMoneyDisplayValue;
    const std::int32_t diff = target - shown;
    // A rise waits until the notes have landed; a fall goes on.
    if (diff > 0 && sm_bMoneyMoving) {
        return;
    }
    if (counter.m_eCounterState == eC_Start) {
        if (diff == 0) {
            return;
        }
        // The chosen sound is kept in the counter so that the same one is stopped when the count
        // ends.
        counter.m_pAudio = diff > 0 ? &Sounds::SFX::Corners::g_ScoreUp : &Sounds::SFX::Corners::g_ScoreDown;
        gAudioInterface.PlaySFX(counter.m_pAudio, false);
        counter.m_eCounterState = eC_Counting;
        return;
    }
    const std::int32_t step = Unit();
    if (diff == 0) {
        gAudioInterface.StopSFX(counter.m_pAudio);
        counter.m_eCounterState = eC_Start;
        return;
    }
    // Each step covers half the remaining distance but at least one unit, so the count slows down
    // yet cannot stall when the half rounds to zero. From 1500 to 2000 with a unit of 1 it shows
    // 1750, 1875, 1937 and so on. The clamp to the target prevents an overshoot.
    if (diff > 0) {
        shown = std::min(shown + std::max(diff / 2, step), target);
    } else {
        shown = std::max(shown + std::min(diff / 2, -step), target);
    }
    // Theme 0 shows whole units only, so the halved steps are cut down to a multiple of 10000.
    // Going from 0 to 30000, the first step reaches 15000 and shows 10000, then come 20000 and
    // 30000.
    if (step == kThemeUnit) {
        shown = shown / kThemeUnit * kThemeUnit;
    }
    counter.m_iMoneyDisplayValue = shown;
    m_PlayerHighlightManager.SetCurrentPlayer(player);
    Hud::SetMoneyText(text, shown);
}

// Builds the name that serves both as the message and as the script to look up: from -1 to 2
// hashes "MoveBankToBL". Equal or unknown ends give kNoName.
std::uint32_t cPlayerCorners::GetMoveMoneyEventId(const long from, const long to) {
    const char* source = PositionName(from);
    const char* destination = PositionName(to);
    if (source == nullptr || destination == nullptr || from == to) {
        return kNoName;
    }
    char name[32];
    std::snprintf(name, sizeof name, "Move%sTo%s", source, destination);
    return FEHashUpper(name);
}

// Only positions 0 and 1 count as the top; the bank (-1) shares the bottom message with positions
// 2 and 3.
std::uint32_t cPlayerCorners::GetMoveMoneyDirectionEventId(const long from) {
    return from == 0 || from == 1 ? FEHashUpper("MoveFromTop") : FEHashUpper("MoveFromBottom");
}

// The row digit comes before the column digit, the reverse of the parameter order: column 2, row 4
// is "Note42". One character per digit is enough because both limits are below ten.
std::uint32_t cPlayerCorners::GetNoteImageIdentifier(const std::uint32_t column, const std::uint32_t row) {
    if (column >= kNoteColumns || row >= kNoteRows) {
        return kNoName;
    }
    const char name[] = {'N', 'o', 't', 'e', static_cast<char>('0' + row), static_cast<char>('0' + column), '\0'};
    return FEHashUpper(name);
}

FEObject* cPlayerCorners::GetNoteImage(const FEPackage* package, const std::uint32_t column, const std::uint32_t row) {
    const std::uint32_t hash = GetNoteImageIdentifier(column, row);
    return package != nullptr && hash != kNoName ? package->FindObjectByHash(hash) : nullptr;
}

// Names the deed picture of a square, or gives kNoName for null and for squares that are not in
// the list. The assertion ties the list to kPropertyMoves, so the move queue has room for each
// property square once.
std::uint32_t GetPropertyImageIdentifier(const cVNPropertyTile* tile) {
    constexpr std::uint32_t kPropertySquares[] = {1,  3,  5,  6,  8,  9,  11, 12, 13, 14, 15, 16, 18, 19,
                                                  21, 23, 24, 25, 26, 27, 28, 29, 31, 32, 34, 35, 37, 39};
    static_assert(std::size(kPropertySquares) == cPlayerCorners::kPropertyMoves);
    if (tile == nullptr || std::find(std::begin(kPropertySquares), std::end(kPropertySquares), tile->m_TileID) ==
                               std::end(kPropertySquares)) {
        return cPlayerCorners::kNoName;
    }
    // The number is always two digits: square 5 becomes "Tile05" and square 39 "Tile39".
    const char name[] = {
        'T', 'i', 'l', 'e', static_cast<char>('0' + tile->m_TileID / 10), static_cast<char>('0' + tile->m_TileID % 10),
        '\0'};
    return FEHashUpper(name);
}

// Starts the flight of the shared money group, which carries notes and deeds alike. The script's
// length is set before the message that names it is queued, so the flight runs with the length
// asked for. A second message tells whether the flight leaves from the top or the bottom.
void cPlayerCorners::StartTransfer(const long from, const long to, const std::int32_t length) const {
    FEObject* group = FindObject(kMoveMoneyGroup);
    if (group == nullptr) {
        return;
    }
    const std::uint32_t event = GetMoveMoneyEventId(from, to);
    if (FEScript* script = event != kNoName ? group->FindScript(event) : nullptr) {
        script->Length = length;
    }
    Queue(event, group);
    Queue(GetMoveMoneyDirectionEventId(from), group);
}

void cPlayerCorners::PlayMoveAnimation(FEPackage* package, const long from, const long to,
                                       const std::uint32_t frames) const {
    (void)package;
    // One frame counts as 20 length units, so 105 frames give 2100, the same as
    // kMoneyFlightLength.
    StartTransfer(from, to, static_cast<std::int32_t>(frames * 20));
}

// Breaks the count into the largest notes first and lays them out in the picture grid. 1787
// becomes three 500s, two 100s, one each of 50, 20, 10 and 5, and two 1s. The 500s go in column 0,
// the 100s in column 1, the middle notes in column 2 and the small ones in column 3.
void cPlayerCorners::ShowNotes(const std::int32_t notes) const {
    const FEPackage* package = GetPackage();
    IgnoreAndHideObject(FindObject(kMovePropertyGroup));
    // The whole grid is cleared first, otherwise notes of an earlier, larger payment would stay
    // visible.
    for (std::uint32_t column = 0; column < kNoteColumns; ++column) {
        for (std::uint32_t row = 0; row < kNoteRows; ++row) {
            IgnoreAndHideObject(GetNoteImage(package, column, row));
        }
    }
    std::int32_t count[std::size(kDenominations)] = {};
    std::int32_t rest = notes;
    for (std::size_t d = 0; d < std::size(kDenominations); ++d) {
        count[d] = rest / kDenominations[d];
        rest %= kDenominations[d];
    }
    // Lays `n` notes of denomination d down a column from `row`; rows past the grid are not shown.
    const auto lay = [&](const std::uint32_t column, std::uint32_t row, const std::size_t d) {
        const FEObject* picture = FindObject(kNoteTemplates[d]);
        // The row keeps counting past the grid, where GetNoteImage returns null. A sum of 3000
        // needs six 500s and shows five.
        for (std::int32_t i = 0; i < count[d]; ++i, ++row) {
            FEObject* note = GetNoteImage(package, column, row);
            if (note == nullptr) {
                continue;
            }
            Hud::CopyImageHandle(note, picture);
            UnIgnoreAndUnHideObject(note);
        }
        return row;
    };
    // These names index count and the denomination tables, so their order must match
    // kDenominations.
    enum { k500, k100, k50, k20, k10, k5, k1 };
    lay(1, 0, k100);
    // Without any 100s column 1 is still empty, and the 500s take it instead of column 0.
    lay(count[k100] > 0 ? 0 : 1, 0, k500);
    std::uint32_t row = lay(2, 0, k50);
    row = lay(2, row, k20);
    lay(2, row, k10);
    // With no 50s, 20s or 10s, the small notes move up to column 2. Seven notes then show a 5 in
    // row 0 and 1s in rows 1 and 2.
    const std::uint32_t smallColumn = count[k50] + count[k20] + count[k10] > 0 ? 3 : 2;
    row = lay(smallColumn, 0, k5);
    lay(smallColumn, row, k1);
}

void cPlayerCorners::MoveMoney(const long from, const long to, const long amount) {
    // Outside quick play a new payment discards the deeds still queued, even if no corner screen
    // exists to show the notes.
    if (!Hud::IsQuickPlay()) {
        m_PropertyMoveWrite = 0;
        m_PropertyMoveInfoCount = 0;
    }
    // With theme 0 an amount of 1500000 makes 150 notes, a 100 and a 50. An amount below one unit
    // makes none, and no flight starts.
    const std::int32_t notes = static_cast<std::int32_t>(amount) / Unit();
    cPlayerCorners* self = m_pPlayerCorners;
    if (self == nullptr || notes <= 0) {
        return;
    }
    // Until MoneyMoveDone clears this flag, UpdateCounter holds back every rise, so the receiver's
    // money grows only after the flight.
    sm_bMoneyMoving = true;
    if (Hud::IsWide()) {
        self->Queue(kMsgInitWide, nullptr);
    }
    self->ShowNotes(notes);
    self->UnIgnoreAndUnHideObject(kMoveMoneyText);
    // The tag names the sum in the board's money, as the corners count it; the notes only count its units.
    Hud::SetMoneyText(self->FindString(kMoveMoneyText), static_cast<std::int32_t>(amount));
    gAudioInterface.PlaySFX(&Sounds::SFX::Corners::g_MoneyOn, false);
    self->StartTransfer(from, to, kMoneyFlightLength);
}

void cPlayerCorners::PushMoveProperty(const long from, const long to, const std::uint32_t tileId) {
    // A queue that has begun playing, or is full, starts again: the unplayed moves are dropped.
    if (m_PropertyMoveInfoCount != m_PropertyMoveWrite || m_PropertyMoveWrite >= kPropertyMoves) {
        m_PropertyMoveWrite = 0;
        m_PropertyMoveInfoCount = 0;
    }
    // m_PropertyMoveWrite counts the stored entries and m_PropertyMoveInfoCount those not yet
    // played. The two are equal until the first one is played.
    m_PropertyMoveInfo[m_PropertyMoveWrite++] =
        sPropertyMoveInfo{static_cast<std::int32_t>(from), static_cast<std::int32_t>(to), tileId};
    ++m_PropertyMoveInfoCount;
}

// Plays the first queued move for a square. The unplayed count drops even when the square is not
// found or no screen exists, so the queue still drains. The write index stays until the last move:
// after one of three, the count is 2 and the index 3.
void cPlayerCorners::PlayMoveProperty(const std::uint32_t tileId) {
    const sPropertyMoveInfo* begin = m_PropertyMoveInfo;
    const sPropertyMoveInfo* end = m_PropertyMoveInfo + m_PropertyMoveWrite;
    const sPropertyMoveInfo* found =
        std::find_if(begin, end, [tileId](const sPropertyMoveInfo& m) { return m.m_TileId == tileId; });
    const bool matched = found != end;
    // Taken by value, so the entry no longer depends on the queue when the counters are reset
    // below.
    const sPropertyMoveInfo move = matched ? *found : sPropertyMoveInfo{};
    // Lowered only above 0: a square that was never queued must not push the count negative.
    if (m_PropertyMoveInfoCount > 0) {
        --m_PropertyMoveInfoCount;
    }
    if (m_PropertyMoveInfoCount == 0) {
        m_PropertyMoveWrite = 0;
    }
    if (!matched || m_pPlayerCorners == nullptr) {
        return;
    }
    m_pPlayerCorners->StartPropertyMove(move);
}

void cPlayerCorners::StartPropertyMove(const sPropertyMoveInfo& move) {
    const Vant::cVNGameState* state = Hud::GameState();
    if (state == nullptr || move.m_TileId >= static_cast<std::uint32_t>(Vant::cVNGameState::kNumTiles)) {
        return;
    }
    const cVNTile* tile = state->GetTile(static_cast<std::int32_t>(move.m_TileId));
    // The type tag is checked before the downcast; other squares have no deed and end the move
    // here.
    const auto* square =
        tile != nullptr && tile->m_TileType == eTT_Property ? static_cast<const cVNPropertyTile*>(tile) : nullptr;
    if (square == nullptr) {
        return;
    }
    // Set only after all the checks above. Raised earlier, a rejected move would start no flight,
    // and the counters would wait for an end that does not come.
    sm_bMoneyMoving = true;
    if (Hud::IsWide()) {
        Queue(kMsgInitWide, nullptr);
    }
    const FEPackage* package = GetPackage();
    for (std::uint32_t column = 0; column < kNoteColumns; ++column) {
        for (std::uint32_t row = 0; row < kNoteRows; ++row) {
            IgnoreAndHideObject(GetNoteImage(package, column, row));
        }
    }
    // The amount is the last payment's: under a deed it would read as the deed's price.
    IgnoreAndHideObject(kMoveMoneyText);
    UnIgnoreAndUnHideObject(kMovePropertyGroup);
    const std::uint32_t deed = GetPropertyImageIdentifier(square);
    Hud::CopyImageHandle(FindObject(kPropertyCard), deed != kNoName ? FindObject(deed) : nullptr);

    IgnoreAndHideObject(kCardNamePosNormal);
    IgnoreAndHideObject(kCardNamePosUp);
    // The name has two possible text objects: sites use the normal one and other property types
    // the upper one. Both are hidden first because the previous deed may have used the other.
    const std::uint32_t nameHash = square->m_PropertyType == ePT_Site ? kCardNamePosNormal : kCardNamePosUp;
    UnIgnoreAndUnHideObject(nameHash);
    SetObjectString(nameHash, square->GetName());
    ScaleFEStringToFit(nameHash, 75.0f);
    Hud::SetMoneyText(FindString(kCardValuePosNormal), square->m_Value);
    ScaleFEStringToFit(kCardValuePosNormal, 30.0f);

    gAudioInterface.PlaySFX(&Sounds::SFX::Corners::g_PropertyOn, false);
    StartTransfer(move.m_PlayerIdx, move.m_OtherPlayerIdx, kPropertyFlightLength);
}

// Runs when a flight lands: it lets the counters rise again and, outside quick play, starts the
// next queued deed, so each landing triggers the following flight.
void cPlayerCorners::MoneyMoveDone() {
    sm_bMoneyMoving = false;
    if (Hud::IsQuickPlay() || m_PropertyMoveWrite == 0) {
        return;
    }
    // The oldest unplayed entry; never outside the written part of the queue.
    const std::int32_t oldest = m_PropertyMoveWrite - m_PropertyMoveInfoCount;
    if (m_PropertyMoveInfoCount > 0 && oldest >= 0 && oldest < m_PropertyMoveWrite) {
        PlayMoveProperty(m_PropertyMoveInfo[oldest].m_TileId);
    }
}

void cPlayerCorners::NewStampCollected() {
    if (m_pPlayerCorners != nullptr) {
        m_pPlayerCorners->Queue(FEHashUpper("NewStampCollected"), nullptr);
    }
}

void cPlayerCorners::PlayPassportAnim() {
    if (m_pPlayerCorners != nullptr) {
        if (FEngine* engine = gFEngManager.mpFEngine) {
            // This message names no package and no target, unlike those sent through Queue, which
            // go to the objects of the corners' package.
            engine->QueueMessage(FEHashUpper("Play_Passport_Anim"), nullptr, nullptr, nullptr, 0, 0);
        }
    }
}

// Switches the visible corners to their overhead layout and hides their icons; the wide layout has
// no such switch. A request made before the screen exists is remembered, and Initialize carries it
// out.
void cPlayerCorners::EnableOverhead() {
    if (Hud::IsWide()) {
        return;
    }
    cPlayerCorners* self = m_pPlayerCorners;
    if (self == nullptr) {
        sm_bQueuedOverheadEnable = true;
        return;
    }
    for (CornerInfo& corner : self->m_aCorners) {
        if (corner.mShowing && corner.mpGroup != nullptr) {
            corner.mpGroup->SetScript(corner.mpScriptOverheadOn, false);
            IgnoreAndHideObject(corner.mpImgIcon);
        }
    }
    // ShowCorner and HideCorner read this flag to pick the overhead or the plain scripts.
    sm_bOverheadEnabled = true;
}

// Without a screen only the flag is cleared; corners that are not showing keep their present
// script.
void cPlayerCorners::DisableOverhead() {
    if (Hud::IsWide()) {
        return;
    }
    if (cPlayerCorners* self = m_pPlayerCorners) {
        for (CornerInfo& corner : self->m_aCorners) {
            if (corner.mShowing && corner.mpGroup != nullptr) {
                corner.mpGroup->SetScript(corner.mpScriptOverheadOff, false);
                UnIgnoreAndUnHideObject(corner.mpImgIcon);
            }
        }
    }
    sm_bOverheadEnabled = false;
}
