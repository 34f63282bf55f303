// The codec-independent decoder front of the movie library: it pulls chunks from its chunk source and
// hands them to the codec chosen on the header chunk. Frames share one picture, the frame texture.
#pragma once
#include <cstdint>

namespace MOVRA {

class DECODER;

struct CHUNK {
    void* m_UserChunkData = nullptr;               // the stream chunk, for releasing
    const std::uint8_t* m_DataToDecode = nullptr;  // the chunk with its 8-byte header
    std::uint32_t m_DataToDecodeSize = 0;          // its total size
};

struct CODEC_IDATA {
    void* m_Streamer = nullptr;
    CHUNK* (*m_GetDataFunc)(DECODER* decoder, void* source) = nullptr;  // null at the end
    void (*m_ReleaseDataFunc)(DECODER* decoder, void* source, CHUNK* chunk) = nullptr;
    std::uint32_t m_MaxFramesOutstanding = 2;
};

enum FRAME_TYPE_ENUM : std::int32_t {
    FRAME_MPC = 0,
    FRAME_MAD = 1,
    FRAME_PS2_SONY = 2,
    FRAME_VP6 = 3,
    FRAME_PSP_SONY = 4
};

// The picture every frame shows: the decoder's whole bordered buffer and the movie's size.
struct MovieFrameTexture {
    const std::uint8_t* data = nullptr;
    std::uint32_t size = 0;
    std::uint16_t width = 0;
    std::uint16_t height = 0;
};

struct FRAME {
    FRAME_TYPE_ENUM m_FrameType = FRAME_VP6;
    static MovieFrameTexture* m_Shp;  // the shared picture; null until the first frame is made
};

class CODEC {
public:
    virtual ~CODEC() = default;
    virtual int Init(DECODER* decoder, CHUNK* chunk) = 0;
    virtual FRAME* GetFrame(std::uint32_t frameNumber) = 0;
    [[nodiscard]] virtual std::uint32_t GetCurrentFrameNumber() const = 0;
    [[nodiscard]] virtual float GetFrameRate() const = 0;
    virtual void ReleaseFrame(FRAME* frame) = 0;
    // The first frame, counted from 0, whose data did not decode (the picture before it stays), or -1.
    [[nodiscard]] virtual std::int64_t FirstUndecodedFrame() const { return -1; }
};

class DECODER {
public:
    explicit DECODER(const CODEC_IDATA& idata) : m_IData(idata) {}
    ~DECODER() { FreeChosenCodec(); }
    DECODER(const DECODER&) = delete;
    DECODER& operator=(const DECODER&) = delete;

    // Keeps the codec and its header chunk; the codec's Init result.
    int ChooseCodec(CODEC* codec, CHUNK* chunk);
    void FreeChosenCodec();
    // The codec's frame for goal n; a fetch first when no codec was chosen yet (the chunk source
    // chooses one on the header chunk). Null without a codec or at the end.
    FRAME* GetFrame(std::uint32_t n);
    // The header chunk once, then the chunk source's next.
    CHUNK* GetChunk();
    void ReleaseChunk(CHUNK* chunk);
    void ReleaseFrame(FRAME* frame);
    [[nodiscard]] std::uint32_t GetCurrentFrameNumber() const;
    [[nodiscard]] float GetFrameRate() const;
    [[nodiscard]] CODEC* Codec() const { return m_codec; }
    [[nodiscard]] const CODEC_IDATA& IData() const { return m_IData; }

private:
    CHUNK* m_FirstChunk = nullptr;
    CODEC_IDATA m_IData;
    CODEC* m_codec = nullptr;
};

}  // namespace MOVRA
