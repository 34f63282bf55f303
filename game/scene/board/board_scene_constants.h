// The board scene's constant placements, built at start-up: the counters' default position, the seven
// sub-positions of a square, and the offsets of pieces inside the board, in and out of jail, and of props.
#pragma once
#include <array>

#include "foundation/core/start_up_object.h"
#include "foundation/maths/vector.h"

using cBoardSubOffsets = std::array<cVector, 7>;
using cBoardCornerOffsets = std::array<cVector, 2>;
using cBoardPlayerOffsets = std::array<cVector, 4>;

extern StartUpObject<cVector> gc_GSBInternal_DefaultCounterPosStartUp;
extern const cVector& gc_GSBInternal_DefaultCounterPos;
extern StartUpObject<cBoardSubOffsets> sSubOffsetsStartUp;
extern const cBoardSubOffsets& sSubOffsets;
extern StartUpObject<cBoardCornerOffsets> gcGameSceneTile_Internal_InsideBoardOffsetsStartUp;
extern const cBoardCornerOffsets& gcGameSceneTile_Internal_InsideBoardOffsets;
extern StartUpObject<cBoardPlayerOffsets> gcGameSceneTile_Internal_InsideBoardPlayerOffsetsStartUp;
extern const cBoardPlayerOffsets& gcGameSceneTile_Internal_InsideBoardPlayerOffsets;
extern StartUpObject<cBoardPlayerOffsets> gcGameSceneTile_Internal_InsideBoardPlayerOffsets_INJAILStartUp;
extern const cBoardPlayerOffsets& gcGameSceneTile_Internal_InsideBoardPlayerOffsets_INJAIL;
extern StartUpObject<cBoardPlayerOffsets> gcGameSceneTile_Internal_InsideBoardPlayerOffsets_OUTJAILStartUp;
extern const cBoardPlayerOffsets& gcGameSceneTile_Internal_InsideBoardPlayerOffsets_OUTJAIL;
extern StartUpObject<cVector> gcGameSceneTile_Internal_PropOffsetStartUp;
extern const cVector& gcGameSceneTile_Internal_PropOffset;
