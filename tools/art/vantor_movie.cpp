// Our movies, painted and coded as VP6 key frames at 25 a second:
//   vantor-movie [--art FOLDER] [--fonts FOLDER] [--frames N] [--soundtrack STREAM] [--sheet SHEET.png] OUT NAME
// NAME is the movie's file name without ".vp6" (DunmoorLogo, VantorLogo, BG, BG_loop, PassportExplanation,
// Passport<board>). The title's movies draw the board from FOLDER/board_tellus.art; the logos' text is set in
// the DejaVu faces. --sheet also writes every frame, small, on one picture to look at.
#include <charconv>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "tools/art/art_output.h"
#include "tools/art/art_source.h"
#include "tools/art/movie_scenes.h"
#include "tools/formats/movie_soundtrack.h"
#include "tools/formats/movie_writer.h"
#include "tools/formats/vp6_encoder.h"
#include "tools/formats/whole_file.h"

namespace {

constexpr std::uint32_t kFps = 25;
// At 25 frames a second this caps a movie at 120 seconds.
constexpr int kMaxFrames = 3000;

// Returns the exit code 1 along with the message, so main can end with `return Fail(...)`. Wrong
// usage exits with 2 instead.
int Fail(const std::string& message) {
    std::cerr << "vantor-movie: " << message << "\n";
    return 1;
}

// Each frame a tenth of its size, eight to a row.
Art::Canvas ContactSheet(const std::vector<Art::Canvas>& frames) {
    constexpr std::uint32_t kColumns = 8;
    // One pixel is taken from each block of 4 by 4, with no averaging, so each side of a thumbnail
    // is a quarter of the frame's.
    constexpr std::uint32_t kScale = 4;
    const std::uint32_t w = Art::kMovieWidth / kScale;
    const std::uint32_t h = Art::kMovieHeight / kScale;
    // Rounds up so that a part-filled last row still gets its height: 25 frames give (25 + 7) / 8
    // = 4 rows. Cells without a frame keep the black the sheet starts with.
    const auto rows = static_cast<std::uint32_t>((frames.size() + kColumns - 1) / kColumns);
    Art::Canvas sheet(kColumns * w, rows * h, {0, 0, 0, 255});
    for (std::size_t i = 0; i < frames.size(); ++i) {
        // Frames run left to right, then down: frame 10 lands in column 2 of row 1.
        const auto col = static_cast<std::uint32_t>(i % kColumns);
        const auto row = static_cast<std::uint32_t>(i / kColumns);
        for (std::uint32_t y = 0; y < h; ++y) {
            for (std::uint32_t x = 0; x < w; ++x) {
                sheet.Set(col * w + x, row * h + y, frames[i].At(x * kScale, y * kScale));
            }
        }
    }
    return sheet;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string art = "data/demo/art";
    std::string fonts = "/usr/share/fonts/truetype/dejavu";
    std::string soundtrack;
    std::string sheetPath;
    int frames = 25;
    std::vector<std::string> positional;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // An option given as the last word has no value to take, so it falls through to the "--"
        // branch below and is refused there.
        const bool hasValue = i + 1 < args.size();
        if (arg == "--art" && hasValue) {
            art = args[++i];
        } else if (arg == "--fonts" && hasValue) {
            fonts = args[++i];
        } else if (arg == "--soundtrack" && hasValue) {
            soundtrack = args[++i];
        } else if (arg == "--sheet" && hasValue) {
            sheetPath = args[++i];
        } else if (arg == "--frames" && hasValue) {
            const std::string& text = args[++i];
            // from_chars stops at the first character that is no digit, so the end has to be
            // compared as well: "25x" parses as 25 but leaves the x over. The range test then
            // refuses 0 and negative counts.
            const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), frames);
            if (ec != std::errc{} || end != text.data() + text.size() || frames < 1 || frames > kMaxFrames) {
                return Fail("--frames takes a count from 1 to " + std::to_string(kMaxFrames));
            }
        } else if (arg.starts_with("--")) {
            return Fail("'" + arg + "' is no option of ours, or lacks its value");
        } else {
            positional.push_back(arg);
        }
    }
    // Options and the two names may come in any order, since the loop sorts them apart. OUT is the
    // first bare word and NAME the second.
    if (positional.size() != 2) {
        std::cerr << "usage: vantor-movie [--art FOLDER] [--fonts FOLDER] [--frames N] [--soundtrack STREAM] "
                     "[--sheet SHEET.png] OUT NAME\n";
        return 2;
    }
    const std::string& out = positional[0];
    const std::string& name = positional[1];
    // Checked before the soundtrack, fonts or board are read, so a mistyped name is reported
    // first.
    if (!Art::KnownMovie(name)) {
        return Fail("no movie of ours is called '" + name + "'");
    }
    std::string error;
    std::vector<Tools::SoundtrackChunk> sound;
    // Without --soundtrack the chunk list stays empty and is handed to the movie writer that way.
    if (!soundtrack.empty()) {
        std::vector<std::uint8_t> stream;
        if (!Tools::ReadWholeFile(soundtrack, stream)) {
            return Fail(soundtrack + ": cannot be read");
        }
        // The chunks are placed by the same frame rate that KeyFrameMovie gets below. The two have
        // to agree for sound and picture to keep step.
        if (!Tools::PlaceSoundtrack(stream, kFps, sound, error)) {
            return Fail(soundtrack + ": " + error);
        }
    }
    Art::Fonts faces;
    if (!faces.Open(fonts, error)) {
        return Fail(error);
    }
    std::unique_ptr<Art::Canvas> board;
    // The board source is read and drawn for just the movies that show it, so the others can be
    // made without the art folder.
    if (Art::MovieShowsBoard(name)) {
        const std::string source = art + "/board_tellus.art";
        std::ifstream in(source, std::ios::binary);
        if (!in) {
            return Fail(source + ": cannot be read");
        }
        const std::string text(std::istreambuf_iterator<char>(in), {});
        board = Art::DrawSource(source, text, faces, error);
        if (board == nullptr) {
            return Fail(error);
        }
        board->Transpose();  // the source turns it for the board model's texture; we show it as drawn
    }
    // Holds plain pointers: `faces` and `board` must outlive the painting loop, and the board
    // pointer is null for a movie that does not show it.
    const Art::MovieSources sources{&faces, board.get()};
    std::vector<std::vector<std::uint8_t>> pictures;
    std::vector<Art::Canvas> painted;
    // Each frame starts from a fresh opaque black canvas, so nothing carries over from the one
    // before. The painter gets both the index and the total count, and the first failure ends the
    // run before any output is opened.
    for (int i = 0; i < frames; ++i) {
        Art::Canvas canvas(Art::kMovieWidth, Art::kMovieHeight, {0, 0, 0, 255});
        if (!Art::PaintMovieFrame(name, i, frames, sources, canvas, error)) {
            return Fail(error);
        }
        const Tools::YuvPicture yuv = Tools::YuvFromRgba(canvas.Pixels().data(), static_cast<int>(canvas.Width()),
                                                         static_cast<int>(canvas.Height()));
        pictures.push_back(Tools::Vp6KeyFrame(yuv));
        // Canvases are kept at full size, so they are held just when a sheet was asked for. The
        // move comes last because it empties the canvas that the colour conversion above still
        // reads.
        if (!sheetPath.empty()) {
            painted.push_back(std::move(canvas));
        }
    }
    const std::vector<std::uint8_t> movie =
        Tools::KeyFrameMovie(Art::kMovieWidth, Art::kMovieHeight, kFps, pictures, sound);
    std::ofstream file(out, std::ios::binary);
    // Writing to a stream that failed to open fails too, so this one test covers both a bad path
    // and a failed write.
    if (!file.write(reinterpret_cast<const char*>(movie.data()), static_cast<std::streamsize>(movie.size()))) {
        return Fail(out + ": cannot be written");
    }
    // The sheet comes after the movie, so when the sheet cannot be written the run exits with 1
    // but the movie file is already there.
    if (!sheetPath.empty() && !Art::WritePicture(ContactSheet(painted), sheetPath, error)) {
        return Fail(error);
    }
    std::cout << out << ": " << frames << " frames, " << movie.size() << " bytes\n";
    return 0;
}
