// Every sound, music event, speech line and remote-speaker sample the game plays, each typed once: the game
// names them by these objects, and the sound pack is made from the same lists below. A speech line's id is its
// path below Sounds::Voice joined by "-", a leading underscore dropped (it only lets a name begin with a digit).
// Two objects with equal names are two sounds: the interface tells them apart by address.
// clang-format off
#pragma once
#include <array>

#include "audio/game/audio_event_definition.h"
#include "audio/game/footstep_categories.h"

namespace Sounds {
using Def = BrimboAudio::AudioEventDefinition;
using Line = BrimboAudio::AudioHash;
}  // namespace Sounds

namespace Sounds::SFX::GUI {
// The word inline matters: a plain constexpr object would have a separate copy, with its own
// address, in each source that includes the header. With it, &g_Select is the same everywhere,
// which address comparison needs. A new definition also needs a row in kAllDefinitions and a
// higher count there, as nothing collects the objects automatically.
inline constexpr Def g_Select{"GUI", "select"};
// Has the same category and event as g_ArrowSelect below. Code that compares names cannot tell the
// two apart: after one play of each, SoundRecording::CountPlayed answers 2 for either of them.
inline constexpr Def g_Highlight{"GUI", "move_left_right"};
inline constexpr Def g_ArrowSelect{"GUI", "move_left_right"};
// Go by the string when looking for a sound: the arrow's highlight uses "selectbutton_expand",
// while its selection uses the event that g_Highlight has.
inline constexpr Def g_ArrowHighlight{"GUI", "selectbutton_expand"};
inline constexpr Def g_CantDo{"GUI", "cantdo"};
inline constexpr Def g_Back{"GUI", "back"};
inline constexpr Def g_Alert{"GUI", "alert"};
// Pieces::g_Selected has the same two names. They are separate objects, at indices 7 and 29 of
// kAllDefinitions, so giving one a new event leaves the other as it was.
inline constexpr Def g_SelectIcon{"GUI", "select_icon"};
inline constexpr Def g_PageForward{"GUI", "page_forward"};
inline constexpr Def g_PageBack{"GUI", "page_back"};
// Two events, "renew" and "renewfadein", each with its own object. Code that stops one of them has
// to pass the object that was started, since the other is a different sound.
inline constexpr Def g_RenewLoop{"GUI", "renew"};
inline constexpr Def g_RenewLoopA{"GUI", "renewfadein"};
inline constexpr Def g_Logoshowup{"GUI", "logoshowup"};
// The identifier does not appear in the event name, so a search for the sound has to use
// "key_click".
inline constexpr Def g_Typewriter{"GUI", "key_click"};
inline constexpr Def g_vantyshow1{"GUI", "vantyshow1"};
// Its event is "vantyshow2", the companion of "vantyshow1" in the line above, although the
// identifiers do not share a stem.
inline constexpr Def g_moneyshow2{"GUI", "vantyshow2"};
inline constexpr Def g_board_flip{"GUI", "board_flipA"};
inline constexpr Def g_carshow{"GUI", "carshow"};
inline constexpr Def g_oldmanshow{"GUI", "oldmanshow"};
inline constexpr Def g_ChooseEdition{"GUI", "choose_edition"};
// Last of the 21 interface sounds, which take indices 0 to 20 of kAllDefinitions.
inline constexpr Def g_ChooseRichest{"GUI", "choose_richest"};
}  // namespace Sounds::SFX::GUI

namespace Sounds::SFX {
// This category is shared with sounds of several namespaces below, among them the camera pan, the
// fireworks and the earthquake. The category alone therefore does not say which part of the game a
// sound belongs to.
inline constexpr Def g_Ambience{"themed_ambience", "ambience"};
}  // namespace Sounds::SFX

namespace Sounds::SFX::Dice {
// Most of the dice sounds come from "themed_sfx"; g_BlueLine is the exception and sits in
// "common".
inline constexpr Def g_Fall{"themed_sfx", "dice_fall"};
inline constexpr Def g_Hit{"themed_sfx", "hitdice"};
// The digit in the identifier is the number of dice in the event name, not an index. There are
// events for two dice and for four, with none for one or three.
inline constexpr Def g_Shake2{"themed_sfx", "diceshake_2dice"};
inline constexpr Def g_Shake4{"themed_sfx", "diceshake_4dice"};
inline constexpr Def g_BlueLine{"common", "blue_line_effect"};
}  // namespace Sounds::SFX::Dice

namespace Sounds::SFX::Pieces {
// The namespace is opened again further down for the g_Down and g_Move tables. In kAllDefinitions,
// which keeps declaration order, these four are at 27 to 30, while the tables do not begin until
// 257.
inline constexpr Def g_IndicatorDown{"themed_sfx", "player_indicator_down"};
inline constexpr Def g_Remove{"common", "piece_disappear"};
// Takes its category from the interface sounds, as the next line does, although both are declared
// among the pieces.
inline constexpr Def g_Selected{"GUI", "select_icon"};
inline constexpr Def g_SelectConfirmed{"GUI", "select_icon_tag"};
}  // namespace Sounds::SFX::Pieces

namespace Sounds::SFX::Tags {
// Eight separate constants, in and out alternating by player. In kAllDefinitions the "in" sound of
// player n is at 31 + 2 * (n - 1), so that of player 3 is at 35, and the matching "out" sound
// follows directly. Code that starts from a player number needs its own table of pointers.
inline constexpr Def g_P1In{"themed_sfx", "tag_in_p1"};
inline constexpr Def g_P1Out{"themed_sfx", "tag_out_p1"};
inline constexpr Def g_P2In{"themed_sfx", "tag_in_p2"};
inline constexpr Def g_P2Out{"themed_sfx", "tag_out_p2"};
inline constexpr Def g_P3In{"themed_sfx", "tag_in_p3"};
inline constexpr Def g_P3Out{"themed_sfx", "tag_out_p3"};
inline constexpr Def g_P4In{"themed_sfx", "tag_in_p4"};
inline constexpr Def g_P4Out{"themed_sfx", "tag_out_p4"};
// Not tied to a player, and in "common" instead of the category of the eight tags above.
inline constexpr Def g_CoinsFly{"common", "coins_fly"};
}  // namespace Sounds::SFX::Tags

namespace Sounds::SFX::PlayerCorners {
// All ten corner sounds are in "common", unlike the player tags above, whose in and out sounds are
// in "themed_sfx".
inline constexpr Def g_Shimmer{"common", "coin_shimmer"};
inline constexpr Def g_ScoreUp{"common", "score_up"};
inline constexpr Def g_ScoreDown{"common", "score_down"};
// The capital is part of the name. SoundRecording compares names exactly, so "corner_in" would not
// match this event.
inline constexpr Def g_CornerIn{"common", "Corner_in"};
inline constexpr Def g_CornerOut{"common", "Corner_out"};
inline constexpr Def g_CornerWobble{"common", "corner_wobble"};
inline constexpr Def g_MoneyOn{"common", "money_on"};
// Money and property share the event "money_property_off" when they go, but have separate events
// when they come. g_PropertyOff is still an object of its own, so either can be given another
// event without touching the other.
inline constexpr Def g_MoneyOff{"common", "money_property_off"};
inline constexpr Def g_PropertyOn{"common", "property_on"};
inline constexpr Def g_PropertyOff{"common", "money_property_off"};
}  // namespace Sounds::SFX::PlayerCorners

namespace Sounds::SFX::Auction {
inline constexpr Def g_Crowd{"common", "auction_crowd"};
// The three speeds are three events, so a change of speed means a change of object.
inline constexpr Def g_TimerSlow{"common", "timer_slow"};
inline constexpr Def g_TimerMedium{"common", "timer_medium"};
inline constexpr Def g_TimerFast{"common", "timer_fast"};
// The auction has speech lines with the same ending, such as Voice::Classic::Auction::GoingOnce.
// This one is a definition with a category and an event, while that one is a single id, so the two
// go through different calls.
inline constexpr Def g_GoingOnce{"common", "going_once"};
inline constexpr Def g_GoingTwice{"common", "going_twice"};
inline constexpr Def g_Sold{"common", "sold"};
// One event for each of the four players, the number standing in the middle of the name. They are
// at indices 57 to 60 of kAllDefinitions, so player n is at 56 + n.
inline constexpr Def g_P1Bids{"common", "player1_bids"};
inline constexpr Def g_P2Bids{"common", "player2_bids"};
inline constexpr Def g_P3Bids{"common", "player3_bids"};
inline constexpr Def g_P4Bids{"common", "player4_bids"};
// The move has a separate event for its end, "bidmoveup_stop", declared next. Other sounds named
// as loops, such as Leaderboard::g_SparkleLoop and Trading::g_NumbersLoop, have no such partner.
inline constexpr Def g_BidMoveStart{"common", "bidmoveup"};
inline constexpr Def g_BidMoveEnd{"common", "bidmoveup_stop"};
}  // namespace Sounds::SFX::Auction

namespace Sounds::SFX::Vantor {
// Differs from g_VantorFormed in both category and event, so the two can be played, stopped and
// counted independently despite the similar identifiers.
inline constexpr Def g_VantorFormedSting{"themed_ambience", "Vantorformed_musicsting"};
inline constexpr Def g_VantorFormed{"common", "vantorformed"};
inline constexpr Def g_VantorBroken{"common", "vantor_broken"};
inline constexpr Def g_GoldRim{"common", "vantor_goldsurround"};
}  // namespace Sounds::SFX::Vantor

namespace Sounds::SFX::Transitions {
// EndGame::g_EndGamePan repeats these names. The two are at indices 67 and 69 of kAllDefinitions
// and remain different sounds to anything that compares addresses.
inline constexpr Def g_CameraPan{"themed_ambience", "mrvantor_pan"};
inline constexpr Def g_Whoosh{"GUI", "transitionwhoosh"};
}  // namespace Sounds::SFX::Transitions

namespace Sounds::SFX::EndGame {
// The duplicate of Transitions::g_CameraPan. A call that stops the end-game pan must pass this
// object and not the other.
inline constexpr Def g_EndGamePan{"themed_ambience", "mrvantor_pan"};
inline constexpr Def g_EndGameFireworks{"themed_ambience", "win_fireworks"};
inline constexpr Def g_EndGameThunder{"themed_ambience", "bankrupt_rumble"};
}  // namespace Sounds::SFX::EndGame

namespace Sounds::SFX::Ziruru {
inline constexpr Def g_ZiruruCard{"common", "ziruru_chest_card"};
}  // namespace Sounds::SFX::Ziruru

namespace Sounds::SFX::ZevaderizOdive {
// Uses the event of Ziruru::g_ZiruruCard, "ziruru_chest_card". CountPlayed, which matches names,
// therefore cannot show which of the two cards was played.
inline constexpr Def g_ZevaderizOdiveCard{"common", "ziruru_chest_card"};
// The other earthquake sound, g_EarthquakeExplode, is in "common" and not in this category, so a
// search by category finds only one of them.
inline constexpr Def g_Earthquake{"themed_ambience", "Earthquake"};
// There is a speech line of the same name under Voice::Richest::Strategist::ZevaderizOdive; it is
// a separate entry in kAllSpeechLines.
inline constexpr Def g_HousingBoom{"themed_sfx", "housingboom"};
inline constexpr Def g_Landslide{"themed_ambience", "landslide"};
inline constexpr Def g_EarthquakeExplode{"common", "earthquake_explo_vfx"};
}  // namespace Sounds::SFX::ZevaderizOdive

namespace Sounds::SFX::Jail {
// The minigames about jail do not use these two: they have their own namespaces and categories
// below.
inline constexpr Def g_JailDown{"common", "jail_down"};
inline constexpr Def g_JailRelease{"common", "jail_released"};
}  // namespace Sounds::SFX::Jail

namespace Sounds::SFX::Properties {
// Houses and hotels are built alike: the FX object is part 1 and the Fireworks object is part 2 of
// the same event stem.
inline constexpr Def g_HouseFX{"common", "houses_part1"};
inline constexpr Def g_HouseFireworks{"common", "houses_part2"};
inline constexpr Def g_HotelFX{"common", "hotels_part1"};
inline constexpr Def g_HotelFireworks{"common", "hotels_part2"};
// Opening and closing are separate events, not one event started and stopped.
inline constexpr Def g_InfoOpen{"common", "property_info_open"};
inline constexpr Def g_InfoClose{"common", "property_info_close"};
}  // namespace Sounds::SFX::Properties

namespace Sounds::SFX::Frontend {
// The event is "select_board", so neither the identifier nor the namespace leads to it in a text
// search.
inline constexpr Def g_Carousel{"GUI", "select_board"};
}  // namespace Sounds::SFX::Frontend

namespace Sounds::SFX::Passport {
// The event names in this namespace begin with "Minipass", not with the word used in the
// identifiers.
inline constexpr Def g_PassportOnScreen{"common", "Minipass_onscreen"};
inline constexpr Def g_PassportOpen{"common", "Minipass_open"};
inline constexpr Def g_PassportStamp{"common", "Minipass_stamp"};
inline constexpr Def g_PassportClose{"common", "Minipass_close"};
}  // namespace Sounds::SFX::Passport

namespace Sounds::SFX::Podium {
inline constexpr Def g_Win{"common", "mg_results_win"};
// The first of the two score events has no digit: "mg_results_score" here, then
// "mg_results_score2" for g_ScoreHit. g_DiceUp and g_DiceUp2 are numbered in the same way.
inline constexpr Def g_ScoreWhoosh{"common", "mg_results_score"};
inline constexpr Def g_ScoreHit{"common", "mg_results_score2"};
inline constexpr Def g_DiceUp{"common", "mg_results_dice_up"};
inline constexpr Def g_DiceUp2{"common", "mg_results_dice_up2"};
inline constexpr Def g_DiceNavigate{"common", "mg_results_dice_navigate"};
inline constexpr Def g_DiceSelect{"common", "mg_results_dice_select"};
// Identifier and event use different words: g_CardOn is "mg_cardup", while g_CardDown is
// "Carddown", without the prefix. g_CardOff is a third event, not another name for g_CardDown.
inline constexpr Def g_CardOn{"common", "mg_cardup"};
inline constexpr Def g_CardOff{"common", "mg_cardoff"};
inline constexpr Def g_CardDown{"common", "Carddown"};
}  // namespace Sounds::SFX::Podium

namespace Sounds::SFX::Leaderboard {
// The event names give the phases of one movement: start, move, land and final. g_Land also exists
// under Minigame::GoToJail, so the namespace has to be part of any mention.
inline constexpr Def g_BeginMove{"common", "endround_position_move_start"};
inline constexpr Def g_Move{"common", "endround_position_move"};
inline constexpr Def g_Land{"common", "endround_position_land"};
inline constexpr Def g_EndMove{"common", "endround_position_final"};
// A loop with no stop event beside it, unlike the bid movement in the auction.
inline constexpr Def g_SparkleLoop{"common", "endround_position_sparkle"};
}  // namespace Sounds::SFX::Leaderboard

namespace Sounds::SFX::Trading {
// All nine trading events carry the prefix "trading_", which keeps them apart within the large
// "common" category. Events without such a prefix, like "sold" or "score_up", must not be reused
// there for something else.
inline constexpr Def g_SelectProperty{"common", "trading_navselect_property"};
inline constexpr Def g_AddToDeal{"common", "trading_add_to_deal"};
inline constexpr Def g_Deal{"common", "trading_deal"};
inline constexpr Def g_Accepted{"common", "trading_accepted"};
// The background loop and the up and down sounds are three events, so the loop can go on while
// either of the others plays.
inline constexpr Def g_NumbersLoop{"common", "trading_numbers_background"};
inline constexpr Def g_NumbersUp{"common", "trading_numbers_up"};
inline constexpr Def g_NumbersDown{"common", "trading_numbers_down"};
inline constexpr Def g_Error{"common", "trading_error"};
inline constexpr Def g_Rejected{"common", "trading_rejected"};
}  // namespace Sounds::SFX::Trading

namespace Sounds::SFX::Minigame {
// Shared between minigames, hence "minigames_common". Each nested namespace below keeps to a
// single category of its own, for example "minigames_gotojail", so a new sound for one minigame
// belongs in that category.
inline constexpr Def g_CardOrder{"minigames_common", "CardOrder"};
inline constexpr Def g_Safe{"minigames_common", "safe"};
inline constexpr Def g_Caught{"minigames_common", "caught"};
}  // namespace Sounds::SFX::Minigame

namespace Sounds::SFX::Minigame::GoToJail {
inline constexpr Def g_Whistle{"minigames_gotojail", "police_whistle"};
inline constexpr Def g_Siren{"minigames_gotojail", "police_siren"};
// g_Engine is also declared under GoToHospital, with the event "Ambulance_engine". Making both
// namespaces visible with using-directives would make the bare name ambiguous.
inline constexpr Def g_Engine{"minigames_gotojail", "police_engine"};
inline constexpr Def g_Catch{"minigames_gotojail", "Police_catch"};
// The event is "GotoJail_Bodyfall"; the identifier names something else, so go by the string when
// matching this sound to its data.
inline constexpr Def g_Bins{"minigames_gotojail", "GotoJail_Bodyfall"};
inline constexpr Def g_Jump{"minigames_gotojail", "mrv_jump"};
inline constexpr Def g_Land{"minigames_gotojail", "mrv_land"};
}  // namespace Sounds::SFX::Minigame::GoToJail

namespace Sounds::SFX::Minigame::ChristmasFund {
// Three sizes, each with a parcel event and a drop event. The sizes are separate constants and not
// an array, so code that chooses by size needs a switch or its own table.
inline constexpr Def g_SmallParcel{"minigames_christmasfund", "SmallParcel"};
inline constexpr Def g_MediumParcel{"minigames_christmasfund", "MediumParcel"};
inline constexpr Def g_LargeParcel{"minigames_christmasfund", "LargeParcel"};
inline constexpr Def g_SmallDrop{"minigames_christmasfund", "SmallDrop"};
inline constexpr Def g_MediumDrop{"minigames_christmasfund", "MediumDrop"};
inline constexpr Def g_LargeDrop{"minigames_christmasfund", "LargeDrop"};
inline constexpr Def g_ParcelSqueeze{"minigames_christmasfund", "ParcelSqueeze"};
inline constexpr Def g_ParcelPop{"minigames_christmasfund", "ParcelPop"};
inline constexpr Def g_Fireplace{"minigames_christmasfund", "Fireplace"};
// The word order turns round between the identifier and the event: g_ShakeParcel is "ParcelShake",
// whereas g_ParcelSqueeze and g_ParcelPop match their events exactly.
inline constexpr Def g_ShakeParcel{"minigames_christmasfund", "ParcelShake"};
}  // namespace Sounds::SFX::Minigame::ChristmasFund

namespace Sounds::SFX::Minigame::GetOutOfJail {
inline constexpr Def g_AlarmStart{"minigames_getoutofjail", "alarm_start"};
// The number is a word in the event name, "fivesecleft", and a digit in the identifier.
inline constexpr Def g_Alarm5secLeft{"minigames_getoutofjail", "alarm_fivesecleft"};
inline constexpr Def g_BarSnap{"minigames_getoutofjail", "metal_bar_snap"};
// Grouped by direction: four forward strokes, then four back. In kAllDefinitions the forward
// stroke n is at 137 + n and the back stroke n at 141 + n, so the pair for saw 2 is at 139 and
// 143. Adding a saw in the middle shifts the ones after it.
inline constexpr Def g_BarSawForward1{"minigames_getoutofjail", "saw1forward"};
inline constexpr Def g_BarSawForward2{"minigames_getoutofjail", "saw2forward"};
inline constexpr Def g_BarSawForward3{"minigames_getoutofjail", "saw3forward"};
inline constexpr Def g_BarSawForward4{"minigames_getoutofjail", "saw4forward"};
inline constexpr Def g_BarSawBack1{"minigames_getoutofjail", "saw1back"};
inline constexpr Def g_BarSawBack2{"minigames_getoutofjail", "saw2back"};
inline constexpr Def g_BarSawBack3{"minigames_getoutofjail", "saw3back"};
inline constexpr Def g_BarSawBack4{"minigames_getoutofjail", "saw4back"};
// An on-screen prompt's event placed in this minigame's category, not among the interface sounds.
inline constexpr Def g_AButtonPrompt{"minigames_getoutofjail", "Abutton"};
}  // namespace Sounds::SFX::Minigame::GetOutOfJail

namespace Sounds::SFX::Minigame::GoToHospital {
// The hospital events mix several spellings, such as "Ambulancesiren", "Ambulance_engine" and
// "AmbulanceDoor_Open", so none of them can be built from a common pattern.
inline constexpr Def g_AmbulanceSiren{"minigames_gotohospital", "Ambulancesiren"};
inline constexpr Def g_Engine{"minigames_gotohospital", "Ambulance_engine"};
inline constexpr Def g_Crutches{"minigames_gotohospital", "GoHospitalCrutches"};
inline constexpr Def g_DoorOpen{"minigames_gotohospital", "AmbulanceDoor_Open"};
inline constexpr Def g_DoorClose{"minigames_gotohospital", "AmbulanceDoor_Close"};
// The event string is literally "UnnamedEvent". It is a different event from g_BodyFall below, so
// the fall of the intro and the ordinary one can be told apart by name as well as by address.
inline constexpr Def g_BodyFallIntro{"minigames_gotohospital", "UnnamedEvent"};
inline constexpr Def g_BodyFall{"minigames_gotohospital", "AmbulanceBodyfall"};
}  // namespace Sounds::SFX::Minigame::GoToHospital

namespace Sounds::SFX::Minigame::ElectedChairperson {
// Stamps 1 to 4 take indices 154 to 157 of kAllDefinitions, so stamp n is at 153 + n.
inline constexpr Def g_VoteStamp1{"minigames_chairperson", "Stamp1"};
inline constexpr Def g_VoteStamp2{"minigames_chairperson", "Stamp2"};
inline constexpr Def g_VoteStamp3{"minigames_chairperson", "Stamp3"};
inline constexpr Def g_VoteStamp4{"minigames_chairperson", "Stamp4"};
}  // namespace Sounds::SFX::Minigame::ElectedChairperson

namespace Sounds::SFX::Minigame::DoctorsFee {
// The digit in the identifier is the number of segments in the event name: g_Viewfinder3 is
// "viewfinder_3seg".
inline constexpr Def g_Viewfinder1{"minigames_doctorsfee", "viewfinder_1seg"};
inline constexpr Def g_Viewfinder2{"minigames_doctorsfee", "viewfinder_2seg"};
inline constexpr Def g_Viewfinder3{"minigames_doctorsfee", "viewfinder_3seg"};
inline constexpr Def g_Viewfinder4{"minigames_doctorsfee", "viewfinder_4seg"};
inline constexpr Def g_WrongPlace{"minigames_doctorsfee", "wrongplace"};
inline constexpr Def g_HeartMonitor{"minigames_doctorsfee", "heartmonitor"};
// This event and the next two carry the prefix "Doctor", which the identifiers drop because the
// namespace already says it.
inline constexpr Def g_Stomach{"minigames_doctorsfee", "DoctorStomach"};
inline constexpr Def g_Teeth{"minigames_doctorsfee", "DoctorTeeth"};
inline constexpr Def g_Coins{"minigames_doctorsfee", "DoctorCoins"};
inline constexpr Def g_XRayFlash{"minigames_doctorsfee", "xray"};
// The event name contains a space. It is part of the name, as in "Go Horn" and "Brake Squeal" of
// the train ride, and must not be replaced with an underscore.
inline constexpr Def g_GeneralPain{"minigames_doctorsfee", "general pain"};
inline constexpr Def g_RightSpot{"minigames_doctorsfee", "rightspot"};
inline constexpr Def g_StayedFullTime{"minigames_doctorsfee", "stayedfulltime"};
}  // namespace Sounds::SFX::Minigame::DoctorsFee

namespace Sounds::SFX::Minigame::TrainRide {
// The horn also exists as a remote-speaker sample, Wiimote::Minigame::g_TrainHorn. That is a
// separate object of the speech-line type, so playing one does not play the other.
inline constexpr Def g_Horn{"minigames_trainride", "Go Horn"};
inline constexpr Def g_StartGame{"minigames_trainride", "StartTrainGame"};
inline constexpr Def g_Brake{"minigames_trainride", "Brake Squeal"};
inline constexpr Def g_SuccessfullStop{"minigames_trainride", "StopatStation"};
inline constexpr Def g_Bell{"minigames_trainride", "TrainBell"};
inline constexpr Def g_Delayed{"minigames_trainride", "TrainDelayed"};
// Two track events, "TrainTracks" and "TrainTracks2"; the first has no digit.
inline constexpr Def g_Tracks{"minigames_trainride", "TrainTracks"};
inline constexpr Def g_Tracks2{"minigames_trainride", "TrainTracks2"};
}  // namespace Sounds::SFX::Minigame::TrainRide

namespace Sounds::SFX::Minigame::BankDividend {
inline constexpr Def g_GrabBag{"minigames_bankdividend", "moneybag_grab"};
// The small bags follow one rule, "moneybag_small" and "moneybag_small_miss". The next pairs of
// names are less direct: g_BagCollected is "moneybag_large" and g_BagHitFloor is
// "moneybag_large_miss".
inline constexpr Def g_SmallHit{"minigames_bankdividend", "moneybag_small"};
inline constexpr Def g_BagCollected{"minigames_bankdividend", "moneybag_large"};
inline constexpr Def g_SmallMiss{"minigames_bankdividend", "moneybag_small_miss"};
inline constexpr Def g_BagHitFloor{"minigames_bankdividend", "moneybag_large_miss"};
inline constexpr Def g_ShakeBag{"minigames_bankdividend", "moneybag_shake"};
// Opening is "vault_door_open", while closing is plain "Vault_door" with a capital. The bare name
// thus means the closing door.
inline constexpr Def g_DoorOpen{"minigames_bankdividend", "vault_door_open"};
inline constexpr Def g_DoorClose{"minigames_bankdividend", "Vault_door"};
inline constexpr Def g_Throw{"minigames_bankdividend", "whoosh"};
inline constexpr Def g_CoinBurst{"minigames_bankdividend", "coin_vfx"};
}  // namespace Sounds::SFX::Minigame::BankDividend

namespace Sounds::SFX::Minigame::SchoolTax {
// Built like the bank dividend's bags: grab, large, large miss and shake. g_InSatchel is
// "book_large" and g_HitsFloor is "book_large_miss"; there are no small books.
inline constexpr Def g_GrabBook{"minigames_schooltax", "book_grab"};
inline constexpr Def g_InSatchel{"minigames_schooltax", "book_large"};
inline constexpr Def g_HitsFloor{"minigames_schooltax", "book_large_miss"};
inline constexpr Def g_ShakeBag{"minigames_schooltax", "Schoolbag_shake"};
// SaleOfStock declares a g_Atmosphere too, with the event "StockAtmos". Each belongs to its own
// category, so the two are unrelated apart from the identifier.
inline constexpr Def g_Atmosphere{"minigames_schooltax", "schoolatmos"};
inline constexpr Def g_SchoolBell{"minigames_schooltax", "schoolbell"};
}  // namespace Sounds::SFX::Minigame::SchoolTax

namespace Sounds::SFX::Minigame::SaleOfStock {
inline constexpr Def g_SelectHigh{"minigames_saleofstock", "SaleOfStock_High"};
inline constexpr Def g_SelectLow{"minigames_saleofstock", "SaleOfStock_Low"};
inline constexpr Def g_Ticker{"minigames_saleofstock", "SaleOfStock_Ticker"};
inline constexpr Def g_Atmosphere{"minigames_saleofstock", "StockAtmos"};
// A countdown of this minigame alone; the auction's three timers are other events in "common".
inline constexpr Def g_Countdown{"minigames_saleofstock", "timer_counter"};
inline constexpr Def g_TradingBell{"minigames_saleofstock", "tradingbell"};
// The results have an up and a down event, and the guess below has a correct and an incorrect one.
// These are two independent pairs, so an outcome may need one object from each.
inline constexpr Def g_ResultsUp{"minigames_saleofstock", "bigarrow_results_up"};
inline constexpr Def g_ResultsDown{"minigames_saleofstock", "bigarrow_results_down"};
inline constexpr Def g_GuessCorrect{"minigames_saleofstock", "Correct"};
inline constexpr Def g_GuessIncorrect{"minigames_saleofstock", "Incorrect"};
// The hit is declared before the whoosh, the reverse of Podium, where g_ScoreWhoosh comes first.
// Declaration order says nothing about playing order.
inline constexpr Def g_ScoringStockHit{"minigames_saleofstock", "Slip_down"};
inline constexpr Def g_ScoringStockWhoosh{"minigames_saleofstock", "Slip_whoosh"};
}  // namespace Sounds::SFX::Minigame::SaleOfStock

namespace Sounds::SFX::Minigame::NearestRailroad {
// All four "up" events come first, then the four "down" events. In kAllDefinitions the "up" sound
// of player n is at 206 + n and the "down" sound at 210 + n: player 2 has 208 and 212. The player
// tags use the other layout, in and out alternating, so the same arithmetic does not serve both.
inline constexpr Def g_Player1_Up{"minigames_nearestrailroad", "AdvanceRail_P1_Up"};
inline constexpr Def g_Player2_Up{"minigames_nearestrailroad", "AdvanceRail_P2_Up"};
inline constexpr Def g_Player3_Up{"minigames_nearestrailroad", "AdvanceRail_P3_Up"};
inline constexpr Def g_Player4_Up{"minigames_nearestrailroad", "AdvanceRail_P4_Up"};
inline constexpr Def g_Player1_Down{"minigames_nearestrailroad", "AdvanceRail_P1_Down"};
inline constexpr Def g_Player2_Down{"minigames_nearestrailroad", "AdvanceRail_P2_Down"};
inline constexpr Def g_Player3_Down{"minigames_nearestrailroad", "AdvanceRail_P3_Down"};
inline constexpr Def g_Player4_Down{"minigames_nearestrailroad", "AdvanceRail_P4_Down"};
// Two variants of one stem, the first without a digit in the event name though the identifier has
// one.
inline constexpr Def g_Clacks1{"minigames_nearestrailroad", "AdvanceRail_Clacks"};
inline constexpr Def g_Clacks2{"minigames_nearestrailroad", "AdvanceRail_Clacks2"};
inline constexpr Def g_Brakes{"minigames_nearestrailroad", "brake"};
}  // namespace Sounds::SFX::Minigame::NearestRailroad

namespace Sounds::SFX::Minigame::AdvanceToGo {
// Cars are numbered by player in the event names, "AdvanceGo_Car_P1" to "AdvanceGo_Car_P4", and
// sit at 218 to 221 of kAllDefinitions.
inline constexpr Def g_Car1{"minigames_advancetogo", "AdvanceGo_Car_P1"};
inline constexpr Def g_Car2{"minigames_advancetogo", "AdvanceGo_Car_P2"};
inline constexpr Def g_Car3{"minigames_advancetogo", "AdvanceGo_Car_P3"};
inline constexpr Def g_Car4{"minigames_advancetogo", "AdvanceGo_Car_P4"};
inline constexpr Def g_Skid{"minigames_advancetogo", "AdvanceGo_Skid"};
inline constexpr Def g_Barrel{"minigames_advancetogo", "AdvanceGo_Barrel"};
// The event here is "splash"; like "scrape" below, it has no "AdvanceGo_" prefix, unlike the car,
// skid and barrel events.
inline constexpr Def g_Drain{"minigames_advancetogo", "splash"};
inline constexpr Def g_Scrape{"minigames_advancetogo", "scrape"};
// The numbers belong to the event names, "trafficlight_revset1" and "trafficlight_revset2", and do
// not stand for players.
inline constexpr Def g_TrafficLights1{"minigames_advancetogo", "trafficlight_revset1"};
inline constexpr Def g_TrafficLights2{"minigames_advancetogo", "trafficlight_revset2"};
}  // namespace Sounds::SFX::Minigame::AdvanceToGo

namespace Sounds::Music {
// Every music definition in the namespaces below uses the one category "vantor", so the event name
// alone separates one track from another, and it has to be unique among them unless the same track
// is meant.
inline constexpr Def g_FrontendShort{"vantor", "FE_music"};
inline constexpr Def g_FrontendLong{"vantor", "FE_Music_Long"};
inline constexpr Def g_ExitToGame{"vantor", "exit_to_game"};
// Stopping is itself an event, "stop", and so has a definition like any track. If it is passed to
// SoundRecording::PlayMusic, it becomes the current music, and IsMusicPlaying stays true until
// MusicEnded or Reset is called.
inline constexpr Def g_FadeOut{"vantor", "stop"};
}  // namespace Sounds::Music

namespace Sounds::Music::Minigame {
// Most tracks here come with an End partner, but the ending of the string varies: "_end" here and
// for jail, hospital, Christmas and railroad, "_stop" for others, and "Train_endgame" for the
// train. The partner's name therefore has to be typed out and cannot be made from the first.
inline constexpr Def g_GetOutOfJail{"vantor", "minigame_getoutjail"};
inline constexpr Def g_GetOutOfJailEnd{"vantor", "minigame_getoutjail_end"};
inline constexpr Def g_GoToJail{"vantor", "minigame_gotojail"};
inline constexpr Def g_GoToJailEnd{"vantor", "minigame_gotojail_end"};
// The hospital is the one minigame with a separate intro track, so it has three entries where the
// others have at most two.
inline constexpr Def g_GoToHospitalIntro{"vantor", "minigame_gotohospital_intro"};
inline constexpr Def g_GoToHospital{"vantor", "minigame_gotohospital"};
inline constexpr Def g_GoToHospitalEnd{"vantor", "minigame_gotohospital_end"};
// The one minigame track here without an End partner; code that ends a minigame's music by looking
// up such a partner needs a case for it. The event says "chairmanboard", not the identifier's
// word.
inline constexpr Def g_ElectedChairperson{"vantor", "minigame_chairmanboard"};
inline constexpr Def g_DoctorsFee{"vantor", "minigame_docsfees"};
inline constexpr Def g_DoctorsFeeEnd{"vantor", "minigame_docsfees_stop"};
inline constexpr Def g_SaleOfStock{"vantor", "minigame_salestock"};
inline constexpr Def g_SaleOfStockEnd{"vantor", "minigame_salestock_stop"};
inline constexpr Def g_AdvanceToGo{"vantor", "minigame_advancego"};
inline constexpr Def g_AdvanceToGoEnd{"vantor", "minigame_advancego_stop"};
inline constexpr Def g_ChristmasFund{"vantor", "minigame_christmas"};
inline constexpr Def g_ChristmasFundEnd{"vantor", "minigame_christmas_end"};
inline constexpr Def g_AdvanceToNearestRailroad{"vantor", "minigame_advancerailroad"};
inline constexpr Def g_AdvanceToNearestRailroadEnd{"vantor", "minigame_advancerailroad_end"};
inline constexpr Def g_BankDividend{"vantor", "minigame_bankdividend"};
// The stem is shortened: the track is "minigame_bankdividend", but its stop is
// "minigame_bankdiv_stop".
inline constexpr Def g_BankDividendEnd{"vantor", "minigame_bankdiv_stop"};
inline constexpr Def g_SchoolTax{"vantor", "minigame_schooltax"};
inline constexpr Def g_SchoolTaxEnd{"vantor", "minigame_schootax_stop"};
// The train's events start with "Train_", without the "minigame_" prefix the other minigame tracks
// have. A filter on that prefix would miss this pair, and g_Instructions as well, whose event
// starts with a capital.
inline constexpr Def g_TrainRide{"vantor", "Train_loop"};
inline constexpr Def g_TrainRideEnd{"vantor", "Train_endgame"};
inline constexpr Def g_Instructions{"vantor", "Minigame_instructions"};
}  // namespace Sounds::Music::Minigame

namespace Sounds::SFX::Pieces {
// The index counts from 0 and the category from 1: g_Down[0] is "piece01" and g_Down[29] is
// "piece30". Here the category names the piece and the event is the same throughout, so "down" by
// itself does not identify a sound.
inline constexpr Def g_Down[30] = {
    {"piece01", "down"},
    {"piece02", "down"},
    {"piece03", "down"},
    {"piece04", "down"},
    {"piece05", "down"},
    {"piece06", "down"},
    {"piece07", "down"},
    {"piece08", "down"},
    {"piece09", "down"},
    {"piece10", "down"},
    {"piece11", "down"},
    {"piece12", "down"},
    {"piece13", "down"},
    {"piece14", "down"},
    {"piece15", "down"},
    {"piece16", "down"},
    {"piece17", "down"},
    {"piece18", "down"},
    {"piece19", "down"},
    {"piece20", "down"},
    {"piece21", "down"},
    {"piece22", "down"},
    {"piece23", "down"},
    {"piece24", "down"},
    {"piece25", "down"},
    {"piece26", "down"},
    {"piece27", "down"},
    {"piece28", "down"},
    {"piece29", "down"},
    {"piece30", "down"},
};
// Runs parallel to g_Down: the same index means the same piece in both. In kAllDefinitions
// g_Down[i] is at 257 + i and g_Move[i] at 287 + i, so g_Move[4], which is "piece05", is at 291. A
// piece added to one table has to be added at the same place in the other.
inline constexpr Def g_Move[30] = {
    {"piece01", "move"},
    {"piece02", "move"},
    {"piece03", "move"},
    {"piece04", "move"},
    {"piece05", "move"},
    {"piece06", "move"},
    {"piece07", "move"},
    {"piece08", "move"},
    {"piece09", "move"},
    {"piece10", "move"},
    {"piece11", "move"},
    {"piece12", "move"},
    {"piece13", "move"},
    {"piece14", "move"},
    {"piece15", "move"},
    {"piece16", "move"},
    {"piece17", "move"},
    {"piece18", "move"},
    {"piece19", "move"},
    {"piece20", "move"},
    {"piece21", "move"},
    {"piece22", "move"},
    {"piece23", "move"},
    {"piece24", "move"},
    {"piece25", "move"},
    {"piece26", "move"},
    {"piece27", "move"},
    {"piece28", "move"},
    {"piece29", "move"},
    {"piece30", "move"},
};
}  // namespace Sounds::SFX::Pieces

namespace Sounds::Music {
// Fixes the order used by all the nine-entry music tables: tellus, cardboard, classic, cheese,
// deco, ice, jungle, future, sweetie. An index that selects a track here selects the matching win,
// bankrupt and end-round music below, so a row may be moved only if it is moved in all of them.
inline constexpr Def g_Main[9] = {
    {"vantor", "main_tellus"},
    {"vantor", "main_cardboard"},
    {"vantor", "main_classic"},
    {"vantor", "main_cheese"},
    {"vantor", "main_deco"},
    {"vantor", "main_ice"},
    {"vantor", "main_jungle"},
    {"vantor", "main_future"},
    {"vantor", "main_sweetie"},
};
}  // namespace Sounds::Music

namespace Sounds::Music::Classic {
// Each event is the g_Main event of the same index with "_win" added: g_Main[3] is "main_cheese"
// and g_Win[3] is "main_cheese_win". The index must be from 0 to 8.
inline constexpr Def g_Win[9] = {
    {"vantor", "main_tellus_win"},
    {"vantor", "main_cardboard_win"},
    {"vantor", "main_classic_win"},
    {"vantor", "main_cheese_win"},
    {"vantor", "main_deco_win"},
    {"vantor", "main_ice_win"},
    {"vantor", "main_jungle_win"},
    {"vantor", "main_future_win"},
    {"vantor", "main_sweetie_win"},
};
// Same order again, with "_bankrupt" added to the main event. Richest has a table of the same
// name, so the namespace decides which one is meant.
inline constexpr Def g_Bankrupt[9] = {
    {"vantor", "main_tellus_bankrupt"},
    {"vantor", "main_cardboard_bankrupt"},
    {"vantor", "main_classic_bankrupt"},
    {"vantor", "main_cheese_bankrupt"},
    {"vantor", "main_deco_bankrupt"},
    {"vantor", "main_ice_bankrupt"},
    {"vantor", "main_jungle_bankrupt"},
    {"vantor", "main_future_bankrupt"},
    {"vantor", "main_sweetie_bankrupt"},
};
}  // namespace Sounds::Music::Classic

namespace Sounds::Music::Richest {
// Where Classic has win music, Richest has end-of-round music, with "_endround" added to the main
// event. Richest has no g_Win table, and Classic has no g_EndRound.
inline constexpr Def g_EndRound[9] = {
    {"vantor", "main_tellus_endround"},
    {"vantor", "main_cardboard_endround"},
    {"vantor", "main_classic_endround"},
    {"vantor", "main_cheese_endround"},
    {"vantor", "main_deco_endround"},
    {"vantor", "main_ice_endround"},
    {"vantor", "main_jungle_endround"},
    {"vantor", "main_future_endround"},
    {"vantor", "main_sweetie_endround"},
};
// Repeats the names of Classic::g_Bankrupt row by row with objects of its own, at 353 + i of
// kAllDefinitions against 335 + i. SoundRecording::PlayMusic compares addresses, so going from one
// table's entry to the other's with the same index is recorded as new music.
inline constexpr Def g_Bankrupt[9] = {
    {"vantor", "main_tellus_bankrupt"},
    {"vantor", "main_cardboard_bankrupt"},
    {"vantor", "main_classic_bankrupt"},
    {"vantor", "main_cheese_bankrupt"},
    {"vantor", "main_deco_bankrupt"},
    {"vantor", "main_ice_bankrupt"},
    {"vantor", "main_jungle_bankrupt"},
    {"vantor", "main_future_bankrupt"},
    {"vantor", "main_sweetie_bankrupt"},
};
}  // namespace Sounds::Music::Richest

// A character's footfall, which the motions' audio events name: the stone category is the one the footsteps
// are remapped from, and plays itself where the character reports no ground.
namespace Sounds::SFX::Footsteps {
// The category comes from the constant that AddQRTRemaps uses as the base of its first list.
// Sharing it keeps the two in step: if the name were typed here separately and changed in one
// place, footsteps would no longer find their remaps.
inline constexpr Def g_Step{QRTFootsteps::kStone, "step"};
}  // namespace Sounds::SFX::Footsteps

namespace Sounds::Wiimote {
// Samples have the type of the speech lines, a single name and no category. The compiler therefore
// does not stop a sample from being passed to a speech call; the namespace and the separate list
// at the end are what keep them apart.
inline constexpr Line g_Test{"fanfare_decode.dsp"};
inline constexpr Line g_DiceShake{"dice_shake_N.dsp"};
// The same sample name is used again in the last two entries of g_PiecePrompts, which makes three
// objects with one name.
inline constexpr Line g_PlayerPrompt{"playerprompt_N.dsp"};
// Entries 0 to 5 are the samples of pieces 1 to 6; entries 6 and 7 both fall back to the general
// player prompt. The index must be from 0 to 7, so an index into g_Down or g_Move, which goes up
// to 29, cannot be used here unchecked.
inline constexpr Line g_PiecePrompts[8] = {
    Line("piece_1_N.dsp"),
    Line("piece_2_N.dsp"),
    Line("piece_3_N.dsp"),
    Line("piece_4_N.dsp"),
    Line("piece_5_N.dsp"),
    Line("piece_6_N.dsp"),
    Line("playerprompt_N.dsp"),
    Line("playerprompt_N.dsp"),
};
}  // namespace Sounds::Wiimote

namespace Sounds::Wiimote::Minigame {
// Ordered from the large horn to the small one: index 0 is "car_hornlarge_N.dsp" and index 3 is
// "car_hornsmall_N.dsp", with two sizes between them.
inline constexpr Line g_CarHorns[4] = {
    Line("car_hornlarge_N.dsp"),
    Line("car_hornmedium_large_N.dsp"),
    Line("car_hornsmall_medium_N.dsp"),
    Line("car_hornsmall_N.dsp"),
};
// The name ends in "_wii.dsp", while the other samples of this namespace end in "_N.dsp", so a
// sample's name cannot be formed by adding one fixed ending.
inline constexpr Line g_OrganFound{"doc_seg4_wii.dsp"};
inline constexpr Line g_TrainHorn{"trainhorn_wiimote_N.dsp"};
}  // namespace Sounds::Wiimote::Minigame

namespace Sounds::Voice::Classic::Boards::NewUnlock {
// The string must repeat the full path by hand: Voice, then Classic, Boards, NewUnlock and
// Generic, gives "Classic-Boards-NewUnlock-Generic". Nothing here derives or checks it, so moving
// or renaming a line means editing its string, and its row in kAllSpeechLines, in the same change.
inline constexpr Line Generic{"Classic-Boards-NewUnlock-Generic"};
// Has the name of an enclosing namespace. That still works, because a name in front of "::" is
// looked up among namespaces and types only; within this namespace, Classic alone means the line
// and Classic:: the namespace.
inline constexpr Line Classic{"Classic-Boards-NewUnlock-Classic"};
inline constexpr Line Ice{"Classic-Boards-NewUnlock-Ice"};
inline constexpr Line Cheese{"Classic-Boards-NewUnlock-Cheese"};
// These lines are not in the order of the nine music tables: Sweet is fourth after Generic here,
// but "sweetie" is last in g_Main. Bling has no track of that name there, and "tellus" has no line
// here, so an index cannot be carried from one to the other.
inline constexpr Line Sweet{"Classic-Boards-NewUnlock-Sweet"};
inline constexpr Line Cardboard{"Classic-Boards-NewUnlock-Cardboard"};
inline constexpr Line Deco{"Classic-Boards-NewUnlock-Deco"};
inline constexpr Line Jungle{"Classic-Boards-NewUnlock-Jungle"};
inline constexpr Line Bling{"Classic-Boards-NewUnlock-Bling"};
inline constexpr Line Future{"Classic-Boards-NewUnlock-Future"};
}  // namespace Sounds::Voice::Classic::Boards::NewUnlock

namespace Sounds::Voice::Classic::Passport {
// FirstTime is also declared under Classic::Accounts and under MrVantorWalking. The ids differ
// because the path is part of them, here "Classic-Passport-FirstTime".
inline constexpr Line FirstTime{"Classic-Passport-FirstTime"};
inline constexpr Line View{"Classic-Passport-View"};
inline constexpr Line Stamp{"Classic-Passport-Stamp"};
}  // namespace Sounds::Voice::Classic::Passport

namespace Sounds::Voice::Classic::Menu {
inline constexpr Line GoodChoice{"Classic-Menu-GoodChoice"};
// This id is the beginning of the next one, "Classic-Menu-PxQuery". Ids have to be compared whole,
// since a search by prefix would find both.
inline constexpr Line Px{"Classic-Menu-Px"};
inline constexpr Line PxQuery{"Classic-Menu-PxQuery"};
// Voice::Frontend has a LetsPlay as well, with the id "Frontend-LetsPlay"; it is another line and
// another entry in the list.
inline constexpr Line LetsPlay{"Classic-Menu-LetsPlay"};
inline constexpr Line Good{"Classic-Menu-Good"};
inline constexpr Line MakeChoice{"Classic-Menu-MakeChoice"};
}  // namespace Sounds::Voice::Classic::Menu

namespace Sounds::Voice::Classic::Intro::Roll {
// Pre and Post recur in many of the namespaces below. Opening two such namespaces with
// using-directives makes the bare name ambiguous, so it is simplest to write at least the last
// part of the path.
inline constexpr Line Pre{"Classic-Intro-Roll-Pre"};
inline constexpr Line PxWins{"Classic-Intro-Roll-PxWins"};
inline constexpr Line Post{"Classic-Intro-Roll-Post"};
}  // namespace Sounds::Voice::Classic::Intro::Roll

namespace Sounds::Voice::Classic::InJail {
// Lines of this namespace come before those of the nested Roll in kAllSpeechLines: Choose and Pay
// are at 22 and 23, and Roll follows at 24 to 27.
inline constexpr Line Choose{"Classic-InJail-Choose"};
inline constexpr Line Pay{"Classic-InJail-Pay"};
}  // namespace Sounds::Voice::Classic::InJail

namespace Sounds::Voice::Classic::InJail::Roll {
inline constexpr Line Pre{"Classic-InJail-Roll-Pre"};
inline constexpr Line Win{"Classic-InJail-Roll-Win"};
inline constexpr Line Loose{"Classic-InJail-Roll-Loose"};
// The id repeats the identifier letter for letter. It extends the id of the line above, so here
// too only a whole comparison tells the two apart.
inline constexpr Line LoosePay{"Classic-InJail-Roll-LoosePay"};
}  // namespace Sounds::Voice::Classic::InJail::Roll

namespace Sounds::Voice::Classic::Doubles {
// The count is written as a word and the three lines are separate constants, so code that has
// counted doubles must choose the line itself.
inline constexpr Line One{"Classic-Doubles-One"};
inline constexpr Line Two{"Classic-Doubles-Two"};
inline constexpr Line Three{"Classic-Doubles-Three"};
}  // namespace Sounds::Voice::Classic::Doubles

namespace Sounds::Voice::Classic::Rules {
inline constexpr Line LandOn{"Classic-Rules-LandOn"};
// Pay exists under InJail as well, and LandOn, in the line above, is also the name of a namespace
// that follows. In full, the two are Classic::Rules::LandOn, a line, and Classic::LandOn, a
// namespace.
inline constexpr Line Pay{"Classic-Rules-Pay"};
inline constexpr Line MoveOn{"Classic-Rules-MoveOn"};
inline constexpr Line Good{"Classic-Rules-Good"};
inline constexpr Line Bad{"Classic-Rules-Bad"};
inline constexpr Line Average{"Classic-Rules-Average"};
}  // namespace Sounds::Voice::Classic::Rules

namespace Sounds::Voice::Classic::LandOn {
// The largest group of the classic game, with twenty lines at 37 to 56 of kAllSpeechLines. Generic
// is a line among the others; nothing in the table makes it a default, so falling back to it is up
// to the code that picks a line.
inline constexpr Line Generic{"Classic-LandOn-Generic"};
inline constexpr Line Ziruru{"Classic-LandOn-Ziruru"};
inline constexpr Line ZevaderizOdive{"Classic-LandOn-ZevaderizOdive"};
inline constexpr Line LuxuryTax{"Classic-LandOn-LuxuryTax"};
inline constexpr Line IncomeTax{"Classic-LandOn-IncomeTax"};
inline constexpr Line JustVisiting{"Classic-LandOn-JustVisiting"};
inline constexpr Line FreeParking{"Classic-LandOn-FreeParking"};
inline constexpr Line Go{"Classic-LandOn-Go"};
// Go and PassGo are separate lines, so the code that speaks has to decide which of the two
// applies.
inline constexpr Line PassGo{"Classic-LandOn-PassGo"};
inline constexpr Line GoToJail{"Classic-LandOn-GoToJail"};
inline constexpr Line OwnProperty{"Classic-LandOn-OwnProperty"};
inline constexpr Line MortgagedProperty{"Classic-LandOn-MortgagedProperty"};
inline constexpr Line Hotel{"Classic-LandOn-Hotel"};
inline constexpr Line Houses{"Classic-LandOn-Houses"};
// A single station and several have separate lines, just as Utility and UtilityVantor do below.
// The more specific line is not chosen by the table.
inline constexpr Line Station{"Classic-LandOn-Station"};
inline constexpr Line StationMulti{"Classic-LandOn-StationMulti"};
inline constexpr Line Utility{"Classic-LandOn-Utility"};
inline constexpr Line UtilityVantor{"Classic-LandOn-UtilityVantor"};
inline constexpr Line Vantor{"Classic-LandOn-Vantor"};
inline constexpr Line OthersProperty{"Classic-LandOn-OthersProperty"};
}  // namespace Sounds::Voice::Classic::LandOn

namespace Sounds::Voice::Classic::LandOn::UnownedProperty {
// Landing on an unowned property has four lines in the classic game and hence a namespace. Under
// Richest::SuperFast::LandOn, UnownedProperty is a single line, so the two paths are not used
// alike.
inline constexpr Line Pre{"Classic-LandOn-UnownedProperty-Pre"};
inline constexpr Line BuyOrAuction{"Classic-LandOn-UnownedProperty-BuyOrAuction"};
inline constexpr Line Bought{"Classic-LandOn-UnownedProperty-Bought"};
// A purchase has one of two lines, Bought or BoughtVantor, and the id of the first is the
// beginning of the second.
inline constexpr Line BoughtVantor{"Classic-LandOn-UnownedProperty-BoughtVantor"};
}  // namespace Sounds::Voice::Classic::LandOn::UnownedProperty

namespace Sounds::Voice::Classic::Auction {
// Nine lines at 61 to 69 of kAllSpeechLines. GoingOnce, GoingTwice and Sold have counterparts
// among the auction's sound effects, whose identifiers start with "g_"; speech lines do not carry
// that prefix.
inline constexpr Line Pre{"Classic-Auction-Pre"};
inline constexpr Line NewBid{"Classic-Auction-NewBid"};
inline constexpr Line AnyMore{"Classic-Auction-AnyMore"};
inline constexpr Line GoingOnce{"Classic-Auction-GoingOnce"};
inline constexpr Line GoingTwice{"Classic-Auction-GoingTwice"};
// Sold, SoldGood and SoldBad are three alternatives, and Unsold is a fourth line with an id of its
// own.
inline constexpr Line Sold{"Classic-Auction-Sold"};
inline constexpr Line SoldGood{"Classic-Auction-SoldGood"};
inline constexpr Line SoldBad{"Classic-Auction-SoldBad"};
inline constexpr Line Unsold{"Classic-Auction-Unsold"};
}  // namespace Sounds::Voice::Classic::Auction

namespace Sounds::Voice::Classic::Accounts {
// The nested namespace Tour follows these four lines in kAllSpeechLines, in the order of
// declaration.
inline constexpr Line FirstTime{"Classic-Accounts-FirstTime"};
inline constexpr Line Pre{"Classic-Accounts-Pre"};
inline constexpr Line OutOfCash{"Classic-Accounts-OutOfCash"};
inline constexpr Line Bankrupt{"Classic-Accounts-Bankrupt"};
}  // namespace Sounds::Voice::Classic::Accounts

namespace Sounds::Voice::Classic::Accounts::Tour {
// Seven of the eight names here return under Classic::Help: Properties, Cash, Vantors, DealButton,
// MortgagedProperties, Houses and Hotels. The ids differ, "Classic-Accounts-Tour-Cash" against
// "Classic-Help-Cash", so each subject has two lines, and taking one for the other compiles
// without complaint.
inline constexpr Line Properties{"Classic-Accounts-Tour-Properties"};
inline constexpr Line Cash{"Classic-Accounts-Tour-Cash"};
inline constexpr Line Vantors{"Classic-Accounts-Tour-Vantors"};
inline constexpr Line DealButton{"Classic-Accounts-Tour-DealButton"};
// A line here, while Classic::Help is a namespace. Written as Tour::Help it is an object whose
// address can be taken.
inline constexpr Line Help{"Classic-Accounts-Tour-Help"};
inline constexpr Line MortgagedProperties{"Classic-Accounts-Tour-MortgagedProperties"};
inline constexpr Line Houses{"Classic-Accounts-Tour-Houses"};
inline constexpr Line Hotels{"Classic-Accounts-Tour-Hotels"};
}  // namespace Sounds::Voice::Classic::Accounts::Tour

namespace Sounds::Voice::Classic {
// The namespace is opened again for this one line, which keeps the declarations in the order of
// kAllSpeechLines, where it is at 82, between the accounts tour and the help lines.
inline constexpr Line Winner{"Classic-Winner"};
}  // namespace Sounds::Voice::Classic

namespace Sounds::Voice::Classic::Help {
// Shares seven names with Accounts::Tour but puts MortgagedProperties second, not sixth. The
// positions in the two groups therefore do not correspond, and a line has to be chosen by name.
inline constexpr Line Properties{"Classic-Help-Properties"};
inline constexpr Line MortgagedProperties{"Classic-Help-MortgagedProperties"};
inline constexpr Line Cash{"Classic-Help-Cash"};
inline constexpr Line Vantors{"Classic-Help-Vantors"};
inline constexpr Line DealButton{"Classic-Help-DealButton"};
inline constexpr Line Houses{"Classic-Help-Houses"};
inline constexpr Line Hotels{"Classic-Help-Hotels"};
// Board and NotEnoughCash have no counterpart in the accounts tour.
inline constexpr Line Board{"Classic-Help-Board"};
inline constexpr Line NotEnoughCash{"Classic-Help-NotEnoughCash"};
}  // namespace Sounds::Voice::Classic::Help

namespace Sounds::Voice::Classic::Hover {
// Lines named for the actions on houses and mortgages. Mortgage and Unmortgage also exist under
// Classic::Action below, with ids that differ only in the middle part, "Hover" against "Action".
inline constexpr Line BuildHouse{"Classic-Hover-BuildHouse"};
inline constexpr Line BuildHotel{"Classic-Hover-BuildHotel"};
inline constexpr Line EvenHouses{"Classic-Hover-EvenHouses"};
inline constexpr Line SellHouse{"Classic-Hover-SellHouse"};
inline constexpr Line Mortgage{"Classic-Hover-Mortgage"};
inline constexpr Line Unmortgage{"Classic-Hover-Unmortgage"};
}  // namespace Sounds::Voice::Classic::Hover

namespace Sounds::Voice::Classic::GenericDialog {
// A line before and a line after; the id says only that the dialog is generic, so nothing here
// ties the pair to a particular one.
inline constexpr Line Pre{"Classic-GenericDialog-Pre"};
inline constexpr Line Post{"Classic-GenericDialog-Post"};
}  // namespace Sounds::Voice::Classic::GenericDialog

namespace Sounds::Voice::Classic::Action {
inline constexpr Line Mortgage{"Classic-Action-Mortgage"};
// Shorter than its counterpart among the hover lines, which is SellHouse, so the two groups cannot
// be matched by name throughout.
inline constexpr Line Sell{"Classic-Action-Sell"};
inline constexpr Line Unmortgage{"Classic-Action-Unmortgage"};
}  // namespace Sounds::Voice::Classic::Action

namespace Sounds::Voice::Classic::Action::Build {
// House and Hotel each have a second line for when none are left, and that line's id begins with
// the whole id of the first.
inline constexpr Line House{"Classic-Action-Build-House"};
inline constexpr Line HouseNoneLeft{"Classic-Action-Build-HouseNoneLeft"};
inline constexpr Line Hotel{"Classic-Action-Build-Hotel"};
inline constexpr Line HotelNoneLeft{"Classic-Action-Build-HotelNoneLeft"};
}  // namespace Sounds::Voice::Classic::Action::Build

namespace Sounds::Voice::Classic::Deal {
// Complete and Cancelled are the two ways for a deal to end; Pre comes before either.
inline constexpr Line Pre{"Classic-Deal-Pre"};
inline constexpr Line Complete{"Classic-Deal-Complete"};
inline constexpr Line Cancelled{"Classic-Deal-Cancelled"};
}  // namespace Sounds::Voice::Classic::Deal

namespace Sounds::Voice::MiniGame::Instructions {
// Generic and fifteen more lines, at 110 to 125 of kAllSpeechLines. Only five of the names are
// also those of a sound namespace under SFX::Minigame: DoctorsFee, GoToJail, AdvanceToGo,
// SaleOfStock and GetOutOfJail. Others are longer here, such as PaySchoolTax for SchoolTax, so the
// right line cannot be found from the namespace name.
inline constexpr Line Generic{"MiniGame-Instructions-Generic"};
inline constexpr Line DoctorsFee{"MiniGame-Instructions-DoctorsFee"};
inline constexpr Line GoToJail{"MiniGame-Instructions-GoToJail"};
inline constexpr Line RideToReading{"MiniGame-Instructions-RideToReading"};
inline constexpr Line AdvanceToGo{"MiniGame-Instructions-AdvanceToGo"};
inline constexpr Line BankPaysYouDividends{"MiniGame-Instructions-BankPaysYouDividends"};
inline constexpr Line AdvanceToTheNearestRailroad{"MiniGame-Instructions-AdvanceToTheNearestRailroad"};
// No effects namespace or music track above has this name; the same goes for GrandOperaOpening and
// BeautyContest.
inline constexpr Line GeneralRepairs{"MiniGame-Instructions-GeneralRepairs"};
inline constexpr Line ElectedChairpersonOfTheBoard{"MiniGame-Instructions-ElectedChairpersonOfTheBoard"};
inline constexpr Line SaleOfStock{"MiniGame-Instructions-SaleOfStock"};
inline constexpr Line GrandOperaOpening{"MiniGame-Instructions-GrandOperaOpening"};
inline constexpr Line PaySchoolTax{"MiniGame-Instructions-PaySchoolTax"};
inline constexpr Line ChristmasFundMatures{"MiniGame-Instructions-ChristmasFundMatures"};
inline constexpr Line PayHospitalBill{"MiniGame-Instructions-PayHospitalBill"};
inline constexpr Line BeautyContest{"MiniGame-Instructions-BeautyContest"};
inline constexpr Line GetOutOfJail{"MiniGame-Instructions-GetOutOfJail"};
}  // namespace Sounds::Voice::MiniGame::Instructions

namespace Sounds::Voice::MiniGame::Start::Countdown {
// Spoken before a countdown whichever wording follows, as it belongs to the parent namespace and
// not to one of the three variants.
inline constexpr Line Pre{"MiniGame-Start-Countdown-Pre"};
}  // namespace Sounds::Voice::MiniGame::Start::Countdown

namespace Sounds::Voice::MiniGame::Start::Countdown::_321Go {
// The underscore is dropped twice in this id, from the namespace and from the constant: _321Go and
// _3 become "321Go-3". An underscore followed by a digit is an allowed name inside a namespace;
// only in the global one are such names reserved.
inline constexpr Line _3{"MiniGame-Start-Countdown-321Go-3"};
inline constexpr Line _2{"MiniGame-Start-Countdown-321Go-2"};
inline constexpr Line _1{"MiniGame-Start-Countdown-321Go-1"};
inline constexpr Line _0{"MiniGame-Start-Countdown-321Go-0"};
}  // namespace Sounds::Voice::MiniGame::Start::Countdown::_321Go

namespace Sounds::Voice::MiniGame::Start::Countdown::OnYourMarksGetSetGo {
// The digit counts down to 0 while the list index goes up: _2, _1 and _0 are at 131, 132 and 133
// of kAllSpeechLines, so digit d is at 133 - d. This wording has three parts, against the four of
// _321Go, and so begins at _2.
inline constexpr Line _2{"MiniGame-Start-Countdown-OnYourMarksGetSetGo-2"};
inline constexpr Line _1{"MiniGame-Start-Countdown-OnYourMarksGetSetGo-1"};
inline constexpr Line _0{"MiniGame-Start-Countdown-OnYourMarksGetSetGo-0"};
}  // namespace Sounds::Voice::MiniGame::Start::Countdown::OnYourMarksGetSetGo

namespace Sounds::Voice::MiniGame::Start::Countdown::ReadySteadyGo {
// Three parts again, at 134 to 136, so digit d is at 136 - d. A loop that starts from 3 fits
// _321Go alone.
inline constexpr Line _2{"MiniGame-Start-Countdown-ReadySteadyGo-2"};
inline constexpr Line _1{"MiniGame-Start-Countdown-ReadySteadyGo-1"};
inline constexpr Line _0{"MiniGame-Start-Countdown-ReadySteadyGo-0"};
}  // namespace Sounds::Voice::MiniGame::Start::Countdown::ReadySteadyGo

namespace Sounds::Voice::MiniGame::Results {
// The id says that this line is for the first time only, but the table cannot enforce it;
// remembering that it has been spoken is left to the caller.
inline constexpr Line FirstTimeOnly{"MiniGame-Results-FirstTimeOnly"};
inline constexpr Line Pre{"MiniGame-Results-Pre"};
inline constexpr Line PxWin{"MiniGame-Results-PxWin"};
}  // namespace Sounds::Voice::MiniGame::Results

namespace Sounds::Voice::Richest::SuperFast {
// The lines of SuperFast itself come first in kAllSpeechLines, at 140 to 144, followed by those of
// its nested namespaces. SubsequentTimes has no FirstTime beside it here, unlike under
// MrVantorWalking.
inline constexpr Line SubsequentTimes{"Richest-SuperFast-SubsequentTimes"};
inline constexpr Line TransitionToBoard{"Richest-SuperFast-TransitionToBoard"};
inline constexpr Line FirstTokenLands{"Richest-SuperFast-FirstTokenLands"};
inline constexpr Line OwnershipTag{"Richest-SuperFast-OwnershipTag"};
inline constexpr Line Important{"Richest-SuperFast-Important"};
}  // namespace Sounds::Voice::Richest::SuperFast

namespace Sounds::Voice::Richest::SuperFast::Dice::Roll {
// The id grows with the depth of the path: Richest, SuperFast, Dice, Roll and Pre give five parts.
// The number of parts is not fixed, so an id cannot be split at a set position.
inline constexpr Line Pre{"Richest-SuperFast-Dice-Roll-Pre"};
}  // namespace Sounds::Voice::Richest::SuperFast::Dice::Roll

namespace Sounds::Voice::Richest::SuperFast::Dice::Roll::Advice {
// Three lines for the stages of a game; which stage applies is decided elsewhere, as the table
// gives no limits.
inline constexpr Line Beginning{"Richest-SuperFast-Dice-Roll-Advice-Beginning"};
inline constexpr Line Middle{"Richest-SuperFast-Dice-Roll-Advice-Middle"};
inline constexpr Line End{"Richest-SuperFast-Dice-Roll-Advice-End"};
}  // namespace Sounds::Voice::Richest::SuperFast::Dice::Roll::Advice

namespace Sounds::Voice::Richest::SuperFast::Dice::Roll::Comment {
// A different namespace from Leaderboard::Comment, though the last part is the same. Nothing
// stands here for a roll that is neither high nor low.
inline constexpr Line HighDice{"Richest-SuperFast-Dice-Roll-Comment-HighDice"};
inline constexpr Line LowDice{"Richest-SuperFast-Dice-Roll-Comment-LowDice"};
}  // namespace Sounds::Voice::Richest::SuperFast::Dice::Roll::Comment

namespace Sounds::Voice::Richest::SuperFast::Dice::Selection {
// Post is declared last and stands at 153 of kAllSpeechLines, two places after this line.
inline constexpr Line Pre{"Richest-SuperFast-Dice-Selection-Pre"};
inline constexpr Line x{"Richest-SuperFast-Dice-Selection-x"};
inline constexpr Line Post{"Richest-SuperFast-Dice-Selection-Post"};
}  // namespace Sounds::Voice::Richest::SuperFast::Dice::Selection

namespace Sounds::Voice::Richest::SuperFast::MrVantorWalking {
// First, later and final rounds have separate lines, and FinalRound is not covered by
// SubsequentTimes, so the final case has to be tested before the general one.
inline constexpr Line FirstTime{"Richest-SuperFast-MrVantorWalking-FirstTime"};
inline constexpr Line SubsequentTimes{"Richest-SuperFast-MrVantorWalking-SubsequentTimes"};
inline constexpr Line FinalRound{"Richest-SuperFast-MrVantorWalking-FinalRound"};
}  // namespace Sounds::Voice::Richest::SuperFast::MrVantorWalking

namespace Sounds::Voice::Richest::SuperFast::EndOfRound {
// The same three cases as for MrVantorWalking, but with shorter names: First, Subsequent and Final
// in place of FirstTime, SubsequentTimes and FinalRound.
inline constexpr Line First{"Richest-SuperFast-EndOfRound-First"};
inline constexpr Line Subsequent{"Richest-SuperFast-EndOfRound-Subsequent"};
inline constexpr Line Final{"Richest-SuperFast-EndOfRound-Final"};
}  // namespace Sounds::Voice::Richest::SuperFast::EndOfRound

namespace Sounds::Voice::Richest::SuperFast::Leaderboard {
// SFX::Leaderboard is a different namespace with definitions, not speech lines; a shortened
// Leaderboard:: depends on which namespace the code is in.
inline constexpr Line Pre{"Richest-SuperFast-Leaderboard-Pre"};
}  // namespace Sounds::Voice::Richest::SuperFast::Leaderboard

namespace Sounds::Voice::Richest::SuperFast::Leaderboard::Comment {
// Five alternatives at 161 to 165 of kAllSpeechLines. Nothing ranks them, so when several would
// fit, the caller's order of tests decides.
inline constexpr Line Generic{"Richest-SuperFast-Leaderboard-Comment-Generic"};
inline constexpr Line PxLeading{"Richest-SuperFast-Leaderboard-Comment-PxLeading"};
inline constexpr Line BigLeader{"Richest-SuperFast-Leaderboard-Comment-BigLeader"};
inline constexpr Line Close{"Richest-SuperFast-Leaderboard-Comment-Close"};
inline constexpr Line LotsOfChanges{"Richest-SuperFast-Leaderboard-Comment-LotsOfChanges"};
}  // namespace Sounds::Voice::Richest::SuperFast::Leaderboard::Comment

namespace Sounds::Voice::Richest::SuperFast::Results::Winner {
// A namespace here, whereas Classic::Winner is a single line.
inline constexpr Line Generic{"Richest-SuperFast-Results-Winner-Generic"};
inline constexpr Line Px{"Richest-SuperFast-Results-Winner-Px"};
inline constexpr Line Big{"Richest-SuperFast-Results-Winner-Big"};
}  // namespace Sounds::Voice::Richest::SuperFast::Results::Winner

namespace Sounds::Voice::Richest::SuperFast::Results::RunnerUp {
// Sixteen lines at 169 to 184 of kAllSpeechLines. They are separate constants, so code that picks
// one by a computed number needs its own table, and that table must not rely on the order here
// unless both are changed together.
inline constexpr Line Px{"Richest-SuperFast-Results-RunnerUp-Px"};
inline constexpr Line MostProfitable{"Richest-SuperFast-Results-RunnerUp-MostProfitable"};
inline constexpr Line MostCharitable{"Richest-SuperFast-Results-RunnerUp-MostCharitable"};
inline constexpr Line MostProperties{"Richest-SuperFast-Results-RunnerUp-MostProperties"};
// Extends the name above it: MostProperties and MostPropertiesTaken are two lines, and a
// comparison that stops at the shorter id would confuse them.
inline constexpr Line MostPropertiesTaken{"Richest-SuperFast-Results-RunnerUp-MostPropertiesTaken"};
inline constexpr Line MostMinigames{"Richest-SuperFast-Results-RunnerUp-MostMinigames"};
inline constexpr Line MostHousesAndHotels{"Richest-SuperFast-Results-RunnerUp-MostHousesAndHotels"};
inline constexpr Line BiggestComeback{"Richest-SuperFast-Results-RunnerUp-BiggestComeback"};
inline constexpr Line LongestVantors{"Richest-SuperFast-Results-RunnerUp-LongestVantors"};
inline constexpr Line TransportVantor{"Richest-SuperFast-Results-RunnerUp-TransportVantor"};
inline constexpr Line MostEven{"Richest-SuperFast-Results-RunnerUp-MostEven"};
inline constexpr Line MostRevenge{"Richest-SuperFast-Results-RunnerUp-MostRevenge"};
inline constexpr Line MostTransferred{"Richest-SuperFast-Results-RunnerUp-MostTransferred"};
inline constexpr Line OwnedWholeEdge{"Richest-SuperFast-Results-RunnerUp-OwnedWholeEdge"};
// The spelling is the same in the identifier and the id, so correcting one alone would break the
// rule that joins them.
inline constexpr Line Looser{"Richest-SuperFast-Results-RunnerUp-Looser"};
inline constexpr Line MostGenerous{"Richest-SuperFast-Results-RunnerUp-MostGenerous"};
}  // namespace Sounds::Voice::Richest::SuperFast::Results::RunnerUp

namespace Sounds::Voice::Richest::SuperFast::Aquire {
// The spelling of the namespace is part of five ids, these two and the three under Houses. A
// rename has to change all five strings as well as the rows in kAllSpeechLines.
inline constexpr Line Vantor{"Richest-SuperFast-Aquire-Vantor"};
inline constexpr Line Hotels{"Richest-SuperFast-Aquire-Hotels"};
}  // namespace Sounds::Voice::Richest::SuperFast::Aquire

namespace Sounds::Voice::Richest::SuperFast::Aquire::Houses {
// Pre is declared last in this group, unlike in the others that have one, so the order of
// declaration is not the order of speaking.
inline constexpr Line Normal{"Richest-SuperFast-Aquire-Houses-Normal"};
inline constexpr Line BeforeHotels{"Richest-SuperFast-Aquire-Houses-BeforeHotels"};
inline constexpr Line Pre{"Richest-SuperFast-Aquire-Houses-Pre"};
}  // namespace Sounds::Voice::Richest::SuperFast::Aquire::Houses

namespace Sounds::Voice::Richest::SuperFast::LandOn::Ziruru {
// Take also exists under ZevaderizOdive below, and the two ids differ only in the name of the
// square.
inline constexpr Line Pre{"Richest-SuperFast-LandOn-Ziruru-Pre"};
inline constexpr Line TooRich{"Richest-SuperFast-LandOn-Ziruru-TooRich"};
inline constexpr Line Take{"Richest-SuperFast-LandOn-Ziruru-Take"};
// Build and MustBuild are separate lines; the choice between them is not expressed here.
inline constexpr Line Build{"Richest-SuperFast-LandOn-Ziruru-Build"};
inline constexpr Line MustBuild{"Richest-SuperFast-LandOn-Ziruru-MustBuild"};
inline constexpr Line Advice{"Richest-SuperFast-LandOn-Ziruru-Advice"};
}  // namespace Sounds::Voice::Richest::SuperFast::LandOn::Ziruru

namespace Sounds::Voice::Richest::SuperFast::LandOn::ZevaderizOdive {
inline constexpr Line Pre{"Richest-SuperFast-LandOn-ZevaderizOdive-Pre"};
// The Strategist lines have a PxPoorest as well, under Trading::WithoutInsurance.
inline constexpr Line PxPoorest{"Richest-SuperFast-LandOn-ZevaderizOdive-PxPoorest"};
inline constexpr Line Take{"Richest-SuperFast-LandOn-ZevaderizOdive-Take"};
}  // namespace Sounds::Voice::Richest::SuperFast::LandOn::ZevaderizOdive

namespace Sounds::Voice::Richest::SuperFast::LandOn {
// Declared after the nested Ziruru and ZevaderizOdive, so these three are at 199 to 201 of
// kAllSpeechLines, behind the nested lines at 190 to 198. Classic::LandOn does it the other way
// round, its own lines first. Either order works, provided that the list follows the declarations.
inline constexpr Line UnownedProperty{"Richest-SuperFast-LandOn-UnownedProperty"};
inline constexpr Line OwnProperty{"Richest-SuperFast-LandOn-OwnProperty"};
inline constexpr Line OthersProperty{"Richest-SuperFast-LandOn-OthersProperty"};
}  // namespace Sounds::Voice::Richest::SuperFast::LandOn

namespace Sounds::Voice::Richest::SuperFast::PayingRent {
// One of three lines with this name; the others are under Fast::LandOn::GoToJail::Design2 and
// directly under Richest. Code inside a Richest namespace that writes just NothingToGive gets the
// nearest one outwards, and this may not be the one intended.
inline constexpr Line NothingToGive{"Richest-SuperFast-PayingRent-NothingToGive"};
// Letter case goes into the id unchanged, so its last part begins with a small letter: "xToPay".
inline constexpr Line xToPay{"Richest-SuperFast-PayingRent-xToPay"};
inline constexpr Line RunOut{"Richest-SuperFast-PayingRent-RunOut"};
inline constexpr Line NormalProperty{"Richest-SuperFast-PayingRent-NormalProperty"};
inline constexpr Line Vantor{"Richest-SuperFast-PayingRent-Vantor"};
// Singular here, while Classic::LandOn and Aquire use Houses; a singular name copied over to those
// groups does not compile.
inline constexpr Line House{"Richest-SuperFast-PayingRent-House"};
inline constexpr Line Hotel{"Richest-SuperFast-PayingRent-Hotel"};
}  // namespace Sounds::Voice::Richest::SuperFast::PayingRent

namespace Sounds::Voice::Richest::SuperFast::Generic {
// Generic is a namespace here. In several other places, such as Leaderboard::Comment, it is a
// line.
inline constexpr Line GoodMove{"Richest-SuperFast-Generic-GoodMove"};
inline constexpr Line Tense{"Richest-SuperFast-Generic-Tense"};
inline constexpr Line Suprise{"Richest-SuperFast-Generic-Suprise"};
}  // namespace Sounds::Voice::Richest::SuperFast::Generic

namespace Sounds::Voice::Richest::Fast {
// Strategist has a Start too, and under MiniGame the same word is a namespace.
inline constexpr Line Start{"Richest-Fast-Start"};
}  // namespace Sounds::Voice::Richest::Fast

namespace Sounds::Voice::Richest::Fast::LandOn {
// Go, JustVisiting and FreeParking are also lines of Classic::LandOn. The ids differ in their
// first parts, "Richest-Fast" against "Classic", so a line taken from the wrong game mode compiles
// and simply speaks the other text.
inline constexpr Line Go{"Richest-Fast-LandOn-Go"};
inline constexpr Line JustVisiting{"Richest-Fast-LandOn-JustVisiting"};
inline constexpr Line FreeParking{"Richest-Fast-LandOn-FreeParking"};
inline constexpr Line SuperTax{"Richest-Fast-LandOn-SuperTax"};
}  // namespace Sounds::Voice::Richest::Fast::LandOn

namespace Sounds::Voice::Richest::Fast::LandOn::GoToJail {
// The first design has one line and so is an object; the second has two and is a namespace.
// Switching between the designs therefore means changing the path and not just the digit.
inline constexpr Line Design1{"Richest-Fast-LandOn-GoToJail-Design1"};
}  // namespace Sounds::Voice::Richest::Fast::LandOn::GoToJail

namespace Sounds::Voice::Richest::Fast::LandOn::GoToJail::Design2 {
// Normal and NothingToGive cover the two cases of this design, and Design1 has no such
// distinction.
inline constexpr Line Normal{"Richest-Fast-LandOn-GoToJail-Design2-Normal"};
inline constexpr Line NothingToGive{"Richest-Fast-LandOn-GoToJail-Design2-NothingToGive"};
}  // namespace Sounds::Voice::Richest::Fast::LandOn::GoToJail::Design2

namespace Sounds::Voice::Richest::Fast::LandOn::IncomeTax {
// Three lines, where the classic game has the single line Classic::LandOn::IncomeTax.
inline constexpr Line Pre{"Richest-Fast-LandOn-IncomeTax-Pre"};
inline constexpr Line Payx{"Richest-Fast-LandOn-IncomeTax-Payx"};
inline constexpr Line BigBill{"Richest-Fast-LandOn-IncomeTax-BigBill"};
}  // namespace Sounds::Voice::Richest::Fast::LandOn::IncomeTax

namespace Sounds::Voice::Richest::Fast::LandOn::ZevaderizOdive {
inline constexpr Line TakeAVantor{"Richest-Fast-LandOn-ZevaderizOdive-TakeAVantor"};
// The effects for the same event are SFX::ZevaderizOdive::g_Earthquake and g_EarthquakeExplode;
// speaking this line plays neither.
inline constexpr Line Earthquake{"Richest-Fast-LandOn-ZevaderizOdive-Earthquake"};
}  // namespace Sounds::Voice::Richest::Fast::LandOn::ZevaderizOdive

namespace Sounds::Voice::Richest::Strategist {
inline constexpr Line Start{"Richest-Strategist-Start"};
}  // namespace Sounds::Voice::Richest::Strategist

namespace Sounds::Voice::Richest::Strategist::Trading {
// With insurance there is one line, without it a namespace with two. The line is at 226 of
// kAllSpeechLines and the two are at 227 and 228.
inline constexpr Line WithInsurance{"Richest-Strategist-Trading-WithInsurance"};
}  // namespace Sounds::Voice::Richest::Strategist::Trading

namespace Sounds::Voice::Richest::Strategist::Trading::WithoutInsurance {
// The namespace name extends the parent's other entry, so the ids go on from
// "Trading-WithoutInsurance" and not from "Trading-WithInsurance".
inline constexpr Line Pre{"Richest-Strategist-Trading-WithoutInsurance-Pre"};
inline constexpr Line PxPoorest{"Richest-Strategist-Trading-WithoutInsurance-PxPoorest"};
}  // namespace Sounds::Voice::Richest::Strategist::Trading::WithoutInsurance

namespace Sounds::Voice::Richest::Strategist::ZevaderizOdive {
inline constexpr Line GiveToEveryOtherPlayer{"Richest-Strategist-ZevaderizOdive-GiveToEveryOtherPlayer"};
// SFX::ZevaderizOdive::g_HousingBoom is the effect of the same name and is played separately.
inline constexpr Line HousingBoom{"Richest-Strategist-ZevaderizOdive-HousingBoom"};
}  // namespace Sounds::Voice::Richest::Strategist::ZevaderizOdive

namespace Sounds::Voice::Richest {
// Declared directly under Richest, and last of its lines at 231. From code within
// Richest::SuperFast::PayingRent the bare name means the line there, so this one has to be written
// with its path.
inline constexpr Line NothingToGive{"Richest-NothingToGive"};
}  // namespace Sounds::Voice::Richest

namespace Sounds::Voice::Transitions {
// The number is a label and not a position: _0081 is at 232 of kAllSpeechLines and _0108 at 233.
// The leading zeros belong to the id, "Transitions-0081", so an id built from an integer has to be
// padded to four digits.
inline constexpr Line _0081{"Transitions-0081"};
inline constexpr Line _0108{"Transitions-0108"};
inline constexpr Line _0142{"Transitions-0142"};
// The numbers rise but leave gaps, here from 0142 to 0144. A loop over a range of numbers would
// ask for lines that do not exist; kAllSpeechLines is what can be walked.
inline constexpr Line _0144{"Transitions-0144"};
inline constexpr Line _0145{"Transitions-0145"};
inline constexpr Line _0146{"Transitions-0146"};
inline constexpr Line _0149{"Transitions-0149"};
inline constexpr Line _0150{"Transitions-0150"};
inline constexpr Line _0152{"Transitions-0152"};
inline constexpr Line _0153{"Transitions-0153"};
inline constexpr Line _0154{"Transitions-0154"};
inline constexpr Line _0162{"Transitions-0162"};
inline constexpr Line _0164{"Transitions-0164"};
inline constexpr Line _0168{"Transitions-0168"};
inline constexpr Line _0183{"Transitions-0183"};
inline constexpr Line _0184{"Transitions-0184"};
inline constexpr Line _0187{"Transitions-0187"};
inline constexpr Line _0193{"Transitions-0193"};
// The largest gap so far, from 0193 to 0308, with no change in the way the lines are declared or
// listed.
inline constexpr Line _0308{"Transitions-0308"};
inline constexpr Line _0315{"Transitions-0315"};
inline constexpr Line _0335{"Transitions-0335"};
inline constexpr Line _0336{"Transitions-0336"};
inline constexpr Line _0338{"Transitions-0338"};
inline constexpr Line _0341{"Transitions-0341"};
inline constexpr Line _0342{"Transitions-0342"};
inline constexpr Line _0345{"Transitions-0345"};
inline constexpr Line _0347{"Transitions-0347"};
inline constexpr Line _0350{"Transitions-0350"};
inline constexpr Line _0356{"Transitions-0356"};
inline constexpr Line _0409{"Transitions-0409"};
inline constexpr Line _0424{"Transitions-0424"};
inline constexpr Line _0480{"Transitions-0480"};
inline constexpr Line _0492{"Transitions-0492"};
inline constexpr Line _0493{"Transitions-0493"};
inline constexpr Line _0494{"Transitions-0494"};
inline constexpr Line _0518{"Transitions-0518"};
inline constexpr Line _0556{"Transitions-0556"};
// This number and the next have four digits without padding, which is why the shorter ones are
// filled up with zeros to the same width.
inline constexpr Line _1056{"Transitions-1056"};
inline constexpr Line _1061{"Transitions-1061"};
}  // namespace Sounds::Voice::Transitions

namespace Sounds::Voice::Frontend {
// The id is "Frontend-LetsPlay"; the similar line of the classic menu is "Classic-Menu-LetsPlay".
inline constexpr Line LetsPlay{"Frontend-LetsPlay"};
}  // namespace Sounds::Voice::Frontend

namespace Sounds::Voice::EndGame {
// Numbered like the transitions, with the last nine entries of kAllSpeechLines, 272 to 280. None
// of these numbers occurs under Transitions, but the first part of the id would keep them apart
// even if one did.
inline constexpr Line _0073{"EndGame-0073"};
inline constexpr Line _0427{"EndGame-0427"};
// From here to _0436 the numbers are consecutive; _0073 and _0427 stand outside that run, so the
// group as a whole cannot be reached by counting.
inline constexpr Line _0430{"EndGame-0430"};
inline constexpr Line _0431{"EndGame-0431"};
inline constexpr Line _0432{"EndGame-0432"};
inline constexpr Line _0433{"EndGame-0433"};
inline constexpr Line _0434{"EndGame-0434"};
inline constexpr Line _0435{"EndGame-0435"};
inline constexpr Line _0436{"EndGame-0436"};
}  // namespace Sounds::Voice::EndGame

namespace Sounds {
// Every definition, speech line and sample, in declaration order: what the sound pack is made from.
inline constexpr std::array<const Def*, 363> kAllDefinitions = {
    &SFX::GUI::g_Select,
    &SFX::GUI::g_Highlight,
    &SFX::GUI::g_ArrowSelect,
    &SFX::GUI::g_ArrowHighlight,
    &SFX::GUI::g_CantDo,
    &SFX::GUI::g_Back,
    &SFX::GUI::g_Alert,
    &SFX::GUI::g_SelectIcon,
    &SFX::GUI::g_PageForward,
    &SFX::GUI::g_PageBack,
    &SFX::GUI::g_RenewLoop,
    &SFX::GUI::g_RenewLoopA,
    &SFX::GUI::g_Logoshowup,
    &SFX::GUI::g_Typewriter,
    &SFX::GUI::g_vantyshow1,
    &SFX::GUI::g_moneyshow2,
    &SFX::GUI::g_board_flip,
    &SFX::GUI::g_carshow,
    &SFX::GUI::g_oldmanshow,
    &SFX::GUI::g_ChooseEdition,
    &SFX::GUI::g_ChooseRichest,
    &SFX::g_Ambience,
    &SFX::Dice::g_Fall,
    &SFX::Dice::g_Hit,
    &SFX::Dice::g_Shake2,
    &SFX::Dice::g_Shake4,
    &SFX::Dice::g_BlueLine,
    &SFX::Pieces::g_IndicatorDown,
    &SFX::Pieces::g_Remove,
    &SFX::Pieces::g_Selected,
    &SFX::Pieces::g_SelectConfirmed,
    &SFX::Tags::g_P1In,
    &SFX::Tags::g_P1Out,
    &SFX::Tags::g_P2In,
    &SFX::Tags::g_P2Out,
    &SFX::Tags::g_P3In,
    &SFX::Tags::g_P3Out,
    &SFX::Tags::g_P4In,
    &SFX::Tags::g_P4Out,
    &SFX::Tags::g_CoinsFly,
    &SFX::PlayerCorners::g_Shimmer,
    &SFX::PlayerCorners::g_ScoreUp,
    &SFX::PlayerCorners::g_ScoreDown,
    &SFX::PlayerCorners::g_CornerIn,
    &SFX::PlayerCorners::g_CornerOut,
    &SFX::PlayerCorners::g_CornerWobble,
    &SFX::PlayerCorners::g_MoneyOn,
    &SFX::PlayerCorners::g_MoneyOff,
    &SFX::PlayerCorners::g_PropertyOn,
    &SFX::PlayerCorners::g_PropertyOff,
    &SFX::Auction::g_Crowd,
    &SFX::Auction::g_TimerSlow,
    &SFX::Auction::g_TimerMedium,
    &SFX::Auction::g_TimerFast,
    &SFX::Auction::g_GoingOnce,
    &SFX::Auction::g_GoingTwice,
    &SFX::Auction::g_Sold,
    &SFX::Auction::g_P1Bids,
    &SFX::Auction::g_P2Bids,
    &SFX::Auction::g_P3Bids,
    &SFX::Auction::g_P4Bids,
    &SFX::Auction::g_BidMoveStart,
    &SFX::Auction::g_BidMoveEnd,
    &SFX::Vantor::g_VantorFormedSting,
    &SFX::Vantor::g_VantorFormed,
    &SFX::Vantor::g_VantorBroken,
    &SFX::Vantor::g_GoldRim,
    &SFX::Transitions::g_CameraPan,
    &SFX::Transitions::g_Whoosh,
    &SFX::EndGame::g_EndGamePan,
    &SFX::EndGame::g_EndGameFireworks,
    &SFX::EndGame::g_EndGameThunder,
    &SFX::Ziruru::g_ZiruruCard,
    &SFX::ZevaderizOdive::g_ZevaderizOdiveCard,
    &SFX::ZevaderizOdive::g_Earthquake,
    &SFX::ZevaderizOdive::g_HousingBoom,
    &SFX::ZevaderizOdive::g_Landslide,
    &SFX::ZevaderizOdive::g_EarthquakeExplode,
    &SFX::Jail::g_JailDown,
    &SFX::Jail::g_JailRelease,
    &SFX::Properties::g_HouseFX,
    &SFX::Properties::g_HouseFireworks,
    &SFX::Properties::g_HotelFX,
    &SFX::Properties::g_HotelFireworks,
    &SFX::Properties::g_InfoOpen,
    &SFX::Properties::g_InfoClose,
    &SFX::Frontend::g_Carousel,
    &SFX::Passport::g_PassportOnScreen,
    &SFX::Passport::g_PassportOpen,
    &SFX::Passport::g_PassportStamp,
    &SFX::Passport::g_PassportClose,
    &SFX::Podium::g_Win,
    &SFX::Podium::g_ScoreWhoosh,
    &SFX::Podium::g_ScoreHit,
    &SFX::Podium::g_DiceUp,
    &SFX::Podium::g_DiceUp2,
    &SFX::Podium::g_DiceNavigate,
    &SFX::Podium::g_DiceSelect,
    &SFX::Podium::g_CardOn,
    &SFX::Podium::g_CardOff,
    &SFX::Podium::g_CardDown,
    &SFX::Leaderboard::g_BeginMove,
    &SFX::Leaderboard::g_Move,
    &SFX::Leaderboard::g_Land,
    &SFX::Leaderboard::g_EndMove,
    &SFX::Leaderboard::g_SparkleLoop,
    &SFX::Trading::g_SelectProperty,
    &SFX::Trading::g_AddToDeal,
    &SFX::Trading::g_Deal,
    &SFX::Trading::g_Accepted,
    &SFX::Trading::g_NumbersLoop,
    &SFX::Trading::g_NumbersUp,
    &SFX::Trading::g_NumbersDown,
    &SFX::Trading::g_Error,
    &SFX::Trading::g_Rejected,
    &SFX::Minigame::g_CardOrder,
    &SFX::Minigame::g_Safe,
    &SFX::Minigame::g_Caught,
    &SFX::Minigame::GoToJail::g_Whistle,
    &SFX::Minigame::GoToJail::g_Siren,
    &SFX::Minigame::GoToJail::g_Engine,
    &SFX::Minigame::GoToJail::g_Catch,
    &SFX::Minigame::GoToJail::g_Bins,
    &SFX::Minigame::GoToJail::g_Jump,
    &SFX::Minigame::GoToJail::g_Land,
    &SFX::Minigame::ChristmasFund::g_SmallParcel,
    &SFX::Minigame::ChristmasFund::g_MediumParcel,
    &SFX::Minigame::ChristmasFund::g_LargeParcel,
    &SFX::Minigame::ChristmasFund::g_SmallDrop,
    &SFX::Minigame::ChristmasFund::g_MediumDrop,
    &SFX::Minigame::ChristmasFund::g_LargeDrop,
    &SFX::Minigame::ChristmasFund::g_ParcelSqueeze,
    &SFX::Minigame::ChristmasFund::g_ParcelPop,
    &SFX::Minigame::ChristmasFund::g_Fireplace,
    &SFX::Minigame::ChristmasFund::g_ShakeParcel,
    &SFX::Minigame::GetOutOfJail::g_AlarmStart,
    &SFX::Minigame::GetOutOfJail::g_Alarm5secLeft,
    &SFX::Minigame::GetOutOfJail::g_BarSnap,
    &SFX::Minigame::GetOutOfJail::g_BarSawForward1,
    &SFX::Minigame::GetOutOfJail::g_BarSawForward2,
    &SFX::Minigame::GetOutOfJail::g_BarSawForward3,
    &SFX::Minigame::GetOutOfJail::g_BarSawForward4,
    &SFX::Minigame::GetOutOfJail::g_BarSawBack1,
    &SFX::Minigame::GetOutOfJail::g_BarSawBack2,
    &SFX::Minigame::GetOutOfJail::g_BarSawBack3,
    &SFX::Minigame::GetOutOfJail::g_BarSawBack4,
    &SFX::Minigame::GetOutOfJail::g_AButtonPrompt,
    &SFX::Minigame::GoToHospital::g_AmbulanceSiren,
    &SFX::Minigame::GoToHospital::g_Engine,
    &SFX::Minigame::GoToHospital::g_Crutches,
    &SFX::Minigame::GoToHospital::g_DoorOpen,
    &SFX::Minigame::GoToHospital::g_DoorClose,
    &SFX::Minigame::GoToHospital::g_BodyFallIntro,
    &SFX::Minigame::GoToHospital::g_BodyFall,
    &SFX::Minigame::ElectedChairperson::g_VoteStamp1,
    &SFX::Minigame::ElectedChairperson::g_VoteStamp2,
    &SFX::Minigame::ElectedChairperson::g_VoteStamp3,
    &SFX::Minigame::ElectedChairperson::g_VoteStamp4,
    &SFX::Minigame::DoctorsFee::g_Viewfinder1,
    &SFX::Minigame::DoctorsFee::g_Viewfinder2,
    &SFX::Minigame::DoctorsFee::g_Viewfinder3,
    &SFX::Minigame::DoctorsFee::g_Viewfinder4,
    &SFX::Minigame::DoctorsFee::g_WrongPlace,
    &SFX::Minigame::DoctorsFee::g_HeartMonitor,
    &SFX::Minigame::DoctorsFee::g_Stomach,
    &SFX::Minigame::DoctorsFee::g_Teeth,
    &SFX::Minigame::DoctorsFee::g_Coins,
    &SFX::Minigame::DoctorsFee::g_XRayFlash,
    &SFX::Minigame::DoctorsFee::g_GeneralPain,
    &SFX::Minigame::DoctorsFee::g_RightSpot,
    &SFX::Minigame::DoctorsFee::g_StayedFullTime,
    &SFX::Minigame::TrainRide::g_Horn,
    &SFX::Minigame::TrainRide::g_StartGame,
    &SFX::Minigame::TrainRide::g_Brake,
    &SFX::Minigame::TrainRide::g_SuccessfullStop,
    &SFX::Minigame::TrainRide::g_Bell,
    &SFX::Minigame::TrainRide::g_Delayed,
    &SFX::Minigame::TrainRide::g_Tracks,
    &SFX::Minigame::TrainRide::g_Tracks2,
    &SFX::Minigame::BankDividend::g_GrabBag,
    &SFX::Minigame::BankDividend::g_SmallHit,
    &SFX::Minigame::BankDividend::g_BagCollected,
    &SFX::Minigame::BankDividend::g_SmallMiss,
    &SFX::Minigame::BankDividend::g_BagHitFloor,
    &SFX::Minigame::BankDividend::g_ShakeBag,
    &SFX::Minigame::BankDividend::g_DoorOpen,
    &SFX::Minigame::BankDividend::g_DoorClose,
    &SFX::Minigame::BankDividend::g_Throw,
    &SFX::Minigame::BankDividend::g_CoinBurst,
    &SFX::Minigame::SchoolTax::g_GrabBook,
    &SFX::Minigame::SchoolTax::g_InSatchel,
    &SFX::Minigame::SchoolTax::g_HitsFloor,
    &SFX::Minigame::SchoolTax::g_ShakeBag,
    &SFX::Minigame::SchoolTax::g_Atmosphere,
    &SFX::Minigame::SchoolTax::g_SchoolBell,
    &SFX::Minigame::SaleOfStock::g_SelectHigh,
    &SFX::Minigame::SaleOfStock::g_SelectLow,
    &SFX::Minigame::SaleOfStock::g_Ticker,
    &SFX::Minigame::SaleOfStock::g_Atmosphere,
    &SFX::Minigame::SaleOfStock::g_Countdown,
    &SFX::Minigame::SaleOfStock::g_TradingBell,
    &SFX::Minigame::SaleOfStock::g_ResultsUp,
    &SFX::Minigame::SaleOfStock::g_ResultsDown,
    &SFX::Minigame::SaleOfStock::g_GuessCorrect,
    &SFX::Minigame::SaleOfStock::g_GuessIncorrect,
    &SFX::Minigame::SaleOfStock::g_ScoringStockHit,
    &SFX::Minigame::SaleOfStock::g_ScoringStockWhoosh,
    &SFX::Minigame::NearestRailroad::g_Player1_Up,
    &SFX::Minigame::NearestRailroad::g_Player2_Up,
    &SFX::Minigame::NearestRailroad::g_Player3_Up,
    &SFX::Minigame::NearestRailroad::g_Player4_Up,
    &SFX::Minigame::NearestRailroad::g_Player1_Down,
    &SFX::Minigame::NearestRailroad::g_Player2_Down,
    &SFX::Minigame::NearestRailroad::g_Player3_Down,
    &SFX::Minigame::NearestRailroad::g_Player4_Down,
    &SFX::Minigame::NearestRailroad::g_Clacks1,
    &SFX::Minigame::NearestRailroad::g_Clacks2,
    &SFX::Minigame::NearestRailroad::g_Brakes,
    &SFX::Minigame::AdvanceToGo::g_Car1,
    &SFX::Minigame::AdvanceToGo::g_Car2,
    &SFX::Minigame::AdvanceToGo::g_Car3,
    &SFX::Minigame::AdvanceToGo::g_Car4,
    &SFX::Minigame::AdvanceToGo::g_Skid,
    &SFX::Minigame::AdvanceToGo::g_Barrel,
    &SFX::Minigame::AdvanceToGo::g_Drain,
    &SFX::Minigame::AdvanceToGo::g_Scrape,
    &SFX::Minigame::AdvanceToGo::g_TrafficLights1,
    &SFX::Minigame::AdvanceToGo::g_TrafficLights2,
    &Music::g_FrontendShort,
    &Music::g_FrontendLong,
    &Music::g_ExitToGame,
    &Music::g_FadeOut,
    &Music::Minigame::g_GetOutOfJail,
    &Music::Minigame::g_GetOutOfJailEnd,
    &Music::Minigame::g_GoToJail,
    &Music::Minigame::g_GoToJailEnd,
    &Music::Minigame::g_GoToHospitalIntro,
    &Music::Minigame::g_GoToHospital,
    &Music::Minigame::g_GoToHospitalEnd,
    &Music::Minigame::g_ElectedChairperson,
    &Music::Minigame::g_DoctorsFee,
    &Music::Minigame::g_DoctorsFeeEnd,
    &Music::Minigame::g_SaleOfStock,
    &Music::Minigame::g_SaleOfStockEnd,
    &Music::Minigame::g_AdvanceToGo,
    &Music::Minigame::g_AdvanceToGoEnd,
    &Music::Minigame::g_ChristmasFund,
    &Music::Minigame::g_ChristmasFundEnd,
    &Music::Minigame::g_AdvanceToNearestRailroad,
    &Music::Minigame::g_AdvanceToNearestRailroadEnd,
    &Music::Minigame::g_BankDividend,
    &Music::Minigame::g_BankDividendEnd,
    &Music::Minigame::g_SchoolTax,
    &Music::Minigame::g_SchoolTaxEnd,
    &Music::Minigame::g_TrainRide,
    &Music::Minigame::g_TrainRideEnd,
    &Music::Minigame::g_Instructions,
    &SFX::Pieces::g_Down[0],
    &SFX::Pieces::g_Down[1],
    &SFX::Pieces::g_Down[2],
    &SFX::Pieces::g_Down[3],
    &SFX::Pieces::g_Down[4],
    &SFX::Pieces::g_Down[5],
    &SFX::Pieces::g_Down[6],
    &SFX::Pieces::g_Down[7],
    &SFX::Pieces::g_Down[8],
    &SFX::Pieces::g_Down[9],
    &SFX::Pieces::g_Down[10],
    &SFX::Pieces::g_Down[11],
    &SFX::Pieces::g_Down[12],
    &SFX::Pieces::g_Down[13],
    &SFX::Pieces::g_Down[14],
    &SFX::Pieces::g_Down[15],
    &SFX::Pieces::g_Down[16],
    &SFX::Pieces::g_Down[17],
    &SFX::Pieces::g_Down[18],
    &SFX::Pieces::g_Down[19],
    &SFX::Pieces::g_Down[20],
    &SFX::Pieces::g_Down[21],
    &SFX::Pieces::g_Down[22],
    &SFX::Pieces::g_Down[23],
    &SFX::Pieces::g_Down[24],
    &SFX::Pieces::g_Down[25],
    &SFX::Pieces::g_Down[26],
    &SFX::Pieces::g_Down[27],
    &SFX::Pieces::g_Down[28],
    &SFX::Pieces::g_Down[29],
    &SFX::Pieces::g_Move[0],
    &SFX::Pieces::g_Move[1],
    &SFX::Pieces::g_Move[2],
    &SFX::Pieces::g_Move[3],
    &SFX::Pieces::g_Move[4],
    &SFX::Pieces::g_Move[5],
    &SFX::Pieces::g_Move[6],
    &SFX::Pieces::g_Move[7],
    &SFX::Pieces::g_Move[8],
    &SFX::Pieces::g_Move[9],
    &SFX::Pieces::g_Move[10],
    &SFX::Pieces::g_Move[11],
    &SFX::Pieces::g_Move[12],
    &SFX::Pieces::g_Move[13],
    &SFX::Pieces::g_Move[14],
    &SFX::Pieces::g_Move[15],
    &SFX::Pieces::g_Move[16],
    &SFX::Pieces::g_Move[17],
    &SFX::Pieces::g_Move[18],
    &SFX::Pieces::g_Move[19],
    &SFX::Pieces::g_Move[20],
    &SFX::Pieces::g_Move[21],
    &SFX::Pieces::g_Move[22],
    &SFX::Pieces::g_Move[23],
    &SFX::Pieces::g_Move[24],
    &SFX::Pieces::g_Move[25],
    &SFX::Pieces::g_Move[26],
    &SFX::Pieces::g_Move[27],
    &SFX::Pieces::g_Move[28],
    &SFX::Pieces::g_Move[29],
    &Music::g_Main[0],
    &Music::g_Main[1],
    &Music::g_Main[2],
    &Music::g_Main[3],
    &Music::g_Main[4],
    &Music::g_Main[5],
    &Music::g_Main[6],
    &Music::g_Main[7],
    &Music::g_Main[8],
    &Music::Classic::g_Win[0],
    &Music::Classic::g_Win[1],
    &Music::Classic::g_Win[2],
    &Music::Classic::g_Win[3],
    &Music::Classic::g_Win[4],
    &Music::Classic::g_Win[5],
    &Music::Classic::g_Win[6],
    &Music::Classic::g_Win[7],
    &Music::Classic::g_Win[8],
    &Music::Classic::g_Bankrupt[0],
    &Music::Classic::g_Bankrupt[1],
    &Music::Classic::g_Bankrupt[2],
    &Music::Classic::g_Bankrupt[3],
    &Music::Classic::g_Bankrupt[4],
    &Music::Classic::g_Bankrupt[5],
    &Music::Classic::g_Bankrupt[6],
    &Music::Classic::g_Bankrupt[7],
    &Music::Classic::g_Bankrupt[8],
    &Music::Richest::g_EndRound[0],
    &Music::Richest::g_EndRound[1],
    &Music::Richest::g_EndRound[2],
    &Music::Richest::g_EndRound[3],
    &Music::Richest::g_EndRound[4],
    &Music::Richest::g_EndRound[5],
    &Music::Richest::g_EndRound[6],
    &Music::Richest::g_EndRound[7],
    &Music::Richest::g_EndRound[8],
    &Music::Richest::g_Bankrupt[0],
    &Music::Richest::g_Bankrupt[1],
    &Music::Richest::g_Bankrupt[2],
    &Music::Richest::g_Bankrupt[3],
    &Music::Richest::g_Bankrupt[4],
    &Music::Richest::g_Bankrupt[5],
    &Music::Richest::g_Bankrupt[6],
    &Music::Richest::g_Bankrupt[7],
    &Music::Richest::g_Bankrupt[8],
    &SFX::Footsteps::g_Step,
};
// The count is written by hand. With more rows than 281 the array does not compile, but with fewer
// it does, and the rest are null pointers that anyone walking the list would follow. Adding or
// removing a line therefore means changing the count too. Rows point at the objects themselves, so
// an address from this list equals the one the game uses.
inline constexpr std::array<const Line*, 281> kAllSpeechLines = {
    &Voice::Classic::Boards::NewUnlock::Generic,
    &Voice::Classic::Boards::NewUnlock::Classic,
    &Voice::Classic::Boards::NewUnlock::Ice,
    &Voice::Classic::Boards::NewUnlock::Cheese,
    &Voice::Classic::Boards::NewUnlock::Sweet,
    &Voice::Classic::Boards::NewUnlock::Cardboard,
    &Voice::Classic::Boards::NewUnlock::Deco,
    &Voice::Classic::Boards::NewUnlock::Jungle,
    &Voice::Classic::Boards::NewUnlock::Bling,
    &Voice::Classic::Boards::NewUnlock::Future,
    &Voice::Classic::Passport::FirstTime,
    &Voice::Classic::Passport::View,
    &Voice::Classic::Passport::Stamp,
    &Voice::Classic::Menu::GoodChoice,
    &Voice::Classic::Menu::Px,
    &Voice::Classic::Menu::PxQuery,
    &Voice::Classic::Menu::LetsPlay,
    &Voice::Classic::Menu::Good,
    &Voice::Classic::Menu::MakeChoice,
    &Voice::Classic::Intro::Roll::Pre,
    &Voice::Classic::Intro::Roll::PxWins,
    &Voice::Classic::Intro::Roll::Post,
    &Voice::Classic::InJail::Choose,
    &Voice::Classic::InJail::Pay,
    &Voice::Classic::InJail::Roll::Pre,
    &Voice::Classic::InJail::Roll::Win,
    &Voice::Classic::InJail::Roll::Loose,
    &Voice::Classic::InJail::Roll::LoosePay,
    &Voice::Classic::Doubles::One,
    &Voice::Classic::Doubles::Two,
    &Voice::Classic::Doubles::Three,
    &Voice::Classic::Rules::LandOn,
    &Voice::Classic::Rules::Pay,
    &Voice::Classic::Rules::MoveOn,
    &Voice::Classic::Rules::Good,
    &Voice::Classic::Rules::Bad,
    &Voice::Classic::Rules::Average,
    &Voice::Classic::LandOn::Generic,
    &Voice::Classic::LandOn::Ziruru,
    &Voice::Classic::LandOn::ZevaderizOdive,
    &Voice::Classic::LandOn::LuxuryTax,
    &Voice::Classic::LandOn::IncomeTax,
    &Voice::Classic::LandOn::JustVisiting,
    &Voice::Classic::LandOn::FreeParking,
    &Voice::Classic::LandOn::Go,
    &Voice::Classic::LandOn::PassGo,
    &Voice::Classic::LandOn::GoToJail,
    &Voice::Classic::LandOn::OwnProperty,
    &Voice::Classic::LandOn::MortgagedProperty,
    &Voice::Classic::LandOn::Hotel,
    &Voice::Classic::LandOn::Houses,
    &Voice::Classic::LandOn::Station,
    &Voice::Classic::LandOn::StationMulti,
    &Voice::Classic::LandOn::Utility,
    &Voice::Classic::LandOn::UtilityVantor,
    &Voice::Classic::LandOn::Vantor,
    &Voice::Classic::LandOn::OthersProperty,
    &Voice::Classic::LandOn::UnownedProperty::Pre,
    &Voice::Classic::LandOn::UnownedProperty::BuyOrAuction,
    &Voice::Classic::LandOn::UnownedProperty::Bought,
    &Voice::Classic::LandOn::UnownedProperty::BoughtVantor,
    &Voice::Classic::Auction::Pre,
    &Voice::Classic::Auction::NewBid,
    &Voice::Classic::Auction::AnyMore,
    &Voice::Classic::Auction::GoingOnce,
    &Voice::Classic::Auction::GoingTwice,
    &Voice::Classic::Auction::Sold,
    &Voice::Classic::Auction::SoldGood,
    &Voice::Classic::Auction::SoldBad,
    &Voice::Classic::Auction::Unsold,
    &Voice::Classic::Accounts::FirstTime,
    &Voice::Classic::Accounts::Pre,
    &Voice::Classic::Accounts::OutOfCash,
    &Voice::Classic::Accounts::Bankrupt,
    &Voice::Classic::Accounts::Tour::Properties,
    &Voice::Classic::Accounts::Tour::Cash,
    &Voice::Classic::Accounts::Tour::Vantors,
    &Voice::Classic::Accounts::Tour::DealButton,
    &Voice::Classic::Accounts::Tour::Help,
    &Voice::Classic::Accounts::Tour::MortgagedProperties,
    &Voice::Classic::Accounts::Tour::Houses,
    &Voice::Classic::Accounts::Tour::Hotels,
    &Voice::Classic::Winner,
    &Voice::Classic::Help::Properties,
    &Voice::Classic::Help::MortgagedProperties,
    &Voice::Classic::Help::Cash,
    &Voice::Classic::Help::Vantors,
    &Voice::Classic::Help::DealButton,
    &Voice::Classic::Help::Houses,
    &Voice::Classic::Help::Hotels,
    &Voice::Classic::Help::Board,
    &Voice::Classic::Help::NotEnoughCash,
    &Voice::Classic::Hover::BuildHouse,
    &Voice::Classic::Hover::BuildHotel,
    &Voice::Classic::Hover::EvenHouses,
    &Voice::Classic::Hover::SellHouse,
    &Voice::Classic::Hover::Mortgage,
    &Voice::Classic::Hover::Unmortgage,
    &Voice::Classic::GenericDialog::Pre,
    &Voice::Classic::GenericDialog::Post,
    &Voice::Classic::Action::Mortgage,
    &Voice::Classic::Action::Sell,
    &Voice::Classic::Action::Unmortgage,
    &Voice::Classic::Action::Build::House,
    &Voice::Classic::Action::Build::HouseNoneLeft,
    &Voice::Classic::Action::Build::Hotel,
    &Voice::Classic::Action::Build::HotelNoneLeft,
    &Voice::Classic::Deal::Pre,
    &Voice::Classic::Deal::Complete,
    &Voice::Classic::Deal::Cancelled,
    &Voice::MiniGame::Instructions::Generic,
    &Voice::MiniGame::Instructions::DoctorsFee,
    &Voice::MiniGame::Instructions::GoToJail,
    &Voice::MiniGame::Instructions::RideToReading,
    &Voice::MiniGame::Instructions::AdvanceToGo,
    &Voice::MiniGame::Instructions::BankPaysYouDividends,
    &Voice::MiniGame::Instructions::AdvanceToTheNearestRailroad,
    &Voice::MiniGame::Instructions::GeneralRepairs,
    &Voice::MiniGame::Instructions::ElectedChairpersonOfTheBoard,
    &Voice::MiniGame::Instructions::SaleOfStock,
    &Voice::MiniGame::Instructions::GrandOperaOpening,
    &Voice::MiniGame::Instructions::PaySchoolTax,
    &Voice::MiniGame::Instructions::ChristmasFundMatures,
    &Voice::MiniGame::Instructions::PayHospitalBill,
    &Voice::MiniGame::Instructions::BeautyContest,
    &Voice::MiniGame::Instructions::GetOutOfJail,
    &Voice::MiniGame::Start::Countdown::Pre,
    &Voice::MiniGame::Start::Countdown::_321Go::_3,
    &Voice::MiniGame::Start::Countdown::_321Go::_2,
    &Voice::MiniGame::Start::Countdown::_321Go::_1,
    &Voice::MiniGame::Start::Countdown::_321Go::_0,
    &Voice::MiniGame::Start::Countdown::OnYourMarksGetSetGo::_2,
    &Voice::MiniGame::Start::Countdown::OnYourMarksGetSetGo::_1,
    &Voice::MiniGame::Start::Countdown::OnYourMarksGetSetGo::_0,
    &Voice::MiniGame::Start::Countdown::ReadySteadyGo::_2,
    &Voice::MiniGame::Start::Countdown::ReadySteadyGo::_1,
    &Voice::MiniGame::Start::Countdown::ReadySteadyGo::_0,
    &Voice::MiniGame::Results::FirstTimeOnly,
    &Voice::MiniGame::Results::Pre,
    &Voice::MiniGame::Results::PxWin,
    &Voice::Richest::SuperFast::SubsequentTimes,
    &Voice::Richest::SuperFast::TransitionToBoard,
    &Voice::Richest::SuperFast::FirstTokenLands,
    &Voice::Richest::SuperFast::OwnershipTag,
    &Voice::Richest::SuperFast::Important,
    &Voice::Richest::SuperFast::Dice::Roll::Pre,
    &Voice::Richest::SuperFast::Dice::Roll::Advice::Beginning,
    &Voice::Richest::SuperFast::Dice::Roll::Advice::Middle,
    &Voice::Richest::SuperFast::Dice::Roll::Advice::End,
    &Voice::Richest::SuperFast::Dice::Roll::Comment::HighDice,
    &Voice::Richest::SuperFast::Dice::Roll::Comment::LowDice,
    &Voice::Richest::SuperFast::Dice::Selection::Pre,
    &Voice::Richest::SuperFast::Dice::Selection::x,
    &Voice::Richest::SuperFast::Dice::Selection::Post,
    &Voice::Richest::SuperFast::MrVantorWalking::FirstTime,
    &Voice::Richest::SuperFast::MrVantorWalking::SubsequentTimes,
    &Voice::Richest::SuperFast::MrVantorWalking::FinalRound,
    &Voice::Richest::SuperFast::EndOfRound::First,
    &Voice::Richest::SuperFast::EndOfRound::Subsequent,
    &Voice::Richest::SuperFast::EndOfRound::Final,
    &Voice::Richest::SuperFast::Leaderboard::Pre,
    &Voice::Richest::SuperFast::Leaderboard::Comment::Generic,
    &Voice::Richest::SuperFast::Leaderboard::Comment::PxLeading,
    &Voice::Richest::SuperFast::Leaderboard::Comment::BigLeader,
    &Voice::Richest::SuperFast::Leaderboard::Comment::Close,
    &Voice::Richest::SuperFast::Leaderboard::Comment::LotsOfChanges,
    &Voice::Richest::SuperFast::Results::Winner::Generic,
    &Voice::Richest::SuperFast::Results::Winner::Px,
    &Voice::Richest::SuperFast::Results::Winner::Big,
    &Voice::Richest::SuperFast::Results::RunnerUp::Px,
    &Voice::Richest::SuperFast::Results::RunnerUp::MostProfitable,
    &Voice::Richest::SuperFast::Results::RunnerUp::MostCharitable,
    &Voice::Richest::SuperFast::Results::RunnerUp::MostProperties,
    &Voice::Richest::SuperFast::Results::RunnerUp::MostPropertiesTaken,
    &Voice::Richest::SuperFast::Results::RunnerUp::MostMinigames,
    &Voice::Richest::SuperFast::Results::RunnerUp::MostHousesAndHotels,
    &Voice::Richest::SuperFast::Results::RunnerUp::BiggestComeback,
    &Voice::Richest::SuperFast::Results::RunnerUp::LongestVantors,
    &Voice::Richest::SuperFast::Results::RunnerUp::TransportVantor,
    &Voice::Richest::SuperFast::Results::RunnerUp::MostEven,
    &Voice::Richest::SuperFast::Results::RunnerUp::MostRevenge,
    &Voice::Richest::SuperFast::Results::RunnerUp::MostTransferred,
    &Voice::Richest::SuperFast::Results::RunnerUp::OwnedWholeEdge,
    &Voice::Richest::SuperFast::Results::RunnerUp::Looser,
    &Voice::Richest::SuperFast::Results::RunnerUp::MostGenerous,
    &Voice::Richest::SuperFast::Aquire::Vantor,
    &Voice::Richest::SuperFast::Aquire::Hotels,
    &Voice::Richest::SuperFast::Aquire::Houses::Normal,
    &Voice::Richest::SuperFast::Aquire::Houses::BeforeHotels,
    &Voice::Richest::SuperFast::Aquire::Houses::Pre,
    &Voice::Richest::SuperFast::LandOn::Ziruru::Pre,
    &Voice::Richest::SuperFast::LandOn::Ziruru::TooRich,
    &Voice::Richest::SuperFast::LandOn::Ziruru::Take,
    &Voice::Richest::SuperFast::LandOn::Ziruru::Build,
    &Voice::Richest::SuperFast::LandOn::Ziruru::MustBuild,
    &Voice::Richest::SuperFast::LandOn::Ziruru::Advice,
    &Voice::Richest::SuperFast::LandOn::ZevaderizOdive::Pre,
    &Voice::Richest::SuperFast::LandOn::ZevaderizOdive::PxPoorest,
    &Voice::Richest::SuperFast::LandOn::ZevaderizOdive::Take,
    &Voice::Richest::SuperFast::LandOn::UnownedProperty,
    &Voice::Richest::SuperFast::LandOn::OwnProperty,
    &Voice::Richest::SuperFast::LandOn::OthersProperty,
    &Voice::Richest::SuperFast::PayingRent::NothingToGive,
    &Voice::Richest::SuperFast::PayingRent::xToPay,
    &Voice::Richest::SuperFast::PayingRent::RunOut,
    &Voice::Richest::SuperFast::PayingRent::NormalProperty,
    &Voice::Richest::SuperFast::PayingRent::Vantor,
    &Voice::Richest::SuperFast::PayingRent::House,
    &Voice::Richest::SuperFast::PayingRent::Hotel,
    &Voice::Richest::SuperFast::Generic::GoodMove,
    &Voice::Richest::SuperFast::Generic::Tense,
    &Voice::Richest::SuperFast::Generic::Suprise,
    &Voice::Richest::Fast::Start,
    &Voice::Richest::Fast::LandOn::Go,
    &Voice::Richest::Fast::LandOn::JustVisiting,
    &Voice::Richest::Fast::LandOn::FreeParking,
    &Voice::Richest::Fast::LandOn::SuperTax,
    &Voice::Richest::Fast::LandOn::GoToJail::Design1,
    &Voice::Richest::Fast::LandOn::GoToJail::Design2::Normal,
    &Voice::Richest::Fast::LandOn::GoToJail::Design2::NothingToGive,
    &Voice::Richest::Fast::LandOn::IncomeTax::Pre,
    &Voice::Richest::Fast::LandOn::IncomeTax::Payx,
    &Voice::Richest::Fast::LandOn::IncomeTax::BigBill,
    &Voice::Richest::Fast::LandOn::ZevaderizOdive::TakeAVantor,
    &Voice::Richest::Fast::LandOn::ZevaderizOdive::Earthquake,
    &Voice::Richest::Strategist::Start,
    &Voice::Richest::Strategist::Trading::WithInsurance,
    &Voice::Richest::Strategist::Trading::WithoutInsurance::Pre,
    &Voice::Richest::Strategist::Trading::WithoutInsurance::PxPoorest,
    &Voice::Richest::Strategist::ZevaderizOdive::GiveToEveryOtherPlayer,
    &Voice::Richest::Strategist::ZevaderizOdive::HousingBoom,
    &Voice::Richest::NothingToGive,
    &Voice::Transitions::_0081,
    &Voice::Transitions::_0108,
    &Voice::Transitions::_0142,
    &Voice::Transitions::_0144,
    &Voice::Transitions::_0145,
    &Voice::Transitions::_0146,
    &Voice::Transitions::_0149,
    &Voice::Transitions::_0150,
    &Voice::Transitions::_0152,
    &Voice::Transitions::_0153,
    &Voice::Transitions::_0154,
    &Voice::Transitions::_0162,
    &Voice::Transitions::_0164,
    &Voice::Transitions::_0168,
    &Voice::Transitions::_0183,
    &Voice::Transitions::_0184,
    &Voice::Transitions::_0187,
    &Voice::Transitions::_0193,
    &Voice::Transitions::_0308,
    &Voice::Transitions::_0315,
    &Voice::Transitions::_0335,
    &Voice::Transitions::_0336,
    &Voice::Transitions::_0338,
    &Voice::Transitions::_0341,
    &Voice::Transitions::_0342,
    &Voice::Transitions::_0345,
    &Voice::Transitions::_0347,
    &Voice::Transitions::_0350,
    &Voice::Transitions::_0356,
    &Voice::Transitions::_0409,
    &Voice::Transitions::_0424,
    &Voice::Transitions::_0480,
    &Voice::Transitions::_0492,
    &Voice::Transitions::_0493,
    &Voice::Transitions::_0494,
    &Voice::Transitions::_0518,
    &Voice::Transitions::_0556,
    &Voice::Transitions::_1056,
    &Voice::Transitions::_1061,
    &Voice::Frontend::LetsPlay,
    &Voice::EndGame::_0073,
    &Voice::EndGame::_0427,
    &Voice::EndGame::_0430,
    &Voice::EndGame::_0431,
    &Voice::EndGame::_0432,
    &Voice::EndGame::_0433,
    &Voice::EndGame::_0434,
    &Voice::EndGame::_0435,
    &Voice::EndGame::_0436,
};
// The same rule for the count applies here: 3 single samples, 8 piece prompts, 4 horns and 2 more
// make 17. Array elements are listed one by one because each row is a pointer to a single sample.
// There are only 15 different names, as "playerprompt_N.dsp" appears three times; whoever builds
// from this list by name meets it again.
inline constexpr std::array<const Line*, 17> kAllSpeakerSamples = {
    &Wiimote::g_Test,
    &Wiimote::g_DiceShake,
    &Wiimote::g_PlayerPrompt,
    &Wiimote::g_PiecePrompts[0],
    &Wiimote::g_PiecePrompts[1],
    &Wiimote::g_PiecePrompts[2],
    &Wiimote::g_PiecePrompts[3],
    &Wiimote::g_PiecePrompts[4],
    &Wiimote::g_PiecePrompts[5],
    &Wiimote::g_PiecePrompts[6],
    &Wiimote::g_PiecePrompts[7],
    &Wiimote::Minigame::g_CarHorns[0],
    &Wiimote::Minigame::g_CarHorns[1],
    &Wiimote::Minigame::g_CarHorns[2],
    &Wiimote::Minigame::g_CarHorns[3],
    &Wiimote::Minigame::g_OrganFound,
    &Wiimote::Minigame::g_TrainHorn,
};
}  // namespace Sounds
// clang-format on
