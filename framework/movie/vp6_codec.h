// The VP6 codec of the movie library: reads the video header, keeps a few frames, decodes frame chunks
// through the VP6 decoder (dropping or skipping frames when playback falls behind) and points the
// shared frame texture at the decoder's picture.
#pragma once
#include <cstdint>

#include "framework/movie/movie_decoder.h"
#include "platform/vp6/vp6.h"

namespace MOVRA {

// Times the codec skipped to a key frame, and the frame number of the last skip (-1 at start).
extern std::int32_t MOVRA_global_VP6_skipK;
extern std::int32_t MOVRA_global_VP6_skipK_frameNo;

inline constexpr std::int64_t kSkipToKeyFrameBehind = 17;  // frames behind that jump to the next key frame

struct VP6_FRAME : FRAME {
    std::int32_t m_ReferenceCount = 0;
    bool m_InUse = false;
};

class VP6_CODEC_INTERNAL final : public CODEC {
public:
    VP6_CODEC_INTERNAL();
    ~VP6_CODEC_INTERNAL() override;
    VP6_CODEC_INTERNAL(const VP6_CODEC_INTERNAL&) = delete;
    VP6_CODEC_INTERNAL& operator=(const VP6_CODEC_INTERNAL&) = delete;

    int Init(DECODER* decoder, CHUNK* chunk) override;
    FRAME* GetFrame(std::uint32_t frameNumber) override;
    [[nodiscard]] std::uint32_t GetCurrentFrameNumber() const override { return m_CurrentFrameNumber; }
    [[nodiscard]] float GetFrameRate() const override { return m_FrameRate; }
    void ReleaseFrame(FRAME* frame) override;
    [[nodiscard]] std::int64_t FirstUndecodedFrame() const override { return m_FirstUndecodedFrame; }

    [[nodiscard]] std::uint32_t Width() const { return m_Width; }
    [[nodiscard]] std::uint32_t Height() const { return m_Height; }
    [[nodiscard]] std::uint32_t YPlaneSize() const { return m_YPlaneSize; }
    [[nodiscard]] std::uint32_t UVPlaneSize() const { return m_UVPlaneSize; }
    [[nodiscard]] std::uint32_t FramesInUse() const;

private:
    CHUNK* TakeChunk();
    void Release(CHUNK* chunk);
    bool ReadHeader(CHUNK* chunk);
    FRAME* Decode(CHUNK* chunk);
    // Decodes a frame chunk's payload into the decoder's picture; a failure is remembered.
    bool DecodePayload(const CHUNK& chunk);

    VP6_INSTANCE m_pPB_INST = nullptr;
    std::uint32_t m_Width = 0;
    std::uint32_t m_Height = 0;
    std::uint32_t m_YPlaneSize = 0;
    std::uint32_t m_UVPlaneSize = 0;
    float m_FrameRate = 0.0f;
    int m_FirstTime = 1;
    bool m_Refused = false;  // the header was refused: the movie yields no frame
    std::uint32_t m_CurrentFrameNumber = 0;
    std::int64_t m_FirstUndecodedFrame = -1;
    VP6_FRAME* m_Frames = nullptr;  // the used and free frames, in the library's memory
    std::uint32_t m_FrameCount = 0;
    DECODER* m_Decoder = nullptr;
};

// A new codec in the library's memory ("MOVRA::VP6_CODEC_create::VP6_CODEC_INTERNAL"); null without memory.
[[nodiscard]] CODEC* VP6_CODEC_create();
[[nodiscard]] bool VP6_CODEC_is_head_chunk_for_codec(std::uint32_t type);
[[nodiscard]] bool VP6_CODEC_is_chunk_for_codec(std::uint32_t type);

}  // namespace MOVRA
