#include "platform/gx/frame_capture.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>

#include "platform/gx/png_image.h"
#include "platform/gx/rasteriser.h"

namespace Host {
namespace {

struct Capture {
    std::string directory;
    std::uint32_t every = 1;
    std::uint32_t frames = 0;
    std::uint32_t written = 0;
    GXRasteriser rasteriser;
};

std::unique_ptr<Capture> gCapture;

}  // namespace

bool StartFrameCapture(const std::string& directory, std::uint32_t every) {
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
    gCapture = std::make_unique<Capture>();
    gCapture->directory = directory;
    gCapture->every = every == 0 ? 1 : every;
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

void CaptureCommand(GXOp op, const std::uint8_t* args, std::uint32_t count) {
    if (gCapture == nullptr) {
        return;
    }
    GXCall call{op, std::vector<std::uint32_t>(count)};
    if (count != 0) {
        std::memcpy(call.args.data(), args, static_cast<std::size_t>(count) * 4);
    }
    static_cast<void>(gCapture->rasteriser.Run(call));
    if (op != GXOp::CopyDisp) {
        return;
    }
    const std::uint32_t frame = gCapture->frames++;
    if (frame % gCapture->every != 0) {
        return;
    }
    char name[32];
    std::snprintf(name, sizeof name, "frame_%06u.png", frame);
    if (WritePng((std::filesystem::path(gCapture->directory) / name).string(), gCapture->rasteriser.Display())) {
        ++gCapture->written;
    }
}

}  // namespace Host
