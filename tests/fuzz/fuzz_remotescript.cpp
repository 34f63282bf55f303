// Remote scripts, as `vantor` and `vantor-minigame` read them from a file or standard input: any text parsed;
// a script taken is played for a few hundred frames on all four remotes, its position written and sought back
// on a second copy, and from there both play on the same, hearing the same trace.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "programs/play/remote_script.h"

namespace {

bool SameSample(const Host::Wpad::Sample& a, const Host::Wpad::Sample& b) {
    return a.buttons == b.buttons && std::memcmp(a.acc, b.acc, sizeof a.acc) == 0 &&
           std::memcmp(a.pos, b.pos, sizeof a.pos) == 0 && a.dpdValid == b.dpdValid;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 65536) {
        return 0;
    }
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Vant::RemoteScript script;
    std::string error;
    if (!script.Parse(text, &error)) {
        if (error.empty()) {
            std::abort();  // refused without a reason
        }
        return 0;
    }
    Vant::RemoteScript copy;
    if (!copy.Parse(text, &error)) {
        std::abort();
    }
    for (int frame = 0; frame < 400 && !script.Done(); ++frame) {
        if (frame == 150) {
            if (!copy.Seek(script.Position())) {
                std::abort();  // its own position refused
            }
        }
        for (std::int32_t c = 0; c < Vant::RemoteScript::kRemotes; ++c) {
            const Host::Wpad::Sample sample = script.Next(c);
            if (frame >= 150 && !SameSample(sample, copy.Next(c))) {
                std::abort();  // the copy sought to the position plays otherwise
            }
        }
        // Trace is heard once both play: a position carries no trace an until step heard before it.
        if (frame >= 150) {
            const std::string_view heard = text.substr((frame * 7) % (text.size() + 1), 24);
            script.Hear(heard);
            copy.Hear(heard);
        }
        for (const std::string& picture : script.TakePictures()) {
            if (picture.empty() || picture.size() > Vant::RemoteScript::kMaxPictureName) {
                std::abort();
            }
        }
        static_cast<void>(script.TakeUnheard());
        static_cast<void>(copy.TakePictures());
        static_cast<void>(copy.TakeUnheard());
    }
    return 0;
}
