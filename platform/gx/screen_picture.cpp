#include "platform/gx/screen_picture.h"

#include <cstdio>
#include <cstring>

#include "platform/gx/png_image.h"
#include "platform/os/host_allocator.h"

namespace Host {
namespace {

// Raw command words (header and arguments, as in the FIFO): the frame being drawn and the last shown.
// A copy that clears leaves the cleared picture to the next frame, so that frame starts with the clear.
struct Screen {
    std::vector<std::uint8_t> drawing;
    std::vector<std::uint8_t> shown;
    std::vector<std::uint8_t> clearColour;  // the last CopyClear
    std::vector<std::uint8_t> copySource;   // the last DispCopySrc
};

Screen gScreen;

// Every command of every run comes here: no array on the stack, which under AddressSanitizer would be poisoned
// and cleared again at each call.
void Append(std::vector<std::uint8_t>& to, GXOp op, const std::uint8_t* args, std::uint32_t count) {
    const std::uint32_t header = static_cast<std::uint32_t>(op) << 16 | (count & 0xFFFFu);
    const std::size_t bytes = static_cast<std::size_t>(count) * 4;
    const std::size_t at = to.size();
    to.resize(at + 4 + bytes);
    std::memcpy(to.data() + at, &header, 4);
    if (bytes != 0) {
        std::memcpy(to.data() + at + 4, args, bytes);
    }
}

}  // namespace

namespace {

// The commands that end a frame or that the next frame starts with, kept out of KeepScreenCommand's frame.
[[gnu::noinline]] void KeepFrameCommand(GXOp op, const std::uint8_t* args, std::uint32_t count) {
    if (op == GXOp::CopyClear) {
        gScreen.clearColour.clear();
        Append(gScreen.clearColour, op, args, count);
    } else if (op == GXOp::DispCopySrc) {
        gScreen.copySource.clear();
        Append(gScreen.copySource, op, args, count);
    } else {
        gScreen.shown.swap(gScreen.drawing);
        gScreen.drawing.clear();  // keeps its room: no allocation once frames are alike
        std::uint32_t clear = 0;
        if (count >= 3) {
            std::memcpy(&clear, args + 8, 4);
        }
        if (clear != 0) {
            gScreen.drawing.insert(gScreen.drawing.end(), gScreen.clearColour.begin(), gScreen.clearColour.end());
            gScreen.drawing.insert(gScreen.drawing.end(), gScreen.copySource.begin(), gScreen.copySource.end());
            Append(gScreen.drawing, op, args, count);
        }
    }
}

}  // namespace

void KeepScreenCommand(GXOp op, const std::uint8_t* args, std::uint32_t count) {
    Append(gScreen.drawing, op, args, count);
    if (op == GXOp::CopyClear || op == GXOp::DispCopySrc || op == GXOp::CopyDisp) {
        KeepFrameCommand(op, args, count);
    }
}

bool ScreenPicture(GXPicture& picture) {
    if (gScreen.shown.empty()) {
        return false;
    }
    const HostMemoryScope hostMemory;
    std::vector<GXCall> calls;
    if (!GXDecode(gScreen.shown.data(), gScreen.shown.data() + gScreen.shown.size(), calls)) {
        return false;
    }
    GXRasteriser rasteriser;
    rasteriser.LimitMemory(GXRasteriser::ConsoleMemory());
    static_cast<void>(rasteriser.Run(calls));
    picture = rasteriser.Display();
    return picture.width != 0;
}

bool WriteScreenPng(const std::string& path) {
    GXPicture picture;
    if (!ScreenPicture(picture)) {
        std::fprintf(stderr, "WriteScreenPng: %s: nothing has been shown\n", path.c_str());
        return false;
    }
    return WritePng(path, picture);
}

bool EncodeScreenPng(std::vector<std::uint8_t>& png) {
    GXPicture picture;
    return ScreenPicture(picture) && EncodePng(picture, png);
}

void ResetScreenPicture() {
    gScreen = Screen{};
}

}  // namespace Host
