// Cut-scene inputs from data: the first byte picks a command text (an entity or WORLD reference with an
// offset, split in place), a data value split at a chosen separator, a speech line's cut-scene block handed
// to a live cut-scene manager and run for a few steps, or a raw sequence binary parsed and, when it loads,
// played to its end under recording components. Every text is copied with its terminator, so a parser that
// reads past it reads past the copy; a binary is copied into a buffer of its own size.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "animation/tests/corvel_recording.h"
#include "audio/game/speech_cutscene_handler.h"
#include "world/corvel_igc/corvel_manager.h"

namespace {

// Long enough for any sequence the fuzzer can write to end: 4096 bytes of waits hold at most 512 of them.
constexpr int kCorvelFuzzSteps = 400;
constexpr float kCorvelFuzzStep = 0.25f;

void CorvelFuzzPlay(const std::uint8_t* body, std::size_t size) {
    std::vector<std::uint8_t> bin(body, body + size);
    CorvelRecording::Manager manager;
    QV::Corvel::SequenceBin* parsed = manager.ParseSequenceBin(bin.empty() ? nullptr : bin.data(), bin.size());
    if (parsed == nullptr) {
        return;
    }
    QV::Corvel::Sequence* sequence = manager.StartSequenceFromBinary(parsed);
    for (int i = 0; i < kCorvelFuzzSteps && sequence != nullptr && sequence->IsRunning(); ++i) {
        manager.Step(kCorvelFuzzStep);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::uint8_t mode = data[0] % 4;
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
    if (mode == 3) {
        CorvelFuzzPlay(body, bodySize);
        return 0;
    }
    static NQCorvelManager* const manager = new NQCorvelManager();
    if (QV::Corvel::CorvelCore::smpInterface != &manager->Core()) {
        // A played binary's recording manager had the runtime: the game's manager takes it back.
        (void)manager->Initialize(&manager->Core(), &manager->Math(), &manager->m_CreationInterface,
                                  &manager->m_AudioManager, &manager->m_ScriptedEvents, &manager->m_ScreenFx);
    }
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
