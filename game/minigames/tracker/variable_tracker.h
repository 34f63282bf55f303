// Recorded inputs for computer players: a game registers the variables a player's input lives in under the
// player's stream name; a stream given a recording overwrites them every frame with the recorded values.
// Recordings are big-endian; each value is converted as it is copied, element by element, by the element
// width given at registration (a vector is four 4-byte elements, a flag one byte). A variable registered
// with a kind of value has every recorded value checked before playback starts: a recording holding a
// value its variable cannot take is refused whole.
#pragma once
#include <cstdint>
#include <span>

#include "game/minigames/tracker/vts_asset_handler.h"

enum eVariableTrackerStreamStatus : std::int32_t {
    eVariableTrackerStreamStatus_Free = 0,
    eVariableTrackerStreamStatus_Unused = 1,  // named, not started
    eVariableTrackerStreamStatus_Inactive = 2,
    eVariableTrackerStreamStatus_Recording = 3,  // nothing sets it: recordings are made by our tools
    eVariableTrackerStreamStatus_Playback = 4,
};

// What a registered variable holds, so that a recording's values can be checked before they are copied.
enum class eTrackedValue : std::uint8_t {
    Bytes,  // anything: the game checks what it reads
    Bool,   // one-byte flags, 0 or 1
    Float,  // 4-byte floats, finite
};

class cVariableTrackerStream {
public:
    static constexpr std::uint32_t kMaxTrackedVariables = 12;
    static constexpr std::uint32_t kMaxHeaderVariables = 64;
    static constexpr std::uint32_t kMaxNameLength = 255;

    void Create();
    void Init(const char* name);  // the name fits: the tracker checks it

    // Appends unless the same address, name pointer and size are registered; more than the table holds,
    // or a size that is no whole number of elements, is ignored.
    void SetIsRecordedVariable(void* variable, std::uint32_t size, const char* name, std::uint8_t elementWidth,
                               eTrackedValue value = eTrackedValue::Bytes);
    void AddHeaderVariable(void* variable, std::uint32_t size, const char* name, std::uint8_t elementWidth,
                           eTrackedValue value = eTrackedValue::Bytes);
    [[nodiscard]] int FindTrackedVariable(const void* variable, std::uint32_t size, const char* name) const;
    [[nodiscard]] int FindHeaderVariable(const void* variable, std::uint32_t size, const char* name) const;

    void SetPlaybackFile(const char* file) {
        mpacPlaybackFileName = file;
        mbPlaybackNextRun = true;
    }
    // A recording that is not loaded, is shorter than its frames need or holds a value its variable cannot
    // take leaves the stream as it was.
    void StartPlayback(const cVariableTrackerStreamAssetHandler& assets);
    void StopPlayback();
    void UpdatePlaybackVariables();
    void CopyDataToHeaderVariables(const cVariableTrackerStreamAssetHandler& assets, const char* file);

    [[nodiscard]] const char* Name() const { return macStreamName; }
    [[nodiscard]] eVariableTrackerStreamStatus Status() const { return meVariableTrackerStreamStatus; }
    [[nodiscard]] std::uint32_t NumUpdatesRecorded() const { return muNumUpdatesRecorded; }
    [[nodiscard]] std::uint32_t CurrentUpdateRecord() const { return muCurrentUpdateRecord; }
    [[nodiscard]] std::uint32_t TotalTrackedVariableSize() const { return muTotalTrackedVariableSize; }
    [[nodiscard]] std::uint32_t NumTrackedVariables() const { return mu8NumTrackedVariables; }
    [[nodiscard]] std::uint32_t NumHeaderVariables() const { return mu8NumHeaderVariables; }
    [[nodiscard]] bool PlaybackNextRun() const { return mbPlaybackNextRun; }
    // Where tracked variable i's next value lies in the recording (bytes from its start); -1 when not playing.
    [[nodiscard]] std::int64_t PlaybackOffset(std::uint32_t i) const;

private:
    struct Variable {
        void* address = nullptr;
        const char* name = nullptr;  // the registrar's pointer, not a copy
        std::uint8_t size = 0;
        std::uint8_t elementWidth = 1;
        eTrackedValue value = eTrackedValue::Bytes;
    };

    [[nodiscard]] std::uint32_t HeaderSize() const;
    // The recording when it holds the header and every frame, each a value its variable can take; empty
    // (with a diagnostic naming the file and the offset) otherwise.
    [[nodiscard]] std::span<const std::uint8_t> CheckedRecording(const cVariableTrackerStreamAssetHandler& assets,
                                                                 const char* file, bool withFrames) const;
    // False, with a diagnostic, when a value of the variable in count values from offset at is bad.
    [[nodiscard]] bool ValuesFit(std::span<const std::uint8_t> data, std::uint32_t at, const Variable& variable,
                                 std::uint32_t count, const char* file) const;
    void CopyHeader(std::span<const std::uint8_t> data);

    Variable maTracked[kMaxTrackedVariables] = {};
    Variable maHeader[kMaxHeaderVariables] = {};
    std::span<const std::uint8_t> mPlayback;                     // the recording being played
    std::uint32_t maPlaybackOffsets[kMaxTrackedVariables] = {};  // next value of each tracked variable
    const char* mpacPlaybackFileName = nullptr;
    eVariableTrackerStreamStatus meVariableTrackerStreamStatus = eVariableTrackerStreamStatus_Free;
    std::uint32_t muNumUpdatesRecorded = 0;
    std::uint32_t muCurrentUpdateRecord = 0;
    std::uint32_t muTotalTrackedVariableSize = 0;
    char macStreamName[kMaxNameLength + 1] = {};
    std::uint8_t mu8NumTrackedVariables = 0;
    std::uint8_t mu8NumHeaderVariables = 0;
    std::uint8_t mu8NumPlaybackVariables = 0;  // the tracked variables the recording was checked for
    bool mbPlaybackNextRun = false;
};

class cVariableTracker {
public:
    static constexpr std::uint32_t kMaxStreams = 4;

    void Create();
    void Init();  // registers the "VTS" handler with the asset manager
    void Deinit();
    void Destroy() {}

    // Finds or creates the stream; a fifth stream or a name longer than 255 characters is refused with a
    // diagnostic and registers nothing.
    void SetIsRecordedVariable(void* variable, std::uint32_t size, const char* name, const char* stream,
                               std::uint8_t elementWidth, eTrackedValue value = eTrackedValue::Bytes);
    void AddHeaderVariable(void* variable, std::uint32_t size, const char* name, const char* stream,
                           std::uint8_t elementWidth, eTrackedValue value = eTrackedValue::Bytes);
    void SetPlaybackFile(const char* stream, const char* file);
    void StartPlaybackRecord(const char* stream);
    void StopPlaybackRecord(const char* stream);
    void CopyDataToHeaderVariables(const char* stream, const char* file);
    void FreeStream(const char* stream);

    [[nodiscard]] cVariableTrackerStream* FindStream(const char* stream);
    cVariableTrackerStream* CreateStream(const char* stream);
    cVariableTrackerStream* FindCreateStream(const char* stream);

    void UpdatePlaybackVariables();
    void UpdateRecordVariables() {}  // recordings are made by our tools, not in the game

    [[nodiscard]] cVariableTrackerStreamAssetHandler& Assets() { return mVariableTrackerStreamAssetHandler; }
    [[nodiscard]] const cVariableTrackerStream& Stream(std::uint32_t i) const { return maVariableTrackerStreams[i]; }
    [[nodiscard]] bool IsStreamInUse(std::uint32_t i) const { return mabVariableTrackerStreamInUse[i]; }

private:
    cVariableTrackerStream maVariableTrackerStreams[kMaxStreams];
    cVariableTrackerStreamAssetHandler mVariableTrackerStreamAssetHandler;
    bool mabVariableTrackerStreamInUse[kMaxStreams] = {};
    bool mbHandlerRegistered = false;
};

extern cVariableTracker gVariableTracker;
