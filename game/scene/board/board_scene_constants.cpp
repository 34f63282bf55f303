/*
 * Holds the board scene's fixed placements as compile-time constants and publishes each one
 * through a start-up object and a const reference into that object. Readers go through the
 * references; the constants stay private to this file. The references are bound before the values
 * behind them are built, so code that runs during static initialisation must have the matching
 * start-up object built before it reads. The fallbacks at the end give each value a start-up here
 * as well.
 */
#include "game/scene/board/board_scene_constants.h"

namespace {

constexpr cVector kBoardDefaultCounterPos(0.0f, 256.0f, 0.0f, 0.0f);
// Entry 0 adds no offset. The other six form two columns at x -0.25 and 0.25, going along z in one
// column and back in the other, so entries 3 and 4 are neighbours, and so are 1 and 6.
constexpr cBoardSubOffsets kBoardSubOffsets = {{{0.0f, 0.0f, 0.0f, 0.0f},
                                                {-0.25f, 0.0f, -0.33f, 0.0f},
                                                {-0.25f, 0.0f, 0.0f, 0.0f},
                                                {-0.25f, 0.0f, 0.33f, 0.0f},
                                                {0.25f, 0.0f, 0.33f, 0.0f},
                                                {0.25f, 0.0f, 0.0f, 0.0f},
                                                {0.25f, 0.0f, -0.33f, 0.0f}}};
constexpr cBoardCornerOffsets kBoardInsideOffsets = {{{0.0f, 0.2f, 1.5f, 0.0f}, {1.0f, 0.2f, 1.5f, 0.0f}}};
constexpr cBoardPlayerOffsets kBoardInsidePlayerOffsets = {
    {{0.0f, 0.0f, -0.6f, 0.0f}, {0.0f, 0.0f, -0.27f, 0.0f}, {0.0f, 0.0f, 0.06f, 0.0f}, {0.0f, 0.0f, 0.4f, 0.0f}}};
// One line at x 0.3, with a step of 0.3 in z from -0.2 to 0.7.
constexpr cBoardPlayerOffsets kBoardInJailOffsets = {
    {{0.3f, 0.0f, -0.2f, 0.0f}, {0.3f, 0.0f, 0.1f, 0.0f}, {0.3f, 0.0f, 0.4f, 0.0f}, {0.3f, 0.0f, 0.7f, 0.0f}}};
// An L along two edges: two places at z -0.6 and two at x -0.55, which keeps clear of the in-jail
// line at x 0.3.
constexpr cBoardPlayerOffsets kBoardOutJailOffsets = {
    {{0.6f, 0.0f, -0.6f, 0.0f}, {-0.12f, 0.0f, -0.6f, 0.0f}, {-0.55f, 0.0f, -0.16f, 0.0f}, {-0.55f, 0.0f, 0.5f, 0.0f}}};
constexpr cVector kBoardPropOffset(0.0f, 0.0f, 0.8f, 0.0f);

}  // namespace

// constinit refuses an initialiser that would have to run at start-up, so the holder itself exists
// before any dynamic initialisation, whichever file's initialisers come first.
constinit StartUpObject<cVector> gc_GSBInternal_DefaultCounterPosStartUp{"gc_GSBInternal_DefaultCounterPos",
                                                                         &StartUpCopy<kBoardDefaultCounterPos>};
// Bound to the object's storage and not to a copy, so the value shows through the reference once
// the object is built.
constinit const cVector& gc_GSBInternal_DefaultCounterPos = gc_GSBInternal_DefaultCounterPosStartUp.Object();
constinit StartUpObject<cBoardSubOffsets> sSubOffsetsStartUp{"sSubOffsets", &StartUpCopy<kBoardSubOffsets>};
constinit const cBoardSubOffsets& sSubOffsets = sSubOffsetsStartUp.Object();
constinit StartUpObject<cBoardCornerOffsets> gcGameSceneTile_Internal_InsideBoardOffsetsStartUp{
    "gcGameSceneTile_Internal_InsideBoardOffsets", &StartUpCopy<kBoardInsideOffsets>};
constinit const cBoardCornerOffsets& gcGameSceneTile_Internal_InsideBoardOffsets =
    gcGameSceneTile_Internal_InsideBoardOffsetsStartUp.Object();
constinit StartUpObject<cBoardPlayerOffsets> gcGameSceneTile_Internal_InsideBoardPlayerOffsetsStartUp{
    "gcGameSceneTile_Internal_InsideBoardPlayerOffsets", &StartUpCopy<kBoardInsidePlayerOffsets>};
constinit const cBoardPlayerOffsets& gcGameSceneTile_Internal_InsideBoardPlayerOffsets =
    gcGameSceneTile_Internal_InsideBoardPlayerOffsetsStartUp.Object();
constinit StartUpObject<cBoardPlayerOffsets> gcGameSceneTile_Internal_InsideBoardPlayerOffsets_INJAILStartUp{
    "gcGameSceneTile_Internal_InsideBoardPlayerOffsets_INJAIL", &StartUpCopy<kBoardInJailOffsets>};
constinit const cBoardPlayerOffsets& gcGameSceneTile_Internal_InsideBoardPlayerOffsets_INJAIL =
    gcGameSceneTile_Internal_InsideBoardPlayerOffsets_INJAILStartUp.Object();
constinit StartUpObject<cBoardPlayerOffsets> gcGameSceneTile_Internal_InsideBoardPlayerOffsets_OUTJAILStartUp{
    "gcGameSceneTile_Internal_InsideBoardPlayerOffsets_OUTJAIL", &StartUpCopy<kBoardOutJailOffsets>};
constinit const cBoardPlayerOffsets& gcGameSceneTile_Internal_InsideBoardPlayerOffsets_OUTJAIL =
    gcGameSceneTile_Internal_InsideBoardPlayerOffsets_OUTJAILStartUp.Object();
constinit StartUpObject<cVector> gcGameSceneTile_Internal_PropOffsetStartUp{"gcGameSceneTile_Internal_PropOffset",
                                                                            &StartUpCopy<kBoardPropOffset>};
constinit const cVector& gcGameSceneTile_Internal_PropOffset = gcGameSceneTile_Internal_PropOffsetStartUp.Object();

namespace {

// This file's own start-up, unless the program's start-up built them first; the tiles read them.
const StartUpFallback gBoardDefaultCounterPosOwnStartUp(gc_GSBInternal_DefaultCounterPosStartUp);
// Each start-up object above has its own fallback here; a new constant needs one too.
const StartUpFallback gBoardSubOffsetsOwnStartUp(sSubOffsetsStartUp);
const StartUpFallback gBoardInsideOffsetsOwnStartUp(gcGameSceneTile_Internal_InsideBoardOffsetsStartUp);
const StartUpFallback gBoardInsidePlayerOffsetsOwnStartUp(gcGameSceneTile_Internal_InsideBoardPlayerOffsetsStartUp);
const StartUpFallback gBoardInJailOffsetsOwnStartUp(gcGameSceneTile_Internal_InsideBoardPlayerOffsets_INJAILStartUp);
const StartUpFallback gBoardOutJailOffsetsOwnStartUp(gcGameSceneTile_Internal_InsideBoardPlayerOffsets_OUTJAILStartUp);
const StartUpFallback gBoardPropOffsetOwnStartUp(gcGameSceneTile_Internal_PropOffsetStartUp);

}  // namespace
