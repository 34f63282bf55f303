// Game movement (root motion): the part of a root-bone transform that moves the character through the
// world, split off axis by axis as the motion's flags ask, and the movement between two root transforms.
#pragma once
#include <cstdint>

#include "animation/qrt_runtime/anim_frame.h"

enum ChrCntl_GameMovementFlags : std::uint32_t {
    kChrCntlGmTransX = 0x1,
    kChrCntlGmTransY = 0x2,
    kChrCntlGmTransZ = 0x4,
    kChrCntlGmPitch = 0x8,
    kChrCntlGmYaw = 0x10,
    kChrCntlGmRoll = 0x20,
    kChrCntlGmIgnoreInitX = 0x200,
    kChrCntlGmIgnoreInitY = 0x400,
    kChrCntlGmIgnoreInitZ = 0x800,
    kChrCntlGmIgnoreInitPitch = 0x1000,
    kChrCntlGmIgnoreInitYaw = 0x2000,
    kChrCntlGmIgnoreInitRoll = 0x4000,
};

// src: the root at the current frame (changed in place); init: the root at the motion's first frame. trg
// receives the movement: its rotation always, its translation on the extracted axes only.
ChrCntl_Transform* ChrCntl_GameMovement_Extract(ChrCntl_Transform* trg, ChrCntl_Transform* src,
                                                const ChrCntl_Transform* init, std::int32_t flags);
// The movement from prev to curr, after first when withFirst, in curr's frame.
ChrCntl_Transform* ChrCntl_GameMovement_Apply(ChrCntl_Transform* trg, const ChrCntl_Transform* curr,
                                              const ChrCntl_Transform* prev, const ChrCntl_Transform* first,
                                              bool withFirst);
ChrCntl_Transform* ChrCntl_GameMovement_ScaleTranslation(ChrCntl_Transform* transform, float x, float y, float z);
void ChrCntl_GameMovement_SetFromFrame(ChrCntl_Transform& out, const ChrCntl_AnimFrame& frame);
