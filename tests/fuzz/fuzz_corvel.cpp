// Cut-scene inputs from data: the first byte picks a command text (an entity or WORLD reference with an
// offset, split in place), a data value split at a chosen separator, or a speech line's cut-scene block
// handed to a live cut-scene manager and run for a few steps. Every text is copied with its terminator, so
// a parser that reads past it reads past the copy.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "audio/game/speech_cutscene_handler.h"
#include "world/CorvelIGC/corvel_manager.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::uint8_t mode = data[0] % 3;
    const std::uint8_t* body = data + 1;
    const std::size_t bodySize = size - 1;
    if (mode == 0 || mode == 1) {
        std::vector<char> text(body, body + bodySize);
        text.push_back('\0');
        if (mode == 0) {
            cMatrix m;
            m.BuildIdentity();
            (void)NQCorvelActor::GetCmdReferenceAndOffset(text.data(), m);
        } else if (text.size() > 1) {  // a separator and a text, maybe empty
            const char separator = text[0];
            char* rest = text.data() + 1;
            while (*rest != '\0') {
                char* value = nullptr;
                NQCorvelScriptedEvents::ExtractDataValue(rest, separator, value, rest);
            }
        }
        return 0;
    }
    static NQCorvelManager* const manager = new NQCorvelManager();
    SpeechUserDataHandler::CorvelHandler handler;
    // The block goes in through a buffer of its own size only.
    const std::vector<std::uint8_t> block(body, body + bodySize);
    if (handler.Begin(block.empty() ? nullptr : block.data(), block.size())) {
        for (int i = 0; i < 4 && handler.Process(); ++i) {
            manager->Process();
        }
        handler.Abort();
    }
    return 0;
}
