/*
 * Runs the cut-scene block of a speech line: Begin copies and registers the binary, Process polls
 * until no cut-scene runs, and Abort stops it early. mHandedOver records whether the buffer is
 * registered, so Release can be called again without harm.
 */
#include "audio/game/speech_cutscene_handler.h"

#include <cstring>

#include "world/cutscene_services.h"

using CorvelHandler = SpeechUserDataHandler::CorvelHandler;

bool CorvelHandler::Begin(const void* data, std::size_t size) {
    // An earlier block's binary is taken back first, because the copy below overwrites the buffer
    // and size it was registered with.
    Release();
    mActive = false;
    // Testing the lower bound first keeps the subtraction from wrapping; 4 to 2,052 bytes pass, so
    // an empty sequence is accepted.
    if (data == nullptr || size < kHashBytes || size - kHashBytes > kMaxSequenceBytes) {
        return false;
    }
    iCutsceneServices* const cutscenes = Service<iCutsceneServices>::Get();
    if (cutscenes == nullptr) {
        return false;
    }
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    mHash = static_cast<std::uint32_t>(bytes[0]) << 24 | static_cast<std::uint32_t>(bytes[1]) << 16 |
            static_cast<std::uint32_t>(bytes[2]) << 8 | static_cast<std::uint32_t>(bytes[3]);
    mSize = static_cast<std::uint32_t>(size - kHashBytes);
    std::memcpy(mBuffer, bytes + kHashBytes, mSize);
    cutscenes->SequenceBinaryInit(mBuffer, mSize);
    // Set before the request, or the Release on refusal would return early and leave the binary
    // registered.
    mHandedOver = true;
    if (!cutscenes->RequestCutsceneByHash(mHash, true, true)) {
        Release();
        return false;
    }
    mActive = true;
    return true;
}

bool CorvelHandler::Process() {
    if (!mActive) {
        return false;
    }
    const iCutsceneServices* const cutscenes = Service<iCutsceneServices>::Get();
    if (cutscenes == nullptr || !cutscenes->IsIGCRunning()) {
        mActive = false;
        Release();
        return false;
    }
    return true;
}

void CorvelHandler::Abort() {
    if (iCutsceneServices* cutscenes = Service<iCutsceneServices>::Get(); cutscenes != nullptr && mActive) {
        cutscenes->StopRunningSequenceByHash(mHash);
    }
    mActive = false;
    Release();
}

void CorvelHandler::Release() {
    if (!mHandedOver) {
        return;
    }
    mHandedOver = false;
    if (iCutsceneServices* cutscenes = Service<iCutsceneServices>::Get()) {
        cutscenes->SequenceBinaryDeInit(mBuffer, mSize);
    }
}
