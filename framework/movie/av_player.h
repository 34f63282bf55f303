// The movie library's player: reads a movie's chunks through the chunk stream reader, routes video
// chunks to the decoder and audio chunks to the sound engine's streamed sound, and says which frame is
// due when, keeping the picture in step with the sound.
#pragma once
#include <cstdint>

#include "assets/chunk/chunk_stream.h"
#include "framework/movie/movie_decoder.h"

namespace MOVRA {

struct AV_SUBTITLE;
struct AV_SUBTITLE_ARRAY;

enum LOAD_ENUM : std::int32_t { STREAM = 0, PRELOAD = 1, FROM_MEM = 2 };
enum SOUND_ENUM : std::int32_t { SOUND_ON = 0, SOUND_OFF = 1 };

inline constexpr int kStreamBufferAlign = 128;
inline constexpr std::uint32_t kVideoTagMask = 0xFF, kVideoTagValue = 0x4D;      // tags beginning 'M'
inline constexpr std::uint32_t kAudioTagMask = 0xFFFF, kAudioTagValue = 0x4353;  // tags beginning "SC"

// An outside audio clock: the current audio time in milliseconds.
class iAV_PLAYER_ExternalAudioSync {
public:
    virtual ~iAV_PLAYER_ExternalAudioSync() = default;
    [[nodiscard]] virtual std::int32_t GetAudioTime() = 0;
};

// The sound of a movie: a sound-engine stream fed from the audio tap.
class AUDIO_PLAYER {
public:
    AUDIO_PLAYER(STREAMHANDLE tap, int request);
    ~AUDIO_PLAYER();
    AUDIO_PLAYER(const AUDIO_PLAYER&) = delete;
    AUDIO_PLAYER& operator=(const AUDIO_PLAYER&) = delete;

    void StartSound();
    void SetSpeed(int multiplier);
    void restart(STREAMHANDLE tap, int request);
    void DestroyStream();  // the sound stream goes; restart makes it again
    [[nodiscard]] int Stream() const { return m_sndstreamhandle; }

    float m_speed = 1.0f;
    void* m_audiobuff = nullptr;
    int m_audiobuffsize = 0;
    STREAMHANDLE m_audiotap = nullptr;
    int m_sndstreamhandle = -1;
    int m_sndrequesthandle = -1;
};

class AV_PLAYER {
public:
    // Audio in the video file.
    AV_PLAYER(const char* videoFile, int videoBufferSize, LOAD_ENUM load, SOUND_ENUM sound,
              iAV_PLAYER_ExternalAudioSync* audioClock);
    // Audio in its own file.
    AV_PLAYER(const char* videoFile, int videoBufferSize, const char* audioFile, int audioBufferSize, LOAD_ENUM load,
              SOUND_ENUM sound);
    // From memory (audio memory null: audio in the video block).
    AV_PLAYER(const void* videoMemory, int videoSize, int videoBufferSize, const void* audioMemory, int audioSize,
              int audioBufferSize, LOAD_ENUM load, SOUND_ENUM sound);
    ~AV_PLAYER();
    AV_PLAYER(const AV_PLAYER&) = delete;
    AV_PLAYER& operator=(const AV_PLAYER&) = delete;

    // Null when the movie has no first frame (or the player could not be set up).
    FRAME* GetFirstFrame(std::uint32_t maxFramesOutstanding, std::int32_t videoLatencyMs);
    FRAME* GetFrame(float goal);
    [[nodiscard]] bool IsTimeForDecode();
    [[nodiscard]] std::int32_t SyncedAudioTime();
    void Pause();
    void UnPause();
    [[nodiscard]] bool IsPaused() const { return m_IsPaused; }
    void SetSpeed(int speed);
    // Plays a memory movie again from its start.
    void restart();
    // The subtitle entry in force for the frame on screen (the goal frame before any is decoded), or
    // null without a table. No table is built in this system.
    [[nodiscard]] const AV_SUBTITLE* GetSubtitle() const;

    [[nodiscard]] DECODER* Decoder() const { return m_pdecoder; }
    [[nodiscard]] SOUND_ENUM SoundMode() const { return m_SndMode; }
    [[nodiscard]] float GoalFrame() const { return m_GoalFrame; }
    [[nodiscard]] std::uint32_t CurrentFrame() const { return m_CurFrame; }
    [[nodiscard]] std::int32_t FilteredError() const { return m_filterederror; }
    [[nodiscard]] std::int32_t ReferenceMs() const { return m_refms; }
    [[nodiscard]] const AUDIO_PLAYER* AudioPlayer() const { return m_ap; }

private:
    void Init(LOAD_ENUM load, SOUND_ENUM sound, iAV_PLAYER_ExternalAudioSync* audioClock);
    STREAMHANDLE CreateStream(int bufferSize, const char* name, void*& unaligned, int filters, int taps);
    void StartLoading();
    void NewDecoder(std::uint32_t maxFramesOutstanding);
    static CHUNK* GetData(DECODER* decoder, void* source);
    static void ReleaseData(DECODER* decoder, void* source, CHUNK* chunk);

    AUDIO_PLAYER* m_ap = nullptr;
    void* m_VideoStreamBuff_ua = nullptr;
    void* m_AudioStreambuff_ua = nullptr;
    const char* m_VideoFileName = nullptr;
    const char* m_AudioFileName = nullptr;
    const void* m_VideoMemory = nullptr;
    int m_VideoMemorySize = 0;
    const void* m_AudioMemory = nullptr;
    int m_AudioMemorySize = 0;
    int m_VideoBufferSize = 0;
    int m_AudioBufferSize = 0;
    bool m_SndFromDifferentFile = false;
    LOAD_ENUM m_LoadMode = STREAM;
    SOUND_ENUM m_SndMode = SOUND_OFF;
    STREAMHANDLE m_VideoStream = nullptr;
    STREAMHANDLE m_AudioStream = nullptr;
    int m_VideoStreamRequestID = 0;
    int m_AudioStreamRequestID = 0;
    iAV_PLAYER_ExternalAudioSync* m_ExternalAudioSync = nullptr;
    std::int32_t m_VideoLatencyInMs = 0;
    std::uint32_t m_CurFrame = 0;
    float m_GoalFrame = 0.0f;
    std::int32_t m_pausems = 0;
    std::int32_t m_refms = 0;
    std::int32_t m_oldaudiotime = 0;
    std::int32_t m_trackingaudio = 0;
    std::int32_t m_filterederror = 0;
    DECODER* m_pdecoder = nullptr;
    AV_SUBTITLE_ARRAY* m_SubtitleArray = nullptr;
    FRAME* m_CurMOVRAFrame = nullptr;
    CHUNK m_ChunkPool[2];
    int m_CurChunk = 0;
    bool m_IsPaused = false;
};

// The in-memory movie of the last memory-form player with its sound in the same block (for restarts).
extern const void* sVideoData;
extern int sVideoSize;

}  // namespace MOVRA
