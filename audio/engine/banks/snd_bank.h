// Sample banks: memory images holding a table of patches (tagged headers) and the sample data they play.
// Registration in the engine's bank slots, playing a patch by key and velocity (one voice set per
// matching timbre), a patch's description, the header copy, and removal. An image is checked whole when
// it is registered: its patch table, every timbre and the sample data each timbre plays lie inside it; a
// bad image is refused, naming the image and the offset.
#pragma once
#include <cstdint>
#include <string>

#include "audio/engine/banks/snd_patch_header.h"
#include "audio/engine/sound_engine_services.h"

inline constexpr int SND_BANK_HEADER_BYTES = 20;  // the patch entry table starts here
inline constexpr int SND_MAX_PATCH_KEYS = 12;
inline constexpr int SNDBANK_ADDED = 8;

// Registers the image (its bytes stay the caller's and must outlive the registration): 8 with the slot
// in *handle; -9 in *handle and as result when no slot is free; -1 in both when the image is refused
// (SNDBANKI_refusal says why).
int SNDbankadd(int* handle, const Image::ImageView& bank);
// The reason the last image was refused: its name and the offset.
[[nodiscard]] const std::string& SNDBANKI_refusal();
int SNDbankremove(int bank);
[[nodiscard]] int SNDBANKI_valid(int bank);
[[nodiscard]] int SNDbankpatpresent(int bank, int patch);
int SNDBANK_play(int bank, int patch, SNDPLAYOPTS* opts);
int SNDBANK_patchinfo(int bank, int patch, SNDSAMPLEFORMAT* format, SNDSAMPLEATTR* attr, SNDSAMPLEDESC* desc);
[[nodiscard]] int SNDbankheadersize(int bank);
int SNDbankheadercopy(void* dest, int bank);
int SNDBANK_asyncloadmem(int* handle, const Image::ImageView& bank);
[[nodiscard]] int SNDBANK_asyncloadmemdone();
// The bank slots, for the asynchronous loader: reserves the first free slot (-18 from SNDBANKI_valid
// until it is filled) and gives its index, or -9; fills it with a loaded image, checked as SNDbankadd
// checks (false, with the slot freed, when refused); frees a reservation.
int SNDBANKI_reserve();
bool SNDBANKI_fill(int bank, const Image::ImageView& image);
void SNDBANKI_unreserve(int bank);
// A key group number no voice carries, after the last one taken (1..255).
[[nodiscard]] int SNDBANKI_findfreekey();
