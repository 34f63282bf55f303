// The command line of vantor-pack, which turns files into BIG archives, stream files, the compressed
// ".rpk" form and string tables:
//   vantor-pack big OUTPUT [--layout compact|standard|bigN] [--align N] [--no-trailer] [--version N] NAME=FILE...
//   vantor-pack stream OUTPUT [--raw] [--align N] [--budget N] TYPE:NAME=FILE...
//   vantor-pack rpk OUTPUT [--budget N] INPUT
//   vantor-pack tx OUTPUT INPUT (key, tab, text lines)
//   vantor-pack fng OUTPUT INPUT (a front-end package from our text description)
//   vantor-pack entity OUTPUT INPUT (an "Entity" asset from our text description)
//   vantor-pack model OUTPUT INPUT (a model file from our text source)
//   vantor-pack texture OUTPUT INPUT (the checker texture a model source describes)
//   vantor-pack banicon OUTPUT (the home menu's "not available" icon, a 56 x 56 bitmap)
//   vantor-pack movie OUTPUT [--frames N] (a movie of our own: N flat full-screen key frames at 25 a second)
//   vantor-pack vts OUTPUT INPUT (recorded computer-player inputs from our text source)
//   vantor-pack effect OUTPUT INPUT (a binary effect image from an effect's text form)
//   vantor-pack collision OUTPUT INPUT (a collision asset of a static mesh from our text source)
//   vantor-pack character OUTPUT INPUT (an animated character from our text source)
//   vantor-pack bank OUTPUT INPUT (a motion bank of a character from our text source)
//   vantor-pack anim OUTPUT INPUT (an "ANIM" curve animation from our text source)
//   vantor-pack values OUTPUT VALUES BOARD (the property-values table, checked against the board table)
//   vantor-pack names OUTPUT STRINGS VALUES BOARD (the string table of the deeds' names the values table uses)
// A NAME may be left out (NAME= too): the file's path is then its name.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tools/formats/big_writer.h"

namespace Tools {

enum class PackMode : std::uint8_t {
    Big,
    Stream,
    Rpk,
    Tx,
    Fng,
    Entity,
    Model,
    Texture,
    BanIcon,
    Movie,
    Vts,
    Values,
    Names,
    Effect,
    Character,
    Bank,
    Collision,
    CollisionProps,
    Anim,
    Sequence
};

struct PackInput {
    std::string type;  // stream files: the asset type
    std::string name;  // the name inside the archive or stream
    std::string path;  // the file on the host
};

struct PackCommand {
    PackMode mode = PackMode::Big;
    std::string output;
    std::vector<PackInput> inputs;
    BigWriterOptions big;
    bool raw = false;              // stream: write the image uncompressed
    std::uint32_t alignment = 16;  // stream: alignment of every group's data
    std::uint32_t budget = 0;      // stream and rpk: largest stream buffer the file may need (0: any)
    std::uint32_t frames = 25;     // movie: how many frames
    std::string soundtrack;        // movie: a sound stream of vantor-sound's to play with it
};

[[nodiscard]] const char* PackUsage();

// False with a reason for an unknown mode or option, a missing or malformed value, or no inputs.
// One stream input, "TYPE:NAME=FILE" (or "TYPE:FILE", named by its path), as the packer reads it.
[[nodiscard]] bool ParseStreamInput(std::string_view arg, PackInput& input, std::string& error);

[[nodiscard]] bool ParsePackCommand(std::span<const std::string_view> args, PackCommand& command, std::string& error);

// Reads the inputs, writes the output; false with a reason. report receives what to print on success.
[[nodiscard]] bool RunPack(const PackCommand& command, std::string& report, std::string& error);

}  // namespace Tools
