/*
 * Turns a command line into a PackCommand and carries it out. ParsePackCommand settles mode,
 * output, options and the number of inputs; RunPack indexes the inputs on the strength of those
 * counts, so a command built in another way has to meet them too. A mode reads its source files
 * whole, has the matching parser and writer build the bytes in `output`, and words a one-line
 * report. The output file is written once, at the very end, so an earlier failure leaves whatever
 * stood there untouched. Failures return false with the reason in `error`.
 */
#include "tools/formats/pack_command.h"

#include <charconv>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "tools/formats/anim_writer.h"
#include "tools/formats/bmp_writer.h"
#include "tools/formats/collision_writer.h"
#include "tools/formats/effect_text.h"
#include "tools/formats/entity_writer.h"
#include "tools/formats/fng_writer.h"
#include "tools/formats/movie_soundtrack.h"
#include "tools/formats/movie_writer.h"
#include "tools/formats/property_values_source.h"
#include "tools/formats/rcb_writer.h"
#include "tools/formats/rpk_writer.h"
#include "tools/formats/rpm7_writer.h"
#include "tools/formats/sequence_writer.h"
#include "tools/formats/stream_image_writer.h"
#include "tools/formats/tx_source.h"
#include "tools/formats/vp6_encoder.h"
#include "tools/formats/vts_writer.h"
#include "tools/formats/whole_file.h"

namespace Tools {

namespace pack_command {

constexpr std::uint32_t kMaxMovieFrames = 3000;  // two minutes

// Takes decimal or, after "0x", hexadecimal: "0x800" is 2048. The whole text must be digits, so a
// sign, a trailing letter or a bare "0x" is refused, and so is a number beyond 32 bits. `value`
// means something only when the result is true.
[[nodiscard]] bool ParseNumber(std::string_view text, std::uint32_t& value) {
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
        base = 16;
    }
    if (text.empty()) {
        return false;
    }
    const auto [end, result] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    return result == std::errc{} && end == text.data() + text.size();
}

[[nodiscard]] bool ReadFile(const std::string& path, std::vector<std::uint8_t>& bytes, std::string& error) {
    if (!Tools::ReadWholeFile(path, bytes)) {
        error = "cannot read '" + path + "'";
        return false;
    }
    return true;
}

[[nodiscard]] bool WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes, std::string& error) {
    if (!Tools::WriteWholeFile(path, bytes)) {
        error = "cannot write '" + path + "'";
        return false;
    }
    return true;
}

// Splits an input at its first '=', so "a=b=c" is the name "a" for the file "b=c". Without a name
// the path serves as the name. A stream input also needs a type before a colon:
// "model:crate=c.bin" has type "model", name "crate" and file "c.bin", while "model:c.bin" uses
// "c.bin" for both name and path.
[[nodiscard]] bool ParseInput(PackMode mode, std::string_view arg, PackInput& input, std::string& error) {
    const std::size_t equals = arg.find('=');
    std::string_view name = equals == std::string_view::npos ? std::string_view{} : arg.substr(0, equals);
    input.path = std::string(equals == std::string_view::npos ? arg : arg.substr(equals + 1));
    if (mode == PackMode::Stream) {
        const std::size_t colon = arg.find(':');
        // A colon behind the '=' belongs to the path, as in "crate=c:/crate.bin", and does not
        // make up for a missing type.
        if (colon == std::string_view::npos || colon == 0 || (equals != std::string_view::npos && colon > equals)) {
            error = "stream input '" + std::string(arg) + "' needs TYPE:NAME=FILE";
            return false;
        }
        input.type = std::string(arg.substr(0, colon));
        if (equals == std::string_view::npos) {
            input.path = std::string(arg.substr(colon + 1));
            name = {};
        } else {
            name = arg.substr(colon + 1, equals - colon - 1);
        }
    }
    if (input.path.empty()) {
        error = "input '" + std::string(arg) + "' names no file";
        return false;
    }
    // An empty name, as in "=file", falls back to the path in the same way as a missing one.
    input.name = name.empty() ? input.path : std::string(name);
    return true;
}

// The length test limits the widened form to one digit: "big3" gives an offset width of 3, while
// "big", "big0" and "big10" are refused. `offsetWidth` is set only for that form.
[[nodiscard]] bool ParseLayout(std::string_view text, BigWriterOptions& options) {
    if (text == "compact") {
        options.layout = BigWriterLayout::Compact;
    } else if (text == "standard") {
        options.layout = BigWriterLayout::Standard;
    } else if (text.size() == 4 && text.substr(0, 3) == "big" && text[3] >= '1' && text[3] <= '9') {
        options.layout = BigWriterLayout::Widened;
        options.offsetWidth = text[3] - '0';
    } else {
        return false;
    }
    return true;
}

// A budget of 0 means that none was given. A need equal to the budget still passes.
[[nodiscard]] bool CheckBudget(const PackCommand& command, std::uint32_t needed, std::string& error) {
    if (command.budget != 0 && needed > command.budget) {
        error = "'" + command.output + "' needs a stream buffer of " + std::to_string(needed) +
                " bytes to expand in place; the budget is " + std::to_string(command.budget);
        return false;
    }
    return true;
}

// A full screen of dark key frames: what a movie needs to play, end and loop; with the soundtrack's chunks
// among them.
[[nodiscard]] std::vector<std::uint8_t> FlatMovie(std::uint32_t frames, const std::vector<SoundtrackChunk>& sound) {
    constexpr int kWidth = 640;
    constexpr int kHeight = 448;
    YuvPicture dark;
    dark.width = kWidth;
    dark.height = kHeight;
    // One brightness value a pixel, but one value of each colour plane for every 2 x 2 pixels,
    // hence the halved sizes. Both dimensions must stay even for the planes to match the picture.
    dark.y.assign(static_cast<std::size_t>(kWidth) * kHeight, 24);
    dark.u.assign(static_cast<std::size_t>(kWidth / 2) * (kHeight / 2), 136);
    dark.v.assign(dark.u.size(), 124);
    // The dark picture is encoded once and the result copied `frames` times, so the encoder's cost
    // does not grow with the length of the movie, only the memory does.
    const std::vector<std::vector<std::uint8_t>> pictures(frames, Vp6KeyFrame(dark));
    // The rate must agree with the one RunPack gives PlaceSoundtrack, or the sound would be placed
    // against the wrong pictures.
    return KeyFrameMovie(kWidth, kHeight, 25, pictures, sound);
}

// The view borrows the bytes, so the vector must outlive it and stay unchanged while it is in use.
[[nodiscard]] std::string_view Text(const std::vector<std::uint8_t>& bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// The values table as it goes on the disc, or the string table of its deeds' names: each source is checked
// first and named in the reason it is refused for.
[[nodiscard]] bool CheckedDeeds(const PackCommand& command, std::vector<std::uint8_t>& output, std::string& error) {
    // In names mode the strings file comes first and moves the other two along: values and board
    // are inputs 1 and 2 there, but 0 and 1 in values mode. ParsePackCommand has already made sure
    // that there are enough of them.
    const std::size_t first = command.mode == PackMode::Names ? 1 : 0;
    const PackInput& valuesInput = command.inputs[first];
    const PackInput& boardInput = command.inputs[first + 1];
    std::vector<std::uint8_t> values;
    std::vector<std::uint8_t> board;
    if (!ReadFile(valuesInput.path, values, error) || !ReadFile(boardInput.path, board, error)) {
        return false;
    }
    std::vector<std::string> keys;
    std::vector<std::string> names;
    // The board comes first because its keys are what the values are checked against. The names
    // that pass through the second check are the ones AddDeedNames is given later.
    if (!ReadBoardPropertyKeys(Text(board), keys, error)) {
        error = boardInput.path + ": " + error;
        return false;
    }
    if (!CheckPropertyValues(Text(values), keys, names, error)) {
        error = valuesInput.path + ": " + error;
        return false;
    }
    // The checked file is passed on byte for byte; nothing is rebuilt from what was parsed.
    if (command.mode == PackMode::Values) {
        output = std::move(values);
        return true;
    }
    std::vector<std::uint8_t> strings;
    TxWriter writer;
    // Read only here, so values mode needs no strings file, and a fault in the values or the board
    // is reported before one in the strings.
    if (!ReadFile(command.inputs[0].path, strings, error)) {
        return false;
    }
    if (!AddDeedNames(Text(strings), names, writer, error)) {
        error = command.inputs[0].path + ": " + error;
        return false;
    }
    output = writer.Build();
    return true;
}

}  // namespace pack_command

// The text is kept by hand: a mode or option added to ParsePackCommand has to be added here as
// well.
const char* PackUsage() {
    return "usage:\n"
           "  vantor-pack big OUTPUT [--layout compact|standard|bigN] [--align N] [--no-trailer] [--version N] "
           "NAME=FILE...\n"
           "  vantor-pack stream OUTPUT [--raw] [--align N] [--budget N] TYPE:NAME=FILE...\n"
           "  vantor-pack rpk OUTPUT [--budget N] INPUT\n"
           "  vantor-pack tx OUTPUT INPUT (key, tab, text lines)\n"
           "  vantor-pack fng OUTPUT INPUT (a front-end package from our text description)\n"
           "  vantor-pack entity OUTPUT INPUT (an \"Entity\" asset from our text description)\n"
           "  vantor-pack model OUTPUT INPUT (a model file from our text source)\n"
           "  vantor-pack texture OUTPUT INPUT (the checker texture a model source describes: the one named as\n"
           "      OUTPUT without its extension, else the first)\n"
           "  vantor-pack banicon OUTPUT (the home menu's \"not available\" icon)\n"
           "  vantor-pack movie OUTPUT [--frames N] [--soundtrack STREAM] (N flat full-screen key frames, 25 a "
           "second,\n"
           "      with a sound stream of vantor-sound's)\n"
           "  vantor-pack vts OUTPUT INPUT (recorded computer-player inputs from our text source)\n"
           "  vantor-pack effect OUTPUT INPUT (a binary effect image from an effect's text form)\n"
           "  vantor-pack collision OUTPUT INPUT (a collision asset of a static mesh from our text source)\n"
           "  vantor-pack props OUTPUT INPUT (a collision asset of an array of volumes from our text source)\n"
           "  vantor-pack character OUTPUT INPUT (an animated character from our text source)\n"
           "  vantor-pack bank OUTPUT INPUT [CHARACTER] (a motion bank of a character from our text source,\n"
           "      written for the character source given: its Diraze clips then carry the character's blend shapes)\n"
           "  vantor-pack anim OUTPUT INPUT (an \"ANIM\" curve animation from our text source)\n"
           "  vantor-pack sequence OUTPUT INPUT (a \"seqb\" cut-scene sequence from our text source)\n"
           "  vantor-pack values OUTPUT VALUES BOARD (the property-values table, checked against the board table)\n"
           "  vantor-pack names OUTPUT STRINGS VALUES BOARD (the deeds' names of the values table, from a string\n"
           "      table's text form)\n";
}

// Gives other tools the TYPE:NAME=FILE form by the same rules as stream mode, so the two cannot
// drift apart.
bool ParseStreamInput(std::string_view arg, PackInput& input, std::string& error) {
    return pack_command::ParseInput(PackMode::Stream, arg, input, error);
}

// Expects the arguments without the program's name: mode, output, then options and inputs in any
// mixture. The command is reset first, so nothing from an earlier call survives, but after a false
// result it may be partly filled and should not be run. The checks on the number of inputs come
// last, once the whole line has been read.
bool ParsePackCommand(std::span<const std::string_view> args, PackCommand& command, std::string& error) {
    using namespace pack_command;
    command = PackCommand{};
    if (args.size() < 2) {
        error = "a mode and an output are needed";
        return false;
    }
    if (args[0] == "big") {
        command.mode = PackMode::Big;
    } else if (args[0] == "stream") {
        command.mode = PackMode::Stream;
    } else if (args[0] == "rpk") {
        command.mode = PackMode::Rpk;
    } else if (args[0] == "tx") {
        command.mode = PackMode::Tx;
    } else if (args[0] == "fng") {
        command.mode = PackMode::Fng;
    } else if (args[0] == "entity") {
        command.mode = PackMode::Entity;
    } else if (args[0] == "model") {
        command.mode = PackMode::Model;
    } else if (args[0] == "texture") {
        command.mode = PackMode::Texture;
    } else if (args[0] == "banicon") {
        command.mode = PackMode::BanIcon;
    } else if (args[0] == "movie") {
        command.mode = PackMode::Movie;
    } else if (args[0] == "vts") {
        command.mode = PackMode::Vts;
    } else if (args[0] == "effect") {
        command.mode = PackMode::Effect;
    } else if (args[0] == "collision") {
        command.mode = PackMode::Collision;
    } else if (args[0] == "props") {
        command.mode = PackMode::CollisionProps;
    } else if (args[0] == "character") {
        command.mode = PackMode::Character;
    } else if (args[0] == "bank") {
        command.mode = PackMode::Bank;
    } else if (args[0] == "anim") {
        command.mode = PackMode::Anim;
    } else if (args[0] == "sequence") {
        command.mode = PackMode::Sequence;
    } else if (args[0] == "values") {
        command.mode = PackMode::Values;
    } else if (args[0] == "names") {
        command.mode = PackMode::Names;
    } else {
        error = "unknown mode '" + std::string(args[0]) + "'";
        return false;
    }
    command.output = std::string(args[1]);
    // Position alone marks the output, so in "stream --raw out.bin" the option would otherwise
    // become the name of the file to write.
    if (command.output.empty() || command.output.starts_with("--")) {
        error = "the output must come before the options";
        return false;
    }
    // An option counts only in the modes that use it; elsewhere it falls through to the
    // unknown-option error instead of being ignored. Options that take a value step `i` over it,
    // so the value is not read as an input on the next round.
    for (std::size_t i = 2; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        const bool big = command.mode == PackMode::Big;
        // Tested before each `++i` below; without it, an option at the end of the line would read
        // past the arguments.
        const bool hasValue = i + 1 < args.size();
        std::uint32_t number = 0;
        // Inputs are accepted here in any mode. Whether the mode takes them, and how many, is
        // decided after the loop.
        if (!arg.starts_with("--")) {
            PackInput input;
            if (!ParseInput(command.mode, arg, input, error)) {
                return false;
            }
            command.inputs.push_back(std::move(input));
        } else if (arg == "--no-trailer" && big) {
            command.big.trailer = false;
        } else if (arg == "--raw" && command.mode == PackMode::Stream) {
            command.raw = true;
        } else if (arg == "--layout" && big) {
            if (!hasValue || !ParseLayout(args[++i], command.big)) {
                error = "--layout takes compact, standard or big1 to big9";
                return false;
            }
        } else if (arg == "--align" && (big || command.mode == PackMode::Stream)) {
            // Zero is refused as an alignment. The number then goes to the archive's own options
            // in big mode and to the command itself in stream mode, where RunPack uses it for each
            // new group.
            if (!hasValue || !ParseNumber(args[++i], number) || number == 0) {
                error = "--align takes a positive number";
                return false;
            }
            (big ? command.big.alignment : command.alignment) = number;
        } else if (arg == "--version" && big) {
            if (!hasValue || !ParseNumber(args[++i], number) || number > 999) {
                error = "--version takes a number from 0 to 999";
                return false;
            }
            command.big.version = static_cast<int>(number);
        } else if (arg == "--budget" && (command.mode == PackMode::Stream || command.mode == PackMode::Rpk)) {
            // Zero is allowed and has the same effect as leaving the option out, because
            // CheckBudget takes it as no limit.
            if (!hasValue || !ParseNumber(args[++i], number)) {
                error = "--budget takes a number of bytes";
                return false;
            }
            command.budget = number;
        } else if (arg == "--frames" && command.mode == PackMode::Movie) {
            // The upper limit also bounds memory, since FlatMovie holds a copy of the encoded
            // picture for each frame.
            if (!hasValue || !ParseNumber(args[++i], number) || number == 0 || number > kMaxMovieFrames) {
                error = "--frames takes a number from 1 to " + std::to_string(kMaxMovieFrames);
                return false;
            }
            command.frames = number;
        } else if (arg == "--soundtrack" && command.mode == PackMode::Movie && hasValue) {
            command.soundtrack = std::string(args[++i]);
        } else {
            error = "unknown option '" + std::string(arg) + "' for this mode";
            return false;
        }
    }
    // These two modes must be settled before the test for empty inputs, which would otherwise
    // refuse them for having none.
    if (command.mode == PackMode::BanIcon || command.mode == PackMode::Movie) {
        if (!command.inputs.empty()) {
            error = command.mode == PackMode::Movie ? "movie takes no inputs" : "banicon takes no inputs";
            return false;
        }
        return true;
    }
    if (command.inputs.empty()) {
        error = "no inputs";
        return false;
    }
    if (command.mode == PackMode::Values || command.mode == PackMode::Names) {
        // The order of the files cannot be checked here, only their number. CheckedDeeds takes
        // them by position.
        const std::size_t needed = command.mode == PackMode::Values ? 2 : 3;
        if (command.inputs.size() != needed) {
            error = command.mode == PackMode::Values ? "values takes VALUES and BOARD"
                                                     : "names takes STRINGS, VALUES and BOARD";
            return false;
        }
        return true;
    }
    // The second input is the source of the character the bank is written for; its presence makes
    // RunPack choose WriteBankAssetFor.
    if (command.mode == PackMode::Bank) {
        if (command.inputs.size() > 2) {
            error = "bank takes its source and, optionally, its character's";
            return false;
        }
        return true;
    }
    // Big and stream take one or more inputs. The modes left over take exactly one, which is what
    // allows RunPack to use inputs[0] and ignore the rest. A new mode of that kind needs its word
    // in the chain below, or the message will call it "fng".
    if (command.mode != PackMode::Big && command.mode != PackMode::Stream && command.inputs.size() != 1) {
        error = std::string(command.mode == PackMode::Rpk              ? "rpk"
                            : command.mode == PackMode::Tx             ? "tx"
                            : command.mode == PackMode::Model          ? "model"
                            : command.mode == PackMode::Texture        ? "texture"
                            : command.mode == PackMode::Entity         ? "entity"
                            : command.mode == PackMode::Vts            ? "vts"
                            : command.mode == PackMode::Effect         ? "effect"
                            : command.mode == PackMode::Collision      ? "collision"
                            : command.mode == PackMode::CollisionProps ? "props"
                            : command.mode == PackMode::Character      ? "character"
                            : command.mode == PackMode::Bank           ? "bank"
                            : command.mode == PackMode::Anim           ? "anim"
                            : command.mode == PackMode::Sequence       ? "sequence"
                                                                       : "fng") +
                " takes exactly one input";
        return false;
    }
    return true;
}

// Each case fills `output` and `report` and breaks to the single write at the end; a failing case
// returns at once. The report is worded before the file is written, so it holds true only if the
// function returns true. Where a parser's reason does not name the file, the case puts the input's
// path before it.
bool RunPack(const PackCommand& command, std::string& report, std::string& error) {
    using namespace pack_command;
    std::vector<std::uint8_t> output;
    switch (command.mode) {
        case PackMode::Big: {
            BigWriter writer;
            // Entries are added in command-line order, and each file's bytes are moved into the
            // writer to avoid a second copy of a large input.
            for (const PackInput& input : command.inputs) {
                std::vector<std::uint8_t> bytes;
                if (!ReadFile(input.path, bytes, error)) {
                    return false;
                }
                writer.Add(input.name, std::move(bytes));
            }
            if (!writer.Build(command.big, output, error)) {
                return false;
            }
            report = command.output + ": " + std::to_string(command.inputs.size()) + " entries, " +
                     std::to_string(output.size()) + " bytes\n";
            break;
        }
        case PackMode::Tx: {
            std::vector<std::uint8_t> text;
            TxWriter writer;
            if (!ReadFile(command.inputs[0].path, text, error)) {
                return false;
            }
            if (!ReadTxSource(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()), writer,
                              error)) {
                error = command.inputs[0].path + ": " + error;
                return false;
            }
            output = writer.Build();
            report = command.output + ": string table of " + std::to_string(output.size()) + " bytes\n";
            break;
        }
        case PackMode::Entity: {
            std::vector<std::uint8_t> text;
            if (!ReadFile(command.inputs[0].path, text, error)) {
                return false;
            }
            EntitySource source;
            if (!ParseEntitySource(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()), source,
                                   error)) {
                error = command.inputs[0].path + ": " + error;
                return false;
            }
            output = WriteEntityAsset(source);
            report = command.output + ": entity " + source.name + " of " + std::to_string(output.size()) + " bytes\n";
            break;
        }
        case PackMode::Fng: {
            std::vector<std::uint8_t> text;
            if (!ReadFile(command.inputs[0].path, text, error)) {
                return false;
            }
            output = WriteFng(std::string(text.begin(), text.end()), error);
            // Success is told by the error staying empty, not by the output. The caller must
            // therefore pass in an empty `error`; old text left in it would be taken for a
            // failure.
            if (!error.empty()) {
                error = command.inputs[0].path + ": " + error;
                return false;
            }
            report = command.output + ": front-end package of " + std::to_string(output.size()) + " bytes\n";
            break;
        }
        case PackMode::Values:
        case PackMode::Names: {
            // No path is added here, since CheckedDeeds works with up to three files and names the
            // one at fault itself.
            if (!CheckedDeeds(command, output, error)) {
                return false;
            }
            report = command.output +
                     (command.mode == PackMode::Values ? ": property values of " : ": deed names of ") +
                     std::to_string(output.size()) + " bytes\n";
            break;
        }
        case PackMode::Vts: {
            std::vector<std::uint8_t> text;
            if (!ReadFile(command.inputs[0].path, text, error)) {
                return false;
            }
            VtsRecording recording;
            // The recording is built only if it was parsed, and a failure of either step is
            // reported against the same source file.
            if (!ParseVtsSource(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()), recording,
                                error) ||
                !BuildVts(recording, output, error)) {
                error = command.inputs[0].path + ": " + error;
                return false;
            }
            report = command.output + ": recording of " + std::to_string(recording.frames) + " frames\n";
            break;
        }
        case PackMode::Effect: {
            std::vector<std::uint8_t> text;
            if (!ReadFile(command.inputs[0].path, text, error)) {
                return false;
            }
            Effect::Effect effect;
            if (!Effect::ParseEffectText(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()),
                                         effect, error)) {
                error = command.inputs[0].path + ": " + error;
                return false;
            }
            output = Effect::WriteEffectImage(effect);
            report = command.output + ": effect image of " + std::to_string(output.size()) + " bytes\n";
            break;
        }
        case PackMode::Collision:
        case PackMode::CollisionProps: {
            std::vector<std::uint8_t> text;
            if (!ReadFile(command.inputs[0].path, text, error)) {
                return false;
            }
            const std::string_view source(reinterpret_cast<const char*>(text.data()), text.size());
            // Both sources are declared so that the two modes can share one path; only the one
            // that `isMesh` selects is filled, and the other stays empty.
            CollisionMeshSource mesh;
            CollisionPropsSource props;
            const bool isMesh = command.mode == PackMode::Collision;
            const bool parsed =
                isMesh ? ParseCollisionMeshText(source, mesh, error) : ParseCollisionPropsText(source, props, error);
            if (!parsed) {
                error = command.inputs[0].path + ": " + error;
                return false;
            }
            output = isMesh ? WriteCollisionAsset(mesh) : WriteCollisionAsset(props);
            // The writer has no way to give a reason, so an empty result is its sign of failure.
            // Without this test an empty file would be written and reported as a success.
            if (output.empty()) {
                error = command.inputs[0].path + ": the mesh cannot be laid out";
                return false;
            }
            report = command.output +
                     (isMesh ? ": collision mesh of " + std::to_string(mesh.triangles.size()) + " triangles, "
                             : ": collision array of " + std::to_string(props.volumes.size()) + " volumes, ") +
                     std::to_string(output.size()) + " bytes\n";
            break;
        }
        case PackMode::Anim: {
            std::vector<std::uint8_t> text;
            if (!ReadFile(command.inputs[0].path, text, error)) {
                return false;
            }
            AnimSource source;
            if (!ParseAnimText(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()), source,
                               error)) {
                error = command.inputs[0].path + ": " + error;
                return false;
            }
            output = WriteAnim(source);
            report = command.output + ": animation of " + std::to_string(source.channels.size()) + " channels\n";
            break;
        }
        case PackMode::Sequence: {
            std::vector<std::uint8_t> text;
            if (!ReadFile(command.inputs[0].path, text, error)) {
                return false;
            }
            output = WriteSequenceBin(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()), error);
            // Here, unlike for a front-end package, it is the empty output that marks a failure;
            // `error` then supplies the reason.
            if (output.empty()) {
                error = command.inputs[0].path + ": " + error;
                return false;
            }
            report = command.output + ": cut-scene sequence of " + std::to_string(output.size()) + " bytes\n";
            break;
        }
        case PackMode::Character:
        case PackMode::Bank: {
            std::vector<std::uint8_t> text;
            if (!ReadFile(command.inputs[0].path, text, error)) {
                return false;
            }
            const std::string_view source(reinterpret_cast<const char*>(text.data()), text.size());
            const bool isCharacter = command.mode == PackMode::Character;
            std::vector<std::uint8_t> characterText;
            // Read only when a second input was given, which the parser allows for a bank but not
            // for a character. Otherwise the text stays empty and is not used.
            if (command.inputs.size() > 1 && !ReadFile(command.inputs[1].path, characterText, error)) {
                return false;
            }
            const std::string_view characterSource(reinterpret_cast<const char*>(characterText.data()),
                                                   characterText.size());
            // The mode is tested first, then the number of inputs: a character, a bank written for
            // a given character, or a bank on its own. The three writers share one success path
            // and one error message.
            const bool written = isCharacter                 ? WriteCharacterAsset(source, output, error)
                                 : command.inputs.size() > 1 ? WriteBankAssetFor(source, characterSource, output, error)
                                                             : WriteBankAsset(source, output, error);
            if (!written) {
                error = command.inputs[0].path + ": " + error;
                return false;
            }
            report = command.output + (isCharacter ? ": character of " : ": bank of ") + std::to_string(output.size()) +
                     " bytes\n";
            break;
        }
        case PackMode::Model:
        case PackMode::Texture: {
            std::vector<std::uint8_t> text;
            if (!ReadFile(command.inputs[0].path, text, error)) {
                return false;
            }
            RpmModel model;
            std::vector<RpmChecker> checkers;
            // A model and its checker textures come from the same source text, so both modes parse
            // it in full and then use only their part. An error in the model thus also stops a
            // texture from being written.
            if (!ParseRpmSource(std::string(text.begin(), text.end()), model, error, &checkers)) {
                error = command.inputs[0].path + ": " + error;
                return false;
            }
            if (command.mode == PackMode::Texture) {
                if (checkers.empty()) {
                    error = command.inputs[0].path + ": describes no checker texture";
                    return false;
                }
                // The checker named as the output file (without its extension), else the first.
                const std::string stem = std::filesystem::path(command.output).stem().string();
                // Writing "out/crate.bin" looks for a checker called "crate". The first one stands
                // in when no name matches, so a misspelt output name gives a texture rather than
                // an error. The loop does not stop at a match, so among equal names the last is
                // taken.
                const RpmChecker* chosen = &checkers[0];
                for (const RpmChecker& checker : checkers) {
                    if (checker.name == stem) {
                        chosen = &checker;
                    }
                }
                output = WriteCheckerTexture(*chosen);
                report = command.output + ": texture of " + std::to_string(output.size()) + " bytes\n";
            } else {
                // The source may parse without either, for instance when it only describes
                // textures, so the demand is made here and not in texture mode.
                if (model.subModels.empty() || model.materials.empty()) {
                    error = command.inputs[0].path + ": a model needs a material and a box";
                    return false;
                }
                if (!WriteRpm7(model, output, error)) {
                    return false;
                }
                report = command.output + ": model of " + std::to_string(output.size()) + " bytes\n";
            }
            break;
        }
        case PackMode::BanIcon:
            output = BanIconBmp();
            report = command.output + ": ban icon of " + std::to_string(output.size()) + " bytes\n";
            break;
        case PackMode::Movie: {
            std::vector<std::uint8_t> stream;
            std::vector<SoundtrackChunk> sound;
            // Without a soundtrack `sound` stays empty and the movie has pictures only. The stream
            // is placed only after it was read, and a failure of either step ends the run with the
            // reason already in `error`.
            if (!command.soundtrack.empty() &&
                (!ReadFile(command.soundtrack, stream, error) || !PlaceSoundtrack(stream, 25, sound, error))) {
                return false;
            }
            output = FlatMovie(command.frames, sound);
            report = command.output + ": movie of " + std::to_string(command.frames) + " frames\n";
            break;
        }
        case PackMode::Stream:
        case PackMode::Rpk: {
            std::vector<std::uint8_t> image;
            // rpk mode takes its input as a finished image, while stream mode builds one from its
            // assets. From there on both go through the same compression and budget check.
            if (command.mode == PackMode::Rpk) {
                if (!ReadFile(command.inputs[0].path, image, error)) {
                    return false;
                }
            } else {
                StreamImageWriter writer;
                std::vector<std::pair<std::string, int>> groups;
                for (const PackInput& input : command.inputs) {
                    std::vector<std::uint8_t> bytes;
                    if (!ReadFile(input.path, bytes, error)) {
                        return false;
                    }
                    // Assets of one type share a group, even if other types stand between them on
                    // the command line. Inputs a:x, b:y, a:z make two groups, the first with x and
                    // z. Groups are created in the order in which their types first appear.
                    int group = -1;
                    for (const auto& [type, number] : groups) {
                        if (type == input.type) {
                            group = number;
                        }
                    }
                    if (group < 0) {
                        // The number is remembered under its type, because asking the writer again
                        // would be asking for another group. The alignment is the same for each
                        // group of the image.
                        group = writer.AddGroup(input.type, command.alignment);
                        groups.emplace_back(input.type, group);
                    }
                    writer.AddAsset(group, input.name, std::move(bytes));
                }
                if (!writer.Build(image, error)) {
                    return false;
                }
            }
            // Only stream mode can set this. The image is written uncompressed, so no buffer for
            // expanding it is needed and the budget is not looked at.
            if (command.raw) {
                output = std::move(image);
                report = command.output + ": image of " + std::to_string(output.size()) + " bytes\n";
                break;
            }
            RpkOutput rpk;
            // The buffer size is known only after compression, so WriteRpk has to run before the
            // budget check. Going over the budget ends the run before anything is written.
            if (!WriteRpk(image, RpkHeader::Long, rpk, error) || !CheckBudget(command, rpk.inPlaceBufferSize, error)) {
                return false;
            }
            output = std::move(rpk.bytes);
            report = command.output + ": " + std::to_string(image.size()) + " bytes compressed to " +
                     std::to_string(output.size()) + "; stream buffer needed " + std::to_string(rpk.inPlaceBufferSize) +
                     "\n";
            break;
        }
    }
    // The one place where the output file is touched, reached only after the chosen case has
    // succeeded.
    return WriteFile(command.output, output, error);
}

}  // namespace Tools
