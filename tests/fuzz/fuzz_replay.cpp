// Replays the saved corpus of every fuzz target, so that each input that ever found a fault keeps
// being run by the ordinary tests (under the sanitizers of the CI build).
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// Runs saved inputs through the fuzz targets in one ordinary process, without a fuzzing engine.
// Each target has an entry point under its own name, so that they can be linked together, and a
// table pairs it with the corpus folder that main reads from the root given on the command line. A
// fault shows as a trap, an abort or a sanitizer report that ends the process, not as a return
// value. Since the process is shared, static state set up by one target is still there when the
// next one runs.
extern "C" int FuzzBigTestOneInput(const std::uint8_t* data, std::size_t size);
extern "C" int FuzzRpkTestOneInput(const std::uint8_t* data, std::size_t size);
extern "C" int FuzzStreamTestOneInput(const std::uint8_t* data, std::size_t size);
extern "C" int FuzzTxTestOneInput(const std::uint8_t* data, std::size_t size);
extern "C" int FuzzTtfTestOneInput(const std::uint8_t* data, std::size_t size);
extern "C" int FuzzLinesTestOneInput(const std::uint8_t* data, std::size_t size);
extern "C" int FuzzColassetTestOneInput(const std::uint8_t* data, std::size_t size);
extern "C" int FuzzArchiveTestOneInput(const std::uint8_t* data, std::size_t size);
extern "C" int FuzzBoardsaveTestOneInput(const std::uint8_t* data, std::size_t size);
extern "C" int FuzzBoardtableTestOneInput(const std::uint8_t* data, std::size_t size);
extern "C" int FuzzStringsTestOneInput(const std::uint8_t* data, std::size_t size);
extern "C" int FuzzValuesTestOneInput(const std::uint8_t* data, std::size_t size);
extern "C" int FuzzChunksTestOneInput(const std::uint8_t* data, std::size_t size);
// On its first input under the size limit this target sets the disc root and a simulated clock for
// the whole process and starts the file layer if it is not up yet. Targets later in the table
// therefore run after those settings were made.
extern "C" int FuzzParseTestOneInput(const std::uint8_t* data, std::size_t size);
extern "C" int FuzzTerminalTestOneInput(const std::uint8_t* data, std::size_t size);
extern "C" int FuzzShapeTestOneInput(const std::uint8_t* data, std::size_t size);
extern "C" int FuzzSavefileTestOneInput(const std::uint8_t* data, std::size_t size);
// The harness writes the checksum itself, so a saved input is the image's body and not a complete
// save file.
extern "C" int FuzzProfileTestOneInput(const std::uint8_t* data, std::size_t size);
extern "C" int FuzzLevelTestOneInput(const std::uint8_t* data, std::size_t size);
extern "C" int FuzzModelTestOneInput(const std::uint8_t* data, std::size_t size);
extern "C" int FuzzMovieTestOneInput(const std::uint8_t* data, std::size_t size);
extern "C" int FuzzFepackageTestOneInput(const std::uint8_t* data, std::size_t size);
extern "C" int FuzzFewidestringTestOneInput(const std::uint8_t* data, std::size_t size);
extern "C" int FuzzEntityTestOneInput(const std::uint8_t* data, std::size_t size);
extern "C" int FuzzBoardlevelTestOneInput(const std::uint8_t* data, std::size_t size);
extern "C" int FuzzBnavTestOneInput(const std::uint8_t* data, std::size_t size);
extern "C" int FuzzCmapTestOneInput(const std::uint8_t* data, std::size_t size);
extern "C" int FuzzSubtitlesTestOneInput(const std::uint8_t* data, std::size_t size);
// Returns without testing anything when the font managers cannot be started, which replay cannot
// tell from a normal run.
extern "C" int FuzzOrvikfontTestOneInput(const std::uint8_t* data, std::size_t size);
extern "C" int FuzzTextlayoutTestOneInput(const std::uint8_t* data, std::size_t size);
extern "C" int FuzzLightmodTestOneInput(const std::uint8_t* data, std::size_t size);
extern "C" int FuzzRcbTestOneInput(const std::uint8_t* data, std::size_t size);
extern "C" int FuzzClipTestOneInput(const std::uint8_t* data, std::size_t size);
extern "C" int FuzzVtsTestOneInput(const std::uint8_t* data, std::size_t size);
// Keeps one static manager for the whole process and must leave it empty after each input, or the
// next file would start with slots already in use.
extern "C" int FuzzNavTestOneInput(const std::uint8_t* data, std::size_t size);
extern "C" int FuzzCorvelTestOneInput(const std::uint8_t* data, std::size_t size);
extern "C" int FuzzAnimTestOneInput(const std::uint8_t* data, std::size_t size);
extern "C" int FuzzGxstreamTestOneInput(const std::uint8_t* data, std::size_t size);
extern "C" int FuzzSndheaderTestOneInput(const std::uint8_t* data, std::size_t size);
// Takes two blocks of 1 MiB from the console memory arena and keeps them until the process ends,
// so other targets that draw on that arena share what remains.
extern "C" int FuzzPyraTestOneInput(const std::uint8_t* data, std::size_t size);
extern "C" int FuzzGroperTestOneInput(const std::uint8_t* data, std::size_t size);
extern "C" int FuzzTokensTestOneInput(const std::uint8_t* data, std::size_t size);
extern "C" int FuzzGropertextTestOneInput(const std::uint8_t* data, std::size_t size);
extern "C" int FuzzSndbankTestOneInput(const std::uint8_t* data, std::size_t size);
extern "C" int FuzzSndstreamTestOneInput(const std::uint8_t* data, std::size_t size);
extern "C" int FuzzSndlayer3TestOneInput(const std::uint8_t* data, std::size_t size);
extern "C" int FuzzSndxaTestOneInput(const std::uint8_t* data, std::size_t size);
extern "C" int FuzzSndmtTestOneInput(const std::uint8_t* data, std::size_t size);
extern "C" int FuzzSndstretchTestOneInput(const std::uint8_t* data, std::size_t size);
extern "C" int FuzzSndfxpresetTestOneInput(const std::uint8_t* data, std::size_t size);
extern "C" int FuzzSndpathmapTestOneInput(const std::uint8_t* data, std::size_t size);
extern "C" int FuzzSndprojectTestOneInput(const std::uint8_t* data, std::size_t size);
extern "C" int FuzzSndcategoryTestOneInput(const std::uint8_t* data, std::size_t size);
extern "C" int FuzzSndmixerTestOneInput(const std::uint8_t* data, std::size_t size);
extern "C" int FuzzSnduserdataTestOneInput(const std::uint8_t* data, std::size_t size);
extern "C" int FuzzSndstreamingbankTestOneInput(const std::uint8_t* data, std::size_t size);
extern "C" int FuzzSpeechTestOneInput(const std::uint8_t* data, std::size_t size);
extern "C" int FuzzSpeechdataTestOneInput(const std::uint8_t* data, std::size_t size);
extern "C" int FuzzCadTestOneInput(const std::uint8_t* data, std::size_t size);
extern "C" int FuzzDiscidTestOneInput(const std::uint8_t* data, std::size_t size);
extern "C" int FuzzIconTestOneInput(const std::uint8_t* data, std::size_t size);
extern "C" int FuzzWiiwavTestOneInput(const std::uint8_t* data, std::size_t size);
extern "C" int FuzzHomemenuTestOneInput(const std::uint8_t* data, std::size_t size);
extern "C" int FuzzSpeechassetTestOneInput(const std::uint8_t* data, std::size_t size);
extern "C" int FuzzVp6libavTestOneInput(const std::uint8_t* data, std::size_t size);
extern "C" int FuzzRemotescriptTestOneInput(const std::uint8_t* data, std::size_t size);
extern "C" int FuzzCommandlineTestOneInput(const std::uint8_t* data, std::size_t size);
extern "C" int FuzzUnparsedTestOneInput(const std::uint8_t* data, std::size_t size);
extern "C" int FuzzDolTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

// Ties a corpus folder to the function that takes its files.
struct FuzzTarget {
    // A folder name relative to the corpus root, also printed when that folder yields no files.
    const char* corpus;
    // Has the signature libFuzzer calls. The data is read-only and belongs to the caller, so a
    // target that needs to write must make its own copy.
    int (*run)(const std::uint8_t*, std::size_t);
};

// Targets run in this order. A new target needs its declaration above, a row here and a corpus
// folder with at least one file; without the row its corpus is never replayed, and without the
// files the whole run fails.
const FuzzTarget kTargets[] = {
    {"big", FuzzBigTestOneInput},
    {"rpk", FuzzRpkTestOneInput},
    {"stream", FuzzStreamTestOneInput},
    {"tx", FuzzTxTestOneInput},
    {"ttf", FuzzTtfTestOneInput},
    {"lines", FuzzLinesTestOneInput},
    {"colasset", FuzzColassetTestOneInput},
    {"archive", FuzzArchiveTestOneInput},
    {"boardsave", FuzzBoardsaveTestOneInput},
    {"boardtable", FuzzBoardtableTestOneInput},
    {"strings", FuzzStringsTestOneInput},
    {"values", FuzzValuesTestOneInput},
    {"chunks", FuzzChunksTestOneInput},
    {"parse", FuzzParseTestOneInput},
    {"terminal", FuzzTerminalTestOneInput},
    {"shape", FuzzShapeTestOneInput},
    {"savefile", FuzzSavefileTestOneInput},
    {"profile", FuzzProfileTestOneInput},
    {"level", FuzzLevelTestOneInput},
    {"model", FuzzModelTestOneInput},
    {"movie", FuzzMovieTestOneInput},
    {"fepackage", FuzzFepackageTestOneInput},
    {"fewidestring", FuzzFewidestringTestOneInput},
    {"entity", FuzzEntityTestOneInput},
    {"boardlevel", FuzzBoardlevelTestOneInput},
    {"bnav", FuzzBnavTestOneInput},
    {"cmap", FuzzCmapTestOneInput},
    {"subtitles", FuzzSubtitlesTestOneInput},
    {"orvikfont", FuzzOrvikfontTestOneInput},
    {"textlayout", FuzzTextlayoutTestOneInput},
    {"lightmod", FuzzLightmodTestOneInput},
    {"rcb", FuzzRcbTestOneInput},
    {"clip", FuzzClipTestOneInput},
    {"vts", FuzzVtsTestOneInput},
    {"nav", FuzzNavTestOneInput},
    {"corvel", FuzzCorvelTestOneInput},
    {"anim", FuzzAnimTestOneInput},
    {"gxstream", FuzzGxstreamTestOneInput},
    {"sndheader", FuzzSndheaderTestOneInput},
    {"pyra", FuzzPyraTestOneInput},
    {"groper", FuzzGroperTestOneInput},
    {"tokens", FuzzTokensTestOneInput},
    {"gropertext", FuzzGropertextTestOneInput},
    {"sndbank", FuzzSndbankTestOneInput},
    {"sndstream", FuzzSndstreamTestOneInput},
    {"sndlayer3", FuzzSndlayer3TestOneInput},
    {"sndxa", FuzzSndxaTestOneInput},
    {"sndmt", FuzzSndmtTestOneInput},
    {"sndstretch", FuzzSndstretchTestOneInput},
    {"sndfxpreset", FuzzSndfxpresetTestOneInput},
    {"sndpathmap", FuzzSndpathmapTestOneInput},
    {"sndproject", FuzzSndprojectTestOneInput},
    {"sndcategory", FuzzSndcategoryTestOneInput},
    {"sndmixer", FuzzSndmixerTestOneInput},
    {"snduserdata", FuzzSnduserdataTestOneInput},
    {"sndstreamingbank", FuzzSndstreamingbankTestOneInput},
    {"speech", FuzzSpeechTestOneInput},
    {"speechdata", FuzzSpeechdataTestOneInput},
    {"cad", FuzzCadTestOneInput},
    {"discid", FuzzDiscidTestOneInput},
    {"icon", FuzzIconTestOneInput},
    {"wiiwav", FuzzWiiwavTestOneInput},
    {"homemenu", FuzzHomemenuTestOneInput},
    {"speechasset", FuzzSpeechassetTestOneInput},
    {"vp6libav", FuzzVp6libavTestOneInput},
    {"remotescript", FuzzRemotescriptTestOneInput},
    {"commandline", FuzzCommandlineTestOneInput},
    {"unparsed", FuzzUnparsedTestOneInput},
    {"dol", FuzzDolTestOneInput},
};

}  // namespace

// Exits with 2 on wrong usage, 1 when some target had no saved input, and 0 otherwise.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_replay CORPUS_ROOT\n");
        return 2;
    }
    // Counts targets without a corpus, not failing inputs, since a failing input ends the process
    // on the spot.
    int failures = 0;
    for (const FuzzTarget& target : kTargets) {
        const std::filesystem::path dir = std::filesystem::path(argv[1]) / target.corpus;
        // With an error code the iterator does not throw when the folder cannot be opened; it
        // equals the end iterator, so the list stays empty and the case is handled with that of an
        // empty folder.
        std::error_code ec;
        std::vector<std::filesystem::path> files;
        // Looks at the folder itself and not at subfolders. The order of entries is unspecified,
        // so files may be replayed in another order on another machine.
        for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
            if (entry.is_regular_file()) {
                files.push_back(entry.path());
            }
        }
        // An empty corpus counts as a failure, because a wrong root or a misspelt folder name
        // would otherwise pass without testing anything.
        if (files.empty()) {
            std::fprintf(stderr, "%s: no saved corpus in %s\n", target.corpus, dir.c_str());
            ++failures;
            // The remaining targets still run, so one pass names each missing corpus.
            continue;
        }
        for (const auto& file : files) {
            // Binary mode keeps the bytes exactly as saved, with no newline translation on
            // platforms that do it.
            std::ifstream in(file, std::ios::binary);
            // The extra parentheses around the first argument are needed: without them the line
            // would declare a function instead of a vector.
            const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            // The result is dropped because it carries no verdict. An empty file arrives with size
            // 0 and perhaps a null pointer, so a target has to check the size before it reads.
            target.run(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
        }
    }
    // The count is reduced to 0 or 1, since an exit status may keep just its low eight bits and
    // 256 failures would then look like success.
    return failures == 0 ? 0 : 1;
}
