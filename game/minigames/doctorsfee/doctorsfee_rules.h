// The doctor's game's rules apart from its objects: the organs and what each one fixes, the lists
// players are given by wealth, the organ a player looks for next, the finishing order, where a
// player's markers lie and the quads that draw the X-ray windows.
#pragma once
#include <cstdint>

#include "audio/game/game_sound_services.h"
#include "foundation/maths/time.h"
#include "frontend/engine/feng/fe_maths.h"
#include "game/minigames/base/minigame_base.h"

namespace DoctorsFee {

inline constexpr std::uint32_t kNumTargets = 11;  // what a player can be told to fix
inline constexpr std::uint32_t kNumOrgans = 14;   // the hidden objects; pairs fix one target
inline constexpr std::uint32_t kMaxAssigned = 11;
inline constexpr std::uint32_t kNumMarkers = 12;
inline constexpr std::uint32_t kMaxDraws = 1000;  // a random table that never gives a fitting value stops here

struct cTargetOrgan {
    const char* key;  // the localised name
    const char* icon;
};
inline constexpr cTargetOrgan kaTargetOrgans[kNumTargets] = {
    {"MINIGAME_DOCTORSFEE_BRAIN", "Icon_Brain"},          {"MINIGAME_DOCTORSFEE_STOMACH", "Icon_Stomach"},
    {"MINIGAME_DOCTORSFEE_LIVER", "Icon_Liver"},          {"MINIGAME_DOCTORSFEE_KIDNEY", "Icon_Kidneys"},
    {"MINIGAME_DOCTORSFEE_GOLDCOINS", "Icon_Gold_Coins"}, {"MINIGAME_DOCTORSFEE_EYE", "Icon_Eyes"},
    {"MINIGAME_DOCTORSFEE_LUNG", "Icon_Lungs"},           {"MINIGAME_DOCTORSFEE_HEART", "Icon_Heart"},
    {"MINIGAME_DOCTORSFEE_TEETH", "Icon_Teeth"},          {"MINIGAME_DOCTORSFEE_DIAMONDRING", "Icon_Diamond_Ring"},
    {"MINIGAME_DOCTORSFEE_MONEYBAG", "Icon_Money_Bag"},
};

struct cOrganRow {
    const char* object;
    float radius;
    const BrimboAudio::AudioEventDefinition* found;  // null: none
    std::uint32_t target;
};
extern const cOrganRow kaOrgans[kNumOrgans];

// Organs to fix at a wealth index; an index out of range counts as the poorest.
[[nodiscard]] std::uint32_t NumOrgansForWealth(eMiniGameWealth wealth);

// A target drawn from a value of the random table in [0, 1).
[[nodiscard]] std::uint32_t TargetFromDraw(float r);

using DrawFn = float (*)();

// count targets for one player, none twice and the first unlike last; last becomes the final one.
void DrawOrganList(std::uint32_t count, std::uint32_t& last, DrawFn draw, std::uint32_t* list);

// A recorded list is playable when every used entry names a target.
[[nodiscard]] bool IsValidOrganList(const std::uint32_t* list, std::uint32_t count);

// What the referee knows of one player when choosing the next organ.
struct cSeeker {
    bool present = false;
    bool human = false;
    std::uint32_t toFix = 0;  // organs left; 0 finished
    std::uint32_t fixed = 0;
    std::uint32_t list[kMaxAssigned] = {};
};

// The organ player p looks for next, stored back into its list: a computer keeps its list; a human
// avoids the organ just fixed and, once redrawn, any fixed before, and never looks for what another
// player still searching with no more organs fixed looks for right now.
std::uint32_t AssignOrgan(cSeeker (&players)[4], std::uint32_t p, DrawFn draw);

struct cFinish {
    cTime time{0};
    std::uint32_t player = 0;
};
// Earlier first; equal times put the lower player index first.
[[nodiscard]] int CompareFinishes(const cFinish& a, const cFinish& b);
// The place (0 the first) of player among the count finishes; count when it has none.
[[nodiscard]] std::uint32_t PlaceOf(std::uint32_t player, const cFinish* finishes, std::uint32_t count);

// A player's corner on a wide or standard display.
[[nodiscard]] FEVector3 CornerBase(std::uint32_t player, bool wide);
[[nodiscard]] FEVector3 ResultsPosition(std::uint32_t player, bool wide);
// Offsets from the corner, towards the screen's centre.
[[nodiscard]] FEVector3 MarkerOffset(std::uint32_t player, std::uint32_t marker);
[[nodiscard]] FEVector3 TargetTextOffset(std::uint32_t player);
[[nodiscard]] FEVector3 TargetIconOffset(std::uint32_t player);

enum eXRayMaterial : std::int32_t { eXRay_Clear = 0, eXRay_Mask = 1, eXRay_Background = 2 };
struct cXRayQuad {
    float x0 = 0.0f, y0 = 0.0f, x1 = 0.0f, y1 = 0.0f;
    float depth = 0.0f;
    eXRayMaterial material = eXRay_Clear;
};
inline constexpr std::uint32_t kMaxXRayQuads = 6;
inline constexpr float kXRayWindowScale = 0.82f;
inline constexpr float kStandardWidening = 1.25f;
// The clear sets every depth nearest; the masks set their windows farthest, and the picture, drawn at the
// far depth where the stored one is not nearer, shows in the windows only.
inline constexpr float kXRayNearDepth = -1.0f;
inline constexpr float kXRayFarDepth = 1.0f;
// The quads of one drawing of the X-ray over a region w x h: the depth clear, one mask around each of
// the count window centres (virtual positions) of a mask texture maskW x maskH, then the picture.
[[nodiscard]] std::uint32_t BuildXRayQuads(float w, float h, float maskW, float maskH, bool wide,
                                           const FEVector2* windows, std::uint32_t count,
                                           cXRayQuad (&quads)[kMaxXRayQuads]);

}  // namespace DoctorsFee
