// Our names for the characters' footstep categories, by the ground they are heard on: the remap table of
// animation-event audio and the sound tables (whence the sound pack) name them alike.
#pragma once

namespace QRTFootsteps {
inline constexpr const char* kStone = "footsteps_stone";
inline constexpr const char* kWood = "footsteps_wood";
inline constexpr const char* kCarpet = "footsteps_carpet";
inline constexpr const char* kLedge = "footsteps_ledge";
inline constexpr const char* kForest = "footsteps_forest";
inline constexpr const char* kGravel = "footsteps_gravel";
inline constexpr const char* kTiles = "footsteps_tiles";
inline constexpr const char* kSwamp = "footsteps_swamp";
inline constexpr const char* kParquet = "footsteps_parquet";
inline constexpr const char* kMetal = "footsteps_metal";
inline constexpr const char* kStairs = "footsteps_stairs";
inline constexpr const char* kSlide = "footsteps_slide";
inline constexpr const char* kPipeSlide = "pipe_slide";
inline constexpr const char* kPipeSlideIron = "pipe_slide_iron";
}  // namespace QRTFootsteps
