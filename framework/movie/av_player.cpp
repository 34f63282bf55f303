/*
 * Plays a movie by pulling chunks from one or two stream rings, decoding the video and keeping it
 * in step with the sound. The constructors create the rings and queue the data; GetFirstFrame then
 * makes the sound player and the decoder, decodes frame 0 and starts the clock. From there
 * IsTimeForDecode works out which frame is due and GetFrame decodes it. The decoder fetches its
 * chunks through GetData and hands them back through ReleaseData. Play time is the wall clock
 * minus m_refms, and SyncedAudioTime moves m_refms when the sound drifts away.
 */
#include "framework/movie/av_player.h"

#include <cstdlib>

#include "audio/engine/sound_engine_services.h"
#include "foundation/debug/abort.h"
#include "foundation/threads/sync_task.h"
#include "foundation/threads/thread.h"
#include "framework/clocks/clocks.h"
#include "framework/movie/movie_header.h"
#include "framework/movie/movie_system.h"
#include "framework/movie/subtitles.h"
#include "framework/movie/vp6_codec.h"

namespace MOVRA {

// Shared by all players: the memory movie queued last with its sound in the same stream. Only the
// pointer is kept, so the memory must stay valid for as long as restart may be called.
const void* sVideoData = nullptr;
int sVideoSize = 0;

namespace {

constexpr int kAudioSyncThreshold = 264;             // eight times an average error of about 33 ms
constexpr std::uint32_t kRingSizeMask = 0x00FFFFFF;  // the ring keeps the tap's number in the top byte
constexpr int kRestartLatencyMs = 16;

iSoundEngineServices* Sound() {
    return Service<iSoundEngineServices>::Get();
}

std::int32_t NowMs() {
    return static_cast<std::int32_t>(KRELL::Clocks::Time::GetTime());
}

void* AlignUp(void* block) {
    // Rounding up this way needs a power-of-two alignment; with 32, 0x1009 would become 0x1020.
    const auto at = reinterpret_cast<std::uintptr_t>(block);
    return reinterpret_cast<void*>((at + kStreamBufferAlign - 1) &
                                   ~static_cast<std::uintptr_t>(kStreamBufferAlign - 1));
}

}  // namespace

// ---- AUDIO_PLAYER

AUDIO_PLAYER::AUDIO_PLAYER(STREAMHANDLE tap, int request) : m_audiotap(tap) {
    iSoundEngineServices* sound = Sound();
    if (sound == nullptr || !sound->IsInited()) {
        DEBUG_break();
    }
    SNDPLAYOPTS options;
    sound->PlaySetDef(&options);
    // The size is asked for with the same 1 and 30 that StreamCreateTap gets below and in restart;
    // change them together, since restart reuses this buffer.
    m_audiobuffsize = sound->StreamOverheadTap(1, 30);
    m_audiobuff = MovraAlloc("MOVRA::AV::audiobuff", static_cast<std::size_t>(m_audiobuffsize));
    if (m_audiobuff == nullptr || tap == nullptr) {
        return;
    }
    m_sndstreamhandle = sound->StreamCreateTap(tap, options, 1, 30, m_audiobuff, m_audiobuffsize);
    if (m_sndstreamhandle != -1) {
        m_sndrequesthandle = sound->StreamQueueRequestId(m_sndstreamhandle, -1, request);
    }
}

AUDIO_PLAYER::~AUDIO_PLAYER() {
    // The engine's stream was created on m_audiobuff, so it goes before the buffer is freed.
    if (m_sndstreamhandle != -1) {
        Sound()->StreamDestroy(m_sndstreamhandle);
    }
    MovraFree(m_audiobuff);
}

void AUDIO_PLAYER::StartSound() {
    if (m_sndrequesthandle == -1) {
        return;
    }
    SndCriticalSection critical(*Sound());
    Sound()->StreamModifyHold(m_sndrequesthandle, 0);
}

void AUDIO_PLAYER::SetSpeed(int multiplier) {
    if (m_sndstreamhandle == -1) {
        return;
    }
    SndCriticalSection critical(*Sound());
    Sound()->StreamPitchMult(m_sndstreamhandle, multiplier);
}

void AUDIO_PLAYER::DestroyStream() {
    if (m_sndstreamhandle != -1) {
        Sound()->StreamDestroy(m_sndstreamhandle);
    }
    // With both handles at -1, StartSound, SetSpeed and the destructor skip the dead stream; the
    // buffer stays for restart.
    m_sndstreamhandle = -1;
    m_sndrequesthandle = -1;
}

void AUDIO_PLAYER::restart(STREAMHANDLE tap, int request) {
    iSoundEngineServices* sound = Sound();
    DestroyStream();
    SNDPLAYOPTS options;
    sound->PlaySetDef(&options);
    m_audiotap = tap;
    m_sndstreamhandle = sound->StreamCreateTap(tap, options, 1, 30, m_audiobuff, m_audiobuffsize);
    if (m_sndstreamhandle != -1) {
        m_sndrequesthandle = sound->StreamQueueRequestId(m_sndstreamhandle, -1, request);
        // The sound starts at once here, whereas after construction it waits until GetFirstFrame
        // has decoded its frame.
        StartSound();
    }
}

// ---- AV_PLAYER

AV_PLAYER::AV_PLAYER(const char* videoFile, int videoBufferSize, LOAD_ENUM load, SOUND_ENUM sound,
                     iAV_PLAYER_ExternalAudioSync* audioClock)
    : m_VideoFileName(videoFile), m_VideoBufferSize(videoBufferSize) {
    Init(load, sound, audioClock);
}

AV_PLAYER::AV_PLAYER(const char* videoFile, int videoBufferSize, const char* audioFile, int audioBufferSize,
                     LOAD_ENUM load, SOUND_ENUM sound)
    : m_VideoFileName(videoFile),
      m_AudioFileName(audioFile),
      m_VideoBufferSize(videoBufferSize),
      m_AudioBufferSize(audioBufferSize),
      m_SndFromDifferentFile(true) {
    Init(load, sound, nullptr);
}

AV_PLAYER::AV_PLAYER(const void* videoMemory, int videoSize, int videoBufferSize, const void* audioMemory,
                     int audioSize, int audioBufferSize, LOAD_ENUM load, SOUND_ENUM sound)
    : m_VideoMemory(videoMemory),
      m_VideoMemorySize(videoSize),
      m_AudioMemory(audioMemory),
      m_AudioMemorySize(audioSize),
      m_VideoBufferSize(videoBufferSize),
      m_AudioBufferSize(audioBufferSize),
      m_SndFromDifferentFile(audioMemory != nullptr) {
    Init(load, sound, nullptr);
}

STREAMHANDLE AV_PLAYER::CreateStream(int bufferSize, const char* name, void*& unaligned, int filters, int taps) {
    if (bufferSize <= 0) {
        return nullptr;
    }
    // The extra kStreamBufferAlign bytes leave bufferSize whole bytes after aligning. unaligned
    // keeps the block's real start, which is what the destructor must free, even if STREAM_create
    // fails.
    unaligned = MovraAlloc(name, static_cast<std::size_t>(bufferSize) + kStreamBufferAlign);
    if (unaligned == nullptr) {
        return nullptr;
    }
    STREAMHANDLE stream = STREAM_create(2, filters, taps, AlignUp(unaligned), bufferSize);
    if (stream != nullptr) {
        STREAM_setpriority(stream, 152, 52);
    }
    return stream;
}

void AV_PLAYER::Init(LOAD_ENUM load, SOUND_ENUM sound, iAV_PLAYER_ExternalAudioSync* audioClock) {
    iSoundEngineServices* engine = Sound();
    if (engine == nullptr || !engine->IsInited()) {
        // Without a working engine the movie plays silent: SOUND_OFF keeps GetFirstFrame from
        // creating an AUDIO_PLAYER.
        sound = SOUND_OFF;
    }
    m_LoadMode = load;
    m_SndMode = sound;
    m_ExternalAudioSync = audioClock;
    if (movra_sys.AllocMemFunc == nullptr || movra_sys.FreeMemFunc == nullptr) {
        DEBUG_break();
    }
    const bool soundOn = sound == SOUND_ON;
    if (m_SndFromDifferentFile) {
        m_VideoStream = CreateStream(m_VideoBufferSize, "MOVRA::AV::VideoStreamBuffer", m_VideoStreamBuff_ua, 2, 1);
        m_AudioStream = CreateStream(m_AudioBufferSize, "MOVRA::AV::AudioStreamBuffer", m_AudioStreambuff_ua, 2, 1);
        if (m_VideoStream != nullptr) {
            STREAM_setfilter(m_VideoStream, 1, kVideoTagMask, kVideoTagValue, 1);
            STREAM_setfilter(m_VideoStream, 2, 0, 0, -2);
        }
        if (m_AudioStream != nullptr) {
            STREAM_setfilter(m_AudioStream, 1, kAudioTagMask, kAudioTagValue, soundOn ? 1 : -1);
            STREAM_setfilter(m_AudioStream, 2, 0, 0, -2);
        }
    } else {
        m_VideoStream = CreateStream(m_VideoBufferSize, "MOVRA::AV::VideoStreamBuffer", m_VideoStreamBuff_ua, 3, 2);
        if (m_VideoStream != nullptr) {
            STREAM_setfilter(m_VideoStream, 1, kVideoTagMask, kVideoTagValue, 1);
            STREAM_setfilter(m_VideoStream, 2, kAudioTagMask, kAudioTagValue, soundOn ? 2 : -1);
            STREAM_setfilter(m_VideoStream, 3, 0, 0, -2);
            // The sound here is a second tap on the video ring, not a stream of its own, so the
            // destructor must not destroy it separately.
            m_AudioStream = soundOn ? STREAM_taphandle(m_VideoStream, 2) : nullptr;
        }
    }
    StartLoading();
}

void AV_PLAYER::StartLoading() {
    if (m_VideoStream == nullptr) {
        return;
    }
    switch (m_LoadMode) {
        case STREAM:
            if (m_SndFromDifferentFile && m_AudioStream != nullptr && m_AudioFileName != nullptr) {
                m_AudioStreamRequestID = STREAM_queuefile(m_AudioStream, m_AudioFileName, 0, 0);
            }
            if (m_VideoFileName != nullptr) {
                m_VideoStreamRequestID = STREAM_queuefile(m_VideoStream, m_VideoFileName, 0, 0);
            }
            break;
        case FROM_MEM:
            if (m_SndFromDifferentFile && m_AudioStream != nullptr) {
                m_AudioStreamRequestID = STREAM_queuemem(m_AudioStream, m_AudioMemory, m_AudioMemorySize, 0);
            }
            if (m_VideoMemory != nullptr && m_VideoMemorySize > 0) {
                m_VideoStreamRequestID = STREAM_queuemem(m_VideoStream, m_VideoMemory, m_VideoMemorySize, 0);
                // Only a movie that carries its sound in the same stream is remembered, because
                // restart queues a single request for both.
                if (!m_SndFromDifferentFile) {
                    sVideoData = m_VideoMemory;
                    sVideoSize = m_VideoMemorySize;
                }
            }
            break;
        case PRELOAD:
            break;  // whole-file loads are not asked for by this system's players: nothing is queued
    }
}

void AV_PLAYER::NewDecoder(std::uint32_t maxFramesOutstanding) {
    CODEC_IDATA idata;
    // The decoder passes this pointer back as source in both callbacks, so the player must outlive
    // it.
    idata.m_Streamer = this;
    idata.m_GetDataFunc = &AV_PLAYER::GetData;
    idata.m_ReleaseDataFunc = &AV_PLAYER::ReleaseData;
    idata.m_MaxFramesOutstanding = maxFramesOutstanding;
    m_pdecoder = MovraNew<DECODER>("MOVRA::DECODER", idata);
}

FRAME* AV_PLAYER::GetFirstFrame(std::uint32_t maxFramesOutstanding, std::int32_t videoLatencyMs) {
    if (m_VideoStream == nullptr || m_VideoStreamRequestID == 0) {
        return nullptr;
    }
    if (m_SndFromDifferentFile && m_AudioStream != nullptr) {
        STREAM_setpriority(m_AudioStream, 151, 51);
    }
    STREAM_setpriority(m_VideoStream, 151, 51);
    if (!m_SndFromDifferentFile) {
        // One request carries both kinds of chunk, so the sound is queued under the video's
        // request number.
        m_AudioStreamRequestID = m_VideoStreamRequestID;
    }
    m_trackingaudio = 0;
    if (m_SndMode == SOUND_ON && m_AudioStream != nullptr) {
        m_ap = MovraNew<AUDIO_PLAYER>("MOVRA::AUDIO_PLAYER", m_AudioStream, m_AudioStreamRequestID);
        // Without an engine stream, and with no external clock, there is no audio time to follow
        // and the picture runs on the wall clock alone.
        m_trackingaudio = m_ap != nullptr && m_ap->Stream() != -1 ? 1 : 0;
    }
    NewDecoder(maxFramesOutstanding);
    if (m_pdecoder == nullptr) {
        return nullptr;
    }
    FRAME* frame = GetFrame(0.0f);
    // The clock starts after the first decode, so the time that took does not count as play time.
    m_refms = NowMs();
    m_oldaudiotime = 0;
    m_filterederror = 0;
    m_VideoLatencyInMs = videoLatencyMs;
    if (m_ExternalAudioSync == nullptr && m_ap != nullptr) {
        m_ap->StartSound();
    }
    SetSpeed(kSndNormalPitch);
    return frame;
}

FRAME* AV_PLAYER::GetFrame(float goal) {
    m_GoalFrame = goal;
    if (m_pdecoder == nullptr) {
        return nullptr;
    }
    // Converting a float outside the target's range is undefined, so zero, negative, NaN and too
    // large goals all ask for frame 0; 4294967040 is the largest float below 2^32. A goal of 12.7
    // asks for frame 12.
    const std::uint32_t wanted = goal > 0.0f && goal < 4294967040.0f ? static_cast<std::uint32_t>(goal) : 0u;
    m_CurMOVRAFrame = m_pdecoder->GetFrame(wanted);
    m_CurFrame = m_pdecoder->GetCurrentFrameNumber();
    return m_CurMOVRAFrame;
}

std::int32_t AV_PLAYER::SyncedAudioTime() {
    const std::int32_t now = NowMs();
    bool haveAudio = false;
    std::int32_t audio = 0;
    if (m_ExternalAudioSync != nullptr) {
        audio = m_ExternalAudioSync->GetAudioTime();
        haveAudio = true;
    } else if (m_trackingaudio != 0 && m_ap != nullptr) {
        iSoundEngineServices& sound = *Sound();
        SndCriticalSection critical(sound);
        // A negative latency is the engine's "not supported" code, not milliseconds.
        const std::int32_t latency = sound.OutputLatency();
        audio = sound.RequestStatus(sound.StreamStatus(m_ap->Stream())) - (latency > 0 ? latency : 0);
        haveAudio = true;
    }
    // Audio time that has not advanced says nothing about drift, so the wall clock carries on
    // uncorrected.
    if (!haveAudio || audio <= m_oldaudiotime) {
        return now - m_refms;
    }
    m_oldaudiotime = audio;
    std::int32_t e = m_filterederror;
    // A steady error d drives e toward 8d, so the threshold acts on the average and single jitters
    // fade out. With the sound a constant 40 ms ahead, e runs 40, 75, 106 and reaches 266 on the
    // 13th new reading; m_refms then drops by 33 ms and play time jumps forward by as much.
    e = e - e / 8 + (audio - (now - m_refms));
    if (e >= -kAudioSyncThreshold && e <= kAudioSyncThreshold) {
        m_filterederror = e;
        return now - m_refms;
    }
    m_refms -= e / 8;  // the picture jumps toward the sound
    m_filterederror = 0;
    return now - m_refms;
}

const AV_SUBTITLE* AV_PLAYER::GetSubtitle() const {
    if (m_SubtitleArray == nullptr) {
        return nullptr;
    }
    const bool goalFits = m_GoalFrame > 0.0f && m_GoalFrame < 4294967040.0f;
    // The decoded frame's number wins, so the text matches the picture even when decoding lags
    // behind the goal.
    const std::uint32_t frame =
        m_CurMOVRAFrame != nullptr ? m_CurFrame : (goalFits ? static_cast<std::uint32_t>(m_GoalFrame) : 0u);
    return m_SubtitleArray->Find(frame);
}

bool AV_PLAYER::IsTimeForDecode() {
    const std::int32_t t = SyncedAudioTime() + m_VideoLatencyInMs;
    const float rate = m_pdecoder != nullptr ? m_pdecoder->GetFrameRate() : 0.0f;
    // Converts milliseconds to frames: 500 ms at 30 frames per second gives goal 15, and the
    // answer is true until m_CurFrame reaches 15. The added latency makes frames due that much
    // earlier. Without a decoder the rate and the goal are 0 and nothing is due.
    m_GoalFrame = static_cast<float>(t) * (0.001f * rate);
    return static_cast<float>(m_CurFrame) < m_GoalFrame;
}

void AV_PLAYER::Pause() {
    m_IsPaused = true;
    // Play time is not frozen by this: it runs on until UnPause moves m_refms.
    m_pausems = NowMs();
    if (m_ExternalAudioSync == nullptr && m_ap != nullptr) {
        m_ap->SetSpeed(0);
    }
}

void AV_PLAYER::UnPause() {
    m_IsPaused = false;
    // Shifting the start by the length of the pause hides it from play time: paused at 1000 and
    // resumed at 4000 moves m_refms by 3000. Each call must pair with one Pause, as m_pausems
    // holds just the latest.
    m_refms += NowMs() - m_pausems;
    if (m_ExternalAudioSync == nullptr && m_ap != nullptr) {
        m_ap->SetSpeed(kSndNormalPitch);
    }
}

void AV_PLAYER::SetSpeed(int speed) {
    if (speed > kSndMaxPitch) {
        speed = kSndMaxPitch;
    }
    if (m_ExternalAudioSync == nullptr && m_ap != nullptr) {
        m_ap->SetSpeed(speed);
    }
}

void AV_PLAYER::restart() {
    if (m_VideoStream == nullptr || sVideoData == nullptr) {
        return;
    }
    // The sound stream lets go of its chunks before the ring they lie in is emptied.
    if (m_ap != nullptr) {
        m_ap->DestroyStream();
    }
    STREAM_kill(m_VideoStream);
    m_VideoStreamRequestID = STREAM_queuemem(m_VideoStream, sVideoData, sVideoSize, 0);
    m_AudioStreamRequestID = m_VideoStreamRequestID;
    if (m_ap != nullptr) {
        m_ap->restart(m_AudioStream, m_AudioStreamRequestID);  // the new request serves the sound too
    }
    m_refms = NowMs();
    m_oldaudiotime = 0;
    m_filterederror = 0;
    m_VideoLatencyInMs = kRestartLatencyMs;
    MovraDelete(m_pdecoder);
    // The frame came from the decoder just deleted, so the pointer must not be kept; GetSubtitle
    // then goes by m_GoalFrame.
    m_CurMOVRAFrame = nullptr;
    NewDecoder(1);
}

CHUNK* AV_PLAYER::GetData(DECODER* decoder, void* source) {
    auto* self = static_cast<AV_PLAYER*>(source);
    // Blocks until a video chunk arrives or the stream ends; null tells the decoder that no more
    // will come.
    for (;;) {
        STREAMCHUNKHDR* chunk = STREAM_get(self->m_VideoStream);
        SYNCTASK_run();
        if (chunk != nullptr) {
            const auto* bytes = reinterpret_cast<const std::uint8_t*>(chunk);
            const std::uint32_t tag = ReadChunkTag(bytes);
            const bool head = VP6_CODEC_is_head_chunk_for_codec(tag);
            if (head || VP6_CODEC_is_chunk_for_codec(tag)) {
                // Two records take turns, so the one handed out last time stays intact while this
                // one is filled. A third chunk reuses the first record, so the decoder can hold
                // two at most.
                self->m_CurChunk ^= 1;
                CHUNK& record = self->m_ChunkPool[self->m_CurChunk];
                record.m_UserChunkData = chunk;
                record.m_DataToDecode = bytes;
                // Without the mask a tap number in the top byte would inflate the size: 0x02001000
                // means 0x1000 bytes.
                record.m_DataToDecodeSize = chunk->size.Get() & kRingSizeMask;
                if (decoder->Codec() == nullptr && head) {
                    if (CODEC* codec = VP6_CODEC_create(); codec != nullptr) {
                        // Any answer but 2 is taken as a refusal and frees the codec; the chunk is
                        // returned to the decoder either way.
                        if (decoder->ChooseCodec(codec, &record) != 2) {
                            decoder->FreeChosenCodec();
                        }
                    }
                }
                return &record;
            }
            // A chunk of another kind is given back at once; kept, it would go on taking up ring
            // space.
            STREAM_release(self->m_VideoStream, chunk);
            continue;
        }
        if (STREAM_isendofstream(self->m_VideoStream)) {
            return nullptr;
        }
        THREAD_yield(0);  // the chunk source waits for the disc
    }
}

void AV_PLAYER::ReleaseData(DECODER*, void* source, CHUNK* chunk) {
    auto* self = static_cast<AV_PLAYER*>(source);
    // Uses the stream's own pointer saved in the record, so the record must not be reused before
    // its chunk is released.
    STREAM_release(self->m_VideoStream, static_cast<STREAMCHUNKHDR*>(chunk->m_UserChunkData));
}

AV_PLAYER::~AV_PLAYER() {
    // The decoder goes first, as releasing its chunks needs a live video stream. The sound player
    // goes before the stream it reads from, and the streams go before the buffers they lie in.
    MovraDelete(m_pdecoder);
    MovraDelete(m_ap);
    if (m_VideoStream != nullptr) {
        STREAM_destroy(m_VideoStream);
    }
    if (m_SndFromDifferentFile && m_AudioStream != nullptr) {
        STREAM_destroy(m_AudioStream);
    }
    MovraFree(m_VideoStreamBuff_ua);
    MovraFree(m_AudioStreambuff_ua);
}

}  // namespace MOVRA
