#include "platform/gx/frame_capture.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/gx/frame_hold.h"
#include "platform/gx/frame_skip.h"
#include "platform/gx/png_image.h"
#include "platform/gx/rasteriser.h"
#include "platform/os/host_allocator.h"

namespace Host {
namespace {

// A frame whose picture is not written is drawn only when something later reads what it draws. Its
// commands are kept until its display copy, then wait for the next frame, which tells whether the frame
// buffer it leaves and the textures it copies to are read.
struct Capture {
    std::string directory;  // empty: frames are drawn, not written
    std::uint32_t every = 1;
    std::uint32_t first = 0;          // the number of the first picture
    std::vector<std::uint32_t> only;  // when not empty, the only frames written, ascending
    std::vector<std::string> named;   // the names the next frame is written under as well
    std::uint32_t frames = 0;
    std::uint32_t written = 0;
    std::uint32_t drawn = 0;
    GXRasteriser rasteriser;
    std::vector<std::uint32_t> frame;      // the commands since the last display copy
    std::vector<std::uint32_t> held;       // a frame not written, waiting for the next
    std::vector<std::uint8_t> heldCopies;  // what it reads from memory, as it was in its own frame
    bool holding = false;
    GXArrayBases arrays;       // as the commands so far leave them
    GXArrayBases frameArrays;  // at the start of the frame
    GXFrameReach reach;
    GXFrameReach::Frame heldReach;
    GXCall call{GXOp::DrawDone, {}};  // reused: a command costs no allocation
};

std::unique_ptr<Capture> gCapture;

void RunFrame(Capture& c, const std::vector<std::uint32_t>& words, bool draw) {
    c.drawn += draw ? 1 : 0;
    // An undrawn frame's copies are not read either: its display is not written, and each of its texture
    // copies is copied to again before anything samples it.
    c.rasteriser.SetCopyPixels(draw);
    ForEachCommand(words, [&c, draw](GXOp op, std::span<const std::uint32_t> args) {
        if (!draw && IsDrawingCommand(op)) {
            return;
        }
        c.call.op = op;
        c.call.args.assign(args.begin(), args.end());
        static_cast<void>(c.rasteriser.Run(c.call));
    });
    c.rasteriser.SetCopyPixels(true);
}

void EndFrame(Capture& c) {
    const std::uint32_t number = c.first + c.frames++;
    const GXFrameReach::Frame reach = c.reach.EndFrame();
    if (c.holding) {
        std::vector<GXRasteriser::MemoryRange> memory = GXRasteriser::ConsoleMemory();
        memory.push_back({c.heldCopies.data(), c.heldCopies.size()});
        c.rasteriser.LimitMemory(std::move(memory));
        RunFrame(c, c.held, !DrawingUnread(c.heldReach, reach));
        c.rasteriser.LimitMemory(GXRasteriser::ConsoleMemory());
        c.holding = false;
    }
    GXArrayBases start = c.frameArrays;
    c.frameArrays = c.arrays;
    const bool numbered =
        c.only.empty() ? number % c.every == 0 : std::binary_search(c.only.begin(), c.only.end(), number);
    if (numbered || !c.named.empty()) {
        RunFrame(c, c.frame, true);
        if (numbered && !c.directory.empty()) {
            char name[32];
            std::snprintf(name, sizeof name, "frame_%06u.png", number);
            if (WritePng((std::filesystem::path(c.directory) / name).string(), c.rasteriser.Display())) {
                ++c.written;
            }
        }
        for (const std::string& name : c.named) {
            if (WritePng((std::filesystem::path(c.directory) / (name + ".png")).string(), c.rasteriser.Display())) {
                ++c.written;
            }
        }
        c.named.clear();
    } else {
        // The next frame may write over what this one reads from memory before this one is drawn.
        HoldFrame(c.frame, start, GXRasteriser::ConsoleMemory(), c.held, c.heldCopies);
        c.heldReach = reach;
        c.holding = true;
    }
    c.frame.clear();  // keeps its room: no allocation once frames are alike
}

void Start(std::string directory, std::uint32_t every, std::uint32_t first) {
    gCapture = std::make_unique<Capture>();
    gCapture->directory = std::move(directory);
    gCapture->every = every == 0 ? 1 : every;
    gCapture->first = first;
    gCapture->rasteriser.LimitMemory(GXRasteriser::ConsoleMemory());
    gCapture->reach.LimitMemory(GXRasteriser::ConsoleMemory());
}

}  // namespace

bool StartFrameCapture(const std::string& directory, std::uint32_t every, std::uint32_t first) {
    const HostMemoryScope hostMemory;
    std::error_code error;
    std::filesystem::create_directories(directory, error);
    if (error || !std::filesystem::is_directory(directory, error)) {
        std::fprintf(stderr, "vantor: cannot write frames into %s: %s\n", directory.c_str(),
                     error ? error.message().c_str() : "not a directory");
        return false;
    }
    // A directory that takes no files would lose every frame without a word.
    if (::access(directory.c_str(), W_OK | X_OK) != 0) {
        std::fprintf(stderr, "vantor: cannot write frames into %s: %s\n", directory.c_str(), std::strerror(errno));
        return false;
    }
    Start(directory, every, first);
    return true;
}

void StartFrameDrawing(std::uint32_t every, std::uint32_t first) {
    const HostMemoryScope hostMemory;
    Start({}, every, first);
}

void WriteOnlyFrames(std::vector<std::uint32_t> numbers) {
    if (gCapture != nullptr) {
        const HostMemoryScope hostMemory;
        gCapture->only = std::move(numbers);
    }
}

bool WriteNextFrameAs(const std::string& name) {
    if (gCapture == nullptr || gCapture->directory.empty()) {
        return false;
    }
    const HostMemoryScope hostMemory;
    gCapture->named.push_back(name);
    return true;
}

void StopFrameCapture() {
    gCapture.reset();
}

std::uint32_t CapturedFrames() {
    return gCapture != nullptr ? gCapture->frames : 0;
}

std::uint32_t WrittenFrames() {
    return gCapture != nullptr ? gCapture->written : 0;
}

std::uint32_t DrawnFrames() {
    return gCapture != nullptr ? gCapture->drawn : 0;
}

void CaptureCommand(GXOp op, const std::uint8_t* args, std::uint32_t count) {
    if (gCapture == nullptr) {
        return;
    }
    AppendCommand(gCapture->frame, op, args, count);
    const std::vector<std::uint32_t>& words = gCapture->frame;
    gCapture->reach.See(op, std::span(words).last(count & 0xFFFFu));
    gCapture->arrays.See(op, std::span(words).last(count & 0xFFFFu));
    if (op == GXOp::CopyDisp) {
        EndFrame(*gCapture);
    }
}

}  // namespace Host
