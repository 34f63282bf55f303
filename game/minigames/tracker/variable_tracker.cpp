/*
 * Plays recorded inputs back into a game's own variables. A game registers variable addresses
 * under a stream name and names a recording with SetPlaybackFile; StartPlaybackRecord then checks
 * that recording in the asset handler and copies its header values once. From then on
 * UpdatePlaybackVariables copies one frame per call until the frames run out. Variables must be
 * registered in the order their data has in the recording, because offsets come only from summing
 * the registered sizes. Streams hold raw pointers to variables, names and recording data, so these
 * must outlive their use.
 */
#include "game/minigames/tracker/variable_tracker.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "foundation/core/service.h"
#include "foundation/image/byte_order.h"
#include "platform/os/os_report.h"

constinit cVariableTracker gVariableTracker;

namespace {

// The frame count is a big-endian 32-bit value in bytes 12 to 15, and the header values follow
// directly at 16. Nothing here reads the first 12 bytes.
constexpr std::uint32_t kFrameCountOffset = 12;
constexpr std::uint32_t kHeaderOffset = 16;

// Zero must stay out of this list: RegistrationFits divides by the width, and the loops over
// elements step by it and would not end.
[[nodiscard]] bool IsElementWidth(std::uint8_t width) {
    return width == 1 || width == 2 || width == 4 || width == 8;
}

// Copies size bytes of big-endian elements into host order.
void CopyConverted(void* to, const std::uint8_t* from, std::uint32_t size, std::uint32_t width) {
    auto* out = static_cast<std::uint8_t*>(to);
    if constexpr (std::endian::native == std::endian::big) {
        std::memcpy(out, from, size);
    } else {
        // Size must be a multiple of width, or the last element would run past both buffers. With
        // width 4, bytes 0 1 2 3 of each element land as 3 2 1 0.
        for (std::uint32_t at = 0; at < size; at += width) {
            for (std::uint32_t b = 0; b < width; ++b) {
                out[at + b] = from[at + width - 1 - b];
            }
        }
    }
}

[[nodiscard]] bool NameFits(const char* name) {
    return name != nullptr && std::strlen(name) <= cVariableTrackerStream::kMaxNameLength;
}

}  // namespace

// Resets only what marks the slot as free. The tables and counts keep their old contents until
// Init clears them for the next stream.
void cVariableTrackerStream::Create() {
    macStreamName[0] = '\0';
    meVariableTrackerStreamStatus = eVariableTrackerStreamStatus_Free;
}

void cVariableTrackerStream::Init(const char* name) {
    const std::size_t length = std::min<std::size_t>(std::strlen(name), kMaxNameLength);
    std::memcpy(macStreamName, name, length);
    macStreamName[length] = '\0';
    meVariableTrackerStreamStatus = eVariableTrackerStreamStatus_Unused;
    for (Variable& v : maTracked) {
        v = Variable{};
    }
    for (Variable& v : maHeader) {
        v = Variable{};
    }
    mPlayback = {};
    for (std::uint32_t& offset : maPlaybackOffsets) {
        offset = 0;
    }
    mpacPlaybackFileName = nullptr;
    muNumUpdatesRecorded = 0;
    muCurrentUpdateRecord = 0;
    muTotalTrackedVariableSize = 0;
    mu8NumTrackedVariables = 0;
    mu8NumHeaderVariables = 0;
    mu8NumPlaybackVariables = 0;
    mbPlaybackNextRun = false;
}

namespace {

// The name is compared as a pointer, not as text, so the same wording held at two addresses makes
// two variables.
int FindIn(const auto& table, std::uint32_t count, const void* variable, std::uint32_t size, const char* name) {
    for (std::uint32_t i = 0; i < count; ++i) {
        if (table[i].address == variable && table[i].name == name && table[i].size == size) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

[[nodiscard]] bool RegistrationFits(const char* stream, const char* name, std::uint32_t size, std::uint8_t elementWidth,
                                    eTrackedValue value) {
    // 255 is the most the one-byte size field of Variable can hold. The width is tested before the
    // remainder is taken, so a zero width never divides. 16 bytes of width 4 pass as four
    // elements; 10 bytes leave 2 over and are refused.
    if (size == 0 || size > 255 || !IsElementWidth(elementWidth) || size % elementWidth != 0) {
        OSReport("Variable tracker %s: %s of %u bytes is no whole number of %u-byte elements, ignored\n", stream,
                 name != nullptr ? name : "?", size, elementWidth);
        return false;
    }
    // IsTrackedValue reads one byte for a Bool and four for a Float, so with another width it
    // would judge the wrong bytes.
    if ((value == eTrackedValue::Bool && elementWidth != 1) || (value == eTrackedValue::Float && elementWidth != 4)) {
        OSReport("Variable tracker %s: %s is registered with %u-byte elements its kind of value cannot have, ignored\n",
                 stream, name != nullptr ? name : "?", elementWidth);
        return false;
    }
    return true;
}

// Goes through memcpy because the position need not be aligned: after a one-byte header variable
// at 16 the next value starts at 17.
[[nodiscard]] std::uint32_t RecordedU32(const std::uint8_t* at) {
    Image::BeU32 value;
    std::memcpy(&value, at, sizeof(value));
    return value.Get();
}

// Whether one recorded element is a value of its kind.
[[nodiscard]] bool IsTrackedValue(const std::uint8_t* element, eTrackedValue value) {
    switch (value) {
        case eTrackedValue::Bool:
            return element[0] <= 1;
        case eTrackedValue::Float:
            // The mask keeps the eight exponent bits. 1.0 is 0x3F800000 and passes, while
            // 0x7FC00000, a NaN, has them all set and fails.
            return (RecordedU32(element) & 0x7F800000u) != 0x7F800000u;  // neither infinite nor NaN
        case eTrackedValue::Bytes:
            break;
    }
    return true;
}

}  // namespace

int cVariableTrackerStream::FindTrackedVariable(const void* variable, std::uint32_t size, const char* name) const {
    return FindIn(maTracked, mu8NumTrackedVariables, variable, size, name);
}

int cVariableTrackerStream::FindHeaderVariable(const void* variable, std::uint32_t size, const char* name) const {
    return FindIn(maHeader, mu8NumHeaderVariables, variable, size, name);
}

void cVariableTrackerStream::SetIsRecordedVariable(void* variable, std::uint32_t size, const char* name,
                                                   std::uint8_t elementWidth, eTrackedValue value) {
    // A repeated registration and a full table are dropped without a message; only
    // RegistrationFits, which runs last, reports a refusal.
    if (FindTrackedVariable(variable, size, name) >= 0 || mu8NumTrackedVariables >= kMaxTrackedVariables ||
        !RegistrationFits(macStreamName, name, size, elementWidth, value)) {
        return;
    }
    maTracked[mu8NumTrackedVariables++] = {variable, name, static_cast<std::uint8_t>(size), elementWidth, value};
    muTotalTrackedVariableSize += size;
}

void cVariableTrackerStream::AddHeaderVariable(void* variable, std::uint32_t size, const char* name,
                                               std::uint8_t elementWidth, eTrackedValue value) {
    if (FindHeaderVariable(variable, size, name) >= 0 || mu8NumHeaderVariables >= kMaxHeaderVariables ||
        !RegistrationFits(macStreamName, name, size, elementWidth, value)) {
        return;
    }
    maHeader[mu8NumHeaderVariables++] = {variable, name, static_cast<std::uint8_t>(size), elementWidth, value};
}

std::uint32_t cVariableTrackerStream::HeaderSize() const {
    std::uint32_t total = 0;
    for (std::uint32_t i = 0; i < mu8NumHeaderVariables; ++i) {
        total += maHeader[i].size;
    }
    return total;
}

std::span<const std::uint8_t> cVariableTrackerStream::CheckedRecording(const cVariableTrackerStreamAssetHandler& assets,
                                                                       const char* file, bool withFrames) const {
    const std::span<const std::uint8_t> data = assets.GetStreamData(file);
    // A null pointer means either that no recording has this name or that one was loaded without
    // data. A null file name also ends here, so file is valid in the messages further down.
    if (data.data() == nullptr) {
        OSReport("Variable tracker %s: no recording \"%s\" is loaded, not started\n", macStreamName,
                 file != nullptr ? file : "");
        return {};
    }
    // Summed in 64 bits because the frame count comes from the file, and a huge one would wrap in
    // 32 bits and could pass the size test. With 4 header bytes and 100 frames of 17 bytes the sum
    // is 16 + 4 + 1700 = 1720.
    std::uint64_t needed = std::uint64_t{kHeaderOffset} + HeaderSize();
    // Data too short to contain the count is taken as 0 frames; it is still refused below, as
    // needed is at least 16.
    const std::uint32_t frames =
        withFrames && data.size() >= kHeaderOffset ? RecordedU32(data.data() + kFrameCountOffset) : 0;
    needed += std::uint64_t{frames} * muTotalTrackedVariableSize;
    if (data.size() < needed) {
        OSReport("Variable tracker %s: recording \"%s\" holds %zu bytes, its header and frames need %llu; refused\n",
                 macStreamName, file, data.size(), static_cast<unsigned long long>(needed));
        return {};
    }
    // Every offset below lies inside the sizes just checked.
    std::uint32_t at = kHeaderOffset;
    for (std::uint32_t i = 0; i < mu8NumHeaderVariables; ++i) {
        if (!ValuesFit(data, at, maHeader[i], 1, file)) {
            return {};
        }
        at += maHeader[i].size;
    }
    for (std::uint32_t i = 0; withFrames && i < mu8NumTrackedVariables; ++i) {
        // All frames of one variable lie together, so they are tested in one run. 32-bit offsets
        // suffice because the handler's sizes are 32-bit and needed did not exceed them.
        if (!ValuesFit(data, at, maTracked[i], frames, file)) {
            return {};
        }
        at += frames * maTracked[i].size;
    }
    return data;
}

bool cVariableTrackerStream::ValuesFit(std::span<const std::uint8_t> data, const std::uint32_t at,
                                       const Variable& variable, const std::uint32_t count, const char* file) const {
    if (variable.value == eTrackedValue::Bytes) {
        return true;
    }
    const std::uint64_t end = at + std::uint64_t{count} * variable.size;
    for (std::uint64_t element = at; element < end; element += variable.elementWidth) {
        if (!IsTrackedValue(data.data() + element, variable.value)) {
            OSReport("Variable tracker %s: recording \"%s\" holds a value %s cannot take at offset %llu; refused\n",
                     macStreamName, file, variable.name != nullptr ? variable.name : "?",
                     static_cast<unsigned long long>(element));
            return false;
        }
    }
    return true;
}

// Does no bounds check of its own: both callers pass only what CheckedRecording returned, and the
// walk here must match the one there.
void cVariableTrackerStream::CopyHeader(std::span<const std::uint8_t> data) {
    std::uint32_t at = kHeaderOffset;
    for (std::uint32_t i = 0; i < mu8NumHeaderVariables; ++i) {
        CopyConverted(maHeader[i].address, data.data() + at, maHeader[i].size, maHeader[i].elementWidth);
        at += maHeader[i].size;
    }
}

void cVariableTrackerStream::StartPlayback(const cVariableTrackerStreamAssetHandler& assets) {
    const std::span<const std::uint8_t> data = CheckedRecording(assets, mpacPlaybackFileName, true);
    // Nothing has changed yet, and mbPlaybackNextRun stays set, so a later StartPlaybackRecord
    // tries the same file again. An accepted recording has at least 16 bytes, so empty can only
    // mean refused.
    if (data.empty()) {
        return;
    }
    // A view of the handler's data, not a copy, so the recording must stay loaded while the stream
    // plays.
    mPlayback = data;
    muNumUpdatesRecorded = RecordedU32(data.data() + kFrameCountOffset);
    CopyHeader(data);
    // Column-wise: all frames of one variable, then all frames of the next.
    std::uint64_t column = std::uint64_t{kHeaderOffset} + HeaderSize();
    for (std::uint32_t i = 0; i < mu8NumTrackedVariables; ++i) {
        maPlaybackOffsets[i] = static_cast<std::uint32_t>(column);
        column += std::uint64_t{muNumUpdatesRecorded} * maTracked[i].size;
    }
    mu8NumPlaybackVariables = mu8NumTrackedVariables;
    muCurrentUpdateRecord = 0;
    meVariableTrackerStreamStatus = eVariableTrackerStreamStatus_Playback;
    mbPlaybackNextRun = false;
}

// The registrations stay, and the variables keep the values last copied into them. Playing again
// through the tracker needs another SetPlaybackFile.
void cVariableTrackerStream::StopPlayback() {
    meVariableTrackerStreamStatus = eVariableTrackerStreamStatus_Inactive;
    mPlayback = {};
    for (std::uint32_t& offset : maPlaybackOffsets) {
        offset = 0;
    }
    mu8NumPlaybackVariables = 0;
    muCurrentUpdateRecord = 0;
}

void cVariableTrackerStream::UpdatePlaybackVariables() {
    // Running out of frames does not end playback: the status stays Playback until StopPlayback is
    // called.
    if (muCurrentUpdateRecord >= muNumUpdatesRecorded) {
        return;  // the last recorded values hold
    }
    // A variable registered after the start has no column in this recording.
    for (std::uint32_t i = 0; i < mu8NumPlaybackVariables; ++i) {
        CopyConverted(maTracked[i].address, mPlayback.data() + maPlaybackOffsets[i], maTracked[i].size,
                      maTracked[i].elementWidth);
        // Moves to the same variable's next frame, which lies directly behind this one in its
        // column: a 16-byte variable goes from 20 to 36.
        maPlaybackOffsets[i] += maTracked[i].size;
    }
    ++muCurrentUpdateRecord;
}

void cVariableTrackerStream::CopyDataToHeaderVariables(const cVariableTrackerStreamAssetHandler& assets,
                                                       const char* file) {
    // The frames are left unchecked since only the header is copied. The playback state is not
    // touched, so this works whether or not the stream is playing.
    const std::span<const std::uint8_t> data = CheckedRecording(assets, file, false);
    if (!data.empty()) {
        CopyHeader(data);
    }
}

std::int64_t cVariableTrackerStream::PlaybackOffset(std::uint32_t i) const {
    if (meVariableTrackerStreamStatus != eVariableTrackerStreamStatus_Playback || i >= mu8NumPlaybackVariables) {
        return -1;
    }
    return maPlaybackOffsets[i];
}

void cVariableTracker::Create() {
    for (std::uint32_t i = 0; i < kMaxStreams; ++i) {
        mabVariableTrackerStreamInUse[i] = false;
        maVariableTrackerStreams[i].Create();
    }
    mVariableTrackerStreamAssetHandler.Reset();
}

void cVariableTracker::Init() {
    if (mbHandlerRegistered) {
        return;
    }
    // Without a registry the flag stays false, so a later Init can still register the handler.
    if (iVoskAssetHandlerRegistry* registry = Service<iVoskAssetHandlerRegistry>::Get()) {
        registry->AssetHandlerAdd(&mVariableTrackerStreamAssetHandler, "VTS");
        mbHandlerRegistered = true;
    }
}

void cVariableTracker::Deinit() {
    if (!mbHandlerRegistered) {
        return;
    }
    if (iVoskAssetHandlerRegistry* registry = Service<iVoskAssetHandlerRegistry>::Get()) {
        registry->AssetHandlerRemove(&mVariableTrackerStreamAssetHandler);
    }
    mbHandlerRegistered = false;
}

cVariableTrackerStream* cVariableTracker::FindStream(const char* stream) {
    if (stream == nullptr) {
        return nullptr;
    }
    for (std::uint32_t i = 0; i < kMaxStreams; ++i) {
        if (mabVariableTrackerStreamInUse[i] && std::strcmp(maVariableTrackerStreams[i].Name(), stream) == 0) {
            return &maVariableTrackerStreams[i];
        }
    }
    return nullptr;
}

cVariableTrackerStream* cVariableTracker::CreateStream(const char* stream) {
    if (!NameFits(stream)) {
        OSReport("Variable tracker: a stream name longer than %u characters is refused\n",
                 cVariableTrackerStream::kMaxNameLength);
        return nullptr;
    }
    for (std::uint32_t i = 0; i < kMaxStreams; ++i) {
        // The name is not compared with existing streams here; FindCreateStream does that first.
        // After direct calls two streams may share a name, and FindStream then returns the lower
        // slot.
        if (maVariableTrackerStreams[i].Status() == eVariableTrackerStreamStatus_Free) {
            maVariableTrackerStreams[i].Init(stream);
            mabVariableTrackerStreamInUse[i] = true;
            return &maVariableTrackerStreams[i];
        }
    }
    OSReport("Variable tracker: all %u streams are taken, stream %s refused\n", kMaxStreams, stream);
    return nullptr;
}

cVariableTrackerStream* cVariableTracker::FindCreateStream(const char* stream) {
    cVariableTrackerStream* found = FindStream(stream);
    return found != nullptr ? found : CreateStream(stream);
}

void cVariableTracker::SetIsRecordedVariable(void* variable, std::uint32_t size, const char* name, const char* stream,
                                             std::uint8_t elementWidth, eTrackedValue value) {
    if (cVariableTrackerStream* s = FindCreateStream(stream)) {
        s->SetIsRecordedVariable(variable, size, name, elementWidth, value);
    }
}

void cVariableTracker::AddHeaderVariable(void* variable, std::uint32_t size, const char* name, const char* stream,
                                         std::uint8_t elementWidth, eTrackedValue value) {
    if (cVariableTrackerStream* s = FindCreateStream(stream)) {
        s->AddHeaderVariable(variable, size, name, elementWidth, value);
    }
}

// Does not create a stream, so registration comes first. The file pointer is kept as it is, and
// its text must live until StartPlayback has used it.
void cVariableTracker::SetPlaybackFile(const char* stream, const char* file) {
    if (cVariableTrackerStream* s = FindStream(stream)) {
        s->SetPlaybackFile(file);
    }
}

void cVariableTracker::StartPlaybackRecord(const char* stream) {
    if (stream == nullptr) {
        return;
    }
    for (std::uint32_t i = 0; i < kMaxStreams; ++i) {
        cVariableTrackerStream& s = maVariableTrackerStreams[i];
        // What counts is the request left by SetPlaybackFile, not the status, so a stream already
        // playing starts over at frame 0 if its newly named recording is accepted.
        if (mabVariableTrackerStreamInUse[i] && std::strcmp(s.Name(), stream) == 0 && s.PlaybackNextRun()) {
            s.StartPlayback(mVariableTrackerStreamAssetHandler);
        }
    }
}

void cVariableTracker::StopPlaybackRecord(const char* stream) {
    if (stream == nullptr) {
        return;
    }
    for (std::uint32_t i = 0; i < kMaxStreams; ++i) {
        cVariableTrackerStream& s = maVariableTrackerStreams[i];
        if (mabVariableTrackerStreamInUse[i] && std::strcmp(s.Name(), stream) == 0 &&
            s.Status() == eVariableTrackerStreamStatus_Playback) {
            s.StopPlayback();
        }
    }
}

void cVariableTracker::CopyDataToHeaderVariables(const char* stream, const char* file) {
    if (cVariableTrackerStream* s = FindStream(stream)) {
        s->CopyDataToHeaderVariables(mVariableTrackerStreamAssetHandler, file);
    }
}

void cVariableTracker::FreeStream(const char* stream) {
    if (stream == nullptr) {
        return;
    }
    for (std::uint32_t i = 0; i < kMaxStreams; ++i) {
        if (mabVariableTrackerStreamInUse[i] && std::strcmp(maVariableTrackerStreams[i].Name(), stream) == 0) {
            // Free a stream before its registered variables go away: once the slot is free,
            // UpdatePlaybackVariables no longer writes through their addresses.
            maVariableTrackerStreams[i].Create();
            mabVariableTrackerStreamInUse[i] = false;
        }
    }
}

void cVariableTracker::UpdatePlaybackVariables() {
    for (std::uint32_t i = 0; i < kMaxStreams; ++i) {
        cVariableTrackerStream& s = maVariableTrackerStreams[i];
        if (mabVariableTrackerStreamInUse[i] && s.Status() == eVariableTrackerStreamStatus_Playback) {
            // One call moves each playing stream on by at most one frame, so the caller's rate
            // sets the speed of playback.
            s.UpdatePlaybackVariables();
        }
    }
}
