// Writes a theme's board level into the game module's streams: the squares from the board table, the
// level's other entities from its text source, and the models they name in the environment and pieces
// streams.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "game/scene/least/board_table.h"
#include "tools/formats/board_level.h"
#include "tools/formats/pack_command.h"
#include "tools/formats/whole_file.h"

namespace {

// A stream input as the packer takes it, read from its file.
bool ReadAsset(const char* arg, Tools::StreamAsset& asset, std::string& error) {
    // ParseStreamInput splits the TYPE:NAME=FILE word and sets the error itself when it refuses
    // one. The asset is written to only after the file has opened, so a false return leaves it as
    // it was.
    Tools::PackInput input;
    if (!Tools::ParseStreamInput(arg, input, error)) {
        return false;
    }
    std::ifstream in(input.path, std::ios::binary);
    if (!in) {
        error = "cannot read '" + input.path + "'";
        return false;
    }
    asset.type = input.type;
    asset.name = input.name;
    asset.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// Returns the exit code 1, so that a caller can report and leave in one statement; a wrong command
// line exits with 2 instead.
int Fail(const std::string& message) {
    std::fprintf(stderr, "vantor-level: %s\n", message.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    // The program name, four fixed arguments and at least one more word make 6.
    if (argc < 6) {
        std::fputs(
            "usage: vantor-level OUTDIR THEME BOARD_TABLE LEVEL_SOURCE LANGUAGE... "
            "[--level LEVEL_SOURCE]... [--env TYPE:NAME=FILE]... [--pieces TYPE:NAME=FILE]... "
            "[--piece N TYPE:NAME=FILE]...\n",
            stderr);
        return 2;
    }
    const std::filesystem::path outDir = argv[1];
    const std::string theme = argv[2];
    std::string table;
    std::string source;
    if (!Tools::ReadWholeFile(argv[3], table)) {
        return Fail(std::string("cannot read '") + argv[3] + "'");
    }
    if (!Tools::ReadWholeFile(argv[4], source)) {
        return Fail(std::string("cannot read '") + argv[4] + "'");
    }
    std::string error;
    // Further level sources (the cameras, the presenter) join the first one's entities.
    for (int i = 5; i + 1 < argc; ++i) {
        if (std::string(argv[i]) == "--level") {
            std::string more;
            if (!Tools::ReadWholeFile(argv[i + 1], more)) {
                return Fail(std::string("cannot read '") + argv[i + 1] + "'");
            }
            // The newline keeps the last line of one source from running into the first line of
            // the next.
            source += "\n" + more;
        }
    }
    std::vector<cVNGameSceneTile> tiles;
    if (!Vant::ReadBoardTable(table.data(), table.size(), tiles, &error)) {
        return Fail(std::string(argv[3]) + ": " + error);
    }
    // The board table's tiles become the plain squares that the level builder takes, in table
    // order.
    std::vector<Tools::BoardSquare> squares;
    for (const cVNGameSceneTile& tile : tiles) {
        squares.push_back({static_cast<std::uint32_t>(tile.GetType()), static_cast<std::uint32_t>(tile.GetValue()),
                           static_cast<std::uint32_t>(tile.GetPropertyType()), tile.GetGroup(), tile.GetName()});
    }
    std::vector<Tools::EntitySource> level;
    Tools::BoardLevelStreams streams;
    std::vector<Tools::StreamFile> files;
    // Build turns squares and source text into the entities, and Split then sorts those into
    // streams. The `||` stops at the first failure, so Split does not run on a level that failed
    // to build.
    if (!Tools::BuildBoardLevel(squares, source, level, error) || !Tools::SplitBoardLevel(level, streams, error)) {
        return Fail(std::string(argv[4]) + ": " + error);
    }
    std::vector<std::string> languages;
    // The second pass over the same arguments: options take their values by moving `i` on, and a
    // word that is no option counts as a language, so languages and options may be mixed.
    for (int i = 5; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--level") {
            ++i;  // read above
            continue;
        }
        if (arg != "--env" && arg != "--pieces" && arg != "--piece") {
            languages.push_back(arg);
            continue;
        }
        // --piece N: an asset of token N's own stream, PIECE_N (token N is the level's Index N - 1).
        std::uint32_t piece = 0;
        if (arg == "--piece") {
            // A missing number becomes an empty string and gets the same message as a bad one.
            const std::string number = i + 1 < argc ? argv[++i] : "";
            if (!Tools::ParsePieceNumber(number, piece)) {
                return Fail("--piece needs a token number from 1, not '" + number + "'");
            }
        }
        Tools::StreamAsset asset;
        // The end of the list is tested before `++i`, so argv is not read past its last word.
        if (i + 1 == argc || !ReadAsset(argv[++i], asset, error)) {
            // Once ReadAsset has taken the last argument, `i + 1 == argc` holds as well; the empty
            // error is what tells a missing value from a file that failed to parse or open.
            return Fail(i + 1 == argc && error.empty() ? arg + " needs TYPE:NAME=FILE" : error);
        }
        if (arg == "--piece") {
            // Token numbers count from 1, so `--piece 3` adds to tokenAssets[2].
            streams.tokenAssets[piece - 1].push_back(std::move(asset));
        } else {
            (arg == "--env" ? streams.environmentAssets : streams.piecesAssets).push_back(std::move(asset));
        }
    }
    // The streams are built in memory first, so a failure up to here leaves the output directory
    // untouched.
    if (!Tools::WriteBoardLevelStreams(streams, theme, languages, files, error)) {
        return Fail(error);
    }
    for (const Tools::StreamFile& file : files) {
        const std::filesystem::path path = outDir / file.path;
        // A stream's path may lie in subdirectories of OUTDIR; those that exist already are left
        // alone.
        std::filesystem::create_directories(path.parent_path());
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(file.bytes.data()), static_cast<std::streamsize>(file.bytes.size()));
        // A failed open leaves the stream in a failed state, so this one test covers opening and
        // writing.
        if (!out) {
            return Fail("cannot write '" + path.string() + "'");
        }
    }
    std::printf("%s: %zu entities in %zu streams\n", outDir.c_str(), level.size(), files.size());
    return 0;
}
